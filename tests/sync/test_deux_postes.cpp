#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

#include "accueil/dashboard_stats_service.h"
#include "auth/contexte_connexion.h"
#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "clients/credit_service.h"
#include "core/api_http.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/devise_defaut_service.h"
#include "core/executor.h"
#include "core/fidelite_cles.h"
#include "core/horloge.h"
#include "core/journee_commerciale.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/reglages_entreprise.h"
#include "fidelite/fidelite_reglages_service.h"
#include "produits/catalogue_service.h"
#include "pull_fixture.h"
#include "recus/envois_ouverture.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_succursales.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/entrees_screen.h"
#include "stock/historique_entrees_service.h"
#include "stock/inventaire_service.h"
#include "stock/mouvement_stock.h"
#include "stock/stock_service.h"
#include "succursales/succursal_page.h"
#include "succursales/succursale_switcher.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "sync/journal_pull_service.h"
#include "sync/refs_pull_service.h"
#include "synchro_postes.h"
#include "ui/navigateur.h"
#include "vente/panier_ventes.h"

namespace {

const QStringList kCodesDeuxPostes{QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("333")};
const QString kClientDeuxPostes = QStringLiteral("Mbuyi");

// A firm the stand-in knows, with its first branch: its idm and idsuc.
std::pair<QString, QString> firmeDeuxPostes(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    UtilisateurEssai u;
    u.email = QStringLiteral("chef@exemple.cd");
    u.motDePasse = QStringLiteral("secret1");
    u.entreprise = QStringLiteral("Boutique Essai");
    u.secteur = QStringLiteral("VENTE EN GROS ET DETAIL");
    utilisateurs_essai::creerUtilisateur(b, u);
    const Row chef = utilisateurs_essai::parEmail(b, u.email).value();
    return std::pair{chef.value(QStringLiteral("idm")).toString(),
                     chef.value(QStringLiteral("idsuc")).toString()};
  });
}

// Two devices of one firm and branch, each with its own data folder (database and preferences),
// and the stand-in on loopback. One process: the device in use is the data folder the services
// have open, and the engine's state is forgotten at each switch, as at a start.
class DeuxPostes : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(_dossierB.isValid());
    std::tie(_idm, _idSuc) = firmeDeuxPostes(serveurEssai());
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
    horloge::simulerDelais(true);
    for (const QString& d : {dossier(), _dossierB.path()}) {
      ouvrirPoste(d);
      if (HasFatalFailure()) return;
      preparerPoste(d == dossier() ? QStringLiteral("1") : QStringLiteral("2"));
    }
    ouvrirPoste(dossier());
  }
  void TearDown() override {
    attendreRepos();
    AutoSyncService::instance().reinitialiser();
    TestServeurEssai::TearDown();
  }

  static void attendreRepos() { synchroPostes::attendreRepos(); }

  void ouvrirPoste(const QString& dossierPoste) {
    synchroPostes::ouvrir(dossierPoste, [this] { ouvrirBasePrete(); });
  }
  void posteA() { ouvrirPoste(dossier()); }
  void posteB() { ouvrirPoste(_dossierB.path()); }
  static Executor& db() { return *attendre(DatabaseService::instance().database()); }

  // The same catalogue on both devices, as a first import leaves it: three products with their
  // opening balances.
  void preparerPoste(const QString& utilisateur) {
    auto& p = PreferencesStore::instance();
    for (const auto& [cle, valeur] : {std::pair{"idm", _idm},
                                      {"idsuc", _idSuc},
                                      {"id", utilisateur},
                                      {"nom", QStringLiteral("Caissier ") + utilisateur},
                                      {"email", QStringLiteral("caissier%1@exemple.cd").arg(utilisateur)},
                                      {"secteur", QStringLiteral("VENTE EN GROS ET DETAIL")},
                                      {"devise", QStringLiteral("FC")},
                                      {"taux", QStringLiteral("2800")},
                                      {"role", QStringLiteral("Admin")},
                                      {"internet_only", QStringLiteral("non")}})
      p.setString(QLatin1String(cle), valeur);
    Executor& e = db();
    const double stocks[] = {200, 40, 10};
    for (qsizetype i = 0; i < kCodesDeuxPostes.size(); ++i) {
      const QString& bc = kCodesDeuxPostes[i];
      e.insert(QStringLiteral("produits"), {{"produit", QStringLiteral("Article ") + bc},
                                            {"barcode", bc},
                                            {"iu", QStringLiteral("P") + bc},
                                            {"pa", 600.0},
                                            {"pv", 1000.0},
                                            {"qte", stocks[i]},
                                            {"nature", "Produit"},
                                            {"devise", "FC"},
                                            {"idm", _idm},
                                            {"id_suc", _idSuc},
                                            {"status", "0"},
                                            {"etat", "ok"}});
      semis(e).insert(QStringLiteral("entre_sorties"), {{"produit", QStringLiteral("Article ") + bc},
                                                        {"barcode", bc},
                                                        {"operation", "Report initial"},
                                                        {"qte", stocks[i]},
                                                        {"status", "0"},
                                                        {"idm", _idm},
                                                        {"id_suc", _idSuc},
                                                        {"etat", "ok"},
                                                        {"date_operation", "2025-06-01"},
                                                        {"iu", QStringLiteral("R") + bc}});
    }
  }

  // The catalogue was made on this device: its products are yet to be sent.
  static void nouveauCatalogue() { db().rawUpdate(QStringLiteral("UPDATE produits SET etat = 'no'")); }

  // The branch's stock as an all-online device's product list shows it, "barcode=qte" sorted.
  QStringList stocksEnLigne(const QString& suc) const {
    const QJsonObject page =
        attendre(CatalogueService::appelerLeServeur(QStringLiteral("oui"), QStringLiteral("get_produits"),
                                                    {{QStringLiteral("idm"), _idm},
                                                     {QStringLiteral("id_suc"), suc},
                                                     {QStringLiteral("page"), "0"},
                                                     {QStringLiteral("pageSize"), "20"}}));
    QStringList s;
    for (const Row& p : CatalogueService::lignesJson(page.value(QStringLiteral("data"))))
      s << p.value(QStringLiteral("barcode")).toString() + QLatin1Char('=') +
               QString::number(p.value(QStringLiteral("qte")).toDouble());
    s.sort();
    return s;
  }

  // An online stock action as a device posts it; the server's answer.
  static QJsonObject posterEntrees(const QString& action, const QJsonObject& donnees) {
    ReponseServeur rep =
        attendre(ApiHttp::post(QStringLiteral("/meruva/mob/api_entrees.php"),
                               {{QStringLiteral("action"), action},
                                {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(donnees).toJson())}},
                               10000));
    rep.lireJson();
    return rep.json;
  }

  // Another firm, with its own branch, that the stand-in knows.
  Row autreFirme() {
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      UtilisateurEssai u;
      u.email = QStringLiteral("autre@exemple.cd");
      u.motDePasse = QStringLiteral("secret2");
      u.entreprise = QStringLiteral("Autre Boutique");
      utilisateurs_essai::creerUtilisateur(b, u);
      return utilisateurs_essai::parEmail(b, u.email).value();
    });
  }

  static Row produit(const QString& barcode) {
    return db().rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = ?"), {barcode}).value(0);
  }

  // A sale at the till: the lines typed, the checkout, then the receipt's uploads, as the screens
  // do them. No amount received and a client: a sale on credit.
  QString vendre(const QList<std::pair<QString, double>>& lignes, const QString& client = {}) {
    auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
    for (const auto& [bc, qte] : lignes) {
      const EcritureVente e = attendre(panier->ajouter(produit(bc), qte));
      EXPECT_TRUE(e.fait) << bc.toStdString();
    }
    const PreferencesVente p = PreferencesVente::depuisStore();
    const ContextePanier c = ContextePanier::depuisPreferences();
    const Rows ouvertes = panierCaisse::chargerLignes(db(), c);
    const TotauxPanier totaux = panierCaisse::chargerTotaux(db(), c, p.devise);
    SaisieVente s;
    s.client = client;
    s.deviseMontant = QStringLiteral("FC");
    s.montant = client.isEmpty() ? QStringLiteral("1000000") : QStringLiteral("0");
    EtatFinalisation etat;
    const ResultatVente r =
        FinalisationVente(DatabaseService::instance()).enregistrer(p, ouvertes, totaux, s, etat, "FAC");
    EXPECT_TRUE(r.enregistre);
    attendre(EnvoisOuverture::toutEnvoyer(p.secteur, r.facture, false, {}));
    // The next sale in a minute of its own: invoice numbers and keys come from the clock.
    horloge::avancer(60000);
    return r.facture;
  }

  // One sync pass of the device in use: its push, then the journal and reference pulls.
  static void synchroniser() { synchroPostes::synchroniser(); }
  void synchroniserLesDeux() {
    for (int tour = 0; tour < 2; ++tour) {
      posteA();
      synchroniser();
      posteB();
      synchroniser();
    }
  }

  struct Figures {
    QStringList ventes;  // iu of the live sale lines, sorted
    int lignes = 0;      // live sale lines
    QList<double> stocks;
    double restant = 0;  // the client's remaining debt
  };
  static Figures figures() {
    Figures f;
    for (const Row& v : db().rawQuery(QStringLiteral(
             "SELECT iu FROM ventes WHERE CAST(status AS TEXT) IN ('0', '5') AND COALESCE(nature, '') <> "
             "'Remise' ORDER BY iu")))
      f.ventes << v.value(QStringLiteral("iu")).toString();
    f.lignes = int(f.ventes.size());
    f.ventes.removeDuplicates();
    for (const QString& bc : kCodesDeuxPostes)
      f.stocks << produit(bc).value(QStringLiteral("qte")).toDouble();
    f.restant = CreditService::situationLocale(db(), ContexteCredit::lire(), kClientDeuxPostes)
                    .value(QStringLiteral("restant"))
                    .toDouble();
    return f;
  }

  QTemporaryDir _dossierB;
  QString _idm;
  QString _idSuc;
};

TEST_F(DeuxPostes, LesDeuxPostesTiennentLesMemesVentesStocksEtSoldes) {
  posteA();
  vendre({{"111", 3}, {"222", 2}, {"333", 1}});
  synchroniserLesDeux();

  posteB();
  vendre({{"111", 1}});
  synchroniserLesDeux();

  // B sells with the server out of reach, then reconnects.
  posteB();
  const QByteArray adresse = qgetenv("MERUVA_SERVEUR");
  qputenv("MERUVA_SERVEUR", "http://127.0.0.1:1");
  vendre({{"222", 4}});
  synchroniser();
  qputenv("MERUVA_SERVEUR", adresse);
  synchroniserLesDeux();

  // A sells on credit, the client pays part of it back; a stock entry and an inventory follow.
  posteA();
  const QString facture = vendre({{"111", 2}, {"333", 2}}, kClientDeuxPostes);
  const Row apresCredit = CreditService::situationLocale(db(), ContexteCredit::lire(), kClientDeuxPostes);
  ASSERT_EQ(montants::centimes(apresCredit.value(QStringLiteral("restant")).toDouble()), 400000);
  attendre(CreditService().payer(kClientDeuxPostes, QStringLiteral("FC"), facture, QStringLiteral("Cash"),
                                 QStringLiteral("R1"), 1500));
  SaisieMouvement entree;
  entree.operation = QStringLiteral("Entree");
  entree.quantite = QStringLiteral("20");
  entree.pa = QStringLiteral("600");
  entree.pv = QStringLiteral("1000");
  attendre(mouvementStock::enregistrer(ReglagesMouvement::lire(), produit("222"), entree));
  InventaireService inventaire;
  const QString code = attendre(inventaire.creer(QStringLiteral("2025-06-02"), _idSuc, QString()));
  const Row compte = produit("333");
  attendre(inventaire.sauverLigne(code, QStringLiteral("333"), _idSuc, compte.value("produit").toString(), 9,
                                  600, compte.value("qte").toDouble()));
  attendre(inventaire.valider(code, _idSuc));
  synchroniserLesDeux();

  posteA();
  const Figures a = figures();
  posteB();
  const Figures b = figures();
  // 3 + 1 + 1 + 2 sale lines, each once on each device.
  EXPECT_EQ(a.lignes, 7);
  EXPECT_EQ(a.ventes.size(), a.lignes);
  EXPECT_EQ(b.lignes, a.lignes);
  EXPECT_EQ(b.ventes, a.ventes);
  // 111: 200 - 3 - 1 - 2; 222: 40 - 2 - 4 + 20; 333: 10 - 1 - 2, counted 9.
  EXPECT_EQ(a.stocks, (QList<double>{194, 54, 9}));
  EXPECT_EQ(b.stocks, a.stocks);
  EXPECT_EQ(montants::centimes(a.restant), 250000);
  EXPECT_EQ(montants::centimes(b.restant), montants::centimes(a.restant));
  // The stand-in holds each sale line once, whichever route brought it.
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes")), a.lignes);
}

// A subscriptions firm: a subscriber and her fee made on device 1 are on device 2 at its first
// pulls; the fee collected there is paid on device 1 after its next pull.
TEST_F(DeuxPostes, UnAbonneEtSaPrestationPasseDUnPosteALAutreEtSonPaiementRevient) {
  const auto abonnements = [] {
    PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("SERVICE ABONNEMENT"));
  };
  posteB();
  abonnements();
  posteA();
  abonnements();
  const Row abonne{{"nom", "Mwamba Ruth"}, {"telephone", "0990001122"},
                   {"devise", "USD"},      {"idm", _idm},
                   {"id_suc", _idSuc},     {"iu", "AB1"},
                   {"status", "0"},        {"date_creation", "2025-06-02"}};
  db().insert(QStringLiteral("abonnes_service"), abonne);
  const paiementsAbonnes::Contexte c = paiementsAbonnes::Contexte::lire();
  attendre(paiementsAbonnes::ajouterPrestation(c, abonne, QStringLiteral("2025-06-02"), QStringLiteral("USD"),
                                               QString(), 17.5));
  synchroniser();

  posteB();
  synchroniser();
  const Rows abonnes = db().rawQuery(QStringLiteral("SELECT * FROM abonnes_service WHERE iu = 'AB1'"));
  ASSERT_EQ(abonnes.size(), 1) << "the subscriber reached the second device by the pulls alone";
  const Rows dues = attendre(paiementsAbonnes::prestations(paiementsAbonnes::Contexte::lire(), "AB1", true));
  ASSERT_EQ(dues.size(), 1);
  attendre(paiementsAbonnes::payer(paiementsAbonnes::Contexte::lire(), abonnes.first(), dues,
                                   {{QStringLiteral("USD"), 17.5}}));
  synchroniser();

  posteA();
  synchroniser();
  EXPECT_TRUE(attendre(paiementsAbonnes::prestations(c, "AB1", true)).isEmpty()) << "nothing left to pay";
  EXPECT_EQ(
      db().rawQuery(QStringLiteral("SELECT status_paie FROM prestation_abonnes WHERE iu_client = 'AB1'"))
          .value(0)
          .value(QStringLiteral("status_paie")),
      attendre(paiementsAbonnes::prestations(paiementsAbonnes::Contexte::lire(), "AB1", false))
          .value(0)
          .value(QStringLiteral("status_paie")));
}

// A savings card sold and filled on device 1 is paid out on device 2 after one pull there, and device 1
// sees it closed after one pull of its own: it cannot be paid out twice.
TEST_F(DeuxPostes, UneCarteDEpargnePayeeSurUnPosteEstCloseSurLAutre) {
  const auto epargne = [] {
    PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("EPARGNE A LA CARTE"));
  };
  posteB();
  epargne();
  posteA();
  epargne();
  EpargneCarteService& service = EpargneCarteService::instance();
  const QString m =
      attendre(service.addMembre(Row{{"nom", "Kasa"}, {"prenom", "Elodie"}, {"telephone", "0990"}}));
  const QString c = attendre(service.addCarte(Row{{"iu_membre", m},
                                                  {"date_operation", "2025-06-02"},
                                                  {"mise", 500},
                                                  {"devise", "FC"},
                                                  {"numero", "C-01"},
                                                  {"mois", "Juin"},
                                                  {"annee", "2025"}},
                                              {}, QStringLiteral("Kasa Elodie"), 0));
  attendre(service.addDepot("2025-06-02", "FC", c, m, "Kasa Elodie", 500, 4));
  synchroniser();

  posteB();
  synchroniser();
  ASSERT_EQ(attendre(service.getCartes(m)).size(), 1) << "the card reached the second device";
  EXPECT_EQ(montants::centimes(attendre(service.getSolde(c)).value(QStringLiteral("solde")).toDouble()),
            150000);
  attendre(service.addRetrait("2025-06-02", "FC", c, m, "Kasa Elodie", 500, 1500));
  synchroniser();

  posteA();
  synchroniser();
  EXPECT_TRUE(attendre(service.getCartes(m)).isEmpty()) << "closed on the first device too";
  EXPECT_EQ(montants::centimes(attendre(service.getSolde(c)).value(QStringLiteral("solde")).toDouble()), 0);
}

// The working currency an administrator sets on one device is the other's at its next sign-in, and the
// debt of its next credit sale is kept in it.
TEST_F(DeuxPostes, LaDeviseChoisieSurUnPosteVautSurLAutreEtSaDetteLaGarde) {
  posteA();
  PreferencesStore::instance().setString(QStringLiteral("email"), QStringLiteral("chef@exemple.cd"));
  ASSERT_TRUE(attendre(DeviseDefautService::enregistrer(QStringLiteral("USD"))));

  posteB();
  ASSERT_EQ(PreferencesStore::instance().texte(QStringLiteral("devise")), QStringLiteral("FC"));
  ReponseServeur r = attendre(ApiHttp::post(QStringLiteral("/meruva/mob/signin.php"),
                                            {{QStringLiteral("email"), QStringLiteral("chef@exemple.cd")},
                                             {QStringLiteral("mdp"), QStringLiteral("secret1")}},
                                            10000));
  r.lireJson();
  ASSERT_EQ(r.json.value(QStringLiteral("devise")).toString(), QStringLiteral("USD"));
  contexte::ecrireContexte(contexte::depuisJson(r.json),
                           {.motDePasse = QStringLiteral("secret1"), .rapportPosition = false});
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("devise")), QStringLiteral("USD"));
  PreferencesStore::instance().setString(QStringLiteral("idsuc"), _idSuc);

  vendre({{"111", 2}}, kClientDeuxPostes);
  const Rows dette = db().rawQuery(
      QStringLiteral("SELECT devise, montant_restant FROM clients WHERE client = ?"), {kClientDeuxPostes});
  ASSERT_EQ(dette.size(), 1);
  EXPECT_EQ(dette.first().value(QStringLiteral("devise")).toString(), QStringLiteral("USD"));
  EXPECT_GT(montants::centimes(dette.first().value(QStringLiteral("montant_restant")).toDouble()), 0);
}

// The firm's settings changed on device 1 are device 2's after one pull, without a new sign-in: the
// debt of its next credit sale is kept in the new working currency, and device 1 lists the same figures.
TEST_F(DeuxPostes, LesReglagesDeLEntrepriseArriventParLaReceptionEtLaDetteGardeLaDevise) {
  auto& prefs = PreferencesStore::instance();
  posteB();
  prefs.setString(QStringLiteral("devise"), QStringLiteral("USD"));
  posteA();
  prefs.setString(QStringLiteral("devise"), QStringLiteral("USD"));
  ASSERT_TRUE(attendre(DeviseDefautService::enregistrer(QStringLiteral("FC"))));
  ASSERT_TRUE(attendre(JourneeCommerciale::enregistrer(true, &db(), 4)));

  posteB();
  int changements = 0;
  QObject garde;
  QObject::connect(&ReglagesEntreprise::instance(), &ReglagesEntreprise::change, &garde,
                   [&changements] { ++changements; });
  synchroniser();
  EXPECT_EQ(prefs.texte(QStringLiteral("devise")), QStringLiteral("FC"));
  EXPECT_EQ(prefs.texte(QStringLiteral("jc_heure")), QStringLiteral("4"));
  EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT valeur FROM _meruva_meta WHERE cle = 'jc_actif'"))
                .value(0)
                .value(QStringLiteral("valeur")),
            QStringLiteral("oui"))
      << "the triggers stamp the business day too";
  EXPECT_EQ(changements, 1) << "the screens showing the working currency are told once";
  synchroniser();
  EXPECT_EQ(changements, 1) << "a pull that brings nothing new tells nothing";

  vendre({{"111", 2}}, kClientDeuxPostes);
  const QString dette =
      QStringLiteral("SELECT devise, montant, montant_restant FROM clients WHERE client = ?");
  const Rows surB = db().rawQuery(dette, {kClientDeuxPostes});
  ASSERT_EQ(surB.size(), 1);
  EXPECT_EQ(surB.first().value(QStringLiteral("devise")).toString(), QStringLiteral("FC"));
  EXPECT_EQ(montants::centimes(surB.first().value(QStringLiteral("montant_restant")).toDouble()), 200000);
  const double restantB = figures().restant;
  synchroniser();

  posteA();
  synchroniser();
  const Rows surA = db().rawQuery(dette, {kClientDeuxPostes});
  ASSERT_EQ(surA.size(), 1);
  EXPECT_EQ(surA.first().value(QStringLiteral("devise")), QStringLiteral("FC"));
  for (const char* colonne : {"montant", "montant_restant"})
    EXPECT_EQ(montants::centimes(surA.first().value(QLatin1String(colonne)).toDouble()),
              montants::centimes(surB.first().value(QLatin1String(colonne)).toDouble()))
        << colonne;
  EXPECT_EQ(montants::centimes(figures().restant), montants::centimes(restantB));
}

// The Admin's loyalty settings reach a signed-in till at its next reception, the whole set of keys, in
// either mode; a setting the till saved and could not send yet stays its own until sent.
TEST_F(DeuxPostes, LesReglagesDeFideliteArriventParLaReceptionEnLigneOuNon) {
  const QStringList& cles = fideliteCles::reglages();
  // Another value at each round, so that each key is seen to change; a number where the key holds one,
  // as the server takes no text there.
  const auto valeurDe = [](const QString& cle, int tour) {
    static const QStringList oui{"fidelite_client", "ne_pas_considerer_point_par_produit",
                                 "afficher_qrcode", "fid_plafond_actif",
                                 "fid_code_exige",  "fid_recomp_repete"};
    if (cle.contains(QLatin1String("devise"))) return tour ? QStringLiteral("USD") : QStringLiteral("FC");
    if (oui.contains(cle)) return tour ? QStringLiteral("non") : QStringLiteral("oui");
    return tour ? QStringLiteral("20") : QStringLiteral("10");
  };
  auto& prefs = PreferencesStore::instance();
  for (int tour = 0; tour < 2; ++tour) {
    SCOPED_TRACE(tour ? "all-online" : "local");
    posteA();
    ChampsFormulaire reglages;
    for (const QString& cle : cles) reglages.append({cle, valeurDe(cle, tour)});
    ASSERT_TRUE(attendre(FideliteReglagesService::enregistrer(reglages)));

    posteB();
    prefs.setString(QStringLiteral("internet_only"), tour ? QStringLiteral("oui") : QStringLiteral("non"));
    // Its own save of the threshold did not reach the server: it stays until sent.
    prefs.setString(QStringLiteral("fid_seuil_mini"), QStringLiteral("7"));
    prefs.setString(fideliteCles::cleEnAttente(), QStringLiteral(R"({"fid_seuil_mini":"7"})"));
    int changements = 0;
    QObject garde;
    QObject::connect(&ReglagesEntreprise::instance(), &ReglagesEntreprise::change, &garde,
                     [&changements] { ++changements; });
    if (tour)
      attendre(AutoSyncService::instance()._reception());
    else
      synchroPostes::recevoir();
    for (const QString& cle : cles)
      EXPECT_EQ(prefs.texte(cle),
                cle == QLatin1String("fid_seuil_mini") ? QStringLiteral("7") : valeurDe(cle, tour))
          << cle.toStdString();
    EXPECT_EQ(changements, 1);
    prefs.remove(fideliteCles::cleEnAttente());
  }
}

// A sale made while the server is down waits for no tick and no back-off: the first reception period
// after the server answers again pushes it, and the other device has it at its next pull.
TEST_F(DeuxPostes, CeQuiAttendPartALaPremiereReceptionQuandLeServeurRevient) {
  posteA();
  AutoSyncService& moteur = AutoSyncService::instance();
  moteur.brancherTick();
  moteur.start();
  serveurEssai().setIntercepteur([](const RequeteHttp&) -> std::optional<ReponseHttp> {
    return ReponseHttp::texte(QStringLiteral("indisponible"), 503);
  });
  vendre({{"111", 2}});
  const QStringList ventesA = figures().ventes;
  ASSERT_FALSE(ventesA.isEmpty());
  // A few failed passes: the back-off now lasts minutes.
  for (int i = 0; i < 3; ++i) attendre(moteur.syncNow({.force = true}));
  attendreRepos();
  const QDateTime finAttente = moteur.finBackoff();
  ASSERT_GE(horloge::maintenant().secsTo(finAttente), 4 * 60);
  const auto pousse = [&] {
    return std::all_of(ventesA.begin(), ventesA.end(), [&](const QString& iu) {
      return auto_sync_essai::ligne(serveurEssai(), QStringLiteral("ventes"), iu).has_value();
    });
  };
  ASSERT_FALSE(pousse());

  serveurEssai().effacerComportements();
  // The next reception comes at most one period later: its answer is the sign.
  horloge::avancer(30000);
  EXPECT_TRUE(attendreQue(pousse)) << "nothing pushed within one reception period of the server's return";
  EXPECT_LT(horloge::maintenant(), finAttente);
  // The engine was started with its receptions: nothing of it may run on into the next test.
  attendreRepos();
  moteur.reinitialiser();

  posteB();
  synchroPostes::recevoir();
  EXPECT_EQ(figures().ventes, ventesA);
  attendreRepos();
  moteur.reinitialiser();
}

// Device 1 works offline-first and pushes its catalogue and a sale; device 2 depends on the internet.
// Device 2 sees the products with the stock the sale left, on its lists and its home, and walks a
// transfer to another branch of the firm; both branches' stock follows, online at once, and on the
// devices of each branch after their next pull.
TEST_F(DeuxPostes, UnPosteEnLigneVoitLesProduitsPoussesEtTransfereVersUneAutreSuccursale) {
  const QString agence =
      QString::number(succursalesEssai::ajouter(serveurEssai(), _idm, QStringLiteral("Agence Gombe")));
  posteA();
  nouveauCatalogue();
  vendre({{"111", 3}});
  synchroniser();

  posteB();
  auto& prefs = PreferencesStore::instance();
  prefs.setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  prefs.setString(QStringLiteral("voir_rapport_vente"), QStringLiteral("oui"));
  EXPECT_EQ(stocksEnLigne(_idSuc), (QStringList{"111=197", "222=40", "333=10"}));
  EXPECT_EQ(attendre(DashboardStatsService().loadAll(QString())).total_produits,
            montants::formatMontant((197 + 40 + 10) * 1000.0, "FC"));

  // The stock entry screen's list, then its transfer.
  const auto liste =
      attendre(mouvementStock::apiCall(QStringLiteral("get_produits"), {{QStringLiteral("idm"), _idm},
                                                                        {QStringLiteral("id_suc"), _idSuc},
                                                                        {QStringLiteral("limit"), "30"},
                                                                        {QStringLiteral("offset"), "0"},
                                                                        {QStringLiteral("search"), "111"}}));
  ASSERT_TRUE(liste);
  const Row enLigne = liste->value(QStringLiteral("data")).toList().value(0).toMap();
  ASSERT_EQ(StockService::bcStr(enLigne.value(QStringLiteral("barcode"))), QStringLiteral("111"));
  SaisieMouvement t;
  t.operation = QStringLiteral("Transfert");
  t.quantite = QStringLiteral("5");
  t.pa = QStringLiteral("600");
  t.pv = QStringLiteral("1000");
  t.succursaleProvenance = _idSuc;
  t.succursaleDestination = agence;
  const ResultatMouvement r = attendre(mouvementStock::enregistrer(ReglagesMouvement::lire(), enLigne, t));
  EXPECT_TRUE(r.transfert);
  EXPECT_DOUBLE_EQ(r.nouveauStock, 192);
  EXPECT_EQ(stocksEnLigne(_idSuc), (QStringList{"111=192", "222=40", "333=10"}));
  EXPECT_EQ(stocksEnLigne(agence), QStringList{"111=5"});

  // Device 1 takes the transfer at its next pull.
  posteA();
  synchroniser();
  EXPECT_DOUBLE_EQ(produit("111").value(QStringLiteral("qte")).toDouble(), 192);
  EXPECT_EQ(
      db().rawQuery(QStringLiteral("SELECT destination FROM entre_sorties WHERE operation = 'Transfert'"))
          .value(0)
          .value(QStringLiteral("destination")),
      agence);

  // A device of the other branch, offline-first, meets the product with the stock it received.
  posteB();
  prefs.setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  prefs.setString(QStringLiteral("idsuc"), agence);
  synchroniser();
  const Rows recu = db().rawQuery(
      QStringLiteral("SELECT qte FROM produits WHERE id_suc = ? AND barcode = '111'"), {agence});
  ASSERT_EQ(recu.size(), 1);
  EXPECT_DOUBLE_EQ(recu.first().value(QStringLiteral("qte")).toDouble(), 5);
}

// An all-online transfer and entry, the app killed after the server answered and before the screen took
// the result: the same form sent again after the restart finds it done and says so, and the stock moved
// once; once the screen took it, the same form is a new movement. The other device, which sold meanwhile,
// pulls each movement once.
TEST_F(DeuxPostes, UnMouvementEnLigneRenvoyeApresUnArretNeSeFaitQuUneFois) {
  const QString agence =
      QString::number(succursalesEssai::ajouter(serveurEssai(), _idm, QStringLiteral("Agence Gombe")));
  posteA();
  nouveauCatalogue();
  synchroniser();

  posteB();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  const auto produitEnLigne = [&](const QString& bc) {
    const auto a =
        attendre(mouvementStock::apiCall(QStringLiteral("get_produits"), {{QStringLiteral("idm"), _idm},
                                                                          {QStringLiteral("id_suc"), _idSuc},
                                                                          {QStringLiteral("limit"), "30"},
                                                                          {QStringLiteral("offset"), "0"},
                                                                          {QStringLiteral("search"), bc}}));
    return a.value_or(QVariantMap{}).value(QStringLiteral("data")).toList().value(0).toMap();
  };
  struct Cas {
    const char* bc;
    const char* operation;
    QStringList apres;
  };
  const Cas cas[] = {{"111", "Transfert", {"111=195", "222=40", "333=10"}},
                     {"222", "Entree", {"111=195", "222=43", "333=10"}}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.operation);
    SaisieMouvement s;
    s.operation = QLatin1String(c.operation);
    s.quantite = s.operation == QLatin1String("Transfert") ? QStringLiteral("5") : QStringLiteral("3");
    s.pa = QStringLiteral("600");
    s.pv = QStringLiteral("1000");
    s.succursale = _idSuc;
    s.succursaleProvenance = _idSuc;
    s.succursaleDestination = agence;
    const ResultatMouvement premier = attendre(
        mouvementStock::enregistrer(ReglagesMouvement::lire(), produitEnLigne(QLatin1String(c.bc)), s));
    EXPECT_FALSE(premier.dejaFait);
    // Killed here: the restarted screen reads the product again and the same form is sent.
    posteB();
    const ResultatMouvement repris = attendre(
        mouvementStock::enregistrer(ReglagesMouvement::lire(), produitEnLigne(QLatin1String(c.bc)), s));
    EXPECT_TRUE(repris.dejaFait);
    EXPECT_EQ(repris.message, QString::fromUtf8(operationUnique::kDejaFaite));
    EXPECT_DOUBLE_EQ(repris.nouveauStock, premier.nouveauStock);
    EXPECT_EQ(stocksEnLigne(_idSuc), c.apres);
    operationUnique::faite(repris.empreinte);
  }
  EXPECT_EQ(stocksEnLigne(agence), QStringList{"111=5"});
  // Taken by the screen: the same form again is another transfer.
  SaisieMouvement s;
  s.operation = QStringLiteral("Transfert");
  s.quantite = QStringLiteral("5");
  s.pa = QStringLiteral("600");
  s.pv = QStringLiteral("1000");
  s.succursaleProvenance = _idSuc;
  s.succursaleDestination = agence;
  const ResultatMouvement autre = attendre(
      mouvementStock::enregistrer(ReglagesMouvement::lire(), produitEnLigne(QStringLiteral("111")), s));
  EXPECT_FALSE(autre.dejaFait);
  operationUnique::faite(autre.empreinte);
  EXPECT_EQ(stocksEnLigne(agence), QStringList{"111=10"});

  // The other device sold before its pull; after it, each movement counts once.
  posteA();
  vendre({{"111", 1}});
  synchroniser();
  EXPECT_DOUBLE_EQ(produit("111").value(QStringLiteral("qte")).toDouble(), 189);
  EXPECT_DOUBLE_EQ(produit("222").value(QStringLiteral("qte")).toDouble(), 43);
}

// Every check of a transfer comes before its first write: a refused transfer leaves the firm's rows
// as they were.
TEST_F(DeuxPostes, UnTransfertRefuseNeLaisseRien) {
  const QString agence =
      QString::number(succursalesEssai::ajouter(serveurEssai(), _idm, QStringLiteral("Agence Gombe")));
  const Row autre = autreFirme();
  const QString brancheEtrangere = autre.value(QStringLiteral("idsuc")).toString();
  posteA();
  nouveauCatalogue();
  synchroniser();
  const auto poster = [](const QJsonObject& transfert) {
    return posterEntrees(QStringLiteral("insert_transfert"), transfert);
  };
  const QJsonObject bon{{"idm", _idm},
                        {"barcode", "333"},
                        {"qte", 4},
                        {"pa", 600},
                        {"pv", 1000},
                        {"id_suc_prov", _idSuc},
                        {"id_suc_dest", agence},
                        {"iu", "T1"},
                        {"num", "EL1"},
                        {"produit", "Article 333"},
                        {"date_operation", "2025-06-02"}};
  const auto avec = [&](const char* cle, const QJsonValue& v) {
    QJsonObject o = bon;
    o.insert(QLatin1String(cle), v);
    return o;
  };
  const QString insuffisant = QStringLiteral("Quantité insuffisante dans la succursale de provenance");
  const QString quantite = QStringLiteral("Quantité invalide");
  const QString inconnue = QStringLiteral("Succursale inconnue");
  const struct {
    const char* cas;
    QJsonObject transfert;
    QString motif;
  } refus[] = {
      {"plus que le stock", avec("qte", 11), insuffisant},
      {"quantité nulle", avec("qte", 0), quantite},
      {"quantité négative", avec("qte", -4), quantite},
      // What no stored row may hold is refused at the stand-in's door, by the one table of bounds.
      {"quantité illisible", avec("qte", "beaucoup"),
       QStringLiteral("qte : valeur non numérique (beaucoup)")},
      {"prix négatif", avec("pa", -1), QStringLiteral("pa : valeur négative (-1)")},
      {"produit inconnu", avec("barcode", "999"),
       QStringLiteral("Produit introuvable dans la succursale de provenance")},
      {"même succursale", avec("id_suc_dest", _idSuc),
       QStringLiteral("La succursale de destination doit être différente de la provenance.")},
      {"succursale d'une autre entreprise", avec("id_suc_dest", brancheEtrangere), inconnue},
      {"autre entreprise", avec("idm", autre.value(QStringLiteral("idm")).toString()), inconnue},
      {"sans entreprise", avec("idm", ""), QStringLiteral("Compte introuvable")},
  };
  const auto lignesServeur = [&] {
    return auto_sync_essai::lignes(serveurEssai(), QStringLiteral("entre_sorties")) * 100 +
           auto_sync_essai::lignes(serveurEssai(), QStringLiteral("produits"));
  };
  const int avant = lignesServeur();
  for (const auto& c : refus) {
    SCOPED_TRACE(c.cas);
    const QJsonObject r = poster(c.transfert);
    EXPECT_EQ(r.value(QStringLiteral("status")), QStringLiteral("error"));
    EXPECT_EQ(r.value(QStringLiteral("message")).toString(), c.motif);
    EXPECT_EQ(lignesServeur(), avant);
  }
  // The whole stock may go; the same transfer received twice moves it once.
  EXPECT_EQ(poster(avec("qte", 10)).value(QStringLiteral("status")), QStringLiteral("success"));
  EXPECT_EQ(poster(avec("qte", 10)).value(QStringLiteral("message")),
            QStringLiteral("Transfert déjà enregistré"));
  EXPECT_EQ(lignesServeur(), avant + 201);  // its two journal rows, the product in the destination
}

// Device 2, all-online, enters and takes out stock of products device 1 pushed, reads the day's
// entries, the operations report and the history of both devices' movements, and deletes some: the
// online lists follow at once, device 1 after its pull. A refused movement or delete writes nothing.
// Each device numbers its products its own way: B's "222" has the id A gave "111". B's entry of the
// morning reaches A under A's own "222", counts there in the stock screen's entries of the day, and
// never under the product that happens to hold B's id; A's own entry keeps its product.
TEST_F(DeuxPostes, UneEntreeDeLAutrePosteCompteSousLeProduitDeCePoste) {
  const auto entrer = [&](const QString& bc, const QString& qte) {
    SaisieMouvement s;
    s.operation = QStringLiteral("Entree");
    s.quantite = qte;
    s.pa = QStringLiteral("600");
    s.pv = QStringLiteral("1000");
    s.succursale = _idSuc;
    s.succursaleProvenance = _idSuc;
    attendre(mouvementStock::enregistrer(ReglagesMouvement::lire(), produit(bc), s));
  };
  posteB();
  db().rawUpdate(QStringLiteral("UPDATE produits SET id = id + 100"));
  db().rawUpdate(
      QStringLiteral("UPDATE produits SET id = (SELECT MIN(id) - 100 FROM produits) WHERE barcode = '222'"));
  entrer(QStringLiteral("222"), QStringLiteral("5"));
  synchroniser();

  posteA();
  entrer(QStringLiteral("111"), QStringLiteral("3"));
  synchroniser();
  const QString idUnUnUn = produit(QStringLiteral("111")).value(QStringLiteral("id")).toString();
  const QString idDeuxDeuxDeux = produit(QStringLiteral("222")).value(QStringLiteral("id")).toString();
  Navigateur* nav = ouvrirNavigateur(1024, 640);
  auto* ecran = new EntreesScreen;
  nav->push(ecran);
  ASSERT_TRUE(attendreQue([&] { return ecran->estCharge() && ecran->entreesJour().contains(idUnUnUn); }));
  EXPECT_DOUBLE_EQ(ecran->entreesJour().value(idUnUnUn), 3);
  EXPECT_DOUBLE_EQ(ecran->entreesJour().value(idDeuxDeuxDeux), 5);
  fermerEcran(nav);
  EXPECT_TRUE(db().rawQuery(QStringLiteral("SELECT 1 FROM entre_sorties WHERE etat = 'no'")).isEmpty())
      << "what the pull points at this device's product is not sent back";
}

TEST_F(DeuxPostes, UnPosteEnLigneEntreEtSortDuStockPousse) {
  const auto mouvement = [&](const Row& produit, const QString& op, const QString& qte) {
    SaisieMouvement s;
    s.operation = op;
    s.quantite = qte;
    s.pa = QStringLiteral("600");
    s.pv = QStringLiteral("1000");
    s.succursale = _idSuc;
    s.succursaleProvenance = _idSuc;
    return attendre(mouvementStock::enregistrer(ReglagesMouvement::lire(), produit, s)).nouveauStock;
  };
  posteA();
  nouveauCatalogue();
  vendre({{"111", 3}});
  EXPECT_DOUBLE_EQ(mouvement(produit(QStringLiteral("222")), QStringLiteral("Entree"), QStringLiteral("2")),
                   42);
  synchroniser();

  posteB();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  const auto enLigne = [&](const QString& action, const QString& bc = {}) {
    const auto a =
        attendre(mouvementStock::apiCall(action, {{QStringLiteral("idm"), _idm},
                                                  {QStringLiteral("id_suc"), _idSuc},
                                                  {QStringLiteral("date"), QStringLiteral("2025-06-02")},
                                                  {QStringLiteral("limit"), "30"},
                                                  {QStringLiteral("offset"), "0"},
                                                  {QStringLiteral("search"), bc}}));
    return a.value_or(QVariantMap{});
  };
  const auto produitEnLigne = [&](const QString& bc) {
    return enLigne(QStringLiteral("get_produits"), bc)
        .value(QStringLiteral("data"))
        .toList()
        .value(0)
        .toMap();
  };
  EXPECT_DOUBLE_EQ(
      mouvement(produitEnLigne(QStringLiteral("111")), QStringLiteral("Entree"), QStringLiteral("7")), 204);
  EXPECT_DOUBLE_EQ(
      mouvement(produitEnLigne(QStringLiteral("222")), QStringLiteral("Sortie"), QStringLiteral("5")), 37);
  EXPECT_DOUBLE_EQ(
      mouvement(produitEnLigne(QStringLiteral("333")), QStringLiteral("Avarie"), QStringLiteral("10")), 0);
  EXPECT_EQ(stocksEnLigne(_idSuc), (QStringList{"111=204", "222=37", "333=0"}));

  // The day's entries, both devices', by the ids the online list gives.
  EXPECT_EQ(enLigne(QStringLiteral("get_product_count")).value(QStringLiteral("count")), 2);
  QStringList entrees;
  for (const QVariant& l : enLigne(QStringLiteral("get_entrees_jour")).value(QStringLiteral("data")).toList())
    for (const QString& bc : {QStringLiteral("111"), QStringLiteral("222")})
      if (l.toMap().value(QStringLiteral("id_produit")) == produitEnLigne(bc).value(QStringLiteral("id")))
        entrees << bc + QLatin1Char('=') +
                       QString::number(l.toMap().value(QStringLiteral("totalQte")).toDouble());
  entrees.sort();
  EXPECT_EQ(entrees, (QStringList{"111=7", "222=2"}));

  const Row autre = autreFirme();
  const QJsonObject bon{{"idm", _idm},
                        {"id_suc", _idSuc},
                        {"barcode", "222"},
                        {"operation", "Sortie"},
                        {"qte", 2},
                        {"pa", 600},
                        {"pv", 1000},
                        {"iu", "ES1"},
                        {"num", "ES1"},
                        {"produit", "Article 222"},
                        {"date_operation", "2025-06-02"}};
  const auto avec = [&](const char* cle, const QJsonValue& v) {
    QJsonObject o = bon;
    o.insert(QLatin1String(cle), v);
    return o;
  };
  const QString quantite = QStringLiteral("Quantité invalide");
  const QString inconnue = QStringLiteral("Succursale inconnue");
  const struct {
    const char* cas;
    QJsonObject operation;
    QString motif;
  } refus[] = {
      {"plus que le stock", avec("qte", 38), QStringLiteral("Quantité insuffisante dans cette succursale")},
      {"quantité nulle", avec("qte", 0), quantite},
      {"quantité négative", avec("qte", -2), quantite},
      {"quantité illisible", avec("qte", "beaucoup"),
       QStringLiteral("qte : valeur non numérique (beaucoup)")},
      {"quantité infinie", avec("qte", "inf"), QStringLiteral("qte : valeur hors bornes (inf)")},
      {"prix négatif", avec("pv", -1), QStringLiteral("pv : valeur négative (-1)")},
      {"opération inconnue", avec("operation", "Vol"), QStringLiteral("Opération inconnue")},
      {"produit inconnu", avec("barcode", "999"),
       QStringLiteral("Produit introuvable dans cette succursale")},
      {"succursale d'une autre entreprise", avec("id_suc", autre.value(QStringLiteral("idsuc")).toString()),
       inconnue},
      {"autre entreprise", avec("idm", autre.value(QStringLiteral("idm")).toString()), inconnue},
      {"sans succursale", avec("id_suc", ""), QStringLiteral("Succursale manquante")},
      {"sans entreprise", avec("idm", ""), QStringLiteral("Compte introuvable")},
  };
  const int avant = auto_sync_essai::lignes(serveurEssai(), QStringLiteral("entre_sorties"));
  for (const auto& c : refus) {
    SCOPED_TRACE(c.cas);
    const QJsonObject r = posterEntrees(QStringLiteral("insert_operation"), c.operation);
    EXPECT_EQ(r.value(QStringLiteral("status")), QStringLiteral("error"));
    EXPECT_EQ(r.value(QStringLiteral("message")).toString(), c.motif);
  }
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("entre_sorties")), avant);
  // Received twice (an answer lost on the way): taken out once.
  EXPECT_EQ(posterEntrees(QStringLiteral("insert_operation"), bon).value(QStringLiteral("new_qte")), 35);
  EXPECT_EQ(posterEntrees(QStringLiteral("insert_operation"), bon).value(QStringLiteral("message")),
            QStringLiteral("Opération déjà enregistrée"));
  EXPECT_EQ(stocksEnLigne(_idSuc), (QStringList{"111=204", "222=35", "333=0"}));

  // The operations report, every branch: both devices' movements, in the pushed products' currency.
  const auto rapport = [&](const QString& type) {
    const auto a = attendre(mouvementStock::apiCall(
        QStringLiteral("rapport_operations"), {{QStringLiteral("idm"), _idm},
                                               {QStringLiteral("id_suc"), QString()},
                                               {QStringLiteral("start_date"), QStringLiteral("2025-06-01")},
                                               {QStringLiteral("end_date"), QStringLiteral("2025-06-02")},
                                               {QStringLiteral("type"), type}}));
    QStringList l;
    for (const QVariant& v : a.value_or(QVariantMap{}).value(QStringLiteral("data")).toList()) {
      const QVariantMap m = v.toMap();
      l << QStringLiteral("%1 %2 %3 %4")
               .arg(m.value(QStringLiteral("operation")).toString(),
                    m.value(QStringLiteral("produit")).toString(),
                    QString::number(m.value(QStringLiteral("qte")).toDouble()),
                    m.value(QStringLiteral("devise")).toString());
    }
    l.sort();
    return l;
  };
  EXPECT_EQ(rapport(QStringLiteral("Entrées Stock")),
            (QStringList{"Entree Article 111 7 FC", "Entree Article 222 2 FC"}));
  EXPECT_EQ(rapport(QStringLiteral("Sorties Stock")),
            (QStringList{"Sortie Article 222 2 FC", "Sortie Article 222 5 FC"}));

  // The movement history holds both devices' movements, by "operation barcode qte".
  const auto historique = [&] {
    const auto a = attendre(historiqueEntrees::apiCall(
        QStringLiteral("get_list"), {{QStringLiteral("idm"), _idm},
                                     {QStringLiteral("id_suc"), _idSuc},
                                     {QStringLiteral("startDate"), QStringLiteral("2025-06-01")},
                                     {QStringLiteral("endDate"), QStringLiteral("2025-06-02")}}));
    QMap<QString, Row> l;
    for (const QVariant& v : a.value_or(QVariantMap{}).value(QStringLiteral("data")).toList()) {
      const Row m = v.toMap();
      l.insert(QStringLiteral("%1 %2 %3")
                   .arg(m.value(QStringLiteral("operation")).toString(),
                        StockService::bcStr(m.value(QStringLiteral("barcode"))),
                        QString::number(m.value(QStringLiteral("qte")).toDouble())),
               m);
    }
    return l;
  };
  EXPECT_EQ(historique().keys(),
            (QStringList{"Avarie 333 10", "Entree 111 7", "Entree 222 2", "Sortie 222 2", "Sortie 222 5"}));

  // Its delete: refused, nothing written, unless the movement is the firm's and its undoing is held.
  EXPECT_DOUBLE_EQ(
      mouvement(produitEnLigne(QStringLiteral("333")), QStringLiteral("Entree"), QStringLiteral("4")), 4);
  EXPECT_DOUBLE_EQ(
      mouvement(produitEnLigne(QStringLiteral("333")), QStringLiteral("Sortie"), QStringLiteral("3")), 1);
  const QMap<QString, Row> h = historique();
  const auto supprimer = [&](const QString& cle, const QString& idm) {
    ReponseServeur rep =
        attendre(ApiHttp::post(QStringLiteral("/meruva/mob/api_historique_entree.php"),
                               {{QStringLiteral("action"), QStringLiteral("delete")},
                                {QStringLiteral("id"), h.value(cle).value(QStringLiteral("id")).toString()},
                                {QStringLiteral("idm"), idm},
                                {QStringLiteral("nomuser"), QStringLiteral("Caissier 2")},
                                {QStringLiteral("delete_time"), QStringLiteral("2025-06-02 10:00:00")}},
                               10000));
    rep.lireJson();
    return rep.json.value(QStringLiteral("message")).toString();
  };
  // A pushed movement's details, to its firm only.
  const auto details = [&](const QString& idm) {
    return attendre(historiqueEntrees::apiCall(
        QStringLiteral("get_details"),
        {{QStringLiteral("id"),
          h.value(QStringLiteral("Entree 222 2")).value(QStringLiteral("id")).toString()},
         {QStringLiteral("idm"), idm}}));
  };
  EXPECT_EQ(details(_idm)
                .value_or(QVariantMap{})
                .value(QStringLiteral("data"))
                .toMap()
                .value(QStringLiteral("user")),
            QStringLiteral("Caissier 1"));
  EXPECT_FALSE(details(autre.value(QStringLiteral("idm")).toString()));
  const int recues = auto_sync_essai::receptions(serveurEssai(), QStringLiteral("entre_sorties"));
  EXPECT_EQ(supprimer(QStringLiteral("Entree 333 4"), _idm),
            QStringLiteral("Stock insuffisant pour annuler ce mouvement"));
  EXPECT_EQ(supprimer(QStringLiteral("Sortie 222 5"), autre.value(QStringLiteral("idm")).toString()),
            QStringLiteral("Mouvement introuvable"));
  EXPECT_EQ(supprimer(QStringLiteral("Sortie 222 5"), QString()), QStringLiteral("Compte introuvable"));
  EXPECT_EQ(auto_sync_essai::receptions(serveurEssai(), QStringLiteral("entre_sorties")), recues);
  // Device 2's exit and device 1's entry, as the history screen deletes them; once each.
  for (const char* cle : {"Sortie 222 5", "Entree 222 2"})
    attendre(historiqueEntrees::supprimerEnLigne(h.value(QLatin1String(cle)), _idm,
                                                 QStringLiteral("Caissier 2"),
                                                 QStringLiteral("2025-06-02 10:00:00")));
  EXPECT_EQ(supprimer(QStringLiteral("Sortie 222 5"), _idm), QStringLiteral("Mouvement introuvable"));
  EXPECT_EQ(stocksEnLigne(_idSuc), (QStringList{"111=204", "222=38", "333=1"}));
  EXPECT_FALSE(historique().contains(QStringLiteral("Sortie 222 5")));

  posteA();
  synchroniser();
  for (const auto& [bc, qte] : {std::pair{"111", 204}, {"222", 38}, {"333", 1}})
    EXPECT_DOUBLE_EQ(produit(QLatin1String(bc)).value(QStringLiteral("qte")).toDouble(), qte) << bc;
}

// Device 2, all-online, counts products device 1 pushed and closes the inventory: the gap reaches the
// online stock at once, device 1 after its pull. A refused count writes nothing.
TEST_F(DeuxPostes, UnPosteEnLigneFaitLInventaireDesProduitsPousses) {
  posteA();
  nouveauCatalogue();
  vendre({{"111", 3}});
  synchroniser();

  posteB();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  InventaireService inventaire;
  const QString code = attendre(inventaire.creer(QStringLiteral("2025-06-02"), _idSuc, QString()));
  attendre(inventaire.sauverLigne(code, QStringLiteral("111"), _idSuc, QStringLiteral("Article 111"), 190,
                                  600, 197));
  attendre(inventaire.sauverLigne(code, QStringLiteral("222"), _idSuc, QStringLiteral("Article 222"), 40, 600,
                                  40));

  const auto compter = [&](const QString& idm, const QString& suc, const QString& session,
                           const QJsonObject& ligne) {
    ReponseServeur rep = attendre(ApiHttp::post(
        QStringLiteral("/meruva/mob/api_inventaire.php"),
        {{QStringLiteral("action"), QStringLiteral("save_counts")},
         {QStringLiteral("idm"), idm},
         {QStringLiteral("id_suc"), suc},
         {QStringLiteral("code"), session},
         {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(QJsonArray{ligne}).toJson())}},
        10000));
    rep.lireJson();
    return rep.json.value(QStringLiteral("message")).toString();
  };
  const QJsonObject bon{{"barcode", "333"},
                        {"produit", "Article 333"},
                        {"stock_theorique", 10},
                        {"stock_compte", 8},
                        {"pa", 600}};
  const auto avec = [&](const char* cle, const QJsonValue& v) {
    QJsonObject o = bon;
    o.insert(QLatin1String(cle), v);
    return o;
  };
  const Row autre = autreFirme();
  const QString autreIdm = autre.value(QStringLiteral("idm")).toString();
  const struct {
    const char* cas;
    QString idm, suc, code;
    QJsonObject ligne;
    QString motif;
  } refus[] = {
      {"compte négatif", _idm, _idSuc, code, avec("stock_compte", -1), QStringLiteral("Quantité invalide")},
      {"compte illisible", _idm, _idSuc, code, avec("stock_compte", "beaucoup"),
       QStringLiteral("stock_compte : valeur non numérique (beaucoup)")},
      {"prix négatif", _idm, _idSuc, code, avec("pa", -1), QStringLiteral("pa : valeur négative (-1)")},
      {"produit inconnu", _idm, _idSuc, code, avec("barcode", "999"),
       QStringLiteral("Produit introuvable dans cette succursale")},
      {"inventaire inconnu", _idm, _idSuc, QStringLiteral("INCONNU"), bon,
       QStringLiteral("Inventaire introuvable")},
      // Another firm's branch, named by the sender or by the firm it names, is refused at the door.
      {"succursale d'une autre entreprise", _idm, autre.value(QStringLiteral("idsuc")).toString(), code, bon,
       QStringLiteral("Ligne d'une autre succursale")},
      {"autre entreprise", autreIdm, _idSuc, code, bon, QStringLiteral("Ligne d'une autre succursale")},
  };
  for (const auto& c : refus) {
    SCOPED_TRACE(c.cas);
    EXPECT_EQ(compter(c.idm, c.suc, c.code, c.ligne), c.motif);
  }
  EXPECT_EQ(attendre(inventaire.lignes(code, _idSuc)).keys(), (QStringList{"111", "222"}));
  try {
    attendre(
        inventaire.creer(QStringLiteral("2025-06-02"), autre.value(QStringLiteral("idsuc")).toString(), {}));
    ADD_FAILURE() << "an inventory opened in another firm's branch";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Ligne d'une autre succursale"));
  }

  // The close, then the same close again: one gap, written once.
  for (int fois = 0; fois < 2; ++fois) {
    const QVariantMap r = attendre(inventaire.valider(code, _idSuc));
    EXPECT_EQ(r.value(QStringLiteral("nb_ecarts")).toInt(), 1);
    EXPECT_EQ(montants::centimes(r.value(QStringLiteral("valeur_ecart")).toDouble()), -420000);
  }
  EXPECT_EQ(stocksEnLigne(_idSuc), (QStringList{"111=190", "222=40", "333=10"}));
  EXPECT_EQ(compter(_idm, _idSuc, code, bon), QStringLiteral("Inventaire déjà clôturé"));

  posteA();
  synchroniser();
  EXPECT_DOUBLE_EQ(produit(QStringLiteral("111")).value(QStringLiteral("qte")).toDouble(), 190);
}

// A branch made on device 1 (on the server, which numbers it) is listed on device 2 after one pull
// there: in the branch switcher and on the Succursales page, both open meanwhile.
TEST_F(DeuxPostes, UneSuccursaleCreeeSurUnPosteParaitSurLAutreApresUnTirage) {
  posteB();
  SuccursaleSwitcher selecteur;
  ASSERT_TRUE(attendreQue([&] { return selecteur.charge(); }));
  ASSERT_TRUE(selecteur.succursales().isEmpty());
  const auto ouvrir = [](SuccursalPage& p) {
    auto ouverte = std::make_shared<bool>(false);
    QObject::connect(&p, &SuccursalPage::ouvertureTerminee, &p, [ouverte] { *ouverte = true; });
    return attendreQue([ouverte] { return *ouverte; });
  };
  SuccursalPage page;
  ASSERT_TRUE(ouvrir(page));
  ASSERT_TRUE(page.liste().isEmpty());

  posteA();
  {
    SuccursalPage ajout;
    ASSERT_TRUE(ouvrir(ajout));
    ASSERT_TRUE(
        attendre(ajout._addSuccursal(QStringLiteral("Agence Kintambo"), QStringLiteral("PHARMACIE"))));
  }

  posteB();
  synchroniser();
  const auto noms = [](const Rows& lignes) {
    QStringList n;
    for (const Row& r : lignes)
      n << r.value(QStringLiteral("nom_succursal")).toString() + QLatin1Char('/') +
               r.value(QStringLiteral("secteur")).toString();
    return n;
  };
  const QStringList attendus{QStringLiteral("Agence Kintambo/PHARMACIE"),
                             QStringLiteral("Principale/VENTE EN GROS ET DETAIL")};
  EXPECT_TRUE(attendreQue([&] { return noms(selecteur.succursales()) == attendus; }))
      << noms(selecteur.succursales()).join(',').toStdString();
  EXPECT_TRUE(attendreQue([&] { return noms(page.liste()) == attendus; }))
      << noms(page.liste()).join(',').toStdString();
  // Known by the server's id, as the branch import keeps it: the next pull or import replaces it.
  const Rows locales = db().rawQuery(QStringLiteral("SELECT id_suc FROM succursal WHERE idm = ?"), {_idm});
  EXPECT_EQ(locales.size(), 2);
  EXPECT_TRUE(std::any_of(locales.cbegin(), locales.cend(), [&](const Row& r) {
    return r.value(QStringLiteral("id_suc")).toString() == _idSuc;
  }));
}

// The uploads by hand and the engine's push fill one store of the firm's rows, the one the pulls
// read; a batch the sender may not file leaves nothing behind.
class EnvoisALaMain : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    std::tie(_idm, _idSuc) = firmeDeuxPostes(serveurEssai());
  }
  QJsonObject vente(const QString& iu, const QString& idm, const QString& idSuc, double qte = 1) const {
    return {{"iu", iu},
            {"barcode", "111"},
            {"qte", qte},
            {"pv", 1000},
            {"status", "0"},
            {"idm", idm},
            {"id_suc", idSuc},
            {"etat", "no"},
            {"id", 7},
            {"nature", "Produit"},
            {"date_operation", "2025-06-02 09:00:00"}};
  }
  QJsonObject poster(const QString& chemin, ChampsFormulaire champs) {
    ReponseServeur r = attendre(ApiHttp::post(chemin, champs, 10000));
    r.lireJson();
    return r.json;
  }
  QJsonObject envoyerALaMain(const QList<QJsonObject>& lignes, const QString& idm) {
    QJsonArray a;
    for (const QJsonObject& l : lignes) a.append(l);
    return envoyerTexteALaMain(QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)), idm);
  }
  QJsonObject envoyerTexteALaMain(const QString& lot, const QString& idm) {
    return poster(QStringLiteral("/meruva/mob/sync_ventes.php"),
                  {{QStringLiteral("ventes"), lot}, {QStringLiteral("idm"), idm}});
  }
  QJsonObject pousser(const QString& lot, const QString& idm, const QString& idSuc) {
    return poster(QStringLiteral("/meruva/mob/api_auto_sync.php"),
                  {{QStringLiteral("action"), QStringLiteral("sync_ventes")},
                   {QStringLiteral("idm"), idm},
                   {QStringLiteral("id_suc"), idSuc},
                   {QStringLiteral("data"), lot}});
  }
  std::optional<double> qteGardee(const QString& iu) {
    const auto l = auto_sync_essai::ligne(serveurEssai(), QStringLiteral("ventes"), iu);
    return l ? std::optional(l->value(QStringLiteral("qte")).toDouble()) : std::nullopt;
  }
  // The sale lines the journal pull hands a device of the branch.
  QStringList ventesTirees() {
    const QJsonObject r = poster(QStringLiteral("/meruva/mob/api_dashboard_import.php"),
                                 {{QStringLiteral("action"), QStringLiteral("get_journal_depuis")},
                                  {QStringLiteral("idm"), _idm},
                                  {QStringLiteral("id_suc"), _idSuc},
                                  {QStringLiteral("depuis"), QStringLiteral("2000-01-01 00:00:00")}});
    QStringList ius;
    for (const QJsonValue& v : r.value(QStringLiteral("ventes")).toArray())
      ius << QString::number(v.toObject().value(QStringLiteral("qte")).toDouble()) + QLatin1Char('@') +
                 v.toObject().value(QStringLiteral("iu")).toString();
    return ius;
  }
  QString _idm;
  QString _idSuc;
};

TEST_F(EnvoisALaMain, LesLignesEnvoyeesALaMainSontCellesQueLesPullsServent) {
  EXPECT_EQ(envoyerALaMain({vente("V1", _idm, _idSuc), vente("V2", _idm, _idSuc)}, _idm)
                .value(QStringLiteral("status")),
            QStringLiteral("success"));
  EXPECT_EQ(ventesTirees(), (QStringList{"1@V1", "1@V2"}));

  // The engine pushes V2 again, changed: one copy, the latest.
  QJsonObject pousse = vente("V2", _idm, _idSuc, 3);
  pousse.insert(QStringLiteral("_lid"), 7);
  const QJsonObject r =
      poster(QStringLiteral("/meruva/mob/api_auto_sync.php"),
             {{QStringLiteral("action"), QStringLiteral("sync_ventes")},
              {QStringLiteral("idm"), _idm},
              {QStringLiteral("id_suc"), _idSuc},
              {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(QJsonArray{pousse}).toJson())}});
  EXPECT_EQ(r.value(QStringLiteral("acked")).toArray().size(), 1);
  EXPECT_EQ(ventesTirees(), (QStringList{"1@V1", "3@V2"}));
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes")), 2);

  // A row without a key of its own is refused on both routes, whatever its local id: two devices
  // number their rows alike, and "no" is every such row's key.
  for (const QString& vide : {QString(), QStringLiteral("no")}) {
    QJsonObject sansIu = vente(vide, _idm, _idSuc, 4);
    sansIu.insert(QStringLiteral("id"), 9);
    sansIu.insert(QStringLiteral("_lid"), 9);
    const QJsonObject pousse =
        poster(QStringLiteral("/meruva/mob/api_auto_sync.php"),
               {{QStringLiteral("action"), QStringLiteral("sync_ventes")},
                {QStringLiteral("idm"), _idm},
                {QStringLiteral("id_suc"), _idSuc},
                {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(QJsonArray{sansIu}).toJson())}});
    EXPECT_EQ(
        pousse.value(QStringLiteral("rejected")).toArray().at(0).toObject().value(QStringLiteral("reason")),
        QStringLiteral("Ligne sans identifiant"));
    sansIu.remove(QStringLiteral("_lid"));
    EXPECT_EQ(envoyerALaMain({sansIu}, _idm).value(QStringLiteral("message")),
              QStringLiteral("Ligne sans identifiant"));
  }
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes")), 2);
}

// The reference pull hands the firm's saved settings to its own devices only.
TEST_F(EnvoisALaMain, LaReceptionDesReferencesNeDonneQueLesReglagesDeLEntreprise) {
  ASSERT_EQ(poster(QStringLiteral("/meruva/mob/api_facture_reglages.php"),
                   {{QStringLiteral("action"), QStringLiteral("ecrire_devise")},
                    {QStringLiteral("idm"), _idm},
                    {QStringLiteral("id"), QStringLiteral("1")},
                    {QStringLiteral("devise"), QStringLiteral("usd")}})
                .value(QStringLiteral("status")),
            QStringLiteral("success"));
  const auto refs = [this](const QString& idm) {
    return poster(QStringLiteral("/meruva/mob/api_refs_sync.php"),
                  {{QStringLiteral("action"), QStringLiteral("get_refs_depuis")},
                   {QStringLiteral("idm"), idm},
                   {QStringLiteral("id_suc"), _idSuc},
                   {QStringLiteral("cles"), QStringLiteral("clients")},
                   {QStringLiteral("curseur"), QString()}});
  };
  EXPECT_EQ(refs(_idm).value(QStringLiteral("reglages")).toObject(),
            (QJsonObject{{QStringLiteral("devise"), QStringLiteral("USD")}}));
  const QJsonObject autre = refs(QStringLiteral("999"));
  EXPECT_EQ(autre.value(QStringLiteral("status")), QStringLiteral("success"));
  EXPECT_TRUE(autre.value(QStringLiteral("reglages")).toObject().isEmpty());
  const QJsonObject sansCompte = refs(QString());
  EXPECT_EQ(sansCompte.value(QStringLiteral("status")), QStringLiteral("error"));
  EXPECT_FALSE(sansCompte.contains(QStringLiteral("reglages")));
}

TEST_F(EnvoisALaMain, UnLotQueLExpediteurNePeutClasserNeLaisseRien) {
  const struct {
    const char* cas;
    QString idmLigne;
    QString idSucLigne;
    QString expediteur;
  } cas[] = {
      {"ligne d'une autre entreprise", QStringLiteral("999"), _idSuc, _idm},
      {"succursale que l'entreprise n'a pas", _idm, QStringLiteral("999"), _idm},
      {"aucun compte", _idm, _idSuc, QString()},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    const QJsonObject r =
        envoyerALaMain({vente("OK1", _idm, _idSuc), vente("X1", c.idmLigne, c.idSucLigne)}, c.expediteur);
    EXPECT_EQ(r.value(QStringLiteral("status")), QStringLiteral("error"));
    EXPECT_FALSE(r.value(QStringLiteral("message")).toString().isEmpty());
    EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes")), 0);
  }
}

TEST_F(EnvoisALaMain, UneLigneNeChangeJamaisDEntreprise) {
  envoyerALaMain({vente("V1", _idm, _idSuc)}, _idm);
  const QString autre = QStringLiteral("B9");
  QJsonObject pirate = vente("V1", autre, QString(), 99);
  pirate.insert(QStringLiteral("produit"), QStringLiteral("PIRATE"));

  const QJsonObject main = envoyerALaMain({pirate}, autre);
  EXPECT_EQ(main.value(QStringLiteral("status")), QStringLiteral("error"));
  EXPECT_EQ(main.value(QStringLiteral("message")), QStringLiteral("Ligne d'une autre entreprise"));

  pirate.insert(QStringLiteral("_lid"), 7);
  const QJsonObject pousse =
      pousser(QString::fromUtf8(QJsonDocument(QJsonArray{pirate}).toJson()), autre, QString());
  EXPECT_TRUE(pousse.value(QStringLiteral("acked")).toArray().isEmpty());
  EXPECT_EQ(
      pousse.value(QStringLiteral("rejected")).toArray().at(0).toObject().value(QStringLiteral("reason")),
      QStringLiteral("Ligne d'une autre entreprise"));

  EXPECT_EQ(qteGardee(QStringLiteral("V1")), 1);
  EXPECT_EQ(ventesTirees(), QStringList{QStringLiteral("1@V1")});
  // Nor does the firm's own copy sent again replace what is held: changes come by the push.
  envoyerALaMain({vente("V1", _idm, _idSuc, 2)}, _idm);
  EXPECT_EQ(qteGardee(QStringLiteral("V1")), 1);
}

// Both routes take a row only when the devices could pull it, and answer for what they stored.
TEST_F(EnvoisALaMain, LesDeuxRoutesNeGardentQueLesLignesSaines) {
  const QString tete =
      QStringLiteral(R"({"barcode":"111","idm":"%1","id_suc":"%2","date_operation":"2025-06-02 09:00:00",)")
          .arg(_idm, _idSuc);
  const char* membres[] = {R"("qte":-5)",       R"("pv":-100)",   R"("qte":"nan")",   R"("qte":"inf")",
                           R"("tot_pv":1e400)", R"("qte":"abc")", R"("qte":{"a":1})", R"("pa":true)",
                           R"("x y":1)",        R"("qte":1e15)"};
  int n = 0;
  for (const char* membre : membres) {
    SCOPED_TRACE(membre);
    ++n;
    const QString bon = QStringLiteral("G%1").arg(n), mauvais = QStringLiteral("X%1").arg(n);
    const QString lot = QStringLiteral("[%1\"iu\":\"%2\",\"qte\":1},%1\"iu\":\"%3\",%4}]")
                            .arg(tete, bon, mauvais, QString::fromUtf8(membre));
    const QJsonObject main = envoyerTexteALaMain(lot, _idm);
    EXPECT_FALSE(qteGardee(mauvais).has_value());
    if (qteGardee(bon)) {
      EXPECT_EQ(main.value(QStringLiteral("message")), QStringLiteral("1 lignes recues"));
      EXPECT_EQ(main.value(QStringLiteral("rejected")).toArray().size(), 1);
    } else {
      EXPECT_EQ(main.value(QStringLiteral("status")), QStringLiteral("error"));  // unreadable as a whole
    }

    const QString poussee =
        QStringLiteral("[%1\"iu\":\"P%2\",\"_lid\":1,\"qte\":1},%1\"iu\":\"Q%2\",\"_lid\":2,%3}]")
            .arg(tete, QString::number(n), QString::fromUtf8(membre));
    const QJsonObject r = pousser(poussee, _idm, _idSuc);
    EXPECT_EQ(r.value(QStringLiteral("acked")).toArray(), QJsonArray{1});
    const QJsonObject rejet = r.value(QStringLiteral("rejected")).toArray().at(0).toObject();
    EXPECT_EQ(rejet.value(QStringLiteral("_lid")), 2);
    EXPECT_FALSE(rejet.value(QStringLiteral("reason")).toString().isEmpty());
    EXPECT_FALSE(qteGardee(QStringLiteral("Q%1").arg(n)).has_value());
  }

  // Nothing stored is no success: rows with no key at all, entries that are no rows.
  const int avant = auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes"));
  QJsonObject sansCle = vente(QString(), _idm, _idSuc);
  sansCle.remove(QStringLiteral("id"));
  for (const QString& lot : {QString::fromUtf8(QJsonDocument(QJsonArray{sansCle, sansCle}).toJson()),
                             QStringLiteral(R"([1, "a", null, [], true])")}) {
    SCOPED_TRACE(lot.toStdString());
    const QJsonObject r = envoyerTexteALaMain(lot, _idm);
    EXPECT_EQ(r.value(QStringLiteral("status")), QStringLiteral("error"));
    EXPECT_FALSE(r.value(QStringLiteral("message")).toString().isEmpty());
  }
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes")), avant);
}

// A product this device has never seen comes with the sale lines already made of it elsewhere:
// its stock is the one those lines and movements left, a credit sale included.
class PullProduitNouveau : public PullTest {};

TEST_F(PullProduitNouveau, LeStockDUnProduitNouveauSuitLesLignesDejaFaites) {
  deposer(QStringLiteral("produits"),
          {produitA("555", 100, {{"_base", 100}}), produitA("556", 30, {{"_base", 30}}),
           produitA("557", 12, {{"_base", 12}}), produitA("558", 7)});
  deposer(QStringLiteral("ventes"),
          {venteA("VC1", "555", 2, {{"status", "5"}}), venteA("VA1", "556", 4, {{"status", "1"}}),
           venteA("VS1", "556", 1, {{"nature", "Service"}}), venteA("V1", "557", 1), venteA("V2", "558", 3)});
  deposer(QStringLiteral("entre_sorties"),
          {mouvementA("E1", "557", "Entree", 5), mouvementA("E2", "557", "Avarie", 2)});
  pull(true);
  struct {
    const char* barcode;
    double stock;
  } const attendus[] = {
      {"555", 98},  // on credit
      {"556", 30},  // cancelled, and a service
      {"557", 14},  // sold, entered, damaged
      {"558", 7},   // no balance sent: the server's figure as held
  };
  for (const auto& a : attendus)
    EXPECT_DOUBLE_EQ(qteProduit(QString::fromLatin1(a.barcode)), a.stock) << a.barcode;
}

}  // namespace
