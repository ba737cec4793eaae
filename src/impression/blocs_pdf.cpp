/*
 * Lays out document blocks for painting in two stages: decouper measures a block for a given width
 * and returns slices, and each slice later draws itself at the position it is handed. Text yields
 * one slice per line and a table one per row, while a rule, a space, an image or a row of columns
 * yields a single one. The drawing closures own or share what they need, so slices stay usable
 * after their block is gone. Measuring and drawing must use the same width, because line breaks
 * and column positions are fixed in the first stage.
 */
#include "impression/blocs_pdf.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "impression/polices_pdf.h"

namespace {
Qt::Alignment alignementQtPdf(AlignementPdf a) {
  switch (a) {
    case AlignementPdf::centre:
      return Qt::AlignHCenter;
    case AlignementPdf::droite:
      return Qt::AlignRight;
    default:
      return Qt::AlignLeft;
  }
}

// libre is the width left beside the content: for 40 in a column of 100 it is 60, giving an offset
// of 30 when centred and 60 on the right.
double decalagePdf(AlignementPdf a, double libre) {
  if (a == AlignementPdf::centre) return libre / 2;
  if (a == AlignementPdf::droite) return libre;
  return 0;
}

// Lines are created one by one and stacked from 0, each at the sum of the heights before it. The
// layout is returned shared because several slices may draw from it.
std::shared_ptr<QTextLayout> composerTextePdf(const QString& texte, const StylePdf& style, double largeur) {
  auto layout = std::make_shared<QTextLayout>(
      texte, polices_pdf::police(style.taille, style.gras, style.italique), appareilMesurePdf());
  QTextOption option(alignementQtPdf(style.alignement));
  // Wrapping prefers word boundaries but may cut inside a word too long for the column, so text
  // does not overflow sideways.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  double y = 0;
  for (;;) {
    QTextLine ligne = layout->createLine();
    if (!ligne.isValid()) break;
    // The floor of 1 keeps a usable line width when padding or fixed columns have eaten up the
    // space.
    ligne.setLineWidth(std::max(1.0, largeur));
    ligne.setPosition(QPointF(0, y));
    y += ligne.height();
  }
  layout->endLayout();
  return layout;
}
}  // namespace

TexteMesurePdf mesurerTextePdf(const QString& texte, const StylePdf& style, double largeur) {
  TexteMesurePdf m;
  m.layout = composerTextePdf(texte, style, largeur);
  m.hauteur = m.layout->boundingRect().height();
  m.couleur = style.couleur;
  return m;
}

void TexteMesurePdf::dessiner(QPainter& p, double x, double y) const {
  // A default-constructed measure has no layout and draws nothing.
  if (!layout) return;
  p.setPen(couleur);
  layout->draw(&p, QPointF(x, y));
}

// --- TextePdf

TextePdf::TextePdf(QString texte, StylePdf style) : _texte(std::move(texte)), _style(std::move(style)) {}

DecoupePdf TextePdf::decouper(double largeur) const {
  // Line breaks of the text are honoured; QTextLayout takes U+2028 as a forced break.
  QString texte = _texte;
  texte.replace(QLatin1Char('\n'), QChar::LineSeparator);
  auto layout = composerTextePdf(texte, _style, largeur);
  const QColor couleur = _style.couleur;
  DecoupePdf d;
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine ligne = layout->lineAt(i);
    TranchePdf t;
    t.hauteur = ligne.height();
    const double yLigne = ligne.y();
    // Each slice keeps the whole layout alive and draws its own line. The line adds its offset
    // inside the layout when it draws, so that offset is subtracted first: a line at 28 drawn at y
    // 100 starts from 72 and lands at 100.
    t.dessiner = [layout, i, yLigne, couleur](QPainter& p, double x, double y, double) {
      p.setPen(couleur);
      layout->lineAt(i).draw(&p, QPointF(x, y - yLigne));
    };
    d.tranches.push_back(std::move(t));
  }
  return d;
}

// --- EspacePdf, FiletPdf

DecoupePdf EspacePdf::decouper(double) const {
  DecoupePdf d;
  // The closure does nothing but must be there, because callers such as LignePdf invoke it without
  // a test.
  d.tranches.push_back({_hauteur, [](QPainter&, double, double, double) {}, false});
  return d;
}

FiletPdf::FiletPdf(double epaisseur, QColor couleur, bool pointille, double marge)
    : _epaisseur(epaisseur), _couleur(couleur), _pointille(pointille), _marge(marge) {}

DecoupePdf FiletPdf::decouper(double) const {
  DecoupePdf d;
  TranchePdf t;
  // The margin applies above and below: a thickness of 1 with a margin of 4 makes 9, and the
  // stroke is centred at 4.5.
  t.hauteur = _epaisseur + 2 * _marge;
  t.dessiner = [e = _epaisseur, c = _couleur, pointille = _pointille, m = _marge](QPainter& p, double x,
                                                                                  double y, double largeur) {
    QPen stylo(c, e);
    // The default square cap would extend the stroke by half its thickness beyond each end of the
    // column.
    stylo.setCapStyle(Qt::FlatCap);
    if (pointille) stylo.setStyle(Qt::DashLine);
    p.setPen(stylo);
    const double ly = y + m + e / 2;
    p.drawLine(QPointF(x, ly), QPointF(x + largeur, ly));
  };
  d.tranches.push_back(std::move(t));
  return d;
}

// --- ImagePdf

ImagePdf::ImagePdf(QImage image, double largeur, AlignementPdf alignement, double opacite)
    : _image(std::move(image)),
      _largeur(largeur),
      _alignement(alignement),
      _opacite(std::clamp(opacite, 0.0, 1.0)) {}

std::unique_ptr<ImagePdf> ImagePdf::depuisOctets(const QByteArray& octets, double largeur,
                                                 AlignementPdf alignement, double opacite) {
  // Bytes that cannot be decoded give a null image, for which decouper returns no slice, so the
  // block takes no space.
  return std::make_unique<ImagePdf>(QImage::fromData(octets), largeur, alignement, opacite);
}

DecoupePdf ImagePdf::decouper(double largeur) const {
  DecoupePdf d;
  if (_image.isNull() || _image.width() <= 0) return d;
  // The requested width is capped by the column and the height follows the proportions: an 800 by
  // 400 image asked at 200 in a column of 150 becomes 150 by 75.
  const double w = std::min(_largeur, largeur);
  const double h = w * _image.height() / _image.width();
  TranchePdf t;
  t.hauteur = h;
  t.dessiner = [image = _image, w, h, a = _alignement, o = _opacite](QPainter& p, double x, double y,
                                                                     double l) {
    dessinerImageAjusteePdf(p, QRectF(x + decalagePdf(a, l - w), y, w, h), image, o);
  };
  d.tranches.push_back(std::move(t));
  return d;
}

namespace {
// Pixels an image keeps per inch of paper: a printer's own resolution, and the PDF then holds the
// photo of a firm's logo at the size it prints, not at the size the phone took it.
constexpr double kPointsImagePdf = 300;

// Reduces an image to the pixels its printed size calls for, and never enlarges it. The target is
// first converted to device units, then to inches through the logical resolution: 144 units at 72
// per inch are 2 inches, so 600 pixels, and a picture 3000 wide is scaled down to that.
QImage imageALaTaillePdf(const QImage& image, const QPainter& p, const QRectF& cible) {
  const QPaintDevice* appareil = p.device();
  // Without a usable resolution the size in inches cannot be computed, so the image is kept whole.
  if (!appareil || appareil->logicalDpiX() <= 0 || appareil->logicalDpiY() <= 0) return image;
  const QRectF surAppareil = p.deviceTransform().mapRect(cible);
  const QSize utile(int(std::ceil(surAppareil.width() * kPointsImagePdf / appareil->logicalDpiX())),
                    int(std::ceil(surAppareil.height() * kPointsImagePdf / appareil->logicalDpiY())));
  if (utile.isEmpty() || (image.width() <= utile.width() && image.height() <= utile.height())) return image;
  return image.scaled(utile, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

void dessinerImageAjusteePdf(QPainter& p, const QRectF& boite, const QImage& image, double opacite) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return;
  // The smaller ratio makes the whole image fit: 400 by 100 in a box of 200 by 100 gives 0.5, so
  // 200 by 50, centred with 25 free above and below. A small image is enlarged in the same way.
  const double echelle = std::min(boite.width() / image.width(), boite.height() / image.height());
  const QSizeF taille(image.width() * echelle, image.height() * echelle);
  const QRectF cible(boite.center() - QPointF(taille.width() / 2, taille.height() / 2), taille);
  // Opacity and the smoothing hint would otherwise carry over to whatever is painted next.
  p.save();
  p.setOpacity(opacite);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(cible, imageALaTaillePdf(image, p, cible));
  p.restore();
}

// --- LignePdf

std::vector<double> largeursColonnesPdf(const std::vector<std::pair<double, double>>& fixeEtPoids,
                                        double total, double ecart) {
  // A positive fixed width takes precedence and its weight is ignored; the other columns share
  // what remains in proportion to their weights. With a total of 500, gaps of 10 and columns fixed
  // at 100, weight 1 and weight 3, there remain 500 - 100 - 20 = 380, split into 95 and 285.
  double fixes = 0, poids = 0;
  for (const auto& [f, w] : fixeEtPoids) {
    if (f > 0)
      fixes += f;
    else
      poids += std::max(0.0, w);
  }
  // Fixed columns wider than the total leave 0 to share, not a negative width.
  const double reste =
      std::max(0.0, total - fixes - ecart * std::max<double>(0, double(fixeEtPoids.size()) - 1));
  std::vector<double> r;
  r.reserve(fixeEtPoids.size());
  for (const auto& [f, w] : fixeEtPoids)
    r.push_back(f > 0 ? f : (poids > 0 ? reste * std::max(0.0, w) / poids : 0));
  return r;
}

LignePdf& LignePdf::colonne(std::unique_ptr<BlocPdf> bloc, double poids) {
  // A fixed width of 0 is what marks a column as weighted for largeursColonnesPdf.
  _colonnes.push_back({std::move(bloc), 0, poids});
  return *this;
}

LignePdf& LignePdf::colonneFixe(std::unique_ptr<BlocPdf> bloc, double largeur) {
  _colonnes.push_back({std::move(bloc), largeur, 0});
  return *this;
}

namespace {
// A label on the left and its value on the right in a single slice. The value is measured first
// and takes the width it needs, within a limit; the label wraps in the rest.
class LibelleValeurPdf : public BlocPdf {
 public:
  LibelleValeurPdf(QString libelle, QString valeur, StylePdf style)
      : _libelle(std::move(libelle)), _valeur(std::move(valeur)), _style(std::move(style)) {}

  DecoupePdf decouper(double largeur) const override {
    constexpr double ecart = 4;
    StylePdf droite = _style;
    droite.alignement = AlignementPdf::droite;
    StylePdf gauche = _style;
    gauche.alignement = AlignementPdf::gauche;
    // The huge width prevents wrapping, so the lines report the natural width of the value.
    const auto naturelle = composerTextePdf(_valeur, droite, 1e6);
    double largeurValeur = 0;
    for (int i = 0; i < naturelle->lineCount(); ++i)
      largeurValeur = std::max(largeurValeur, naturelle->lineAt(i).naturalTextWidth());
    // Rounding up and adding 1 keeps a tiny difference in measurement from wrapping the last word.
    // In a column of 200, a natural width of 80.3 gives 82, under the limit of 130, and leaves 114
    // for the label; a longer value wraps at 65% of the column.
    largeurValeur = std::min(std::ceil(largeurValeur) + 1, largeur * 0.65);
    const double largeurLibelle = std::max(1.0, largeur - largeurValeur - ecart);
    auto libelle = std::make_shared<TexteMesurePdf>(mesurerTextePdf(_libelle, gauche, largeurLibelle));
    auto valeur = std::make_shared<TexteMesurePdf>(mesurerTextePdf(_valeur, droite, largeurValeur));
    TranchePdf t;
    t.hauteur = std::max(libelle->hauteur, valeur->hauteur);
    t.dessiner = [libelle, valeur, largeurValeur](QPainter& p, double x, double y, double l) {
      libelle->dessiner(p, x, y);
      valeur->dessiner(p, x + l - largeurValeur, y);
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QString _libelle, _valeur;
  StylePdf _style;
};
}  // namespace

std::unique_ptr<BlocPdf> LignePdf::libelleValeur(const QString& libelle, const QString& valeur,
                                                 StylePdf style) {
  return std::make_unique<LibelleValeurPdf>(libelle, valeur, std::move(style));
}

// The columns are cut separately, then joined into one slice as high as the tallest, so a row is
// handed over whole even when its cells hold several lines. Each column must hold a block, since
// it is dereferenced without a test.
DecoupePdf LignePdf::decouper(double largeur) const {
  std::vector<std::pair<double, double>> gabarits;
  for (const auto& c : _colonnes) gabarits.emplace_back(c.fixe, c.poids);
  const auto largeurs = largeursColonnesPdf(gabarits, largeur, _ecart);
  auto enfants = std::make_shared<std::vector<DecoupePdf>>();
  double hauteur = 0;
  for (size_t i = 0; i < _colonnes.size(); ++i) {
    enfants->push_back(_colonnes[i].bloc->decouper(largeurs[i]));
    double h = 0;
    for (const auto& t : enfants->back().tranches) h += t.hauteur;
    hauteur = std::max(hauteur, h);
  }
  TranchePdf t;
  t.hauteur = hauteur;
  // The children's slices are held through a shared pointer, so copying this closure does not copy
  // them.
  t.dessiner = [enfants, largeurs, ecart = _ecart](QPainter& p, double x, double y, double) {
    double cx = x;
    for (size_t i = 0; i < enfants->size(); ++i) {
      double cy = y;
      for (const auto& tr : (*enfants)[i].tranches) {
        // Saving around each child keeps its pen or other painter state from leaking into the next
        // one.
        p.save();
        tr.dessiner(p, cx, cy, largeurs[i]);
        p.restore();
        cy += tr.hauteur;
      }
      cx += largeurs[i] + ecart;
    }
  };
  DecoupePdf d;
  d.tranches.push_back(std::move(t));
  return d;
}

// --- TableauPdf

TableauPdf::TableauPdf(std::vector<ColonnePdf> colonnes) : _colonnes(std::move(colonnes)) {}

TableauPdf& TableauPdf::ajouterLigne(QStringList cellules) {
  _lignes.push_back(std::move(cellules));
  return *this;
}

// Measures every cell of a row first, so that backgrounds and borders can all take the height of
// the tallest. Options are copied into the closure: changing the table afterwards does not alter
// slices already made.
TranchePdf TableauPdf::trancheLigne(const QStringList& cellules, const std::vector<double>& largeurs,
                                    const StylePdf& style, bool entete, int rang) const {
  const double pad = remplissage;
  auto textes = std::make_shared<std::vector<TexteMesurePdf>>();
  double hauteur = 0;
  for (size_t i = 0; i < _colonnes.size(); ++i) {
    StylePdf s = style;
    s.alignement = _colonnes[i].alignement;
    // A row shorter than the columns is completed with empty cells; cells beyond the last column
    // are ignored.
    const QString texte = int(i) < cellules.size() ? cellules.at(int(i)) : QString();
    textes->push_back(mesurerTextePdf(texte, s, std::max(1.0, largeurs[i] - 2 * pad)));
    hauteur = std::max(hauteur, textes->back().hauteur);
  }
  hauteur += 2 * pad;
  // Left invalid, the colour means no background. Ranks start at 0 and do not count the header, so
  // the stripes fall on the second, fourth and following even rows.
  QColor fond;
  if (entete)
    fond = fondEntete;
  else if (zebre && rang % 2 == 1)
    fond = QColor(0xF5, 0xF5, 0xF5);
  TranchePdf t;
  t.hauteur = hauteur;
  // Only the header is tied to the slice after it; body rows stay independent.
  t.lieeALaSuivante = entete;
  t.dessiner = [textes, largeurs, hauteur, pad, fond, bordures = bordures, bord = couleurBordure,
                epaisseur = epaisseurBordure](QPainter& p, double x, double y, double) {
    double cx = x;
    for (size_t i = 0; i < textes->size(); ++i) {
      const QRectF cellule(cx, y, largeurs[i], hauteur);
      // The order matters: the fill would cover the border and the text if it came after them.
      if (fond.isValid()) p.fillRect(cellule, fond);
      if (bordures) {
        p.setPen(QPen(bord, epaisseur));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellule);
      }
      (*textes)[i].dessiner(p, cx + pad, y + pad);
      cx += largeurs[i];
    }
  };
  return t;
}

DecoupePdf TableauPdf::decouper(double largeur) const {
  std::vector<std::pair<double, double>> gabarits;
  QStringList titres;
  for (const auto& c : _colonnes) {
    gabarits.emplace_back(c.largeurFixe, c.poids);
    titres << c.titre;
  }
  // No gap between columns, so that neighbouring cells touch; the space around the text comes from
  // the padding.
  const auto largeurs = largeursColonnesPdf(gabarits, largeur, 0);
  DecoupePdf d;
  d.tranches.reserve(_lignes.size() + 1);
  if (afficherEntete) {
    d.tranches.push_back(trancheLigne(titres, largeurs, styleEntete, true, 0));
    // The repeated header is a copy of the first slice and shares its measured texts. With the
    // header turned off, this field keeps its default.
    d.enteteRepete = d.tranches.front();
  }
  for (size_t r = 0; r < _lignes.size(); ++r)
    d.tranches.push_back(trancheLigne(_lignes[r], largeurs, styleCorps, false, int(r)));
  return d;
}
