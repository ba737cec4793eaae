/*
 * Groups a flat list of payment lines into receipts and draws one receipt as an A4 PDF. `grouper`
 * gathers the lines by invoice number; `produire` takes one such receipt with the school, the
 * pupil and the fee situation, and adds blocks from top to bottom, so the order of the calls is
 * the order on the page. Values arrive as loosely typed JSON, where an amount may be a number or a
 * text, and go through the same few readers before they are shown or summed. Amounts are summed
 * per currency, never across currencies.
 */
#include "secteurs/ecole/portail/recu_parent_pdf.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"

namespace {
const QColor kBleuRecuParent(0x00, 0x20, 0x60);
const QColor kGrisTitreRecuParent(0x61, 0x61, 0x61);
const QColor kGrilleRecuParent(0xBD, 0xBD, 0xBD);

// A null, a missing key, an array or an object gives an empty text, which the callers treat as
// absent.
QString texteRecuParent(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return serveur::texte(v);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

// Blocks inside a box: an inner margin, a fill, a border and rounded corners; never cut.
class CadreRecuParent : public BlocPdf {
 public:
  // An invalid `fond` leaves the box unfilled and an `epaisseur` of 0 draws no border, whatever
  // `bord` is. The page header is a fill without border, the box of the receipt number a border
  // without fill.
  CadreRecuParent(double margeX, double margeY, QColor fond, QColor bord, double epaisseur, double rayon)
      : _mx(margeX), _my(margeY), _fond(fond), _bord(bord), _epaisseur(epaisseur), _rayon(rayon) {}
  // Takes ownership of the block and returns the box, so that calls can be chained.
  CadreRecuParent& ajouter(std::unique_ptr<BlocPdf> b) {
    _blocs.push_back(std::move(b));
    return *this;
  }
  // Has each block split itself at the inner width, then packs all their slices into a single one
  // that draws them under each other. Being one slice is what keeps the box whole.
  DecoupePdf decouper(double largeur) const override {
    // Shared because the drawing closure outlives this call and is copied along with its slice.
    auto tranches = std::make_shared<std::vector<TranchePdf>>();
    // Starts with the top and bottom margins and grows by each slice: a `margeY` of 6 and slices
    // of 15, 14 and 14 give a box 55 high.
    double h = 2 * _my;
    for (const auto& b : _blocs)
      for (TranchePdf& t : b->decouper(largeur - 2 * _mx).tranches) {
        h += t.hauteur;
        tranches->push_back(std::move(t));
      }
    TranchePdf t;
    t.hauteur = h;
    // Fields are captured by value under other names, so the drawing does not reach back to this
    // block. With [=], writing `_mx` in the body would quietly capture `this`.
    t.dessiner = [=, fond = _fond, bord = _bord, e = _epaisseur, r = _rayon, mx = _mx, my = _my](
                     QPainter& p, double x, double y, double l) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(e > 0 ? QPen(bord, e) : Qt::NoPen);
      p.setBrush(fond.isValid() ? QBrush(fond) : Qt::NoBrush);
      // A pen is centred on its outline, so the rectangle is drawn in by half the thickness on
      // each side; a border of 0.8 then stays within the box's width and height.
      p.drawRoundedRect(QRectF(x + e / 2, y + e / 2, l - e, h - e), r, r);
      // Pen, brush and antialiasing are put back before the inner slices draw with the same
      // painter.
      p.restore();
      double yy = y + my;
      for (const TranchePdf& c : *tranches) {
        // Must be the inner width used for the split above, or text broken at one width would be
        // drawn at another.
        c.dessiner(p, x + mx, yy, l - 2 * mx);
        yy += c.hauteur;
      }
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  double _mx, _my;
  QColor _fond, _bord;
  double _epaisseur, _rayon;
  std::vector<std::unique_ptr<BlocPdf>> _blocs;
};

std::unique_ptr<TextePdf> texteBlocRecuParent(const QString& t, double taille, bool gras,
                                              QColor c = Qt::black, AlignementPdf a = AlignementPdf::gauche) {
  return std::make_unique<TextePdf>(t, StylePdf{taille, gras, false, c, a});
}

// Gives both tables of the receipt one look; only the background of the header row differs.
void tableauRecuParent(TableauPdf& t, QColor fondEntete) {
  t.styleEntete = StylePdf{10, true, false, Qt::white};
  t.styleCorps = StylePdf{10};
  t.fondEntete = fondEntete;
  t.couleurBordure = kGrilleRecuParent;
  t.remplissage = 4;
}
}  // namespace

// `sys` is tested trimmed but returned as received.
QString RecuParent::dateAffichee() const { return sys.trimmed().isEmpty() ? date : sys; }

QList<QPair<QString, double>> RecuParent::totaux() const {
  // A line whose `pv` cannot be read adds 0 to its currency and does not stop the sum.
  monnaie::Sommes t;
  for (const QJsonObject& l : lignes)
    t.ajouter(texteRecuParent(l.value(QStringLiteral("devise"))),
              recuParent::num(l.value(QStringLiteral("pv"))));
  return t.liste();
}

namespace recuParent {
// Signs are removed before the blanks are shrunk, because a sign between two spaces leaves both
// behind: "Frais", a sign and "mai" end as "Frais mai". The ranges also hold arrows and circled
// digits, which vanish from labels too. A single tab or line break inside the text stays, since
// only runs of two or more blanks are replaced.
QString noEmoji(const QJsonValue& v) {
  static const QRegularExpression emoji(QStringLiteral(
      "[\\x{1F000}-\\x{1FAFF}\\x{1FB00}-\\x{1FBFF}\\x{2600}-\\x{27BF}\\x{2B00}-\\x{2BFF}\\x{2190}-\\x{21FF}"
      "\\x{2300}-\\x{23FF}\\x{2460}-\\x{24FF}\\x{25A0}-\\x{25FF}\\x{FE00}-\\x{FE0F}\\x{200D}\\x{20E3}]"));
  static const QRegularExpression blancs(QStringLiteral("\\s{2,}"));
  QString t = texteRecuParent(v);
  t.remove(emoji);
  t.replace(blancs, QStringLiteral(" "));
  return t.trimmed();
}

double num(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  // Null and missing are turned into "0" first, as `texteRecuParent` would give an empty text for
  // them.
  const QString t = v.isUndefined() || v.isNull() ? QStringLiteral("0") : texteRecuParent(v);
  return lecteurNombre::valeur(t).value_or(0);
}

// Each line looks its number up among the receipts made so far, so the lines of one invoice need
// not be neighbours: F1, F2, F1 give two receipts, the first with two lines. Lines without a
// number all share one receipt whose `facture` is empty.
QList<RecuParent> grouper(const QList<QJsonObject>& lignes) {
  QList<RecuParent> recus;
  for (const QJsonObject& l : lignes) {
    const QString facture = texteRecuParent(l.value(QStringLiteral("facture")));
    auto it =
        std::find_if(recus.begin(), recus.end(), [&](const RecuParent& r) { return r.facture == facture; });
    if (it == recus.end()) {
      RecuParent r;
      r.facture = facture;
      r.date = texteRecuParent(l.value(QStringLiteral("date_operation")));
      r.sys = texteRecuParent(l.value(QStringLiteral("sys")));
      r.mode = texteRecuParent(l.value(QStringLiteral("mode_paiement")));
      r.operation = texteRecuParent(l.value(QStringLiteral("operation")));
      const QJsonValue p = l.value(QStringLiteral("paye_par_parent"));
      // Only the text form "1" sets the flag; a boolean true reads as "true" and leaves it off.
      r.payeParParent = (p.isUndefined() ? QStringLiteral("0") : texteRecuParent(p)) == QLatin1String("1");
      recus.append(r);
      // Appending may move the list's storage, so the iterator is taken again from the list and
      // not kept from the search.
      it = recus.end() - 1;
    }
    it->lignes.append(l);
  }
  return recus;
}

// Cleans the texts first, then lays out the header, the number box, who collected, the pupil, the
// paid lines and their totals, the situation and the closing lines. The printed moment is
// `maintenant` from the document, not the clock, so the caller decides it.
QByteArray produire(const Document& d) {
  const RecuParent& r = d.recu;
  auto champ = [](const QJsonObject& o, const char* cle) {
    return noEmoji(o.value(QString::fromLatin1(cle)));
  };
  const QString ecole = champ(d.ecole, "entreprise");
  const QString adresse = champ(d.ecole, "adresse");
  const QString telephone = champ(d.ecole, "telephone");
  QString matricule = champ(d.apprenant, "matricule");
  // `apprenant` comes first and `enfant` fills in for what is empty after cleaning. A name missing
  // from both becomes "Apprenant"; a missing matricule stays empty.
  if (matricule.isEmpty()) matricule = champ(d.enfant, "matricule");
  QString nom = champ(d.apprenant, "nom_complet");
  if (nom.isEmpty()) {
    nom = noEmoji(d.enfant.value(QStringLiteral("nom_complet")));
    if (nom.isEmpty()) nom = QStringLiteral("Apprenant");
  }
  QStringList classe;
  const QJsonValue c0 = texteRecuParent(d.apprenant.value(QStringLiteral("classe"))).trimmed().isEmpty()
                            ? d.enfant.value(QStringLiteral("classe_nom"))
                            : d.apprenant.value(QStringLiteral("classe"));
  // Blank parts are left out, so the join makes no empty dash: "3e", "" and "Math" print as "3e -
  // Math".
  for (const QJsonValue& v :
       {c0, d.apprenant.value(QStringLiteral("section")), d.apprenant.value(QStringLiteral("optiona"))})
    if (!texteRecuParent(v).trimmed().isEmpty()) classe << noEmoji(v);
  const QString mode = r.mode;

  // A4 in points of 1/72 inch: 210 mm is 595.28 and 297 mm is 841.89.
  DocumentPdf doc(FormatPdf{595.28, 841.89, 30, 30, 30, 30});
  doc.setTitre(QStringLiteral("Reçu ") + r.facture);
  auto& tete = doc.ajouter<CadreRecuParent>(16, 16, kBleuRecuParent, QColor(), 0, 0);
  tete.ajouter(texteBlocRecuParent(ecole.isEmpty() ? QStringLiteral("ETABLISSEMENT SCOLAIRE") : ecole, 18,
                                   true, Qt::white));
  if (!adresse.isEmpty()) tete.ajouter(texteBlocRecuParent(adresse, 10, false, Qt::white));
  if (!telephone.isEmpty())
    tete.ajouter(texteBlocRecuParent(QStringLiteral("Tel : ") + telephone, 10, false, Qt::white));
  doc.ajouter<EspacePdf>(16);

  // Built apart because it goes into a column of the row below and not straight into the document;
  // `boite` is empty once moved there.
  auto boite = std::make_unique<CadreRecuParent>(10, 6, QColor(), kBleuRecuParent, 0.8, 6);
  boite->ajouter(texteBlocRecuParent(QStringLiteral("Reçu N° : ") + r.facture, 11, true, Qt::black,
                                     AlignementPdf::droite));
  boite->ajouter(texteBlocRecuParent(QStringLiteral("Date & heure : ") + r.dateAffichee(), 10, false,
                                     Qt::black, AlignementPdf::droite));
  if (!r.operation.isEmpty())
    boite->ajouter(texteBlocRecuParent(QStringLiteral("Année scolaire : ") + r.operation, 10, true, Qt::black,
                                       AlignementPdf::droite));
  auto& rangee = doc.ajouter<LignePdf>(12);
  rangee.colonne(texteBlocRecuParent(QStringLiteral("REÇU DE PAIEMENT"), 18, true, kBleuRecuParent), 1);
  rangee.colonne(std::move(boite), 1);
  doc.ajouter<EspacePdf>(10);

  // Without a mode, an online payment is named "Mobile Money", while one taken at the school
  // simply leaves the mode out.
  if (r.payeParParent) {
    doc.ajouter<CadreRecuParent>(10, 10, QColor(0xEA, 0xF3, 0xEA), QColor(0x2E, 0x7D, 0x32), 0.6, 6)
        .ajouter(texteBlocRecuParent(QStringLiteral("Payé par ") +
                                         (mode.isEmpty() ? QStringLiteral("Mobile Money") : mode) +
                                         QStringLiteral(" (en ligne, par le parent)"),
                                     12, true, QColor(0x1B, 0x5E, 0x20)));
  } else {
    doc.ajouter<CadreRecuParent>(10, 10, QColor(0xED, 0xF1, 0xF7), kBleuRecuParent, 0.6, 6)
        .ajouter(texteBlocRecuParent(QStringLiteral("Paiement encaissé à l'établissement") +
                                         (mode.isEmpty() ? QString() : QStringLiteral(" — ") + mode),
                                     12, true, kBleuRecuParent));
  }
  doc.ajouter<EspacePdf>(12);
  doc.ajouter<TextePdf>(QStringLiteral("APPRENANT"), StylePdf{11, true, false, kGrisTitreRecuParent});
  doc.ajouter<EspacePdf>(3);
  doc.ajouter<TextePdf>(QStringLiteral("Nom : ") + nom, StylePdf{11});
  doc.ajouter<TextePdf>(QStringLiteral("Matricule : ") + matricule, StylePdf{11});
  if (!classe.isEmpty())
    doc.ajouter<TextePdf>(QStringLiteral("Classe : ") + classe.join(QStringLiteral(" - ")), StylePdf{11});
  doc.ajouter<EspacePdf>(14);
  doc.ajouter<TextePdf>(QStringLiteral("DÉTAIL DU PAIEMENT"),
                        StylePdf{11, true, false, kGrisTitreRecuParent});
  doc.ajouter<EspacePdf>(4);
  auto& detail = doc.ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{QStringLiteral("Frais"), 0, 3, AlignementPdf::gauche},
                              {QStringLiteral("Montant payé"), 0, 1.4, AlignementPdf::droite},
                              {QStringLiteral("Devise"), 0, 1, AlignementPdf::centre}});
  tableauRecuParent(detail, QColor(0x1F, 0x4F, 0xB0));
  // `pv` is read with `num` here as in `totaux`, so the lines and the total rest on the same
  // reading.
  for (const QJsonObject& l : r.lignes)
    detail.ajouterLigne({noEmoji(l.value(QStringLiteral("produit"))),
                         montants::formatFr(num(l.value(QStringLiteral("pv"))), 2),
                         texteRecuParent(l.value(QStringLiteral("devise")))});
  doc.ajouter<EspacePdf>(6);
  // One line per currency: a receipt paid partly in USD and partly in CDF prints two totals.
  for (const auto& [devise, total] : r.totaux())
    doc.ajouter<TextePdf>(QStringLiteral("Total payé (ce reçu) : ") + montants::formatMontant(total, devise),
                          StylePdf{12, true, false, Qt::black, AlignementPdf::droite});
  doc.ajouter<EspacePdf>(16);

  QList<QJsonObject> gardees;
  // Keeps a fee when its due or its paid amount is not zero in cents, so one with nothing due but
  // something paid stays. Comparing cents and not doubles makes a remainder such as 0.001 count as
  // nothing.
  for (const QJsonObject& s : d.situation)
    if (montants::centimes(num(s.value(QStringLiteral("du")))) != 0 ||
        montants::centimes(num(s.value(QStringLiteral("paye")))) != 0)
      gardees.append(s);
  // With no fee kept the whole section goes, its title and spacing included.
  if (!gardees.isEmpty()) {
    doc.ajouter<TextePdf>(r.operation.isEmpty()
                              ? QStringLiteral("SITUATION DES FRAIS")
                              : QStringLiteral("SITUATION DES FRAIS - ANNÉE ") + r.operation,
                          StylePdf{11, true, false, kGrisTitreRecuParent});
    doc.ajouter<EspacePdf>(4);
    auto& sit = doc.ajouter<TableauPdf>(
        std::vector<ColonnePdf>{{QStringLiteral("Frais"), 0, 3, AlignementPdf::gauche},
                                {QStringLiteral("Dû"), 0, 1, AlignementPdf::droite},
                                {QStringLiteral("Payé"), 0, 1, AlignementPdf::droite},
                                {QStringLiteral("Solde"), 0, 1, AlignementPdf::droite},
                                {QStringLiteral("Devise"), 0, 1, AlignementPdf::centre}});
    tableauRecuParent(sit, QColor(0x55, 0x55, 0x55));
    // Both sums are filled in the same loop under the same currencies, so `payes` has an entry for
    // each currency that `dus` lists below.
    monnaie::Sommes dus, payes;
    for (const QJsonObject& s : gardees) {
      const QString devise = texteRecuParent(s.value(QStringLiteral("devise")));
      const double du = num(s.value(QStringLiteral("du"))), paye = num(s.value(QStringLiteral("paye")));
      sit.ajouterLigne({noEmoji(s.value(QStringLiteral("libelle"))), montants::formatFr(du, 2),
                        montants::formatFr(paye, 2),
                        montants::formatFr(num(s.value(QStringLiteral("solde"))), 2), devise});
      dus.ajouter(devise, du);
      payes.ajouter(devise, paye);
    }
    doc.ajouter<EspacePdf>(6);
    for (const auto& [devise, du] : dus) {
      // The balance of a total is worked out from the two sums, 100 due and 40 paid giving 60,
      // whereas each table line prints the `solde` it received.
      const double paye = payes.valeur(devise);
      doc.ajouter<TextePdf>(QStringLiteral("Total ") + devise + QStringLiteral(" :  Dû ") +
                                montants::formatFr(du, 2) + QStringLiteral("  -  Payé ") +
                                montants::formatFr(paye, 2) + QStringLiteral("  -  Solde ") +
                                montants::formatFr(du - paye, 2),
                            StylePdf{11, true, false, Qt::black, AlignementPdf::droite});
    }
    doc.ajouter<EspacePdf>(16);
  }
  // A name that is empty once cleaned prints as "-", and only when the parent paid.
  const QString tuteur = noEmoji(QJsonValue(d.tuteur));
  doc.ajouter<TextePdf>(r.payeParParent ? QStringLiteral("Payé par le parent/tuteur : ") +
                                              (tuteur.isEmpty() ? QStringLiteral("-") : tuteur)
                                        : QStringLiteral("Encaissé par l'établissement"),
                        StylePdf{11, true});
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<FiletPdf>(0.6, kGrilleRecuParent, false, 0);
  doc.ajouter<TextePdf>(QStringLiteral("Reçu généré électroniquement le ") +
                            d.maintenant.toString(formatsDate::kMomentA) +
                            QStringLiteral(" via l'Espace Parent MERUVA."),
                        StylePdf{8, false, false, QColor(0x75, 0x75, 0x75)});
  return doc.produire();
}
}  // namespace recuParent
