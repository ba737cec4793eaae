#include "secteurs/salon/page_periode_salon.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/horloge.h"
#include "core/preference.h"
#include "core/taches.h"
#include "ui/bouton.h"
#include "ui/cadre_registre.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"

PagePeriodeSalon::PagePeriodeSalon(const Forme& forme, QWidget* parent) : QWidget(parent) {
  setObjectName(forme.nom);
  const QDate j = horloge::maintenant().date();
  _debut = QDate(j.year(), j.month(), 1);
  _fin = j;
  auto* racine = disposition::colonne(this, {}, 0);
  _barre = cadreRegistre::barreTitre(this, forme.titre, &_succursale, &_menu);
  racine->addWidget(_barre);
  _succursale->setText(preference::nomSuccursale());
  const QString tache = forme.tache;
  _menu->addAction(QStringLiteral("Filtrer les données"), this,
                   [this, tache] { lancerTache(choisirPlageDates(), tache); });
  auto* defile = new QScrollArea(this);
  if (!forme.nomDefile.isEmpty()) defile->setObjectName(forme.nomDefile);
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget(defile);
  _corps = disposition::colonne(page, {16, 12, 16, 80}, 10);
  defile->setWidget(page);
  racine->addWidget(defile, 1);
  _filtre = bouton::simple(QStringLiteral("⏷"), this, {}, QStringLiteral("changerPeriode"));
  _filtre->setToolTip(QStringLiteral("Changer la période"));
  if (forme.flottant) _filtre->setProperty("role", "flottant");
  _filtre->setFixedSize(52, 52);
  connect(_filtre, &QPushButton::clicked, this, [this, tache] { lancerTache(choisirPlageDates(), tache); });
}

void PagePeriodeSalon::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_filtre, this);
}

void PagePeriodeSalon::setPeriode(const QDate& debut, const QDate& fin) {
  _debut = debut;
  _fin = fin;
  _loadData();
}

QCoro::Task<> PagePeriodeSalon::choisirPlageDates() {
  QPointer<PagePeriodeSalon> moi(this);
  const auto choix = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Choisir la période"),
                                                           QDate(2020, 1, 1), horloge::maintenant().date(),
                                                           QStringLiteral("OK"), {_debut, _fin});
  if (!moi || !choix) co_return;
  setPeriode(choix->first, choix->second);
}

QWidget* PagePeriodeSalon::viderCorps() {
  while (QLayoutItem* i = _corps->takeAt(0)) {
    delete i->widget();
    delete i;
  }
  return _corps->parentWidget();
}
