#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/surface.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>

BarreRetour barreRetour(QWidget* ecran, const QString& nomRetour, std::function<void()> retour) {
  auto* barre = surface::fondPeint(ecran, "barre");
  auto* ligne = disposition::ligne(barre, {8, 8, 12, 8});
  auto* b = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre, nomRetour, "retour");
  if (retour) QObject::connect(b, &QToolButton::clicked, ecran, std::move(retour));
  ligne->addWidget(b);
  return {barre, ligne, b};
}
