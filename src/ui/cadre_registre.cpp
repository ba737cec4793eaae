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
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"

namespace cadreRegistre {
namespace {
// Back, then what the caller puts in the middle, then the logo and the menu.
QFrame* barreAutour(QWidget* ecran, const QString& accueil, const std::function<void(QHBoxLayout*)>& milieu,
                    QMenu** menu) {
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
  // The registers are reached from several dashboards, or replaced the home: back builds the home anew.
  QObject::connect(retour, &QToolButton::clicked, ecran, [ecran, accueil] {
    if (auto* nav = Navigateur::de(ecran)) nav->replace(accueil);
  });
  lb->addWidget(retour);
  milieu(lb);
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(34, 30), b));
  auto* bouton = new QToolButton(b);
  bouton->setObjectName(QStringLiteral("menuEcran"));
  bouton->setText(QStringLiteral("⋮"));
  bouton->setToolTip(QStringLiteral("Menu"));
  bouton->setPopupMode(QToolButton::InstantPopup);
  *menu = new QMenu(bouton);
  bouton->setMenu(*menu);
  lb->addWidget(bouton);
  return b;
}
}  // namespace

std::pair<QAction*, QAction*> echanges(QMenu* menu, const QString& pluriel, QObject* contexte,
                                       std::function<void()> importer, std::function<void()> exporter) {
  QAction* i = menu->addAction(QStringLiteral("Importer les ") + pluriel, contexte, std::move(importer));
  i->setObjectName(QStringLiteral("importer"));
  QAction* e = menu->addAction(QStringLiteral("Exporter les ") + pluriel, contexte, std::move(exporter));
  e->setObjectName(QStringLiteral("exporter"));
  return {i, e};
}

QLineEdit* champRecherche(QWidget* parent, const QString& indication) {
  auto* champ = new QLineEdit(parent);
  champ->setObjectName(QStringLiteral("recherche"));
  champ->setPlaceholderText(indication);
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
        QWidget* b = lb->parentWidget();
        auto* textes = new QVBoxLayout;
        textes->setSpacing(0);
        auto* t = libelle::simple(titre, b, nullptr, QStringLiteral("titre"));
        QFont f = t->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        t->setFont(f);
        textes->addWidget(t);
        *sousTitre = libelle::simple(QString(), b, nullptr, QStringLiteral("sousTitre"));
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
  pile->addWidget(attente);
  return pile;
}

Liste liste(QWidget* ecran, const std::function<QWidget*(QWidget* porteur)>& vide,
            Qt::Alignment placementVide) {
  Liste l{};
  l.pile = pileAttente(ecran);
  l.defile = new QScrollArea(l.pile);
  l.defile->setObjectName(QStringLiteral("defilement"));
  l.defile->setWidgetResizable(true);
  l.defile->setFrameShape(QFrame::NoFrame);
  auto* porteur = new QWidget(l.defile);
  porteur->setProperty("role", "transparent");
  auto* lp = new QVBoxLayout(porteur);
  lp->setContentsMargins(16, 12, 16, 90);
  lp->setSpacing(10);
  l.cartes = new QVBoxLayout;
  l.cartes->setSpacing(10);
  lp->addLayout(l.cartes);
  l.vide = vide(porteur);
  lp->addWidget(l.vide, 0, placementVide);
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
  while (QLayoutItem* it = cartes->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete it;
  }
}

void montrer(const Liste& l, bool aucune, bool occupe) {
  l.vide->setVisible(aucune);
  l.pile->setCurrentIndex(occupe ? 0 : 1);
}

void remplir(const Liste& l, const Rows& lignes, const std::function<QWidget*(const Row&)>& carte,
             bool occupe) {
  vider(l.cartes);
  for (const Row& r : lignes) l.cartes->addWidget(carte(r));
  montrer(l, lignes.isEmpty(), occupe);
}

void placerAjouter(QWidget* ajouter, const QWidget* ecran, int marge) {
  ajouter->setGeometry(ecran->width() - 52 - marge, ecran->height() - 52 - marge, 52, 52);
  ajouter->raise();
}

}  // namespace cadreRegistre
