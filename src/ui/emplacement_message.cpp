#include "ui/emplacement_message.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QRegion>
#include <QWidget>

namespace {
// Visible controls a person can act on, in the host's coordinates.
QList<QRect> zonesControles(const QWidget* hote) {
  QList<QRect> zones;
  const auto enfants = hote->findChildren<QWidget*>();
  for (const QWidget* w : enfants) {
    // A sheet or dialog open over the window hides whatever lies under it.
    if (w->isWindow() && w->isVisible() && qobject_cast<const QDialog*>(w)) {
      zones.append(QRect(hote->mapFromGlobal(w->frameGeometry().topLeft()), w->frameGeometry().size()));
      continue;
    }
    if (w->window() != hote->window() || !w->isVisible() || !w->isEnabled()) continue;
    if (w->focusPolicy() == Qt::NoFocus || qobject_cast<const QAbstractScrollArea*>(w)) continue;
    const QString nom = w->objectName();
    if (nom == QLatin1String("avis") || nom == QLatin1String("barre_message")) continue;
    const QRect visible = w->visibleRegion().boundingRect();
    if (visible.isEmpty()) continue;
    zones.append(QRect(w->mapTo(hote, visible.topLeft()), visible.size()));
  }
  return zones;
}
}  // namespace

QPoint emplacementMessage(const QWidget* hote, QSize taille, int marge) {
  const int x = (hote->width() - taille.width()) / 2;
  const QList<QRect> zones = zonesControles(hote);
  for (int y = hote->height() - marge - taille.height(); y >= marge; y -= 8) {
    const QRect ici(QPoint(x, y), taille);
    bool libre = true;
    for (const QRect& z : zones)
      if (z.intersects(ici)) {
        libre = false;
        break;
      }
    if (libre) return ici.topLeft();
  }
  return QPoint(x, marge);
}
