/*
 * Builds a register screen's bar and list, then swaps the cards in and out. Both bars share one
 * function and differ in the middle part, passed in as a callback; the widgets a screen needs come
 * back through pointer arguments. A list is a two-page stack, ring at index 0 and scrolled cards
 * at index 1, and montrer depends on that order. Once liste has made it, remplir empties the card
 * column, adds one card per row and lets montrer choose the page.
 */
#include "ui/cadre_registre.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/surface.h"

namespace cadreRegistre {
namespace {
// Back, then what the caller puts in the middle, then the logo and the menu.
QFrame* barreAutour(QWidget* ecran, const QString& accueil, const std::function<void(QHBoxLayout*)>& milieu,
                    QMenu** menu) {
  auto* b = surface::cadre(ecran, "barre", QStringLiteral("barreTitre"));
  b->setMinimumHeight(56);
  auto* lb = disposition::ligne(b, {8, 6, 8, 6});
  auto* retour =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), b, QStringLiteral("retour"), "retour");
  // The registers are reached from several dashboards, or replaced the home: back builds the home anew.
  QObject::connect(retour, &QToolButton::clicked, ecran, [ecran, accueil] {
    if (auto* nav = Navigateur::de(ecran)) nav->replace(accueil);
  });
  lb->addWidget(retour);
  // Called before this function returns, which is why the callers' lambdas may capture their
  // arguments by reference. It should add a stretching item, or the logo and menu won't be pushed
  // to the right.
  milieu(lb);
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(34, 30), b));
  auto* bouton = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), b, QStringLiteral("menuEcran"));
  bouton->setPopupMode(QToolButton::InstantPopup);
  *menu = new QMenu(bouton);
  // setMenu takes no ownership: the menu lives as long as the button, its parent.
  bouton->setMenu(*menu);
  lb->addWidget(bouton);
  return b;
}
}  // namespace

std::pair<QAction*, QAction*> echanges(QMenu* menu, const QString& pluriel, QObject* contexte,
                                       std::function<void()> importer, std::function<void()> exporter) {
  // `contexte` bounds the callbacks' life: once it is destroyed, choosing the action no longer
  // calls them.
  QAction* i = menu->addAction(QStringLiteral("Importer les ") + pluriel, contexte, std::move(importer));
  i->setObjectName(QStringLiteral("importer"));
  QAction* e = menu->addAction(QStringLiteral("Exporter les ") + pluriel, contexte, std::move(exporter));
  e->setObjectName(QStringLiteral("exporter"));
  return {i, e};
}

QLineEdit* champRecherche(QWidget* parent, const QString& indication) {
  auto* champ = saisie::champ(parent, QStringLiteral("recherche"), indication);
  champ->setClearButtonEnabled(true);
  champ->setMinimumHeight(36);
  return champ;
}

QFrame* barre(QWidget* ecran, const QString& indication, QLineEdit** recherche, QMenu** menu,
              const QString& accueil) {
  return barreAutour(
      ecran, accueil,
      [&](QHBoxLayout* lb) {
        *recherche = champRecherche(lb->parentWidget(), indication);
        lb->addWidget(*recherche, 1);
      },
      menu);
}

QFrame* barreTitre(QWidget* ecran, const QString& titre, QLabel** sousTitre, QMenu** menu) {
  return barreAutour(
      ecran, QStringLiteral("Dashboard"),
      [&](QHBoxLayout* lb) {
        // The row is installed on the bar, so its parent widget is the bar's frame.
        QWidget* b = lb->parentWidget();
        auto* textes = disposition::colonne(0);
        auto* t = libelle::simple(titre, b, {}, QStringLiteral("titre"));
        QFont f = t->font();
        f.setBold(true);
        // Scaled from the label's own font, so a 10 pt base gives 13 pt.
        f.setPointSizeF(f.pointSizeF() * 1.3);
        t->setFont(f);
        textes->addWidget(t);
        *sousTitre = libelle::simple(QString(), b, {}, QStringLiteral("sousTitre"));
        textes->addWidget(*sousTitre);
        lb->addLayout(textes, 1);
      },
      menu);
}

QStackedWidget* pileAttente(QWidget* parent) {
  auto* pile = new QStackedWidget(parent);
  auto* attente = new QWidget(pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  // First page added, hence index 0, the one montrer selects while busy.
  pile->addWidget(attente);
  return pile;
}

Liste liste(QWidget* ecran, const std::function<QWidget*(QWidget* porteur)>& vide,
            Qt::Alignment placementVide) {
  Liste l{};
  l.pile = pileAttente(ecran);
  l.defile = defilement::zone(l.pile, QStringLiteral("defilement"));
  auto* porteur = surface::fond(l.defile, "transparent");
  // The 90 px at the bottom let the last card scroll clear of the round button, which takes up 52
  // + 24 = 76 px at its default margin.
  auto* lp = disposition::colonne(porteur, {16, 12, 16, 90}, 10);
  l.cartes = disposition::colonne(10);
  lp->addLayout(l.cartes);
  l.vide = vide(porteur);
  lp->addWidget(l.vide, 0, placementVide);
  // Takes the leftover height, so a few cards stay packed at the top.
  lp->addStretch(1);
  l.defile->setWidget(porteur);
  l.pile->addWidget(l.defile);
  return l;
}

Liste liste(QWidget* ecran, const QString& vide, const QString& nom) {
  return liste(
      ecran, [&](QWidget* porteur) { return libelle::simple(vide, porteur, "discret", nom); },
      Qt::AlignHCenter);
}

void vider(QVBoxLayout* cartes) {
  // takeAt returns null once the column is empty, which ends the loop.
  while (QLayoutItem* it = cartes->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // The layout item now belongs to this code and goes at once, unlike its widget.
    delete it;
  }
}

void montrer(const Liste& l, bool aucune, bool occupe) {
  // The notice sits on the cards' page, so while busy it stays hidden behind the ring whatever
  // `aucune` says.
  l.vide->setVisible(aucune);
  l.pile->setCurrentIndex(occupe ? 0 : 1);
}

void remplir(const Liste& l, const Rows& lignes, const std::function<QWidget*(const Row&)>& carte,
             bool occupe) {
  // Old cards go first, since new ones are appended to the same column.
  vider(l.cartes);
  for (const Row& r : lignes) l.cartes->addWidget(carte(r));
  montrer(l, lignes.isEmpty(), occupe);
}

void placerAjouter(QWidget* ajouter, const QWidget* ecran, int marge) {
  // On a 400 by 600 screen with a margin of 24, the button lands at 324, 524. Nothing here follows
  // a resize, so the screen calls again.
  ajouter->setGeometry(ecran->width() - 52 - marge, ecran->height() - 52 - marge, 52, 52);
  ajouter->raise();
}

}  // namespace cadreRegistre
