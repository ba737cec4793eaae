#include "ui/avis.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {
QString avisDernier;

void avisMontrer(const QString& texte, int dureeMs, QWidget* fenetre, const char* fond) {
  avisDernier = texte;
  QWidget* parent = fenetre ? fenetre : QApplication::activeWindow();
  if (!parent) {
    const auto tops = QApplication::topLevelWidgets();
    for (auto* w : tops)
      if (w->isVisible()) parent = w;
  }
  if (!parent) return;
  auto* l = new QLabel(parent);
  l->setObjectName(QStringLiteral("avis"));
  l->setTextFormat(Qt::PlainText);
  l->setText(texte);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border-radius:8px;padding:10px 16px;}").arg(QLatin1String(fond)));
  const int largeur = qMin(parent->width() - 40, 520);
  l->setFixedWidth(qMax(200, largeur));
  l->adjustSize();
  l->move((parent->width() - l->width()) / 2, parent->height() - l->height() - 32);
  l->show();
  l->raise();
  QTimer::singleShot(dureeMs, l, &QObject::deleteLater);
}
}  // namespace

namespace Avis {
void info(const QString& texte, int dureeMs, QWidget* fenetre) { avisMontrer(texte, dureeMs, fenetre, "#323232"); }
void erreur(const QString& texte, int dureeMs, QWidget* fenetre) { avisMontrer(texte, dureeMs, fenetre, "#c62828"); }
void succes(const QString& texte, int dureeMs, QWidget* fenetre) { avisMontrer(texte, dureeMs, fenetre, "#2e7d32"); }
QString dernier() { return avisDernier; }
}  // namespace Avis
