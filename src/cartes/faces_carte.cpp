/*
 * Draws the two faces of a preset card, with one painter class serving both the screen and the PDF
 * page; what differs between them sits in two tables of sizes and in a few tests of the pdf flag.
 * The recto works from the outside in: background, side strips, header, bottom band, then the body
 * in the height that is left. Headers and bands report their height so that the next part knows
 * where it may start. The verso measures its texts first and gives the QR code what remains. Both
 * faces save the painter on entry and restore it on exit.
 */
#include "cartes/faces_carte.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "cartes/dessins_carte.h"
#include "cartes/texte_carte.h"
#include "impression/codes_barres_pdf.h"

// Q_INIT_RESOURCE must be called outside any namespace.
static void chargerPolicesCartes() { Q_INIT_RESOURCE(polices_cartes); }

namespace {
// Designated initializers must follow the order of the fields in ConstantesFace, and a field left
// out becomes zero without an error. A new size therefore has to be added to the struct and to
// both tables.
const ConstantesFace kFaceEcran{
    .pdf = false,
    .rayonCarte = 10,
    .bandeX = 8,
    .bandeY = 5,
    .ouvertX = 8,
    .ouvertHautCourt = 6,
    .ouvertHautLong = 7,
    .ecartSousOuvertFilet = 0,
    .ecartSousOuvert = 0,
    .logo = 24,
    .ecartLogo = 6,
    .tailleEntreprise = 11,
    .interligneEntreprise = 0,
    .tailleTitre = 6.5,
    .espacementTitre = 0.6,
    .separateurAnnee = "  •  ",
    .filetX = 8,
    .corpsX = 8,
    .corpsY = 7,
    .ecartPhoto = 9,
    .photoBase = 62,
    .photoMin = 40,
    .photoMax = 90,
    .rayonPhotoCarree = 8,
    .initialesFacteur = 0.4,
    .initialesFixe = 0,
    .tailleNom = 13,
    .nomHauteurLigne = true,
    .barreL = 36,
    .barreH = 2,
    .colonneLibelle = 54,
    .tailleLibelle = 7,
    .tailleValeur = 9,
    .valeurClair = 0xDD000000,
    .poidsValeur = QFont::DemiBold,
    .espaceLigne = 1.5,
    .bandeLaterale = 11,
    .filetLateral = 7,
    .bordEpure = 1.4,
    .bordDoux = 1.2,
    .numeroX = 8,
    .numeroY = 3,
    .tailleNumero = 7,
    .espacementNumero = 0.5,
    .tailleMention = 6.5,
    .basDegradeX = 8,
    .basDegradeY = 4,
    .barrePremium = 8,
    .versoBandeX = 8,
    .versoBandeY = 5,
    .qrBase = 82,
    .qrMin = 48,
    .qrMax = 110,
    .qrMarge = 3,
    .qrBord = 1,
    .versoNom = 8,
    .versoNumero = 6,
    .versoPhrase = 5,
    .versoEntreprise = 10,
    .versoPied = 8,
};

// Sizes in points for a page of about 242.6 x 153. A corner radius of 0 turns clipCarte off and
// gives the frame square corners. The initials' factor can be 0 because a fixed size above 0 takes
// precedence over it.
const ConstantesFace kFacePage{
    .pdf = true,
    .rayonCarte = 0,
    .bandeX = 10,
    .bandeY = 5,
    .ouvertX = 10,
    .ouvertHautCourt = 7,
    .ouvertHautLong = 7,
    .ecartSousOuvertFilet = 3,
    .ecartSousOuvert = 4,
    .logo = 26,
    .ecartLogo = 7,
    .tailleEntreprise = 10.5,
    .interligneEntreprise = -1.5,
    .tailleTitre = 6,
    .espacementTitre = 0.8,
    .separateurAnnee = "  -  ",
    .filetX = 10,
    .corpsX = 10,
    .corpsY = 8,
    .ecartPhoto = 10,
    .photoBase = 66,
    .photoMin = 44,
    .photoMax = 104,
    .rayonPhotoCarree = 6,
    .initialesFacteur = 0,
    .initialesFixe = 24,
    .tailleNom = 12.5,
    .nomHauteurLigne = false,
    .barreL = 38,
    .barreH = 2,
    .colonneLibelle = 48,
    .tailleLibelle = 6.5,
    .tailleValeur = 8.5,
    .valeurClair = 0xFF000000,
    .poidsValeur = QFont::Bold,
    .espaceLigne = 1.8,
    .bandeLaterale = 12,
    .filetLateral = 7,
    .bordEpure = 1.6,
    .bordDoux = 1.3,
    .numeroX = 10,
    .numeroY = 3,
    .tailleNumero = 6.5,
    .espacementNumero = 0.8,
    .tailleMention = 6,
    .basDegradeX = 10,
    .basDegradeY = 3,
    .barrePremium = 9,
    .versoBandeX = 8,
    .versoBandeY = 6,
    .qrBase = 96,
    .qrMin = 56,
    .qrMax = 130,
    .qrMarge = 4,
    .qrBord = 0.8,
    .versoNom = 9.5,
    .versoNumero = 7.5,
    .versoPhrase = 6.5,
    .versoEntreprise = 10,
    .versoPied = 9,
};

constexpr QRgb kGrisLibelleCarte = 0xFF757575;
constexpr QRgb kGrisNumeroCarte = 0xFF424242;
constexpr QRgb kGrisCadreQrCarte = 0xFFE0E0E0;

// Filled by position at the call sites, as in {size, weight, italic, spacing}. Changing the order
// of the fields would still compile in places, with the values landing in the wrong fields.
struct StyleTexteCarte {
  double taille;
  int poids = QFont::Normal;
  bool italique = false;
  double espacement = 0;
};

QFont policeCarte(QPainter& p, const ConstantesFace& k, const StyleTexteCarte& s) {
  QFont f(cartes::famillePolice(k));
  // Sizes are in the device's units: pixels on screen, points on a 72 dpi page.
  const int dpi = p.device() ? p.device()->logicalDpiY() : 72;
  // Qt takes a point size and multiplies it by the device's dpi / 72, so the division cancels
  // that: size 13 at 96 dpi becomes 9.75 pt and is drawn 13 pixels high. The floor of 0.1 is there
  // because Qt refuses sizes of zero or less.
  f.setPointSizeF(std::max(0.1, s.taille) * 72.0 / (dpi > 0 ? dpi : 72));
  f.setWeight(QFont::Weight(s.poids));
  f.setItalic(s.italique);
  if (s.espacement != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, s.espacement);
  // Without hinting the glyph widths grow in proportion to the size, so line breaks measured at
  // one scale hold at another.
  f.setHintingPreference(QFont::PreferNoHinting);
  // Page text goes without kerning and ligatures where the script allows it, so its widths can
  // differ from those of the same font on screen.
  if (k.pdf) f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

// The image scaled to cover a square of `px` pixels, centred, the excess cut; the last few are kept for the
// repaints of the tweak editor.
QImage couvertureCarte(const QImage& image, double cote) {
  struct Entree {
    qint64 cle;
    int px;
    QImage image;
  };
  // Shared by every call and not locked, so the painting has to stay on one thread.
  static QList<Entree> cache;
  // Rounded up so that the picture has at least one pixel for each device pixel; the minimum of 1
  // keeps a tiny side from asking for an empty image.
  const int px = std::max(1, int(std::ceil(cote)));
  // The cache key of a QImage changes when its pixels are modified, so an edited picture misses
  // the cache instead of showing its old copy. The size must match exactly too: the same photo at
  // 62 and at 63 pixels takes two entries.
  for (const Entree& e : cache)
    if (e.cle == image.cacheKey() && e.px == px) return e.image;
  // The largest centred square: a 300 x 400 picture gives a side of 300 taken from (0, 50), which
  // cuts 50 rows at the top and 50 at the bottom.
  const int c = std::min(image.width(), image.height());
  const QRect source((image.width() - c) / 2, (image.height() - c) / 2, c, c);
  QImage r = image.copy(source).scaled(px, px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  cache.prepend({image.cacheKey(), px, r});
  // Entries leave in the order they were added; a hit does not move its entry back to the front. A
  // card with a logo and a photo uses two of the four places at each size.
  if (cache.size() > 4) cache.removeLast();
  return r;
}

// Pixels per unit of the image drawn: the screen's own, about 290 dpi on a page.
double echelleAppareilCarte(QPainter& p, const ConstantesFace& k) {
  // A 66 pt photo is thus stored as 264 x 264 pixels, whatever the transform of the painter.
  if (k.pdf) return 4.0;
  const QTransform t = p.deviceTransform();
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // The determinant is a factor of area, so its root gives the factor of length: a view enlarged
  // twice has determinant 4 and root 2. The floor of 1 keeps a reduced view from using fewer
  // pixels than units.
  return std::max(1.0, std::sqrt(std::abs(t.determinant())) * dpr);
}

// Holds references and copies nothing, so an instance must not outlive the arguments it was built
// from; the two entry points at the end build one as a temporary for a single face. The private
// helpers rely on recto or verso having saved the painter.
class PeintreCarte {
 public:
  PeintreCarte(QPainter& p, const DonneesCarte& d, const CardStyle& s, const Palette& pal,
               const PresetTweak& t, const ConstantesFace& k)
      : p(p), d(d), s(s), pal(pal), t(t), k(k) {}

  void recto(const QRectF& carte);
  void verso(const QRectF& carte);

 private:
  // Returns the header's height. With dessiner false it measures without painting, which lets
  // recto fill a band of the right height before the texts go on top. The height of the zone is
  // ignored: its top, left and width are what count.
  double entete(const QRectF& zone, bool surSombre, bool dessiner);
  // Returns the band's height, margins included. The band hangs from the bottom edge of the zone,
  // so the caller subtracts the result from its lower limit. The fond colour is ignored when
  // degrade is set.
  double bande(const QRectF& zone, QColor fond, QColor texte, double mx, double my, bool degrade,
               bool dessiner);
  void corps(const QRectF& zone);
  double photo(double x, double y);
  void clipCarte(const QRectF& carte);

  QPainter& p;
  const DonneesCarte& d;
  const CardStyle& s;
  const Palette& pal;
  const PresetTweak& t;
  const ConstantesFace& k;
};

// The clip stays on the painter after the return, and the caller's restore removes it.
// Intersecting keeps a clip that was already set, for instance by a widget's partial repaint.
void PeintreCarte::clipCarte(const QRectF& carte) {
  if (k.rayonCarte <= 0) return;
  QPainterPath chemin;
  chemin.addRoundedRect(carte, k.rayonCarte, k.rayonCarte);
  p.setClipPath(chemin, Qt::IntersectClip);
}

double PeintreCarte::entete(const QRectF& zone, bool surSombre, bool dessiner) {
  const QColor couleur(surSombre ? pal.onPrimary : pal.primary);
  const bool logo = !d.logo.isNull();
  // The gap counts only along with a logo. On screen a logo takes 24 + 6 = 30 from the width
  // offered to the texts; without one they get the full width.
  const double largeurLogo = logo ? k.logo + k.ecartLogo : 0;
  const double max = std::max(0.0, zone.width() - largeurLogo);
  const texteCarte::Bloc nom =
      texteCarte::composer(p, d.entreprise, policeCarte(p, k, {k.tailleEntreprise, QFont::Bold}), max, 2,
                           k.pdf ? 0 : k.tailleEntreprise, k.interligneEntreprise);
  const QString titre = cartes::ligneTitre(d, k);
  const texteCarte::Bloc ligneTitre = texteCarte::composer(
      p, titre, policeCarte(p, k, {k.tailleTitre, QFont::Normal, false, k.espacementTitre}), max, 1);
  const double hBloc = nom.hauteur() + ligneTitre.hauteur();
  // A short text block is centred against the logo and a tall one pushes the header past it: with
  // a logo on screen the height is at least 24.
  const double h = std::max(logo ? k.logo : 0.0, hBloc);
  if (!dessiner) return h;
  const bool centre = s.headerAlign == 1;
  // When centred, the block shrinks to its wider line so that logo and texts move as one group. In
  // a zone of 200 with a logo taking 30 and a block of 90, the group starts (200 - 30 - 90) / 2 =
  // 40 from the left.
  const double largeurBloc = centre ? std::max(nom.largeur, ligneTitre.largeur) : max;
  double x = zone.left();
  if (centre) x += std::max(0.0, (zone.width() - largeurLogo - largeurBloc) / 2);
  if (logo) {
    const QRectF disque(x, zone.top() + (h - k.logo) / 2, k.logo, k.logo);
    dessinsCarte::disqueLogo(p, disque, [&] {
      p.drawImage(disque, couvertureCarte(d.logo, k.logo * echelleAppareilCarte(p, k)));
    });
    x += largeurLogo;
  }
  const double y = zone.top() + (h - hBloc) / 2;
  const Qt::Alignment a = centre ? Qt::AlignHCenter : Qt::AlignLeft;
  texteCarte::dessiner(p, nom, x, y, largeurBloc, couleur, a);
  texteCarte::dessiner(p, ligneTitre, x, y + nom.hauteur(), largeurBloc, couleur, a);
  return h;
}

double PeintreCarte::bande(const QRectF& zone, QColor fond, QColor texte, double mx, double my, bool degrade,
                           bool dessiner) {
  const double interieur = zone.width() - 2 * mx;
  const texteCarte::Bloc numero = texteCarte::composer(
      p, d.prefixeBande + d.code, policeCarte(p, k, {k.tailleNumero, QFont::Bold, false, k.espacementNumero}),
      interieur, 1);
  // The number is laid out first with the full inner width, and the mention gets what is left,
  // down to zero. A long mention therefore gives way to the number and not the reverse.
  const double reste = std::max(0.0, interieur - numero.largeur);
  const texteCarte::Bloc mention =
      d.mention.isEmpty()
          ? texteCarte::Bloc{}
          : texteCarte::composer(p, d.mention, policeCarte(p, k, {k.tailleMention, QFont::Normal, true}),
                                 reste, 1);
  const double hContenu = std::max(numero.hauteur(), mention.hauteur());
  const double h = hContenu + 2 * my;
  if (!dessiner) return h;
  const QRectF r(zone.left(), zone.bottom() - h, zone.width(), h);
  if (degrade) {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(pal.primary));
    g.setColorAt(1, QColor(pal.accent));
    p.fillRect(r, g);
  } else {
    p.fillRect(r, fond);
  }
  const double x = r.left() + mx;
  texteCarte::dessiner(p, numero, x, r.top() + my + (hContenu - numero.hauteur()) / 2, interieur, texte);
  // The mention's box starts where the number ends and is aligned right, so both share the row
  // without overlapping. Each is centred on the taller of the two.
  texteCarte::dessiner(p, mention, x + interieur - reste, r.top() + my + (hContenu - mention.hauteur()) / 2,
                       reste, texte, Qt::AlignRight);
  return h;
}

double PeintreCarte::photo(double x, double y) {
  const double cote = k.cotePhoto(t.ps);
  const bool sombre = s.sombre();
  const QRectF boite(x, y, cote, cote);
  // A radius of half the side turns the rounded square into a circle.
  const double rayon = s.roundPhoto ? cote / 2 : k.rayonPhotoCarree;
  QPainterPath forme;
  forme.addRoundedRect(boite, rayon, rayon);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(forme, QColor(pal.light));
  if (!d.photo.isNull()) {
    // The inner save limits the clip to the picture. If the clip were still there below, the
    // outline would be cut by the same shape it follows.
    p.save();
    p.setClipPath(forme, Qt::IntersectClip);
    p.drawImage(boite, couvertureCarte(d.photo, cote * echelleAppareilCarte(p, k)));
    p.restore();
  } else {
    // On screen the initials follow the photo, 0.4 x 62 = 24.8 at the base size; on a page they
    // stay at 24 whatever the side.
    const double taille = k.initialesFixe > 0 ? k.initialesFixe : k.initialesFacteur * cote;
    p.setFont(policeCarte(p, k, {taille, QFont::Bold}));
    p.setPen(QColor(pal.primary));
    p.drawText(boite, Qt::AlignCenter, d.initiales());
  }
  QPen bord(QColor(sombre ? pal.onPrimary : pal.primary), 1.5);
  p.setPen(bord);
  p.setBrush(Qt::NoBrush);
  // Half of the 1.5 pen, so that the stroke lies inside the box instead of straddling its edge.
  // The radius loses the same 0.75 to keep the curves parallel: 8 becomes 7.25.
  const QRectF trait = boite.adjusted(0.75, 0.75, -0.75, -0.75);
  const double r2 = std::max(0.0, rayon - 0.75);
  p.drawRoundedRect(trait, r2, r2);
  p.restore();
  return cote;
}

void PeintreCarte::corps(const QRectF& zone) {
  const QRectF r = zone.adjusted(k.corpsX, k.corpsY, -k.corpsX, -k.corpsY);
  // Bands and header can use up the whole height on a very small face; nothing is drawn then. The
  // return comes before the save, so the painter's stack stays balanced.
  if (r.width() <= 0 || r.height() <= 0) return;
  p.save();
  // Clipped to the zone, not to the inset rectangle: rows that do not fit may run into the margin
  // but stop at the bottom band. No row count is checked; the excess is just cut.
  p.setClipRect(zone, Qt::IntersectClip);
  double x = r.left();
  if (d.avecPhoto) x += photo(r.left(), r.top()) + k.ecartPhoto;
  const double largeur = std::max(0.0, r.right() - x);
  const bool sombre = s.sombre();
  const QColor encre(sombre ? pal.onPrimary : pal.primary);
  const QColor libelle(sombre ? pal.onPrimary : kGrisLibelleCarte);
  const QColor valeur(sombre ? pal.onPrimary : k.valeurClair);
  const double f = d.facteurInfo;
  // The factors multiply: a base of 13 with fs 1.1 and rns 1.2 gives 17.16 when facteurInfo is 1.
  // The rows below use ris in place of rns, so name and information can be tuned apart.
  const double tNom = k.tailleNom * f * t.fs * t.rns;
  const texteCarte::Bloc nom =
      texteCarte::composer(p, d.nomComplet, policeCarte(p, k, {tNom, QFont::Bold}), largeur, 2,
                           k.nomHauteurLigne ? tNom : 0, k.nomHauteurLigne ? 0 : -1.5);
  double y = r.top();
  texteCarte::dessiner(p, nom, x, y, largeur, encre);
  y += nom.hauteur() + 3;
  p.fillRect(QRectF(x, y, k.barreL, k.barreH), QColor(pal.accent));
  y += k.barreH + 4;
  const QFont pLibelle = policeCarte(p, k, {k.tailleLibelle * f * t.fs * t.ris, QFont::Bold});
  const QFont pValeur = policeCarte(p, k, {k.tailleValeur * f * t.fs * t.ris, k.poidsValeur});
  // The label column keeps its fixed width whatever the text scale, so narrowing the body costs
  // the values first.
  const double largeurValeur = std::max(0.0, largeur - k.colonneLibelle);
  for (const LigneCarte& l : d.lignes) {
    // An empty value takes no height, so the following rows move up and leave no hole.
    if (l.valeur.isEmpty()) continue;
    const texteCarte::Bloc a = texteCarte::composer(p, l.libelle.toUpper(), pLibelle, k.colonneLibelle, 1);
    const texteCarte::Bloc b = texteCarte::composer(p, l.valeur, pValeur, largeurValeur, 1);
    texteCarte::dessiner(p, a, x, y, k.colonneLibelle, libelle);
    texteCarte::dessiner(p, b, x + k.colonneLibelle, y, largeurValeur, valeur);
    y += std::max(a.hauteur(), b.hauteur()) + k.espaceLigne;
  }
  p.restore();
}

// Order matters: each fill covers what is below it, and the body comes after header and bottom
// band because its height is what they leave. The style's kind selects the background, strips,
// header and bottom band.
void PeintreCarte::recto(const QRectF& carte) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  clipCarte(carte);
  const QColor P(pal.primary), A(pal.accent), L(pal.light), O(pal.onPrimary);
  const int kind = s.kind;
  if (kind == 2) {
    QLinearGradient g(carte.topLeft(), carte.bottomRight());
    g.setColorAt(0, P);
    g.setColorAt(1, A);
    p.fillRect(carte, g);
  } else {
    p.fillRect(carte, kind == 6 ? P : kind == 8 ? L : QColor(Qt::white));
  }
  // The background covers the whole card, while this rectangle shrinks by the side strips. Header,
  // band and body are placed in it, so none of them runs over a strip.
  QRectF in = carte;
  if (kind == 1) {
    p.fillRect(QRectF(carte.left(), carte.top(), k.bandeLaterale, carte.height()), P);
    in.setLeft(carte.left() + k.bandeLaterale);
  } else if (kind == 5) {
    p.fillRect(QRectF(carte.right() - k.bandeLaterale, carte.top(), k.bandeLaterale, carte.height()), P);
    in.setRight(carte.right() - k.bandeLaterale);
  } else if (kind == 9) {
    p.fillRect(QRectF(carte.left(), carte.top(), k.filetLateral, carte.height()), P);
    p.fillRect(QRectF(carte.right() - k.filetLateral, carte.top(), k.filetLateral, carte.height()), A);
    in.adjust(k.filetLateral, 0, -k.filetLateral, 0);
  }

  double y = in.top();
  // These kinds put the header on a filled band with on-primary text. The others draw it straight
  // on the background and take the text colour from the style's darkness.
  const bool bandeau = kind == 0 || kind == 3 || kind == 8 || kind == 9;
  if (bandeau) {
    const QRectF zone(in.left() + k.bandeX, y + k.bandeY, in.width() - 2 * k.bandeX, 0);
    // Measured before it is drawn, since the fill has to lie under the texts. On screen, a 24 logo
    // with a lower text block gives 24 + 2 x 5 = 34.
    const double h = entete(zone, true, false) + 2 * k.bandeY;
    p.fillRect(QRectF(in.left(), y, in.width(), h), P);
    entete(zone, true, true);
    y += h;
  } else {
    const double haut = (kind == 6 || kind == 7) ? k.ouvertHautLong : k.ouvertHautCourt;
    const QRectF zone(in.left() + k.ouvertX, y + haut, in.width() - 2 * k.ouvertX, 0);
    y += haut + entete(zone, s.sombre(), true);
    const bool filet = kind == 4 || kind == 7;
    y += filet ? k.ecartSousOuvertFilet : k.ecartSousOuvert;
    if (filet) {
      p.fillRect(QRectF(in.left() + k.filetX, y, in.width() - 2 * k.filetX, 1), A);
      y += 1;
    }
  }

  // Lower limit of the body. Kind 2 has no bottom band and keeps the full height; kind 6 has a
  // plain bar, without number or mention.
  double bas = in.bottom();
  if (kind == 6) {
    p.fillRect(QRectF(in.left(), in.bottom() - k.barrePremium, in.width(), k.barrePremium), A);
    bas -= k.barrePremium;
  } else if (kind == 7) {
    // The texts of the gradient band are both drawn in the on-primary colour.
    bas -= bande(in, O, O, k.basDegradeX, k.basDegradeY, true, true);
  } else if (kind != 2) {
    const bool fonce = kind == 4 || kind == 8;
    bas -= bande(in, fonce ? P : A, fonce ? O : P, k.numeroX, k.numeroY, false, true);
  }
  corps(QRectF(in.left(), y, in.width(), std::max(0.0, bas - y)));

  // The frame is drawn last so that it stays visible over the bands. It is inset by half its width
  // to keep the whole stroke on the card: 0.7 for a width of 1.4.
  if (kind == 4 || kind == 8) {
    const double w = kind == 4 ? k.bordEpure : k.bordDoux;
    p.setPen(QPen(P, w));
    p.setBrush(Qt::NoBrush);
    const QRectF r = carte.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    if (k.rayonCarte > 0)
      p.drawRoundedRect(r, k.rayonCarte - w / 2, k.rayonCarte - w / 2);
    else
      p.drawRect(r);
  }
  p.restore();
}

// Reads neither style nor palette: its colours are fixed, in black, white and greys. The sizes
// still follow the tweak.
void PeintreCarte::verso(const QRectF& carte) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  clipCarte(carte);
  p.fillRect(carte, Qt::white);
  const double tEntreprise = k.versoEntreprise * (k.pdf || d.entrepriseVersoSuitFs ? t.fs : 1.0);
  const double lBande = carte.width() - 2 * k.versoBandeX;
  const texteCarte::Bloc entreprise =
      texteCarte::composer(p, d.entreprise, policeCarte(p, k, {tEntreprise, QFont::Bold}), lBande, 1);
  // Taken from the height of one line, to which the same vertical margins are added that place the
  // text inside the band.
  const double hBande = entreprise.hauteurLigne + 2 * k.versoBandeY;
  p.fillRect(QRectF(carte.left(), carte.top(), carte.width(), hBande), Qt::black);
  texteCarte::dessiner(p, entreprise, carte.left() + k.versoBandeX, carte.top() + k.versoBandeY, lBande,
                       Qt::white, Qt::AlignHCenter);
  p.fillRect(QRectF(carte.left(), carte.bottom() - k.versoPied, carte.width(), k.versoPied), Qt::black);

  // Leaves 8 at each side, and 5 under the top band and over the foot, hence the 16 and the 10.
  const QRectF milieu(carte.left() + 8, carte.top() + hBande + 5, carte.width() - 16,
                      carte.height() - hBande - k.versoPied - 10);
  const double l = milieu.width();
  const texteCarte::Bloc nom = texteCarte::composer(
      p, d.nomComplet, policeCarte(p, k, {k.versoNom * t.fs * t.vns, QFont::Bold}), l, 2);
  const texteCarte::Bloc numero = texteCarte::composer(
      p, d.prefixeVerso + d.code, policeCarte(p, k, {k.versoNumero * t.fs * t.vms}), l, 1);
  const texteCarte::Bloc phrase =
      texteCarte::composer(p, d.phraseVerso, policeCarte(p, k, {k.versoPhrase * t.fs}), l, 2);
  // The 5 under the code and the 3 above the sentence are added again, one by one, as y moves down
  // below. Both places must change together or the column is no longer centred.
  const double textes = 5 + nom.hauteur() + numero.hauteur() + 3 + phrase.hauteur();
  // White margin and border on both sides of the code: 2 x (3 + 1) = 8 on screen, 2 x (4 + 0.8) =
  // 9.6 on a page.
  const double cadreQr = 2 * (k.qrMarge + k.qrBord);
  // The code gives way to the texts: a smaller QR still scans, a name under the band is lost. The
  // page's QR is larger against its card than the screen's, so only there does this bite.
  const double q = std::max(0.0, std::min(k.coteQr(t.qs), milieu.height() - textes - cadreQr));
  const double boite = q + cadreQr;
  const double total = boite + textes;
  // When the texts alone are too tall, the column starts at the top and the clip below cuts its
  // end, so neither black band is painted over.
  double y = milieu.top() + std::max(0.0, (milieu.height() - total) / 2);
  p.save();
  p.setClipRect(
      QRectF(carte.left(), carte.top() + hBande, carte.width(), carte.height() - hBande - k.versoPied),
      Qt::IntersectClip);
  const QRectF cadre(milieu.center().x() - boite / 2, y, boite, boite);
  p.setPen(QPen(QColor(kGrisCadreQrCarte), k.qrBord));
  p.setBrush(Qt::white);
  const double demi = k.qrBord / 2;
  p.drawRoundedRect(cadre.adjusted(demi, demi, -demi, -demi), 4, 4);
  // Without a code the frame stays empty and the texts keep their places.
  if (const DessinCode* qr = dessinsCarte::qrDernier(d.code)) {
    const double m = k.qrMarge + k.qrBord;
    // Smoothing would blur the edges of the modules and leave pale seams between neighbours. It is
    // turned back on for what follows.
    p.setRenderHint(QPainter::Antialiasing, false);
    dessinerCodePdf(p, *qr, cadre.adjusted(m, m, -m, -m), true);
    p.setRenderHint(QPainter::Antialiasing, true);
  }
  y += boite + 5;
  texteCarte::dessiner(p, nom, milieu.left(), y, l, Qt::black, Qt::AlignHCenter);
  y += nom.hauteur();
  texteCarte::dessiner(p, numero, milieu.left(), y, l, QColor(kGrisNumeroCarte), Qt::AlignHCenter);
  y += numero.hauteur() + 3;
  texteCarte::dessiner(p, phrase, milieu.left(), y, l, QColor(kGrisLibelleCarte), Qt::AlignHCenter);
  p.restore();
  p.restore();
}
}  // namespace

const ConstantesFace& ConstantesFace::ecran() { return kFaceEcran; }
const ConstantesFace& ConstantesFace::page() { return kFacePage; }

// The limits hold whatever tweak was stored: on screen 62 x 0.5 = 31 becomes 40, on a page 66 x 2
// = 132 becomes 104.
double ConstantesFace::cotePhoto(double ps) const { return std::clamp(photoBase * ps, photoMin, photoMax); }
double ConstantesFace::coteQr(double qs) const { return std::clamp(qrBase * qs, qrMin, qrMax); }

namespace cartes {
// The separator goes through UTF-8 because the screen's one contains a bullet. Without a year it
// is left out as well.
QString ligneTitre(const DonneesCarte& d, const ConstantesFace& k) {
  return d.annee.isEmpty() ? d.titre : d.titre + QString::fromUtf8(k.separateurAnnee) + d.annee;
}

QString famillePolice(const ConstantesFace& k) {
  if (!k.pdf) return QApplication::font().family();
  // Runs once, on the first page text, and needs the application object to exist. The resource has
  // to be registered first, or the ":/polices_cartes" paths would not be found.
  static const QString famille = [] {
    chargerPolicesCartes();
    QString trouve;
    for (const char* f :
         {":/polices_cartes/LiberationSans-Regular.ttf", ":/polices_cartes/LiberationSans-Bold.ttf",
          ":/polices_cartes/LiberationSans-Italic.ttf"}) {
      const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(f));
      const QStringList familles = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
      // The first family found names the font, yet the loop goes on so that the bold and italic
      // files are loaded too.
      if (trouve.isEmpty() && !familles.isEmpty()) trouve = familles.first();
    }
    return trouve.isEmpty() ? QStringLiteral("Liberation Sans") : trouve;
  }();
  return famille;
}

void dessinerRecto(QPainter& p, const QRectF& carte, const DonneesCarte& d, const CardStyle& style,
                   const Palette& palette, const PresetTweak& tweak, const ConstantesFace& k) {
  PeintreCarte(p, d, style, palette, tweak, k).recto(carte);
}

void dessinerVerso(QPainter& p, const QRectF& carte, const DonneesCarte& d, const PresetTweak& tweak,
                   const ConstantesFace& k) {
  // Style 0 and palette 0 just fill the constructor's references; verso does not look at them.
  PeintreCarte(p, d, cartes::style(0), cartes::palette(0), tweak, k).verso(carte);
}
}  // namespace cartes
