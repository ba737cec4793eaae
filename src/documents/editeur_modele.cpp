/*
 * Turns PDFs and pictures into encoded page images, edits the elements laid over them, and writes
 * the whole back as a PDF. Import goes through rasteriserPdf or pageImage, which yield DocPage
 * values; the editing functions then change the Document or Elem handed to them; construirePdf
 * resolves the fonts first, then paints each page picture with its elements on top. Elements point
 * to their page by index, so moving or removing a page must renumber them too. No state is kept
 * between calls.
 */
#include "documents/editeur_modele.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "documents/calliva_polices.h"

namespace {
// An empty array means the encoding failed, and callers test for it. A quality of -1 leaves the
// choice to Qt's encoder.
QByteArray encoderImageModele(const QImage& image, const char* format, int qualite = -1) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  if (!image.save(&tampon, format, qualite)) return {};
  return octets;
}

// The format is detected from the bytes themselves. Undecodable bytes give a null image rather
// than an exception.
QImage decoderImageModele(const QByteArray& octets) {
  QImage image;
  image.loadFromData(octets);
  return image;
}

// One style slot of a build's font table: the family a loaded file registered and the style that
// picks that file in it.
struct FacePdf {
  QString famille;
  bool gras = false;
  bool italique = false;
};
using TablePolicesPdf = QHash<QString, std::array<FacePdf, 4>>;

// The standard fallbacks, which a PDF writer cannot take as base fonts: metric twins, embedded.
const QString kFamilleSecoursPdf = QStringLiteral("Liberation Sans");

// Each font name gets four faces, ordered normal, bold, italic, bold italic, the order fontPdf
// indexes. The styles in use are gathered over the whole document, so one bold mention loads the
// bold file of every font used, while a document without bold or italic loads only the normal
// files.
TablePolicesPdf tablePolices(const calliva::Document& d, const QString& policeDefaut,
                             const calliva::ChargeurPolice& charger) {
  bool gras = false, italique = false, grasItalique = false;
  QStringList noms{policeDefaut};
  for (const calliva::Elem& e : d.elems) {
    if (e.type != QLatin1String("text")) continue;
    gras = gras || (e.gras && !e.italique);
    italique = italique || (e.italique && !e.gras);
    grasItalique = grasItalique || (e.gras && e.italique);
    if (e.police && !noms.contains(*e.police)) noms << *e.police;
  }
  // A file is asked for once per build even when two names fall back to the same entry.
  QHash<QString, QString> familles;
  auto familleDe = [&](const QString& fichier) {
    // An empty answer is stored too, so a file that failed to load is not tried again during this
    // build.
    if (!familles.contains(fichier)) familles.insert(fichier, charger(fichier));
    return familles.value(fichier);
  };
  TablePolicesPdf table;
  for (const QString& nom : std::as_const(noms)) {
    const calliva::PoliceDef& def = calliva::policeDef(nom);
    const QString fr = familleDe(def.normale);
    const FacePdf normale =
        fr.isEmpty() ? FacePdf{kFamilleSecoursPdf, false, false} : FacePdf{fr, false, false};
    // Starting from the normal face leaves no slot empty, even for styles the document does not
    // use.
    FacePdf grasse = normale;
    if (gras || grasItalique) {
      const QString fg = familleDe(def.grasse);
      grasse = fg.isEmpty() ? FacePdf{kFamilleSecoursPdf, true, false} : FacePdf{fg, true, false};
    }
    // Unlike bold, an italic that is undefined or fails to load does not go to the fallback
    // family: the text keeps its own font, upright.
    FacePdf ital = normale;
    if ((italique || grasItalique) && !def.italique.isEmpty()) {
      const QString fi = familleDe(def.italique);
      if (!fi.isEmpty()) ital = {fi, false, true};
    }
    FacePdf grasIt = normale;
    if (grasItalique) {
      // Bold italic falls back on the bold face, which is why bold is also loaded when only bold
      // italic text exists.
      grasIt = grasse;
      if (!def.grasseItalique.isEmpty()) {
        const QString fgi = familleDe(def.grasseItalique);
        if (!fgi.isEmpty()) grasIt = {fgi, true, true};
      }
    }
    table.insert(nom, {normale, grasse, ital, grasIt});
  }
  return table;
}

QFont fontPdf(const TablePolicesPdf& table, const QString& policeDefaut, const calliva::Elem& e,
              double taille) {
  // A name absent from the table gives the default font, which tablePolices puts first in its list
  // and so has an entry.
  const QString nom = e.police && table.contains(*e.police) ? *e.police : policeDefaut;
  // Bold counts 1 and italic 2: plain is 0, bold 1, italic 2, both 3.
  const int indice = (e.gras ? 1 : 0) + (e.italique ? 2 : 0);
  const FacePdf face = table.value(nom)[static_cast<size_t>(indice)];
  QFont f(face.famille);
  // Keeps Qt from borrowing missing glyphs from other fonts.
  f.setStyleStrategy(QFont::NoFontMerging);
  f.setWeight(face.gras ? QFont::Bold : QFont::Normal);
  f.setItalic(face.italique);
  // Qt refuses a point size of zero or less, hence the floor.
  f.setPointSizeF(std::max(taille, 0.1));
  return f;
}

// H is the page height in points. Horizontal values scale by the page width and vertical ones,
// font size included, by H: with H = 842, a size of 0.03 gives 25.26 points. A type other than the
// three tested paints nothing.
void peindreElementPdf(QPainter& p, const calliva::Elem& e, double H, const TablePolicesPdf& table,
                       const QString& policeDefaut) {
  const QPointF coin(e.x * calliva::kLargeurPdf, e.y * H);
  if (e.type == QLatin1String("text")) {
    p.setFont(fontPdf(table, policeDefaut, e, e.taille * H));
    p.setPen(QColor::fromRgba(e.couleur));
    // The oversized rectangle and the absence of a word-wrap flag mean lines break only where the
    // text itself does; the page clip set by construirePdf cuts what overflows.
    p.drawText(QRectF(coin, QSizeF(100000, 100000)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               e.texte);
  } else if (e.type == QLatin1String("cover")) {
    p.fillRect(QRectF(coin, QSizeF(e.largeur * calliva::kLargeurPdf, e.hauteur * H)),
               QColor::fromRgba(e.couleur));
  } else if (e.type == QLatin1String("sign")) {
    const QImage image = decoderImageModele(e.image);
    // A zero width would divide by zero in the height below.
    if (image.isNull() || image.width() == 0) return;
    const double l = e.largeur * calliva::kLargeurPdf;
    // The height follows the picture's own proportions; the element's `hauteur` plays no part for
    // signatures.
    p.drawImage(QRectF(coin, QSizeF(l, l * image.height() / image.width())), image);
  }
}
}  // namespace

namespace calliva {

// Pixels per point, aiming at 2200 pixels on the longer side but kept between 2 and 5. An A4 page
// of 842 points gets about 2.61; a 300-point page would need 7.33 and gets 5, so 1500 pixels; a
// 2000-point page gets 2, so 4000 pixels.
double echelleRendu(double largeurPts, double hauteurPts) {
  return std::clamp(kCotePixels / std::max(largeurPts, hauteurPts), 2.0, 5.0);
}

QList<DocPage> rasteriserPdf(const QByteArray& pdf) {
  // Declared before the document that reads from it, so it is destroyed after it.
  QBuffer tampon;
  tampon.setData(pdf);
  tampon.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&tampon);
  if (doc.status() != QPdfDocument::Status::Ready) throw std::runtime_error("PDF illisible");
  QList<DocPage> pages;
  for (int i = 0; i < doc.pageCount(); ++i) {
    const QSizeF pts = doc.pagePointSize(i);
    // A page without a real size would break both the scale and the ratio. Skipped pages leave no
    // gap, so an index in the result may differ from the PDF's page number.
    if (pts.width() <= 0 || pts.height() <= 0) continue;
    const double d = echelleRendu(pts.width(), pts.height());
    const QSize taille(qRound(pts.width() * d), qRound(pts.height() * d));
    const QImage rendu = doc.render(i, taille);
    if (rendu.isNull()) continue;
    // Rendered pages are transparent.
    QImage page(rendu.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(0, 0, rendu);
    p.end();
    QByteArray octets = encoderImageModele(page, "JPEG", 90);
    // PNG is tried only when JPEG encoding fails; a page that neither can encode is dropped.
    if (octets.isEmpty()) octets = encoderImageModele(rendu, "PNG");
    if (octets.isEmpty()) continue;
    // The ratio comes from the size in points, free of the rounding applied to the pixels.
    pages.append({octets, pts.width() / pts.height()});
  }
  doc.close();
  return pages;
}

// The bytes are decoded only to check them and measure the ratio; the page keeps them as received,
// with no second compression.
std::optional<DocPage> pageImage(const QByteArray& octets) {
  const QImage image = decoderImageModele(octets);
  if (image.isNull() || image.height() == 0) return std::nullopt;
  return DocPage{octets, double(image.width()) / image.height()};
}

// Text, size and colour come from the defaults of Elem: "Mention", 0.03 and opaque black.
Elem nouvelleMention(int page) {
  Elem e;
  e.type = QStringLiteral("text");
  e.page = page;
  e.x = 0.1;
  e.y = 0.12;
  e.largeur = 0.28;
  return e;
}

// Opaque white, so that it hides what lies beneath; the height stays at the default 0.06 of the
// page.
Elem nouveauMasque(int page) {
  Elem e;
  e.type = QStringLiteral("cover");
  e.page = page;
  e.x = 0.1;
  e.y = 0.3;
  e.largeur = 0.4;
  e.couleur = 0xFFFFFFFF;
  return e;
}

Elem nouvelleSignature(int page, QByteArray image) {
  Elem e;
  e.type = QStringLiteral("sign");
  e.page = page;
  e.x = 0.55;
  e.y = 0.72;
  e.largeur = 0.3;
  e.image = std::move(image);
  return e;
}

// A zone is a "sign" element holding a cut-out picture, so it is painted and resized like a
// signature. Its width is kept between 0.08 and 0.8 of the page.
Elem nouvelleZone(int page, double largeurZone, QByteArray image) {
  Elem e = nouvelleSignature(page, std::move(image));
  e.x = 0.2;
  e.y = 0.2;
  e.largeur = std::clamp(largeurZone, 0.08, 0.8);
  return e;
}

// Offsets are page fractions. Only the top-left corner is bounded, and the 0.98 cap keeps it on
// the page: from x = 0.95, a move of 0.1 stops at 0.98. The rest of the element may overhang.
void deplacer(Elem& e, double dx, double dy) {
  e.x = std::clamp(e.x + dx, 0.0, 0.98);
  e.y = std::clamp(e.y + dy, 0.0, 0.98);
}

// Only masks have a height of their own to change; a signature's height is derived from its width
// when painted.
void redimensionner(Elem& e, double dx, double dy) {
  e.largeur = std::clamp(e.largeur + dx, 0.03, 1.0);
  if (e.type == QLatin1String("cover")) e.hauteur = std::clamp(e.hauteur + dy, 0.02, 1.0);
}

double zoomSuivant(double actuel, double facteur) { return std::clamp(actuel * facteur, kZoomMin, kZoomMax); }

// A size of 0.03 shows as 25, from 25.26.
int pointsAffiches(double taille) { return qRound(taille * kHauteurA4Pts); }
// One step is 0.005, about 4 points. The buttons stay between 0.012 and 0.12, roughly 10 to 101
// points, a narrower range than the one tailleSaisie accepts.
double tailleReduite(double taille) { return std::clamp(taille - 0.005, 0.012, 0.12); }
double tailleAgrandie(double taille) { return std::clamp(taille + 0.005, 0.012, 0.12); }

// Only whole positive numbers count: "12" gives about 0.01425, while "12.5", "0" or an empty text
// give none. Extremes are clamped, so 300 points becomes 0.3 of the page height.
std::optional<double> tailleSaisie(const QString& texte) {
  bool ok = false;
  const int n = texte.trimmed().toInt(&ok);
  if (!ok || n <= 0) return std::nullopt;
  return std::clamp(n / kHauteurA4Pts, 0.008, 0.3);
}

void changerPage(Document& d, int delta) {
  const int cible = d.pageCourante + delta;
  // Out of range leaves both the page and the selection untouched.
  if (cible < 0 || cible >= d.pages.size()) return;
  d.pageCourante = cible;
  d.selection.reset();
}

// Swaps two pages rather than shifting those in between: a delta of 2 from page 0 exchanges pages
// 0 and 2 and leaves 1 alone. The current page follows the moved one.
bool deplacerPage(Document& d, int delta) {
  const int ici = d.pageCourante;
  const int cible = ici + delta;
  if (cible < 0 || cible >= d.pages.size() || ici < 0 || ici >= d.pages.size()) return false;
  d.pages.swapItemsAt(ici, cible);
  // The two cases must exclude each other; with two separate tests, an element sent from `ici` to
  // `cible` would be sent straight back.
  for (Elem& e : d.elems) {
    if (e.page == ici)
      e.page = cible;
    else if (e.page == cible)
      e.page = ici;
  }
  d.pageCourante = cible;
  d.selection.reset();
  return true;
}

bool supprimerPage(Document& d) {
  if (d.pages.size() < 2) return false;
  const int ici = d.pageCourante;
  d.pages.removeAt(ici);
  // Removal must come before the renumbering. When page 1 goes, its elements are dropped and those
  // of page 2 become page 1; in the other order, the renumbered ones would be deleted as well.
  d.elems.removeIf([ici](const Elem& e) { return e.page == ici; });
  for (Elem& e : d.elems)
    if (e.page > ici) --e.page;
  // After the last page is removed, the one before it becomes current; otherwise the index now
  // shows the page that followed.
  if (d.pageCourante >= d.pages.size()) d.pageCourante = int(d.pages.size()) - 1;
  d.selection.reset();
  return true;
}

// Turns the picture only; pivoterElements must be called for the same page to keep its elements in
// place. The ratio is measured again because the sides swap.
std::optional<DocPage> pivoterImage(const DocPage& page) {
  const QImage image = decoderImageModele(page.image);
  if (image.isNull()) return std::nullopt;
  const QImage tournee = image.transformed(QTransform().rotate(90));
  const QByteArray octets = encoderImageModele(tournee, "JPEG", 90);
  if (octets.isEmpty() || tournee.height() == 0) throw std::runtime_error("rotation impossible");
  return DocPage{octets, double(tournee.width()) / tournee.height()};
}

void pivoterElements(QList<Elem>& elems, int page) {
  for (Elem& e : elems) {
    if (e.page != page) continue;
    // The old x is saved because the next line overwrites it. A clockwise quarter turn sends (x,
    // y) to (1 - y, x): (0.1, 0.3) becomes (0.7, 0.1).
    const double x = e.x;
    e.x = std::clamp(1 - e.y, 0.0, 0.98);
    e.y = std::clamp(x, 0.0, 0.98);
    if (e.type == QLatin1String("cover")) std::swap(e.largeur, e.hauteur);
  }
}

std::optional<QByteArray> traiterSignature(const QByteArray& octets, double seuil, double contraste) {
  QImage image = decoderImageModele(octets);
  if (image.isNull()) return std::nullopt;
  // This format stores red, green, blue, alpha as four bytes in that order on every platform,
  // which the pixel loop relies on.
  image = image.convertToFormat(QImage::Format_RGBA8888);
  if (image.isNull()) return std::nullopt;
  std::array<uchar, 256> table{};
  const double k = std::clamp(contraste, 0.0, 2.0);
  for (int v = 0; v < 256; ++v) {
    // Contrast stretches values around 0.5. With 2, a level of 51 (0.2) falls to 0 and 204 (0.8)
    // rises to 255; with 0, all levels become mid-grey; 1 changes nothing.
    const double c = contraste == 1.0 ? v / 255.0 : std::clamp(v / 255.0 * k + 0.5 * (1 - k), 0.0, 1.0);
    table[static_cast<size_t>(v)] = static_cast<uchar>(std::lround(c * 255));
  }
  // Brightness in thousandths keeps a grey of exactly the threshold on the kept side.
  const double limite = seuil * 1000;
  for (int y = 0; y < image.height(); ++y) {
    uchar* px = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, px += 4) {
      px[0] = table[px[0]];
      px[1] = table[px[1]];
      px[2] = table[px[2]];
      // The weights add up to 1000, so with a threshold of 200 a grey of 200 gives 200000 and
      // stays, while 201 gives 201000 and turns transparent. The test uses the values after
      // contrast.
      if (299 * px[0] + 587 * px[1] + 114 * px[2] > limite) px[3] = 0;
    }
  }
  // PNG keeps the alpha channel, which JPEG cannot store.
  const QByteArray png = encoderImageModele(image, "PNG", 100);
  if (png.isEmpty()) return std::nullopt;
  return png;
}

std::optional<QRectF> rectangleZone(std::optional<QPointF> debut, std::optional<QPointF> fin, double W,
                                    double H) {
  if (!debut || !fin || W <= 0 || H <= 0) return std::nullopt;
  // The start is kept inside the picture, so a drag from its right or bottom border still gives a pixel.
  const double gauche = std::clamp(std::min(debut->x(), fin->x()), 0.0, std::max(W - 1, 0.0));
  // The drag may go in any direction: on a 200 x 100 picture, from (150, 20) to (50, 60) gives
  // left 50, top 20, width 100, height 40, returned as (0.25, 0.2, 0.5, 0.4).
  const double haut = std::clamp(std::min(debut->y(), fin->y()), 0.0, std::max(H - 1, 0.0));
  const double largeur = std::clamp(std::abs(debut->x() - fin->x()), 1.0, std::max(W - gauche, 1.0));
  const double hauteur = std::clamp(std::abs(debut->y() - fin->y()), 1.0, std::max(H - haut, 1.0));
  return QRectF(gauche / W, haut / H, largeur / W, hauteur / H);
}

std::optional<QByteArray> couperZone(const QByteArray& page, const QRectF& zone) {
  const QImage image = decoderImageModele(page);
  if (image.isNull()) return std::nullopt;
  const int PW = image.width(), PH = image.height();
  // The origin stays on a real pixel, so at least one remains to its right and below, and the
  // clamps of the size have valid bounds. With 1000 pixels, 0.9996 rounds to 1000, is brought back
  // to 999 and leaves a width of 1.
  const int x0 = std::clamp(int(std::lround(PW * zone.x())), 0, PW - 1);
  const int y0 = std::clamp(int(std::lround(PH * zone.y())), 0, PH - 1);
  const int l = std::clamp(int(std::lround(zone.width() * PW)), 1, PW - x0);
  const int h = std::clamp(int(std::lround(zone.height() * PH)), 1, PH - y0);
  const QImage coupe = image.copy(x0, y0, l, h);
  const QByteArray png = coupe.isNull() ? QByteArray() : encoderImageModele(coupe, "PNG");
  if (png.isEmpty()) throw std::runtime_error("découpe impossible");
  return png;
}

// Pages all come out 595.28 points wide, with a height of width / ratio: a ratio of 0.5 gives
// 1190.56. Throws on an empty document or when the writer fails.
QByteArray construirePdf(const Document& d, const QString& policeDefaut, const ChargeurPolice& charger) {
  const TablePolicesPdf table = tablePolices(d, policeDefaut, charger);
  QByteArray sortie;
  QBuffer tampon(&sortie);
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  // At 72 dots per inch one painter unit is one point, so positions and font sizes need no further
  // conversion.
  w.setResolution(72);
  auto format = [](double ratio) {
    return QPageLayout(QPageSize(QSizeF(kLargeurPdf, kLargeurPdf / ratio), QPageSize::Point),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
  };
  if (d.pages.isEmpty()) throw std::runtime_error("document vide");
  // The first page exists as soon as the painter begins, so its size must be set before that.
  w.setPageLayout(format(d.pages.constFirst().ratio));
  // Declared after the writer, so an exception destroys the painter first.
  QPainter p;
  if (!p.begin(&w)) throw std::runtime_error("PDF impossible");
  for (int i = 0; i < d.pages.size(); ++i) {
    const DocPage& page = d.pages.at(i);
    const double H = kLargeurPdf / page.ratio;
    if (i > 0) {
      // The new layout applies from the next page on, hence before newPage.
      w.setPageLayout(format(page.ratio));
      if (!w.newPage()) throw std::runtime_error("PDF impossible");
    }
    p.save();
    // Overhanging elements and long text stop at the page edge. The save and restore around each
    // page undo this clip before the next, whose height may differ.
    p.setClipRect(QRectF(0, 0, kLargeurPdf, H));
    p.drawImage(QRectF(0, 0, kLargeurPdf, H), decoderImageModele(page.image));
    // List order is stacking order: a later element covers an earlier one.
    for (const Elem& e : d.elems)
      if (e.page == i) peindreElementPdf(p, e, H, table, policeDefaut);
    p.restore();
  }
  // Ending the painter completes the PDF in the buffer; `sortie` is not usable before.
  if (!p.end()) throw std::runtime_error("PDF impossible");
  return sortie;
}

}  // namespace calliva
