#include "secteurs/personnel/page_presence.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

PagePresence pagePresence(QWidget* ecran, int largeur) {
  PagePresence p{};
  p.defile = new QScrollArea(ecran);
  p.defile->setWidgetResizable(true);
  p.defile->setFrameShape(QFrame::NoFrame);
  auto* porteur = new QWidget(p.defile);
  porteur->setProperty("role", "transparent");
  auto* centre = new QHBoxLayout(porteur);
  p.colonne = new QWidget(porteur);
  p.colonne->setMaximumWidth(largeur);
  p.v = new QVBoxLayout(p.colonne);
  p.v->setContentsMargins(16, 20, 16, 20);
  p.v->setSpacing(12);
  centre->addStretch();
  centre->addWidget(p.colonne, 100);
  centre->addStretch();
  p.defile->setWidget(porteur);
  return p;
}
