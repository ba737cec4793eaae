// The history of the bank home: period dialog, list sheet, deletion and reprint.
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/banque_coop/accueil_banque_coop.h"
#include "secteurs/banque_coop/envoi_coopec.h"
#include "secteurs/banque_coop/feuille_coopec.h"
#include "secteurs/banque_coop/operations_coopec.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/voile.h"

namespace historiqueCoopec {
namespace {
// The callers wait on dialogs, the database and the sending, so the screen may be gone or hidden
// by the time there is something to say. The text is then dropped silently.
void message(const QPointer<QWidget>& ecran, const QString& texte) {
  if (ecran && ecran->isVisible()) BarreMessage::montrer(ecran, texte, 4000);
}

QLabel* label(const QString& t, QWidget* parent) {
  auto* l = libelle::simple(t, parent);
  return l;
}

// The index only feeds the object name, so the first row becomes "operation_0". Both buttons use
// the card as the context of their connections, which ends them with the card.
QWidget* carteOperation(const Row& o, int i, QWidget* parent, const AccueilBanqueCoop& accueil) {
  auto* carte = carte::cadre(parent, QStringLiteral("operation_%1").arg(i));
  auto* l = disposition::colonne(carte, {14, 10, 14, 10});
  auto* haut = new QHBoxLayout;
  const QString libelle = o.value(QStringLiteral("libelle")).toString();
  auto* titre = historiqueCoopec::label(libelle.isEmpty() ? QStringLiteral("Opération") : libelle, carte);
  titre->setObjectName(QStringLiteral("libelle"));
  titre->setStyleSheet(QStringLiteral("font-weight: bold;"));
  // The stretch gives the title the spare width, and this minimum keeps a piece of it visible
  // beside the chip in a narrow window.
  titre->setMinimumWidth(40);
  haut->addWidget(titre, 1);
  const QString op = o.value(QStringLiteral("operation")).toString();
  auto* puce = historiqueCoopec::label(op, carte);
  puce->setObjectName(QStringLiteral("puce"));
  // The comparison is exact: "depot" is green, "retrait" is red, and whatever else the column
  // holds, an empty value included, gets the blue.
  const char* fond = op == QLatin1String("depot")     ? "#2E7D32"
                     : op == QLatin1String("retrait") ? "#D32F2F"
                                                      : "#1565C0";
  puce->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 9px; padding: 2px 10px;")
                          .arg(QString::fromLatin1(fond)));
  haut->addWidget(puce);
  l->addLayout(haut);
  // A null column reads as an empty string, so a missing and an empty member number both show
  // "N/A".
  const QString idmemb = o.value(QStringLiteral("idmemb")).toString();
  auto* membre = historiqueCoopec::label(
      QStringLiteral("👤 ID Membre: ") + (idmemb.isEmpty() ? QStringLiteral("N/A") : idmemb), carte);
  membre->setObjectName(QStringLiteral("membre"));
  l->addWidget(membre);
  l->addWidget(historiqueCoopec::label(
      QStringLiteral("📅 ") + operationsCoopec::dateHeure(o.value(QStringLiteral("date_operation"))), carte));
  auto* bas = new QHBoxLayout;
  auto* montant = historiqueCoopec::label(
      QStringLiteral("Montant: ") + montants::formatMontant(lecteurNombre::champ(o, "montant"),
                                                            o.value(QStringLiteral("devise")).toString()),
      carte);
  montant->setObjectName(QStringLiteral("montant"));
  montant->setStyleSheet(QStringLiteral("font-weight: bold;"));
  bas->addWidget(montant, 1);
  auto* imprimer = bouton::simple(QStringLiteral("🖨"), carte, "secondaire", QStringLiteral("reimprimer"));
  imprimer->setToolTip(QStringLiteral("Réimprimer"));
  QPointer<QWidget> ecran = accueil.ecran;
  // The row is captured by value because the list it comes from belongs to
  // afficherListeOperations, which has finished long before a click. The screen is held through a
  // QPointer and tested at the click.
  QObject::connect(imprimer, &QPushButton::clicked, carte, [ecran, o] {
    if (ecran) banqueCoop::reimprimerOperation(ecran, o);
  });
  auto* supprimer = bouton::simple(QStringLiteral("🗑"), carte, "danger", QStringLiteral("supprimer"));
  supprimer->setToolTip(QStringLiteral("Supprimer"));
  // confirmerSuppression takes both arguments by value, so its coroutine frame keeps its own
  // copies while the dialog waits, whatever happens to this card.
  QObject::connect(supprimer, &QPushButton::clicked, carte, [accueil, o] {
    lancerTache(banqueCoop::confirmerSuppression(accueil, o), QStringLiteral("suppression coopec"));
  });
  bas->addWidget(imprimer);
  bas->addWidget(supprimer);
  l->addLayout(bas);
  return carte;
}
}  // namespace
}  // namespace historiqueCoopec

namespace banqueCoop {
QCoro::Task<> showHistoriqueModal(AccueilBanqueCoop accueil) {
  if (!accueil.ecran) co_return;
  // One reading of the clock serves both default days and the upper limit of the pickers, so they
  // agree even when midnight passes while the dialog is being built.
  const QDateTime maintenant = horloge::maintenant();
  // 604800 seconds are seven days: opened at noon on 15 March, the dialog proposes 8 March to 15
  // March. The dates are shared pointers because the date buttons write the picked day into them
  // and this coroutine reads it after the dialog has closed.
  auto debut = std::make_shared<QDate>(maintenant.addSecs(-604800).date());
  auto fin = std::make_shared<QDate>(maintenant.date());
  QVBoxLayout* l = nullptr;
  QDialog* d = feuilleCoopec::dialogue(accueil.ecran, "historiqueOperations",
                                       QStringLiteral("Historique des opérations"), &l);
  l->addWidget(feuilleCoopec::ligneDate(d, "dateDebut", debut, maintenant.date()));
  l->addWidget(feuilleCoopec::ligneDate(d, "dateFin", fin, maintenant.date()));
  QPushButton* afficher =
      feuilleCoopec::boutonsAnnulerEt(d, l, QStringLiteral("Afficher"), "afficher", "primaire");
  clavier::actionPrincipale(d, afficher);
  // A tap outside does not close it: only its buttons and Escape do.
  const int code = co_await dialogueDate::attendre(d);
  // The screen is tested a second time because it may have been destroyed while the dialog was
  // open.
  if (code == QDialog::Accepted && accueil.ecran) co_await afficherListeOperations(accueil, *debut, *fin);
}

QCoro::Task<> afficherListeOperations(AccueilBanqueCoop accueil, QDate debut, QDate fin) {
  auto& p = PreferencesStore::instance();
  Executor* db = co_await DatabaseService::instance().database();
  // Opening the database can suspend, so the screen is tested again before its window is used as a
  // parent.
  if (!accueil.ecran) co_return;
  const Rows rows = operationsCoopec::operationsPeriode(*db, debut, fin, p.texte(QStringLiteral("idm")),
                                                        p.texte(QStringLiteral("idsuc")));
  // An empty period gives a message on the screen and no sheet at all.
  if (rows.isEmpty()) {
    historiqueCoopec::message(accueil.ecran, QStringLiteral("Aucune opération sur cette période."));
    co_return;
  }
  auto* d = new QDialog(accueil.ecran->window());
  QVBoxLayout* l = feuilleCoopec::preparer(d, "listeOperations");
  auto* titre = historiqueCoopec::label(QStringLiteral("Liste des opérations"), d);
  titre->setProperty("role", "titre");
  l->addWidget(titre);
  auto* defile = defilement::zone(d);
  auto* contenu = new QWidget(defile);
  auto* cartes = new QVBoxLayout(contenu);
  cartes->setSpacing(8);
  for (int i = 0; i < rows.size(); ++i)
    cartes->addWidget(historiqueCoopec::carteOperation(rows.at(i), i, contenu, accueil));
  // The stretch takes the height left over, so a short list stays at the top instead of spreading
  // its cards out.
  cartes->addStretch(1);
  defile->setWidget(contenu);
  l->addWidget(defile, 1);
  clavier::retour(d);
  // The sheet takes nine tenths of the window's height, 720 pixels in a window of 800, however
  // many cards it holds.
  feuilleCoopec::placer(d, 0.9);
  poserVoile(d);
  // open() returns at once, so this coroutine and its local rows end here while the sheet stays
  // up. The cards must therefore own all that their buttons use.
  d->open();
}

QCoro::Task<> confirmerSuppression(AccueilBanqueCoop accueil, Row operation) {
  if (!accueil.ecran) co_return;
  QVBoxLayout* l = nullptr;
  QDialog* d = feuilleCoopec::dialogue(accueil.ecran, "confirmerSuppression",
                                       QStringLiteral("Confirmer la suppression"), &l);
  l->addWidget(
      historiqueCoopec::label(QStringLiteral("Voulez-vous vraiment supprimer cette opération ?"), d));
  feuilleCoopec::boutonsAnnulerEt(d, l, QStringLiteral("Supprimer"), "supprimer", "danger");
  // The button is looked up by its object name, so this has to come after boutonsAnnulerEt has
  // created it. Starting on the cancel button means that deleting takes a deliberate move.
  clavier::premierFocus(d, d->findChild<QPushButton*>(QStringLiteral("annuler")));
  const int code = co_await dialogueDate::attendre(d);
  // The screen is not tested here: a confirmed deletion goes ahead even if the screen has closed,
  // and message ignores a missing one.
  if (code == QDialog::Accepted) co_await supprimerOperation(accueil, operation);
}

QCoro::Task<> supprimerOperation(AccueilBanqueCoop accueil, Row operation) {
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString role = p.texte(QStringLiteral("role"));
  const QString idtrans = operation.value(QStringLiteral("idtrans")).toString();
  // The transaction number is the key for both the deletion and the sending, so a row without one
  // is left alone, with no message.
  if (idtrans.isEmpty()) co_return;
  // The match is exact and case-sensitive: "admin" is refused like any other role.
  if (role != QLatin1String("Admin")) {
    historiqueCoopec::message(accueil.ecran, QStringLiteral("Vous n'êtes pas autorisés à supprimer."));
    co_return;
  }
  try {
    // The result is not used. The wait is there so that the database is ready for the synchronous
    // transaction that follows.
    co_await DatabaseService::instance().database();
    // The operation and its lines together: a live pair under a deleted operation unbalances the journal.
    DatabaseService::instance().transaction(
        [&](Executor& db) { operationsCoopec::supprimer(db, idtrans, idm); });
    // This runs after the transaction, so what is sent is the deleted state. An exception from
    // here on does not bring the operation back.
    co_await envoiCoopec::envoyerTransaction(accueil.ecran, idtrans, accueil.messageEnvoi);
    // The refresh is an optional callback and comes before the message, so the home is up to date
    // when success is announced.
    if (accueil.rafraichir) co_await accueil.rafraichir();
    historiqueCoopec::message(accueil.ecran, QStringLiteral("Opération supprimée avec succès"));
  } catch (const std::exception& e) {
    historiqueCoopec::message(accueil.ecran,
                              QStringLiteral("Erreur lors de la suppression: ") + texteErreur(e));
  }
}

void reimprimerOperation(QWidget* ecran, const Row& operation) {
  // The lambda captures nothing and takes its data as parameters, because a coroutine copies its
  // parameters into its frame. Captures would live in the temporary lambda, which is gone once
  // this statement ends, while the task may still be waiting for the database.
  lancerTache(
      [](QPointer<QWidget> page, Row o) -> QCoro::Task<> {
        Executor* db = co_await DatabaseService::instance().database();
        if (!page) co_return;
        // Without a navigator around the page nothing happens. The flag passed beside the rebuilt
        // transaction makes the receipt screen show its duplicate mark.
        if (auto* nav = Navigateur::de(page))
          nav->push(QStringLiteral("ImpressionCoopecScreen"),
                    {{QStringLiteral("transaction"), operationsCoopec::transactionDuplicata(*db, o)},
                     {QStringLiteral("estDuplicata"), true}});
      }(ecran, operation),
      QStringLiteral("duplicata coopec"));
}

QCoro::Task<> alOuvertureAccueil() { co_await envoiCoopec::renvoyerEnAttente(); }
}  // namespace banqueCoop
