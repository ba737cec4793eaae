#include "ui/barre_titre.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"

QFrame* barreTitre(QWidget* ecran, const QString& titre, QHBoxLayout** droite, QSize logoFixe) {
  auto* b = surface::cadre(ecran, "barre", QStringLiteral("barreTitre"));
  b->setMinimumHeight(56);
  auto* ligne = disposition::ligne(b, {8, 4, 12, 4});
  ligne->addWidget(boutonRetour(ecran, b));
  auto* t = libelle::simple(titre, b, "titre", QStringLiteral("titreEcran"));
  ligne->addWidget(t, 1);
  auto* d = disposition::ligne(6);
  ligne->addLayout(d);
  const QString logo = QStringLiteral("assets/images/logomeruva.png");
  if (logoFixe.isValid()) {
    ligne->addWidget(new ImageTheme(logo, logoFixe, b));
  } else if (images::existe(logo)) {
    const QSizeF n = images::tailleNaturelle(logo);
    const int largeur = n.height() > 0 ? qRound(35 * n.width() / n.height()) : 35;
    ligne->addWidget(new ImageTheme(logo, QSize(std::min(largeur, 120), 35), b));
  }
  if (droite) *droite = d;
  return b;
}

QToolButton* boutonRetour(QWidget* ecran, QWidget* parent) {
  auto* fleche = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), parent,
                               QStringLiteral("retour"), "retour");
  fleche->setAccessibleName(QStringLiteral("Retour"));
  QObject::connect(fleche, &QToolButton::clicked, ecran, [ecran] {
    if (auto* nav = Navigateur::de(ecran)) nav->back();
  });
  return fleche;
}

QToolButton* boutonMenu(QWidget* parent, const QString& nom, const QString& aide) {
  auto* b = bouton::outil(QStringLiteral("⋮"), aide, parent, nom);
  b->setAccessibleName(aide);
  b->setAutoRaise(true);
  return b;
}
