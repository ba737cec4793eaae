/*
 * Holds what parking screens share: the title bar with its branch line, the reload and add
 * buttons, and the loading, deleting and saving steps. A screen builds its widgets and then calls
 * finir, which draws and starts the first load. Writes passed to supprimerApres or enregistrerPuis
 * lead to recharger when they succeed and to an error message when they fail.
 */
#include "secteurs/parking/ecran_parking.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "secteurs/parking/elements_parking.h"
#include "tresorerie/elements_tresorerie.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/bouton_occupe.h"
#include "ui/cadre_registre.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/disposition.h"

EcranParking::EcranParking(const QString& titre, QString tache, QWidget* parent, QString nomSuc)
    : QWidget(parent), _nomSuc(std::move(nomSuc)), _tache(std::move(tache)) {
  _service.refresh();
  _idSuc = _service.idSuc();
  _racine = disposition::colonne(this, {}, 0);
  _barre = elementsParking::barre(this, titre, &_ligneSuc);
  elementsParking::montrerSuccursale(_ligneSuc, _idSuc, _nomSuc, _service.isAdmin());
  connect(_ligneSuc, &QToolButton::clicked, this, [this] {
    if (_service.isAdmin()) lancerTache(_chooseSuccursale(), _tache);
  });
}

// rang is the button's position in the bar's layout, which has to be a QHBoxLayout for the cast.
QToolButton* EcranParking::boutonRecharger(const QString& nom, const QString& bulle, int rang) {
  auto* b = bouton::outil(QStringLiteral("⟳"), bulle, _barre, nom);
  b->setAccessibleName(bulle);
  b->setAutoRaise(true);
  connect(b, &QToolButton::clicked, this, [this] { lancerTache(recharger(), _tache); });
  qobject_cast<QHBoxLayout*>(_barre->layout())->insertWidget(rang, b);
  return b;
}

// Call it last, once the widgets that _afficher fills exist, because it draws and loads straight
// away.
void EcranParking::finir(const QString& ajout, std::function<QCoro::Task<>()> ouvrir) {
  auto* ajouter = creerBoutonAjouter(this, ajout);
  connect(ajouter, &QPushButton::clicked, this, [this, ouvrir] { lancerTache(ouvrir(), _tache); });
  _ajouter = ajouter;
  clavier::retour(this);
  clavier::premierFocus(this, ajouter);
  _afficher();
  lancerTache(recharger(), _tache);
}

void EcranParking::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The add button is set only by finir, and a resize may come before that.
  if (_ajouter) cadreRegistre::placerAjouter(_ajouter, this, 20);
  if (!_loading) _afficher();
}

// cible must live as long as the screen, as a member does: it is written only after self is
// checked.
QCoro::Task<> EcranParking::charger(std::function<QCoro::Task<Rows>()> lire, Rows* cible) {
  QPointer<EcranParking> self(this);
  const int demande = ++_demande;
  _loading = true;
  _afficher();
  try {
    Rows lignes = co_await lire();
    // With two loads running, the first finds 1 against 2 and drops its rows, leaving _loading to
    // the second.
    if (!self || demande != _demande) co_return;
    *cible = std::move(lignes);
  } catch (const std::exception& e) {
    if (!self || demande != _demande) co_return;
    // The rows already in cible stay as they were and are shown again below.
    elementsParking::message(this, QStringLiteral("Erreur de chargement : ") + texteErreur(e), true);
  }
  _loading = false;
  _afficher();
}

QCoro::Task<> EcranParking::_chooseSuccursale() {
  QPointer<EcranParking> self(this);
  const auto choix = co_await montrerChoixSuccursale(QPointer<QWidget>(this), &DatabaseService::instance(),
                                                     _service.idm(), _service.online());
  // Closing the choice without picking keeps the current branch and its rows.
  if (!self || !choix) co_return;
  _idSuc = choix->id;
  _nomSuc = choix->nom;
  elementsParking::montrerSuccursale(_ligneSuc, _idSuc, _nomSuc, _service.isAdmin());
  co_await recharger();
}

QCoro::Task<> EcranParking::supprimerApres(QString question, std::function<QCoro::Task<>()> supprimer,
                                           QString erreur) {
  QPointer<EcranParking> self(this);
  const bool oui = co_await elementsTreso::confirmer(this, QStringLiteral("confirmationSuppression"),
                                                     QStringLiteral("Confirmation"), question,
                                                     QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  try {
    co_await supprimer();
  } catch (const std::exception& e) {
    if (self) elementsParking::message(this, erreur + texteErreur(e), true);
    co_return;
  }
  // The list is read again only after a successful deletion.
  if (self) co_await recharger();
}

QCoro::Task<> EcranParking::enregistrerPuis(QPointer<QWidget> feuille, QString bouton,
                                            std::function<QCoro::Task<>()> ecrire) {
  QPointer<EcranParking> self(this);
  try {
    co_await ecrire();
  } catch (const std::exception& e) {
    // On failure the sheet stays open and its button is released, so the user can try again.
    // feuille may already be gone, hence the QPointer.
    if (feuille)
      if (auto* b = feuille->findChild<BoutonOccupe*>(bouton)) b->setOccupe(false);
    if (self) elementsParking::message(this, QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (auto* d = qobject_cast<QDialog*>(feuille.data())) d->accept();
  if (self) co_await recharger();
}
