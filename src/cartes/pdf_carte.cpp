#include "cartes/pdf_carte.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "core/erreur.h"
#include "impression/boites_pdf.h"

namespace cartes {
QByteArray pdfCartes(const QList<PageCarte>& pages, const QString& titre) {
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  {
    QPdfWriter ecrivain(&tampon);
    ecrivain.setResolution(72);
    ecrivain.setCreator(QStringLiteral("Meruva"));
    ecrivain.setTitle(titre);
    const QPageSize taille(QSizeF(kLargeurPagePt, kHauteurPagePt), QPageSize::Point, QString(),
                           QPageSize::ExactMatch);
    ecrivain.setPageLayout(QPageLayout(taille, QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    // Qt keeps the larger side as the height of a portrait page: landscape puts the width first again.
    if (ecrivain.pageLayout().fullRectPoints().width() < ecrivain.pageLayout().fullRectPoints().height())
      ecrivain.setPageOrientation(QPageLayout::Portrait);
    QPainter p;
    if (!p.begin(&ecrivain)) throw ErreurMeruva(QStringLiteral("Le document PDF n'a pas pu être créé."));
    const QRectF page(0, 0, kLargeurPagePt, kHauteurPagePt);
    for (int i = 0; i < pages.size(); ++i) {
      if (i > 0) ecrivain.newPage();
      p.save();
      pages[i](p, page);
      p.restore();
    }
    if (!p.end()) throw ErreurMeruva(QStringLiteral("Le document PDF n'a pas pu être écrit."));
  }
  return boitesPdfExactes(tampon.data(), QSizeF(kLargeurPagePt, kHauteurPagePt));
}

QList<PageCarte> pagesImpression(const PageCarte& recto, const PageCarte& verso, const QString& face,
                                 int copies) {
  QList<PageCarte> pages;
  for (int i = 0; i < copies; ++i) {
    if (face != QStringLiteral("verso")) pages << recto;
    if (face != QStringLiteral("recto")) pages << verso;
  }
  return pages;
}

PageCarte pageRecto(DonneesCarte d, const CardStyle& style, const Palette& palette, PresetTweak tweak) {
  return [d = std::move(d), &style, &palette, tweak](QPainter& p, const QRectF& r) {
    dessinerRecto(p, r, d, style, palette, tweak, ConstantesFace::page());
  };
}

PageCarte pageVerso(DonneesCarte d, PresetTweak tweak) {
  return [d = std::move(d), tweak](QPainter& p, const QRectF& r) {
    dessinerVerso(p, r, d, tweak, ConstantesFace::page());
  };
}
}  // namespace cartes
