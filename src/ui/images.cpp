/*
 * Turns a picture's name into a parsed SVG renderer and paints it into a pixmap, a widget or a
 * caller's painter. Every function here that draws or measures a named picture goes through
 * renduImageSvg, which chooses the source for the current theme and keeps the parsed renderer in a
 * static cache. The pointers it returns belong to that cache and must not be deleted. A picture
 * that cannot be read or parsed gives null, which the callers turn into an empty size, a null
 * pixmap or no painting.
 */
#include "ui/images.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

#include "ui/ressources_images.h"
#include "ui/theme.h"

namespace {
// The folder and the extension of the name are dropped: "assets/images/a.png" becomes
// ":/images/a.svg", so names that differ only by those share one source.
QString sourceImageSvg(const QString& chemin, bool sombre) {
  const QString base = QFileInfo(chemin).completeBaseName();
  if (sombre) {
    const QString variante = QStringLiteral(":/images/") + base + QStringLiteral("_sombre.svg");
    if (QFile::exists(variante)) return variante;
  }
  return QStringLiteral(":/images/") + base + QStringLiteral(".svg");
}

// Light tints of the illustrations and what they become on a dark page.
QByteArray teinterPourSombre(QByteArray svg) {
  static const std::pair<const char*, const char*> teintes[] = {
      {"#EEF3FB", "#161D2B"}, {"#DCE6F7", "#1D2940"}, {"#9DB6E0", "#3A5280"}};
  for (const auto& [clair, sombre] : teintes) svg.replace(clair, sombre);
  return svg;
}

QSvgRenderer* renduImageSvg(const QString& chemin) {
  ressourcesImages::charger();
  static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
  const bool sombre = theme::estSombre();
  const QString source = sourceImageSvg(chemin, sombre);
  // The suffix separates the tinted rendering from the light one when both are read from the same
  // source.
  const QString cle = source + (sombre ? QStringLiteral("#s") : QString());
  if (auto it = cache.constFind(cle); it != cache.cend()) return it->get();
  QFile f(source);
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  QByteArray svg = f.readAll();
  if (sombre && !source.endsWith(QLatin1String("_sombre.svg"))) svg = teinterPourSombre(svg);
  auto r = std::make_shared<QSvgRenderer>(svg);
  if (!r->isValid()) return nullptr;
  cache.insert(cle, r);
  return r.get();
}
}  // namespace

namespace images {
bool existe(const QString& chemin) { return renduImageSvg(chemin) != nullptr; }

QSizeF tailleNaturelle(const QString& chemin) {
  auto* r = renduImageSvg(chemin);
  return r ? r->viewBoxF().size() : QSizeF();
}

QPixmap pixmap(const QString& chemin, QSize taille, qreal dpr) {
  auto* r = renduImageSvg(chemin);
  if (!r || taille.isEmpty()) return {};
  // A 200x100 view box asked for at 50x50 gives 50x25 here; at a ratio of 2 the pixmap holds
  // 100x50 pixels while the painter still works in 50x25 units.
  const QSize cible = r->viewBoxF().size().scaled(taille, Qt::KeepAspectRatio).toSize();
  QPixmap pm(cible * dpr);
  pm.fill(Qt::transparent);
  pm.setDevicePixelRatio(dpr);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  r->render(&p, QRectF(QPointF(0, 0), cible));
  return pm;
}

QIcon avecEcart(const QIcon& icone, QSize taille) {
  if (icone.isNull()) return icone;
  QIcon r;
  for (const qreal dpr : {1.0, 2.0}) {
    // The icon is painted at the left and the extra columns stay transparent: 16x16 becomes 24x16
    // pixels, then 48x32 for the doubled ratio.
    QPixmap pm((taille + QSize(kEcartIcone, 0)) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    icone.paint(&p, QRect(QPoint(0, 0), taille));
    p.end();
    r.addPixmap(pm);
  }
  return r;
}

}  // namespace images

ImageTheme::ImageTheme(const QString& chemin, QSize taille, QWidget* parent)
    : QWidget(parent), _chemin(chemin), _taille(taille) {
  setMinimumHeight(taille.height());
}

void ImageTheme::paintEvent(QPaintEvent*) {
  const QPixmap pm = images::pixmap(_chemin, _taille, devicePixelRatioF());
  const QSizeF t = pm.deviceIndependentSize();
  QPainter(this).drawPixmap(QPointF((width() - t.width()) / 2, (height() - t.height()) / 2), pm);
}

namespace images {
void peindreCouvrant(QPainter& p, const QString& chemin, const QRectF& zone) {
  auto* r = renduImageSvg(chemin);
  if (!r || zone.isEmpty()) return;
  const QSizeF naturelle = r->viewBoxF().size();
  // A 200x100 picture over a 100x100 zone stays 200x100 and loses 50 on each side to the clip.
  const QSizeF couvre = naturelle.scaled(zone.size(), Qt::KeepAspectRatioByExpanding);
  const QRectF cible(zone.center().x() - couvre.width() / 2, zone.center().y() - couvre.height() / 2,
                     couvre.width(), couvre.height());
  p.save();
  p.setClipRect(zone, Qt::IntersectClip);
  p.setRenderHint(QPainter::Antialiasing);
  r->render(&p, cible);
  p.restore();
}
}  // namespace images
