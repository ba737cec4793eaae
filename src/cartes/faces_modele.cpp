/*
 * Draws the two faces of a card made from a custom template, for the screen or for a PDF page.
 * Each face lays down a picture or a plain colour, then a veil that makes the text readable, then
 * the content in the colours and fonts worked out from the template. The recto is laid out in the
 * face's own units, while the verso uses a box in points that the screen stretches to its size.
 * The functions at the end wrap the drawing in page callbacks: those for the screen look up the
 * background at each paint, those for the PDF carry pictures loaded beforehand.
 */
#include "cartes/faces_modele.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "cartes/dessins_carte.h"
#include "cartes/sources_carte.h"
#include "cartes/texte_carte.h"
#include "impression/codes_barres_pdf.h"

namespace {
// Sizes of one rendering of the recto: the screen's in logical pixels, the PDF's in points.
struct TaillesRectoModele {
  // Margins from the left, top, right and bottom edges. Both tables fill this struct by position,
  // so a field inserted here must go in at the same place in each of them.
  double mg, mh, md, mb;
  double logo, ecartLogo;
  double entreprise, interligne;
  bool hauteurLigne;  // lines exactly their size high (screen)
  double titre, espTitre;
  double ecartEntete;
  double rayonPhoto, ecartPhoto;
  double nom, barreL;
  double colLibelle, libelle, valeur;
  int poidsValeur;
  double espaceLigne;
  double numero, espNumero, mention;
};

constexpr TaillesRectoModele kRectoEcranModele{
    9, 8, 9, 7, 24, 6, 11, 0, true, 6.5, 0.6, 6, 8, 9, 13, 36, 54, 7, 9, QFont::DemiBold, 1.5, 7, 0.5, 6.5};
constexpr TaillesRectoModele kRectoPdfModele{10,    8,   10,  7,           26,  7,   10.5, -1.5,
                                             false, 6,   0.8, 5,           6,   10,  12.5, 38,
                                             48,    6.5, 8.5, QFont::Bold, 1.8, 6.5, 0.8,  6};
// The verso's design box: the card in points.
constexpr double kLargeurVersoModele = 242.7;
// 242.7 / 153 is about 1.586, nearly kRatioCarte, so a face that has the card's proportions is
// stretched almost evenly and the QR code stays square.
constexpr double kHauteurVersoModele = 153.0;

QFont policeModele(QPainter& p, const cartes::PolicesFace& f, double taille, int poids, bool italique = false,
                   double espacement = 0) {
  // From DemiBold up the bold family is used, so the recto's values take it on screen (DemiBold)
  // as well as on a page (Bold).
  QFont police(poids >= QFont::DemiBold ? f.grasse : f.normale);
  const int dpi = p.device() ? p.device()->logicalDpiY() : 72;
  // Cancels the dpi / 72 that Qt applies, so that sizes are in the device's units: 11 at 96 dpi
  // becomes 8.25 pt, drawn 11 pixels high. The floor keeps a scale of zero from giving a size Qt
  // refuses.
  police.setPointSizeF(std::max(0.1, taille) * 72.0 / (dpi > 0 ? dpi : 72));
  police.setWeight(QFont::Weight(poids));
  // A theme brings a regular and a bold family but no italic one, so with a theme the mention
  // stays upright.
  police.setItalic(italique && !f.theme);
  if (espacement != 0) police.setLetterSpacing(QFont::AbsoluteSpacing, espacement);
  police.setHintingPreference(QFont::PreferNoHinting);
  return police;
}

// The whole picture scaled to cover the box, centred and clipped: drawn whole, it stays one image of the
// document however many pages show it.
void couvrirModele(QPainter& p, const QImage& image, const QRectF& boite) {
  // A null image has zero width and height and would make the ratios below divide by zero.
  if (image.isNull() || boite.isEmpty()) return;
  // The larger ratio leaves no gap: a 400 x 200 picture in a 100 x 100 box gives max(0.25, 0.5) =
  // 0.5, so it is drawn 200 x 100 and the clip cuts 50 at each side.
  const double e = std::max(boite.width() / image.width(), boite.height() / image.height());
  const QSizeF taille(image.width() * e, image.height() * e);
  const QRectF cible(boite.center().x() - taille.width() / 2, boite.center().y() - taille.height() / 2,
                     taille.width(), taille.height());
  p.save();
  p.setClipRect(boite, Qt::IntersectClip);
  p.drawImage(cible, image);
  p.restore();
}

// The plain colour is not painted under a picture, so transparent parts of the picture show
// whatever the painter already holds.
void fondModele(QPainter& p, const QRectF& carte, const QImage& fond, const QColor& uni) {
  if (fond.isNull())
    p.fillRect(carte, uni);
  else
    couvrirModele(p, fond, carte);
}

// The screen veil, bottom to top.
void voileEcranModele(QPainter& p, const QRectF& carte, QRgb bas, QRgb haut) {
  QLinearGradient g(carte.bottomLeft(), carte.topLeft());
  // The alpha is in the top byte, and fromRgba keeps it where the QColor constructor taking a QRgb
  // would make the colour opaque. 0x8C is 140 of 255, about 55 %.
  g.setColorAt(0, QColor::fromRgba(bas));
  g.setColorAt(1, QColor::fromRgba(haut));
  p.fillRect(carte, g);
}

// The PDF scrim: a gradient laid at 42 % over the whole page, plain backgrounds included.
void pdfScrim(QPainter& p, const QRectF& page, bool lightText) {
  // The PDF writer drops the painter's opacity on gradients: the 42 % goes into the colours.
  QLinearGradient g(page.bottomLeft(), page.topLeft());
  g.setColorAt(0, lightText ? QColor::fromRgbF(0, 0, 0, 0.42f) : QColor::fromRgbF(1, 1, 1, 0.42f));
  g.setColorAt(1, lightText ? QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.42f)
                            : QColor::fromRgbF(0.88f, 0.88f, 0.88f, 0.42f));
  p.fillRect(page, g);
}

// A page keeps square corners; the screen's radius of 10 equals that of the preset faces. The clip
// lasts until the restore in the calling function.
void clipCoinsModele(QPainter& p, const QRectF& carte, bool pdf) {
  if (pdf) {
    p.setClipRect(carte, Qt::IntersectClip);
    return;
  }
  QPainterPath chemin;
  chemin.addRoundedRect(carte, 10, 10);
  p.setClipPath(chemin, Qt::IntersectClip);
}

void photoModele(QPainter& p, const QRectF& boite, const DonneesCarte& d, const cartes::CouleursModele& c,
                 const cartes::PolicesFace& f, bool pdf) {
  const double rayon = pdf ? kRectoPdfModele.rayonPhoto : kRectoEcranModele.rayonPhoto;
  QPainterPath forme;
  forme.addRoundedRect(boite, rayon, rayon);
  p.save();
  QColor teinte = c.teinte;
  // On screen a little of the background shows through the tint, behind the initials or a photo
  // with transparency; on a page the tint is opaque.
  if (!pdf) teinte.setAlphaF(0.9f);
  p.fillPath(forme, teinte);
  if (!d.photo.isNull()) {
    // The clip to the rounded shape must end before the outline is drawn, or it would cut into the
    // stroke's edge.
    p.save();
    p.setClipPath(forme, Qt::IntersectClip);
    couvrirModele(p, d.photo, boite);
    p.restore();
  } else {
    // On screen the initials keep the interface's font.
    cartes::PolicesFace initiales = f;
    if (!pdf) initiales.normale = initiales.grasse = QApplication::font().family();
    // 0.4 x 62 = 24.8 on screen at the base size, a fixed 24 on a page. The text scale of the
    // template has no part in it.
    p.setFont(policeModele(p, initiales, pdf ? 24 : 0.4 * boite.width(), QFont::Bold));
    p.setPen(c.primaire);
    p.drawText(boite, Qt::AlignCenter, d.initiales());
  }
  p.setPen(QPen(c.encre, 1.5));
  p.setBrush(Qt::NoBrush);
  // The 1.5 pen is centred on its path, so box and radius both shrink by 0.75 to keep the stroke
  // inside and its corners parallel to the photo's.
  const double r2 = std::max(0.0, rayon - 0.75);
  p.drawRoundedRect(boite.adjusted(0.75, 0.75, -0.75, -0.75), r2, r2);
  p.restore();
}

void contenuRectoModele(QPainter& p, const QRectF& carte, const DonneesCarte& d, const CustomTemplate& t,
                        const cartes::CouleursModele& c, const cartes::PolicesFace& f, bool pdf) {
  const TaillesRectoModele& k = pdf ? kRectoPdfModele : kRectoEcranModele;
  // Unlike on the preset recto, facteurInfo also scales the header and the bottom line: at 1.2 the
  // screen's 11 becomes 13.2. Logo, margins, gaps and the label column keep their sizes.
  const double s = t.fontScale * d.facteurInfo;
  const QRectF r = carte.adjusted(k.mg, k.mh, -k.md, -k.mb);
  if (r.width() <= 0 || r.height() <= 0) return;

  // Header: kept in its place, drawn only when shown.
  const bool logo = !d.logo.isNull();
  const double largeurLogo = logo ? k.logo + k.ecartLogo : 0;
  const double lBloc = std::max(0.0, r.width() - largeurLogo);
  const double tE = k.entreprise * s;
  const texteCarte::Bloc entreprise = texteCarte::composer(
      p, d.entreprise, policeModele(p, f, tE, QFont::Bold), lBloc, 2, k.hauteurLigne ? tE : 0, k.interligne);
  const QString titre = cartes::ligneTitre(d, pdf ? ConstantesFace::page() : ConstantesFace::ecran());
  const texteCarte::Bloc ligneTitre = texteCarte::composer(
      p, titre, policeModele(p, f, k.titre * s, QFont::Normal, false, k.espTitre), lBloc, 1);
  const double hBloc = entreprise.hauteur() + ligneTitre.hauteur();
  // Computed even when the header is hidden, since the body starts below this height in both
  // cases. Hiding the header leaves a blank space and moves nothing.
  const double hEntete = std::max(logo ? k.logo : 0.0, hBloc);
  if (t.showHeader) {
    double x = r.left();
    if (logo) {
      const QRectF disque(x, r.top() + (hEntete - k.logo) / 2, k.logo, k.logo);
      dessinsCarte::disqueLogo(p, disque, [&] { couvrirModele(p, d.logo, disque); });
      x += largeurLogo;
    }
    const double y = r.top() + (hEntete - hBloc) / 2;
    texteCarte::dessiner(p, entreprise, x, y, lBloc, c.encre);
    texteCarte::dessiner(p, ligneTitre, x, y + entreprise.hauteur(), lBloc, c.secondaire);
  }

  // Bottom line: the number at the left, the mention taking the rest at the right.
  double bas = r.bottom();
  if (t.showBottomMatricule || !d.mention.isEmpty()) {
    const texteCarte::Bloc numero =
        t.showBottomMatricule
            ? texteCarte::composer(p, d.prefixeBande + d.code,
                                   policeModele(p, f, k.numero * s, QFont::Bold, false, k.espNumero),
                                   r.width(), 1)
            : texteCarte::Bloc{};
    // The gap of 6 applies when there is a number to keep clear of: in a width of 200, a number of
    // 80 leaves 114 for the mention. Without a number the mention may use the whole row.
    const double reste = std::max(0.0, r.width() - numero.largeur - (numero.lignes.isEmpty() ? 0 : 6));
    const texteCarte::Bloc mention =
        d.mention.isEmpty()
            ? texteCarte::Bloc{}
            : texteCarte::composer(p, d.mention, policeModele(p, f, k.mention * s, QFont::Normal, true),
                                   reste, 1);
    const double h = std::max(numero.hauteur(), mention.hauteur());
    // The row rests on the bottom margin, and its top becomes the floor of the body. When neither
    // text is shown, the body reaches down to the margin.
    bas -= h;
    texteCarte::dessiner(p, numero, r.left(), bas + (h - numero.hauteur()) / 2, r.width(), c.texte);
    texteCarte::dessiner(p, mention, r.right() - reste, bas + (h - mention.hauteur()) / 2, reste,
                         c.secondaire, Qt::AlignRight);
  }

  // Body: photo box, then the name and the information lines, clipped above the bottom line.
  const double haut = r.top() + hEntete + k.ecartEntete;
  p.save();
  // Rows are not counted against the height: those that go past the floor are cut by this clip.
  // The maximum keeps a tall header from giving a negative height.
  p.setClipRect(QRectF(r.left(), haut, r.width(), std::max(0.0, bas - haut)), Qt::IntersectClip);
  double x = r.left();
  if (d.avecPhoto) {
    const double cote = cartes::cotePhotoModele(t, pdf);
    photoModele(p, QRectF(x, haut, cote, cote), d, c, f, pdf);
    x += cote + k.ecartPhoto;
  }
  const double largeur = std::max(0.0, r.right() - x);
  // Three scales multiply: 13 with fontScale 1.1 and rectoNameScale 1.2 gives 17.16 when
  // facteurInfo is 1. The rows below take rectoInfoScale instead.
  const double tN = k.nom * s * t.rectoNameScale;
  const texteCarte::Bloc nom = texteCarte::composer(p, cartes::casedName(d.nomComplet, t.nameCase),
                                                    policeModele(p, f, tN, QFont::Bold), largeur, 2,
                                                    k.hauteurLigne ? tN : 0, k.interligne);
  double y = haut;
  texteCarte::dessiner(p, nom, x, y, largeur, c.encre);
  y += nom.hauteur() + 3;
  p.fillRect(QRectF(x, y, k.barreL, 2), c.accent);
  // The bar's own height of 2, then a gap of 4 before the first row.
  y += 2 + 4;
  const QFont pLibelle = policeModele(p, f, k.libelle * s * t.rectoInfoScale, QFont::Bold);
  const QFont pValeur = policeModele(p, f, k.valeur * s * t.rectoInfoScale, k.poidsValeur);
  const double lValeur = std::max(0.0, largeur - k.colLibelle);
  for (const LigneCarte& l : d.lignes) {
    // A value that is exactly "no" is skipped like an empty one, and the rows below close up. The
    // comparison is case-sensitive, and the preset recto has no such rule.
    if (l.valeur.isEmpty() || l.valeur == QStringLiteral("no")) continue;
    const texteCarte::Bloc a = texteCarte::composer(p, l.libelle.toUpper(), pLibelle, k.colLibelle, 1);
    const texteCarte::Bloc b = texteCarte::composer(p, l.valeur, pValeur, lValeur, 1);
    texteCarte::dessiner(p, a, x, y, k.colLibelle, c.secondaire);
    texteCarte::dessiner(p, b, x + k.colLibelle, y, lValeur, c.texte);
    y += std::max(a.hauteur(), b.hauteur()) + k.espaceLigne;
  }
  p.restore();
}

// The verso's column in a box of the card's size in points.
void contenuVersoModele(QPainter& p, const QRectF& boite, const DonneesCarte& d, const CustomTemplate& t,
                        const cartes::CouleursModele& c, const cartes::PolicesFace& f, bool pdf) {
  // q is the side of the code and k the scale of all the texts here. The larger the code, the
  // smaller k, which takes the place of the fontScale used on the recto.
  const auto [q, k] = cartes::versoLayout(t);
  const QRectF in = boite.adjusted(8, 6, -8, -6);
  const double l = in.width();
  const texteCarte::Bloc entreprise =
      t.showHeader ? texteCarte::composer(p, d.entreprise, policeModele(p, f, 10 * k, QFont::Bold), l, 1)
                   : texteCarte::Bloc{};
  // The code plus its white margin of 4 and border of 0.8 on each side, 9.6 in all. The inset of
  // 4.8 used when the code is drawn must stay equal to half of that.
  const double cadre = q + 2 * (4 + 0.8);
  const texteCarte::Bloc nom =
      texteCarte::composer(p, cartes::casedName(d.nomComplet, t.nameCase),
                           policeModele(p, f, 9.5 * k * t.versoNameScale, QFont::Bold), l, 1);
  const texteCarte::Bloc numero = texteCarte::composer(
      p, d.prefixeVerso + d.code, policeModele(p, f, 7.5 * k * t.versoMatriculeScale, QFont::Normal), l, 1);
  const texteCarte::Bloc phrase = texteCarte::composer(
      p, d.phraseVerso, policeModele(p, f, 6.5 * k * t.versoScanScale, QFont::Normal), l, 2);
  const double hTete = t.showHeader ? entreprise.hauteur() + 6 : 0;
  // The gaps of 6, 5 and 3 come back below as y advances; a change in one place needs the same
  // change in the other.
  const double total = hTete + cadre + 5 + nom.hauteur() + numero.hauteur() + 3 + phrase.hauteur();
  // Negative when the column is taller than the box. With 20 free, the screen starts 0.29 x 20 =
  // 5.8 below the inset top, and a page at 14.2 - 25 = -10.8, before the template's own shifts.
  const double libre = in.height() - total;
  // Screen: 29 % of the free height above; the PDF puts 71 % above and lifts the block by 25.
  double y = in.top() + (pdf ? 0.71 * libre - 25 : 0.29 * libre) + (t.vTop - t.vBottom);
  // Opposite margins work as a shift: the column moves by their full difference and keeps its
  // width, so left 10 and right 4 move it 6 to the right, and equal values cancel out.
  const double x = in.left() + (t.vLeft - t.vRight);
  if (t.showHeader) {
    texteCarte::dessiner(p, entreprise, x, y, l, c.texte, Qt::AlignHCenter);
    y += hTete;
  }
  const QRectF rCadre(x + (l - cadre) / 2, y, cadre, cadre);
  p.setPen(QPen(QColor(0xFFE0E0E0), 0.8));
  p.setBrush(Qt::white);
  p.drawRoundedRect(rCadre.adjusted(0.4, 0.4, -0.4, -0.4), 4, 4);
  // With no code to draw, the empty frame still holds its place and the texts do not move.
  if (const DessinCode* qr = dessinsCarte::qrDernier(d.code)) {
    p.save();
    // Modules need hard edges: smoothing would leave pale seams between them. The restore brings
    // it back for the texts below.
    p.setRenderHint(QPainter::Antialiasing, false);
    dessinerCodePdf(p, *qr, rCadre.adjusted(4.8, 4.8, -4.8, -4.8), true);
    p.restore();
  }
  y += cadre + 5;
  texteCarte::dessiner(p, nom, x, y, l, c.texte, Qt::AlignHCenter);
  y += nom.hauteur();
  texteCarte::dessiner(p, numero, x, y, l, c.secondaire, Qt::AlignHCenter);
  y += numero.hauteur() + 3;
  texteCarte::dessiner(p, phrase, x, y, l, c.secondaire, Qt::AlignHCenter);
}

// Called after the save in both face functions, so the hints do not leak to what the caller draws
// next.
void preparerModele(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}
}  // namespace

namespace cartes {
// Shares a fixed height between code and texts, where h stands for the texts' height at scale 1.
// With a header and qrScale 1, u is 0.5, q is 48 + 0.5 x 46.4 = 71.2 and the text scale is 48.8 /
// 64, about 0.76.
VersoModele versoLayout(const CustomTemplate& t) {
  const double h = t.showHeader ? 64 : 45.5;
  // Gives 94.4 with a header and 101.8 without, so the clamp has no effect for these two values of
  // h.
  const double qMax = std::clamp(128 - 0.4 * h - 8, 54.0, 128.0);
  // Maps qrScale from 0.7 to 1.3 onto 0 to 1; values outside are held at the ends, so a code is
  // never smaller than 48 or larger than qMax.
  const double u = std::clamp((t.qrScale - 0.7) / 0.6, 0.0, 1.0);
  const double q = 48 + u * (qMax - 48);
  // Both limits can be reached: qrScale 1.3 gives 0.4, raised to 0.42, and qrScale 0.7 without a
  // header gives 72 / 45.5 = 1.58, lowered to 1.25.
  return {q, std::clamp((128 - q - 8) / h, 0.42, 1.25)};
}

double cotePhotoModele(const CustomTemplate& t, bool pdf) {
  // At photoScale 0.5 the page's 33 is raised to 44 and the screen's 31 to 42. The screen's limits
  // are not those of the preset faces, which run from 40 to 90.
  return pdf ? std::clamp(66 * t.photoScale, 44.0, 104.0) : std::clamp(62 * t.photoScale, 42.0, 96.0);
}

CouleursModele couleursModele(const CustomTemplate& t, bool pdf) {
  const Palette& pal = palette(t.paletteIndex);
  CouleursModele c;
  c.primaire = QColor(pal.primary);
  c.accent = QColor(pal.accent);
  c.teinte = QColor(pal.light);
  if (t.lightText) {
    c.encre = c.texte = QColor(Qt::white);
    // The secondary white is translucent, about 85 % on a page and 70 % on screen, and needs
    // fromRgba to keep that alpha.
    c.secondaire = QColor::fromRgba(pdf ? 0xD9FFFFFF : 0xB3FFFFFF);
    // The plain backgrounds matter when there is no picture. Light text needs a dark one, so both
    // faces use the primary colour; otherwise the recto takes the tint and the verso white.
    c.fondRecto = c.fondVerso = c.primaire;
  } else {
    c.encre = c.primaire;
    c.texte = QColor::fromRgba(pdf ? 0xFF000000 : 0xDD000000);
    c.secondaire = QColor(0xFF616161);
    c.fondRecto = c.teinte;
    c.fondVerso = QColor(Qt::white);
  }
  return c;
}

// One family serves for regular and bold, and the weight set by policeModele makes the difference.
// An empty family name falls back to the interface's font.
PolicesFace policesEcran(const CustomTemplate& t) {
  QString famille = familleEcran(t.font);
  if (famille.isEmpty()) famille = QApplication::font().family();
  return {famille, famille, false};
}

PolicesFace policesPdf(const std::optional<PolicesPdfModele>& theme) {
  // The flag set here is what turns italics off in policeModele. Without a theme, both roles use
  // the family of the preset pages, which has an italic file.
  if (theme) return {theme->normale, theme->grasse, true};
  const QString defaut = famillePolice(ConstantesFace::page());
  return {defaut, defaut, false};
}

void dessinerRectoModele(QPainter& p, const QRectF& carte, const DonneesCarte& d, const CustomTemplate& t,
                         const QImage& fond, const PolicesFace& polices, bool pdf) {
  const CouleursModele c = couleursModele(t, pdf);
  // The order is fixed: corners clipped first so that the background respects them, then
  // background, veil and content. A veil drawn later would dim the texts as well.
  p.save();
  preparerModele(p);
  clipCoinsModele(p, carte, pdf);
  fondModele(p, carte, fond, c.fondRecto);
  if (pdf)
    pdfScrim(p, carte, t.lightText);
  else if (t.lightText)
    voileEcranModele(p, carte, 0x8C000000, 0x26000000);
  else
    voileEcranModele(p, carte, 0xA6FFFFFF, 0x4DFFFFFF);
  contenuRectoModele(p, carte, d, t, c, polices, pdf);
  p.restore();
}

void dessinerVersoModele(QPainter& p, const QRectF& carte, const DonneesCarte& d, const CustomTemplate& t,
                         const QImage& fond, const PolicesFace& polices, bool pdf) {
  const CouleursModele c = couleursModele(t, pdf);
  p.save();
  preparerModele(p);
  clipCoinsModele(p, carte, pdf);
  fondModele(p, carte, fond, c.fondVerso);
  if (pdf) {
    pdfScrim(p, carte, t.lightText);
    // A page is already measured in points, so the content goes straight into its rectangle
    // without scaling.
    contenuVersoModele(p, carte, d, t, c, polices, true);
  } else {
    if (t.lightText)
      voileEcranModele(p, carte, 0x8C000000, 0x33000000);
    else
      voileEcranModele(p, carte, 0xB3FFFFFF, 0x59FFFFFF);
    // Laid out on the card's box in points, then stretched to the face.
    p.translate(carte.topLeft());
    // The move comes before the scale so that the box's origin lands on the face's corner. A face
    // 485.4 wide is drawn at scale 2, texts and margins included; the clip and the veil above were
    // set in the face's own units.
    p.scale(carte.width() / kLargeurVersoModele, carte.height() / kHauteurVersoModele);
    contenuVersoModele(p, QRectF(0, 0, kLargeurVersoModele, kHauteurVersoModele), d, t, c, polices, false);
  }
  p.restore();
}

// Gives a null image when there is no usable file, and fondModele then paints the plain colour.
QImage imageFond(const QString& chemin) {
  const QString fichier = fileOrNull(chemin);
  if (fichier.isEmpty()) return {};
  struct EntreeFond {
    QString chemin;
    QDateTime modifie;
    qint64 taille;
    QImage image;
  };
  static QList<EntreeFond> cache;
  const QFileInfo info(fichier);
  // Time and size are compared along with the path, so a picture replaced on disk is read again at
  // the next paint. Its old entry stays until newer ones push it out.
  for (const EntreeFond& e : cache)
    if (e.chemin == fichier && e.modifie == info.lastModified() && e.taille == info.size()) return e.image;
  QImage image(fichier);
  // A failure is not remembered: an unreadable file is tried again at each paint and appears as
  // soon as it can be read.
  if (image.isNull()) return {};
  cache.prepend({fichier, info.lastModified(), info.size(), image});
  if (cache.size() > 4) cache.removeLast();
  return image;
}

PageCarte customRecto(DonneesCarte d, CustomTemplate t) {
  // The callback owns its copies of the data and the template, so it can outlive the screen that
  // made it. The background is looked up when it runs, not when it is made.
  return [d = std::move(d), t = std::move(t)](QPainter& p, const QRectF& r) {
    dessinerRectoModele(p, r, d, t, imageFond(t.rectoBg), policesEcran(t), false);
  };
}

PageCarte customVerso(DonneesCarte d, CustomTemplate t) {
  return [d = std::move(d), t = std::move(t)](QPainter& p, const QRectF& r) {
    dessinerVersoModele(p, r, d, t, imageFond(t.versoBg), policesEcran(t), false);
  };
}

// Reads both pictures once, before any page is drawn, so that every copy shows the same image even
// if the file changes meanwhile. Bytes that do not decode leave a null image, hence a plain
// background.
RessourcesModele RessourcesModele::charger(const CustomTemplate& t) {
  RessourcesModele r;
  r.theme = pdfFontTheme(t.font);
  r.fondRecto = QImage::fromData(octetsFichier(fileOrNull(t.rectoBg)));
  r.fondVerso = QImage::fromData(octetsFichier(fileOrNull(t.versoBg)));
  return r;
}

PageCarte pageRectoModele(DonneesCarte d, CustomTemplate t, RessourcesModele r) {
  // Capturing the resources by value costs little, as copies of a QImage share their pixels. They
  // also keep the same cache key, by which the PDF writer can recognise a repeated picture.
  return [d = std::move(d), t = std::move(t), r = std::move(r)](QPainter& p, const QRectF& page) {
    dessinerRectoModele(p, page, d, t, r.fondRecto, policesPdf(r.theme), true);
  };
}

PageCarte pageVersoModele(DonneesCarte d, CustomTemplate t, RessourcesModele r) {
  return [d = std::move(d), t = std::move(t), r = std::move(r)](QPainter& p, const QRectF& page) {
    dessinerVersoModele(p, page, d, t, r.fondVerso, policesPdf(r.theme), true);
  };
}

QByteArray pdfModele(const DonneesCarte& d, const CustomTemplate& t, const RessourcesModele& r,
                     const QString& face, int copies) {
  // Both page callbacks are built whatever the face asked for; pagesImpression receives the face
  // and the number of copies along with them.
  return pdfCartes(pagesImpression(pageRectoModele(d, t, r), pageVersoModele(d, t, r), face, copies),
                   QStringLiteral("Carte"));
}
}  // namespace cartes
