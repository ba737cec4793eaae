/*
 * Lays out the points report on A4: a coloured title, a line with scope and period, a four-column
 * table closed by totals, then explanatory notes. produireRapportPointsPdf adds the blocks to a
 * DocumentPdf in reading order, then asks it for the bytes. The two block classes answer decouper
 * with slices, each a measured height and a closure that paints it. The closures run after
 * decouper has returned, so they hold what they need by copy or through a shared_ptr and do not
 * refer back to the block.
 */
#include "fidelite/rapport_points_pdf.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "fidelite/elements_fidelite.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"
#include "impression/polices_pdf.h"

namespace {
const QColor kBleuPdfPoints(0x00, 0x20, 0x60);
const QColor kBordurePdfPoints(0xBD, 0xBD, 0xBD);
const QColor kGrisPdfPoints(0xEF, 0xEF, 0xEF);
const QColor kNotePdfPoints(0x61, 0x61, 0x61);

// The blue heading with the firm, the branch and the report's name, centred in white.
class TitrePointsPdf : public BlocPdf {
 public:
  TitrePointsPdf(QString entreprise, QString succursale)
      : _entreprise(std::move(entreprise)), _succursale(std::move(succursale)) {}

  // Returns the whole title as one slice. Its height is 24, for 12 of padding above and below,
  // plus the spacing and font height of each line; the painting closure walks the same lines in
  // the same order and so ends exactly at the lower padding.
  DecoupePdf decouper(double largeur) const override {
    struct Ligne {
      QFont police;
      QString texte;
      double avant;
    };
    // Shared storage, because the closure outlives this call; copying the closure copies a pointer
    // and not the lines.
    auto lignes = std::make_shared<std::vector<Ligne>>();
    lignes->push_back({polices_pdf::police(18, true), _entreprise, 0});
    // A firm whose branch bears the same name gets one line, not two identical ones.
    if (!_succursale.isEmpty() && _succursale != _entreprise)
      lignes->push_back({polices_pdf::police(11), _succursale, 0});
    QFont titre = polices_pdf::police(12, true);
    titre.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    lignes->push_back({titre, QStringLiteral("Rapport des points de fidélité").toUpper(), 3});
    double h = 24;
    // Measured against the same device as in the closure below; a different one there could give
    // other line heights and push the text out of the box.
    for (const Ligne& l : *lignes) h += l.avant + QFontMetricsF(l.police, appareilMesurePdf()).height();
    DecoupePdf d;
    TranchePdf t;
    t.hauteur = h;
    t.dessiner = [lignes, h](QPainter& p, double x, double y, double largeur) {
      QPainterPath chemin;
      chemin.addRoundedRect(QRectF(x, y, largeur, h), 6, 6);
      p.fillPath(chemin, kBleuPdfPoints);
      p.setPen(Qt::white);
      double yy = y + 12;
      for (const Ligne& l : *lignes) {
        yy += l.avant;
        p.setFont(l.police);
        const double hl = QFontMetricsF(l.police, appareilMesurePdf()).height();
        p.drawText(QRectF(x + 16, yy, largeur - 32, hl), Qt::AlignHCenter | Qt::AlignVCenter, l.texte);
        yy += hl;
      }
    };
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QString _entreprise, _succursale;
};

// The table: its header once at the top (not on later pages), the rows, the total row.
class TablePointsPdf : public BlocPdf {
 public:
  struct Ligne {
    QStringList cellules;
    enum { entete, corps, total } genre;
  };
  std::vector<Ligne> lignes;

  DecoupePdf decouper(double largeur) const override {
    const std::vector<double> l = largeursColonnesPdf({{0, 4}, {0, 2}, {0, 2}, {0, 2}}, largeur, 0);
    DecoupePdf d;
    for (const Ligne& ligne : lignes) {
      StylePdf style;
      QColor fond = Qt::transparent;
      if (ligne.genre == Ligne::entete) {
        style = StylePdf{9.5, true, false, Qt::white};
        fond = kBleuPdfPoints;
      } else if (ligne.genre == Ligne::total) {
        style = StylePdf{9, true, false, Qt::black};
        fond = kGrisPdfPoints;
      } else {
        style = StylePdf{9, false, false, Qt::black};
      }
      auto cellules = std::make_shared<std::vector<TexteMesurePdf>>();
      double h = 0;
      // A row is expected to have four cells. value(i) gives an empty text for a missing one, so a
      // shorter row still draws its full grid, and a cell after the fourth is ignored.
      for (int i = 0; i < 4; ++i) {
        StylePdf s = style;
        s.alignement = i == 0 ? AlignementPdf::gauche : AlignementPdf::droite;
        // The text gets 10 less than its column, which leaves 5 on each side; the closure draws it
        // from xx + 5.
        cellules->push_back(mesurerTextePdf(ligne.cellules.value(i), s, l[i] - 10));
        // The tallest cell sets the height of the row, so a long client name makes all four boxes
        // grow together. The 8 added after the loop leaves 4 above and 4 below that cell.
        h = std::max(h, cellules->back().hauteur);
      }
      h += 8;
      TranchePdf t;
      t.hauteur = h;
      // The header is tied to the slice after it, so that it is not left alone at the foot of a
      // page. With no clients, that slice is the total row.
      t.lieeALaSuivante = ligne.genre == Ligne::entete;
      t.dessiner = [cellules, l, h, fond](QPainter& p, double x, double y, double) {
        double xx = x;
        for (size_t i = 0; i < cellules->size(); ++i) {
          const QRectF r(xx, y, l[i], h);
          // Body rows keep the transparent colour, whose alpha is 0, and get borders alone.
          if (fond.alpha() > 0) p.fillRect(r, fond);
          p.setPen(QPen(kBordurePdfPoints, 0.4));
          p.setBrush(Qt::NoBrush);
          p.drawRect(r);
          (*cellules)[i].dessiner(p, xx + 5, y + 4);
          xx += l[i];
        }
      };
      d.tranches.push_back(std::move(t));
    }
    return d;
  }
};

// Adds up one column. A missing or unreadable value counts as 0, as it does in the printed row.
// The sum is made from the numbers and not from their formatted texts, so formatting does not add
// up errors.
double sommePdfPoints(const Rows& lignes, const QString& cle) {
  double s = 0;
  for (const Row& r : lignes) s += lecteurNombre::valeur(r.value(cle)).value_or(0);
  return s;
}
}  // namespace

QByteArray produireRapportPointsPdf(const RapportPointsPdf& r, int* pages) {
  DocumentPdf doc(FormatPdf::a4().avecMarge(22));
  doc.setTitre(QStringLiteral("Rapport des points de fidélité"));
  doc.ajouter<TitrePointsPdf>(r.entreprise.isEmpty() ? QStringLiteral("MERUVA") : r.entreprise, r.succursale);
  doc.ajouter<EspacePdf>(10);
  auto& entete = doc.ajouter<LignePdf>(8);
  entete.colonne(std::make_unique<TextePdf>(QStringLiteral("Portée : ") + r.portee, StylePdf{10}));
  entete.colonne(std::make_unique<TextePdf>(QStringLiteral("Période : ") + r.periode,
                                            StylePdf{10, false, false, Qt::black, AlignementPdf::droite}));
  doc.ajouter<EspacePdf>(8);
  auto& table = doc.ajouter<TablePointsPdf>();
  // The two extra places are the header and the total row.
  table.lignes.reserve(r.lignes.size() + 2);
  table.lignes.push_back({{QStringLiteral("Client"), QStringLiteral("Gagnés"), QStringLiteral("Dépensés"),
                           QStringLiteral("Restants")},
                          TablePointsPdf::Ligne::entete});
  for (const Row& l : r.lignes)
    table.lignes.push_back(
        {{l.value(QStringLiteral("client")).toString(),
          montants::formatQuantiteFr(lecteurNombre::valeur(l.value(QStringLiteral("accumule"))).value_or(0)),
          montants::formatQuantiteFr(lecteurNombre::valeur(l.value(QStringLiteral("utilise"))).value_or(0)),
          montants::formatQuantiteFr(lecteurNombre::valeur(l.value(QStringLiteral("restant"))).value_or(0))},
         TablePointsPdf::Ligne::corps});
  // Also added when there are no clients: the table then reads "0 client(s)" with zero totals.
  table.lignes.push_back({{QString::number(r.lignes.size()) + QStringLiteral(" client(s)"),
                           montants::formatQuantiteFr(sommePdfPoints(r.lignes, QStringLiteral("accumule"))),
                           montants::formatQuantiteFr(sommePdfPoints(r.lignes, QStringLiteral("utilise"))),
                           montants::formatQuantiteFr(sommePdfPoints(r.lignes, QStringLiteral("restant")))},
                          TablePointsPdf::Ligne::total});
  doc.ajouter<EspacePdf>(10);
  const StylePdf note{8.5, false, false, kNotePdfPoints};
  // Needed for a single branch only, since the columns of one row then differ in scope.
  if (r.uneSuccursale)
    doc.ajouter<TextePdf>(
        QStringLiteral("Gagnés et dépensés sont ceux de cette succursale. Restants est le solde réel "
                       "du client : un compte de fidélité s'ouvre dans un point de vente et se "
                       "dépense dans tous."),
        note);
  doc.ajouter<EspacePdf>(4);
  doc.ajouter<TextePdf>(
      QStringLiteral("Restants n'est pas Gagnés moins Dépensés : les points dépensés restent dans "
                     "l'histoire du client, et son solde ne compte que les points encore actifs."),
      note);
  // The page count is read after the document is produced. If produire throws, pages keeps the
  // caller's value.
  QByteArray pdf = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return pdf;
}
