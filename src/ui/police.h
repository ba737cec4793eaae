#pragma once

#include <QFont>

namespace police {
// The font of a widget or a table cell, in bold (a title, a total, a name in a card).
template <class T>
void gras(T* w) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
}
}  // namespace police
