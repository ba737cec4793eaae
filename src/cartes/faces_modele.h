#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <optional>

#include "cartes/modeles_carte.h"
#include "cartes/pdf_carte.h"
#include "cartes/polices_modele.h"
#include "cartes/profil_carte.h"

class QPainter;

// The faces of a custom template: a background picture or a plain palette colour, a veil that keeps the
// texts readable, then the content. The screen and the PDF draw the same design with sizes of their own.
namespace cartes {
// The verso's QR side and the scale of its texts, on a 242.7 x 153 box.
struct VersoModele {
  double q;
  double k;
};
VersoModele versoLayout(const CustomTemplate& t);

// The photo side: 62 x photoScale within 42..96 on screen, 66 x photoScale within 44..104 in a PDF.
double cotePhotoModele(const CustomTemplate& t, bool pdf);

struct CouleursModele {
  QColor primaire, accent, teinte;
  QColor encre;                 // recto firm name and name, photo border
  QColor texte;                 // values, bottom number, verso firm name and name
  QColor secondaire;            // title, labels, mention, verso number and hint
  QColor fondRecto, fondVerso;  // without a picture
};
CouleursModele couleursModele(const CustomTemplate& t, bool pdf);

// The families the texts of one rendering are set in. Under a PDF theme italics are set upright.
struct PolicesFace {
  QString normale;
  QString grasse;
  bool theme = false;
};
PolicesFace policesEcran(const CustomTemplate& t);
PolicesFace policesPdf(const std::optional<PolicesPdfModele>& theme);

// One face into the rectangle; a null `fond` gives the plain colour.
void dessinerRectoModele(QPainter& p, const QRectF& carte, const DonneesCarte& d, const CustomTemplate& t,
                         const QImage& fond, const PolicesFace& polices, bool pdf);
void dessinerVersoModele(QPainter& p, const QRectF& carte, const DonneesCarte& d, const CustomTemplate& t,
                         const QImage& fond, const PolicesFace& polices, bool pdf);

// A screen background: the picture at that path, or null when fileOrNull finds none or it cannot be read.
// The last few are kept for the previews' repaints, each until its file changes.
QImage imageFond(const QString& chemin);

// The screen faces of the previews: the template's font and pictures looked up at each paint.
PageCarte customRecto(DonneesCarte d, CustomTemplate t);
PageCarte customVerso(DonneesCarte d, CustomTemplate t);

// The pictures and font of a template's PDF, read once per document (once per run in bulk).
struct RessourcesModele {
  QImage fondRecto;
  QImage fondVerso;
  std::optional<PolicesPdfModele> theme;
  static RessourcesModele charger(const CustomTemplate& t);
};
PageCarte pageRectoModele(DonneesCarte d, CustomTemplate t, RessourcesModele r);
PageCarte pageVersoModele(DonneesCarte d, CustomTemplate t, RessourcesModele r);
// The card's two pages, or a print's pages.
QByteArray pdfModele(const DonneesCarte& d, const CustomTemplate& t, const RessourcesModele& r,
                     const QString& face = QStringLiteral("les deux"), int copies = 1);
}  // namespace cartes
