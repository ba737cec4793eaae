/*
 * Runs the background work and notices that go with opening a home screen. Steps that need no
 * visible screen start first; then control returns to the event loop once, and the email check and
 * stock offer follow only if the screen is still showing. The longer steps are launched as
 * separate tasks, so none holds up the next while it waits. A step supplied through setEtapes
 * replaces its default, and a process-wide flag limits the stock offer to one showing until it is
 * reset.
 */
#include "accueil/dashboard_entry_hook.h"

#include <qcoro/qcorotimer.h>
#include <QTimer>
#include <QWidget>

#include "accueil/dialogue_texte.h"
#include "auth/email_verification_dialog.h"
#include "core/options_tenant.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "succursales/antivol_service.h"
#include "succursales/position_poste_service.h"
#include "sync/auto_sync_service.h"
#include "sync/stock_reconciliation_service.h"
#include "ui/navigateur.h"

namespace {
DashboardEntryHook::Etapes etapesHook;
// Lives as long as the process and is shared by every home screen, so reopening the home does not
// repeat the offer. It is not saved, so a restart clears it.
bool offreEcartsFaite = false;

// The QPointer becomes null when its widget is destroyed, so the null test must come before
// isVisible. A hidden screen counts as gone too.
bool ecranMontre(const QPointer<QWidget>& ecran) { return ecran && ecran->isVisible(); }

QCoro::Task<> rafraichirOptionsHook() { co_await OptionsTenant::rafraichir(); }

// The store is loaded at start; the home still yields once, as it would on a slow disk, so a
// screen closed meanwhile is seen as closed.
QCoro::Task<PreferencesStore*> obtenirPreferencesHook() {
  // The timer must be running before the await: QCoro suspends only on an active timer. A zero
  // delay resumes on a later pass of the event loop.
  QTimer t;
  t.setSingleShot(true);
  t.start(0);
  co_await t;
  co_return &PreferencesStore::instance();
}
}  // namespace

void DashboardEntryHook::setEtapes(Etapes etapes) { etapesHook = std::move(etapes); }

void DashboardEntryHook::oublierOffreEcarts() { offreEcartsFaite = false; }

// The pointer is taken by value so the coroutine frame holds its own copy across suspensions. This
// catch does not cover what the launched tasks do after they suspend, which is why the two local
// ones carry their own try blocks.
QCoro::Task<> DashboardEntryHook::run(QPointer<QWidget> ecran) {
  try {
    if (etapesHook.synchro)
      etapesHook.synchro();
    else
      AutoSyncService::instance().kick();
    if (etapesHook.options)
      etapesHook.options();
    else
      lancerTache(rafraichirOptionsHook(), QStringLiteral("Options de l'entreprise"));
    if (etapesHook.positions)
      etapesHook.positions(ecran);
    else
      lancerTache(_positionDesPostes(ecran), QStringLiteral("Position des postes"));
    if (etapesHook.antivol)
      etapesHook.antivol();
    else
      AntivolService::instance().demarrer();

    co_await obtenirPreferencesHook();
    // The screen may have been closed or hidden during the yield, so what was known about it
    // before the await no longer holds.
    if (!ecranMontre(ecran)) co_return;

    if (etapesHook.email)
      etapesHook.email(ecran);
    else
      lancerTache(EmailVerificationDialog::verifier(ecran), QStringLiteral("Vérification de l'email"));
    if (!ecranMontre(ecran)) co_return;
    if (etapesHook.ecarts)
      etapesHook.ecarts(ecran);
    else
      lancerTache(_proposerEcartsStock(ecran), QStringLiteral("Écarts de stock"));
  } catch (const std::exception& e) {
    qWarning().noquote() << "DashboardEntryHook:" << e.what();
  }
}

QCoro::Task<> DashboardEntryHook::_positionDesPostes(QPointer<QWidget> ecran) {
  try {
    co_await PositionPosteService::instance().demarrer();
    auto& prefs = PreferencesStore::instance();
    // Without a stored email no notice is shown, though the position service has already been
    // started above. A missing role is not Admin, so such a user can still get the notice.
    if (prefs.getString(QStringLiteral("email")).value_or(QString()).isEmpty()) co_return;
    if (prefs.getString(QStringLiteral("role")).value_or(QString()) == QStringLiteral("Admin")) co_return;
    if (prefs.getString(QStringLiteral("geo_postes_avis_vu")).value_or(QString()) == QStringLiteral("oui"))
      co_return;
    if (!co_await PositionPosteService::actif()) co_return;
    // Stored before the dialog opens, so the notice does not depend on which way the user closes
    // it and later openings stop at the test above.
    prefs.setString(QStringLiteral("geo_postes_avis_vu"), QStringLiteral("oui"));
    if (!ecranMontre(ecran)) co_return;
    const QStringList bouton{QString::fromUtf8("J'ai compris")};
    co_await dialogueTexte(
        ecran, QStringLiteral("DialoguePositionPoste"), QStringLiteral("Position de ce poste"),
        QStringLiteral("Ce poste envoie sa position pendant que vous êtes connecté, toutes les cinq "
                       "minutes, pour que le propriétaire puisse situer ses points de vente.\n\nLa "
                       "position est approximative, rien n'est relevé quand l'application est fermée "
                       "ou la session terminée, et seul le propriétaire peut la consulter."),
        bouton);
  } catch (const std::exception& e) {
    qWarning().noquote() << "_positionDesPostes:" << e.what();
  }
}

QCoro::Task<> DashboardEntryHook::_proposerEcartsStock(QPointer<QWidget> ecran) {
  try {
    if (offreEcartsFaite) co_return;
    const auto& prefs = PreferencesStore::instance();
    // A missing preference reads as "non", so the offer goes ahead unless online-only mode was
    // explicitly set to "oui".
    if (prefs.getString(QStringLiteral("internet_only")).value_or(QStringLiteral("non")) ==
        QStringLiteral("oui"))
      co_return;
    if (prefs.getString(QStringLiteral("role")).value_or(QString()) != QStringLiteral("Admin")) co_return;
    const int n = co_await StockReconciliationService::rafraichirCompteur();
    // The flag is tested again because another opening may have made the offer while this one
    // awaited the count. With n = 0 the flag stays false, so a later opening counts again.
    if (n < 1 || !ecranMontre(ecran) || offreEcartsFaite) co_return;
    // Set before the dialog is awaited; otherwise a second run could pass the test above while the
    // first dialog is still open.
    offreEcartsFaite = true;
    const QStringList boutons{QString::fromUtf8("Plus tard"), QString::fromUtf8("Voir les écarts")};
    const int choix = co_await dialogueTexte(
        ecran, QStringLiteral("DialogueEcartsStock"), QStringLiteral("Écarts de stock à vérifier"),
        QStringLiteral("Après la mise à jour, le journal de cet appareil a été complété avec ce qui "
                       "manquait sur le serveur et le stock a été recalculé. ") +
            QString::number(n) +
            QStringLiteral(" produit(s) ont encore une quantité différente de celle du serveur.\n\n"
                           "Tant que vous ne décidez rien, cet appareil garde son calcul. Dans la "
                           "liste, « Garder mon calcul » impose votre quantité au serveur et à vos "
                           "autres appareils ; « Prendre le serveur » aligne seulement cet appareil. "
                           "Voulez-vous voir la liste ?"),
        boutons);
    // The result is an index into boutons: 0 is "Plus tard", 1 is "Voir les écarts". The screen is
    // tested again because it may have gone while the dialog was open.
    if (choix == 1 && ecranMontre(ecran))
      if (auto* nav = Navigateur::de(ecran)) nav->push(QStringLiteral("StockEcartsScreen"));
  } catch (const std::exception& e) {
    qWarning().noquote() << "_proposerEcartsStock:" << e.what();
  }
}
