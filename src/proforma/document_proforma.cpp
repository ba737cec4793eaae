#include "proforma/document_proforma.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/devises_entreprise.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/taux_change.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/polices_pdf.h"
#include "proforma/totaux_proforma.h"

namespace documentProforma {
namespace {
constexpr double kMarge = 20;

// Texts stacked in one column, each with its own style and the room above it.
class PileTextes : public BlocPdf {
 public:
  struct Element {
    QString texte;
    StylePdf style;
    double avant = 0;
  };
  explicit PileTextes(QList<Element> elements) : _elements(std::move(elements)) {}
  DecoupePdf decouper(double largeur) const override {
    struct Mesure {
      TexteMesurePdf t;
      double y;
    };
    auto mesures = std::make_shared<QList<Mesure>>();
    double y = 0;
    for (const Element& e : _elements) {
      y += e.avant;
      Mesure m{mesurerTextePdf(e.texte, e.style, largeur), y};
      y += m.t.hauteur;
      mesures->append(std::move(m));
    }
    TranchePdf t;
    t.hauteur = y;
    t.dessiner = [mesures](QPainter& p, double x, double y0, double) {
      for (const Mesure& m : *mesures) m.t.dessiner(p, x, y0 + m.y);
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QList<Element> _elements;
};

// The totals block: label and amount pairs at the right, the last one boxed.
class Totaux : public BlocPdf {
 public:
  struct Rang {
    QString libelle, valeur;
    double avant = 0;
  };
  Totaux(QList<Rang> rangs, Rang ttc) : _rangs(std::move(rangs)), _ttc(std::move(ttc)) {}
  DecoupePdf decouper(double) const override {
    const QFontMetricsF gras(polices_pdf::police(11, true), appareilMesurePdf());
    const QFontMetricsF fin(polices_pdf::police(11), appareilMesurePdf());
    const QFontMetricsF ttc(polices_pdf::police(12, true), appareilMesurePdf());
    double h = 0;
    for (const Rang& r : _rangs) h += r.avant + gras.height();
    constexpr double kPad = 6;
    const double hBoite = ttc.height() + 2 * kPad;
    h += _ttc.avant + hBoite;
    TranchePdf t;
    t.hauteur = h;
    t.dessiner = [rangs = _rangs, total = _ttc, hBoite](QPainter& p, double x, double y, double largeur) {
      const QFont fGras = polices_pdf::police(11, true), fFin = polices_pdf::police(11),
                  fTtc = polices_pdf::police(12, true);
      const QFontMetricsF mg(fGras, appareilMesurePdf()), mf(fFin, appareilMesurePdf()),
          mt(fTtc, appareilMesurePdf());
      p.setPen(Qt::black);
      double yy = y;
      const double droite = x + largeur;
      for (const Rang& r : rangs) {
        yy += r.avant;
        const double lv = mf.horizontalAdvance(r.valeur);
        p.setFont(fFin);
        p.drawText(QPointF(droite - lv, yy + mf.ascent()), r.valeur);
        p.setFont(fGras);
        p.drawText(QPointF(droite - lv - mg.horizontalAdvance(r.libelle), yy + mg.ascent()), r.libelle);
        yy += mg.height();
      }
      yy += total.avant;
      const QString texte = total.libelle + total.valeur;
      const double l = mt.horizontalAdvance(texte) + 2 * kPad;
      p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(droite - l, yy, l, hBoite));
      p.setPen(Qt::black);
      p.setFont(fTtc);
      p.drawText(QPointF(droite - l + kPad, yy + kPad + mt.ascent()), texte);
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QList<Rang> _rangs;
  Rang _ttc;
};

// A quantity in its plain form with at least one decimal (2.0, 1.5).
QString quantite(double q) {
  QString t = QString::number(q, 'g', 15);
  if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += QStringLiteral(".0");
  return t;
}
}  // namespace
}  // namespace documentProforma

EnteteProforma EnteteProforma::depuisPreferences() {
  EnteteProforma e;
  e.nomSuccursale = preference::nomSuccursale();
  e.info = preference::texte("info");
  e.adresse = preference::texte("adresse");
  e.telephone = preference::texte("telephone");
  e.agent = preference::texte("nom");
  e.numero = preference::texte("facture");
  e.client = preference::texte("client");
  e.phoneClient = preference::texte("phone_client");
  e.emailClient = preference::texte("email_client");
  e.devise = preference::texte("dev_client");
  e.deviseFirme = devisesEntreprise::deFirme();
  e.taux = tauxChange::preference();
  e.titreFacture = preference::texte("proforma_titre_facture", QStringLiteral("non")) == QLatin1String("oui");
  e.qteDansProforma = preference::texte("qte_dans_proforma", QStringLiteral("oui")) == QLatin1String("oui");
  const QString m = preference::texte("mention_proforma");
  if (!m.isEmpty() && m != QLatin1String("null") && m != QLatin1String("no") && m != QLatin1String("non"))
    e.mention = m;
  return e;
}

namespace documentProforma {

QString dateImpression() { return horloge::maintenant().toString(formatsDate::kMoment); }
QString datePartage() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }

TotauxProforma totaux(const EnteteProforma& e, const FactureProforma& f) {
  QList<MontantsLigneProforma> lignes;
  lignes.reserve(f.lignes.size());
  for (const LigneDocumentProforma& l : f.lignes) lignes.append({l.devise, l.total, l.remise, l.tva});
  return totauxProforma::calculer(lignes, e.devise, e.deviseFirme, e.taux, f.totalRemise, f.totalTva);
}

QByteArray construire(const EnteteProforma& e, const FactureProforma& f, FormatPdf format,
                      const QString& date) {
  DocumentPdf doc(format.avecMarge(kMarge));
  doc.setTitre(e.titreFacture ? QStringLiteral("FACTURE") : QStringLiteral("FACTURE PROFORMA"));

  // 1. Header: the branch on two thirds, the title block on the last third.
  using El = PileTextes::Element;
  const StylePdf dix{10};
  auto gauche = std::make_unique<PileTextes>(QList<El>{{e.nomSuccursale.toUpper(), StylePdf{16, true}, 0},
                                                       {e.info, dix, 5},
                                                       {e.adresse, dix, 5},
                                                       {QStringLiteral("Tél: ") + e.telephone, dix, 5}});
  StylePdf droite10{10};
  droite10.alignement = AlignementPdf::droite;
  StylePdf titre{14, true};
  titre.alignement = AlignementPdf::droite;
  auto droite = std::make_unique<PileTextes>(
      QList<El>{{e.titreFacture ? QStringLiteral("FACTURE") : QStringLiteral("FACTURE PROFORMA"), titre, 0},
                {QStringLiteral("N°: ") + e.numero, droite10, 10},
                {QStringLiteral("Date: ") + date, droite10, 0},
                {QStringLiteral("Agent: ") + e.agent, droite10, 0}});
  auto& entete = doc.ajouter<LignePdf>(8);
  entete.colonne(std::move(gauche), 2);
  entete.colonne(std::move(droite), 1);

  // 2. The rule.
  doc.ajouter<FiletPdf>(1, Qt::black, false, 0);
  doc.ajouter<EspacePdf>(15);

  // 3. The client.
  QList<El> client{{e.client, StylePdf{11}, 0}};
  if (!e.phoneClient.isEmpty()) client << El{QStringLiteral("Tél: ") + e.phoneClient, StylePdf{11}, 0};
  if (!e.emailClient.isEmpty()) client << El{QStringLiteral("Email: ") + e.emailClient, StylePdf{11}, 0};
  auto& ligneClient = doc.ajouter<LignePdf>(8);
  ligneClient.colonne(std::make_unique<TextePdf>(QStringLiteral("CLIENT"), StylePdf{12, true}), 1);
  ligneClient.colonne(std::make_unique<PileTextes>(client), 3);

  // 4. The lines.
  doc.ajouter<EspacePdf>(20);
  std::vector<ColonnePdf> colonnes;
  if (e.qteDansProforma)
    colonnes = {{QStringLiteral("Désignation"), 0, 4},
                {QStringLiteral("Qté"), 0, 1},
                {QStringLiteral("P.U"), 0, 1.5, AlignementPdf::droite},
                {QStringLiteral("Total"), 0, 1.5, AlignementPdf::droite}};
  else
    colonnes = {{QStringLiteral("Désignation"), 0, 4},
                {QStringLiteral("Total"), 0, 1.5, AlignementPdf::droite},
                {QStringLiteral("Observation"), 0, 3}};
  auto& table = doc.ajouter<TableauPdf>(colonnes);
  table.styleEntete = StylePdf{10, true};
  table.styleCorps = StylePdf{10};
  table.fondEntete = QColor(0xEE, 0xEE, 0xEE);
  table.couleurBordure = QColor(0xC8, 0xC8, 0xC8);
  const TotauxProforma t = totaux(e, f);
  for (const LigneDocumentProforma& l : f.lignes) {
    // Converted into the client's currency, or marked with its own when the totals stay apart.
    const QString devise = totauxProforma::deviseLigne(l.devise, e.deviseFirme);
    const double k = t.facteur(devise);
    const auto ecrire = [&](double v) {
      return t.devise.isEmpty() && t.parDevise.size() > 1 ? montants::formatMontant(v, devise)
                                                          : montants::formatFr(v * k);
    };
    if (e.qteDansProforma)
      table.ajouterLigne({l.produit, documentProforma::quantite(l.qte), ecrire(l.pv), ecrire(l.total)});
    else
      table.ajouterLigne({l.produit, ecrire(l.total), l.nature});
  }

  // 5. The totals, in the client's currency or one block per currency.
  const auto bloc = [&doc](const SommesProforma& s, const QString& devise, const QString& taux) {
    doc.ajouter<EspacePdf>(20);
    QList<Totaux::Rang> rangs{{QStringLiteral("Total HT: "), montants::formatMontant(s.ht, devise), 0}};
    if (s.remise > 0) {
      rangs << Totaux::Rang{QStringLiteral("Remise: "), montants::formatMontant(s.remise, devise), 5}
            << Totaux::Rang{QStringLiteral("Total après remise: "),
                            montants::formatMontant(s.apresRemise(), devise), 5};
    }
    if (s.tva > 0) rangs << Totaux::Rang{QStringLiteral("TVA: "), montants::formatMontant(s.tva, devise), 5};
    if (!taux.isEmpty()) rangs << Totaux::Rang{QStringLiteral("Taux: "), taux, 5};
    doc.ajouter<Totaux>(
        rangs, Totaux::Rang{QStringLiteral("Total TTC: "), montants::formatMontant(s.ttc(), devise), 10});
  };
  if (!t.devise.isEmpty())
    bloc(t.sommes, t.devise,
         t.taux > 0
             ? QStringLiteral("1 USD = ") + montants::formatMontantDocument(t.taux, QStringLiteral("FC"))
             : QString());
  else
    for (const auto& [devise, s] : t.parDevise) bloc(s, devise, {});

  // 6. The closing note.
  if (!e.mention.isEmpty()) {
    doc.ajouter<EspacePdf>(30);
    StylePdf note{10, false, true};
    note.alignement = AlignementPdf::centre;
    doc.ajouter<TextePdf>(e.mention, note);
  }
  return doc.produire();
}

}  // namespace documentProforma
