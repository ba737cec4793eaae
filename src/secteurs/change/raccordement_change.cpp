/*
 * Plugs the exchange sector into the shared parts of the application through callbacks and names.
 * It fills the cash desk interface with calls to CaisseChangeService, registers page factories and
 * a profile section, and installs the handler that copies received desk rules into the local
 * preferences. The lambdas given to those registries capture nothing, so they can outlive this
 * function.
 */
#include "secteurs/change/raccordement_change.h"

#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/recopies_reglages.h"
#include "core/serveur_client.h"
#include "depenses/caisse_especes.h"
#include "profil/sections_secteurs.h"
#include "secteurs/change/bureau_change_screen.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/change_reglages.h"
#include "secteurs/change/change_services_page.h"
#include "secteurs/change/dashboard_mobile_money.h"
#include "secteurs/change/impression_transaction_change.h"
#include "secteurs/change/section_change_mobile_money.h"
#include "secteurs/change/solde_caisse_change_page.h"
#include "ui/navigateur.h"

void raccorderChange() {
  CaisseEspeces caisse;
  caisse.solde = [](QString devise) { return CaisseChangeService::soldeDisponible(devise); };
  caisse.refus = [](QString devise, QString idSuc, double montant) {
    return CaisseChangeService::bloquerSiFondsInsuffisants(devise, idSuc, montant);
  };
  // The direction is fixed to "sortie": through this hook a movement takes money out of the desk.
  caisse.mouvement = [](const MouvementCaisse& m) {
    return CaisseChangeService::mouvement(m.date, m.devise, m.idSuc, m.libelle, m.reference,
                                          QStringLiteral("sortie"), m.montant, m.type);
  };
  caisse.tirages = [](const Row& ligne) { return CaisseChangeService::tirages({ligne}); };
  // Writes through the executor supplied by the caller, so the row goes wherever the caller's
  // other statements go.
  caisse.ecrire = [](Executor& executor, const Row& ligne) { CaisseChangeService::poser(executor, ligne); };
  caisse.annuler = [](QString reference) { return CaisseChangeService::annulerMouvement(reference); };
  // Prepares the same outgoing movement as `mouvement`, but returns its fields as a step instead
  // of calling the service to record it. An empty result is passed back untouched; otherwise the
  // step is given the service's path.
  caisse.etapeDebit = [](const MouvementCaisse& m) {
    auto e = CaisseChangeService::champsMouvement(m.date, m.devise, m.idSuc, m.libelle, m.reference,
                                                  QStringLiteral("sortie"), m.montant, m.type);
    if (e) operationUnique::versChemin(*e, CaisseChangeService::kChemin);
    return e;
  };
  caisse.etapeAnnulation = [](const QString& reference) {
    return CaisseChangeService::champsAnnulation(reference);
  };
  // Comes after all the hooks are set, because `caisse` is moved away here.
  CaisseEspeces::poser(std::move(caisse));

  // The home menu's "Bureau Change" entry opens this page by name.
  Pages::enregistrer(QStringLiteral("BureauChangeScreen"),
                     [](const QVariantMap&) { return new BureauChangeScreen; });
  Pages::enregistrer(QStringLiteral("ChangeServicesPage"),
                     [](const QVariantMap&) { return new ChangeServicesPage; });
  Pages::enregistrer(QStringLiteral("DashboardMobileMoney"),
                     [](const QVariantMap&) { return new DashboardMobileMoney; });
  // The one page here that uses its arguments: the map is the operation itself. Creating the page
  // also queues its automatic A4 print.
  Pages::enregistrer(QStringLiteral("ImpressionTransactionChange"),
                     [](const QVariantMap& operation) { return new ImpressionTransactionChange(operation); });
  Pages::enregistrer(QStringLiteral("SoldeCaisseChangePage"),
                     [](const QVariantMap&) { return new SoldeCaisseChangePage; });

  sectionsSecteurs::enregistrer(QStringLiteral("Change et mobile money"),
                                [](ReglagesProfil& reglages, const QString& role, QWidget* parent) {
                                  return new SectionChangeMobileMoney(reglages, role, parent);
                                });

  // The administrator's desk rules reach the firm's other devices at their next reception.
  recopiesReglages::enregistrer(QStringLiteral("change_reglages"), [](const QJsonObject& reponse) {
    // A response without this object gives an empty one, not an error.
    const QJsonObject regles = reponse.value(QStringLiteral("change_reglages")).toObject();
    auto& p = PreferencesStore::instance();
    p.ecrireEnLot([&] {
      // Goes through the known keys rather than the received ones, so an unknown key in the
      // response is ignored.
      for (const QString& cle : ChangeReglages::cles()) {
        const QString valeur = serveur::texte(regles.value(cle));
        // A blank value leaves the local setting as it is. Trimming serves the test alone: " 5 "
        // is stored with its spaces.
        if (!valeur.trimmed().isEmpty()) p.setString(cle, valeur);
      }
    });
  });
}
