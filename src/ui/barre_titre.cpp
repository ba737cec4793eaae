#include "ui/barre_titre.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

#include "ui/images.h"
#include "ui/navigateur.h"

QFrame* barreTitre(QWidget* ecran, const QString& titre, QHBoxLayout** droite, QSize logoFixe) {
  auto* b = new QFrame(ecran);
  b->setObjectName(QStringLiteral("barreTitre"));
  b->setProperty("role", "barre");
  b->setMinimumHeight(56);
  auto* ligne = new QHBoxLayout(b);
  ligne->setContentsMargins(8, 4, 12, 4);
  ligne->addWidget(boutonRetour(ecran, b));
  auto* t = new QLabel(titre, b);
  t->setTextFormat(Qt::PlainText);
  t->setProperty("role", "titre");
  t->setObjectName(QStringLiteral("titreEcran"));
  ligne->addWidget(t, 1);
  auto* d = new QHBoxLayout;
  d->setSpacing(6);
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
  auto* fleche = new QToolButton(parent);
  fleche->setObjectName(QStringLiteral("retour"));
  fleche->setProperty("role", "retour");
  fleche->setText(QStringLiteral("←"));
  fleche->setToolTip(QStringLiteral("Retour"));
  fleche->setAccessibleName(QStringLiteral("Retour"));
  QObject::connect(fleche, &QToolButton::clicked, ecran, [ecran] {
    if (auto* nav = Navigateur::de(ecran)) nav->back();
  });
  return fleche;
}

QToolButton* boutonMenu(QWidget* parent, const QString& nom, const QString& aide) {
  auto* b = new QToolButton(parent);
  b->setObjectName(nom);
  b->setText(QStringLiteral("⋮"));
  b->setToolTip(aide);
  b->setAccessibleName(aide);
  b->setAutoRaise(true);
  return b;
}
