/*
 * Builds the register once around a stack of three views (empty text, cards, table) and leaves the
 * rows to the subclass. A load numbers itself, shows the ring, awaits `_lire`, then has
 * `_afficher` fill the views before the ring is lifted; a thrown error takes the ring's place
 * instead. A resize chooses the view again from the rows and the new width.
 */
#include "secteurs/hotel/registre_hotel.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/surface.h"

RegistreHotel::RegistreHotel(const Options& o, QWidget* parent) : QWidget(parent) {
  setObjectName(o.nom);
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(elementsHotel::barreOutil(this, o.titre, o.nomOutil, o.texteOutil, o.aideOutil, &_outil));

  _vues = new QStackedWidget;
  _vide = new QLabel(o.texteVide);
  _vide->setObjectName(QStringLiteral("texteVide"));
  _vide->setAlignment(Qt::AlignCenter);
  _vide->setProperty("role", "discret");
  _defileCartes = defilement::zone(nullptr, QStringLiteral("defileCartes"));
  _cartes = surface::fond(nullptr, "transparent");
  _listeCartes = disposition::colonne(_cartes, {12, 12, 12, 80}, 8);
  _defileCartes->setWidget(_cartes);
  _table = new QTableWidget(0, int(o.entetes.size()));
  _table->setObjectName(o.nomTable);
  _table->setHorizontalHeaderLabels(o.entetes);
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->verticalHeader()->setDefaultSectionSize(48);
  // Order matters: `_placerVue` picks the cards as index 1 and the table as index 2.
  _vues->addWidget(_vide);
  _vues->addWidget(_defileCartes);
  _vues->addWidget(_table);

  _pile = new elementsHotel::PileChargement(_vues, this);
  connect(_pile, &elementsHotel::PileChargement::reessayer, this,
          [this, tache = o.tache] { lancerTache(_load(), tache); });
  racine->addWidget(_pile, 1);
  _ajouter = elementsHotel::boutonFlottant(this, QStringLiteral("Ajouter"), QStringLiteral("boutonAjouter"));
  clavier::retour(this);
  clavier::premierFocus(this, _ajouter);
}

bool RegistreHotel::enTable() const { return _vues->currentWidget() == _table; }

QCoro::Task<> RegistreHotel::_load() {
  QPointer<RegistreHotel> self(this);
  // Taken before the wait, so a later load outdates this one: if load 2 starts while load 1 reads,
  // `_demande` is 2 and load 1 ends without touching the view.
  const int demande = ++_demande;
  _loading = true;
  _pile->chargement();
  try {
    const bool lu = co_await _lire(demande);
    // `self` comes before `_demande` in the test, since the member cannot be read once the screen
    // is gone.
    if (!lu || !self || demande != _demande) co_return;
    _loading = false;
    _afficher();
    _pile->contenu();
  } catch (const std::exception& e) {
    if (!self || demande != _demande) co_return;
    _loading = false;
    _pile->erreur(texteErreur(e));
  }
}

void RegistreHotel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _placerVue();
  elementsHotel::placer(_ajouter, this);
}

void RegistreHotel::_placerVue() {
  if (_sansLignes()) {
    _vues->setCurrentWidget(_vide);
    return;
  }
  // 820 pixels gives the table, 819 the cards.
  const bool table = width() >= kLargeurTable;
  _vues->setCurrentIndex(table ? 2 : 1);
  _remplirVue(table);
}
