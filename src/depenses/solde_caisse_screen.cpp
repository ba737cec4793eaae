/*
 * Lists the branch's cash balances as cards and lets the user delete one after a confirmation.
 * `_fetchSoldes` sets the busy flag, reads the rows and hands them to `montrer`, which picks the
 * visible page and rebuilds the cards. A deletion changes the row's status and then reloads, so
 * the list on screen comes from the database and is not edited in place. The branch identifiers
 * are read once, at construction.
 */
#include "depenses/solde_caisse_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "depenses/approvision_caisse.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/elements_depenses.h"
#include "ui/bouton.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"

namespace ed = elementsDepenses;

namespace soldeCaisseScreen {
namespace {

// Live means status "0". `_updateStatus` writes "1", which is what takes a row out of this result
// without removing it from the table.
Rows soldesVivants(const QString& idm, const QString& idsuc) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM solde_caisse WHERE idm = ? AND id_suc = ? AND status = ? ORDER BY "
                     "date_operation DESC"),
      {idm, idsuc, QStringLiteral("0")});
}
}  // namespace
}  // namespace soldeCaisseScreen

SoldeCaisseScreen::SoldeCaisseScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SoldeCaisseScreen"));
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idsuc = p.texte(QStringLiteral("idsuc"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QWidget* barre = ed::barre(this, QStringLiteral("Historique des Soldes Caisse"), nullptr, &droite);
  racine->addWidget(barre);
  // This screen took the place of the cash entries: back goes to the screen that had opened them.
  const auto retour = [this] {
    if (auto* n = Navigateur::de(this)) n->back();
  };
  connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, this, retour);

  // `montrer` addresses the pages by position, so the order of insertion matters: 0 is the list, 1
  // the waiting page, 2 the "nothing found" text.
  _pile = new QStackedWidget(this);
  QWidget* defile =
      ecranDepenses::listeDefilante(_pile, QStringLiteral("listeSoldes"), QMargins(16, 12, 16, 12), &_liste);
  _pile->addWidget(defile);
  ecranDepenses::ajouterAttente(_pile);
  auto* vide = libelle::simple(QStringLiteral("Aucun enregistrement trouvé"), _pile, "discret");
  vide->setObjectName(QStringLiteral("vide"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  _pile->setCurrentIndex(1);
  racine->addWidget(_pile, 1);

  clavier::premierFocus(this, defile);
  clavier::retour(this, retour);
  _fetchSoldes();
  // Registers the same reload for the `solde_caisse` table, so the list can be refreshed without
  // the user doing anything.
  suiviReception::suivre(this, {QStringLiteral("solde_caisse")}, [this] { return _fetchSoldes(); });
}

// Shows the waiting page at once, then loads in a coroutine. The lambda captures nothing and
// receives the screen as a QPointer parameter, which the frame keeps after the closure is gone.
void SoldeCaisseScreen::_fetchSoldes() {
  _occupe = true;
  montrer();
  lancerTache(
      [](QPointer<SoldeCaisseScreen> self) -> QCoro::Task<> {
        Rows r;
        try {
          // The database is awaited before the synchronous query. The screen may have been closed
          // meanwhile, hence the test before its members are read.
          co_await DatabaseService::instance().database();
          if (!self) co_return;
          r = soldeCaisseScreen::soldesVivants(self->_idm, self->_idsuc);
        } catch (const std::exception& e) {
          // After a failure `r` is still empty: the message goes to the log, and the steps below
          // clear the busy flag and show the empty page.
          qWarning().noquote() << QStringLiteral("Erreur chargement soldes: ") + texteErreur(e);
        }
        if (!self) co_return;
        self->_soldes = std::move(r);
        self->_occupe = false;
        self->montrer();
        // Emitted last, so a listener finds the rows, the flag and the cards already up to date;
        // it is also emitted after a failed read.
        Q_EMIT self->listeChargee();
      }(this),
      QStringLiteral("_fetchSoldes"));
}

void SoldeCaisseScreen::_updateStatus(qint64 id) {
  // Must stay a named local: it lives until the function returns, so the update runs inside its
  // scope.
  const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
  DatabaseService::instance().update(
      QStringLiteral("solde_caisse"),
      {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("id = ?"), {id});
}

// The pointer is tested after the dialog because the screen can close while the question is open.
// A failed update is reported and ends here, leaving the list as it was; only a successful one
// reloads.
QCoro::Task<> SoldeCaisseScreen::demanderConfirmationSuppression(qint64 id) {
  QPointer<SoldeCaisseScreen> self(this);
  const bool oui =
      co_await ed::confirmer(this, QStringLiteral("Confirmation"),
                             QStringLiteral("Voulez-vous vraiment supprimer cet enregistrement?"),
                             QStringLiteral("Confirmer"), true);
  if (!self || !oui) co_return;
  try {
    _updateStatus(id);
  } catch (const std::exception& e) {
    ed::erreur(this, QStringLiteral("Erreur: ") + texteErreur(e));
    co_return;
  }
  ed::info(this, QStringLiteral("Enregistrement supprimé"));
  _fetchSoldes();
}

// The card is created without a parent and gets one when `montrer` adds it to the list's layout.
QWidget* SoldeCaisseScreen::carte(const Row& r) {
  auto* c = carte::cadre(nullptr, QStringLiteral("carteSolde"));
  auto* g = new QGridLayout(c);
  g->setContentsMargins(14, 10, 14, 10);
  auto* montant = libelle::simple(approvisionCaisse::montantBrut(r.value(QStringLiteral("montant"))) +
                                      QLatin1Char(' ') + enTexte::champ(r, "devise"),
                                  c, "lien");
  montant->setObjectName(QStringLiteral("montant"));
  QFont f = montant->font();
  f.setBold(true);
  f.setPointSizeF(14);
  montant->setFont(f);
  g->addWidget(montant, 0, 0);
  g->addWidget(libelle::simple(enTexte::champ(r, "date_operation"), c, "discret"), 0, 1, Qt::AlignRight);
  g->addWidget(libelle::simple(QStringLiteral("Caissier: ") + enTexte::champ(r, "caisse"), c), 1, 0);
  g->addWidget(libelle::simple(QStringLiteral("N° Bon: ") + enTexte::champ(r, "iu"), c), 2, 0);
  auto* suppr = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), c,
                              QStringLiteral("supprimer"), "danger");
  suppr->setAccessibleName(QStringLiteral("Supprimer"));
  // Starts at row 1 and spans two rows, which centres the button beside the cashier and voucher
  // lines.
  g->addWidget(suppr, 1, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
  g->setColumnStretch(0, 1);
  // The id is copied out because `r` refers to an element of `_soldes`, which the next load
  // replaces while the button's closure may still exist.
  const qint64 id = r.value(QStringLiteral("id")).toLongLong();
  connect(suppr, &QToolButton::clicked, this, [this, id] {
    lancerTache(demanderConfirmationSuppression(id), QStringLiteral("Suppression solde"));
  });
  return c;
}

// Busy wins over empty: during a load page 1 shows even if `_soldes` still holds the previous
// rows. Once loaded, no rows gives page 2 and three rows give page 0 with three cards.
void SoldeCaisseScreen::montrer() {
  _pile->setCurrentIndex(_occupe ? 1 : _soldes.isEmpty() ? 2 : 0);
  // Emptied before the busy test, so the old cards and their delete buttons are gone while a
  // reload runs.
  cadreRegistre::vider(_liste);
  if (_occupe) return;
  for (const Row& r : _soldes) _liste->addWidget(carte(r));
  // The stretch after the last card takes the spare height and keeps the cards at the top.
  _liste->addStretch();
}
