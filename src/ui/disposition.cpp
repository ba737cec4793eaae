/*
 * Creates box layouts with their margins and spacing set in one call, and empties a layout along
 * with those nested in it.
 */
#include "ui/disposition.h"

#include <QBoxLayout>
#include <QWidget>

namespace {
// Zero is applied as a real spacing; only a negative value leaves the style's own.
template <class Boite>
Boite* espacer(Boite* b, int espacement) {
  if (espacement >= 0) b->setSpacing(espacement);
  return b;
}

template <class Boite>
Boite* regler(Boite* b, const QMargins& marges, int espacement) {
  b->setContentsMargins(marges);
  return espacer(b, espacement);
}
}  // namespace

namespace disposition {
QVBoxLayout* colonne(QWidget* parent, const QMargins& marges, int espacement) {
  return regler(new QVBoxLayout(parent), marges, espacement);
}

QHBoxLayout* ligne(QWidget* parent, const QMargins& marges, int espacement) {
  return regler(new QHBoxLayout(parent), marges, espacement);
}

QVBoxLayout* colonne(int espacement) { return espacer(new QVBoxLayout, espacement); }

QHBoxLayout* ligne(int espacement) { return espacer(new QHBoxLayout, espacement); }
void vider(QLayout* l) {
  // takeAt hands over ownership of the item and shifts the rest down, so index 0 is taken until
  // null.
  while (QLayoutItem* it = l->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    } else if (QLayout* sous = it->layout()) {
      // A nested layout is its own item: it must be emptied before the delete below destroys it.
      vider(sous);
    }
    delete it;
  }
}

}  // namespace disposition
