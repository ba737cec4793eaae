#include "ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {
bool themeSombreActif = false;

QPalette paletteClaire() {
  QPalette p;
  const QColor fond(0xF5, 0xF7, 0xFB), base(Qt::white), texteC(0x1B, 0x1F, 0x2A), discret(0x6B, 0x72, 0x80);
  p.setColor(QPalette::Window, fond);
  p.setColor(QPalette::WindowText, texteC);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF1, 0xF7));
  p.setColor(QPalette::Text, texteC);
  p.setColor(QPalette::PlaceholderText, discret);
  p.setColor(QPalette::Button, QColor(0xF0, 0xF2, 0xF6));
  p.setColor(QPalette::ButtonText, texteC);
  p.setColor(QPalette::BrightText, Qt::white);
  p.setColor(QPalette::Highlight, theme::kBleuMarque);
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, theme::kBleuMarque);
  p.setColor(QPalette::ToolTipBase, QColor(0x32, 0x32, 0x32));
  p.setColor(QPalette::ToolTipText, Qt::white);
  p.setColor(QPalette::Light, Qt::white);
  p.setColor(QPalette::Midlight, QColor(0xE3, 0xE6, 0xEE));
  p.setColor(QPalette::Mid, QColor(0xC5, 0xCA, 0xD6));
  p.setColor(QPalette::Dark, QColor(0x9A, 0xA1, 0xB0));
  p.setColor(QPalette::Shadow, QColor(0x40, 0x44, 0x50));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(0xA0, 0xA6, 0xB2));
  p.setColor(QPalette::Disabled, QPalette::Button, QColor(0xE6, 0xE8, 0xEE));
  return p;
}

QPalette paletteSombre() {
  QPalette p;
  const QColor fond(0x12, 0x12, 0x12), surface(0x1E, 0x1E, 0x1E), texteS(0xEC, 0xEE, 0xF2),
      discret(0x9A, 0xA0, 0xAA), accentS(0x5B, 0x8D, 0xEF);
  p.setColor(QPalette::Window, fond);
  p.setColor(QPalette::WindowText, texteS);
  p.setColor(QPalette::Base, surface);
  p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x28));
  p.setColor(QPalette::Text, texteS);
  p.setColor(QPalette::PlaceholderText, discret);
  p.setColor(QPalette::Button, QColor(0x2A, 0x2A, 0x2D));
  p.setColor(QPalette::ButtonText, texteS);
  p.setColor(QPalette::BrightText, Qt::white);
  p.setColor(QPalette::Highlight, QColor(0x2F, 0x5F, 0xC4));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, accentS);
  p.setColor(QPalette::ToolTipBase, QColor(0xE0, 0xE0, 0xE0));
  p.setColor(QPalette::ToolTipText, QColor(0x12, 0x12, 0x12));
  p.setColor(QPalette::Light, QColor(0x3A, 0x3A, 0x3E));
  p.setColor(QPalette::Midlight, QColor(0x30, 0x30, 0x34));
  p.setColor(QPalette::Mid, QColor(0x44, 0x44, 0x48));
  p.setColor(QPalette::Dark, QColor(0x0A, 0x0A, 0x0A));
  p.setColor(QPalette::Shadow, Qt::black);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(0x6A, 0x6E, 0x76));
  p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x24, 0x24, 0x26));
  return p;
}
}  // namespace

namespace theme {
void appliquer(bool sombre) {
  themeSombreActif = sombre;
  if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(sombre ? paletteSombre() : paletteClaire());
}

bool estSombre() { return themeSombreActif; }

QColor fondEcran() { return themeSombreActif ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white); }
QColor fondSecondaire() { return themeSombreActif ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xF5, 0xF7, 0xFB); }
QColor texte() { return themeSombreActif ? QColor(0xEC, 0xEE, 0xF2) : QColor(0x1B, 0x1F, 0x2A); }
QColor texteDiscret() { return themeSombreActif ? QColor(0x9A, 0xA0, 0xAA) : QColor(0x6B, 0x72, 0x80); }
QColor accent() { return themeSombreActif ? QColor(0x5B, 0x8D, 0xEF) : kBleuMarque; }
}  // namespace theme
