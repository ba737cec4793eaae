/*
 * Builds the widgets that a register screen is made of and leaves their behaviour to the caller.
 * barre and liste create the parts under the screen and hand back the pointers the caller must
 * fill or connect. Afterwards the caller adds cards to the list's layout, empties it with vider
 * before a reload, and positions the add button.
 */
#include "clients/cadre_registre.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/anneau.h"
#include "ui/images.h"
#include "ui/navigateur.h"

namespace cadreRegistre {

QFrame* barre(QWidget* ecran, const QString& indication, QLineEdit** recherche, QMenu** menu) {
  auto* b = new QFrame(ecran);
  b->setObjectName(QStringLiteral("barreTitre"));
  b->setProperty("role", "barre");
  b->setMinimumHeight(56);
  auto* lb = new QHBoxLayout(b);
  lb->setContentsMargins(8, 6, 8, 6);
  auto* retour = new QToolButton(b);
  retour->setObjectName(QStringLiteral("retour"));
  retour->setProperty("role", "retour");
  retour->setText(QStringLiteral("←"));
  retour->setToolTip(QStringLiteral("Retour"));
  // The registers are reached from several dashboards: back always lands on the home one.
  QObject::connect(retour, &QToolButton::clicked, ecran,
                   [ecran] { Navigateur::de(ecran)->replace(QStringLiteral("Dashboard")); });
  lb->addWidget(retour);
  auto* champ = new QLineEdit(b);
  champ->setObjectName(QStringLiteral("recherche"));
  champ->setPlaceholderText(indication);
  champ->setClearButtonEnabled(true);
  champ->setMinimumHeight(36);
  lb->addWidget(champ, 1);
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(34, 30), b));
  auto* bouton = new QToolButton(b);
  bouton->setObjectName(QStringLiteral("menuEcran"));
  bouton->setText(QStringLiteral("⋮"));
  bouton->setToolTip(QStringLiteral("Menu"));
  bouton->setPopupMode(QToolButton::InstantPopup);
  // QToolButton::setMenu does not take ownership, so the button is made the menu's parent and
  // deletes it.
  auto* m = new QMenu(bouton);
  bouton->setMenu(m);
  lb->addWidget(bouton);
  *recherche = champ;
  *menu = m;
  return b;
}

Liste liste(QWidget* ecran, const std::function<QWidget*(QWidget* porteur)>& vide,
            Qt::Alignment placementVide) {
  Liste l{};
  l.pile = new QStackedWidget(ecran);
  auto* attente = new QWidget(l.pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  // The first page added to a QStackedWidget becomes the current one, so the ring shows until the
  // caller switches to the scrolled page.
  l.pile->addWidget(attente);
  l.defile = new QScrollArea(l.pile);
  l.defile->setObjectName(QStringLiteral("defilement"));
  l.defile->setWidgetResizable(true);
  l.defile->setFrameShape(QFrame::NoFrame);
  auto* porteur = new QWidget(l.defile);
  porteur->setProperty("role", "transparent");
  auto* lp = new QVBoxLayout(porteur);
  // The add button covers the lowest 52 + 24 = 76 pixels; a bottom margin of 90 lets the last card
  // scroll clear of it.
  lp->setContentsMargins(16, 12, 16, 90);
  lp->setSpacing(10);
  l.cartes = new QVBoxLayout;
  l.cartes->setSpacing(10);
  lp->addLayout(l.cartes);
  l.vide = vide(porteur);
  lp->addWidget(l.vide, 0, placementVide);
  // The stretch takes the spare height, which keeps a few cards at the top instead of spreading
  // them out.
  lp->addStretch(1);
  l.defile->setWidget(porteur);
  l.pile->addWidget(l.defile);
  return l;
}

void vider(QVBoxLayout* cartes) {
  // takeAt hands over the layout item but not its widget, so the two are freed separately.
  while (QLayoutItem* it = cartes->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete it;
  }
}

void placerAjouter(QPushButton* ajouter, const QWidget* ecran) {
  // The position comes from the screen's size at this moment, so call it again after a resize: 800
  // by 600 puts the corner at 724, 524.
  ajouter->setGeometry(ecran->width() - 52 - 24, ecran->height() - 52 - 24, 52, 52);
  ajouter->raise();
}

}  // namespace cadreRegistre
