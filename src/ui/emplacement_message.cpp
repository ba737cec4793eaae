#include "ui/emplacement_message.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QWidget>

namespace {
// Visible controls a person can act on, in the host's coordinates.
QList<QRect> zonesControles(const QWidget* hote) {
  QList<QRect> zones;
  const auto enfants = hote->findChildren<QWidget*>();
  // A sheet or dialog open over the window hides whatever lies under it; a modal one leaves only
  // itself to act on.
  bool modal = false;
  const auto dialogues = hote->window()->findChildren<QDialog*>();
  for (const QDialog* d : dialogues)
    if (d->isWindow() && d->isVisible()) {
      zones.append(QRect(hote->mapFromGlobal(d->frameGeometry().topLeft()), d->frameGeometry().size()));
      modal = modal || d->isModal();
    }
  if (modal) return zones;
  for (const QWidget* w : enfants) {
    if (w->isWindow()) continue;
    if (w->window() != hote->window() || !w->isVisible() || !w->isEnabled()) continue;
    if (w->focusPolicy() == Qt::NoFocus || qobject_cast<const QAbstractScrollArea*>(w)) continue;
    const QString nom = w->objectName();
    if (nom == QLatin1String("avis") || nom == QLatin1String("barre_message")) continue;
    // Clipped by its parents (a scroll area shows part of its content), not by siblings drawn over it:
    // a veil over the screen leaves the controls where they are.
    QRect r(w->mapTo(hote, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != hote; p = p->parentWidget())
      r &= QRect(p->mapTo(hote, QPoint(0, 0)), p->size());
    if (!r.isEmpty()) zones.append(r);
  }
  return zones;
}
}  // namespace

QPoint emplacementMessage(const QWidget* hote, QSize taille, int marge) {
  const int x = (hote->width() - taille.width()) / 2;
  const QList<QRect> zones = zonesControles(hote);
  // The lowest spot that covers nothing; failing that, the one that covers least.
  int meilleurY = marge;
  qint64 moindre = -1;
  for (int y = hote->height() - marge - taille.height(); y >= marge; y -= 8) {
    const QRect ici(QPoint(x, y), taille);
    qint64 couvert = 0;
    for (const QRect& z : zones) {
      const QRect c = z & ici;
      if (!c.isEmpty()) couvert += qint64(c.width()) * c.height();
    }
    if (couvert == 0) return ici.topLeft();
    if (moindre < 0 || couvert < moindre) {
      moindre = couvert;
      meilleurY = y;
    }
  }
  return QPoint(x, meilleurY);
}
