/*
 * Builds the blocks of a report PDF: title band, small titled box, information band, table, totals
 * and closing text, plus the A4 document that receives them. Each block's `decouper` measures its
 * content for a given width and returns slices, each with a height and a closure that draws it
 * later at a given position. Measuring and drawing are thus separate steps that must use the same
 * margins and increments. The bands return a single slice, while the table returns one per row and
 * a header to repeat. The factory functions at the end are the public way to make the blocks,
 * whose classes stay private here.
 */
#include "impression/rapport_pdf.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "impression/blocs_pdf.h"
#include "impression/polices_pdf.h"

namespace rapportPdf {
namespace {

constexpr double kRayonRapport = 6;

void boiteArrondieRapport(QPainter& p, const QRectF& r, const QColor& fond, double rayon = kRayonRapport) {
  QPainterPath chemin;
  chemin.addRoundedRect(r, rayon, rayon);
  p.fillPath(chemin, fond);
}

// A spacing of 0 leaves the font's own letter spacing untouched.
QFont policeRapport(double taille, bool gras, double espacement = 0) {
  QFont f = polices_pdf::police(taille, gras);
  if (espacement > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, espacement);
  return f;
}

// Every font metric here is taken on the same measuring device, so the heights and widths can be
// added and compared with one another.
double hauteurLigneRapport(const QFont& f) { return QFontMetricsF(f, appareilMesurePdf()).height(); }

DecoupePdf uneTrancheRapport(double hauteur, std::function<void(QPainter&, double, double, double)> d) {
  DecoupePdf r;
  r.tranches.push_back(TranchePdf{hauteur, std::move(d), false});
  return r;
}

// A cell's text in lines no wider than `largeur`: broken between words, and inside a word only
// when it is wider than the cell. A document never cuts a name or a number short.
QStringList lignesCelluleRapport(const QFontMetricsF& m, const QString& texte, double largeur) {
  QStringList lignes;
  QString cours;
  // Runs of spaces count as one break, and leading or trailing spaces vanish.
  for (const QString& mot : texte.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString essai = cours.isEmpty() ? mot : cours + QLatin1Char(' ') + mot;
    // The first word of a line is taken even when it is too wide; the loop below then splits it.
    if (cours.isEmpty() || m.horizontalAdvance(essai) <= largeur) {
      cours = essai;
    } else {
      lignes << cours;
      cours = mot;
    }
    // Cuts a word wider than the cell. If four characters fit, a word of ten gives 4, 4 and 2, and
    // the last two stay in `cours`, where the next word may join them. At least one character
    // leaves on each pass, so the loop ends even when `largeur` is zero or negative.
    while (cours.size() > 1 && m.horizontalAdvance(cours) > largeur) {
      qsizetype n = 1;
      while (n + 1 < cours.size() && m.horizontalAdvance(cours.left(n + 1)) <= largeur) ++n;
      lignes << cours.left(n);
      cours = cours.mid(n);
    }
  }
  // Empty text still gives one empty line, so callers can count on a non-empty list.
  if (!cours.isEmpty() || lignes.isEmpty()) lignes << cours;
  return lignes;
}

// When the page is too narrow for every text on one line, each column keeps at least its longest word
// and the room left goes to the columns in proportion to what they lack: a name wraps between its
// words, never inside one. Only a page too narrow even for the words cuts as `largeursSelonContenu`.
QList<double> sansCouperLesMotsRapport(QList<double> l, const QList<double>& naturelles,
                                       const QList<double>& minimums, double largeur) {
  // Lists of different lengths cannot be matched column by column, so the widths received are
  // kept.
  if (minimums.size() != l.size() || naturelles.size() != l.size()) return l;
  double nat = 0, min = 0;
  for (qsizetype i = 0; i < l.size(); ++i) {
    nat += naturelles[i];
    min += std::min(minimums[i], naturelles[i]);
  }
  // Either every text fits on one line, or not even the words do; in both cases the widths
  // received stand. Past this point `nat` is greater than `min`, so the division below cannot be
  // by zero.
  if (nat <= largeur || min > largeur) return l;
  // Share of the missing room that can be granted. For natural widths 100 and 300, minimums 60 and
  // 100, and 280 available: (280 - 160) / (400 - 160) = 0.5, giving 80 and 200, which add up to
  // 280.
  const double part = (largeur - min) / (nat - min);
  for (qsizetype i = 0; i < l.size(); ++i) {
    const double m = std::min(minimums[i], naturelles[i]);
    l[i] = m + (naturelles[i] - m) * part;
  }
  return l;
}

class BarreTitreRapport : public BlocPdf {
 public:
  BarreTitreRapport(QString entreprise, QString succursale, QString titre, QImage logo = {})
      : _entreprise(entreprise.trimmed().isEmpty() ? QStringLiteral("MERUVA") : entreprise.trimmed()),
        _succursale(succursale.trimmed()),
        _titre(QLocale(QLocale::French).toUpper(titre)),
        _logo(std::move(logo)) {
    // A branch with the same name as the company would print the same line twice. The constructor
    // trims both names first, so stray spaces do not defeat the comparison.
    if (_succursale == _entreprise) _succursale.clear();
  }
  DecoupePdf decouper(double) const override {
    const QFont fe = policeRapport(18, true), fs = policeRapport(11, false), ft = policeRapport(12, true, 1);
    const double he = hauteurLigneRapport(fe), hs = _succursale.isEmpty() ? 0 : hauteurLigneRapport(fs),
                 ht = hauteurLigneRapport(ft);
    constexpr double kBoiteLogo = 46;
    const bool logo = !_logo.isNull();
    // The band is as high as the taller of the texts and the logo box, with 12 above and below;
    // the 3 separates the title from the names.
    const double h = 12 + std::max(he + hs + 3 + ht, logo ? kBoiteLogo : 0.0) + 12;
    // With a logo, the texts are centred in the band's height. Texts 40 high beside the 46 box
    // give h = 70 and an offset of 12 + (70 - 24 - 40) / 2 = 15. When the texts are the taller
    // part, the offset returns to 12.
    const double decalage = logo ? 12 + (h - 24 - (he + hs + 3 + ht)) / 2 : 12;
    // The slice is 10 higher than the band, which leaves a gap below it. The closure reads the
    // names and the logo through `this`, so the block must live until the slice is drawn.
    return uneTrancheRapport(h + 10, [=, this](QPainter& p, double x, double y, double l) {
      boiteArrondieRapport(p, QRectF(x, y, l, h), kMarine);
      double gx = x + 16, gl = l - 32;
      if (logo) {
        const QRectF boite(gx, y + (h - kBoiteLogo) / 2, kBoiteLogo, kBoiteLogo);
        boiteArrondieRapport(p, boite, Qt::white, 4);
        dessinerImageAjusteePdf(p, boite.adjusted(3, 3, -3, -3), _logo, 1);
        // The same room on the right keeps the texts centred on the page.
        gx += kBoiteLogo;
        gl -= 2 * kBoiteLogo;
      }
      p.setPen(Qt::white);
      double cy = y + decalage;
      p.setFont(fe);
      p.drawText(QRectF(gx, cy, gl, he), Qt::AlignCenter, _entreprise);
      cy += he;
      if (!_succursale.isEmpty()) {
        p.setFont(fs);
        p.drawText(QRectF(gx, cy, gl, hs), Qt::AlignCenter, _succursale);
        cy += hs;
      }
      cy += 3;
      p.setFont(ft);
      p.drawText(QRectF(gx, cy, gl, ht), Qt::AlignCenter, _titre);
    });
  }

 private:
  QString _entreprise, _succursale, _titre;
  QImage _logo;
};

class MiniBlocRapport : public BlocPdf {
 public:
  MiniBlocRapport(const QString& titre, const Paires& paires)
      : _titre(QLocale(QLocale::French).toUpper(titre)) {
    // Pairs with a blank value are dropped, label included. The box is still drawn with its title
    // when none remain.
    for (const auto& [l, v] : paires)
      if (!v.trimmed().isEmpty()) _paires.append({l, v});
  }
  DecoupePdf decouper(double largeur) const override {
    const double pad = 8, utile = std::max(1.0, largeur - 2 * pad);
    const QFont gras = policeRapport(8.5, true);
    const QFontMetricsF mg(gras, appareilMesurePdf());
    // The measured texts are held by shared pointers, so copies of the drawing closure share them
    // and they outlive this call.
    auto titre =
        std::make_shared<TexteMesurePdf>(mesurerTextePdf(_titre, StylePdf{10, true, false, kMarine}, utile));
    struct Ligne {
      QString libelle;
      double wl;
      TexteMesurePdf valeur;
      double h;
    };
    auto lignes = std::make_shared<QList<Ligne>>();
    double h = pad + titre->hauteur + 4;
    for (const auto& [l, v] : _paires) {
      const QString libelle = l + QStringLiteral(": ");
      // A label takes at most half the usable width, so the value keeps the other half. In a block
      // 216 wide, 200 are usable: a label measuring 130 is held to 100 and shortened with an
      // ellipsis when drawn.
      const double wl = std::min(utile / 2, mg.horizontalAdvance(libelle));
      TexteMesurePdf valeur = mesurerTextePdf(v, StylePdf{8.5, false, false, QColor(0x21, 0x21, 0x21)},
                                              std::max(1.0, utile - wl));
      // A value may wrap over several lines; the row is then as high as the value, and never lower
      // than the label.
      const double hl = std::max(mg.height(), valeur.hauteur);
      lignes->append({libelle, wl, valeur, hl});
      h += hl + 1.5;
    }
    h += pad;
    return uneTrancheRapport(h, [=](QPainter& p, double x, double y, double l) {
      boiteArrondieRapport(p, QRectF(x, y, l, h), kBleuPale, 4);
      titre->dessiner(p, x + pad, y + pad);
      // Repeats the steps used to compute `h`: margin, title, 4, then each row plus 1.5. A change
      // to one must be made in the other, or the rows leave the box.
      double cy = y + pad + titre->hauteur + 4;
      for (const Ligne& li : *lignes) {
        p.setFont(gras);
        p.setPen(QColor(0x21, 0x21, 0x21));
        p.drawText(QRectF(x + pad, cy, li.wl + 1, mg.height()), Qt::AlignLeft | Qt::AlignTop,
                   mg.elidedText(li.libelle, Qt::ElideRight, li.wl + 1));
        li.valeur.dessiner(p, x + pad + li.wl, cy);
        cy += li.h + 1.5;
      }
    });
  }

 private:
  QString _titre;
  Paires _paires;
};

class InfosRapport : public BlocPdf {
 public:
  explicit InfosRapport(const Paires& paires) {
    for (const auto& [l, v] : paires)
      if (!v.trimmed().isEmpty()) _paires.append({l, v});
  }
  DecoupePdf decouper(double largeur) const override {
    // Without any pair the block returns no slice, so neither the band nor its outer gaps are
    // drawn.
    if (_paires.isEmpty()) return {};
    const QFont gras = policeRapport(9, true), normal = policeRapport(9, false);
    const QFontMetricsF mg(gras, appareilMesurePdf()), mn(normal, appareilMesurePdf());
    const double pad = 8, ecart = 20, hl = std::max(mg.height(), mn.height()) + 3;
    struct Place {
      double x, y, wl;
      QString libelle, valeur;
    };
    // Positions are worked out here, relative to the inside of the band, because the height must
    // be known before anything is drawn.
    QList<Place> places;
    double cx = 0, cy = 0;
    const double utile = largeur - 2 * pad;
    for (const auto& [l, v] : _paires) {
      const QString libelle = l + QStringLiteral(": ");
      const double wl = mg.horizontalAdvance(libelle);
      // Capped at the usable width, so an overlong pair fills a row of its own and has its value
      // shortened when drawn.
      const double w = std::min(utile, wl + mn.horizontalAdvance(v));
      // Pairs flow from left to right. With 400 usable and pairs of 180, 150 and 120, the second
      // starts at 200 and the third would start at 370 and end at 490, so it opens a new row.
      // Testing `cx > 0` keeps an overlong pair from leaving an empty row before it.
      if (cx > 0 && cx + w > utile) {
        cx = 0;
        cy += hl;
      }
      places.append({cx, cy, wl, libelle, v});
      cx += w + ecart;
    }
    // `cy` is the top of the last row, so that row's height is still to be added.
    const double h = cy + hl + 2 * pad;
    // 8 points above the band, 10 below.
    return uneTrancheRapport(8 + h + 10, [=](QPainter& p, double x, double y0, double l) {
      const double y = y0 + 8;
      boiteArrondieRapport(p, QRectF(x, y, l, h), kBleuPale, 4);
      p.setPen(QColor(0x21, 0x21, 0x21));
      for (const Place& pl : places) {
        const double px = x + pad + pl.x, py = y + pad + pl.y;
        p.setFont(gras);
        p.drawText(QRectF(px, py, pl.wl + 1, hl), Qt::AlignLeft | Qt::AlignVCenter, pl.libelle);
        p.setFont(normal);
        // The value may run to the band's right edge, not just to the next pair. It does not
        // overlap a neighbour, since the next pair was placed after the measured text. The floor
        // of 1 keeps the width positive when the label alone fills the row.
        const double reste = std::max(1.0, utile - pl.x - pl.wl);
        p.drawText(QRectF(px + pl.wl, py, reste, hl), Qt::AlignLeft | Qt::AlignVCenter,
                   mn.elidedText(pl.valeur, Qt::ElideRight, reste));
      }
    });
  }

 private:
  Paires _paires;
};

// A table whose columns share the width either by weight or by content. `decouper` settles the
// widths once, then `ligne` builds the header and each row from those same widths, which keeps the
// columns aligned from slice to slice.
class TableauRapport : public BlocPdf {
 public:
  TableauRapport(QList<ColonneRapport> colonnes, QList<QStringList> lignes, double taillePolice,
                 double tailleEntete, bool selonContenu)
      : _colonnes(std::move(colonnes)),
        _lignes(std::move(lignes)),
        _taillePolice(taillePolice),
        _tailleEntete(tailleEntete),
        _selonContenu(selonContenu) {}
  DecoupePdf decouper(double largeur) const override {
    QList<double> poids, naturelles;
    for (const auto& c : _colonnes) poids << c.poids;
    // Measuring goes through every cell, so it is done only when the widths depend on content.
    if (_selonContenu) naturelles = largeursNaturelles();
    QList<double> l = largeursSelonContenu(poids, naturelles, largeur, _selonContenu);
    // A second pass over the first result: it changes the widths only when the texts do not all
    // fit but their longest words do.
    if (_selonContenu) l = sansCouperLesMotsRapport(std::move(l), naturelles, largeursMinimales(), largeur);
    auto largeurs = std::make_shared<QList<double>>(std::move(l));
    DecoupePdf d;
    d.tranches.push_back(ligne(*largeurs, {}, true, 0));
    // A copy of the first slice, so a repeated header has the same height and drawing as the
    // original.
    d.enteteRepete = d.tranches.front();
    for (int i = 0; i < _lignes.size(); ++i) d.tranches.push_back(ligne(*largeurs, _lignes[i], false, i));
    // An empty slice that leaves 10 of space after the last row.
    d.tranches.push_back(TranchePdf{10, [](QPainter&, double, double, double) {}, false});
    return d;
  }

 private:
  // Each column's longest text, header included, with the cell's margins.
  QList<double> largeursNaturelles() const {
    // The header is measured in its own bold font and the cells in the regular one, the same fonts
    // that `ligne` draws with.
    const QFontMetricsF me(policeRapport(_tailleEntete, true), appareilMesurePdf());
    const QFontMetricsF mc(policeRapport(_taillePolice, false), appareilMesurePdf());
    QList<double> n;
    for (int i = 0; i < _colonnes.size(); ++i) {
      double w = me.horizontalAdvance(_colonnes[i].titre);
      for (const QStringList& l : _lignes)
        if (i < l.size()) w = std::max(w, mc.horizontalAdvance(l[i]));
      n << w + 11;  // 5 each side and a little air against rounding
    }
    return n;
  }

  // Each column's longest word with the cell's margins: the narrowest it may be without breaking one.
  QList<double> largeursMinimales() const {
    // Uses the same fonts and the same margin of 11 as `largeursNaturelles`, so the two lists can
    // be compared column by column.
    const QFontMetricsF me(policeRapport(_tailleEntete, true), appareilMesurePdf());
    const QFontMetricsF mc(policeRapport(_taillePolice, false), appareilMesurePdf());
    const auto mots = [](const QFontMetricsF& m, const QString& t) {
      double w = 0;
      for (const QString& mot : t.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        w = std::max(w, m.horizontalAdvance(mot));
      return w;
    };
    QList<double> n;
    for (int i = 0; i < _colonnes.size(); ++i) {
      double w = mots(me, _colonnes[i].titre);
      for (const QStringList& l : _lignes)
        if (i < l.size()) w = std::max(w, mots(mc, l[i]));
      n << w + 11;
    }
    return n;
  }

  TranchePdf ligne(const QList<double>& largeurs, const QStringList& cellules, bool entete, int rang) const {
    // The header is requested with no cells and gets the column titles here, so it wraps and is
    // measured like any other row.
    QStringList textes = cellules;
    if (entete)
      for (const auto& c : _colonnes) textes << c.titre;
    const QFont f = policeRapport(entete ? _tailleEntete : _taillePolice, entete);
    const QFontMetricsF m(f, appareilMesurePdf());
    QList<QStringList> lignes;
    qsizetype plusHaute = 1;
    for (int i = 0; i < _colonnes.size(); ++i) {
      // A row shorter than the column list gets empty cells, and cells beyond the last column are
      // ignored. The 10 taken off is the margin of 5 on each side that the drawing applies too.
      lignes << lignesCelluleRapport(m, i < textes.size() ? textes[i] : QString(), largeurs[i] - 10);
      plusHaute = std::max(plusHaute, lignes.back().size());
    }
    const double hl = m.height();
    // The base height already holds one line, so only the extra ones are added. A body row whose
    // tallest cell has 3 lines of 11 is 18 + 2 * 11 = 40 high.
    const double h = (entete ? 22 : 18) + double(plusHaute - 1) * hl;
    TranchePdf t;
    t.hauteur = h;
    t.lieeALaSuivante = entete;
    // Everything is captured by value, `largeurs` included although it arrives as a reference,
    // because drawing happens after this call has returned. `_colonnes` is read through `this`, so
    // the table must still exist then.
    t.dessiner = [=, this](QPainter& p, double x, double y, double l) {
      if (entete)
        p.fillRect(QRectF(x, y, l, h), kMarine);
      else if (rang % 2 == 1)
        p.fillRect(QRectF(x, y, l, h), QColor(0xF5, 0xF5, 0xF5));
      else if (!entete) {
        // Ranks start at 0: the second, fourth and later even-numbered rows are shaded, and the
        // ones between get this thin line underneath instead.
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.5));
        p.drawLine(QPointF(x, y + h), QPointF(x + l, y + h));
      }
      p.setFont(f);
      p.setPen(entete ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21));
      double cx = x;
      for (int i = 0; i < _colonnes.size(); ++i) {
        const QStringList& cellule = lignes[i];
        // Each cell is centred on its own line count. In a row 40 high, a single line of 11 starts
        // 14.5 below the top.
        double cy = y + (h - double(cellule.size()) * hl) / 2;
        for (const QString& texte : cellule) {
          p.drawText(QRectF(cx + 5, cy, largeurs[i] - 10, hl),
                     Qt::AlignVCenter | (_colonnes[i].droite ? Qt::AlignRight : Qt::AlignLeft), texte);
          cy += hl;
        }
        cx += largeurs[i];
      }
    };
    return t;
  }

  QList<ColonneRapport> _colonnes;
  QList<QStringList> _lignes;
  double _taillePolice;
  double _tailleEntete;
  bool _selonContenu;
};

class TotauxRapport : public BlocPdf {
 public:
  explicit TotauxRapport(Paires paires) : _paires(std::move(paires)) {}
  DecoupePdf decouper(double largeur) const override {
    if (_paires.isEmpty()) return {};
    // The check above must come first, since this divides by the number of pairs. For a width of
    // 524 and four pairs, each column gets (524 - 24) / 4 = 125, and its text 121 after 2 on each
    // side.
    const double pad = 12, padV = 8, colonne = (largeur - 2 * pad) / _paires.size();
    const StylePdf libelle{8, false, false, QColor(0x61, 0x61, 0x61), AlignementPdf::centre};
    const StylePdf montant{11, true, false, kMarine, AlignementPdf::centre};
    auto textes = std::make_shared<QList<QPair<TexteMesurePdf, TexteMesurePdf>>>();
    double hLibelle = 0, hMontant = 0;
    for (const auto& [l, v] : _paires) {
      textes->append({mesurerTextePdf(l, libelle, colonne - 4), mesurerTextePdf(v, montant, colonne - 4)});
      // The tallest label sets where all the amounts begin, so they stay on one line across the
      // band even when one label wraps.
      hLibelle = std::max(hLibelle, textes->back().first.hauteur);
      hMontant = std::max(hMontant, textes->back().second.hauteur);
    }
    const double h = 2 * padV + hLibelle + 2 + hMontant;
    // 8 points above the band.
    return uneTrancheRapport(8 + h, [=](QPainter& p, double x, double y0, double l) {
      const double y = y0 + 8;
      boiteArrondieRapport(p, QRectF(x, y, l, h), kBleuPale, 4);
      for (int i = 0; i < textes->size(); ++i) {
        const double cx = x + pad + i * colonne + 2;
        (*textes)[i].first.dessiner(p, cx, y + padV);
        (*textes)[i].second.dessiner(p, cx, y + padV + hLibelle + 2);
      }
    });
  }

 private:
  Paires _paires;
};

}  // namespace

std::unique_ptr<DocumentPdf> document(const QString& titre, const QString& modelePied, bool paysage) {
  FormatPdf format = FormatPdf::a4().avecMarge(20);
  // Landscape only swaps the sides, and this must happen before the document is built from the
  // format.
  if (paysage) std::swap(format.largeur, format.hauteur);
  auto d = std::make_unique<DocumentPdf>(format);
  d->setPagination(true, modelePied);
  d->setTitre(titre);
  return d;
}

std::unique_ptr<BlocPdf> barreTitre(const QString& entreprise, const QString& succursale,
                                    const QString& titre) {
  return std::make_unique<BarreTitreRapport>(entreprise, succursale, titre);
}

std::unique_ptr<BlocPdf> barreTitre(const QString& entreprise, const QString& succursale,
                                    const QString& titre, const QByteArray& logo) {
  // Data that cannot be decoded, empty data included, gives a null image, and the band is then
  // laid out as it is without a logo.
  return std::make_unique<BarreTitreRapport>(entreprise, succursale, titre, QImage::fromData(logo));
}

std::unique_ptr<BlocPdf> miniBloc(const QString& titre, const Paires& paires) {
  return std::make_unique<MiniBlocRapport>(titre, paires);
}

std::unique_ptr<BlocPdf> infos(const Paires& paires) { return std::make_unique<InfosRapport>(paires); }

std::unique_ptr<BlocPdf> tableau(QList<ColonneRapport> colonnes, QList<QStringList> lignes,
                                 double taillePolice, double tailleEntete, bool selonContenu) {
  return std::make_unique<TableauRapport>(std::move(colonnes), std::move(lignes), taillePolice, tailleEntete,
                                          selonContenu);
}

QList<double> largeursSelonContenu(const QList<double>& poids, const QList<double>& naturelles,
                                   double largeur, bool selonContenu) {
  const int n = int(poids.size());
  double somme = 0;
  for (double p : poids) somme += p;
  // Keeps the divisions below from dividing by zero when there are no columns or all weights are
  // 0.
  somme = std::max(somme, 1e-9);
  QList<double> l;
  // Shares by weight alone, also when the natural widths do not match the columns in number:
  // weights 1 and 3 over 400 give 100 and 300.
  if (!selonContenu || naturelles.size() != n) {
    for (double p : poids) l << largeur * p / somme;
    return l;
  }
  double total = 0;
  for (double w : naturelles) total += w;
  // Everything fits, so each column gets its text's width plus a weighted part of the remainder.
  // Natural widths 50 and 100, weights 1 and 2, and 210 available leave 60 to share, giving 70 and
  // 140.
  if (total <= largeur) {
    for (int i = 0; i < n; ++i) l << naturelles[i] + (largeur - total) * poids[i] / somme;
    return l;
  }
  // Too narrow: the widest columns are cut to one same width, the others keep their text's.
  QList<double> tries = naturelles;
  std::sort(tries.begin(), tries.end());
  // Going from narrowest to widest, a column keeps its width while all those left could have as
  // much; otherwise they share what remains. For 40, 150 and 200 in 240, the first keeps 40, then
  // 150 * 2 exceeds the 200 left, so the cap is 100 and the widths are 40, 100 and 100. As the
  // total exceeds `largeur`, the cap is set by the last column at the latest.
  double reste = largeur, plafond = 0;
  for (int k = 0; k < n; ++k) {
    if (tries[k] * (n - k) > reste) {
      plafond = reste / (n - k);
      break;
    }
    reste -= tries[k];
  }
  for (double w : naturelles) l << std::min(w, plafond);
  return l;
}

std::unique_ptr<BlocPdf> totaux(const Paires& paires) { return std::make_unique<TotauxRapport>(paires); }

// An ordinary text block, separate from the `modelePied` that `document` hands to the pagination.
std::unique_ptr<BlocPdf> pied(const QString& texte) {
  return std::make_unique<TextePdf>(texte, StylePdf{8, false, true, QColor(0x75, 0x75, 0x75)});
}

}  // namespace rapportPdf
