#include "recus/pile_historique.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "recus/elements_historique.h"
#include "ui/anneau.h"
#include "ui/defilement.h"
#include "ui/surface.h"

namespace {
// Cards come in pages: a year of lines would be thousands of widgets.
constexpr int kCartesParPageHist = 60;
// A page is built a few cards per turn of the event loop: built at once, it held the UI for tens of ms.
constexpr int kCartesParTourHist = 4;
// On the card column's widget: which filling is current, so that a column emptied meanwhile stops the
// filling under way.
const char* const kRemplissageHist = "remplissageCartes";

int remplissageHist(const QWidget* contenu) { return contenu->property(kRemplissageHist).toInt(); }

void poserCartesHist(QVBoxLayout* cartes, QPushButton* plus, int debut, int fin, int total,
                     const std::function<QWidget*(int)>& carte) {
  QWidget* contenu = cartes->parentWidget();
  const int arret = std::min(fin, debut + kCartesParTourHist);
  // Before the link and the stretch, which end the column.
  for (int i = debut; i < arret; ++i)
    if (QWidget* w = carte(i)) cartes->insertWidget(cartes->count() - 2, w);
  if (arret >= fin) {
    plus->setVisible(fin < total);
    return;
  }
  const int remplissage = remplissageHist(contenu);
  QTimer::singleShot(0, contenu, [cartes, plus, arret, fin, total, carte, contenu, remplissage] {
    if (remplissageHist(contenu) == remplissage) poserCartesHist(cartes, plus, arret, fin, total, carte);
  });
}
}  // namespace

namespace pileHistorique {
QList<QPushButton*> puces(QWidget* ecran, QHBoxLayout* ligne, const QStringList& libelles,
                          const std::function<void(const QString&)>& choisir) {
  static const QStringList cles = {QStringLiteral("today"), QStringLiteral("week"), QStringLiteral("month"),
                                   QStringLiteral("year")};
  QList<QPushButton*> liste;
  for (qsizetype i = 0; i < cles.size(); ++i) {
    const QString cle = cles.at(i);
    QPushButton* p = elementsHistorique::puce(libelles.at(i), QStringLiteral("puce_") + cle, ecran);
    p->setProperty("cle", cle);
    QObject::connect(p, &QPushButton::clicked, ecran, [choisir, cle] { choisir(cle); });
    liste << p;
    ligne->addWidget(p);
  }
  return liste;
}

void ajouterAttente(QStackedWidget* pile) {
  auto* attente = new QWidget(pile);
  auto* la = new QVBoxLayout(attente);
  la->addStretch();
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  la->addStretch();
  pile->addWidget(attente);
}

void ajouterListe(QStackedWidget* pile, QVBoxLayout** cartes, QPushButton** plus) {
  auto* defile = defilement::zone(pile, QStringLiteral("liste"));
  auto* contenu = surface::fond(defile, "transparent");
  *cartes = new QVBoxLayout(contenu);
  (*cartes)->setContentsMargins(0, 4, 0, 12);
  (*cartes)->setSpacing(8);
  *plus = new QPushButton(QStringLiteral("Afficher plus"), contenu);
  (*plus)->setObjectName(QStringLiteral("afficherPlus"));
  (*plus)->setProperty("role", "lien");
  (*cartes)->addWidget(*plus, 0, Qt::AlignHCenter);
  (*cartes)->addStretch(1);
  defile->setWidget(contenu);
  pile->addWidget(defile);
}

bool remettre(QStackedWidget* pile, QVBoxLayout* cartes, bool chargement, bool vide) {
  QWidget* contenu = cartes->parentWidget();
  contenu->setProperty(kRemplissageHist, remplissageHist(contenu) + 1);
  // The link and the stretch stay.
  while (cartes->count() > 2) {
    QLayoutItem* item = cartes->takeAt(0);
    if (item->widget()) {
      item->widget()->hide();
      item->widget()->deleteLater();
    }
    delete item;
  }
  if (chargement) {
    pile->setCurrentIndex(0);
    return false;
  }
  pile->setCurrentIndex(vide ? 1 : 2);
  return true;
}

int ajouterPage(QVBoxLayout* cartes, QPushButton* plus, int montrees, int total,
                const std::function<QWidget*(int)>& carte) {
  const int fin = std::min(total, montrees + kCartesParPageHist);
  plus->hide();
  poserCartesHist(cartes, plus, montrees, fin, total, carte);
  return fin;
}
}  // namespace pileHistorique
