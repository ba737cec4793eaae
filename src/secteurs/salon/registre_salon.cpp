/*
 * Builds the common frame of a salon register and runs its waiting actions, while a subclass
 * supplies the rows and the database writes. The constructor wires the search, the add button and
 * the menu to virtual methods. Import and export both pass through echanger, which marks the
 * register busy and redraws it around the wait; a deletion first waits for the dialog's answer.
 * After either wait the widget may be gone, so a QPointer is tested before any member is used.
 */
#include "secteurs/salon/registre_salon.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/erreur.h"
#include "core/preference.h"
#include "core/taches.h"
#include "secteurs/salon/cadre_salon.h"
#include "secteurs/salon/echange_salon.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/disposition.h"
#include "ui/police.h"

// Nothing is loaded or drawn here: recharger, filtrer, ajouter and dessiner are pure virtual and
// have no body until the subclass is built. The lambdas reach them later, from a signal.
RegistreSalon::RegistreSalon(Forme forme, QWidget* parent) : QWidget(parent), _forme(std::move(forme)) {
  auto* racine = disposition::colonne(this, {}, 0);
  QMenu* menu = nullptr;
  // Fills _succursale and menu through their addresses, so it must run before echanges uses the
  // menu and before the branch name is set.
  racine->addWidget(cadreRegistre::barreTitre(this, _forme.titre, &_succursale, &menu));
  cadreRegistre::echanges(
      menu, _forme.pluriel, this, [this] { lancerTache(importer(), _forme.tache); },
      [this] { lancerTache(exporter(), _forme.tache); });
  auto* zone = new QWidget(this);
  auto* lz = disposition::colonne(zone, {16, 10, 16, 0});
  _recherche = cadreRegistre::champRecherche(zone, _forme.indication);
  lz->addWidget(_recherche);
  racine->addWidget(zone);
  _liste = cadreRegistre::liste(this, _forme.vide, _forme.nomVide);
  racine->addWidget(_liste.pile, 1);
  // Kept out of the layout; resizeEvent places it over the register at each new size.
  _ajouter = creerBoutonAjouter(this, _forme.ajout);
  connect(_ajouter, &QPushButton::clicked, this, [this] { ajouter(); });
  connect(_recherche, &QLineEdit::textChanged, this, [this] { filtrer(); });
  _succursale->setText(preference::nomSuccursale());
}

void RegistreSalon::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
}

bool RegistreSalon::essayer(const std::function<void()>& f) const {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    qWarning().noquote() << _forme.erreur + texteErreur(e);
    return false;
  }
}

void RegistreSalon::dessinerCartes(const Rows& lignes, const std::function<QWidget*(const Row&)>& carte) {
  cadreRegistre::remplir(_liste, lignes, carte, _occupe);
}

QLabel* RegistreSalon::nomCarte(const QString& nom, QWidget* carte) {
  auto* l = cadreSalon::libelle(nom, nullptr, carte);
  police::gras(l);
  return l;
}

QPushButton* RegistreSalon::boutonSupprimer(QWidget* carte, std::function<QCoro::Task<>()> demande) {
  auto* b = bouton::simple(QStringLiteral("🗑"), carte, "danger", QStringLiteral("supprimer"));
  b->setToolTip(QStringLiteral("Supprimer"));
  b->setFixedSize(36, 36);
  connect(b, &QPushButton::clicked, this, [this, demande] { lancerTache(demande(), _forme.tache); });
  return b;
}

QCoro::Task<> RegistreSalon::confirmerSuppression(std::function<void()> supprimer) {
  QPointer<RegistreSalon> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("confirmationSuppression"), QStringLiteral("Confirmation"),
      _forme.questionSuppression, QStringLiteral("Annuler"), QStringLiteral("Supprimer"), "danger");
  if (oui && self) supprimer();
}

void RegistreSalon::setOccupe(bool oui) {
  _occupe = oui;
  dessiner();
}

QCoro::Task<> RegistreSalon::exporter() { return echanger(_forme.exporter, false); }
QCoro::Task<> RegistreSalon::importer() { return echanger(_forme.importer, true); }

// `echange` is taken by value so that the coroutine keeps its own copy while it is suspended.
QCoro::Task<> RegistreSalon::echanger(Echange echange, bool recharge) {
  QPointer<RegistreSalon> self(this);
  setOccupe(true);
  const echangeSalon::Issue r = co_await echange();
  if (!self) co_return;
  setOccupe(false);
  // An import reloads even when it failed, so rows merged before the failure appear; an export
  // changes no row to show.
  if (recharge) recharger();
  cadreSalon::message(this, r.message, !r.succes);
}
