/*
 * Builds two A4 reports as PDF bytes, a physical inventory and a stock by lots. Each report
 * appends its blocks from top to bottom to a DocumentPdf and calls produire() last, so the order
 * of the ajouter calls is the order on the page. BandePdf draws the title, information and total
 * bands, and the rows go into tables filled after they have been added. joursRestants and fmtFr
 * are also used by the lots screen, so the screen and the PDF count days and write quantities
 * alike.
 */
#include "stock/rapports_stock_pdf.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "core/devises_entreprise.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/polices_pdf.h"
#include "stock/stock_service.h"

namespace rapportsStock {

namespace {

const QColor kBleuRapport(0x00, 0x20, 0x60);

// One text of a band; `gras` marks bold ranges (start, length).
struct ElementBande {
  QString texte;
  StylePdf style;
  QList<QPair<int, int>> gras{};
  // Extra space between letters, applied only when above 0.
  double espacement = 0;
};
// The elements of a line share its width in equal columns.
using LigneBande = QList<ElementBande>;

// A box across the width (filled and/or framed, rounded) holding lines of text. Never cut by a page.
class BandePdf : public BlocPdf {
 public:
  // An invalid colour, such as the default `bordure`, means no fill or no frame. `marge` is the
  // padding on all four sides and `ecart` the gap between two lines.
  BandePdf(QList<LigneBande> lignes, QColor fond, QColor bordure = {}, double rayon = 6, double marge = 10,
           double ecart = 2)
      : _lignes(std::move(lignes)),
        _fond(fond),
        _bordure(bordure),
        _rayon(rayon),
        _marge(marge),
        _ecart(ecart) {}

  // Lays out every text for the given width first, since the box's height depends on how they
  // wrap, then returns a single slice so that there is nowhere to cut it.
  DecoupePdf decouper(double largeur) const override {
    struct Place {
      std::shared_ptr<QTextLayout> layout;
      double x, y;
      QColor couleur;
    };
    // The drawing function runs after this method has returned, so it shares ownership of the
    // layouts and copies the colours instead of keeping `this`.
    auto places = std::make_shared<std::vector<Place>>();
    double y = _marge;
    const double interieur = largeur - 2 * _marge;
    for (const LigneBande& ligne : _lignes) {
      // With a width of 500, a margin of 10 and three elements, each column is 480 / 3 = 160 wide
      // and they start at 10, 170 and 330. The minimum of 1 avoids dividing by zero on an empty
      // line.
      const double col = interieur / std::max<qsizetype>(1, ligne.size());
      double haut = 0;
      for (int i = 0; i < ligne.size(); ++i) {
        auto l = composer(ligne[i], col);
        // The tallest element sets the height of the line, so a text that wraps pushes the next
        // line down for all columns.
        haut = std::max(haut, l->boundingRect().height());
        places->push_back({l, _marge + i * col, y, ligne[i].style.couleur});
      }
      y += haut + _ecart;
    }
    // Takes back the gap added after the last line: two lines of 20 with a margin of 10 and a gap
    // of 2 leave y at 54, and the box is 54 - 2 + 10 = 62 high.
    const double hauteur = y - _ecart + _marge;
    TranchePdf t;
    t.hauteur = hauteur;
    t.dessiner = [places, fond = _fond, bordure = _bordure, rayon = _rayon, hauteur](QPainter& p, double x,
                                                                                     double y0, double l) {
      p.save();
      p.setPen(bordure.isValid() ? QPen(bordure, 0.8) : Qt::NoPen);
      p.setBrush(fond.isValid() ? QBrush(fond) : Qt::NoBrush);
      p.drawRoundedRect(QRectF(x, y0, l, hauteur), rayon, rayon);
      p.restore();
      for (const Place& pl : *places) {
        // QTextLayout draws with the painter's pen where a format sets no colour, so each text
        // needs its own pen here.
        p.setPen(pl.couleur);
        pl.layout->draw(&p, QPointF(x + pl.x, y0 + pl.y));
      }
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  // Breaks one text into lines for a column. The layout measures with appareilMesurePdf(), so that
  // widths and heights are those of the PDF and not of the screen.
  static std::shared_ptr<QTextLayout> composer(const ElementBande& e, double largeur) {
    QFont f = polices_pdf::police(e.style.taille, e.style.gras, e.style.italique);
    if (e.espacement > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, e.espacement);
    auto layout = std::make_shared<QTextLayout>(e.texte, f, appareilMesurePdf());
    QTextOption o(e.style.alignement == AlignementPdf::centre   ? Qt::AlignHCenter
                  : e.style.alignement == AlignementPdf::droite ? Qt::AlignRight
                                                                : Qt::AlignLeft);
    // Breaking anywhere as a last resort keeps a long word without spaces inside its column.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(o);
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [debut, longueur] : e.gras) {
      QTextLayout::FormatRange r;
      r.start = debut;
      r.length = longueur;
      r.format.setFontWeight(QFont::Bold);
      formats << r;
    }
    // Bold letters are wider, so the formats must be in place before the lines are broken.
    layout->setFormats(formats);
    layout->beginLayout();
    double y = 0;
    for (QTextLine ligne = layout->createLine(); ligne.isValid(); ligne = layout->createLine()) {
      // The width stays positive even when the margins take up the whole box.
      ligne.setLineWidth(std::max(1.0, largeur));
      ligne.setPosition(QPointF(0, y));
      y += ligne.height();
    }
    layout->endLayout();
    return layout;
  }

  QList<LigneBande> _lignes;
  QColor _fond, _bordure;
  double _rayon, _marge, _ecart;
};

StylePdf stylePdf(double taille, bool gras, QColor couleur = Qt::black,
                  AlignementPdf a = AlignementPdf::gauche) {
  StylePdf s;
  s.taille = taille;
  s.gras = gras;
  s.couleur = couleur;
  s.alignement = a;
  return s;
}

FormatPdf formatA4() { return FormatPdf::a4(24); }

}  // namespace

// The gap is counted minus theoretical, so a surplus is positive and a shortage negative. Every
// line is printed, but only real gaps enter the count and the totals.
QByteArray inventaire(const RapportInventaire& r) {
  DocumentPdf doc(formatA4());
  doc.setTitre(QStringLiteral("RAPPORT D'INVENTAIRE PHYSIQUE"));
  const QString firme = r.entreprise.isEmpty() ? QStringLiteral("MERUVA") : r.entreprise;
  QList<LigneBande> tete{{{firme, stylePdf(18, true, Qt::white, AlignementPdf::centre)}}};
  // A branch that bears the firm's name is not printed a second time.
  if (!r.succursale.isEmpty() && r.succursale != r.entreprise)
    tete << LigneBande{{r.succursale, stylePdf(11, false, Qt::white, AlignementPdf::centre)}};
  tete << LigneBande{{QStringLiteral("RAPPORT D'INVENTAIRE PHYSIQUE"),
                      stylePdf(12, true, Qt::white, AlignementPdf::centre),
                      {},
                      1}};
  doc.ajouter<BandePdf>(tete, kBleuRapport);
  doc.ajouter<EspacePdf>(8);

  // A key absent from the session reads as an empty text, which the loop below leaves out.
  const auto champ = [&](const char* cle) {
    return r.session.value(QLatin1String(cle)).toString().trimmed();
  };
  const QList<QPair<QString, QString>> paires{
      {QStringLiteral("Code"), champ("code")},
      {QStringLiteral("Date"), champ("date_operation")},
      {QStringLiteral("Agent"), champ("user")},
      {QStringLiteral("Note"), champ("note")},
      {QStringLiteral("Genere le"), r.genereLe.toString(formatsDate::kMoment)}};
  ElementBande info{QString(), stylePdf(9, false)};
  for (const auto& [libelle, valeur] : paires) {
    if (valeur.isEmpty()) continue;
    if (!info.texte.isEmpty()) info.texte += QStringLiteral("     ");
    // The bold range must be noted before the label is appended, because it starts at the text's
    // current end. After "Code: INV7" and five spaces, "Date:" starts at 15 with a length of 5,
    // the colon included.
    info.gras << qMakePair(static_cast<int>(info.texte.size()), static_cast<int>(libelle.size() + 1));
    info.texte += libelle + QStringLiteral(": ") + valeur;
  }
  doc.ajouter<BandePdf>(QList<LigneBande>{{info}}, QColor(0xE8, 0xEE, 0xF6), QColor(), 4, 8);
  doc.ajouter<EspacePdf>(10);

  auto& t = doc.ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{QStringLiteral("Produit"), 0, 3},
                              {QStringLiteral("Theorique"), 0, 1, AlignementPdf::droite},
                              {QStringLiteral("Compte"), 0, 1, AlignementPdf::droite},
                              {QStringLiteral("Ecart"), 0, 1, AlignementPdf::droite},
                              {QStringLiteral("Valeur ecart"), 0, 1.3, AlignementPdf::droite}});
  t.styleEntete = stylePdf(9, true, Qt::white);
  t.styleCorps = stylePdf(8.5, false);
  t.fondEntete = kBleuRapport;
  t.zebre = true;
  t.couleurBordure = QColor(0xCF, 0xD8, 0xE3);
  int ecarts = 0;
  std::map<QString, double> valeurs;  // per currency: two are never added
  for (const Row& l : r.lignes) {
    // A quantity without a readable value counts as 0: a theoretical stock of 8 with no readable
    // count gives a gap of -8.
    const double theo = lecteurNombre::valeur(l.value(QStringLiteral("stock_theorique"))).value_or(0);
    const double compte = lecteurNombre::valeur(l.value(QStringLiteral("stock_compte"))).value_or(0);
    const double ecart = compte - theo;
    const double v = ecart * lecteurNombre::valeur(l.value(QStringLiteral("pa"))).value_or(0);
    // Rounding to nine decimals first removes what binary arithmetic leaves behind: 0.3 - (0.1 +
    // 0.2) is about -5.6e-17 and becomes 0, so it is no gap.
    if (std::fabs(std::round(ecart * 1e9) / 1e9) > StockService::kEpsilon) {
      ++ecarts;
      const QString devise = devisesEntreprise::normaliser(l.value(QStringLiteral("devise")).toString());
      // The values keep their sign, so surpluses offset shortages within a currency: -2 at 5 and
      // +1 at 3 give -7.
      valeurs[devise.isEmpty() ? r.devise : devise] += v;
    }
    t.ajouterLigne({l.value(QStringLiteral("produit")).toString(), montants::formatQuantiteFr(theo),
                    montants::formatQuantiteFr(compte),
                    (ecart > 0 ? QStringLiteral("+") : QString()) + montants::formatQuantiteFr(ecart),
                    montants::formatMontantDocument(v)});
  }
  doc.ajouter<EspacePdf>(12);
  // Three elements on one line make three equal columns, aligned left, centre and right. The map
  // is sorted by key, so the currencies come in a stable order.
  doc.ajouter<BandePdf>(
      QList<LigneBande>{
          {{QStringLiteral("Produits comptes: ") + QString::number(r.lignes.size()), stylePdf(10, true)},
           {QStringLiteral("Ecarts: ") + QString::number(ecarts),
            stylePdf(10, true, Qt::black, AlignementPdf::centre)},
           {QStringLiteral("Valorisation ecarts: ") +
                montants::parDevise(QList<QPair<QString, double>>(valeurs.cbegin(), valeurs.cend()),
                                    montants::kEntreDevises, montants::formatMontant(0, r.devise)),
            stylePdf(11, true, kBleuRapport, AlignementPdf::droite)}}},
      QColor(), kBleuRapport, 4, 10);
  return doc.produire();
}

// Negative once the expiry has passed: two days before `aujourdhui` gives -2, the same day 0.
// `aujourdhui` must be valid, since QDate::daysTo answers 0 for an invalid date.
std::optional<int> joursRestants(const QString& texte, const QDate& aujourdhui) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) return std::nullopt;
  QDate d = QDate::fromString(t.left(10), Qt::ISODate);
  // For a longer text the whole of it decides, not its first ten characters: a good date followed
  // by an unreadable end gives none. The day is the one written in the text, without conversion to
  // local time.
  if (t.size() > 10) {
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    d = dt.isValid() ? dt.date() : QDateTime::fromString(t, formatsDate::kMomentStocke).date();
  }
  if (!d.isValid()) return std::nullopt;
  return static_cast<int>(aujourdhui.daysTo(d));
}

// 1234.5 is first written with two decimals, then loses its last zero and ends in ",5"; 12 loses
// both zeros and then the comma.
QString fmtFr(double x) {
  static const QLocale fr(QLocale::French);
  QString s = fr.toString(x, 'f', 2);
  const QString virgule = fr.decimalPoint();
  // Zeros are removed only behind a decimal comma, otherwise 100 would become 1.
  if (s.contains(virgule)) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(virgule)) s.chop(virgule.size());
  }
  // A tiny negative such as -0.001 can shrink to "-0", which is shown as 0.
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QByteArray stockLots(const RapportLots& r) {
  DocumentPdf doc(formatA4());
  doc.setTitre(QStringLiteral("STOCK PAR LOTS"));
  doc.ajouter<BandePdf>(
      QList<LigneBande>{{{QStringLiteral("STOCK PAR LOTS"), stylePdf(14, true, Qt::white)}},
                        {{QStringLiteral("Succursale : ") + r.succursale + QStringLiteral("   —   ") +
                              r.genereLe.toString(formatsDate::kMoment),
                          stylePdf(9, false, Qt::white)}}},
      kBleuRapport, QColor(), 0, 10, 2);
  doc.ajouter<EspacePdf>(10);
  for (const ProduitLots& p : r.produits) {
    doc.ajouter<BandePdf>(QList<LigneBande>{{{p.produit + QStringLiteral("  —  Stock: ") + fmtFr(p.qte) +
                                                  QStringLiteral("  —  ") + p.barcode,
                                              stylePdf(9.5, true)}}},
                          QColor(0xEA, 0xF0, 0xF2), QColor(), 0, 5);
    // A product without lots keeps its heading and gets a sentence in place of a table with no
    // rows.
    if (p.lots.isEmpty()) {
      doc.ajouter<TextePdf>(QStringLiteral("Aucun lot restant"), stylePdf(8.5, false));
    } else {
      auto& t = doc.ajouter<TableauPdf>(
          std::vector<ColonnePdf>{{QStringLiteral("Lot"), 0, 2},
                                  {QStringLiteral("Expiration"), 0, 1.5, AlignementPdf::centre},
                                  {QStringLiteral("Jours restants"), 0, 1.5, AlignementPdf::centre},
                                  {QStringLiteral("Solde"), 0, 1, AlignementPdf::droite}});
      t.styleEntete = stylePdf(8.5, true, Qt::white);
      t.styleCorps = stylePdf(8, false);
      t.fondEntete = kBleuRapport;
      t.couleurBordure = QColor(0xCF, 0xD8, 0xE3);
      for (const LotLigne& l : p.lots) {
        const auto j = joursRestants(l.dateExpiration, r.aujourdhui);
        // No readable expiry gives "-", -3 gives "Expire (3 j)" and 0 gives "0 j": a lot is not
        // yet expired on its last day.
        const QString jours = !j ? QStringLiteral("-")
                              : *j < 0
                                  ? QStringLiteral("Expire (") + QString::number(-*j) + QStringLiteral(" j)")
                                  : QString::number(*j) + QStringLiteral(" j");
        // The expiry is printed as it was stored, so a text that is no date still appears, beside
        // "-" for the days.
        t.ajouterLigne({l.numeroLot.isEmpty() ? QStringLiteral("Sans lot") : l.numeroLot,
                        l.dateExpiration.isEmpty() ? QStringLiteral("-") : l.dateExpiration, jours,
                        fmtFr(l.restant)});
      }
    }
    doc.ajouter<EspacePdf>(8);
  }
  return doc.produire();
}

}  // namespace rapportsStock
