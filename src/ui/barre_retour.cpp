#include "ui/barre_retour.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>

BarreRetour barreRetour(QWidget* ecran, const QString& nomRetour, std::function<void()> retour) {
  auto* barre = new QWidget(ecran);
  barre->setAttribute(Qt::WA_StyledBackground);
  barre->setProperty("role", "barre");
  auto* ligne = new QHBoxLayout(barre);
  ligne->setContentsMargins(8, 8, 12, 8);
  auto* b = new QToolButton(barre);
  b->setObjectName(nomRetour);
  b->setProperty("role", "retour");
  b->setText(QStringLiteral("←"));
  b->setToolTip(QStringLiteral("Retour"));
  if (retour) QObject::connect(b, &QToolButton::clicked, ecran, std::move(retour));
  ligne->addWidget(b);
  return {barre, ligne, b};
}
