#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

#include "cartes/faces_carte.h"

class QPainter;

// One face drawn on a card page.
using PageCarte = std::function<void(QPainter&, const QRectF&)>;

namespace cartes {
// Pages of exactly the card (242.65 x 153.01 pt, no margin), one per face, Liberation Sans embedded.
// Throws ErreurMeruva when the PDF cannot be written.
QByteArray pdfCartes(const QList<PageCarte>& pages, const QString& titre = {});
// The pages a print asks for: `copies` times a recto unless the face is "verso", then a verso unless it
// is "recto" ("les deux": recto, verso, recto, verso...).
QList<PageCarte> pagesImpression(const PageCarte& recto, const PageCarte& verso, const QString& face,
                                 int copies);

// The two faces of a preset style as PDF pages.
PageCarte pageRecto(DonneesCarte d, const CardStyle& style, const Palette& palette, PresetTweak tweak);
PageCarte pageVerso(DonneesCarte d, PresetTweak tweak);
}  // namespace cartes

namespace cartes {
// A card document written one page after the other, for the runs that build several side by side.
class DocumentCartes {
 public:
  explicit DocumentCartes(const QString& titre = {});
  ~DocumentCartes();
  DocumentCartes(const DocumentCartes&) = delete;
  DocumentCartes& operator=(const DocumentCartes&) = delete;
  void ajouter(const PageCarte& page);
  int pages() const { return _pages; }
  // Ends the document with exact page boxes; throws ErreurMeruva when it cannot be written.
  QByteArray fermer();
  // Ends it as the writer left it, in blocks; boitesCartes, which a worker thread may run, reads them in
  // order into one document with its page boxes set.
  QList<QByteArray> terminer();
  static QByteArray boitesCartes(QList<QByteArray> blocs);

 private:
  struct Prive;
  Prive* _d;
  int _pages = 0;
};
}  // namespace cartes
