// Two devices of one firm acting on the same thing inside one pull period: what may happen once
// happens once, online by the server's conditional step, offline as a conflict both devices list.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <tuple>

#include "caisse/api_appercu_ventes.h"
#include "caisse/appercu_ventes.h"
#include "caisse/dialogue_paiement.h"
#include "caisse/fidelite_vente.h"
#include "caisse/finalisation_en_ligne.h"
#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "core/api_http.h"
#include "core/chemins.h"
#include "core/conflits_ouverts.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/une_fois.h"
#include "recus/historique_ventes_service.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/presence_ecole_service.h"
#include "secteurs/ecole/registre_local_service.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/sortie_hopital.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/location/biens_service.h"
#include "secteurs/parking/parking_service.h"
#include "secteurs/parking/sortie_mobile_money_parking.h"
#include "secteurs/personnel/horaires_jours.h"
#include "secteurs/personnel/personnel_service.h"
#include "secteurs/personnel/registre_presence.h"
#include "secteurs/personnel/regle_presence.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "secteurs/salle_sport/salle_donnees.h"
#include "secteurs/transport/accueil_transport_donnees.h"
#include "secteurs/transport/chauffeurs_donnees.h"
#include "secteurs/transport/passagers_donnees.h"
#include "secteurs/transport/transport_api.h"
#include "secteurs/transport/vente_billet.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_caisse.h"
#include "serveur_essai/endpoint_courses.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/stock_service.h"
#include "support/document_genere.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "sync/conflits_screen.h"
#include "sync/journal_pull_service.h"
#include "sync/refs_pull_service.h"
#include "sync/sync_stats_screen.h"
#include "synchro_postes.h"
#include "tresorerie/rapport_caisse_donnees.h"
#include "ui/avis.h"
#include "ui/badge_conflits.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "vente/panier_ventes.h"

namespace {

QCoro::Task<> payerEnDollars(paiementsAbonnes::Contexte c, Row abonne, Rows dues, double montant) {
  QList<QPair<QString, double>> sommes;
  sommes.append({QStringLiteral("USD"), montant});
  co_await paiementsAbonnes::payer(c, abonne, dues, sommes);
}

QCoro::Task<> prendreSeulement(uneFois::Demande d) {
  const uneFois::Issue issue = co_await uneFois::prendre(std::move(d));
  if (issue != uneFois::Issue::Accordee) throw ErreurMeruva(QStringLiteral("Serveur sans réponse"));
}

QCoro::Task<> encaisserFacture(Row facture) {
  HotelService s;
  co_await s.encaisser(QStringLiteral("USD"), facture, QStringLiteral("Cash"), QString(), QString(), 90);
}

QCoro::Task<> arriverSejour(Row valeurs) {
  HotelService s;
  co_await s.checkinSejour(valeurs, QString(), QString());
}

QCoro::Task<> verserLoyer(QString periode, double recu) {
  HotelService s;
  co_await s.ajouterTrancheLoyer(QStringLiteral("Kasongo"), QString(), QStringLiteral("USD"),
                                 QStringLiteral("HLC1"), QStringLiteral("Cash"), 0, 100, recu, QString(),
                                 std::move(periode));
}

QCoro::Task<> enregistrerLocataire(Row locataire) {
  HotelService s;
  co_await s.saveLocataire(std::move(locataire), 0);
}

QCoro::Task<> ajouterLocataire(const QString& iu, const QString& nom) {
  return enregistrerLocataire({{"iu", iu}, {"nom", nom}, {"loyer_mensuel", 100.0}, {"devise", "USD"}});
}

// A movement of tenant `iuLocataire`'s deposit, in dollars; `enCaisse`, its money through the till.
QCoro::Task<> mouvementGarantie(QString iuLocataire, QString type, double montant, bool enCaisse = false) {
  HotelService s;
  OptionsGarantieHotel o;
  o.clientNom = QStringLiteral("Kasongo");
  o.enCaisse = enCaisse;
  co_await s.addGarantie(std::move(iuLocataire), std::move(type), QStringLiteral("USD"),
                         QStringLiteral("Caution"), montant, o);
}

class UneFois : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(_dossierB.isValid());
    std::tie(_idm, _idSuc) = serveurEssai().avecBase([](ConnexionSqlite& b) {
      UtilisateurEssai u;
      u.email = QStringLiteral("chef@exemple.cd");
      u.motDePasse = QStringLiteral("secret1");
      u.entreprise = QStringLiteral("Firme Essai");
      utilisateurs_essai::creerUtilisateur(b, u);
      const Row chef = utilisateurs_essai::parEmail(b, u.email).value();
      return std::pair{chef.value(QStringLiteral("idm")).toString(),
                       chef.value(QStringLiteral("idsuc")).toString()};
    });
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(12, 35)));
    horloge::simulerDelais(true);
    _adresse = qgetenv("MERUVA_SERVEUR");
  }
  // The firm's one conflict as "libellé · chose · montant en centimes", or how many it holds.
  QString seulConflit() {
    const QList<QJsonObject> l = attendre(uneFois::conflits());
    if (l.size() != 1) return QStringLiteral("%1 conflits").arg(l.size());
    const QJsonObject& c = l.first();
    return QStringLiteral("%1 · %2 · %3")
        .arg(c.value(QStringLiteral("libelle")).toString(), c.value(QStringLiteral("nom_chose")).toString())
        .arg(montants::centimes(c.value(QStringLiteral("montant")).toDouble()));
  }
  void TearDown() override {
    qputenv("MERUVA_SERVEUR", _adresse);
    attendreRepos();
    AutoSyncService::instance().reinitialiser();
    TestServeurEssai::TearDown();
  }

  static void attendreRepos() {
    epuiserEvenements();
    EXPECT_TRUE(attendreQue([] { return !AutoSyncService::instance().passeEnCours(); }));
  }

  // Both devices of a firm of that sector, device A open; with `avecC`, a third one too.
  void deuxPostes(const QString& secteur, bool avecC = false) {
    QStringList dossiers{dossier(), _dossierB.path()};
    if (avecC) dossiers << _dossierC.path();
    for (const QString& d : dossiers) {
      ouvrirPoste(d);
      const QString n = QString::number(dossiers.indexOf(d) + 1);
      auto& p = PreferencesStore::instance();
      for (const auto& [cle, valeur] : {std::pair{"idm", _idm},
                                        {"idsuc", _idSuc},
                                        {"id", n},
                                        {"nom", QStringLiteral("Caissier ") + n},
                                        {"email", QStringLiteral("caissier%1@exemple.cd").arg(n)},
                                        {"secteur", secteur},
                                        {"devise", QStringLiteral("FC")},
                                        {"role", QStringLiteral("Admin")},
                                        {"internet_only", QStringLiteral("non")}})
        p.setString(QLatin1String(cle), valeur);
    }
    posteA();
  }
  void ouvrirPoste(const QString& dossierPoste) {
    synchroPostes::ouvrir(dossierPoste, [this] { ouvrirBasePrete(); });
  }
  void posteA() { ouvrirPoste(dossier()); }
  void posteB() { ouvrirPoste(_dossierB.path()); }
  void posteC() { ouvrirPoste(_dossierC.path()); }
  void poste(int n) { n == 1 ? posteA() : n == 2 ? posteB() : posteC(); }
  static Executor& db() { return *attendre(DatabaseService::instance().database()); }

  static void envoyer() {
    attendre(AutoSyncService::instance().syncNow({.force = true, .ignoreMode = false}));
    attendreRepos();
  }
  static void synchroniser() {
    envoyer();
    JournalPullService::instance().reinitialiser();
    RefsPullService::instance().reinitialiser();
    attendre(JournalPullService::instance().pullDelta(true));
    attendre(RefsPullService::instance().pull());
    attendreRepos();
  }
  void horsLigne(bool oui) {
    if (oui)
      qputenv("MERUVA_SERVEUR", "http://127.0.0.1:1");
    else
      qputenv("MERUVA_SERVEUR", _adresse);
  }
  int lignesServeur(const QString& table, const QString& condition) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT COUNT(*) AS n FROM auto_sync_lignes WHERE tbl = ? AND idm = ? AND ") +
                  condition,
              {table, _idm})
          .value(0)
          .value(QStringLiteral("n"))
          .toInt();
    });
  }
  static QString refus(QCoro::Task<>&& t) {
    try {
      attendre(std::move(t));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }
  // A guest in `chambre` from 2 June noon to 4 June, 30 USD a night: the refusal, empty when checked in.
  static QString arriverDeuxNuits(const QString& iu, const QString& chambre,
                                  const QString& client = QStringLiteral("Dupont")) {
    return refus(arriverSejour({{"iu", iu},
                                {"chambre_numero", chambre},
                                {"client_nom", client},
                                {"date_entree", "2025-06-02T12:00:00"},
                                {"date_sortie_prevue", "2025-06-04T11:00:00"},
                                {"prix_unitaire", 30.0},
                                {"devise", "USD"}}));
  }

  // A member's card with four stakes of 500 FC (the first one the fee), on both devices.
  struct Carte {
    QString membre, carte;
  };
  Carte carteRemplie() {
    EpargneCarteService& s = EpargneCarteService::instance();
    Carte c;
    c.membre = attendre(s.addMembre(Row{{"nom", "Mwamba"}, {"prenom", "Grace"}, {"telephone", "0990"}}));
    c.carte = attendre(s.addCarte(Row{{"iu_membre", c.membre},
                                      {"date_operation", "2025-06-02"},
                                      {"mise", 500},
                                      {"devise", "FC"},
                                      {"numero", "53740"},
                                      {"mois", "Juin"},
                                      {"annee", "2025"}},
                                  {}, QStringLiteral("Mwamba Grace"), 0));
    attendre(s.addDepot("2025-06-02", "FC", c.carte, c.membre, "Mwamba Grace", 500, 4));
    synchroniser();
    posteB();
    synchroniser();
    EXPECT_EQ(montants::centimes(attendre(s.getSolde(c.carte)).value(QStringLiteral("solde")).toDouble()),
              150000);
    posteA();
    return c;
  }
  QCoro::Task<> payerCarte(const Carte& c) {
    return EpargneCarteService::instance().addRetrait("2025-06-02", "FC", c.carte, c.membre, "Mwamba Grace",
                                                      500, 1500);
  }
  int retraitsLocaux(const Carte& c) {
    return db()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM operations_epargne_carte WHERE iu_carte = ? AND "
                                 "operation = 'retrait' AND status = '0'"),
                  {c.carte})
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
  }
  int retraitsServeur(const Carte& c) {
    return lignesServeur(QStringLiteral("operations_epargne_carte"),
                         QStringLiteral("json_extract(donnees, '$.operation') = 'retrait' AND "
                                        "json_extract(donnees, '$.iu_carte') = '") +
                             c.carte + QLatin1Char('\''));
  }

  // A subscriber with a bill line of each amount in dollars, on both devices.
  void abonneAvecPrestations(const QList<double>& sommes) {
    _abonne = Row{{"nom", "Mwamba Ruth"}, {"telephone", "0990001122"},
                  {"devise", "USD"},      {"idm", _idm},
                  {"id_suc", _idSuc},     {"iu", "AB1"},
                  {"status", "0"},        {"date_creation", "2025-06-02"}};
    for (const bool surA : {false, true}) {
      surA ? posteA() : posteB();
      db().insert(QStringLiteral("abonnes_service"), _abonne);
    }
    for (const double montant : sommes)
      attendre(paiementsAbonnes::ajouterPrestation(paiementsAbonnes::Contexte::lire(), _abonne, "2025-06-02",
                                                   "USD", {}, montant));
    _ligneSept = db().rawQuery(QStringLiteral("SELECT iu FROM prestation_abonnes WHERE montant = 7"))
                     .value(0)
                     .value(QStringLiteral("iu"))
                     .toString();
    synchroniser();
    posteB();
    synchroniser();
    posteA();
  }
  // Pays the subscriber's line of that amount, as the cashier ticks it: the refusal, empty when paid.
  QString payerPrestation(double montant) {
    const paiementsAbonnes::Contexte c = paiementsAbonnes::Contexte::lire();
    Rows dues;
    for (const Row& l : attendre(paiementsAbonnes::prestations(c, "AB1", true)))
      if (montants::centimes(l.value("montant").toDouble()) == montants::centimes(montant)) dues << l;
    return refus(payerEnDollars(c, _abonne, dues, montant));
  }
  static int paiementsPrestations() {
    return db()
        .rawQuery(
            QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE nature = 'Service' AND status = '0'"))
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
  }
  static QString paiementPrestation() {
    return db()
        .rawQuery(QStringLiteral("SELECT iu FROM ventes WHERE nature = 'Service' AND status = '0'"))
        .value(0)
        .value(QStringLiteral("iu"))
        .toString();
  }

  // A shop on both devices whose every client's 2nd purchase gets 10 % off, once; one product of
  // 5 000 FC and the earlier purchase of each client named.
  void boutiqueRecompense(const QStringList& clients) {
    deuxPostes(QStringLiteral("VENTE EN GROS ET DETAIL"));
    for (const bool surA : {false, true}) {
      surA ? posteA() : posteB();
      auto& p = PreferencesStore::instance();
      for (const auto& [cle, valeur] : {std::pair{"fidelite_recompense_active", "oui"},
                                        {"fid_recomp_pct", "10"},
                                        {"fid_recomp_rang", "2"},
                                        {"fid_recomp_repete", "non"},
                                        {"fid_recomp_devise", "FC"}})
        p.setString(QLatin1String(cle), QString::fromLatin1(valeur));
      db().insert(QStringLiteral("produits"), {{"produit", "Savon"},
                                               {"barcode", "111"},
                                               {"iu", "P111"},
                                               {"pv", 5000.0},
                                               {"qte", 100.0},
                                               {"nature", "Produit"},
                                               {"devise", "FC"},
                                               {"idm", _idm},
                                               {"id_suc", _idSuc},
                                               {"status", "0"},
                                               {"etat", "ok"}});
      semis(db()).insert(QStringLiteral("entre_sorties"), {{"produit", "Savon"},
                                                           {"barcode", "111"},
                                                           {"operation", "Report initial"},
                                                           {"qte", 100.0},
                                                           {"status", "0"},
                                                           {"idm", _idm},
                                                           {"id_suc", _idSuc},
                                                           {"etat", "ok"},
                                                           {"date_operation", "2025-06-01"},
                                                           {"iu", "R111"}});
    }
    for (const QString& client : clients) EXPECT_EQ(vendreSavon(client), QString());
    synchroniser();
    posteB();
    synchroniser();
    posteA();
  }
  // A sale of one soap at the checkout, with the reward's discount when the rule grants one: the
  // refusal, empty when the sale was written. `enLigne`: written as a 100 % internet device writes it,
  // by the server's checkout route.
  QString vendreSavon(const QString& client, bool enLigne = false) {
    auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
    const Row savon = db().rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = '111'")).value(0);
    EXPECT_TRUE(attendre(panier->ajouter(savon, 1)).fait);
    EtatFidelite e;
    e.recompense = attendre(FideliteRecompense::pour(client, QStringLiteral("FC"), QString(), 5000));
    SaisieVente s;
    s.client = client;
    s.deviseMontant = QStringLiteral("FC");
    s.deviseRemise = QStringLiteral("FC");
    s.remise = e.recompense.accordee ? montants::formatFr(e.recompense.remise) : QString();
    s.montant = QStringLiteral("5000");
    const PreferencesVente p = PreferencesVente::depuisStore();
    const ContextePanier c = ContextePanier::depuisPreferences();
    const Rows ouvertes = panierCaisse::chargerLignes(db(), c);
    const TotauxPanier totaux = panierCaisse::chargerTotaux(db(), c, p.devise);
    QString message;
    try {
      const ResultatVente r = attendre(fideliteVente::avecRecompense(
          e, s, [p, ouvertes, totaux, enLigne](SaisieVente saisie) -> QCoro::Task<ResultatVente> {
            auto etat = std::make_shared<EtatFinalisation>();
            etat->numeroFacture =
                QStringLiteral("F%1-%2").arg(p.id).arg(horloge::maintenant().toSecsSinceEpoch());
            if (enLigne)
              co_return co_await FinalisationEnLigne(apiAppercu::appel(true))
                  .enregistrer(p, ouvertes, totaux, saisie, etat);
            co_return FinalisationVente(DatabaseService::instance())
                .enregistrer(p, ouvertes, totaux, saisie, *etat, QStringLiteral("FAC"));
          }));
      message = r.refus;
    } catch (const ErreurMeruva& x) {
      message = x.message();
    }
    // The next sale in a minute of its own: invoice numbers and keys come from the clock.
    horloge::avancer(60000);
    return message;
  }
  static int recompensesLocales(const QString& client) {
    return db()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE client = ? AND recompense <> '' AND "
                                 "status = '0'"),
                  {client})
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
  }

  // The device in use works 100 % internet: it writes by the sector's server routes.
  static void toutEnLigne() { synchroPostes::toutEnLigne(); }
  static void quitterToutEnLigne() { synchroPostes::quitterToutEnLigne(); }
  // A good of `qte` units with its opening balance, on the device in use, pushed; and a consumable.
  void stockerSavon(double qte) {
    for (const auto& [bc, nature] : {std::pair{"111", "Produit"}, {"112", "Consommable"}}) {
      db().insert(QStringLiteral("produits"), {{"produit", bc == QLatin1String("111") ? "Savon" : "Gants"},
                                               {"barcode", bc},
                                               {"iu", QStringLiteral("P") + QLatin1String(bc)},
                                               {"pv", 1000.0},
                                               {"qte", qte},
                                               {"nature", nature},
                                               {"devise", "FC"},
                                               {"idm", _idm},
                                               {"id_suc", _idSuc},
                                               {"status", "0"},
                                               {"etat", "no"}});
      StockService::ensureReportInitial(db(), QLatin1String(bc), _idSuc, _idm);
    }
    envoyer();
  }
  // A paid sale of soap closed by the server's checkout route, as a 100 % internet device closes its
  // basket there: the refusal, empty when it was recorded.
  QString vendreSavonEnLigne(const QString& iu, double quantite) {
    const PreferencesVente p = PreferencesVente::depuisStore();
    const Row ligne{{"iu", iu},
                    {"idm", _idm},
                    {"id_suc", _idSuc},
                    {"facture", p.id},
                    {"produit", "Savon"},
                    {"barcode", "111"},
                    {"nature", "Produit"},
                    {"qte", quantite},
                    {"qte_vente", quantite},
                    {"pv", 1000.0},
                    {"tot_pv", quantite * 1000},
                    {"devise", "FC"},
                    {"status", "3"}};
    ajouterLigneCaisseEssai(serveurEssai(), ligne);
    TotauxPanier totaux;
    totaux.totalsByCurrency = {{QStringLiteral("FC"), quantite * 1000}};
    SaisieVente s;
    s.client = QStringLiteral("Kabila");
    s.deviseMontant = QStringLiteral("FC");
    s.montant = QString::number(quantite * 1000);
    auto etat = std::make_shared<EtatFinalisation>();
    etat->numeroFacture = QStringLiteral("F") + iu;
    const ResultatVente r =
        attendre(FinalisationEnLigne(apiAppercu::appel(true)).enregistrer(p, {ligne}, totaux, s, etat));
    horloge::avancer(60000);
    return r.enregistre ? QString() : r.refus;
  }
  // The device's live soap sale rows, "iu qte", and the soap's stock as it figures it.
  QStringList ventesSavon() {
    QStringList l;
    for (const Row& v : db().rawQuery(QStringLiteral("SELECT iu, qte FROM ventes WHERE barcode = '111' AND "
                                                     "CAST(status AS TEXT) = '0' ORDER BY iu")))
      l << QStringLiteral("%1 %2")
               .arg(v.value(QStringLiteral("iu")).toString())
               .arg(v.value("qte").toDouble());
    return l << QStringLiteral("stock %1")
                    .arg(StockService::recomputeProduit(db(), QStringLiteral("111"), _idSuc, _idm)
                             .value_or(-1));
  }
  // The server's live rows of the table for that month, wherever a route or a push keeps them.
  int moisServeur(const QString& periode) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral(
                  "SELECT COUNT(DISTINCT iu) AS n FROM (SELECT json_extract(donnees, '$.iu') AS iu, "
                  "donnees FROM import_branche_lignes WHERE tbl = 'hotel_loyers' AND idm = ?1 UNION ALL "
                  "SELECT iu, donnees FROM auto_sync_lignes WHERE tbl = 'hotel_loyers' AND idm = ?1) "
                  "WHERE json_extract(donnees, '$.periode') = ?2 AND "
                  "json_extract(donnees, '$.status') = '0'"),
              {_idm, periode})
          .value(0)
          .value(QStringLiteral("n"))
          .toInt();
    });
  }

  // Trip C-7 to Goma running on the current device, its seat A1 free and already sent.
  void siegeA1Libre() {
    for (const auto& [cle, valeur] :
         {std::pair{"numero_course", "C-7"}, {"destination_libelle", "Goma"}, {"destination_devise", "USD"}})
      PreferencesStore::instance().setString(QLatin1String(cle), QString::fromLatin1(valeur));
    semis(db()).insert(QStringLiteral("sieges_engins"), {{"nom", "A1"},
                                                         {"etat", "Disponible"},
                                                         {"occupant", ""},
                                                         {"iu", "S-A1"},
                                                         {"idm", _idm},
                                                         {"id_suc", _idSuc},
                                                         {"status", "0"},
                                                         {"etat_sync", "ok"}});
  }

  // Hotel invoices HF1 and HF2 of 90 USD, the same on both devices; B's still to send when `aEnvoyerSurB`.
  void deuxFacturesHotel(bool aEnvoyerSurB = false) {
    for (const bool surA : {false, true}) {
      surA ? posteA() : posteB();
      for (const char* iu : {"HF1", "HF2"})
        semis(db()).insert(QStringLiteral("hotel_factures"), {{"iu", iu},
                                                              {"numero", iu},
                                                              {"client_nom", "Dupont"},
                                                              {"montant_total", 90.0},
                                                              {"solde", 90.0},
                                                              {"devise", "USD"},
                                                              {"statut", "emise"},
                                                              {"idm", _idm},
                                                              {"id_suc", _idSuc},
                                                              {"status", "0"},
                                                              {"etat", !surA && aEnvoyerSurB ? "no" : "ok"}});
    }
  }

  QTemporaryDir _dossierB;
  QTemporaryDir _dossierC;
  QString _idm, _idSuc;
  QByteArray _adresse;
  Row _abonne;
  QString _ligneSept;
};

// Device B's sheet was open while A paid the card out: the server says no, B writes nothing.
TEST_F(UneFois, UneCartePayeeSurUnPosteEstRefuseeSurLAutreAvantSonTirage) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  const Carte c = carteRemplie();
  attendre(payerCarte(c));
  envoyer();

  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(refus(payerCarte(c)),
            QStringLiteral("Carte déjà clôturée sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(retraitsLocaux(c), 0);
  synchroniser();
  EXPECT_EQ(retraitsServeur(c), 1);
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
  // Once the pull brought A's pay-out, B's own write refuses it too, server or not.
  horsLigne(true);
  EXPECT_EQ(refus(payerCarte(c)), QStringLiteral("Carte déjà clôturée : elle a déjà été payée."));
}

// Both devices pay the card out with the server out of reach: at the push the server keeps the first,
// refuses the second with its reason, and both devices list the conflict until it is settled.
TEST_F(UneFois, HorsLigneLeSecondPaiementEstUnConflitListeSurLesDeuxPostes) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  const Carte c = carteRemplie();
  horsLigne(true);
  attendre(payerCarte(c));
  posteB();
  attendre(payerCarte(c));
  EXPECT_EQ(retraitsLocaux(c), 1) << "offline, the device decides alone";
  horsLigne(false);

  posteA();
  envoyer();
  posteB();
  CaptureJournal journal;
  envoyer();
  EXPECT_TRUE(journal.contient(QStringLiteral("Carte déjà clôturée sur un autre poste à 12:35")))
      << journal.lignes().join('\n').toStdString();
  EXPECT_EQ(retraitsServeur(c), 1) << "the server keeps one pay-out";
  // The refusal does not change with the retries.
  envoyer();
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 1);

  // Both devices list it in one place: the thing, the amount, who did it and who was kept.
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    Navigateur* nav = ouvrirNavigateur(1024, 640);
    auto* ecran = new ConflitsScreen;
    nav->push(ecran);
    ASSERT_TRUE(attendreQue([&] { return !ecran->conflits().isEmpty(); }));
    ASSERT_EQ(ecran->conflits().size(), 1);
    const qint64 id = ecran->conflits().first().value(QStringLiteral("id")).toInteger();
    QWidget* carte = ecran->findChild<QWidget*>(QStringLiteral("conflit_%1").arg(id));
    ASSERT_TRUE(carte);
    const auto texte = [&](const char* nom) {
      return carte->findChild<QLabel*>(QString::fromLatin1(nom))->text();
    };
    EXPECT_EQ(texte("montantConflit"), QStringLiteral("Montant : ") + montants::formatMontant(1500, "FC"));
    EXPECT_TRUE(texte("perdantConflit").contains(QStringLiteral("Caissier 2")));
    EXPECT_TRUE(texte("gagnantConflit").contains(QStringLiteral("Caissier 1")));
    EXPECT_EQ(carte->findChild<QLabel*>()->text(), QStringLiteral("Paiement d'une carte d'épargne"));
    EXPECT_EQ(texte("choseConflit"), QStringLiteral("Carte n° 53740 · Mwamba Grace"));
    if (surA) {
      capturerDeuxThemes(nav, QStringLiteral("sync_conflits"));
    } else {
      OutilsEcran::cliquer(carte, QStringLiteral("regler_%1").arg(id));
      ASSERT_TRUE(attendreQue([&] { return ecran->conflits().isEmpty(); }));
      EXPECT_EQ(ecran->findChild<QLabel*>(QStringLiteral("noticeConflits"))->text(),
                QStringLiteral("Aucun conflit à régler."));
      capturerDeuxThemes(nav, QStringLiteral("sync_conflits_aucun"));
    }
    fermerEcran(nav);
    horloge::simulerDelais(true);
  }
  posteA();
  EXPECT_TRUE(attendre(uneFois::conflits()).isEmpty()) << "settled for the whole firm";
}

// Both devices pay a card out offline, minutes apart, and push later still. Each device's reception
// brings the firm's count to its home badge and cards, with no request of their own; each entry says
// the thing in words, the amount, who did each occurrence and when it was made there, which was kept
// and what to do. Settling it empties the count everywhere.
TEST_F(UneFois, LesConflitsSeComptentALAccueilEtSeLisentEnClair) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  Pages::enregistrer(QStringLiteral("ConflitsScreen"), [](const QVariantMap&) { return new ConflitsScreen; });
  const Carte c = carteRemplie();
  horsLigne(true);
  attendre(payerCarte(c));
  posteB();
  horloge::avancer(2 * 60 * 1000);
  attendre(payerCarte(c));
  horsLigne(false);
  horloge::avancer(10 * 60 * 1000);
  posteA();
  envoyer();
  posteB();
  envoyer();
  ASSERT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 1);
  // A conflict whose winner names nobody, and a loser whose name takes an elision.
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT INTO une_fois_conflits (idm, evenement, chose, nom_chose, occurrence, "
                               "montant, devise, utilisateur, moment, gagnant_utilisateur, gagnant_moment) "
                               "VALUES (?, 'siege_course', 'S-B2', 'B2', 'Luc', 15, 'USD', 'Amani', "
                               "'2025-06-02 13:00:00', '', '2025-06-02 12:58:00')"),
                {_idm});
  });

  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    Navigateur* nav = ouvrirNavigateur(1024, 640);
    auto* barre = new QWidget;
    auto* badge = new BadgeConflits(barre);
    nav->push(barre);
    auto* stats = new SyncStatsScreen(0);
    const auto compte = [&] { return stats->findChild<QLabel*>(QStringLiteral("compteConflits"))->text(); };
    EXPECT_LT(ConflitsOuverts::nombre(), 2) << "the seat's conflict is known only to the server yet";
    RefsPullService::instance().reinitialiser();
    attendre(RefsPullService::instance().pull());
    EXPECT_EQ(ConflitsOuverts::nombre(), 2);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), QStringLiteral("⚠ 2"));
    EXPECT_EQ(compte(), QStringLiteral("2 conflits à régler."));
    delete stats;

    OutilsEcran::cliquer(barre, QStringLiteral("badgeConflits"));
    auto* ecran = qobject_cast<ConflitsScreen*>(nav->courant());
    ASSERT_TRUE(ecran) << "the badge opens the list";
    ASSERT_TRUE(attendreQue([&] { return ecran->conflits().size() == 2; }));
    const auto ligne = [&](int rang, const char* nom) {
      const qint64 id = ecran->conflits().at(rang).value(QStringLiteral("id")).toInteger();
      QWidget* carte = ecran->findChild<QWidget*>(QStringLiteral("conflit_%1").arg(id));
      return carte ? carte->findChild<QLabel*>(QString::fromLatin1(nom))->text() : QString();
    };
    // Newest first: the seat, then the card.
    EXPECT_EQ(ligne(0, "perdantConflit"),
              QStringLiteral("Refusé : celui d'Amani, reçu par le serveur le 02/06/2025 à 13:00"));
    EXPECT_EQ(ligne(0, "gagnantConflit"),
              QStringLiteral("Gardé : celui d'un autre poste, reçu par le serveur le 02/06/2025 à 12:58"));
    EXPECT_EQ(ligne(1, "choseConflit"), QStringLiteral("Carte n° 53740 · Mwamba Grace"));
    EXPECT_EQ(ligne(1, "montantConflit"), QStringLiteral("Montant : ") + montants::formatMontant(1500, "FC"));
    // Whichever push came first won; each occurrence keeps the time it was made on its device, not its
    // push at 12:47.
    const QString a = QStringLiteral("celui de Caissier 1, fait le 02/06/2025 à 12:35");
    const QString b = QStringLiteral("celui de Caissier 2, fait le 02/06/2025 à 12:37");
    const bool aGarde = ligne(1, "gagnantConflit") == QStringLiteral("Gardé : ") + a;
    EXPECT_EQ(ligne(1, "gagnantConflit"), QStringLiteral("Gardé : ") + (aGarde ? a : b));
    EXPECT_EQ(ligne(1, "perdantConflit"), QStringLiteral("Refusé : ") + (aGarde ? b : a));
    EXPECT_TRUE(
        ligne(1, "aFaireConflit").startsWith(QStringLiteral("À faire : Le membre a été payé deux fois")));
    if (surA) {
      capturerDeuxThemes(nav, QStringLiteral("sync_conflits_en_clair"));
    } else {
      for (const QJsonObject& conflit : ecran->conflits())
        attendre(uneFois::regler(conflit.value(QStringLiteral("id")).toInteger()));
      OutilsEcran::cliquer(ecran, QStringLiteral("actualiserConflits"));
      ASSERT_TRUE(attendreQue([&] { return ecran->conflits().isEmpty(); }));
      EXPECT_EQ(ConflitsOuverts::nombre(), 0);
      EXPECT_TRUE(badge->isHidden());
    }
    fermerEcran(nav);
    horloge::simulerDelais(true);
  }
  posteA();
  RefsPullService::instance().reinitialiser();
  attendre(RefsPullService::instance().pull());
  EXPECT_EQ(ConflitsOuverts::nombre(), 0) << "settled on B, A's next reception says so";
}

// What the conflict list says of each thing, read from the pushed row (and the rows it names), and
// the time the occurrence was made on its device.
TEST(ConflitsEnClair, LaChoseEnMotsEtLeMomentDuPoste) {
  const uneFois::LectureAutre autre = [](const QString& table, const QString& iu, const QString& colonne) {
    return table == QLatin1String("hotel_locataires") && iu == QLatin1String("HLC1") &&
                   colonne == QLatin1String("nom")
               ? QStringLiteral("Kasongo")
               : QString();
  };
  const struct {
    const char* evenement;
    QJsonObject ligne;
    QString enMots, moment;
  } cas[] = {
      {uneFois::kOccupationChambre,
       {{"chambre_numero", "12"}, {"date_entree", "2025-06-02T12:00:00"}, {"client_nom", "Dupont"}},
       QStringLiteral("Chambre 12 · nuit du 02/06/2025 · Dupont"),
       QStringLiteral("2025-06-02T12:00:00")},
      {uneFois::kRecompenseFidelite,
       {{"facture", "F1-9"}, {"client", "Mwamba"}, {"date_operation", "2025-06-02"}, {"heure", "12:35"}},
       QStringLiteral("Facture F1-9 · Mwamba"),
       QStringLiteral("2025-06-02 12:35")},
      {uneFois::kLoyerMois,
       {{"periode", "2025-07"}, {"iu_locataire", "HLC1"}},
       QStringLiteral("Loyer 2025-07 · Kasongo"),
       {}},
      {uneFois::kLoyerMois,
       {{"periode", "2025-07"}, {"iu_locataire", "HLC9"}},
       QStringLiteral("Loyer 2025-07"),
       {}},
      {uneFois::kSiegeCourse,
       {{"nom", "A1"}, {"occupant", "Paul"}},
       QStringLiteral("Siège A1 · passager Paul"),
       {}},
  };
  for (const auto& c : cas) {
    const uneFois::Evenement* e = uneFois::parNom(QString::fromLatin1(c.evenement));
    ASSERT_TRUE(e) << c.evenement;
    EXPECT_EQ(uneFois::enMots(*e, c.ligne, autre), c.enMots) << c.evenement;
    EXPECT_EQ(uneFois::momentFait(*e, c.ligne), c.moment) << c.evenement;
  }
  for (const uneFois::Evenement& e : uneFois::evenements()) {
    EXPECT_FALSE(e.enMots.isEmpty()) << e.nom << " names its thing in words";
    EXPECT_TRUE(e.aFaire) << e.nom << " says what to do";
  }
}

// A take whose row never comes (its device killed between the server's yes and its write) holds the
// card a few minutes, as long as an online device's row takes to arrive, not an hour: then the other
// device pays it.
TEST_F(UneFois, UnePriseSansSaLigneNeTientLaCarteQueQuelquesMinutes) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  const Carte c = carteRemplie();
  EXPECT_EQ(attendre(uneFois::prendre({uneFois::kRetraitCarte,
                                       {c.carte},
                                       QStringLiteral("OP-PERDUE"),
                                       QStringLiteral("OP-PERDUE"),
                                       1500,
                                       QStringLiteral("FC"),
                                       QStringLiteral("Mwamba Grace")})),
            uneFois::Issue::Accordee);
  posteB();
  horloge::avancer(60 * 1000);
  EXPECT_EQ(refus(payerCarte(c)),
            QStringLiteral("Carte déjà clôturée sur un autre poste à 12:35 (Caissier 1)."));
  horloge::avancer(5 * 60 * 1000);
  EXPECT_EQ(refus(payerCarte(c)), QString());
  EXPECT_EQ(retraitsLocaux(c), 1);
}

// A pay-out deleted gives the card back: the next one is taken, on either device.
TEST_F(UneFois, UnPaiementSupprimeRendLaCarte) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  const Carte c = carteRemplie();
  attendre(payerCarte(c));
  const QString iu = db().rawQuery(QStringLiteral("SELECT iu FROM operations_epargne_carte WHERE operation = "
                                                  "'retrait'"))
                         .value(0)
                         .value(QStringLiteral("iu"))
                         .toString();
  envoyer();
  attendre(EpargneCarteService::instance().deleteOperation(iu));
  {
    const proprietaires::Portee portee(proprietaires::Proprietaire::epargne_cartes);
    db().rawUpdate(QStringLiteral("UPDATE cartes_membres SET status_retrait = 'en cours', etat = 'no'"));
  }
  envoyer();
  posteB();
  EXPECT_EQ(refus(payerCarte(c)), QString());
  EXPECT_EQ(retraitsLocaux(c), 1);
}

// A works 100 % internet: its pay-out goes by the card route, which keeps it as the card's. B, before its
// pull, is refused; once A has deleted that pay-out online, B pays the card out, and A's route, asked
// again while B's row is not sent yet, is refused.
TEST_F(UneFois, UneCartePayeeParLaRouteEnLigneNEstPayeeQuUneFois) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  const Carte c = carteRemplie();
  toutEnLigne();
  EXPECT_EQ(refus(payerCarte(c)), QString());
  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(refus(payerCarte(c)),
            QStringLiteral("Carte déjà clôturée sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(retraitsLocaux(c), 0);

  posteA();
  const QString iu = serveurEssai().avecBase([this](ConnexionSqlite& b) {
    return b
        .rawQuery(QStringLiteral("SELECT iu FROM auto_sync_lignes WHERE tbl = 'operations_epargne_carte' "
                                 "AND idm = ? AND json_extract(donnees, '$.operation') = 'retrait'"),
                  {_idm})
        .value(0)
        .value(QStringLiteral("iu"))
        .toString();
  });
  ASSERT_FALSE(iu.isEmpty()) << "A's pay-out is kept by the card route";
  attendre(EpargneCarteService::instance().deleteOperation(iu));
  posteB();
  EXPECT_EQ(refus(payerCarte(c)), QString());
  EXPECT_EQ(retraitsLocaux(c), 1);
  posteA();
  EXPECT_EQ(refus(payerCarte(c)),
            QStringLiteral("Carte déjà clôturée sur un autre poste à 12:35 (Caissier 2)."));
}

// A works 100 % internet: its payment goes by the subscribers' route, which pays the oldest lines first.
// While B holds the 5,00 USD line (taken, not yet written), A's payment of both lines is refused and
// nothing is paid; once B gave it back, A's route pays both, and B, before its pull, is refused the
// 7,00 USD line.
TEST_F(UneFois, UnePrestationPayeeParLaRouteEnLigneNEstPayeeQuUneFois) {
  deuxPostes(QStringLiteral("SERVICE ABONNEMENT"));
  abonneAvecPrestations({7, 5});
  posteB();
  const QString ligneCinq =
      db().rawQuery(QStringLiteral("SELECT iu FROM prestation_abonnes WHERE montant = 5"))
          .value(0)
          .value(QStringLiteral("iu"))
          .toString();
  const uneFois::Demande prise{
      uneFois::kPaiementPrestation, {ligneCinq}, QStringLiteral("PB1"), {}, 5, QStringLiteral("USD"),
      QStringLiteral("Mwamba Ruth")};
  attendre(prendreSeulement(prise));

  posteA();
  toutEnLigne();
  horloge::avancer(5000);
  const auto toutPayer = [this] {
    const paiementsAbonnes::Contexte c = paiementsAbonnes::Contexte::lire();
    return refus(payerEnDollars(c, _abonne, attendre(paiementsAbonnes::prestations(c, "AB1", true)), 12));
  };
  // The service's online calls show the server's refusal after "Exception: ", as for its other refusals.
  EXPECT_EQ(toutPayer(),
            QStringLiteral("Exception: Prestation déjà payée sur un autre poste à 12:35 (Caissier 2)."));
  EXPECT_EQ(attendre(paiementsAbonnes::prestations(paiementsAbonnes::Contexte::lire(), "AB1", true)).size(),
            2);
  posteB();
  attendre(uneFois::rendre(QString::fromLatin1(prise.evenement), prise.choses, prise.occurrence));
  posteA();
  EXPECT_EQ(toutPayer(), QString());

  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(payerPrestation(7),
            QStringLiteral("Prestation déjà payée sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(paiementsPrestations(), 0);
}

// A subscriber's bill line collected on both devices before B's pull: the second is refused online;
// offline, the server keeps the first and lists the second.
TEST_F(UneFois, UnePrestationNEstEncaisseeQuUneFois) {
  deuxPostes(QStringLiteral("SERVICE ABONNEMENT"));
  abonneAvecPrestations({7, 5});

  posteA();
  EXPECT_EQ(payerPrestation(7), QString());
  envoyer();
  posteB();
  EXPECT_EQ(payerPrestation(7),
            QStringLiteral("Prestation déjà payée sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(paiementsPrestations(), 0);

  // The second line, both offline.
  horsLigne(true);
  posteA();
  synchroniser();
  EXPECT_EQ(payerPrestation(5), QString());
  posteB();
  EXPECT_EQ(payerPrestation(5), QString());
  horsLigne(false);
  posteA();
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("prestation_abonnes"),
                          QStringLiteral("json_extract(donnees, '$.status_paie') = 'paid'")),
            2);
  EXPECT_EQ(seulConflit(), QStringLiteral("Paiement d'une prestation d'abonné · Mwamba Ruth · 500"));
}

// The payment that lost the race, refused whole at its push and cancelled on its device all the same,
// gives nothing back on the server: the line stays held by the winner's payment. The winner's own
// cancellation does give it back.
TEST_F(UneFois, UnPaiementPerduPuisAnnuleLaissePayeeLaPrestationDuGagnant) {
  deuxPostes(QStringLiteral("SERVICE ABONNEMENT"));
  abonneAvecPrestations({7});
  horsLigne(true);
  EXPECT_EQ(payerPrestation(7), QString());
  const QString paiementA = paiementPrestation();
  posteB();
  EXPECT_EQ(payerPrestation(7), QString());
  const QString paiementB = paiementPrestation();
  horsLigne(false);
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    envoyer();
  }
  const QList<QJsonObject> l = attendre(uneFois::conflits());
  ASSERT_EQ(l.size(), 1);
  // Whichever arrived first won.
  const bool aPerdu = l.first().value(QStringLiteral("occurrence")).toString() == paiementA;
  ASSERT_TRUE(aPerdu || l.first().value(QStringLiteral("occurrence")).toString() == paiementB);
  const auto annulerSur = [&](bool surA) {
    surA ? posteA() : posteB();
    const Row vente =
        db().rawQuery(QStringLiteral("SELECT * FROM ventes WHERE nature = 'Service' AND iu = ?"),
                      {surA ? paiementA : paiementB})
            .value(0);
    EXPECT_EQ(vente.value(QStringLiteral("status")).toString(),
              surA == aPerdu ? QString::fromLatin1(evenementRefuse::kStatut) : QStringLiteral("0"));
    attendre(paiementsAbonnes::supprimer(paiementsAbonnes::Contexte::lire(), vente));
    envoyer();
  };
  // Whether the server would let a third payment take the line now.
  const auto libre = [&] {
    return refus(prendreSeulement({uneFois::kPaiementPrestation,
                                   {_ligneSept},
                                   QStringLiteral("ESSAI"),
                                   _ligneSept,
                                   7,
                                   QStringLiteral("USD"),
                                   QStringLiteral("Mwamba Ruth")}));
  };
  annulerSur(aPerdu);
  EXPECT_TRUE(libre().startsWith(QStringLiteral("Prestation déjà payée"))) << libre().toStdString();
  annulerSur(!aPerdu);
  EXPECT_EQ(libre(), QString());
}

// One payment of two bill lines on B, one of which A paid offline too: the server refuses B's whole
// payment. On every device A's line is A's, the other unpaid again and still due (no later reception
// would bring it back: the server's copy never changed), and A's sale alone counts. Either line may be
// A's.
class PaiementRefuseDeuxLignes : public UneFois, public ::testing::WithParamInterface<double> {};

TEST_P(PaiementRefuseDeuxLignes, LaLigneQueNulNAPayeeRedevientDue) {
  const double payeeParA = GetParam();
  const double autre = payeeParA == 7 ? 5 : 7;
  deuxPostes(QStringLiteral("SERVICE ABONNEMENT"));
  abonneAvecPrestations({7, 5});
  horsLigne(true);
  EXPECT_EQ(payerPrestation(payeeParA), QString());
  const QString factureA =
      db().rawQuery(QStringLiteral("SELECT facture FROM ventes WHERE nature = 'Service'"))
          .value(0)
          .value(QStringLiteral("facture"))
          .toString();
  const QString paiementA = paiementPrestation();
  posteB();
  horloge::avancer(60000);
  const paiementsAbonnes::Contexte cb = paiementsAbonnes::Contexte::lire();
  EXPECT_EQ(refus(payerEnDollars(cb, _abonne, attendre(paiementsAbonnes::prestations(cb, "AB1", true)), 12)),
            QString());
  // B's own post of its lines fails while still offline: A's push reaches the server first.
  EXPECT_TRUE(attendreQue([] { return envoiManuel::envoisEnCours() == 0; }));
  horsLigne(false);
  for (const bool surA : {true, false, true, false}) {
    surA ? posteA() : posteB();
    synchroniser();
  }
  const auto ligne = [](double montant) {
    return db()
        .rawQuery(
            QStringLiteral("SELECT status || ':' || status_paie || ':' || COALESCE(iu_vente, '') || ':' || "
                           "(etat = 'no') AS l FROM prestation_abonnes WHERE montant = ?"),
            {montant})
        .value(0)
        .value(QStringLiteral("l"))
        .toString();
  };
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    SCOPED_TRACE(surA ? "A" : "B");
    EXPECT_EQ(ligne(payeeParA), QStringLiteral("0:paid:%1:0").arg(factureA));
    EXPECT_TRUE(ligne(autre).startsWith(QStringLiteral("0:pending:"))) << ligne(autre).toStdString();
    const Rows dues =
        attendre(paiementsAbonnes::prestations(paiementsAbonnes::Contexte::lire(), "AB1", true));
    ASSERT_EQ(dues.size(), 1);
    EXPECT_EQ(montants::centimes(dues.first().value(QStringLiteral("montant")).toDouble()),
              montants::centimes(autre));
    EXPECT_EQ(paiementsPrestations(), 1);
    EXPECT_EQ(paiementPrestation(), paiementA);
  }
  EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE status = ?"),
                          {QString::fromLatin1(evenementRefuse::kStatut)})
                .value(0)
                .value(QStringLiteral("n"))
                .toInt(),
            1);
  EXPECT_EQ(seulConflit(), QStringLiteral("Paiement d'une prestation d'abonné · Mwamba Ruth · %1")
                               .arg(montants::centimes(payeeParA)));
}

INSTANTIATE_TEST_SUITE_P(UneFois, PaiementRefuseDeuxLignes, ::testing::Values(7.0, 5.0));

// The line was first sent by its own route, so that route keeps a copy of it; paid offline on A, it
// reaches the server by A's push. B, working online, finds it paid: the route's older copy no longer
// hides A's payment from the online reads nor from the once-only check.
TEST_F(UneFois, UnePrestationPayeeHorsLigneNeSEncaissePasEnLigne) {
  deuxPostes(QStringLiteral("SERVICE ABONNEMENT"));
  abonneAvecPrestations({7});
  horsLigne(true);
  EXPECT_EQ(payerPrestation(7), QString());
  posteB();
  posteA();
  horsLigne(false);
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("prestation_abonnes"),
                          QStringLiteral("json_extract(donnees, '$.status_paie') = 'paid'")),
            1);

  posteB();
  toutEnLigne();
  horloge::avancer(5000);
  const paiementsAbonnes::Contexte c = paiementsAbonnes::Contexte::lire();
  EXPECT_TRUE(attendre(paiementsAbonnes::prestations(c, "AB1", true)).isEmpty());
  // As a list shown before A's push would still offer it.
  const Rows vue =
      db().rawQuery(QStringLiteral("SELECT * FROM prestation_abonnes WHERE iu = ?"), {_ligneSept});
  EXPECT_TRUE(refus(payerEnDollars(c, _abonne, vue, 7))
                  .startsWith(QStringLiteral("Exception: Prestation déjà payée sur un autre poste")));
  EXPECT_EQ(paiementsPrestations(), 0);
}

// Seat A1 of the running trip sold by A, then by B before its pull: B is refused and keeps nothing.
TEST_F(UneFois, UnSiegeNEstVenduQuUneFois) {
  deuxPostes(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  for (const bool surA : {false, true}) {
    surA ? posteA() : posteB();
    siegeA1Libre();
  }
  const auto vendre = [&](const QString& nom) {
    const Row siege = db().rawQuery(QStringLiteral("SELECT * FROM sieges_engins WHERE iu = 'S-A1'")).value(0);
    const venteBillet::Vente v = venteBillet::construire({nom, "0990", "", 15, siege, {}},
                                                         horloge::maintenant(), horloge::maintenant());
    return refus(venteBillet::enregistrerLocal(v, siege));
  };
  posteA();
  EXPECT_EQ(vendre(QStringLiteral("Paul")), QString());
  envoyer();
  posteB();
  horloge::avancer(17000);
  EXPECT_EQ(vendre(QStringLiteral("Marie")),
            QStringLiteral("Siège déjà vendu sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_TRUE(db().rawQuery(QStringLiteral("SELECT 1 FROM passagers")).isEmpty());
  EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT etat FROM sieges_engins WHERE iu = 'S-A1'"))
                .value(0)
                .value("etat"),
            QStringLiteral("Disponible"));
}

// Room 12 taken by a stay on A, then asked for another guest on B before its pull: B is refused; once
// the stay is checked out, the room is free again.
TEST_F(UneFois, UneChambreNeRecoitQuUnSejour) {
  deuxPostes(QStringLiteral("HOTEL"));
  const auto arriver = [](const QString& iu, const QString& client) {
    return arriverDeuxNuits(iu, QStringLiteral("12"), client);
  };
  posteA();
  EXPECT_EQ(arriver("HSE1", "Dupont"), QString());
  envoyer();
  posteB();
  EXPECT_EQ(arriver("HSE2", "Martin"),
            QStringLiteral("Chambre déjà occupée sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_TRUE(db().rawQuery(QStringLiteral("SELECT 1 FROM hotel_sejours")).isEmpty());

  posteA();
  HotelService s;
  const Row sejour = db().rawQuery(QStringLiteral("SELECT * FROM hotel_sejours WHERE iu = 'HSE1'")).value(0);
  attendre(s.checkoutSejour(sejour, QString(), 0));
  envoyer();
  posteB();
  EXPECT_EQ(arriver("HSE2", "Martin"), QString());
}

// A works 100 % internet. Room 12, which B gave a guest first (its stay not sent yet), is refused to A's
// route; room 14, given by A's route, is refused to B before its pull, and free to it again once A's
// route has checked that stay out.
TEST_F(UneFois, UneChambreOccupeeParLaRouteEnLigneNeRecoitQuUnSejour) {
  deuxPostes(QStringLiteral("HOTEL"));
  const auto arriver = [](const char* iu, const char* chambre) { return arriverDeuxNuits(iu, chambre); };
  posteB();
  EXPECT_EQ(arriver("HSE1", "12"), QString());

  posteA();
  toutEnLigne();
  horloge::avancer(5000);
  EXPECT_EQ(arriver("HSE2", "12"),
            QStringLiteral("Chambre déjà occupée sur un autre poste à 12:35 (Caissier 2)."));
  EXPECT_EQ(arriver("HSE3", "14"), QString());
  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(arriver("HSE4", "14"),
            QStringLiteral("Chambre déjà occupée sur un autre poste à 12:35 (Caissier 1)."));

  posteA();
  HotelService s;
  attendre(s.checkoutSejour({{"iu", "HSE3"},
                             {"chambre_numero", "14"},
                             {"prix_unitaire", 30.0},
                             {"devise", "USD"},
                             {"date_entree", "2025-06-02T12:00:00"}},
                            QString(), 0));
  posteB();
  EXPECT_EQ(arriver("HSE4", "14"), QString());
}

// A works 100 % internet. Stay HSE1, which B checked out first (its row not sent yet), is refused to A's
// route; HSE2, checked out by A's route, is refused to B before its pull.
TEST_F(UneFois, UnDepartParLaRouteEnLigneNEstFaitQuUneFois) {
  deuxPostes(QStringLiteral("HOTEL"));
  for (const char* iu : {"HSE1", "HSE2"})
    EXPECT_EQ(arriverDeuxNuits(iu, iu == QLatin1String("HSE1") ? "11" : "12"), QString());
  synchroniser();
  posteB();
  synchroniser();
  const auto partir = [](const char* iu) {
    const Row sejour =
        db().rawQuery(QStringLiteral("SELECT * FROM hotel_sejours WHERE iu = ?"), {iu}).value(0);
    return refus([](Row s) -> QCoro::Task<> {
      HotelService h;
      co_await h.checkoutSejour(std::move(s), QString(), 0);
    }(sejour));
  };
  const auto clos = [](const char* iu) {
    return db()
        .rawQuery(QStringLiteral("SELECT statut FROM hotel_sejours WHERE iu = ?"), {iu})
        .value(0)
        .value("statut")
        .toString();
  };
  EXPECT_EQ(partir("HSE1"), QString());

  posteA();
  toutEnLigne();
  horloge::avancer(5000);
  EXPECT_EQ(partir("HSE1"), QStringLiteral("Séjour déjà clôturé sur un autre poste à 12:35 (Caissier 2)."));
  EXPECT_EQ(partir("HSE2"), QString());
  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(partir("HSE2"), QStringLiteral("Séjour déjà clôturé sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(clos("HSE2"), QStringLiteral("en_cours"));
  EXPECT_EQ(clos("HSE1"), QStringLiteral("cloture"));
}

// Offline, A settles a stay's invoice at the invoices desk while B checks the stay out settling the
// same invoice. The server keeps A's settlement; B's check-out is one event with it, so its closure is
// refused too: on every device the stay is still open, with A's payment alone.
TEST_F(UneFois, UnDepartDontLeReglementEstRefuseEstRefuseAvecLui) {
  deuxPostes(QStringLiteral("HOTEL"));
  ASSERT_EQ(arriverDeuxNuits(QStringLiteral("HSE1"), QStringLiteral("11")), QString());
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    semis(db()).insert(QStringLiteral("hotel_factures"), {{"iu", "HF9"},
                                                          {"numero", "HF9"},
                                                          {"sejour_iu", "HSE1"},
                                                          {"client_nom", "Dupont"},
                                                          {"montant_total", 90.0},
                                                          {"solde", 90.0},
                                                          {"devise", "USD"},
                                                          {"statut", "emise"},
                                                          {"idm", _idm},
                                                          {"id_suc", _idSuc},
                                                          {"status", "0"},
                                                          {"etat", "ok"}});
    synchroniser();
  }
  horsLigne(true);
  posteA();
  EXPECT_EQ(refus(encaisserFacture(
                db().rawQuery(QStringLiteral("SELECT * FROM hotel_factures WHERE iu = 'HF9'")).value(0))),
            QString());
  posteB();
  horloge::avancer(60000);
  ArgentCheckoutHotel argent;
  argent.paiements = {{QStringLiteral("USD"), 90}};
  const Row sejour = db().rawQuery(QStringLiteral("SELECT * FROM hotel_sejours WHERE iu = 'HSE1'")).value(0);
  EXPECT_EQ(refus([](Row s, ArgentCheckoutHotel a) -> QCoro::Task<> {
              HotelService h;
              co_await h.cloturerSejour(std::move(s), QString(), 0, std::move(a));
            }(sejour, argent)),
            QString());
  horsLigne(false);

  posteA();
  synchroniser();
  posteB();
  synchroniser();
  posteA();
  synchroniser();
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    SCOPED_TRACE(surA ? "A" : "B");
    const Row s =
        db()
            .rawQuery(QStringLiteral(
                "SELECT statut, (SELECT COUNT(*) FROM hotel_paiements WHERE status = '0') AS paiements "
                "FROM hotel_sejours WHERE iu = 'HSE1' AND status = '0'"))
            .value(0);
    EXPECT_EQ(s.value(QStringLiteral("statut")).toString(), QStringLiteral("en_cours"));
    EXPECT_EQ(s.value(QStringLiteral("paiements")).toInt(), 1);
  }
  EXPECT_EQ(seulConflit(), QStringLiteral("Règlement d'une facture d'hôtel · Dupont · 9000"));
}

// A hotel invoice of 90 USD settled on A, then on B before its pull: B is refused and writes no payment.
// Both offline on a second invoice: the server keeps the first settlement and lists the second.
TEST_F(UneFois, UneFactureDHotelNEstRegleeQuUneFois) {
  deuxPostes(QStringLiteral("HOTEL"));
  deuxFacturesHotel();
  const auto regler = [this](const char* iu) {
    const Row f = db().rawQuery(QStringLiteral("SELECT * FROM hotel_factures WHERE iu = ?"), {iu}).value(0);
    return refus(encaisserFacture(f));
  };
  const auto paiements = [] {
    return db()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM hotel_paiements WHERE status = '0'"))
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
  };
  EXPECT_EQ(regler("HF1"), QString());
  envoyer();
  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(regler("HF1"), QStringLiteral("Facture déjà réglée sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(paiements(), 0);

  horsLigne(true);
  EXPECT_EQ(regler("HF2"), QString());
  posteA();
  EXPECT_EQ(regler("HF2"), QString());
  horsLigne(false);
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("hotel_factures"),
                          QStringLiteral("json_extract(donnees, '$.statut') = 'payee'")),
            2);
  EXPECT_EQ(seulConflit(), QStringLiteral("Règlement d'une facture d'hôtel · Dupont · 9000"));
}

// Tenant HLC1 has another local id on each device. A opens June with a first instalment; B, before
// its pull, is refused. Once pulled, B finds June under the tenant and pays the rest on the same row.
// July opened offline on both: the server keeps the first and lists the second.
TEST_F(UneFois, LeLoyerDUnMoisNEstOuvertQuUneFoisParLocataire) {
  deuxPostes(QStringLiteral("HOTEL"));
  posteB();
  attendre(ajouterLocataire(QStringLiteral("HLC0"), QStringLiteral("Autre")));
  envoyer();
  posteA();
  attendre(ajouterLocataire(QStringLiteral("HLC1"), QStringLiteral("Kasongo")));
  synchroniser();
  posteB();
  synchroniser();
  const auto idLocal = [] {
    return db()
        .rawQuery(QStringLiteral("SELECT id FROM hotel_locataires WHERE iu = 'HLC1'"))
        .value(0)
        .value("id");
  };
  const QVariant idB = idLocal();
  posteA();
  ASSERT_NE(idLocal(), idB) << "the fixture needs two local ids for one tenant";
  const auto moisDe = [](const char* periode) {
    return db().rawQuery(QStringLiteral("SELECT * FROM hotel_loyers WHERE periode = ? AND status = '0'"),
                         {periode});
  };

  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-06"), 40)), QString());
  envoyer();
  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-06"), 60)),
            QStringLiteral("Loyer du mois déjà ouvert sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_TRUE(moisDe("2025-06").isEmpty());

  synchroniser();
  HotelService s;
  const Rows loyers = attendre(s.getLoyers(QStringLiteral("HLC1")));
  ASSERT_EQ(loyers.size(), 1) << "June is found under the tenant, not under B's local id";
  EXPECT_EQ(montants::centimes(loyers.first().value("montant_paye").toDouble()), 4000);
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-06"), 60)), QString());
  ASSERT_EQ(moisDe("2025-06").size(), 1);
  EXPECT_EQ(montants::centimes(moisDe("2025-06").first().value("montant_paye").toDouble()), 10000);
  envoyer();

  horsLigne(true);
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-07"), 30)), QString());
  posteA();
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-07"), 50)), QString());
  horsLigne(false);
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("hotel_loyers"),
                          QStringLiteral("json_extract(donnees, '$.periode') = '2025-07'")),
            1);
  const QList<QJsonObject> l = attendre(uneFois::conflits());
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l.first().value(QStringLiteral("libelle")).toString(), QStringLiteral("Loyer d'un mois"));
  EXPECT_EQ(l.first().value(QStringLiteral("nom_chose")).toString(), QStringLiteral("2025-07"));
  EXPECT_EQ(lignesServeur(QStringLiteral("hotel_loyers"),
                          QStringLiteral("json_extract(donnees, '$.periode') = '2025-06'")),
            1);
}

// A works 100 % internet: the server's route opens its months. July, which B opened first (its row not
// sent yet), is refused to A; June, opened by A's route, is refused to B before its pull. A's second
// instalment of June goes on the open month, and A's cancelled month can be opened again.
TEST_F(UneFois, UnMoisOuvertParLaRouteEnLigneNEstOuvertQuUneFois) {
  deuxPostes(QStringLiteral("HOTEL"));
  attendre(ajouterLocataire(QStringLiteral("HLC1"), QStringLiteral("Kasongo")));
  synchroniser();
  posteB();
  synchroniser();
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-07"), 30)), QString());

  posteA();
  toutEnLigne();
  horloge::avancer(5000);
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-07"), 50)),
            QStringLiteral("Loyer du mois déjà ouvert sur un autre poste à 12:35 (Caissier 2)."));
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-06"), 40)), QString());
  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-06"), 60)),
            QStringLiteral("Loyer du mois déjà ouvert sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_TRUE(
      db().rawQuery(QStringLiteral("SELECT id FROM hotel_loyers WHERE periode = '2025-06'")).isEmpty());
  envoyer();

  posteA();
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-06"), 60)), QString());
  EXPECT_EQ(moisServeur(QStringLiteral("2025-06")), 1);
  EXPECT_EQ(moisServeur(QStringLiteral("2025-07")), 1);
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
  HotelService s;
  const Rows juin = attendre(s.getLoyers(QStringLiteral("HLC1")));
  double payeJuin = 0;
  QString iuJuin;
  for (const Row& l : juin)
    if (l.value("periode") == QLatin1String("2025-06")) {
      payeJuin += l.value("montant_paye").toDouble();
      iuJuin = l.value("iu").toString();
    }
  EXPECT_EQ(montants::centimes(payeJuin), 10000);

  // A month cancelled online no longer holds its tenant's month.
  attendre(s.annulerLoyer(iuJuin));
  posteB();
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-06"), 25)), QString());
}

// A month or a deposit movement stored before the tenant's key gets it from the local tenant at the
// next opening.
TEST_F(UneFois, UnMoisEnregistreSansLaCleDuLocataireLaRecoitALOuverture) {
  deuxPostes(QStringLiteral("HOTEL"));
  attendre(ajouterLocataire(QStringLiteral("HLC1"), QStringLiteral("Kasongo")));
  horsLigne(true);
  EXPECT_EQ(refus(verserLoyer(QStringLiteral("2025-06"), 40)), QString());
  horsLigne(false);
  attendre(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("depot"), 100));
  // A row not sent yet was written here: it takes its tenant's key. One already sent may have come
  // from another device, whose tenant ids are not ours: it is left as it is.
  for (const char* table : {"hotel_loyers", "hotel_garanties"}) {
    const QString t = QString::fromLatin1(table);
    semis(db()).rawUpdate(QStringLiteral("UPDATE %1 SET iu_locataire = '', etat = 'no'").arg(t));
    semis(db()).rawUpdate(
        QStringLiteral("INSERT INTO %1 (id_locataire, idm, etat) SELECT id_locataire, idm, 'ok' "
                       "FROM %1")
            .arg(t));
  }
  posteB();
  posteA();
  for (const char* table : {"hotel_loyers", "hotel_garanties"}) {
    const QList<Row> lignes = db().rawQuery(
        QStringLiteral("SELECT iu_locataire, etat FROM %1 ORDER BY id").arg(QString::fromLatin1(table)));
    ASSERT_EQ(lignes.size(), 2) << table;
    EXPECT_EQ(lignes[0].value("iu_locataire"), QStringLiteral("HLC1")) << table;
    EXPECT_EQ(lignes[0].value("etat"), QStringLiteral("no")) << table;
    EXPECT_EQ(lignes[1].value("iu_locataire"), QString()) << table;
    EXPECT_EQ(lignes[1].value("etat"), QStringLiteral("ok")) << table;
  }
}

// Villa BV1, rented to Kabila on both devices. A's February fails to write and is given back, so B
// records it. A records March; B, 11 s later and before its pull, is refused and writes nothing. April
// recorded offline on both: the server keeps the first and lists the second.
TEST_F(UneFois, LeLoyerDUnBienNEstPayeQuUneFoisParMois) {
  deuxPostes(QStringLiteral("LOCATION DES BIENS"));
  for (const bool surA : {false, true}) {
    surA ? posteA() : posteB();
    db().insert(QStringLiteral("biens"), {{"nom", "Villa"},
                                          {"iu", "BV1"},
                                          {"frequence", "Mois"},
                                          {"prix", 300.0},
                                          {"devise", "USD"},
                                          {"client", "Kabila"},
                                          {"idm", _idm},
                                          {"id_suc", _idSuc},
                                          {"status", "0"},
                                          {"etat", "ok"}});
  }
  const auto payer = [](const char* mois) {
    const Row bien = db().rawQuery(QStringLiteral("SELECT * FROM biens WHERE iu = 'BV1'")).value(0);
    try {
      attendre(
          BiensService(ContexteBiens::lire()).payerLoyer(bien, QString::fromLatin1(mois), "2026", "300"));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return QString();
  };
  // The device's rent rows: the months recorded, and the sales they wrote.
  const auto loyers = [] {
    return db()
        .rawQuery(
            QStringLiteral("SELECT (SELECT group_concat(mois) FROM paiementloyer WHERE status = '0') || "
                           "' · ' || (SELECT COUNT(*) FROM ventes WHERE nature = 'BIEN') AS n"))
        .value(0)
        .value(QStringLiteral("n"))
        .toString();
  };
  const auto prises = [this] {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM une_fois_prises WHERE idm = ? AND evenement = "
                                   "'loyer_bien'"),
                    {_idm})
          .value(0)
          .value(QStringLiteral("n"))
          .toInt();
    });
  };
  // A write that fails gives its month back: the other device records it.
  posteA();
  semis(DatabaseService::instance())
      .execute(QStringLiteral("CREATE TRIGGER panne_loyer BEFORE INSERT ON paiementloyer BEGIN SELECT "
                              "RAISE(ABORT, 'disque plein'); "
                              "END"));
  EXPECT_TRUE(payer("Fevrier").contains(QStringLiteral("disque plein")));
  semis(DatabaseService::instance()).execute(QStringLiteral("DROP TRIGGER panne_loyer"));
  ASSERT_TRUE(attendreQue([&] { return prises() == 0; }));
  posteB();
  EXPECT_EQ(payer("Fevrier"), QString());

  posteA();
  EXPECT_EQ(payer("Mars"), QString());
  envoyer();
  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(payer("Mars"),
            QStringLiteral("Loyer de ce mois déjà payé sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(loyers(), QStringLiteral("Fevrier · 1")) << "neither the month nor its sale is written";

  horsLigne(true);
  EXPECT_EQ(payer("Avril"), QString());
  posteA();
  EXPECT_EQ(payer("Avril"), QString());
  horsLigne(false);
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("paiementloyer"),
                          QStringLiteral("json_extract(donnees, '$.mois') = 'Avril'")),
            1);
  EXPECT_EQ(seulConflit(), QStringLiteral("Loyer d'un bien · Kabila · 30000"));
  posteA();
  EXPECT_EQ(seulConflit(), QStringLiteral("Loyer d'un bien · Kabila · 30000")) << "listed on both devices";
}

// Villas BV2 and BV3, free on both devices. A rents BV2 from 2 June for one month: that pays June, so
// B, 11 s later and before its pull, is refused June by the server and, once it has pulled, by itself.
// Offline, A rents BV3 for July while B takes BV3's July on its rent sheet: the server keeps the
// first that arrives and lists the other.
TEST_F(UneFois, LeMoisPayeParUneLocationNEstPasRepaye) {
  deuxPostes(QStringLiteral("LOCATION DES BIENS"));
  for (const bool surA : {false, true}) {
    surA ? posteA() : posteB();
    for (const char* iu : {"BV2", "BV3"})
      db().insert(QStringLiteral("biens"), {{"nom", QString::fromLatin1(iu)},
                                            {"iu", QString::fromLatin1(iu)},
                                            {"frequence", "Mois"},
                                            {"prix", 300.0},
                                            {"devise", "USD"},
                                            {"client", surA ? "no" : "Kabila"},
                                            {"idm", _idm},
                                            {"id_suc", _idSuc},
                                            {"status", "0"},
                                            {"etat", "ok"}});
  }
  const auto bien = [](const char* iu) {
    return db()
        .rawQuery(QStringLiteral("SELECT * FROM biens WHERE iu = ?"), {QString::fromLatin1(iu)})
        .value(0);
  };
  const auto louer = [&](const char* iu, QDate debut) {
    SaisieLocation s;
    s.client = QStringLiteral("Kabila");
    s.tel = QStringLiteral("0990000000");
    s.nombre = QStringLiteral("1");
    s.dateDebut = debut;
    s.montant = QStringLiteral("300");
    try {
      attendre(BiensService(ContexteBiens::lire()).louer(bien(iu), s));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return QString();
  };
  const auto payer = [&](const char* iu, const char* mois) {
    return refus([](Row b, QString m) -> QCoro::Task<> {
      co_await BiensService(ContexteBiens::lire()).payerLoyer(b, m, QStringLiteral("2025"), "300");
    }(bien(iu), QString::fromLatin1(mois)));
  };
  const auto loyers = [] {
    return db()
        .rawQuery(
            QStringLiteral("SELECT (SELECT COALESCE(group_concat(idbien || ':' || mois || ':' || paye), '') "
                           "FROM paiementloyer WHERE status = '0') || ' · ' || (SELECT COUNT(*) FROM ventes "
                           "WHERE nature = 'BIEN') AS n"))
        .value(0)
        .value(QStringLiteral("n"))
        .toString();
  };

  EXPECT_EQ(louer("BV2", QDate(2025, 6, 2)), QString());
  EXPECT_EQ(loyers(), QStringLiteral("BV2:Juin:300.0 · 1")) << "the rental's month is a paid month";
  envoyer();
  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(payer("BV2", "Juin"),
            QStringLiteral("Loyer de ce mois déjà payé sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(loyers(), QStringLiteral(" · 0")) << "neither the month nor its sale is written";
  synchroniser();
  EXPECT_EQ(payer("BV2", "Juin"), QStringLiteral("Un paiement existe déjà pour ce mois et cette année."));
  EXPECT_EQ(payer("BV2", "Juillet"), QString());

  horsLigne(true);
  posteA();
  EXPECT_EQ(louer("BV3", QDate(2025, 7, 1)), QString());
  posteB();
  EXPECT_EQ(payer("BV3", "Juillet"), QString());
  horsLigne(false);
  posteA();
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("paiementloyer"),
                          QStringLiteral("json_extract(donnees, '$.idbien') = 'BV3'")),
            1);
  EXPECT_EQ(seulConflit(), QStringLiteral("Loyer d'un bien · Kabila · 30000"));
}

// Tenant HLC1 has another local id on each device, and A's id for it is B's id for HLC0. A's
// deposit and B's deduction each reach the other device under HLC1: its movements and its balance,
// alone and in the list's, and none of it under HLC0.
TEST_F(UneFois, UneGarantieSeLitSurLAutrePosteSousSonLocataire) {
  deuxPostes(QStringLiteral("HOTEL"));
  posteB();
  attendre(ajouterLocataire(QStringLiteral("HLC0"), QStringLiteral("Autre")));
  envoyer();
  posteA();
  attendre(ajouterLocataire(QStringLiteral("HLC1"), QStringLiteral("Kasongo")));
  attendre(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("depot"), 100));
  synchroniser();
  posteB();
  synchroniser();
  const auto idLocal = [] {
    return db()
        .rawQuery(QStringLiteral("SELECT id FROM hotel_locataires WHERE iu = 'HLC1'"))
        .value(0)
        .value("id");
  };
  const QVariant idB = idLocal();
  posteA();
  ASSERT_NE(idLocal(), idB) << "the fixture needs two local ids for one tenant";
  // HLC1's and HLC0's balances in cents, and how many movements HLC1 lists: alone, then in the list's.
  const auto soldes = [] {
    HotelService s;
    const ComptesLocatairesHotel c = attendre(s.comptesLocataires(attendre(s.getLocataires())));
    return QStringLiteral("%1 %2 %3 · liste %4 %5")
        .arg(montants::centimes(attendre(s.soldeGarantie(QStringLiteral("HLC1")))))
        .arg(montants::centimes(attendre(s.soldeGarantie(QStringLiteral("HLC0")))))
        .arg(attendre(s.getGaranties(QStringLiteral("HLC1"))).size())
        .arg(montants::centimes(c.soldes.value(QStringLiteral("HLC1"))))
        .arg(montants::centimes(c.soldes.value(QStringLiteral("HLC0"))));
  };
  posteB();
  EXPECT_EQ(soldes(), QStringLiteral("10000 0 1 · liste 10000 0"));
  EXPECT_EQ(refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("deduction"), 30)), QString());
  envoyer();
  posteA();
  synchroniser();
  EXPECT_EQ(soldes(), QStringLiteral("7000 0 2 · liste 7000 0"));
}

// Mwamba's 2nd purchase is rewarded on A; on B, before its pull, the rule grants it again and the
// server says no: B writes nothing. Kalala's, both offline: the server keeps the first and lists
// the second.
TEST_F(UneFois, UneRecompenseUneSeuleFoisNEstDonneeQuUneFois) {
  boutiqueRecompense({QStringLiteral("Mwamba"), QStringLiteral("Kalala")});
  EXPECT_EQ(vendreSavon(QStringLiteral("Mwamba")), QString());
  EXPECT_EQ(recompensesLocales(QStringLiteral("Mwamba")), 1);
  envoyer();
  posteB();
  horloge::avancer(11000);
  ASSERT_TRUE(
      attendre(FideliteRecompense::pour(QStringLiteral("Mwamba"), QStringLiteral("FC"), QString(), 5000))
          .accordee)
      << "B has not pulled A's sale yet";
  EXPECT_EQ(vendreSavon(QStringLiteral("Mwamba")),
            QStringLiteral("Récompense déjà accordée sur un autre poste à 12:37 (Caissier 1)."));
  EXPECT_EQ(recompensesLocales(QStringLiteral("Mwamba")), 0);

  horsLigne(true);
  EXPECT_EQ(vendreSavon(QStringLiteral("Kalala")), QString());
  posteA();
  EXPECT_EQ(vendreSavon(QStringLiteral("Kalala")), QString());
  horsLigne(false);
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("ventes"),
                          QStringLiteral("json_extract(donnees, '$.recompense') = 'Kalala/FC/2'")),
            1);
  EXPECT_EQ(seulConflit(), QStringLiteral("Récompense de fidélité · Kalala · 50000"));
}

// B's cashier applies Mwamba's reward, which A gave before B's pull, and the server says no: B's sheet
// drops the discount and is back at the full 5 000 FC, and "Ignorer" then records what it shows.
TEST_F(UneFois, UneRecompenseRefuseeRendLaFeuilleAuTotalEntier) {
  boutiqueRecompense({QStringLiteral("Mwamba")});
  EXPECT_EQ(vendreSavon(QStringLiteral("Mwamba")), QString());
  envoyer();
  posteB();
  horloge::avancer(11000);
  auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
  const Row savon = db().rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = '111'")).value(0);
  ASSERT_TRUE(attendre(panier->ajouter(savon, 1)).fait);
  Pages::enregistrer(QStringLiteral("AppercuVentes"), [](const QVariantMap&) { return new AppercuVentes; });
  Navigateur* nav = ouvrirNavigateur(1000, 760);
  auto* e = qobject_cast<AppercuVentes*>(nav->push(QStringLiteral("AppercuVentes")));
  ASSERT_TRUE(attendreQue([&] { return e->charge(); }));
  DialoguePaiement* d = e->montrerFenetre();
  auto* client = d->findChild<QLineEdit*>(QStringLiteral("champClient"));
  client->setText(QStringLiteral("Mwamba"));
  Q_EMIT client->textEdited(client->text());
  ASSERT_TRUE(attendreQue([&] { return d->findChild<QPushButton*>(QStringLiteral("appliquerRecompense")); }));
  d->findChild<QPushButton*>(QStringLiteral("appliquerRecompense"))->click();
  const auto texte = [&](const char* nom) {
    return d->findChild<QWidget*>(QLatin1String(nom))->property("text");
  };
  EXPECT_EQ(texte("totalApresRemise").toString(),
            QStringLiteral("Total après remise : ") + montants::formatMontant(4500, "FC"));

  d->findChild<QPushButton*>(QStringLiteral("enregistrer"))->click();
  ASSERT_TRUE(attendreQue(
      [&] { return BarreMessage::dernier().contains(QStringLiteral("Récompense déjà accordée")); }));
  epuiserEvenements();
  EXPECT_EQ(texte("champRemise").toString(), QString());
  EXPECT_EQ(texte("totalApresRemise").toString(), QString());
  EXPECT_EQ(texte("champMontant").toString(), montants::formatFr(5000));
  EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("appliquerRecompense")));
  EXPECT_EQ(recompensesLocales(QStringLiteral("Mwamba")), 0);
  EXPECT_TRUE(Avis::dernier().startsWith(QStringLiteral("La récompense n'est pas accordée")))
      << Avis::dernier().toStdString();

  // What the device holds for Mwamba, net of discounts, in cents: the sale "Ignorer" adds is the sheet's.
  const auto netMwamba = [] {
    return montants::centimes(
        db().rawQuery(QStringLiteral("SELECT SUM(IFNULL(tot_pv, 0) - IFNULL(remise, 0)) AS net FROM ventes "
                                     "WHERE client = 'Mwamba' AND status = '0'"))
            .value(0)
            .value(QStringLiteral("net"))
            .toDouble());
  };
  const qint64 avant = netMwamba();
  d->findChild<QPushButton*>(QStringLiteral("ignorer"))->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == QLatin1String("ImprimerScreen"); }));
  EXPECT_EQ(netMwamba() - avant, 500000);
}

// A's sale that gives Mwamba's reward goes by the checkout route, as a 100 % internet device writes it:
// the route keeps the reward with its discount line, so that B, six minutes on (past a take's hold), is
// refused it. Once A has deleted that line from its online history, B grants it; and A's line arriving while
// B holds it (its own take lapsed during a cut) is refused by the route, which writes nothing.
TEST_F(UneFois, UneRecompenseVendueEnLigneResteAccordeeJusquASaSuppression) {
  boutiqueRecompense({QStringLiteral("Mwamba")});
  EXPECT_EQ(vendreSavon(QStringLiteral("Mwamba"), true), QString());
  horloge::avancer(6 * 60000);

  posteB();
  EXPECT_EQ(vendreSavon(QStringLiteral("Mwamba")),
            QStringLiteral("Récompense déjà accordée sur un autre poste à 12:36 (Caissier 1)."));
  EXPECT_EQ(recompensesLocales(QStringLiteral("Mwamba")), 0);

  posteA();
  const QDate jour = horloge::maintenant().date();
  Row remise;
  for (const Row& l : attendre(historiqueVentes::chargerEnLigne(_idm, _idSuc, jour, jour)))
    if (l.value("produit") == QLatin1String("Remise")) remise = l;
  ASSERT_FALSE(remise.isEmpty()) << "the online history lists the discount line";
  EXPECT_EQ(
      attendre(historiqueVentes::ligneEnLigne(_idm, remise.value("id"))).value_or(Row()).value("recompense"),
      QStringLiteral("Mwamba/FC/2"));
  attendre(historiqueVentes::supprimerEnLigne(remise, QStringLiteral("Caissier 1"), horloge::maintenant()));

  posteB();
  EXPECT_EQ(vendreSavon(QStringLiteral("Mwamba")), QString());
  EXPECT_EQ(recompensesLocales(QStringLiteral("Mwamba")), 1);

  posteA();
  const QJsonObject ligne{{"iu", "REM_CPERDUE"},
                          {"produit", "Remise"},
                          {"id_produit", "R88SIR1"},
                          {"remise", 500.0},
                          {"devise", "FC"},
                          {"status", "0"},
                          {"idm", _idm},
                          {"id_suc", _idSuc},
                          {"client", "Mwamba"},
                          {"recompense", "Mwamba/FC/2"},
                          {"iu_recompense", "RECPERDUE"}};
  const ChampsAppercu champs{
      {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(ligne).toJson(QJsonDocument::Compact))},
      {QStringLiteral("poste"), uneFois::poste()}};
  EXPECT_EQ(refus([](ChampsAppercu c) -> QCoro::Task<> {
              co_await apiAppercu::appeler(true, QStringLiteral("add_vente"), std::move(c));
            }(champs)),
            QStringLiteral("Exception: Récompense déjà accordée sur un autre poste à 12:44 (Caissier 2)."));
  EXPECT_EQ(serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b
        .rawQuery(QStringLiteral("SELECT iu FROM caisse_ventes WHERE iu = 'REM_CPERDUE' UNION ALL SELECT iu "
                                 "FROM auto_sync_lignes WHERE iu = 'REM_CPERDUE'"))
        .size();
  }),
            0);
}

// Invoice HF1 has another local id on each device (B also holds HF0). A's instalment on it, once B
// has pulled it, is B's instalment of HF1: in the invoice's payments and in the cash report.
TEST_F(UneFois, UnPaiementDHotelNommeSaFactureParSaCleSurLAutrePoste) {
  deuxPostes(QStringLiteral("HOTEL"));
  for (const bool surA : {false, true}) {
    surA ? posteA() : posteB();
    for (const char* iu : {"HF0", "HF1"}) {
      if (surA && qstrcmp(iu, "HF0") == 0) continue;
      semis(db()).insert(QStringLiteral("hotel_factures"),
                         {{"iu", iu},
                          {"numero", iu},
                          {"client_nom", iu == QLatin1String("HF1") ? "Dupont" : "Autre"},
                          {"montant_total", 90.0},
                          {"solde", 90.0},
                          {"devise", "USD"},
                          {"statut", "emise"},
                          {"idm", _idm},
                          {"id_suc", _idSuc},
                          {"status", "0"},
                          {"etat", "ok"}});
    }
  }
  const Row f = db().rawQuery(QStringLiteral("SELECT * FROM hotel_factures WHERE iu = 'HF1'")).value(0);
  EXPECT_EQ(refus(encaisserFacture(f)), QString());
  envoyer();
  posteB();
  synchroniser();
  HotelService s;
  const Rows paiements = attendre(s.getPaiements(QStringLiteral("HF1")));
  ASSERT_EQ(paiements.size(), 1);
  EXPECT_EQ(montants::centimes(paiements.first().value("montant").toDouble()), 9000);
  EXPECT_TRUE(attendre(s.getPaiements(QStringLiteral("HF0"))).isEmpty());

  RapportCaisseScreenState rapport;
  rapport.idm = _idm;
  QStringList encaissements;
  for (const Row& l : rapport.lireLocal("2025-06-01", "2025-06-30", QString(), "Tous", true).lignes)
    if (l.value("libelle").toString().startsWith(QStringLiteral("Encaissement")))
      encaissements << l.value("libelle").toString() + QStringLiteral(" / ") + l.value("client").toString();
  EXPECT_EQ(encaissements, QStringList{QStringLiteral("Encaissement facture HF1 / Dupont")});
}

// A works 100 % internet and sells seat A1 by the trip's route; B, before its pull, is refused it. B's
// own sale of A2 refuses A's route in turn. Once A closed the trip online, A1 is free again for B.
TEST_F(UneFois, UnSiegeVenduParLaRouteEnLigneNEstVenduQuUneFois) {
  deuxPostes(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  for (const bool surA : {false, true}) {
    surA ? posteA() : posteB();
    for (const auto& [cle, valeur] :
         {std::pair{"numero_course", "C-7"}, {"destination_libelle", "Goma"}, {"destination_devise", "USD"}})
      PreferencesStore::instance().setString(QLatin1String(cle), QString::fromLatin1(valeur));
    for (const char* nom : {"A1", "A2"})
      semis(db()).insert(QStringLiteral("sieges_engins"), {{"nom", nom},
                                                           {"etat", "Disponible"},
                                                           {"occupant", ""},
                                                           {"iu", QStringLiteral("S-") + QLatin1String(nom)},
                                                           {"idm", _idm},
                                                           {"id_suc", _idSuc},
                                                           {"status", "0"},
                                                           {"etat_sync", surA ? "ok" : "no"}});
  }
  posteB();
  envoyer();
  const auto vendre = [](const QString& iu, const QString& nom) {
    const bool enLigne = PreferencesStore::instance().texte(QStringLiteral("internet_only")) == "oui";
    Row siege;
    if (enLigne) {
      for (const Row& s : attendre(venteBillet::chargerSieges(true)))
        if (s.value(QStringLiteral("iu")).toString() == iu) siege = s;
    } else {
      siege = db().rawQuery(QStringLiteral("SELECT * FROM sieges_engins WHERE iu = ?"), {iu}).value(0);
    }
    EXPECT_FALSE(siege.isEmpty()) << iu.toStdString();
    venteBillet::Vente v = venteBillet::construire({nom, "0990", "", 15, siege, {}}, horloge::maintenant(),
                                                   horloge::maintenant());
    return refus(enLigne ? venteBillet::enregistrerEnLigne(v, siege)
                         : venteBillet::enregistrerLocal(v, siege));
  };
  posteA();
  toutEnLigne();
  EXPECT_EQ(vendre(QStringLiteral("S-A1"), QStringLiteral("Paul")), QString());
  posteB();
  horloge::avancer(17000);
  EXPECT_EQ(vendre(QStringLiteral("S-A1"), QStringLiteral("Marie")),
            QStringLiteral("Siège déjà vendu sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_TRUE(db().rawQuery(QStringLiteral("SELECT 1 FROM passagers")).isEmpty());
  EXPECT_EQ(vendre(QStringLiteral("S-A2"), QStringLiteral("Jean")), QString());

  posteA();
  horloge::avancer(5000);
  EXPECT_EQ(vendre(QStringLiteral("S-A2"), QStringLiteral("Luc")),
            QStringLiteral("Siège déjà vendu sur un autre poste à 12:35 (Caissier 2)."));
  EXPECT_EQ(courses_essai::lignes(serveurEssai(), _idm).size(), 1);
  attendre(venteBillet::cloturer(true, QString()));
  posteB();
  EXPECT_EQ(vendre(QStringLiteral("S-A1"), QStringLiteral("Marie")), QString());
}

// A works 100 % internet and lets ticket 1 out by the car park's route; B, before its pull, is refused
// the same exit, and its own exit of ticket 2 (taken first) refuses A's route, which leaves it open.
TEST_F(UneFois, UnTicketSortiParLaRouteEnLigneNEstEncaisseQuUneFois) {
  deuxPostes(QStringLiteral("PARKING"));
  toutEnLigne();
  const auto entrer = [](const char* plaque) {
    ParkingService s;
    return attendre(s.creerEntree(QStringLiteral("USD"), QString(), QString(), QString::fromLatin1(plaque),
                                  QStringLiteral("1"), 0, QStringLiteral("Voiture")));
  };
  const Row t1 = entrer("AB123");
  const Row t2 = entrer("CD456");
  const auto sortirEnLigne = [](const Row& t) {
    ParkingService::SortieEnLigne x;
    x.minutes = 60;
    x.modePaiement = QStringLiteral("Cash");
    x.heureSortie = horloge::maintenant().toString(formatsDate::kMomentStocke);
    x.libelle = QStringLiteral("Stationnement");
    x.plaque = t.value(QStringLiteral("plaque")).toString();
    x.codeTicket = t.value(QStringLiteral("code_ticket")).toString();
    x.devise = QStringLiteral("USD");
    x.ticketId = t.value(QStringLiteral("id")).toLongLong();
    x.montant = 2;
    ParkingService s;
    return refus(s.sortieEnLigne(x));
  };
  // What the exit sheet asks of the server before a device writes the exit itself.
  const auto prendreSortie = [](const Row& t) {
    const QString iu = t.value(QStringLiteral("iu")).toString();
    return refus(prendreSeulement({uneFois::kSortieTicketParking,
                                   {iu},
                                   horloge::maintenant().toString(formatsDate::kMomentStocke),
                                   iu,
                                   2,
                                   QStringLiteral("USD"),
                                   t.value(QStringLiteral("plaque")).toString()}));
  };
  const auto etatServeur = [this](const Row& t) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT json_extract(donnees, '$.etat') AS etat FROM auto_sync_lignes WHERE "
                             "tbl = 'parking_tickets' AND idm = ? AND iu = ?"),
              {_idm, t.value(QStringLiteral("iu"))})
          .value(0)
          .value(QStringLiteral("etat"))
          .toString();
    });
  };
  EXPECT_EQ(sortirEnLigne(t1), QString());
  posteB();
  horloge::avancer(11000);
  EXPECT_EQ(prendreSortie(t1),
            QStringLiteral("Ticket déjà encaissé sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(prendreSortie(t2), QString());
  posteA();
  horloge::avancer(5000);
  EXPECT_EQ(sortirEnLigne(t2),
            QStringLiteral("Ticket déjà encaissé sur un autre poste à 12:35 (Caissier 2)."));
  EXPECT_EQ(etatServeur(t1), QStringLiteral("paye"));
  EXPECT_EQ(etatServeur(t2), QStringLiteral("en_cours"));
}

// A lets AB123 out for cash; B, before its pull, is paid the same exit by mobile money: the server
// gives the exit to A, so B is refused, writes neither the closed ticket nor the takings, and its
// pull then shows A's exit.
TEST_F(UneFois, UneSortiePayeeParMobileMoneyDemandeLeServeurAvantDEcrire) {
  deuxPostes(QStringLiteral("PARKING"));
  const Row t = attendre(ParkingService().creerEntree(QStringLiteral("USD"), QString(), QString(),
                                                      QStringLiteral("AB123"), QStringLiteral("1"), 0,
                                                      QStringLiteral("Voiture")));
  synchroniser();
  posteB();
  synchroniser();
  posteA();
  ParkingService::SortieEnLigne x;
  x.minutes = 60;
  x.modePaiement = QStringLiteral("Cash");
  x.heureSortie = horloge::maintenant().toString(formatsDate::kMomentStocke);
  x.libelle = QStringLiteral("Stationnement AB123");
  x.plaque = QStringLiteral("AB123");
  x.codeTicket = t.value(QStringLiteral("code_ticket")).toString();
  x.devise = QStringLiteral("USD");
  x.ticketId = t.value(QStringLiteral("id")).toLongLong();
  x.montant = 2;
  ASSERT_EQ(refus(ParkingService().sortieLocale(x, t.value(QStringLiteral("iu")).toString())), QString());

  posteB();
  horloge::avancer(11000);
  const Row chezB =
      db().rawQuery(QStringLiteral("SELECT * FROM parking_tickets WHERE plaque = 'AB123'")).value(0);
  const SortieMobileParking mobile{QStringLiteral("MPESA"),
                                   chezB.value(QStringLiteral("id")).toLongLong(),
                                   chezB.value(QStringLiteral("code_ticket")).toString(),
                                   QStringLiteral("AB123"),
                                   QStringLiteral("USD"),
                                   60,
                                   horloge::maintenant().toString(formatsDate::kMomentStocke),
                                   {},
                                   chezB.value(QStringLiteral("iu")).toString()};
  const auto payer = [&]() -> QCoro::Task<> {
    co_await sortieMobileParking::action(nullptr, mobile)(2, QStringLiteral("USD"));
  };
  EXPECT_TRUE(refus(payer()).startsWith(QStringLiteral("Ticket déjà encaissé sur un autre poste")));
  const auto surB = [] {
    return db()
        .rawQuery(QStringLiteral("SELECT t.etat || ' ' || (SELECT COUNT(*) FROM parking_encaissements) AS e "
                                 "FROM parking_tickets t WHERE t.plaque = 'AB123'"))
        .value(0)
        .value(QStringLiteral("e"))
        .toString();
  };
  EXPECT_EQ(surB(), QStringLiteral("en_cours 0"));

  posteA();
  synchroniser();
  posteB();
  synchroniser();
  EXPECT_EQ(surB(), QStringLiteral("paye 1"));
  EXPECT_EQ(seulConflit(), QStringLiteral("0 conflits"));
}

// B settles invoice 1 on its own; A, working 100 % internet, is refused it by the invoices' route before
// B's push. A's route settles invoice 2 and names its payment as the settlement, which B, before its
// pull, is refused.
TEST_F(UneFois, UneFactureRegleeParLaRouteEnLigneNEstRegleeQuUneFois) {
  deuxPostes(QStringLiteral("HOTEL"));
  deuxFacturesHotel(true);
  posteB();
  envoyer();
  const auto regler = [](const char* iu) {
    const Row f = db().rawQuery(QStringLiteral("SELECT * FROM hotel_factures WHERE iu = ?"), {iu}).value(0);
    return refus(encaisserFacture(f));
  };
  // The server's invoice 2: its settlement and the key of its one payment.
  const auto reglementServeur = [this] {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      const auto valeur = [&](const char* sql) {
        const Rows r = b.rawQuery(QString::fromLatin1(sql), {_idm});
        return r.size() == 1 ? r.first().value(QStringLiteral("v")).toString() : QStringLiteral("?");
      };
      return std::pair{
          valeur("SELECT json_extract(donnees, '$.iu_reglement') AS v FROM auto_sync_lignes WHERE "
                 "tbl = 'hotel_factures' AND idm = ? AND iu = 'HF2'"),
          valeur("SELECT iu AS v FROM auto_sync_lignes WHERE tbl = 'hotel_paiements' AND idm = ? AND "
                 "json_extract(donnees, '$.iu_facture') = 'HF2'")};
    });
  };
  EXPECT_EQ(regler("HF1"), QString());
  posteA();
  toutEnLigne();
  horloge::avancer(11000);
  EXPECT_EQ(regler("HF1"), QStringLiteral("Facture déjà réglée sur un autre poste à 12:35 (Caissier 2)."));
  EXPECT_EQ(regler("HF2"), QString());
  const auto [reglement, paiement] = reglementServeur();
  EXPECT_FALSE(reglement.isEmpty());
  EXPECT_EQ(reglement, paiement);

  posteB();
  horloge::avancer(5000);
  EXPECT_EQ(regler("HF2"), QStringLiteral("Facture déjà réglée sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM hotel_paiements WHERE status = '0'"))
                .value(0)
                .value(QStringLiteral("n"))
                .toInt(),
            1);
}

// B settles the stay's invoice on its own; A, working 100 % internet, checks the stay out with money that
// would settle that invoice too: before B's push, its route refuses the whole check-out.
TEST_F(UneFois, UnDepartEnLigneNeRegleQuUneFoisLaFactureDuSejour) {
  deuxPostes(QStringLiteral("HOTEL"));
  EXPECT_EQ(arriverDeuxNuits("HSE1", "11"), QString());
  synchroniser();
  posteB();
  synchroniser();
  semis(db()).insert(QStringLiteral("hotel_factures"), {{"iu", "HF9"},
                                                        {"numero", "HF9"},
                                                        {"sejour_iu", "HSE1"},
                                                        {"client_nom", "Dupont"},
                                                        {"montant_total", 90.0},
                                                        {"solde", 90.0},
                                                        {"devise", "USD"},
                                                        {"statut", "emise"},
                                                        {"idm", _idm},
                                                        {"id_suc", _idSuc},
                                                        {"status", "0"},
                                                        {"etat", "no"}});
  envoyer();
  EXPECT_EQ(refus(encaisserFacture(
                db().rawQuery(QStringLiteral("SELECT * FROM hotel_factures WHERE iu = 'HF9'")).value(0))),
            QString());

  posteA();
  toutEnLigne();
  horloge::avancer(11000);
  ArgentCheckoutHotel argent;
  argent.paiements = {{QStringLiteral("USD"), 120}};
  const Row sejour = db().rawQuery(QStringLiteral("SELECT * FROM hotel_sejours WHERE iu = 'HSE1'")).value(0);
  EXPECT_EQ(refus([](Row s, ArgentCheckoutHotel a) -> QCoro::Task<> {
              HotelService h;
              co_await h.cloturerSejour(std::move(s), QString(), 0, std::move(a));
            }(sejour, argent)),
            QStringLiteral("Facture déjà réglée sur un autre poste à 12:35 (Caissier 2)."));
  EXPECT_EQ(serveurEssai().avecBase([this](ConnexionSqlite& b) {
    return b
        .rawQuery(
            QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT donnees FROM import_branche_lignes WHERE "
                           "idm = ?1 UNION ALL SELECT donnees FROM auto_sync_lignes WHERE idm = ?1) WHERE "
                           "json_extract(donnees, '$.statut') IN ('cloture', 'payee')"),
            {_idm})
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
  }),
            0);
}

// The steps a row's range holds, as the device and the server both cut them.
TEST(UneFoisParPeriode, LesPasDUnePeriodeEtLaLigneQuiLesTient) {
  const auto evt = [](const char* nom) { return *uneFois::parNom(QLatin1String(nom)); };
  const struct {
    const char* evenement;
    QJsonObject ligne;
    QStringList choses;
  } cas[] = {
      // One month from 1 January; a renewal from the due date holds only its own month.
      {uneFois::kMoisSalle,
       {{"iu_abonne", "AB1"},
        {"categorie", "ACCES"},
        {"date_debut", "2027-01-01"},
        {"date_echeance", "2027-02-01"}},
       {"AB1/ACCES/2027-01-01"}},
      {uneFois::kMoisSalle,
       {{"iu_abonne", "AB1"},
        {"categorie", "ACCES"},
        {"date_debut", "2027-02-01"},
        {"date_echeance", "2027-05-01"}},
       {"AB1/ACCES/2027-02-01", "AB1/ACCES/2027-03-01", "AB1/ACCES/2027-04-01"}},
      // A day pass ends on its own day.
      {uneFois::kMoisSalle,
       {{"iu_abonne", "AB1"},
        {"categorie", "JOUR"},
        {"date_debut", "2027-01-05"},
        {"date_echeance", "2027-01-05"}},
       {"AB1/JOUR/2027-01-05"}},
      {uneFois::kPresenceSalle, {{"iu_abonne", "AB1"}, {"date_presence", "2027-01-01"}}, {"AB1/2027-01-01"}},
      // Two nights: the departure's day is no night; a stay of a few hours holds its day.
      {uneFois::kNuitsChambre,
       {{"id_suc", "S1"},
        {"chambre_numero", "101"},
        {"date_debut", "2027-01-01T14:00:00"},
        {"date_fin", "2027-01-03 11:00:00"}},
       {"S1/101/2027-01-01", "S1/101/2027-01-02"}},
      {uneFois::kNuitsChambre,
       {{"id_suc", "S1"},
        {"chambre_numero", "101"},
        {"date_debut", "2027-01-01T10:00:00"},
        {"date_fin", "2027-01-01T12:00:00"}},
       {"S1/101/2027-01-01"}},
      // No readable start, or no room: nothing is held.
      {uneFois::kNuitsChambre,
       {{"id_suc", "S1"}, {"chambre_numero", "101"}, {"date_debut", "demain"}, {"date_fin", "2027-01-03"}},
       {}},
      {uneFois::kNuitsChambre,
       {{"id_suc", "S1"}, {"date_debut", "2027-01-01"}, {"date_fin", "2027-01-03"}},
       {}},
  };
  for (const auto& c : cas)
    EXPECT_EQ(uneFois::choses(evt(c.evenement), c.ligne), c.choses)
        << c.evenement << " " << c.choses.join(' ').toStdString();

  const uneFois::Evenement& nuits = evt(uneFois::kNuitsChambre);
  const auto reservation = [](const char* iu, const char* debut, const char* fin,
                              const char* statut = "reservee", const char* status = "0") {
    return Row{{"iu", iu},        {"id_suc", "S1"},   {"chambre_numero", "101"}, {"date_debut", debut},
               {"date_fin", fin}, {"statut", statut}, {"status", status}};
  };
  const Row nouvelle = reservation("HRE2", "2027-01-02T14:00:00", "2027-01-04T11:00:00");
  // Only a live reservation of another key sharing a night holds it; its own row, a cancelled or a
  // deleted one, and the one that leaves the morning it comes do not.
  EXPECT_FALSE(uneFois::tenuePar(nuits,
                                 Rows{reservation("HRE1", "2027-01-01T14:00:00", "2027-01-02T11:00:00"),
                                      reservation("HRE3", "2027-01-02", "2027-01-03", "annulee"),
                                      reservation("HRE4", "2027-01-02", "2027-01-03", "reservee", "1"),
                                      reservation("HRE2", "2027-01-02", "2027-01-03")},
                                 nouvelle));
  const std::optional<QJsonObject> tenue = uneFois::tenuePar(
      nuits, Rows{reservation("HRE5", "2027-01-03T14:00:00", "2027-01-05T11:00:00")}, nouvelle);
  ASSERT_TRUE(tenue);
  EXPECT_EQ(tenue->value("iu").toString(), "HRE5");
}

// A gym member on both devices, its month paid on the device in use: the refusal, empty when paid.
QString payerMoisSalle(const QString& categorie, const QString& echeanceActuelle = {}) {
  const Row membre{{"iu", "AB1"}, {"nom", "Membre Gamma"}, {"telephone", "0990"}};
  const PaiementSalle p =
      PaiementSalle::preparer(membre, categorie, QDateTime(QDate(2027, 1, 1), QTime(0, 0)), "USD", "Cash", 30,
                              1, echeanceActuelle, ContexteSalle::lire());
  try {
    attendre(SalleDonnees(ContexteSalle::lire()).enregistrerPaiement(p));
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
  return {};
}
// Member Gamma's check-in of today on the device in use: what follows the name when refused.
QString pointerGamma() {
  const Row membre{{"iu", "AB1"}, {"nom", "Membre Gamma"}};
  return attendre(SalleDonnees(ContexteSalle::lire()).ajouterPresence(membre, QStringLiteral("manuel")))
      .refus;
}
int lignesLocales(const QString& sql) {
  return attendre(DatabaseService::instance().database())->rawQuery(sql).value(0).value("n").toInt();
}

// B pays the month A took 2.6 s earlier, before its pull: refused, and B writes neither the
// subscription nor its sale. A's renewal from the due date is a month of its own. Offline both pay
// the coaching month: the server keeps one and lists the other.
TEST_F(UneFois, UnMoisDeSalleNEstPayeQuUneFois) {
  deuxPostes(QStringLiteral("SALLE DE SPORT"));
  horloge::fixer(QDateTime(QDate(2027, 1, 1), QTime(10, 0)));
  EXPECT_EQ(payerMoisSalle("ACCES"), QString());
  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(
      payerMoisSalle("ACCES"),
      QStringLiteral("Abonnement déjà payé pour cette période sur un autre poste à 10:00 (Caissier 1)."));
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM abonnements_salle"), 0);
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM ventes"), 0);
  posteA();
  EXPECT_EQ(payerMoisSalle("ACCES", "2027-02-01"), QString());
  envoyer();

  horsLigne(true);
  EXPECT_EQ(payerMoisSalle("COACHING"), QString());
  posteB();
  EXPECT_EQ(payerMoisSalle("COACHING"), QString());
  horsLigne(false);
  envoyer();
  posteA();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("abonnements_salle"),
                          QStringLiteral("json_extract(donnees, '$.categorie') = 'COACHING'")),
            1);
  EXPECT_EQ(lignesServeur(QStringLiteral("abonnements_salle"),
                          QStringLiteral("json_extract(donnees, '$.categorie') = 'ACCES'")),
            2);
  EXPECT_EQ(seulConflit(), QStringLiteral("Mois d'abonnement à la salle · Membre Gamma · 3000"));
}

// All online: A's route keeps the month; B's route is refused with where and when, and so is B's take
// when B works with its own base, before any pull.
TEST_F(UneFois, UnMoisDeSallePayeParLaRouteEnLigneNEstPayeQuUneFois) {
  deuxPostes(QStringLiteral("SALLE DE SPORT"));
  horloge::fixer(QDateTime(QDate(2027, 1, 1), QTime(10, 0)));
  toutEnLigne();
  EXPECT_EQ(payerMoisSalle("ACCES"), QString());
  posteB();
  toutEnLigne();
  horloge::avancer(2600);
  const QString refus =
      QStringLiteral("Abonnement déjà payé pour cette période sur un autre poste à 10:00 (Caissier 1).");
  EXPECT_EQ(payerMoisSalle("ACCES"), refus);
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), "non");
  EXPECT_EQ(payerMoisSalle("ACCES"), refus);
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM ventes"), 0);
  EXPECT_EQ(lignesServeur(QStringLiteral("abonnements_salle"), QStringLiteral("1 = 1")), 1);
}

// A member's entry at two doors. B, before its pull, learns A counted it; offline both count
// it and the server keeps one; A's own second try is refused on A itself.
TEST_F(UneFois, UneEntreeDeMembreNeCompteQuUneFoisParJour) {
  deuxPostes(QStringLiteral("SALLE DE SPORT"));
  horloge::fixer(QDateTime(QDate(2027, 1, 1), QTime(10, 0)));
  EXPECT_EQ(pointerGamma(), QString());
  EXPECT_EQ(pointerGamma(), QStringLiteral("a déjà pointé aujourd'hui."));
  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(pointerGamma(),
            QStringLiteral("a déjà pointé aujourd'hui sur un autre poste à 10:00 (Caissier 1)."));
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM presences_gym"), 0);

  horloge::fixer(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
  horsLigne(true);
  EXPECT_EQ(pointerGamma(), QString());
  posteA();
  EXPECT_EQ(pointerGamma(), QString());
  horsLigne(false);
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("presences_gym"),
                          QStringLiteral("json_extract(donnees, '$.date_presence') = '2027-01-02'")),
            1);
  EXPECT_EQ(seulConflit(), QStringLiteral("Présence d'un membre à la salle · Membre Gamma · 0"));

  // Online, A's route counts the third day; B's take is refused before its pull.
  horloge::fixer(QDateTime(QDate(2027, 1, 3), QTime(8, 0)));
  posteA();
  toutEnLigne();
  EXPECT_EQ(pointerGamma(), QString());
  EXPECT_EQ(pointerGamma(), QStringLiteral("a déjà pointé aujourd'hui."));
  posteB();
  EXPECT_EQ(pointerGamma(),
            QStringLiteral("a déjà pointé aujourd'hui sur un autre poste à 08:00 (Caissier 1)."));
}

// Pupil MAT1 marked on this device as the class screen marks it: what was done ("arrivee", "sortie",
// "complet"), or the refusal.
QString pointerEleve(const QString& sens = QStringLiteral("arrivee")) {
  PresenceEcoleService s;
  s.charger();
  try {
    return attendre(s._pointer(QStringLiteral("6A"), QStringLiteral("MAT1"), QStringLiteral("Kabeya Jean"),
                               {}, {}, sens, QStringLiteral("enseignant"), horloge::maintenant().date()));
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
}

// A pupil's day is one row for the school. B, before its pull, is refused its arrival and writes
// nothing; once pulled it marks the exit on A's row, which is no conflict. Offline both mark the next
// day: the server keeps one row and lists the other.
TEST_F(UneFois, LaJourneeDUnApprenantNEstPointeeQuUneFois) {
  deuxPostes(QStringLiteral("ECOLE"));
  horloge::fixer(QDateTime(QDate(2027, 1, 4), QTime(7, 30)));
  EXPECT_EQ(pointerEleve(), QStringLiteral("arrivee"));
  EXPECT_EQ(pointerEleve(), QStringLiteral("complet"));
  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(pointerEleve(),
            QStringLiteral("Présence du jour déjà enregistrée sur un autre poste à 07:30 (Caissier 1)."));
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM presences_ecole"), 0);
  posteA();
  envoyer();
  posteB();
  synchroniser();
  EXPECT_EQ(pointerEleve(QStringLiteral("sortie")), QStringLiteral("sortie"));
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("presences_ecole"),
                          QStringLiteral("json_extract(donnees, '$.date_presence') = '2027-01-04'")),
            1);
  EXPECT_EQ(seulConflit(), QStringLiteral("0 conflits"));

  horloge::fixer(QDateTime(QDate(2027, 1, 5), QTime(7, 30)));
  horsLigne(true);
  EXPECT_EQ(pointerEleve(), QStringLiteral("arrivee"));
  posteA();
  EXPECT_EQ(pointerEleve(QStringLiteral("sortie")), QStringLiteral("sortie"));
  horsLigne(false);
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("presences_ecole"),
                          QStringLiteral("json_extract(donnees, '$.date_presence') = '2027-01-05'")),
            1);
  EXPECT_EQ(seulConflit(), QStringLiteral("Présence d'un apprenant à l'école · Kabeya Jean · 0"));
}

// Worker T1 pointed now on this device as the card scan points: the message shown.
QString pointerTravailleur(const QString& type = QStringLiteral("arrivee")) {
  const PreferencesStore& p = PreferencesStore::instance();
  const QDateTime t = horloge::maintenant();
  const Pointage pointage{Row{{"iu", "T1"}, {"nom", "Kasongo Paul"}, {"telephone", QVariant()}},
                          type,
                          t.toString(formatsDate::kJourStocke),
                          t.toString(formatsDate::kHeure),
                          QStringLiteral("qr_app"),
                          p.texte(QStringLiteral("idm")),
                          p.texte(QStringLiteral("idsuc"))};
  return ReglePresence::messageScan(attendre(ReglePresence::enregistrer(pointage)),
                                    QStringLiteral("Kasongo Paul"));
}

// A worker's day is one row for the firm: B, before its pull, is refused the arrival and writes
// nothing; once pulled it points the departure on A's row, which is no conflict. Offline both point
// the next day: the server keeps one row and lists the other.
TEST_F(UneFois, LaJourneeDUnTravailleurNEstPointeeQuUneFois) {
  deuxPostes(QStringLiteral("VENTE EN GROS ET DETAIL"));
  horloge::fixer(QDateTime(QDate(2027, 1, 4), QTime(8, 0)));
  EXPECT_EQ(pointerTravailleur(), QStringLiteral("Arrivée de Kasongo Paul à 08:00."));
  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(pointerTravailleur(),
            QStringLiteral("Présence du jour déjà enregistrée sur un autre poste à 08:00 (Caissier 1)."));
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM presences_travailleur"), 0);
  posteA();
  envoyer();
  posteB();
  synchroniser();
  horloge::fixer(QDateTime(QDate(2027, 1, 4), QTime(17, 0)));
  EXPECT_EQ(pointerTravailleur(QStringLiteral("depart")),
            QStringLiteral("Départ de Kasongo Paul enregistré à 17:00."));
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("presences_travailleur"),
                          QStringLiteral("json_extract(donnees, '$.date_presence') = '2027-01-04'")),
            1);
  EXPECT_EQ(seulConflit(), QStringLiteral("0 conflits"));

  horloge::fixer(QDateTime(QDate(2027, 1, 5), QTime(8, 0)));
  horsLigne(true);
  EXPECT_EQ(pointerTravailleur(), QStringLiteral("Arrivée de Kasongo Paul à 08:00."));
  posteA();
  EXPECT_EQ(pointerTravailleur(), QStringLiteral("Arrivée de Kasongo Paul à 08:00."));
  horsLigne(false);
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("presences_travailleur"),
                          QStringLiteral("json_extract(donnees, '$.date_presence') = '2027-01-05'")),
            1);
  EXPECT_EQ(seulConflit(), QStringLiteral("Présence d'un travailleur · Kasongo Paul · 0"));
}

// Room 101 reserved twice for the night of 1 January. B, before its pull, is refused and
// writes nothing; the next night stays free. Offline both keep theirs until the server keeps one.
TEST_F(UneFois, UneNuitDeChambreNEstReserveeQuUneFois) {
  deuxPostes(QStringLiteral("HOTEL"));
  horloge::fixer(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
  const auto reserver = [](const char* iu, const char* chambre, const char* client, const char* debut,
                           const char* fin) {
    return refus([](Row r) -> QCoro::Task<> {
      HotelService s;
      co_await s.saveReservation(std::move(r));
    }({{"iu", iu},
                           {"chambre_numero", chambre},
                           {"client_nom", client},
                           {"date_debut", debut},
                           {"date_fin", fin},
                           {"devise", "USD"}}));
  };
  EXPECT_EQ(reserver("HRE1", "101", "Dupont", "2027-01-01T14:00:00", "2027-01-02T11:00:00"), QString());
  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(
      reserver("HRE2", "101", "Martin", "2027-01-01T14:00:00", "2027-01-02T11:00:00"),
      QStringLiteral("Chambre déjà réservée sur cette période sur un autre poste à 10:00 (Caissier 1)."));
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM hotel_reservations"), 0);
  EXPECT_EQ(reserver("HRE3", "101", "Martin", "2027-01-02T14:00:00", "2027-01-03T11:00:00"), QString());
  // B's own refusal of its own night, from the same declaration.
  EXPECT_EQ(reserver("HRE4", "101", "Kabila", "2027-01-02T12:00:00", "2027-01-04T11:00:00"),
            QStringLiteral("Chambre déjà réservée sur cette période : Réservation Martin du 2027-01-02 au "
                           "2027-01-03."));
  envoyer();
  // A cancels its reservation: the night is free again for B.
  posteA();
  attendre(HotelService().changerStatutReservation(QStringLiteral("HRE1"), QStringLiteral("annulee"), {}));
  envoyer();
  posteB();
  EXPECT_EQ(reserver("HRE2", "101", "Martin", "2027-01-01T14:00:00", "2027-01-02T11:00:00"), QString());
  envoyer();

  horsLigne(true);
  EXPECT_EQ(reserver("HRE5", "102", "Ilunga", "2027-01-05T14:00:00", "2027-01-07T11:00:00"), QString());
  posteA();
  EXPECT_EQ(reserver("HRE6", "102", "Tshala", "2027-01-06T14:00:00", "2027-01-08T11:00:00"), QString());
  horsLigne(false);
  envoyer();
  posteB();
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("hotel_reservations"),
                          QStringLiteral("json_extract(donnees, '$.chambre_numero') = '102'")),
            1);
  const QList<QJsonObject> l = attendre(uneFois::conflits());
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l.first().value(QStringLiteral("libelle")).toString(),
            QStringLiteral("Nuits d'une chambre réservée"));
  EXPECT_EQ(l.first().value(QStringLiteral("chose")).toString(), _idSuc + QStringLiteral("/102/2027-01-06"));

  // A works 100 % internet: its route keeps room 103's night; B is refused before its pull.
  posteA();
  toutEnLigne();
  EXPECT_EQ(reserver("HRE7", "103", "Dupont", "2027-01-10T14:00:00", "2027-01-11T11:00:00"), QString());
  EXPECT_EQ(reserver("HRE8", "103", "Martin", "2027-01-10T14:00:00", "2027-01-11T11:00:00"),
            QStringLiteral("Chambre déjà réservée sur cette période sur ce poste à 10:00 (Caissier 1)."));
  posteB();
  EXPECT_EQ(
      reserver("HRE9", "103", "Martin", "2027-01-10T14:00:00", "2027-01-11T11:00:00"),
      QStringLiteral("Chambre déjà réservée sur cette période sur un autre poste à 10:00 (Caissier 1)."));
}

// The account server contract's list of what happens once, as the code's list makes it.
QString tableUneFois() {
  QString t = QStringLiteral(
      "| Événement | Ligne qui le garde | Chose | Occurrence | Refus |\n|---|---|---|---|---|\n");
  for (const uneFois::Evenement& e : uneFois::evenements()) {
    QStringList fait;
    for (const uneFois::Etat& etat : e.fait) {
      QStringList valeurs;
      for (const char* v : etat.valeurs)
        valeurs << (*v ? QStringLiteral("« %1 »").arg(QString::fromUtf8(v)) : QStringLiteral("vide"));
      fait << QString::fromUtf8(
                  etat.prefixe ? (etat.aucune ? "`%1` ne commençant ni par %2" : "`%1` commençant par %2")
                               : (etat.aucune ? "`%1` ni %2" : "`%1` = %2"))
                  .arg(QLatin1String(etat.colonne),
                       valeurs.join(etat.aucune ? QStringLiteral(" ni ") : QStringLiteral(" ou ")));
    }
    QString chose = QStringLiteral("`%1`").arg(QLatin1String(e.chose));
    if (e.genre == uneFois::Genre::periode) {
      static const char* const kPas[] = {"chaque jour", "chaque nuit", "chaque mois"};
      chose += QStringLiteral(", %1 de `%2`")
                   .arg(QLatin1String(kPas[int(e.etendue.pas)]), QLatin1String(e.etendue.debut));
      if (e.etendue.fin) chose += QStringLiteral(" à `%1`").arg(QLatin1String(e.etendue.fin));
    }
    t += QStringLiteral("| `%1` : %2 | `%3` où %4 | %5 | `%6` | « %7 … » |\n")
             .arg(QLatin1String(e.nom), QString::fromUtf8(e.libelle), QLatin1String(e.table),
                  fait.join(QStringLiteral(", ")), chose, QLatin1String(e.occurrence),
                  QString::fromUtf8(e.dejaFait));
  }
  return t;
}

TEST(ToutCeQuiNArriveQuUneFois, LeContratDuServeurLesListeCommeLeCode) {
  documentGenere::verifier(QStringLiteral("docs/serveur_de_compte.md"), QStringLiteral("une fois"),
                           tableUneFois());
}

// Seat A1 sold offline on A (Paul) and on B (Marie), 30 USD each. The server keeps A's seat and refuses
// B's sale whole: its seat, and its ticket line and passenger though they were kept before. Every
// device, the third one that only receives too, counts one ticket of 30 USD and shows the seat as
// Paul's; B's rows stay readable, marked refused, and the conflict names the ticket's money to give back.
TEST_F(UneFois, HorsLigneLeSiegeVenduDeuxFoisNeCompteQuUnBilletPartout) {
  deuxPostes(QStringLiteral("TRANSPORT ET LOGISTIQUE"), true);
  for (int n = 1; n <= 3; ++n) {
    poste(n);
    siegeA1Libre();
  }
  const auto vendre = [&](const QString& nom) {
    const Row siege = db().rawQuery(QStringLiteral("SELECT * FROM sieges_engins WHERE iu = 'S-A1'")).value(0);
    const venteBillet::Vente v = venteBillet::construire({nom, "0990", "", 30, siege, {}},
                                                         horloge::maintenant(), horloge::maintenant());
    EXPECT_EQ(refus(venteBillet::enregistrerLocal(v, siege)), QString());
    return enTexte::champ(v.passager, "iu");
  };
  horsLigne(true);
  posteA();
  vendre(QStringLiteral("Paul"));
  posteB();
  horloge::avancer(60000);
  const QString billetB = vendre(QStringLiteral("Marie"));
  horsLigne(false);

  posteA();
  synchroniser();
  // B's push is cut after its ticket and passenger, before its seat; C receives them meanwhile.
  posteB();
  const qint64 siegeB = db().rawQuery(QStringLiteral("SELECT id FROM sieges_engins WHERE iu = 'S-A1'"))
                            .value(0)
                            .value("id")
                            .toLongLong();
  auto_sync_essai::refuser(serveurEssai(), QStringLiteral("sieges_engins"), siegeB,
                           QStringLiteral("Coupure"));
  synchroniser();
  posteC();
  synchroniser();
  EXPECT_EQ(accueilTransport::chiffresLocaux(db(), _idm, _idSuc, horloge::maintenant().date()).passagers, 2)
      << "B's sale stood when C received it";
  auto_sync_essai::accepterTout(serveurEssai());
  posteB();
  synchroniser();
  posteC();
  synchroniser();
  posteA();
  synchroniser();
  const QDate jour = horloge::maintenant().date();
  for (int n = 1; n <= 3; ++n) {
    poste(n);
    SCOPED_TRACE(PreferencesStore::instance().texte(QStringLiteral("nom")).toStdString());
    const accueilTransport::Chiffres c = accueilTransport::chiffresLocaux(db(), _idm, _idSuc, jour);
    EXPECT_EQ(c.passagers, 1);
    EXPECT_EQ(montants::centimes(accueilTransport::montant(c.ventes, QStringLiteral("USD"))), 3000);
    const Row siege =
        db().rawQuery(QStringLiteral("SELECT etat, occupant FROM sieges_engins WHERE iu = 'S-A1'")).value(0);
    EXPECT_EQ(siege.value(QStringLiteral("occupant")).toString(), QStringLiteral("Paul"));
    EXPECT_EQ(siege.value(QStringLiteral("etat")).toString(), QStringLiteral("Occupé"));
  }
  // B's sale is still there to read, marked, and no longer sent.
  posteB();
  for (const char* table : {"ventes", "passagers"}) {
    const Rows r = db().rawQuery(
        QStringLiteral("SELECT status, etat FROM %1 WHERE cle_evenement = ?").arg(table), {billetB});
    ASSERT_EQ(r.size(), 1) << table;
    EXPECT_EQ(r.first().value(QStringLiteral("status")).toString(), QLatin1String(evenementRefuse::kStatut))
        << table;
    EXPECT_NE(r.first().value(QStringLiteral("etat")).toString(), QStringLiteral("no")) << table;
  }
  EXPECT_EQ(seulConflit(), QStringLiteral("Siège d'une course · A1 · 3000"));
}

// The card paid out offline on A and on B: the server keeps A's pay-out. B's stays readable, marked
// refused, out of the card's balance and history; the third device never counts it.
TEST_F(UneFois, HorsLigneLaCartePayeeDeuxFoisNeCompteQuUnPaiementPartout) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"), true);
  const Carte c = carteRemplie();
  posteC();
  synchroniser();
  horsLigne(true);
  posteA();
  attendre(payerCarte(c));
  posteB();
  attendre(payerCarte(c));
  horsLigne(false);

  posteA();
  synchroniser();
  posteB();
  synchroniser();
  posteC();
  synchroniser();
  EpargneCarteService& s = EpargneCarteService::instance();
  for (int n = 1; n <= 3; ++n) {
    poste(n);
    SCOPED_TRACE(PreferencesStore::instance().texte(QStringLiteral("nom")).toStdString());
    EXPECT_EQ(retraitsLocaux(c), 1);
    EXPECT_EQ(montants::centimes(attendre(s.getSolde(c.carte)).value(QStringLiteral("solde")).toDouble()), 0);
    int retraits = 0;
    for (const Row& o : attendre(s.getOperationsCarte(c.carte)))
      retraits += o.value(QStringLiteral("operation")).toString() == QLatin1String("retrait");
    EXPECT_EQ(retraits, 1);
  }
  posteB();
  const Rows refuses = db().rawQuery(
      QStringLiteral("SELECT montant, etat FROM operations_epargne_carte WHERE iu_carte = ? AND "
                     "operation = 'retrait' AND status = ?"),
      {c.carte, QString::fromLatin1(evenementRefuse::kStatut)});
  ASSERT_EQ(refuses.size(), 1);
  EXPECT_EQ(montants::centimes(refuses.first().value(QStringLiteral("montant")).toDouble()), 150000);
  EXPECT_NE(refuses.first().value(QStringLiteral("etat")).toString(), QStringLiteral("no"));
  EXPECT_EQ(seulConflit(), QStringLiteral("Paiement d'une carte d'épargne · Mwamba Grace · 150000"));
}

// A row of the losing event that reaches the server only after the event was refused (a device cut
// before it marked its rows) is refused with it and kept nowhere; the winner's rows go through.
TEST_F(UneFois, UneLigneArriveeApresLeRefusDeSonEvenementEstRefuseeAvecLui) {
  deuxPostes(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  const auto pousser = [&](const char* action, QJsonObject ligne, int lid) {
    ligne.insert(QStringLiteral("_lid"), lid);
    ligne.insert(QStringLiteral("idm"), _idm);
    ligne.insert(QStringLiteral("id_suc"), _idSuc);
    ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
    ReponseServeur r = attendre(
        ApiHttp::post(QStringLiteral("/meruva/mob/api_auto_sync.php"),
                      {{QStringLiteral("action"), QString::fromLatin1(action)},
                       {QStringLiteral("idm"), _idm},
                       {QStringLiteral("id_suc"), _idSuc},
                       {QStringLiteral("data"),
                        QString::fromUtf8(QJsonDocument(QJsonArray{ligne}).toJson(QJsonDocument::Compact))}},
                      10000));
    EXPECT_TRUE(r.lireJson());
    const QJsonArray rejets = r.json.value(QStringLiteral("rejected")).toArray();
    return rejets.isEmpty() ? QJsonObject() : rejets.first().toObject();
  };
  const auto siege = [](const char* occupant, const char* cle) {
    return QJsonObject{
        {"iu", "S-A1"}, {"nom", "A1"}, {"etat", "Occupé"}, {"occupant", occupant}, {"cle_evenement", cle}};
  };
  const auto billet = [](const char* cle) {
    return QJsonObject{{"iu", cle},
                       {"produit", "Goma"},
                       {"qte", 1},
                       {"pv", 30},
                       {"tot_pv", 30},
                       {"remise", 0},
                       {"tva", 0},
                       {"devise", "USD"},
                       {"facture", cle},
                       {"cle_evenement", cle},
                       {"date_operation", "2025-06-02"}};
  };
  EXPECT_TRUE(pousser("sync_sieges_engins", siege("Paul", "ZEVA"), 1).isEmpty());
  const QJsonObject refusSiege = pousser("sync_sieges_engins", siege("Marie", "ZEVB"), 2);
  EXPECT_EQ(refusSiege.value(QStringLiteral("evenement")).toString(), QStringLiteral("ZEVB"));

  const QJsonObject refusBillet = pousser("sync_ventes", billet("ZEVB"), 3);
  EXPECT_EQ(refusBillet.value(QStringLiteral("reason")).toString(),
            refusSiege.value(QStringLiteral("reason")).toString());
  EXPECT_EQ(refusBillet.value(QStringLiteral("evenement")).toString(), QStringLiteral("ZEVB"));
  EXPECT_FALSE(auto_sync_essai::ligne(serveurEssai(), QStringLiteral("ventes"), QStringLiteral("ZEVB")));
  // Sent again, it is refused again and its money counted once.
  EXPECT_FALSE(pousser("sync_ventes", billet("ZEVB"), 3).isEmpty());
  EXPECT_TRUE(pousser("sync_ventes", billet("ZEVA"), 4).isEmpty());
  EXPECT_EQ(seulConflit(), QStringLiteral("Siège d'une course · A1 · 3000"));
}

// A once-only event whose money is written beside its own row: offline on A, then on B a minute later,
// each before its pull. The server keeps A's occurrence; once both have synchronised, each device
// counts A's money only, B's rows of the event stay readable, marked refused and no longer sent, and
// the conflict names the money to give back.
struct EvenementEntier {
  enum class Sorte {
    prestation,
    sortieParking,
    factureHotel,
    moisLoyer,
    loyerBien,
    locationBien,
    recompense
  };
  const char* nom;
  Sorte sorte;
  const char* secteur;
  const char* compte;    // SQL of one text: the event's live rows on a device
  const char* attendu;   // what it holds once A's occurrence alone stands
  QStringList refusees;  // B's tables whose rows of the event are marked refused
  const char* conflit;   // as seulConflit() shows it
};

void PrintTo(const EvenementEntier& cas, std::ostream* os) { *os << cas.nom; }

class EvenementRefuseEntier : public UneFois, public ::testing::WithParamInterface<EvenementEntier> {
 protected:
  // The event's things on both devices; device A open.
  void preparer() {
    switch (GetParam().sorte) {
      case EvenementEntier::Sorte::prestation:
        abonneAvecPrestations({7});
        return;
      case EvenementEntier::Sorte::sortieParking: {
        ParkingService s;
        attendre(s.creerEntree(QStringLiteral("USD"), QString(), QString(), QStringLiteral("AB123"),
                               QStringLiteral("1"), 0, QStringLiteral("Voiture")));
        break;
      }
      case EvenementEntier::Sorte::factureHotel:
        deuxFacturesHotel();
        return;
      case EvenementEntier::Sorte::moisLoyer:
        attendre(ajouterLocataire(QStringLiteral("HLC1"), QStringLiteral("Kasongo")));
        break;
      case EvenementEntier::Sorte::loyerBien:
      case EvenementEntier::Sorte::locationBien:
        for (const bool surA : {false, true}) {
          surA ? posteA() : posteB();
          db().insert(QStringLiteral("biens"), {{"nom", "Villa"},
                                                {"iu", "BV1"},
                                                {"frequence", "Mois"},
                                                {"prix", 300.0},
                                                {"devise", "USD"},
                                                {"client", "Kabila"},
                                                {"idm", _idm},
                                                {"id_suc", _idSuc},
                                                {"status", "0"},
                                                {"etat", "ok"}});
        }
        return;
      case EvenementEntier::Sorte::recompense:
        return;
    }
    synchroniser();
    posteB();
    synchroniser();
    posteA();
  }
  // The event on the device in use: the refusal, empty when written.
  QString faire() {
    switch (GetParam().sorte) {
      case EvenementEntier::Sorte::prestation:
        return payerPrestation(7);
      case EvenementEntier::Sorte::sortieParking: {
        const Row t =
            db().rawQuery(QStringLiteral("SELECT * FROM parking_tickets WHERE plaque = 'AB123'")).value(0);
        ParkingService::SortieEnLigne x;
        x.minutes = 60;
        x.modePaiement = QStringLiteral("Cash");
        x.heureSortie = horloge::maintenant().toString(formatsDate::kMomentStocke);
        x.libelle = QStringLiteral("Stationnement AB123");
        x.plaque = QStringLiteral("AB123");
        x.codeTicket = t.value(QStringLiteral("code_ticket")).toString();
        x.devise = QStringLiteral("USD");
        x.ticketId = t.value(QStringLiteral("id")).toLongLong();
        x.montant = 2;
        ParkingService s;
        return refus(s.sortieLocale(x, t.value(QStringLiteral("iu")).toString()));
      }
      case EvenementEntier::Sorte::factureHotel:
        return refus(encaisserFacture(
            db().rawQuery(QStringLiteral("SELECT * FROM hotel_factures WHERE iu = 'HF1'")).value(0)));
      case EvenementEntier::Sorte::moisLoyer:
        return refus(verserLoyer(QStringLiteral("2025-07"), 30));
      case EvenementEntier::Sorte::loyerBien:
        try {
          const Row bien = db().rawQuery(QStringLiteral("SELECT * FROM biens WHERE iu = 'BV1'")).value(0);
          attendre(BiensService(ContexteBiens::lire()).payerLoyer(bien, "Avril", "2026", "300"));
        } catch (const ErreurMeruva& e) {
          return e.message();
        }
        return {};
      case EvenementEntier::Sorte::locationBien:
        try {
          // A month's rental paid in part: its money is a day-book line.
          SaisieLocation s;
          s.client = QStringLiteral("Kabila");
          s.tel = QStringLiteral("0990000000");
          s.nombre = QStringLiteral("1");
          s.dateDebut = QDate(2026, 4, 1);
          s.montant = QStringLiteral("100");
          const Row bien = db().rawQuery(QStringLiteral("SELECT * FROM biens WHERE iu = 'BV1'")).value(0);
          attendre(BiensService(ContexteBiens::lire()).louer(bien, s));
        } catch (const ErreurMeruva& e) {
          return e.message();
        }
        return {};
      case EvenementEntier::Sorte::recompense:
        return vendreSavon(QStringLiteral("Kalala"));
    }
    return QStringLiteral("sorte inconnue");
  }
};

TEST_P(EvenementRefuseEntier, LePerdantEstRefuseEntierSurChaquePoste) {
  const EvenementEntier& cas = GetParam();
  if (cas.sorte == EvenementEntier::Sorte::recompense)
    boutiqueRecompense({QStringLiteral("Kalala")});
  else
    deuxPostes(QString::fromUtf8(cas.secteur));
  preparer();
  horsLigne(true);
  EXPECT_EQ(faire(), QString());
  posteB();
  horloge::avancer(60000);
  EXPECT_EQ(faire(), QString());
  horsLigne(false);

  posteA();
  synchroniser();
  posteB();
  synchroniser();
  posteA();
  synchroniser();
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    SCOPED_TRACE(surA ? "A" : "B");
    EXPECT_EQ(db().rawQuery(QString::fromUtf8(cas.compte)).value(0).first().toString(),
              QString::fromUtf8(cas.attendu));
  }
  // B's own rows of the event are still there to read, marked, and no longer sent.
  posteB();
  for (const QString& table : cas.refusees) {
    const Rows r = db().rawQuery(QStringLiteral("SELECT etat FROM %1 WHERE %2 IS NOT NULL AND status = ?")
                                     .arg(table, QLatin1String(evenementRefuse::kColonne)),
                                 {QString::fromLatin1(evenementRefuse::kStatut)});
    EXPECT_FALSE(r.isEmpty()) << table.toStdString();
    for (const Row& l : r)
      EXPECT_NE(l.value(QStringLiteral("etat")).toString(), QStringLiteral("no")) << table.toStdString();
  }
  EXPECT_EQ(seulConflit(), QString::fromUtf8(cas.conflit));
}

INSTANTIATE_TEST_SUITE_P(
    UneFois, EvenementRefuseEntier,
    ::testing::Values(
        EvenementEntier{"Prestation",
                        EvenementEntier::Sorte::prestation,
                        "SERVICE ABONNEMENT",
                        "SELECT COUNT(*) FROM ventes WHERE status = '0'",
                        "1",
                        {"ventes"},
                        "Paiement d'une prestation d'abonné · Mwamba Ruth · 700"},
        EvenementEntier{"SortieParking",
                        EvenementEntier::Sorte::sortieParking,
                        "PARKING",
                        "SELECT COUNT(*) FROM parking_encaissements WHERE status = '0'",
                        "1",
                        {"parking_encaissements"},
                        "Sortie d'un ticket de parking · AB123 · 200"},
        EvenementEntier{"FactureHotel",
                        EvenementEntier::Sorte::factureHotel,
                        "HOTEL",
                        "SELECT COUNT(*) FROM hotel_paiements WHERE status = '0'",
                        "1",
                        {"hotel_paiements"},
                        "Règlement d'une facture d'hôtel · Dupont · 9000"},
        EvenementEntier{"MoisLoyer",
                        EvenementEntier::Sorte::moisLoyer,
                        "HOTEL",
                        "SELECT (SELECT COUNT(*) FROM hotel_loyers WHERE status = '0') || ' · ' || "
                        "(SELECT COUNT(*) FROM ventes WHERE status = '0')",
                        "1 · 1",
                        {"hotel_loyers", "ventes"},
                        "Loyer d'un mois · 2025-07 · 3000"},
        EvenementEntier{"LoyerBien",
                        EvenementEntier::Sorte::loyerBien,
                        "LOCATION DES BIENS",
                        "SELECT (SELECT COUNT(*) FROM paiementloyer WHERE status = '0') || ' · ' || "
                        "(SELECT COUNT(*) FROM ventes WHERE status = '0')",
                        "1 · 1",
                        {"paiementloyer", "ventes"},
                        "Loyer d'un bien · Kabila · 30000"},
        EvenementEntier{"LocationBien",
                        EvenementEntier::Sorte::locationBien,
                        "LOCATION DES BIENS",
                        "SELECT (SELECT COUNT(*) FROM paiementloyer WHERE status = '0') || ' · ' || "
                        "(SELECT COUNT(*) FROM journaliers WHERE status = '0') || ' · ' || "
                        "(SELECT COUNT(*) FROM clients WHERE iutable = 'BV1' AND status = '0')",
                        "1 · 1 · 1",
                        {"paiementloyer", "journaliers", "clients"},
                        "Loyer d'un bien · Kabila · 10000"},
        EvenementEntier{"Recompense",
                        EvenementEntier::Sorte::recompense,
                        "VENTE EN GROS ET DETAIL",
                        "SELECT COUNT(*) FROM ventes WHERE recompense <> '' AND status = '0'",
                        "1",
                        {"ventes"},
                        "Récompense de fidélité · Kalala · 50000"}),
    [](const ::testing::TestParamInfo<EvenementEntier>& i) { return std::string(i.param.nom); });

// Device A works all-online, B normally, on one firm's hotel. What A's routes write (a stay, an invoice
// settled) B holds after one reception; what B pushes (its own settlement and stay) A's online lists
// show once; and A's own import, after it leaves all-online, holds every row it wrote online.
TEST_F(UneFois, LHotelEnLigneEtLHotelNormalTiennentLesMemesLignes) {
  deuxPostes(QStringLiteral("HOTEL"));
  deuxFacturesHotel(true);
  posteB();
  envoyer();
  const auto regler = [](const char* iu) {
    const Row f = db().rawQuery(QStringLiteral("SELECT * FROM hotel_factures WHERE iu = ?"), {iu}).value(0);
    return refus(encaisserFacture(f));
  };
  const auto compter = [](const char* sql) {
    return db().rawQuery(QString::fromLatin1(sql)).value(0).value(QStringLiteral("n")).toInt();
  };
  // Each invoice paid, its payment once, each stay once, on the device in use.
  const auto toutEstLa = [&] {
    EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM hotel_factures WHERE iu IN ('HF1', 'HF2') AND statut = "
                      "'payee' AND status = '0'"),
              2);
    EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM hotel_paiements WHERE iu_facture IN ('HF1', 'HF2') AND "
                      "status = '0'"),
              2);
    EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM hotel_sejours WHERE iu IN ('HSE1', 'HSE2') AND statut = "
                      "'en_cours'"),
              2);
  };

  posteA();
  toutEnLigne();
  horloge::avancer(11000);
  EXPECT_EQ(regler("HF1"), QString());
  EXPECT_EQ(arriverDeuxNuits(QStringLiteral("HSE1"), QStringLiteral("11")), QString());

  posteB();
  synchroniser();
  EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM hotel_paiements WHERE iu_facture = 'HF1' AND status = '0'"),
            1);
  EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM hotel_factures WHERE iu = 'HF1' AND statut = 'payee'"), 1);
  EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM hotel_sejours WHERE iu = 'HSE1' AND statut = 'en_cours'"), 1);
  horloge::avancer(5000);
  EXPECT_EQ(regler("HF2"), QString());
  EXPECT_EQ(arriverDeuxNuits(QStringLiteral("HSE2"), QStringLiteral("12")), QString());
  envoyer();
  toutEstLa();

  posteA();
  HotelService hotel;
  hotel._ensure();
  ASSERT_TRUE(hotel.online());
  QStringList sejours;
  for (const Row& s : attendre(hotel.getSejours(QStringLiteral("en_cours"))))
    sejours << s.value(QStringLiteral("iu")).toString();
  sejours.sort();
  EXPECT_EQ(sejours, (QStringList{"HSE1", "HSE2"}));
  QStringList reglees;
  for (const Row& f : attendre(hotel.getFactures()))
    if (f.value(QStringLiteral("statut")).toString() == QLatin1String("payee"))
      reglees << f.value(QStringLiteral("iu")).toString();
  reglees.sort();
  EXPECT_EQ(reglees, (QStringList{"HF1", "HF2"}));
  EXPECT_EQ(attendre(hotel.getPaiements(QStringLiteral("HF2"))).size(), 1);

  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  attendre(AutoSyncService::instance().importerManuel(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                      horloge::maintenant()));
  toutEstLa();
}

// The same for a subscriber's bill: the line A pays all-online is paid on B after one reception, with
// its sale row for B's takings; B's own payment of the other line A's online list shows paid; and A's
// import after it leaves all-online holds both lines paid and both sale rows.
TEST_F(UneFois, UnePrestationPayeeEnLigneArriveAuPosteNormalEtResteAuRetour) {
  deuxPostes(QStringLiteral("SERVICE ABONNEMENT"));
  abonneAvecPrestations({7, 5});
  const auto payees = [] {
    return db()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM prestation_abonnes WHERE iu_client = 'AB1' AND "
                                 "status_paie = 'paid' AND status = '0'"))
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
  };
  // The sale rows of the subscriber's payments, as "amount currency" in cents.
  const auto ventes = [] {
    QStringList l;
    for (const Row& v : db().rawQuery(QStringLiteral(
             "SELECT tot_pv, devise FROM ventes WHERE nature = 'Service' AND status = '0' ORDER BY tot_pv")))
      l << QStringLiteral("%1 %2")
               .arg(montants::centimes(v.value(QStringLiteral("tot_pv")).toDouble()))
               .arg(v.value(QStringLiteral("devise")).toString());
    return l;
  };

  toutEnLigne();
  horloge::avancer(5000);
  EXPECT_EQ(payerPrestation(7), QString());

  posteB();
  synchroniser();
  EXPECT_EQ(payees(), 1);
  EXPECT_EQ(ventes(), QStringList{"700 USD"});
  horloge::avancer(11000);
  EXPECT_EQ(payerPrestation(5), QString());
  envoyer();

  posteA();
  const paiementsAbonnes::Contexte c = paiementsAbonnes::Contexte::lire();
  ASSERT_TRUE(c.enLigne);
  EXPECT_TRUE(attendre(paiementsAbonnes::prestations(c, "AB1", true)).isEmpty());

  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  attendre(AutoSyncService::instance().importerManuel(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                      horloge::maintenant()));
  EXPECT_EQ(payees(), 2);
  EXPECT_EQ(ventes(), (QStringList{"500 USD", "700 USD"}));
}

// A school fee paid all-online is a sale row B holds after one reception; B's own payment A's online
// list shows; A's import after it leaves all-online holds both.
TEST_F(UneFois, UnPaiementScolaireEnLigneArriveAuPosteNormalEtResteAuRetour) {
  deuxPostes(QStringLiteral("ECOLE"));
  const auto paiement = [this](const char* iu, double montant) {
    return Row{{"iu", iu},
               {"facture", QStringLiteral("FS") + QLatin1String(iu)},
               {"barcode", "MAT1"},
               {"id_categorie", "FRSC"},
               {"id_produit", "FRSC"},
               {"produit", "Minerval"},
               {"operation", "2024-2025"},
               {"nature", "PAIEMENT FRAIS"},
               {"qte", 1},
               {"pv", montant},
               {"tot_pv", montant},
               {"devise", "FC"},
               {"date_operation", "2025-06-02"},
               {"idm", _idm},
               {"id_suc", _idSuc},
               {"status", "0"}};
  };
  // The pupil's live payments on the device in use, "iu amount" in cents.
  const auto payes = [] {
    QStringList l;
    for (const Row& v : db().rawQuery(QStringLiteral("SELECT iu, pv FROM ventes WHERE barcode = 'MAT1' AND "
                                                     "status = '0' ORDER BY iu")))
      l << QStringLiteral("%1 %2")
               .arg(v.value(QStringLiteral("iu")).toString())
               .arg(montants::centimes(v.value(QStringLiteral("pv")).toDouble()));
    return l;
  };

  toutEnLigne();
  EcoleDataService ecole;
  ecole.refresh();
  ASSERT_TRUE(ecole.online());
  attendre(ecole.addPaiementScolaireOnline(paiement("PSA", 5000)));

  posteB();
  synchroniser();
  EXPECT_EQ(payes(), QStringList{"PSA 500000"});
  ASSERT_TRUE(registreLocal::insererVente(paiement("PSB", 2500), QStringLiteral("2024-2025")));
  envoyer();

  posteA();
  ecole.refresh();
  QStringList enLigne;
  for (const Row& v : attendre(ecole.getPaiementsEleve(QStringLiteral("MAT1"))))
    enLigne << v.value(QStringLiteral("iu")).toString();
  enLigne.sort();
  EXPECT_EQ(enLigne, (QStringList{"PSA", "PSB"}));

  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  attendre(AutoSyncService::instance().importerManuel(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                      horloge::maintenant()));
  EXPECT_EQ(payes(), (QStringList{"PSA 500000", "PSB 250000"}));
}

// A pays a card out and opens another one 100 % internet; B, normal, receives both at its next reception
// and refuses the paid card offline; A, back to normal, imports what it wrote online.
TEST_F(UneFois, UneCartePayeeEnLigneArriveAuPosteNormalEtResteAuRetour) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  const Carte c = carteRemplie();
  EpargneCarteService& s = EpargneCarteService::instance();
  toutEnLigne();
  ASSERT_EQ(refus(payerCarte(c)), QString());
  const QString nouvelle = attendre(s.addCarte(Row{{"iu_membre", c.membre},
                                                   {"date_operation", "2025-06-02"},
                                                   {"mise", 500},
                                                   {"devise", "FC"},
                                                   {"numero", "11920"},
                                                   {"mois", "Juin"},
                                                   {"annee", "2025"}},
                                               {}, QStringLiteral("Mwamba Grace"), 0));
  attendre(s.addDepot("2025-06-02", "FC", nouvelle, c.membre, "Mwamba Grace", 500, 2));
  // What the device holds of both cards: "numero status_retrait solde-in-cents", and c's pay-outs.
  const auto cartes = [&] {
    QStringList l;
    for (const Row& k : db().rawQuery(QStringLiteral("SELECT iu, numero, status_retrait FROM cartes_membres "
                                                     "WHERE status = '0' ORDER BY numero")))
      l << QStringLiteral("%1 %2 %3")
               .arg(k.value(QStringLiteral("numero")).toString(),
                    k.value(QStringLiteral("status_retrait")).toString())
               .arg(montants::centimes(attendre(s.getSolde(k.value(QStringLiteral("iu")).toString()))
                                           .value(QStringLiteral("solde"))
                                           .toDouble()));
    return l << QString::number(retraitsLocaux(c));
  };
  const QStringList attendu{QStringLiteral("11920 en cours 50000"), QStringLiteral("53740 fait 0"),
                            QStringLiteral("1")};

  posteB();
  synchroniser();
  EXPECT_EQ(cartes(), attendu);
  horsLigne(true);
  EXPECT_EQ(refus(payerCarte(c)), QStringLiteral("Carte déjà clôturée : elle a déjà été payée."));
  horsLigne(false);

  posteA();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  attendre(AutoSyncService::instance().importerManuel(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                      horloge::maintenant()));
  EXPECT_EQ(cartes(), attendu);
}

// A sells seat A1 100 % internet: B, normal, receives the seat taken, the passenger and the 30 USD
// ticket at its next reception; A's online home counts them; A, back to normal, imports them.
TEST_F(UneFois, UnBilletVenduEnLigneArriveAuPosteNormalEtResteAuRetour) {
  deuxPostes(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  for (const bool surA : {false, true}) {
    surA ? posteA() : posteB();
    for (const auto& [cle, valeur] :
         {std::pair{"numero_course", "C-7"}, {"destination_libelle", "Goma"}, {"destination_devise", "USD"}})
      PreferencesStore::instance().setString(QLatin1String(cle), QString::fromLatin1(valeur));
  }
  posteB();
  for (const char* nom : {"A1", "A2"})
    semis(db()).insert(QStringLiteral("sieges_engins"), {{"nom", nom},
                                                         {"etat", "Disponible"},
                                                         {"occupant", ""},
                                                         {"iu", QStringLiteral("S-") + QLatin1String(nom)},
                                                         {"idm", _idm},
                                                         {"id_suc", _idSuc},
                                                         {"status", "0"},
                                                         {"etat_sync", "no"}});
  envoyer();

  posteA();
  toutEnLigne();
  Row siege;
  for (const Row& s : attendre(venteBillet::chargerSieges(true)))
    if (s.value(QStringLiteral("iu")).toString() == QLatin1String("S-A1")) siege = s;
  ASSERT_FALSE(siege.isEmpty());
  venteBillet::Vente v = venteBillet::construire({QStringLiteral("Paul"), "0990", "", 30, siege, {}},
                                                 horloge::maintenant(), horloge::maintenant());
  ASSERT_EQ(refus(venteBillet::enregistrerEnLigne(v, siege)), QString());
  // "passengers seats USD-takings-in-cents" as a home shows them.
  const auto accueil = [this](bool enLigne) {
    const accueilTransport::Chiffres c =
        attendre(accueilTransport::charger(enLigne, _idm, _idSuc, horloge::maintenant().date()));
    return QStringLiteral("%1 %2 %3")
        .arg(c.passagers)
        .arg(c.sieges)
        .arg(montants::centimes(accueilTransport::montant(c.ventes, QStringLiteral("USD"))));
  };
  EXPECT_EQ(accueil(true), QStringLiteral("1 2 3000"));
  // What the device holds of the sale: the seat's state and occupant, the passenger, the ticket.
  const auto vente = [] {
    QStringList l;
    for (const Row& s :
         db().rawQuery(QStringLiteral("SELECT etat, occupant FROM sieges_engins WHERE iu = 'S-A1'")))
      l << s.value(QStringLiteral("etat")).toString() + QLatin1Char(' ') +
               s.value(QStringLiteral("occupant")).toString();
    for (const Row& p : db().rawQuery(QStringLiteral("SELECT nom FROM passagers WHERE status = '0'")))
      l << p.value(QStringLiteral("nom")).toString();
    return l;
  };
  const QStringList attendu{QStringLiteral("Occupé Paul"), QStringLiteral("Paul")};

  posteB();
  synchroniser();
  EXPECT_EQ(vente(), attendu);
  EXPECT_EQ(accueil(false), QStringLiteral("1 2 3000"));

  posteA();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  attendre(AutoSyncService::instance().importerManuel(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                      horloge::maintenant()));
  EXPECT_EQ(vente(), attendu);
  EXPECT_EQ(accueil(false), QStringLiteral("1 2 3000"));
}

// A signs a member up and takes their month 100 % internet: B, normal, receives the member, the month
// and its sale row, as B's own payment writes one, at its next reception; A, back to normal, imports
// them. A payment A then deletes online is deleted on B, sale row with it.
TEST_F(UneFois, UnMembreEtSonMoisEnLigneArriventAuPosteNormalEtRestentAuRetour) {
  deuxPostes(QStringLiteral("SALLE DE SPORT"));
  horloge::fixer(QDateTime(QDate(2027, 1, 1), QTime(10, 0)));
  const auto inscrire = [](const QString& nom) {
    FicheAbonneSalle f;
    f.nom = nom;
    f.telephone = QStringLiteral("0991");
    f.devise = QStringLiteral("USD");
    f.montantAcces = 30;
    return attendre(SalleDonnees(ContexteSalle::lire()).ajouterAbonne(f));
  };
  const auto payer = [](const Row& membre, const QString& categorie, double montant) {
    const PaiementSalle p =
        PaiementSalle::preparer(membre, categorie, QDateTime(QDate(2027, 1, 1), QTime(0, 0)), "USD", "Cash",
                                montant, 1, {}, ContexteSalle::lire());
    EXPECT_EQ(refus(SalleDonnees(ContexteSalle::lire()).enregistrerPaiement(p)), QString());
    return p;
  };
  toutEnLigne();
  const Row membre = inscrire(QStringLiteral("Kanku"));
  ASSERT_FALSE(membre.value(QStringLiteral("iu")).toString().isEmpty());
  payer(membre, QStringLiteral("ACCES"), 30);
  // "member category amount-in-cents" of each live month the device holds, its live members, and its
  // live sale rows "product category amount-in-cents currency invoice-is-the-month's".
  const auto salle = [] {
    QStringList l;
    for (const Row& m :
         db().rawQuery(QStringLiteral("SELECT nom FROM abonnes_salle WHERE status = '0' ORDER BY nom")))
      l << m.value(QStringLiteral("nom")).toString();
    for (const Row& a :
         db().rawQuery(QStringLiteral("SELECT nom_abonne, categorie, montant FROM "
                                      "abonnements_salle WHERE status = '0' ORDER BY nom_abonne")))
      l << QStringLiteral("%1 %2 %3")
               .arg(a.value(QStringLiteral("nom_abonne")).toString(),
                    a.value(QStringLiteral("categorie")).toString())
               .arg(montants::centimes(a.value(QStringLiteral("montant")).toDouble()));
    for (const Row& v : db().rawQuery(QStringLiteral(
             "SELECT v.produit, v.categorie_rired, v.tot_pv, v.devise, EXISTS (SELECT 1 FROM "
             "abonnements_salle "
             "a WHERE a.iu_vente = v.facture) AS du_mois FROM ventes v WHERE CAST(v.status AS TEXT) = '0' "
             "ORDER BY v.produit")))
      l << QStringLiteral("%1 %2 %3 %4 %5")
               .arg(v.value(QStringLiteral("produit")).toString(),
                    v.value(QStringLiteral("categorie_rired")).toString())
               .arg(montants::centimes(v.value(QStringLiteral("tot_pv")).toDouble()))
               .arg(v.value(QStringLiteral("devise")).toString())
               .arg(v.value(QStringLiteral("du_mois")).toInt());
    return l;
  };

  posteB();
  synchroniser();
  const QStringList attendu{QStringLiteral("Kanku"), QStringLiteral("Kanku ACCES 3000"),
                            QStringLiteral("Abonnement salle - ACCES - Kanku SALLE_ACCES 3000 USD 1")};
  EXPECT_EQ(salle(), attendu);
  // B's own payment of another member writes the same kind of row.
  const Row autre = inscrire(QStringLiteral("Lukusa"));
  payer(autre, QStringLiteral("ACCES"), 20);
  EXPECT_EQ(salle().last(), QStringLiteral("Abonnement salle - ACCES - Lukusa SALLE_ACCES 2000 USD 1"));
  envoyer();

  posteA();
  const PaiementSalle jour = payer(membre, QStringLiteral("JOUR"), 5);
  attendre(SalleDonnees(ContexteSalle::lire()).supprimerPaiement(jour.iu, jour.iuVente));
  quitterToutEnLigne();
  QStringList tous{QStringLiteral("Kanku"),
                   QStringLiteral("Lukusa"),
                   QStringLiteral("Kanku ACCES 3000"),
                   QStringLiteral("Lukusa ACCES 2000"),
                   QStringLiteral("Abonnement salle - ACCES - Kanku SALLE_ACCES 3000 USD 1"),
                   QStringLiteral("Abonnement salle - ACCES - Lukusa SALLE_ACCES 2000 USD 1")};
  EXPECT_EQ(salle(), tous) << "the way back keeps each sale row's category";

  posteB();
  synchroniser();
  EXPECT_EQ(salle(), tous) << "the day paid and deleted online is deleted on B, its sale row with it";
}

// B, normal, stocks a good: A's online sale screen lists it with B's stock (not B's consumable), finds
// it, and A's basket draws on that stock.
TEST_F(UneFois, LaVenteEnLigneListeLesProduitsDuPosteNormal) {
  deuxPostes(QStringLiteral("VENTE EN GROS ET DETAIL"));
  posteB();
  stockerSavon(10);

  posteA();
  toutEnLigne();
  auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
  const auto listes = [&] {
    QStringList l;
    for (const Row& p : attendre(panier->premierePage()).lignes)
      l << QStringLiteral("%1 %2")
               .arg(p.value(QStringLiteral("produit")).toString())
               .arg(p.value("qte").toDouble());
    return l;
  };
  ASSERT_EQ(listes(), QStringList{"Savon 10"});
  const Rows trouves = attendre(panier->rechercher(QStringLiteral("sav")));
  ASSERT_EQ(trouves.size(), 1);
  const EcritureVente e = attendre(panier->ajouter(trouves.first(), 4.0));
  ASSERT_TRUE(e.nouveauStock);
  EXPECT_DOUBLE_EQ(*e.nouveauStock, 6);
  EXPECT_EQ(listes(), QStringList{"Savon 6"});
}

// A closes two sales 100 % internet: B, normal, receives their sale rows and its stock follows; B's own
// sale shows in A's online history beside them; the line A deletes there is deleted on B at its next
// reception; A, back to normal, imports the rows as they stand.
TEST_F(UneFois, UneVenteEnLigneArriveAuPosteNormalEtResteAuRetour) {
  deuxPostes(QStringLiteral("VENTE EN GROS ET DETAIL"));
  posteB();
  stockerSavon(10);

  posteA();
  toutEnLigne();
  ASSERT_EQ(vendreSavonEnLigne(QStringLiteral("EL1"), 2), QString());
  ASSERT_EQ(vendreSavonEnLigne(QStringLiteral("EL2"), 3), QString());

  posteB();
  synchroniser();
  EXPECT_EQ(ventesSavon(), (QStringList{"EL1 2", "EL2 3", "stock 5"}));
  semis(db()).insert(QStringLiteral("ventes"), {{"iu", "VB1"},
                                                {"facture", "FVB1"},
                                                {"produit", "Savon"},
                                                {"barcode", "111"},
                                                {"nature", "Produit"},
                                                {"qte", 1.0},
                                                {"pv", 1000.0},
                                                {"tot_pv", 1000.0},
                                                {"devise", "FC"},
                                                {"status", "0"},
                                                {"date_operation", "2025-06-02"},
                                                {"idm", _idm},
                                                {"id_suc", _idSuc}});
  envoyer();

  posteA();
  const QDate jour = horloge::maintenant().date();
  Row premiere;
  QStringList historique;
  for (const Row& l : attendre(historiqueVentes::chargerEnLigne(_idm, _idSuc, jour, jour))) {
    const QString iu = attendre(historiqueVentes::ligneEnLigne(_idm, l.value(QStringLiteral("id"))))
                           .value_or(Row())
                           .value(QStringLiteral("iu"))
                           .toString();
    historique << iu;
    if (iu == QLatin1String("EL1")) premiere = l;
  }
  historique.sort();
  EXPECT_EQ(historique, (QStringList{"EL1", "EL2", "VB1"}));
  ASSERT_FALSE(premiere.isEmpty());
  attendre(historiqueVentes::supprimerEnLigne(premiere, QStringLiteral("Caissier 1"), horloge::maintenant()));
  const QStringList restent{QStringLiteral("EL2 3"), QStringLiteral("VB1 1"), QStringLiteral("stock 6")};

  posteB();
  synchroniser();
  EXPECT_EQ(ventesSavon(), restent);

  posteA();
  quitterToutEnLigne();
  EXPECT_EQ(ventesSavon(), restent);
}

// Room 102, made on B, occupied and freed 100 % internet on A: A's room list holds it once, as it
// stands at each step; B, after one reception, too.
TEST_F(UneFois, UneChambreEnLigneSeListeUneFoisCommeElleEst) {
  deuxPostes(QStringLiteral("HOTEL"));
  posteB();
  db().insert(QStringLiteral("hotel_chambres"), {{"iu", "CH102"},
                                                 {"numero", "102"},
                                                 {"statut", "libre"},
                                                 {"idm", _idm},
                                                 {"id_suc", _idSuc},
                                                 {"status", "0"},
                                                 {"etat", "no"}});
  envoyer();

  posteA();
  toutEnLigne();
  HotelService hotel;
  hotel._ensure();
  ASSERT_TRUE(hotel.online());
  const auto enMots = [](const Rows& chambres) {
    QStringList l;
    for (const Row& c : chambres)
      l << c.value(QStringLiteral("numero")).toString() + QLatin1Char(' ') +
               c.value(QStringLiteral("statut")).toString();
    return l;
  };
  EXPECT_EQ(enMots(attendre(hotel.getChambres())), QStringList{"102 libre"});
  const Row arrivee{{"iu", "HSE1"},
                    {"chambre_numero", "102"},
                    {"client_nom", "Dupont"},
                    {"date_entree", "2025-06-02T12:00:00"},
                    {"date_sortie_prevue", "2025-06-04T11:00:00"},
                    {"prix_unitaire", 30.0},
                    {"devise", "USD"}};
  ASSERT_EQ(refus([](HotelService& h, Row v) -> QCoro::Task<> {
              co_await h.checkinSejour(std::move(v), QStringLiteral("CH102"), QString());
            }(hotel, arrivee)),
            QString());
  EXPECT_EQ(enMots(attendre(hotel.getChambres())), QStringList{"102 occupee"});
  const auto chezB = [&] {
    posteB();
    synchroniser();
    const QStringList l =
        enMots(db().rawQuery(QStringLiteral("SELECT numero, statut FROM hotel_chambres WHERE status = '0'")));
    posteA();
    return l;
  };
  EXPECT_EQ(chezB(), QStringList{"102 occupee"});
  const Rows sejours = attendre(hotel.getSejours(QStringLiteral("en_cours")));
  ASSERT_EQ(sejours.size(), 1);
  horloge::avancer(60000);
  ASSERT_EQ(refus([](HotelService& h, Row s) -> QCoro::Task<> {
              co_await h.checkoutSejour(std::move(s), QStringLiteral("CH102"), 0);
            }(hotel, sejours.first())),
            QString());
  EXPECT_EQ(enMots(attendre(hotel.getChambres())), QStringList{"102 libre"});
  EXPECT_EQ(chezB(), QStringList{"102 libre"});
}

// Transport's registers written 100 % internet: a passenger, a driver and a destination A adds are on B
// after one reception; B's passenger and driver A strikes off online are struck off on B; A, back to
// normal, imports them as they stand.
TEST_F(UneFois, LesRegistresDuTransportEnLigneArriventAuPosteNormalEtRestentAuRetour) {
  deuxPostes(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  const QDate jour = horloge::maintenant().date();
  const auto passager = [](const char* nom) {
    passagersDonnees::Saisie s;
    s.nom = QLatin1String(nom);
    s.destination = QStringLiteral("Goma");
    s.montant = QStringLiteral("30");
    return s;
  };
  posteB();
  attendre(passagersDonnees::enregistrer(false, passager("Paul"), std::nullopt, {}));
  attendre(chauffeursDonnees::enregistrer(false, QStringLiteral("Kabeya"), std::nullopt));
  envoyer();

  posteA();
  toutEnLigne();
  attendre(passagersDonnees::enregistrer(true, passager("Marie"), std::nullopt, {}));
  attendre(chauffeursDonnees::enregistrer(true, QStringLiteral("Mbuyi"), std::nullopt));
  attendre(TransportApi::upsert(
      _idm,
      {{"iu", "DL-BUKAVU"}, {"libelle", "Bukavu"}, {"devise", "USD"}, {"id_suc", _idSuc}, {"status", "0"}},
      QStringLiteral("destination_libelle")));
  // B's rows as A's online lists give them, struck off by their online ids.
  for (const Row& p : attendre(passagersDonnees::charger(true, jour, jour))) {
    if (p.value(QStringLiteral("nom")) != QLatin1String("Paul")) continue;
    // A strike-off that names no firm strikes off nothing, whatever id it gives.
    ReponseServeur sansFirme = attendre(ServeurClient::instance().postFormulaire(
        QString::fromLatin1(passagersDonnees::kChemin),
        {{QStringLiteral("action"), QStringLiteral("update_status")},
         {QStringLiteral("id"), p.value(QStringLiteral("id")).toString()},
         {QStringLiteral("status"), QStringLiteral("1")}}));
    ASSERT_TRUE(sansFirme.lireJson());
    EXPECT_EQ(sansFirme.json.value(QStringLiteral("message")).toString(),
              QStringLiteral("Passager introuvable"));
    EXPECT_EQ(refus(passagersDonnees::supprimer(true, p.value(QStringLiteral("id")).toLongLong())),
              QString());
  }
  for (const Row& c : attendre(chauffeursDonnees::charger(true))) {
    if (c.value(QStringLiteral("nom")) != QLatin1String("Kabeya")) continue;
    EXPECT_EQ(refus(chauffeursDonnees::supprimer(true, c.value(QStringLiteral("id")).toLongLong())),
              QString());
  }
  // What the device holds live: passengers, drivers, destinations.
  const auto registres = [] {
    QStringList l;
    for (const char* sql :
         {"SELECT nom AS n FROM passagers WHERE status = '0' ORDER BY nom",
          "SELECT nom AS n FROM chauffeurs WHERE status = '0' ORDER BY nom",
          "SELECT libelle AS n FROM destination_libelle WHERE status = '0' ORDER BY libelle"})
      for (const Row& r : db().rawQuery(QString::fromLatin1(sql)))
        l << r.value(QStringLiteral("n")).toString();
    return l;
  };
  const QStringList attendu{QStringLiteral("Marie"), QStringLiteral("Mbuyi"), QStringLiteral("Bukavu")};

  posteB();
  synchroniser();
  EXPECT_EQ(registres(), attendu);

  posteA();
  quitterToutEnLigne();
  EXPECT_EQ(registres(), attendu);
}

// B, normal, has a tariff; A, 100 % internet, lets a car in under it and out for 2 USD: B, after one
// reception, holds the paid ticket under its own tariff and the 2 USD; A, back to normal, imports both.
TEST_F(UneFois, UnTicketEnLigneArriveAuPosteNormalEtResteAuRetour) {
  deuxPostes(QStringLiteral("PARKING"));
  posteB();
  attendre(ParkingService().saveTarif({{"libelle", "Voiture"}, {"prix", 2.0}, {"devise", "USD"}}));
  const qint64 tarifB = db().rawQuery(QStringLiteral("SELECT id FROM parking_tarifs"))
                            .value(0)
                            .value(QStringLiteral("id"))
                            .toLongLong();
  envoyer();

  posteA();
  toutEnLigne();
  ParkingService s;
  const Rows tarifs = attendre(s.getTarifs(_idSuc));
  ASSERT_EQ(tarifs.size(), 1);
  const Row t = attendre(s.creerEntree(QStringLiteral("USD"), QString(), QString(), QStringLiteral("AB123"),
                                       tarifs.first().value(QStringLiteral("id")).toString(), 0,
                                       QStringLiteral("Voiture")));
  horloge::avancer(60 * 60000);
  ParkingService::SortieEnLigne x;
  x.minutes = 60;
  x.modePaiement = QStringLiteral("Cash");
  x.heureSortie = horloge::maintenant().toString(formatsDate::kMomentStocke);
  x.libelle = QStringLiteral("Stationnement");
  x.plaque = QStringLiteral("AB123");
  x.codeTicket = t.value(QStringLiteral("code_ticket")).toString();
  x.devise = QStringLiteral("USD");
  x.ticketId = t.value(QStringLiteral("id")).toLongLong();
  x.montant = 2;
  ASSERT_EQ(refus(s.sortieEnLigne(x)), QString());
  EXPECT_TRUE(attendre(s.getTicketsEnCours(_idSuc)).isEmpty());
  // The device's tickets "plate state tariff-is-the-device's-own", and its takings in cents.
  const auto parking = [](qint64 tarif) {
    QStringList l;
    for (const Row& k :
         db().rawQuery(QStringLiteral("SELECT plaque, etat, tarif_id FROM parking_tickets WHERE "
                                      "status = '0'")))
      l << QStringLiteral("%1 %2 %3")
               .arg(k.value(QStringLiteral("plaque")).toString(), k.value(QStringLiteral("etat")).toString())
               .arg(k.value(QStringLiteral("tarif_id")).toLongLong() == tarif);
    for (const Row& e :
         db().rawQuery(QStringLiteral("SELECT montant, devise FROM parking_encaissements WHERE "
                                      "status = '0'")))
      l << QStringLiteral("%1 %2")
               .arg(montants::centimes(e.value(QStringLiteral("montant")).toDouble()))
               .arg(e.value(QStringLiteral("devise")).toString());
    return l;
  };

  posteB();
  synchroniser();
  EXPECT_EQ(parking(tarifB), (QStringList{"AB123 paye 1", "200 USD"}));

  posteA();
  quitterToutEnLigne();
  const QStringList chezA = parking(0);
  EXPECT_EQ(chezA.size(), 2);
  EXPECT_TRUE(chezA.value(0).startsWith(QLatin1String("AB123 paye"))) << chezA.join(u'|').toStdString();
  EXPECT_EQ(chezA.value(1), QStringLiteral("200 USD"));
}

// A card's 31 boxes and a tenant's guarantee are ceilings of the firm, on the same two devices.
class PlafondsSecteurs : public UneFois {
 protected:
  // What `sql` sums (in cents) over this device's live rows, and over the rows the server kept.
  static qint64 local(const char* sql, const QString& chose) {
    return db().rawQuery(QString::fromUtf8(sql), {chose}).value(0).value(QStringLiteral("c")).toLongLong();
  }
  qint64 serveur(const char* table, const char* colonne, const char* filtre, const QString& chose) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT COALESCE(SUM(centimes(json_extract(donnees, '$.%1'))), 0) AS c FROM "
                             "auto_sync_lignes WHERE tbl = ? AND idm = ? AND %2 AND "
                             "CAST(json_extract(donnees, '$.status') AS TEXT) = '0'")
                  .arg(QLatin1String(colonne), QLatin1String(filtre)),
              {QString::fromLatin1(table), _idm, chose})
          .value(0)
          .value(QStringLiteral("c"))
          .toLongLong();
    });
  }
  // The card's deposited boxes, in hundredths.
  static qint64 casesLocales(const Carte& c) {
    return local(
        "SELECT COALESCE(SUM(centimes(nombre_case)), 0) AS c FROM operations_epargne_carte WHERE "
        "iu_carte = ? AND operation = 'depot' AND CAST(status AS TEXT) = '0'",
        c.carte);
  }
  qint64 casesServeur(const Carte& c) {
    return serveur(
        "operations_epargne_carte", "nombre_case",
        "json_extract(donnees, '$.iu_carte') = ? AND json_extract(donnees, '$.operation') = 'depot'",
        c.carte);
  }
  static QString deposer(const Carte& c, int cases) {
    return refus(EpargneCarteService::instance().addDepot("2025-06-02", "FC", c.carte, c.membre,
                                                          "Mwamba Grace", 500, cases));
  }
  // What was taken from HLC1's guarantee, in cents.
  static qint64 retiresLocaux() {
    return local(
        "SELECT COALESCE(SUM(centimes(montant)), 0) AS c FROM hotel_garanties WHERE iu_locataire = ? "
        "AND type IN ('deduction', 'restitution') AND CAST(status AS TEXT) = '0'",
        QStringLiteral("HLC1"));
  }
  qint64 retiresServeur() {
    return serveur("hotel_garanties", "montant",
                   "json_extract(donnees, '$.iu_locataire') = ? AND json_extract(donnees, '$.type') IN "
                   "('deduction', 'restitution')",
                   QStringLiteral("HLC1"));
  }
  // Kasongo, HLC1, with a 100 USD guarantee, on both devices; A open.
  void garantieDeCent() {
    HotelService::raccorderRefus();
    deuxPostes(QStringLiteral("HOTEL"));
    attendre(ajouterLocataire(QStringLiteral("HLC1"), QStringLiteral("Kasongo")));
    attendre(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("depot"), 100));
    synchroniser();
    posteB();
    synchroniser();
    posteA();
  }
  // June's 100 USD rent paid on HLC1 by `deduit` taken from the guarantee and `recu` in cash.
  static QString trancheSurGarantie(double deduit, double recu) {
    HotelService s;
    try {
      attendre(s.ajouterTrancheLoyer(QStringLiteral("Kasongo"), QString(), QStringLiteral("USD"),
                                     QStringLiteral("HLC1"), QStringLiteral("Cash"), deduit, 100, recu,
                                     QString(), QStringLiteral("2025-06")));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }
  // A 100 USD consultation of patient P1, 40 paid with it, on both devices of a clinic; A open.
  QString consultationPayeeA40() {
    deuxPostes(QStringLiteral("HOPITAL"));
    for (const bool surA : {true, false}) {
      surA ? posteA() : posteB();
      const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
      db().insert(QStringLiteral("patients"),
                  {{"iu", "P1"}, {"nom", "Kabila"}, {"prenom", "Marie"}, {"idm", _idm}, {"id_suc", _idSuc}});
    }
    posteA();
    SaisieConsultation c;
    c.iuPatient = QStringLiteral("P1");
    c.nom = QStringLiteral("Kabila");
    c.prenom = QStringLiteral("Marie");
    c.motif = c.diagnostic = c.traitement = QStringLiteral("x");
    c.cout = QStringLiteral("100");
    c.paye = QStringLiteral("40");
    const QString iu = attendre(soinsPatient::enregistrerConsultation(c)).iu;
    synchroniser();
    posteB();
    synchroniser();
    posteA();
    return iu;
  }
  static QString payerConsultation(const QString& consultation, const char* montant) {
    try {
      attendre(soinsPatient::payer({"Kabila", "Marie", consultation, "P1", 100, montant, "Cash"}));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }
  // What the consultation's lines pay, in cents.
  static qint64 payeLocal(const QString& consultation) {
    return local(
        "SELECT COALESCE(SUM(centimes(pv)), 0) AS c FROM ventes WHERE id_produit = ? AND "
        "CAST(status AS TEXT) = '0'",
        consultation);
  }
  qint64 payeServeur(const QString& consultation) {
    return serveur("ventes", "pv", "json_extract(donnees, '$.id_produit') = ?", consultation);
  }
  void trancheRefuseeSurMoisOuvert(const std::function<QString()>& tirageA, const QString& moisAttendu);
  static int moisLocaux() {
    return int(local("SELECT COUNT(*) AS c FROM hotel_loyers WHERE iu_locataire = ? AND status = '0'",
                     QStringLiteral("HLC1")));
  }
};

// B, 2 s after A and before its pull, asks for more boxes than A left: the server refuses it with what
// is left, where and when; B writes nothing and what is left still goes in.
TEST_F(PlafondsSecteurs, UneCarteNeRecoitPasPlusDe31CasesSurDeuxPostes) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  const Carte c = carteRemplie();
  ASSERT_EQ(deposer(c, 25), QString());
  posteB();
  horloge::avancer(2000);
  EXPECT_EQ(deposer(c, 3),
            QStringLiteral("Dépôt refusé : il dépasse les 31 cases de la carte (reste : 2 cases) ; "
                           "dernier enregistré sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(casesLocales(c), 400) << "refused online, B writes nothing";
  EXPECT_EQ(deposer(c, 2), QString()) << "what is left still fits";
  EXPECT_EQ(deposer(c, 1).left(14), QStringLiteral("Dépôt refusé :")) << "and then nothing more";
  synchroniser();
  posteA();
  synchroniser();
  EXPECT_EQ(casesServeur(c), 3100);
  EXPECT_EQ(casesLocales(c), 3100);
  // Once A's rows are here, B refuses on its own, the server out of reach.
  posteB();
  synchroniser();
  EXPECT_EQ(casesLocales(c), 3100);
  horsLigne(true);
  EXPECT_EQ(deposer(c, 1),
            QStringLiteral("Dépôt refusé : il dépasse les 31 cases de la carte (reste : 0 cases)."));
}

// Offline each device fills the card alone; at the push the server keeps A's deposit, refuses B's with
// its fee-free event, lists it on both devices, and B's figures lose it.
TEST_F(PlafondsSecteurs, HorsLigneLaCarteRemplieDeuxFoisEstUnConflitListe) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  const Carte c = carteRemplie();
  horsLigne(true);
  ASSERT_EQ(deposer(c, 27), QString());
  posteB();
  horloge::avancer(2000);
  ASSERT_EQ(deposer(c, 27), QString()) << "offline, the device decides alone";
  horsLigne(false);
  posteA();
  envoyer();
  posteB();
  CaptureJournal journal;
  synchroniser();
  EXPECT_TRUE(journal.contient(QStringLiteral("Dépôt refusé : il dépasse les 31 cases de la carte")))
      << journal.lignes().join('\n').toStdString();
  EXPECT_EQ(casesServeur(c), 3100) << "the server keeps one deposit";
  EXPECT_EQ(casesLocales(c), 3100) << "B's deposit is set aside, A's pulled";
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    synchroniser();
    EXPECT_EQ(seulConflit(), QStringLiteral("Dépôt sur une carte d'épargne · Mwamba Grace · 2700"));
  }
}

// All-online, the card route holds the same 31 boxes.
TEST_F(PlafondsSecteurs, EnModeToutEnLigneLaCarteTientSes31Cases) {
  deuxPostes(QStringLiteral("EPARGNE A LA CARTE"));
  const Carte c = carteRemplie();
  toutEnLigne();
  ASSERT_EQ(deposer(c, 25), QString());
  posteB();
  toutEnLigne();
  horloge::avancer(2000);
  EXPECT_TRUE(deposer(c, 3).startsWith(
      QStringLiteral("Dépôt refusé : il dépasse les 31 cases de la carte (reste : 2 cases)")));
  EXPECT_EQ(casesServeur(c), 2900) << "nothing of B's deposit is written";
  EXPECT_EQ(deposer(c, 2), QString());
  EXPECT_EQ(casesServeur(c), 3100);
}

// A pays 60 of the 100 USD guarantee back; B, 2 s later and before its pull, is refused 60 more, by a
// movement or by a rent instalment drawn on it, and writes nothing; the 40 left still go.
TEST_F(PlafondsSecteurs, UneGarantieNeSeRetirePasDeuxFoisSurDeuxPostes) {
  garantieDeCent();
  ASSERT_EQ(refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("restitution"), 60)), QString());
  posteB();
  horloge::avancer(2000);
  const QString refusServeur =
      QStringLiteral("Retrait refusé : il dépasse le solde de la garantie (reste : ") +
      montants::formatMontant(40, QStringLiteral("USD")) +
      QStringLiteral(") ; dernier enregistré sur un autre poste à 12:35 (Caissier 1).");
  EXPECT_EQ(refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("deduction"), 60)), refusServeur);
  EXPECT_EQ(trancheSurGarantie(60, 40), refusServeur);
  EXPECT_EQ(retiresLocaux(), 0) << "refused online, B writes nothing";
  EXPECT_EQ(moisLocaux(), 0) << "nor the month the instalment would have opened";
  EXPECT_EQ(trancheSurGarantie(40, 60), QString()) << "what is left still goes";
  synchroniser();
  posteA();
  synchroniser();
  EXPECT_EQ(retiresServeur(), 10000);
  EXPECT_EQ(retiresLocaux(), 10000);
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
}

// Offline both devices pay the guarantee back in cash: the push keeps A's, refuses and lists B's, and
// B's refund takes the money it paid out with it.
TEST_F(PlafondsSecteurs, HorsLigneLaGarantieRenduDeuxFoisEstUnConflitListe) {
  garantieDeCent();
  horsLigne(true);
  ASSERT_EQ(refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("restitution"), 60, true)),
            QString());
  posteB();
  horloge::avancer(2000);
  ASSERT_EQ(refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("restitution"), 60, true)),
            QString());
  horsLigne(false);
  posteA();
  envoyer();
  posteB();
  CaptureJournal journal;
  synchroniser();
  EXPECT_TRUE(journal.contient(QStringLiteral("Retrait refusé : il dépasse le solde de la garantie")))
      << journal.lignes().join('\n').toStdString();
  EXPECT_EQ(retiresServeur(), 6000) << "the server keeps one";
  EXPECT_EQ(retiresLocaux(), 6000) << "B's is set aside, A's pulled";
  const auto restitutions = [](const char* statut) {
    return local(
        "SELECT COALESCE(SUM(centimes(montant)), 0) AS c FROM depenses WHERE categorie = "
        "'Restitution garantie' AND CAST(status AS TEXT) = ?",
        QString::fromLatin1(statut));
  };
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    synchroniser();
    SCOPED_TRACE(surA ? "A" : "B");
    EXPECT_EQ(seulConflit(), QStringLiteral("Retrait sur la garantie d'un locataire · Caution · 6000"));
    EXPECT_EQ(restitutions("0"), 6000) << "one refund paid out";
    EXPECT_EQ(restitutions(evenementRefuse::kStatut), 6000) << "B's kept readable, marked refused";
  }
}

// Offline, on June open on both devices with 10 paid, A takes 60 from the 100 USD guarantee (`tirageA`)
// and B pays 60 of June from it with 20 in cash: the push keeps A's, and B's refused deduction takes
// its instalment with it: the cash sale and what it wrote on the month, which every device then holds
// as `moisAttendu` ("paid / deducted / status", in cents).
void PlafondsSecteurs::trancheRefuseeSurMoisOuvert(const std::function<QString()>& tirageA,
                                                   const QString& moisAttendu) {
  garantieDeCent();
  ASSERT_EQ(trancheSurGarantie(0, 10), QString());
  synchroniser();
  posteB();
  synchroniser();
  posteA();
  horsLigne(true);
  ASSERT_EQ(tirageA(), QString());
  posteB();
  horloge::avancer(2000);
  ASSERT_EQ(trancheSurGarantie(60, 20), QString());
  horsLigne(false);
  posteA();
  envoyer();
  posteB();
  synchroniser();
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    synchroniser();
    SCOPED_TRACE(surA ? "A" : "B");
    EXPECT_EQ(retiresLocaux(), 6000);
    const Row mois = db().rawQuery(QStringLiteral("SELECT montant_paye, deduit_garantie, status FROM "
                                                  "hotel_loyers WHERE iu_locataire = 'HLC1'"))
                         .value(0);
    EXPECT_EQ(QStringLiteral("%1 / %2 / %3")
                  .arg(montants::centimes(mois.value(QStringLiteral("montant_paye")).toDouble()))
                  .arg(montants::centimes(mois.value(QStringLiteral("deduit_garantie")).toDouble()))
                  .arg(mois.value(QStringLiteral("status")).toString()),
              moisAttendu);
    EXPECT_EQ(local("SELECT COALESCE(SUM(centimes(tot_pv)), 0) AS c FROM ventes WHERE nature = ? AND "
                    "CAST(status AS TEXT) = '0'",
                    QStringLiteral("PAIEMENT LOYER")),
              1000)
        << "B's 20 in cash given back";
  }
  EXPECT_EQ(retiresServeur(), 6000);
}

TEST_F(PlafondsSecteurs, HorsLigneLaTrancheRefuseeSurUnMoisOuvertTombeEntiere) {
  trancheRefuseeSurMoisOuvert([] { return trancheSurGarantie(60, 0); }, QStringLiteral("1000 / 6000 / 0"));
}

// A's draw wrote nothing on the month: B's month goes back to what the firm held before B's instalment.
TEST_F(PlafondsSecteurs, HorsLigneLaTrancheRefuseeRendLeMoisTelQuIlEtait) {
  trancheRefuseeSurMoisOuvert(
      [] { return refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("deduction"), 60)); },
      QStringLiteral("1000 / 0 / 0"));
}

// Offline A opens June with 30 in cash; B opens it too, 10 in cash and 20 from the guarantee, then pays
// 20 more in cash and 30 from the guarantee on its own open month. A's month is kept: B's opening and
// both its instalments fall with it, sales and deductions alike, on every device and on the server,
// whose guarantee then holds its 100 again.
TEST_F(PlafondsSecteurs, HorsLigneLeMoisRefuseEmporteSesTranchesSurLeMemePoste) {
  garantieDeCent();
  horsLigne(true);
  ASSERT_EQ(trancheSurGarantie(0, 30), QString());
  posteB();
  horloge::avancer(2000);
  ASSERT_EQ(trancheSurGarantie(20, 10), QString());
  horloge::avancer(2000);
  ASSERT_EQ(trancheSurGarantie(30, 20), QString());
  const auto ventes = [](const char* statut) {
    return local(
        "SELECT COALESCE(SUM(centimes(tot_pv)), 0) AS c FROM ventes WHERE nature = 'PAIEMENT LOYER' "
        "AND CAST(status AS TEXT) = ?",
        QString::fromLatin1(statut));
  };
  const auto mois = [] {
    const Rows r =
        db().rawQuery(QStringLiteral("SELECT montant_paye, deduit_garantie FROM hotel_loyers WHERE "
                                     "iu_locataire = 'HLC1' AND status = '0'"));
    return r.size() != 1 ? QStringLiteral("%1 mois").arg(r.size())
                         : QStringLiteral("%1 / %2")
                               .arg(montants::centimes(r.first().value("montant_paye").toDouble()))
                               .arg(montants::centimes(r.first().value("deduit_garantie").toDouble()));
  };
  ASSERT_EQ(ventes("0"), 3000) << "before the push, B counts its two cash instalments";
  ASSERT_EQ(retiresLocaux(), 5000);
  ASSERT_EQ(mois(), QStringLiteral("3000 / 5000"));
  horsLigne(false);
  posteA();
  envoyer();
  posteB();
  synchroniser();
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    synchroniser();
    SCOPED_TRACE(surA ? "A" : "B");
    EXPECT_EQ(mois(), QStringLiteral("3000 / 0")) << "A's month";
    EXPECT_EQ(ventes("0"), 3000) << "A's 30 only";
    EXPECT_EQ(ventes(evenementRefuse::kStatut), 3000) << "B's 10 and 20 kept readable, marked refused";
    EXPECT_EQ(retiresLocaux(), 0);
    EXPECT_EQ(seulConflit(), QStringLiteral("Loyer d'un mois · 2025-06 · 3000"));
  }
  EXPECT_EQ(retiresServeur(), 0);
  EXPECT_EQ(
      serveur("ventes", "tot_pv", "json_extract(donnees, '$.nature') = ?", QStringLiteral("PAIEMENT LOYER")),
      3000);
  // The server no longer counts B's refused draws: the whole guarantee can still be paid back.
  posteA();
  EXPECT_EQ(refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("restitution"), 100)), QString());
}

// Offline B opens June with 10 in cash, then pays 60 of it from the guarantee and 20 in cash, while A
// takes 60 from the guarantee: the push keeps A's draw and B's opening of the month, which the firm had
// never received; only B's second instalment falls, its sale and its share of the month with it.
TEST_F(PlafondsSecteurs, HorsLigneLaTrancheRefuseeLaisseLeMoisOuvertSurLeMemePoste) {
  garantieDeCent();
  horsLigne(true);
  ASSERT_EQ(refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("deduction"), 60)), QString());
  posteB();
  horloge::avancer(2000);
  ASSERT_EQ(trancheSurGarantie(0, 10), QString());
  horloge::avancer(2000);
  ASSERT_EQ(trancheSurGarantie(60, 20), QString());
  horsLigne(false);
  posteA();
  envoyer();
  posteB();
  synchroniser();
  synchroniser();  // the month goes again, without the refused instalment
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    synchroniser();
    SCOPED_TRACE(surA ? "A" : "B");
    const Rows mois = db().rawQuery(QStringLiteral(
        "SELECT montant_paye, deduit_garantie, statut, json_array_length(paiements_json) AS n FROM "
        "hotel_loyers WHERE iu_locataire = 'HLC1' AND status = '0'"));
    ASSERT_EQ(mois.size(), 1);
    EXPECT_EQ(QStringLiteral("%1 / %2 / %3 / %4")
                  .arg(montants::centimes(mois.first().value("montant_paye").toDouble()))
                  .arg(montants::centimes(mois.first().value("deduit_garantie").toDouble()))
                  .arg(mois.first().value("statut").toString(), mois.first().value("n").toString()),
              QStringLiteral("1000 / 0 / partiel / 1"))
        << "the refused instalment is off its history too";
    EXPECT_EQ(local("SELECT COALESCE(SUM(centimes(tot_pv)), 0) AS c FROM ventes WHERE nature = ? AND "
                    "CAST(status AS TEXT) = '0'",
                    QStringLiteral("PAIEMENT LOYER")),
              1000);
    EXPECT_EQ(retiresLocaux(), 6000);
    EXPECT_EQ(seulConflit(),
              QStringLiteral("Retrait sur la garantie d'un locataire · Loyer 2025-06 réglé sur "
                             "garantie (tranche) · 6000"));
  }
}

// All-online, the guarantee route judges the same ceiling, even when the balance B read is stale.
TEST_F(PlafondsSecteurs, EnModeToutEnLigneLaRouteTientLaGarantie) {
  garantieDeCent();
  toutEnLigne();
  ASSERT_EQ(refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("deduction"), 60)), QString());
  posteB();
  toutEnLigne();
  horloge::avancer(2000);
  EXPECT_TRUE(
      refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("deduction"), 60))
          .startsWith(QStringLiteral("Retrait refusé : il dépasse le solde de la garantie (reste : ")));
  // The balance as it stood before A's deduction: only the route itself can refuse.
  serveurEssai().setIntercepteur([](const RequeteHttp& q) -> std::optional<ReponseHttp> {
    if (q.valeur("action") != QLatin1String("solde_garantie")) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "success"}, {"solde", 100}});
  });
  EXPECT_TRUE(
      refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("deduction"), 60))
          .startsWith(QStringLiteral("Retrait refusé : il dépasse le solde de la garantie (reste : ")));
  serveurEssai().setIntercepteur({});
  EXPECT_EQ(retiresServeur(), 6000) << "nothing of B's is written";
  EXPECT_EQ(refus(mouvementGarantie(QStringLiteral("HLC1"), QStringLiteral("deduction"), 40)), QString());
  EXPECT_EQ(retiresServeur(), 10000);
}

// A's payment settles the consultation; B, 2 s later and before its pull, is refused by the server and
// writes nothing. Offline both pay: the push keeps A's and lists B's on both devices.
TEST_F(PlafondsSecteurs, UneConsultationNEstPasPayeeDeuxFoisSurDeuxPostes) {
  const QString consultation = consultationPayeeA40();
  ASSERT_EQ(payerConsultation(consultation, "60"), QString());
  posteB();
  horloge::avancer(2000);
  EXPECT_EQ(payerConsultation(consultation, "60"),
            QStringLiteral("Le montant payé ne peut pas dépasser le coût de la consultation (reste : 0) ; "
                           "dernier enregistré sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(payeLocal(consultation), 4000) << "refused online, B writes nothing";
  synchroniser();
  posteA();
  synchroniser();
  EXPECT_EQ(payeServeur(consultation), 10000);
  EXPECT_EQ(payeLocal(consultation), 10000);
}

TEST_F(PlafondsSecteurs, HorsLigneLaConsultationPayeeDeuxFoisEstUnConflitListe) {
  const QString consultation = consultationPayeeA40();
  horsLigne(true);
  ASSERT_EQ(payerConsultation(consultation, "60"), QString());
  posteB();
  horloge::avancer(2000);
  ASSERT_EQ(payerConsultation(consultation, "60"), QString()) << "offline, the device decides alone";
  horsLigne(false);
  posteA();
  envoyer();
  posteB();
  synchroniser();
  EXPECT_EQ(payeServeur(consultation), 10000) << "the server keeps one payment";
  EXPECT_EQ(payeLocal(consultation), 10000) << "B's is set aside, A's pulled";
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    synchroniser();
    EXPECT_EQ(seulConflit(), QStringLiteral("Paiement d'une consultation · Kabila Marie · 6000"));
  }
}

// A clinic on both devices: patients P1 (Kabila) and P2 (Mbuyi), bed L1 of room C1 free, all sent and
// received; A open.
class LitHopital : public UneFois {
 protected:
  void SetUp() override {
    UneFois::SetUp();
    if (HasFatalFailure()) return;
    deuxPostes(QStringLiteral("HOPITAL"));
    for (const bool surA : {true, false}) {
      surA ? posteA() : posteB();
      const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
      for (const auto& [iu, nom] : {std::pair{"P1", "Kabila"}, {"P2", "Mbuyi"}})
        db().insert(QStringLiteral("patients"),
                    {{"iu", iu}, {"nom", nom}, {"prenom", "Marie"}, {"idm", _idm}, {"id_suc", _idSuc}});
      semis(db()).insert(QStringLiteral("admissionHopital"), {{"code", "L1"},
                                                              {"codechambre", "C1"},
                                                              {"description", "Lit 1"},
                                                              {"iu", "LIT1"},
                                                              {"idm", _idm},
                                                              {"id_suc", _idSuc},
                                                              {"status", "0"}});
    }
    posteA();
    synchroniser();
    posteB();
    synchroniser();
    posteA();
  }
  // Patient `iu` admitted in L1 for 3 days: the refusal, empty when admitted.
  static QString admettre(const char* iu, const char* nom) {
    return refus(soinsPatient::admettre({iu, nom, "Marie", "C1", "L1", "3", "2025-06-02"}));
  }
  // A consultation of patient `iu` that hospitalises him in L1, `paye` USD paid with it.
  static QString consulterEtHospitaliser(const char* iu, const char* nom, const char* paye) {
    SaisieConsultation c;
    c.iuPatient = QString::fromLatin1(iu);
    c.nom = QString::fromLatin1(nom);
    c.prenom = QStringLiteral("Marie");
    c.motif = c.diagnostic = c.traitement = QStringLiteral("x");
    c.type = soinsPatient::kHospitalise;
    c.chambre = QStringLiteral("C1");
    c.lit = QStringLiteral("L1");
    c.jours = QStringLiteral("3");
    c.cout = QStringLiteral("100");
    c.paye = QString::fromLatin1(paye);
    try {
      attendre(soinsPatient::enregistrerConsultation(c));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }
  // Who L1 holds on this device ("no": free).
  static QString occupantLocal() {
    return db()
        .rawQuery(QStringLiteral("SELECT codepatient FROM admissionHopital WHERE code = 'L1'"))
        .value(0)
        .value(QStringLiteral("codepatient"))
        .toString();
  }
  QString occupantServeur() {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(QStringLiteral("SELECT json_extract(donnees, '$.codepatient') AS p FROM auto_sync_lignes "
                                   "WHERE tbl = 'admissionHopital' AND idm = ? AND iu = 'LIT1'"),
                    {_idm})
          .value(0)
          .value(QStringLiteral("p"))
          .toString();
    });
  }
  static QString litDuPatient(const char* iu) {
    return db()
        .rawQuery(QStringLiteral("SELECT code_lit FROM patients WHERE iu = ?"), {QString::fromLatin1(iu)})
        .value(0)
        .value(QStringLiteral("code_lit"))
        .toString();
  }
  // P1's discharge from L1 on this device.
  static void sortirP1() {
    LitSejour l;
    l.codeLit = QStringLiteral("L1");
    l.codeChambre = QStringLiteral("C1");
    l.idPatient = QStringLiteral("P1");
    l.nomPatient = QStringLiteral("Kabila Marie");
    l.iuHospital = db().rawQuery(QStringLiteral("SELECT iu_hospital FROM patients WHERE iu = 'P1'"))
                       .value(0)
                       .value(QStringLiteral("iu_hospital"))
                       .toString();
    sortieHopital::sortir(l, horloge::maintenant());
  }
};

// B, 2 s after A and before its pull, gives A's bed to another patient: the server refuses it, saying
// where and when, and B writes nothing. Once A has discharged P1, B (still before its pull) gets the bed.
TEST_F(LitHopital, UnLitNeRecoitQuUnPatientALaFois) {
  ASSERT_EQ(admettre("P1", "Kabila"), QString());
  envoyer();
  posteB();
  horloge::avancer(2000);
  EXPECT_EQ(admettre("P2", "Mbuyi"),
            QStringLiteral("Lit déjà occupé sur un autre poste à 12:35 (Caissier 1)."));
  EXPECT_EQ(occupantLocal(), QStringLiteral("no"));
  EXPECT_EQ(litDuPatient("P2"), QStringLiteral("no"));
  EXPECT_EQ(consulterEtHospitaliser("P2", "Mbuyi", "40"),
            QStringLiteral("Lit déjà occupé sur un autre poste à 12:35 (Caissier 1)."))
      << "the consultation that hospitalises asks the same bed";
  EXPECT_TRUE(db().rawQuery(QStringLiteral("SELECT 1 FROM consultations")).isEmpty());
  EXPECT_TRUE(db().rawQuery(QStringLiteral("SELECT 1 FROM ventes")).isEmpty());

  posteA();
  EXPECT_EQ(admettre("P2", "Mbuyi"), QStringLiteral("Lit déjà occupé."))
      << "the device that holds the bed refuses it by the same declaration";
  sortirP1();
  envoyer();
  posteB();
  horloge::avancer(2000);
  EXPECT_EQ(admettre("P2", "Mbuyi"), QString());
  envoyer();
  EXPECT_EQ(occupantServeur(), QStringLiteral("P2"));
  posteA();
  synchroniser();
  EXPECT_EQ(occupantLocal(), QStringLiteral("P2"));
}

// Both devices offline give L1 within 2 s, each with a consultation and its payment. The server keeps A's
// and lists B's; B's whole admission is set aside: the bed shows A's patient, B's patient record goes
// back to what the firm knows, B's consultation and payment stay readable, marked refused, and the
// conflict names the 40 FC to give back.
TEST_F(LitHopital, HorsLigneLeLitDonneDeuxFoisNeGardeQuUneAdmission) {
  horsLigne(true);
  ASSERT_EQ(consulterEtHospitaliser("P1", "Kabila", "30"), QString());
  posteB();
  horloge::avancer(2000);
  ASSERT_EQ(consulterEtHospitaliser("P2", "Mbuyi", "40"), QString()) << "offline, the device decides alone";
  horsLigne(false);
  posteA();
  envoyer();
  posteB();
  synchroniser();
  EXPECT_EQ(occupantServeur(), QStringLiteral("P1"));
  EXPECT_EQ(occupantLocal(), QStringLiteral("P1")) << "the bed shows the winner's patient";
  EXPECT_EQ(litDuPatient("P2"), QStringLiteral("no"));
  for (const char* table : {"consultations", "ventes"}) {
    const Rows r = db().rawQuery(QStringLiteral("SELECT status FROM %1 WHERE cle_evenement IS NOT NULL AND "
                                                "cle_evenement <> '' AND status <> '0'")
                                     .arg(QLatin1String(table)));
    ASSERT_EQ(r.size(), 1) << table;
    EXPECT_EQ(r.first().value(QStringLiteral("status")).toString(), QLatin1String(evenementRefuse::kStatut))
        << table;
  }
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    synchroniser();
    SCOPED_TRACE(surA ? "A" : "B");
    EXPECT_EQ(occupantLocal(), QStringLiteral("P1"));
    EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT COALESCE(SUM(centimes(pv)), 0) AS c FROM ventes WHERE "
                                           "CAST(status AS TEXT) = '0'"))
                  .value(0)
                  .value(QStringLiteral("c"))
                  .toLongLong(),
              3000)
        << "one payment counted";
    EXPECT_EQ(seulConflit(), QStringLiteral("Lit d'hôpital · L1 · 4000"));
  }
}

// B, offline, gives L1 to P2 while A's P1 holds it: the server refuses it and B's bed shows P1. Once A
// has discharged P1 and B has received it, B gives L1 to P2 offline again: its push keeps the bed.
TEST_F(LitHopital, HorsLigneUnLitLibereSurUnPosteSeDonneSurLAutre) {
  ASSERT_EQ(admettre("P1", "Kabila"), QString());
  envoyer();
  posteB();
  horsLigne(true);
  horloge::avancer(2000);
  ASSERT_EQ(admettre("P2", "Mbuyi"), QString());
  horsLigne(false);
  synchroniser();
  EXPECT_EQ(occupantLocal(), QStringLiteral("P1"));
  EXPECT_EQ(seulConflit(), QStringLiteral("Lit d'hôpital · L1 · 0"));

  posteA();
  sortirP1();
  synchroniser();
  posteB();
  synchroniser();
  ASSERT_EQ(occupantLocal(), QStringLiteral("no"));
  horsLigne(true);
  horloge::avancer(2000);
  ASSERT_EQ(admettre("P2", "Mbuyi"), QString());
  horsLigne(false);
  synchroniser();
  EXPECT_EQ(occupantServeur(), QStringLiteral("P2"));
  EXPECT_EQ(occupantLocal(), QStringLiteral("P2"));
  EXPECT_EQ(litDuPatient("P2"), QStringLiteral("L1"));
  EXPECT_EQ(seulConflit(), QStringLiteral("Lit d'hôpital · L1 · 0")) << "no new conflict";
}

// The staff and their days written 100 % internet on A: the worker A adds, T1's arrival A points and
// the hours A saves are on B after one reception; B, before it, is refused T1's day; A is refused the
// day of T2 that B, normal, pointed first; A, back to normal, imports what it wrote.
TEST_F(UneFois, LePersonnelEtSesJourneesEnLigneArriventAuPosteNormalEtRestentAuRetour) {
  deuxPostes(QStringLiteral("VENTE EN GROS ET DETAIL"));
  horloge::fixer(QDateTime(QDate(2027, 1, 4), QTime(8, 0)));
  const QDate jour = horloge::maintenant().date();
  const Row t1{{"iu", "T1"}, {"nom", "Kasongo Paul"}, {"fonction", "Caissier"}, {"salaire", 100.0}};
  const Row t2{{"iu", "T2"}, {"nom", "Mbuyi Anne"}, {"fonction", "Gardienne"}, {"salaire", 80.0}};
  posteB();
  attendre(personnel::enregistrer(ContextePersonnel::lire(), std::nullopt, t1));
  envoyer();

  posteA();
  toutEnLigne();
  ASSERT_TRUE(ContextePersonnel::lire().enLigne);
  attendre(personnel::enregistrer(ContextePersonnel::lire(), std::nullopt, t2));
  const registrePresence::Contexte enLigne = registrePresence::Contexte::lire({}, {});
  EXPECT_EQ(attendre(registrePresence::pointer(enLigne, t1, QStringLiteral("arrivee"), jour,
                                               QStringLiteral("08:00"))),
            QStringLiteral("Pointage enregistré à 08:00."));
  horairesService::Horaires h = horairesService::defauts();
  h.jours[0].debut = QStringLiteral("07:30");
  h.tolerance = 5;
  attendre(horairesService::enregistrer(horairesService::Contexte::lire(), h));

  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(pointerTravailleur(),
            QStringLiteral("Présence du jour déjà enregistrée sur un autre poste à 08:00."))
      << "A's online day holds T1 for the firm";
  // B points T2 first: A's online pointing of T2's day is refused.
  const ResultatPointage deB = attendre(ReglePresence::enregistrer(
      Pointage{t2, QStringLiteral("arrivee"), jour.toString(formatsDate::kJourStocke),
               QStringLiteral("08:01"), QStringLiteral("manuel"), _idm, _idSuc}));
  ASSERT_FALSE(deB.refuse);
  posteA();
  EXPECT_EQ(attendre(registrePresence::pointer(enLigne, t2, QStringLiteral("arrivee"), jour,
                                               QStringLiteral("08:02"))),
            QStringLiteral("Présence du jour déjà enregistrée sur un autre poste à 08:00 (Caissier 2)."));

  // What the device holds: workers, the days "worker arrival", Monday's hours and tolerance.
  const auto personnelDuPoste = [] {
    QStringList l;
    for (const Row& t : db().rawQuery(QStringLiteral("SELECT iu FROM travailleurs WHERE status = '0' ORDER "
                                                     "BY iu")))
      l << t.value(QStringLiteral("iu")).toString();
    for (const Row& p : db().rawQuery(QStringLiteral("SELECT iu_travailleur, heure_arrivee FROM "
                                                     "presences_travailleur WHERE status = '0' ORDER BY "
                                                     "iu_travailleur")))
      l << p.value(QStringLiteral("iu_travailleur")).toString() + QLatin1Char(' ') +
               p.value(QStringLiteral("heure_arrivee")).toString();
    for (const Row& j : db().rawQuery(QStringLiteral("SELECT heure_debut, minutes_tolere FROM "
                                                     "horaires_service WHERE jour = 'Lundi' AND status = "
                                                     "'0'")))
      l << QStringLiteral("Lundi %1 %2")
               .arg(j.value(QStringLiteral("heure_debut")).toString())
               .arg(j.value(QStringLiteral("minutes_tolere")).toInt());
    return l;
  };
  const QStringList attendu{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T1 08:00"),
                            QStringLiteral("T2 08:01"), QStringLiteral("Lundi 07:30 5")};
  posteB();
  synchroniser();
  EXPECT_EQ(personnelDuPoste(), attendu);

  posteA();
  quitterToutEnLigne();
  EXPECT_EQ(personnelDuPoste(), attendu);
}

// Pupils' days marked 100 % internet on A: B, normal and before its pull, is refused MAT1's day and
// receives A's row at its next reception, on which it marks the exit; A is refused the day of MAT2
// that B marked first; A, back to normal, imports the day as it stands.
TEST_F(UneFois, LesJourneesDesApprenantsEnLigneArriventAuPosteNormalEtRestentAuRetour) {
  deuxPostes(QStringLiteral("ECOLE"));
  horloge::fixer(QDateTime(QDate(2027, 1, 4), QTime(7, 30)));
  const auto pointer = [](const char* matricule, const QString& sens) {
    PresenceEcoleService s;
    s.charger();
    try {
      return attendre(s._pointer(QStringLiteral("6A"), QLatin1String(matricule),
                                 QStringLiteral("Élève ") + QLatin1String(matricule), {}, {}, sens,
                                 QStringLiteral("enseignant"), horloge::maintenant().date()));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
  };
  toutEnLigne();
  EXPECT_EQ(pointer("MAT1", QStringLiteral("arrivee")), QStringLiteral("arrivee"));
  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(pointer("MAT1", QStringLiteral("arrivee")),
            QStringLiteral("Présence du jour déjà enregistrée sur un autre poste à 07:30 (Caissier 1)."));
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM presences_ecole"), 0);
  EXPECT_EQ(pointer("MAT2", QStringLiteral("arrivee")), QStringLiteral("arrivee"));
  posteA();
  EXPECT_EQ(pointer("MAT2", QStringLiteral("arrivee")),
            QStringLiteral("Présence du jour déjà enregistrée sur un autre poste à 07:30 (Caissier 2)."))
      << "B's take holds MAT2's day before B pushed it";

  const auto journees = [] {
    QStringList l;
    for (const Row& p :
         db().rawQuery(QStringLiteral("SELECT matricule, heure_arrivee, heure_sortie FROM presences_ecole "
                                      "WHERE status = '0' ORDER BY matricule")))
      l << QStringLiteral("%1 %2 %3")
               .arg(p.value(QStringLiteral("matricule")).toString(),
                    p.value(QStringLiteral("heure_arrivee")).toString(),
                    p.value(QStringLiteral("heure_sortie")).toString());
    return l;
  };
  posteB();
  synchroniser();
  horloge::fixer(QDateTime(QDate(2027, 1, 4), QTime(15, 0)));
  EXPECT_EQ(pointer("MAT1", QStringLiteral("sortie")), QStringLiteral("sortie"));
  const QStringList attendu{QStringLiteral("MAT1 07:30 15:00"), QStringLiteral("MAT2 07:30 ")};
  EXPECT_EQ(journees(), attendu);
  envoyer();
  EXPECT_EQ(lignesServeur(QStringLiteral("presences_ecole"),
                          QStringLiteral("json_extract(donnees, '$.matricule') = 'MAT1'")),
            1)
      << "B's exit is on A's row";

  posteA();
  quitterToutEnLigne();
  EXPECT_EQ(journees(), attendu);
}

// The school's registers written 100 % internet on A: a class and a pupil A adds, B's pupil A renames
// and B's section A strikes off are so on B after one reception; A, back to normal, imports them.
TEST_F(UneFois, LesRegistresDeLEcoleEnLigneArriventAuPosteNormalEtRestentAuRetour) {
  deuxPostes(QStringLiteral("ECOLE"));
  posteB();
  for (const auto& [table, ligne] :
       {std::pair{"sections", Row{{"iu", "SEB"}, {"nom", "Scientifique"}}},
        {"apprenants", Row{{"iu", "APB"}, {"code", "MATB"}, {"nom", "Kabeya"}, {"classe", "5A"}}}}) {
    Row l = ligne;
    for (const auto& [cle, valeur] : {std::pair{"idm", _idm}, {"id_suc", _idSuc}})
      l.insert(QLatin1String(cle), valeur);
    l.insert(QStringLiteral("status"), 0);
    l.insert(QStringLiteral("etat"), QStringLiteral("no"));
    db().insert(QLatin1String(table), l);
  }
  envoyer();

  posteA();
  toutEnLigne();
  EcoleDataService ecole;
  ecole.refresh();
  ASSERT_TRUE(ecole.online());
  ASSERT_FALSE(attendre(ecole.addRefOnline(QStringLiteral("classes"), {{"nom", "6A"}})).isEmpty());
  attendre(ecole.addApprenantOnline({{"code", "MATA"}, {"nom", "Mwamba"}, {"classe", "6A"}}));
  attendre(ecole.updateApprenantOnline(QStringLiteral("MATB"), {{"nom", "Kabeya Ilunga"}}));
  attendre(ecole.deleteRefOnline(QStringLiteral("sections"), QStringLiteral("SEB")));

  // What the device holds live: classes, sections, pupils "code name".
  const auto registres = [] {
    QStringList l;
    for (const Row& c : db().rawQuery(QStringLiteral("SELECT nom FROM classes WHERE status = 0")))
      l << QStringLiteral("classe ") + c.value(QStringLiteral("nom")).toString();
    for (const Row& c : db().rawQuery(QStringLiteral("SELECT nom FROM sections WHERE status = 0")))
      l << QStringLiteral("section ") + c.value(QStringLiteral("nom")).toString();
    for (const Row& a :
         db().rawQuery(QStringLiteral("SELECT code, nom FROM apprenants WHERE status = 0 ORDER BY code")))
      l << a.value(QStringLiteral("code")).toString() + QLatin1Char(' ') +
               a.value(QStringLiteral("nom")).toString();
    return l;
  };
  const QStringList attendu{QStringLiteral("classe 6A"), QStringLiteral("MATA Mwamba"),
                            QStringLiteral("MATB Kabeya Ilunga")};
  posteB();
  synchroniser();
  EXPECT_EQ(registres(), attendu);

  posteA();
  quitterToutEnLigne();
  EXPECT_EQ(registres(), attendu);
}

// A restaurant's tables written 100 % internet on A: the table A adds and its waiter, and B's table A
// renames, are so on B after one reception; A, back to normal, imports them.
TEST_F(UneFois, LesTablesDuRestaurantEnLigneArriventAuPosteNormalEtRestentAuRetour) {
  deuxPostes(QStringLiteral("RESTAURANT"));
  posteB();
  ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Salle 1"))).reussi);
  envoyer();

  posteA();
  toutEnLigne();
  ASSERT_TRUE(tablesRestaurant::enLigne());
  horloge::avancer(1000);
  ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Bar"))).reussi);
  const std::optional<Rows> enLigne = attendre(tablesRestaurant::chargerTables());
  ASSERT_TRUE(enLigne);
  QHash<QString, QString> ids;
  for (const Row& t : *enLigne)
    ids.insert(t.value(QStringLiteral("nom_tbl")).toString(), t.value(QStringLiteral("id")).toString());
  ASSERT_EQ(ids.size(), 2);
  ASSERT_TRUE(attendre(tablesRestaurant::renommerTable(ids.value(QStringLiteral("Salle 1")),
                                                       QStringLiteral("Terrasse")))
                  .reussi);
  ASSERT_TRUE(
      attendre(tablesRestaurant::affecterServeur(ids.value(QStringLiteral("Bar")), QStringLiteral("Papy")))
          .reussi);

  // The device's live tables, "name waiter".
  const auto tables = [] {
    QStringList l;
    for (const Row& t : db().rawQuery(
             QStringLiteral("SELECT nom_tbl, serveur FROM tbl WHERE status = '0' ORDER BY nom_tbl")))
      l << t.value(QStringLiteral("nom_tbl")).toString() + QLatin1Char(' ') +
               t.value(QStringLiteral("serveur")).toString();
    return l;
  };
  const QStringList attendu{QStringLiteral("Bar Papy"), QStringLiteral("Terrasse no")};
  posteB();
  synchroniser();
  EXPECT_EQ(tables(), attendu);

  posteA();
  quitterToutEnLigne();
  EXPECT_EQ(tables(), attendu);
}

}  // namespace
