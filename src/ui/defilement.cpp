#include "ui/defilement.h"

#include <QMenu>
#include <QProxyStyle>
#include <QScrollArea>
#include <algorithm>

namespace {
class StyleMenuDefilant : public QProxyStyle {
 public:
  int styleHint(StyleHint h, const QStyleOption* o, const QWidget* w, QStyleHintReturn* r) const override {
    if (h == QStyle::SH_Menu_Scrollable) return 1;
    return QProxyStyle::styleHint(h, o, w, r);
  }
};
}  // namespace

namespace defilement {
QScrollArea* zone(QWidget* parent, const QString& nom) {
  auto* z = new QScrollArea(parent);
  if (!nom.isEmpty()) z->setObjectName(nom);
  z->setWidgetResizable(true);
  z->setFrameShape(QFrame::NoFrame);
  return z;
}

void menu(QMenu* menu, const QWidget* fenetre) {
  auto* style = new StyleMenuDefilant;
  style->setParent(menu);
  menu->setStyle(style);
  if (fenetre) menu->setMaximumHeight(std::max(240, fenetre->window()->height() - 24));
}
}  // namespace defilement
