/*
 * Gives card tests a sample pupil, pictures of both card faces and two ways to read a PDF held in
 * memory. Both faces go through one helper, so they share size and white ground and differ only in
 * the drawing passed in.
 */
#include "cartes_essai.h"
#include "support/page_pdf.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryFile>

Row eleveEssai() {
  return Row{{"code", "E0123"},
             {"nom", "KABILA"},
             {"postnom", "MUTOMBO"},
             {"prenom", "Jean"},
             {"sexe", "m"},
             {"date_naissance", "2010-05-12"},
             {"lieu_naissance", "Kinshasa"},
             {"photo", "no"},
             {"photo_url", ""}};
}

ContexteCarte contexteEleveEssai() {
  ContexteCarte c;
  c.annee = "2024-2025";
  c.classeNom = "6e A";
  c.sectionNom = "Scientifique";
  c.optionNom = "Biochimie";
  c.mention = "Valable pour l'année en cours";
  c.delivrance = QDate(2024, 12, 11);
  return c;
}

namespace {
// The face is laid out 380 logical pixels wide; only the image and the painter scale, so at 2 the
// image is 760 wide while `dessin` still draws on 380. Rounding up keeps a fractional last row.
QImage peindreFaceEssai(double echelle, const std::function<void(QPainter&, const QRectF&)>& dessin) {
  const QRectF r(0, 0, 380, 380 / cartes::kRatioCarte);
  QImage im(int(std::ceil(r.width() * echelle)), int(std::ceil(r.height() * echelle)), QImage::Format_ARGB32);
  im.fill(Qt::white);
  QPainter p(&im);
  p.scale(echelle, echelle);
  dessin(p, r);
  return im;
}
}  // namespace

QImage rectoEcran(const DonneesCarte& d, int style, int palette, const PresetTweak& t, double echelle) {
  return peindreFaceEssai(echelle, [&](QPainter& p, const QRectF& r) {
    cartes::dessinerRecto(p, r, d, cartes::style(style), cartes::palette(palette), t,
                          ConstantesFace::ecran());
  });
}

QImage versoEcran(const DonneesCarte& d, const PresetTweak& t, double echelle) {
  return peindreFaceEssai(echelle, [&](QPainter& p, const QRectF& r) {
    cartes::dessinerVerso(p, r, d, t, ConstantesFace::ecran());
  });
}

QString textePagePdf(const QByteArray& pdf, int page) { return PdfLu(pdf).texte(page); }

QString pdfinfo(const QByteArray& pdf, const QStringList& options) {
  QTemporaryFile f;
  if (!f.open()) return {};
  f.write(pdf);
  // The other process reads the file by name, so buffered bytes must be on disk before it starts.
  f.flush();
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), options + QStringList{f.fileName()});
  // Also false when the program cannot start: an empty result means no answer, since a finished
  // run gives at least the separator.
  if (!p.waitForFinished(20000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput()) + QStringLiteral("--stderr--\n") +
         QString::fromUtf8(p.readAllStandardError());
}
