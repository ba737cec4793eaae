/*
 * Joins the application's modules once per process: page names to factories, start-up services to
 * demarrage, and callbacks from one module into another. lancerApplication calls it before it
 * starts the sync service, launches the start-up services and builds the window, so the names and
 * hooks set here are in place when those need them. A page factory either ignores the argument
 * map, passes it on whole or reads named keys from it. The order of some steps counts, above all
 * where a sync hook is wrapped and where the sectors come after the shop's own wiring.
 */
#include <QFile>
#include <QFileInfo>
#include "accueil/dashboard.h"
#include "accueil/menu_dashboard.h"
#include "app/demarrage.h"
#include "app/home_screen.h"
#include "app/service_locator.h"
#include "auth/admin_guard.h"
#include "auth/connexion_service.h"
#include "auth/deconnexion_ecran.h"
#include "auth/gestion_utilisateurs_screen.h"
#include "auth/login_page.h"
#include "auth/logout_service.h"
#include "auth/mot_de_passe_oublie_screen.h"
#include "auth/preferences_protegees.h"
#include "auth/register_form.h"
#include "caisse/appercu_ventes.h"
#include "caisse/caisse_screen.h"
#include "cartes/cartes_screen.h"
#include "clients/credit_facture_detail_screen.h"
#include "clients/credit_factures_screen.h"
#include "clients/pages_clients.h"
#include "clients/rapport_ventes_client.h"
#include "core/database_service.h"
#include "core/journee_commerciale.h"
#include "core/options_tenant.h"
#include "core/taches.h"
#include "depenses/commandes_palettes_page.h"
#include "depenses/immobilisation_page.h"
#include "depenses/pages_depenses.h"
#include "documents/pages_documents.h"
#include "etiquettes/brivexbarcode_screen.h"
#include "fidelite/fidelite_comptes_screen.h"
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite/fidelite_reseau_screen.h"
#include "fidelite/pages_fidelite.h"
#include "guide/pages_guide.h"
#include "impression/cachet_recu.h"
#include "impression/cachet_recu_screen.h"
#include "impression/impression_routee.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "impression/police_recu.h"
#include "impression/printer_services_screen.h"
#include "impression/ticket_en_attente_rappel.h"
#include "notifications/annonces.h"
#include "notifications/local_alerts_service.h"
#include "notifications/notifications_screen.h"
#include "notifications/push_service.h"
#include "notifications/saas_notifications_screen.h"
#include "notifications/zone_notification_ecran.h"
#include "paiements/paiement_mobile_screen.h"
#include "paiements/transaction_mobile_money_screen.h"
#include "produits/ajouter_produit_screen.h"
#include "produits/categories_screen.h"
#include "produits/delete_screen.h"
#include "produits/emplacement_page.h"
#include "produits/gestion_unite_mesure_screen.h"
#include "produits/import_produits_screen.h"
#include "produits/jaugeage_screen.h"
#include "produits/modifier_produit_screen.h"
#include "produits/produit_propagation_service.h"
#include "produits/produits_screen.h"
#include "produits/releve_stock_pdf.h"
#include "profil/profile_screen.h"
#include "profil/restaurer_page.h"
#include "proforma/bon_pages.h"
#include "proforma/pages_proforma.h"
#include "rapports/chartprofit.h"
#include "rapports/dashboard_ventes_analytics.h"
#include "rapports/rapport_categorie.h"
#include "rapports/rapport_ventes_dialog.h"
#include "recus/chercher_facture_screen.h"
#include "recus/historique_facture_screen.h"
#include "recus/historique_ventes.h"
#include "recus/imprimer_screen.h"
#include "recus/imprimer_ventes_encore_screen.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "secteurs/banque_coop/raccordement_banque_coop.h"
#include "secteurs/change/raccordement_change.h"
#include "secteurs/cooperative/raccordement_cooperative.h"
#include "secteurs/ecole/raccordement_ecole.h"
#include "secteurs/epargne_cartes/raccordement_epargne_cartes.h"
#include "secteurs/hopital/raccordement_hopital.h"
#include "secteurs/hotel/raccordement_hotel.h"
#include "secteurs/location/raccordement_location.h"
#include "secteurs/messagerie_financiere/raccordement_messagerie_financiere.h"
#include "secteurs/parking/raccordement_parking.h"
#include "secteurs/personnel/raccordement_personnel.h"
#include "secteurs/restaurant/raccordement_restaurant.h"
#include "secteurs/salle_sport/raccordement_salle_sport.h"
#include "secteurs/salon/raccordement_salon.h"
#include "secteurs/taxes/raccordement_taxes.h"
#include "secteurs/transport/raccordement_transport.h"
#include "stock/ecrans_stock.h"
#include "stock/entrees_screen.h"
#include "stock/stock_service.h"
#include "succursales/antivol_screen.h"
#include "succursales/antivol_service.h"
#include "succursales/app_update_service.h"
#include "succursales/maj_vues.h"
#include "succursales/position_poste_service.h"
#include "succursales/succursal_page_pages.h"
#include "sync/auto_sync_service.h"
#include "sync/conflits_screen.h"
#include "sync/dashboard_import_service.h"
#include "sync/echange_ventes.h"
#include "sync/import_progress_dialog.h"
#include "sync/import_surcouche.h"
#include "sync/stock_ecarts_screen.h"
#include "sync/sync_stats_screen.h"
#include "tresorerie/devises_page.h"
#include "tresorerie/gestion_compte_screen.h"
#include "tresorerie/rapport_caisse_finances.h"
#include "tresorerie/rapport_caisse_screen.h"
#include "tresorerie/tresorerie_comptes_page.h"
#include "ui/choix_succursale.h"
#include "ui/navigateur.h"
#include "vente/ventes_client_screen.h"
#include "vente/ventes_par_total_screen.h"
#include "vente/ventes_screen.h"
#include "vente/ventes_serveur_screen.h"

namespace {
// Turns LargeurTicket::charger() into a task without a result, like the one lancerTache needs
// here; whatever charger() yields is dropped.
QCoro::Task<> raccordChargerLargeur() { co_await LargeurTicket::charger(); }
}  // namespace

void raccorderDomaines() {
  // A second call must do nothing. Otherwise the start-up services would be appended to the
  // demarrage list twice, the push signals connected twice, and the reancrerBaseline hook wrapped
  // around its own wrapper. The flag is a plain bool without a lock, which relies on the calls
  // coming from one thread.
  static bool fait = false;
  if (fait) return;
  fait = true;

  // Printing settings are read once at start; nothing waits for them.
  demarrage::auLancement(QStringLiteral("Réglages d'impression"), [](const QStringList&) {
    // Four separate tasks, so a slow load does not hold back the launch of the next. The try block
    // in demarrage::lancer covers only what the hook itself throws while it runs; an exception
    // inside a coroutine stays with its task.
    lancerTache(ImprimantesChoisies::charger(), QStringLiteral("Imprimantes choisies"));
    lancerTache(raccordChargerLargeur(), QStringLiteral("Largeur du ticket"));
    lancerTache(PoliceRecu::charger(), QStringLiteral("Police du reçu"));
    lancerTache(CachetRecu::charger(), QStringLiteral("Cachet du reçu"));
  });

  // Called directly, while the update service itself only starts later, when demarrage::lancer
  // goes through the list. The views are thus plugged in before the service runs.
  raccorderVuesMaj();
  // The list comes from QApplication::arguments(), so its first entry is normally the program's
  // own name and not an option.
  demarrage::auLancement(QStringLiteral("Mise à jour"),
                         [](const QStringList& a) { AppUpdateService::instance().demarrer(a); });

  // Before the database opens: the schema runner repairs stock with the engine.
  StockService::raccorderAuSchema();

  // The work is synchronous, but the hook's type asks for a task. The co_return is what makes this
  // lambda a coroutine; without it the body would be an ordinary function that returns no task.
  // The executor is the caller's, so the triggers are updated through the connection the caller is
  // working with.
  ServiceLocator::instance().setRecopieJournee([](Executor& db) -> QCoro::Task<> {
    JourneeCommerciale::appliquerAuxDeclencheurs(db);
    co_return;
  });
  // A branch import killed before its stock step leaves stock and journal apart until then.
  ServiceLocator::instance().ajouterReprise([] { return DashboardImportService::reprendreRecalages(); });

  // Sign-up screens, opened from the login screen of the same shape; the home router by name for
  // the screens that sign a user in.
  Pages::enregistrer(QStringLiteral("RegistrationForm"),
                     [](const QVariantMap&) { return new RegistrationForm; });
  // What is registered is a factory: no page is built at this point. Each run of the lambda makes
  // a new object without a parent, so a page keeps nothing in its members from an earlier opening.
  Pages::enregistrer(QStringLiteral("RegisterWindows"),
                     [](const QVariantMap&) { return new RegisterWindows; });
  // A new object each time matters here: HomeScreen routes only once in its life, on its first
  // show event. Opening it by name after a sign-in therefore makes the choice again from what is
  // stored at that moment.
  Pages::enregistrer(QStringLiteral("HomeScreen"), [](const QVariantMap&) { return new HomeScreen; });
  // The label tool needs no sign-in: device settings and the sign-in help open it by name.
  Pages::enregistrer(QStringLiteral("BrivexBareCodeScreen"),
                     [](const QVariantMap&) { return new BrivexBareCodeScreen; });

  // Login screens of both window shapes; option changes re-authenticate with the protected password.
  Pages::enregistrer(QStringLiteral("LoginPage"), [](const QVariantMap&) { return new LoginPage; });
  // HomeScreen and OnboardingScreen choose between this name and "LoginPage" according to
  // forme::estPortrait. The strings must be identical there and here, since the compiler cannot
  // check a page name.
  Pages::enregistrer(QStringLiteral("LoginPageWindows"),
                     [](const QVariantMap&) { return new LoginPageWindows; });
  // A reader is handed over instead of the value, so the password is read when OptionsTenant asks
  // for it. One changed while the application runs is picked up, and no copy is made at start-up.
  OptionsTenant::setLecteurMotDePasse(
      [] { return PreferencesProtegees::lire(PreferencesProtegees::kPassword); });

  // Lost-password screen, pushed over the login screens.
  Pages::enregistrer(QStringLiteral("MotDePasseOublieScreen"),
                     [](const QVariantMap&) { return new MotDePasseOublieScreen; });

  // A placeholder page with nothing below it signs out rather than leaving the person stuck.
  Pages::setSortieProvisoire([](QWidget* page) { deconnexionEcran::deconnecter(page); });

  // Checkout and mobile-money payment, opened from the sale screens and the checkout.
  Pages::enregistrer(QStringLiteral("AppercuVentes"), [](const QVariantMap&) { return new AppercuVentes; });
  Pages::enregistrer(QStringLiteral("CaisseScreen"), [](const QVariantMap&) { return new CaisseScreen; });
  // The map goes to the page whole. Its keys are agreed between the page and whoever opens it, so
  // renaming one means changing both sides.
  Pages::enregistrer(QStringLiteral("PaiementMobileScreen"),
                     [](const QVariantMap& a) { return new PaiementMobileScreen(a); });
  // The gateway's payments, opened from the sector homes' menus and tiles.
  Pages::enregistrer(QStringLiteral("TransactionMobileMoneyScreen"),
                     [](const QVariantMap&) { return new TransactionMobileMoneyScreen; });
  // A customer's credit and one credit invoice, opened from the customers screen.
  Pages::enregistrer(QStringLiteral("CreditFacturesScreen"),
                     [](const QVariantMap& a) { return new CreditFacturesScreen(a); });
  // From here on some modules register their pages through a function of their own. These calls
  // sit behind the same guard as the rest and so run once too.
  enregistrerPagesClients();
  enregistrerPagesCartes();
  enregistrerPagesGuide();
  enregistrerPagesProforma();
  enregistrerPagesBons();
  enregistrerPagesDepenses();
  Pages::enregistrer(QStringLiteral("ImmobilisationPage"),
                     [](const QVariantMap&) { return new ImmobilisationPage; });
  Pages::enregistrer(QStringLiteral("GererCommandesPage"),
                     [](const QVariantMap& a) { return new GererCommandesPage(a); });
  succursalPage::enregistrerPages();
  Pages::enregistrer(QStringLiteral("CreditFactureDetailScreen"),
                     [](const QVariantMap& a) { return new CreditFactureDetailScreen(a); });

  Pages::enregistrer(QStringLiteral("ProfitChart"), [](const QVariantMap&) { return new ProfitChart; });
  // The sales report dialog opens over the sale entry screen and the till.
  const auto rapportVentes = [](QWidget* w) {
    // The coroutine is handed to lancerTache and not awaited, so the screen that asked for the
    // report goes on without waiting for its end. The widget passed in is the screen that called.
    lancerTache(RapportVentesDialog::generateSalesReport(w), QStringLiteral("RapportVentes"));
  };
  const auto rapportCategorie = [](QWidget* w) {
    lancerTache(ReportService::showReportModal(w), QStringLiteral("RapportCategorie"));
  };
  const auto rapportClient = [](QWidget* w) {
    lancerTache(RapportVentesClient::show(w), QStringLiteral("RapportVentesClient"));
  };
  // The three callbacks have the same signature, so a swap would compile and open the wrong
  // report; they are passed as sales, customer, category. They capture nothing, so the screens can
  // keep them after this function has returned.
  VentesScreen::setRapports(rapportVentes, rapportClient, rapportCategorie);
  // Receive comes first, then send, both with the same form of call, so here too the compiler
  // would not notice an exchange of the two.
  CaisseScreen::setActionsMenu(&EchangeVentes::recevoirVentesEtJournaliers,
                               &EchangeVentes::envoiVentesEtJournaliers, rapportVentes);
  // The same pair as for the till, so both screens run the same exchange code and a change in
  // EchangeVentes reaches both.
  VentesServeurScreen::setImportExport(&EchangeVentes::recevoirVentesEtJournaliers,
                                       &EchangeVentes::envoiVentesEtJournaliers);
  Pages::enregistrer(QStringLiteral("DashboardVentesAnalytics"),
                     [](const QVariantMap&) { return new DashboardVentesAnalytics; });

  // Receipt stamp settings, opened from the firm settings.
  Pages::enregistrer(QStringLiteral("CachetRecuScreen"),
                     [](const QVariantMap&) { return new CachetRecuScreen; });
  Pages::enregistrer(QStringLiteral("PrinterServicesScreen"),
                     [](const QVariantMap&) { return new PrinterServicesScreen; });

  // User management, opened from the firm profile's menu (Admin only).
  Pages::enregistrer(QStringLiteral("GestionUtilisateursScreen"),
                     [](const QVariantMap&) { return new GestionUtilisateursScreen; });

  // Tank gauging, from the service-station home card.
  Pages::enregistrer(QStringLiteral("JaugeageScreen"), [](const QVariantMap&) { return new JaugeageScreen; });
  Pages::enregistrer(QStringLiteral("EmplacementPage"),
                     [](const QVariantMap&) { return new EmplacementPage; });
  Pages::enregistrer(QStringLiteral("AjouterProduitScreen"),
                     [](const QVariantMap&) { return new AjouterProduitScreen; });
  // The product's row (or the server's object) is the page's argument.
  Pages::enregistrer(QStringLiteral("ModifierProduitScreen"),
                     [](const QVariantMap& a) { return new ModifierProduitScreen(a); });
  Pages::enregistrer(QStringLiteral("ImportProduitsScreen"),
                     [](const QVariantMap&) { return new ImportProduitsScreen; });
  Pages::enregistrer(QStringLiteral("ProduitsScreen"), [](const QVariantMap&) { return new ProduitsScreen; });
  releveStockPdf::installer();
  Pages::enregistrer(QStringLiteral("DeleteScreen"), [](const QVariantMap&) { return new DeleteScreen; });
  Pages::enregistrer(QStringLiteral("CategoriesScreen"),
                     [](const QVariantMap&) { return new CategoriesScreen; });
  Pages::enregistrer(QStringLiteral("GestionUniteMesureScreen"),
                     [](const QVariantMap&) { return new GestionUniteMesureScreen; });
  Pages::enregistrer(QStringLiteral("VentesScreen"), [](const QVariantMap&) { return new VentesScreen; });
  Pages::enregistrer(QStringLiteral("VentesClientScreen"),
                     [](const QVariantMap&) { return new VentesClientScreen; });
  Pages::enregistrer(QStringLiteral("VentesServeurScreen"),
                     [](const QVariantMap&) { return new VentesServeurScreen; });
  Pages::enregistrer(QStringLiteral("VentesParTotalScreen"),
                     [](const QVariantMap& a) { return new VentesParTotalScreen(a); });
  // HomeScreen opens this name when a user's e-mail is stored; the string has to match the one in
  // _route.
  Pages::enregistrer(QStringLiteral("Dashboard"), [](const QVariantMap&) { return new Dashboard; });
  enregistrerPagesDocuments();
  enregistrerPagesAntivol();
  enregistrerPagesFidelite();
  // This line and the next pass functions, not results: the admin check and the card token are
  // obtained at the time of use, not once at start-up. The link between the modules is made here.
  FideliteComptesScreen::setGardeAdmin(&AdminGuard::autoriser);
  FideliteReseauScreen::setJetonCarte(&PositionPosteService::jetonCarte);
  Pages::enregistrer(QStringLiteral("RapportCaisseScreen"),
                     [](const QVariantMap&) { return new RapportCaisseScreen; });
  Pages::enregistrer(QStringLiteral("RapportCaisseScreenFinances"),
                     [](const QVariantMap&) { return new RapportCaisseScreenFinances; });
  Pages::enregistrer(QStringLiteral("GestionCompteScreen"),
                     [](const QVariantMap&) { return new GestionCompteScreen; });
  Pages::enregistrer(QStringLiteral("StockEcartsScreen"),
                     [](const QVariantMap&) { return new StockEcartsScreen; });
  enregistrerEcransStock();
  // Gives the entries screen its branches as generic rows with two columns, id_suc and
  // nom_succursal, which are the keys a reader must use. The id is taken by value because the
  // coroutine can be suspended at co_await, and a reference to the caller's string might no longer
  // be valid on resuming.
  EntreesScreen::definirChargeurSuccursales([](QString idm) -> QCoro::Task<Rows> {
    Rows r;
    const auto lignes = co_await succursales::charger(&DatabaseService::instance(), idm, true);
    // Keeps the order in which the branches were loaded; with no branch the result is an empty
    // list, not an error.
    for (const LigneSuccursale& l : lignes)
      r << Row{{QStringLiteral("id_suc"), l.id}, {QStringLiteral("nom_succursal"), l.nom}};
    co_return r;
  });
  Pages::enregistrer(QStringLiteral("ProfileScreen"), [](const QVariantMap&) { return new ProfileScreen; });
  Pages::enregistrer(QStringLiteral("TresorerieComptesPage"),
                     [](const QVariantMap&) { return new TresorerieComptesPage; });
  Pages::enregistrer(QStringLiteral("DevisesPage"), [](const QVariantMap&) { return new DevisesPage; });
  Pages::enregistrer(QStringLiteral("RestaurerPage"), [](const QVariantMap&) { return new RestaurerPage; });
  // The sync service is looked up when the callback runs, and the callback captures nothing, so it
  // can be kept for the life of the process.
  LogoutService::setMasquerBadgeImport([] { AutoSyncService::instance().masquerBadgeImport(); });
  // The import is launched, not awaited: the code that calls this hook goes on while the import is
  // still under way, so it must not count on imported data being there already.
  ConnexionService::setApresConnexion([] {
    lancerTache(AutoSyncService::instance().importPremiereConnexion(),
                QStringLiteral("[AutoSync/import] import initial"));
  });
  PushService::brancher();
  Pages::enregistrer(QStringLiteral("NotificationsScreen"),
                     [](const QVariantMap&) { return new NotificationsScreen; });
  // The id is asked for inside the factory, so it is read at each opening and not fixed when the
  // page is registered.
  Pages::enregistrer(QStringLiteral("SaasNotificationsScreen"), [](const QVariantMap&) {
    return new SaasNotificationsScreen(menuDashboard::idmEditeur());
  });
  Pages::enregistrer(QStringLiteral("AnnoncesScreen"), [](const QVariantMap&) { return new AnnoncesScreen; });
  // The lambda has no context object, so the connection lasts as long as the PushService instance
  // and the lambda runs in the thread that emits the signal. Nothing here removes a duplicate: a
  // second connection would launch the update task twice for one announcement.
  QObject::connect(&PushService::instance(), &PushService::majAnnoncee, [] {
    lancerTache(AppUpdateService::instance().surNotificationMaj(), QStringLiteral("[AppUpdate] "));
  });
  // Same pattern as above: the signal only launches the task, and the emitter does not wait for
  // the position to be reported.
  QObject::connect(&PushService::instance(), &PushService::demandeLocalisation, [] {
    lancerTache(AntivolService::instance().signaler(QStringLiteral("demande")), QStringLiteral("[ANTIVOL] "));
  });

  // The engine's tick, its start-up repair and the server requests after a clean pass.
  auto& crochetsSync = AutoSyncService::instance().crochets();
  // crochetsSync is a reference to the service's own hooks, so the assignments below act on the
  // live service; a copy would leave it unchanged. They must be done before lancerApplication
  // calls start(), so that the service has its hooks from its first pass.
  AutoSyncService::instance().brancherTick();
  crochetsSync.viderPropagation = &ProduitPropagationService::vider;
  LocalAlertsService::setOuvertureZone(&zoneNotification::ouvrir);
  crochetsSync.alertesPending = &LocalAlertsService::reprogrammerAlertesPending;
  // This hook and the next go through a lambda that passes the text on and drops any result, while
  // alertesPending above takes the function's address directly.
  crochetsSync.alerteMatin = [](QString t) { LocalAlertsService::reprogrammerAlerteMatin(t); };
  crochetsSync.alerteRecettes = [](QString t) { LocalAlertsService::reprogrammerAlerteRecettes(t); };
  // Keep whatever may set reancrerBaseline above the line that wraps it. avantEtape is given the
  // hook's current value and its result takes the hook's place, so a plain assignment made
  // afterwards would discard the loyalty step.
  ImportProgressDialog::raccorder();
  surcoucheImport::raccorder();
  // A loyalty settings save that did not reach the server goes again after the next clean pass.
  crochetsSync.reancrerBaseline = FideliteReglagesService::avantEtape(crochetsSync.reancrerBaseline);
  // Every sale ends on the receipt screen; the duplicate also answers the pending-receipt offer.
  Pages::enregistrer(QStringLiteral("ImprimerScreen"), [](const QVariantMap&) { return new ImprimerScreen; });
  // The constructor takes four texts in a row, so their order counts: invoice, date, customer,
  // branch. A key absent from the map gives an invalid QVariant, whose toString() is empty, so the
  // screen may receive blanks.
  Pages::enregistrer(QStringLiteral("ImprimerVentesEncoreScreen"), [](const QVariantMap& a) {
    return new ImprimerVentesEncoreScreen(
        a.value(QStringLiteral("facture")).toString(), a.value(QStringLiteral("date")).toString(),
        a.value(QStringLiteral("client")).toString(), a.value(QStringLiteral("succursale")).toString());
  });
  definirOuvertureReimpression(&ImprimerVentesEncoreScreen::ouvrirEtAttendre);
  Pages::enregistrer(QStringLiteral("ConflitsScreen"), [](const QVariantMap&) { return new ConflitsScreen; });
  // With initialTab at 2 the screen receives 2; when the key is absent or is not a number, toInt()
  // gives 0.
  Pages::enregistrer(QStringLiteral("SyncStatsScreen"), [](const QVariantMap& a) {
    return new SyncStatsScreen(a.value(QStringLiteral("initialTab")).toInt());
  });
  Pages::enregistrer(QStringLiteral("HistoriqueVentes"),
                     [](const QVariantMap&) { return new HistoriqueVentes; });
  Pages::enregistrer(QStringLiteral("HistoriqueFactureScreen"),
                     [](const QVariantMap&) { return new HistoriqueFactureScreen; });
  Pages::enregistrer(QStringLiteral("ChercherFactureScreen"),
                     [](const QVariantMap&) { return new ChercherFactureScreen; });

  // The sectors plug into the shop's hooks from their own folders.
  raccorderChange();
  // The sectors come after the shop's pages and hooks, so what they plug into has already received
  // its shop value. A shop hook assigned below this block could overwrite what a sector had put
  // there.
  raccorderEcole();
  raccorderPortailParents();
  raccorderHotel();
  // The restaurant fills the waiters' report entry with its own sheet.
  raccorderRestaurant({&EchangeVentes::recevoirVentesEtJournaliers,
                       &EchangeVentes::envoiVentesEtJournaliers,
                       rapportVentes,
                       {}});
  raccorderHopital();
  raccorderTaxes();
  raccorderParking();
  raccorderSalon();
  raccorderEpargneCartes();
  raccorderCooperative();
  raccorderBanqueCoop();
  raccorderTransport();
  raccorderAbonnements();
  // Passes the address of envoiBiensTransport, so this sector receives the function from here, as
  // the restaurant does with its exchange functions.
  raccorderLocation(&envoiBiensTransport);
  raccorderMessagerieFinanciere();
  raccorderPersonnel();
  raccorderSalleSport();
}
