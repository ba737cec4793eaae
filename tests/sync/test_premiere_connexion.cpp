#include <QJsonDocument>
#include <QLabel>

#include "auth/connexion_service.h"
#include "auth/logout_service.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "sync/dashboard_import_service.h"
#include "sync/import_progress_banner.h"
#include "sync/import_surcouche.h"
#include "sync/journal_pull_service.h"
#include "sync/refs_pull_service.h"
#include "ui/navigateur.h"

namespace {

const QString kEmailPoste = QStringLiteral("caisse2@exemple.cd");
const QString kMotDePassePoste = QStringLiteral("secret2");

// A subscriptions firm that has worked for months on its first device; a second device, its data
// folder new, signs in for the first time. The server holds the firm's subscribers and a sale in the
// history the import reads; the first subscriber and the sale are also in what the pulls serve.
class PremiereConnexion : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    ouvrirBasePrete();
    AutoSyncService::instance().reinitialiser();
    JournalPullService::instance().reinitialiser();
    RefsPullService::instance().reinitialiser();
    std::tie(_idm, _idSuc) = serveurEssai().avecBase([](ConnexionSqlite& b) {
      UtilisateurEssai u;
      u.email = kEmailPoste;
      u.motDePasse = kMotDePassePoste;
      u.entreprise = QStringLiteral("Eau Kivu");
      u.secteur = QStringLiteral("SERVICE ABONNEMENT");
      utilisateurs_essai::creerUtilisateur(b, u);
      const Row r = utilisateurs_essai::parEmail(b, u.email).value();
      return std::pair{r.value(QStringLiteral("idm")).toString(),
                       r.value(QStringLiteral("idsuc")).toString()};
    });
    const QJsonObject ruth = abonne("AB1", "Mwamba Ruth");
    import_essai::deposer(serveurEssai(), QStringLiteral("abonnes_service"),
                          {ruth, abonne("AB2", "Kasongo Paul")}, _idm, _idSuc);
    import_essai::deposer(serveurEssai(), QStringLiteral("produits"),
                          {{{"barcode", "111"},
                            {"produit", "Compteur"},
                            {"qte", 3},
                            {"pv", 40},
                            {"pa", 25},
                            {"nature", "Produit"},
                            {"devise", "USD"},
                            {"idm", _idm},
                            {"id_suc", _idSuc},
                            {"status", "0"},
                            {"iu", "P111"}}},
                          _idm, _idSuc);
    const QJsonObject vente{
        {"iu", "V1"},    {"facture", "FAC1"}, {"barcode", "111"}, {"produit", "Compteur"},
        {"qte", 1},      {"pv", 40},          {"pa", 25},         {"devise", "USD"},
        {"status", "0"}, {"idm", _idm},       {"id_suc", _idSuc}, {"date_operation", "2025-03-12 09:00:00"}};
    import_essai::deposer(serveurEssai(), QStringLiteral("ventes"), {vente}, _idm, _idSuc);
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      for (const auto& [table, ligne] : {std::pair{"abonnes_service", ruth}, {"ventes", vente}})
        auto_sync_essai::garder(b, QString::fromLatin1(table), ligne.value(QLatin1String("iu")).toString(),
                                _idm, _idSuc, QVariant(),
                                QString::fromUtf8(QJsonDocument(ligne).toJson(QJsonDocument::Compact)));
    });
    // The device works on its own database; the sign-in hands over to the synchronisation as at start-up.
    PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
    ConnexionService::setApresConnexion(
        [this] { lancerTache(suivreImport(), QStringLiteral("import initial")); });
    surcoucheImport::raccorder();
    _nav.resize(900, 600);
    Navigateur::setRacine(&_nav);
    _nav.push(new QLabel(QStringLiteral("Accueil")));
    _nav.show();
    QObject::connect(&moteur(), &AutoSyncService::importProgressChange, &_contexte, [this] {
      if (const auto& p = moteur().importProgress()) {
        _messages << p->message;
        if (ImportProgressBanner* b = surcoucheImport::bandeau()) _bandeau << b->texte();
      }
    });
  }
  void TearDown() override {
    EXPECT_TRUE(attendreQue([] { return !moteur().importEnCours() && !moteur().passeEnCours(); }, 60000));
    ConnexionService::setApresConnexion({});
    moteur().masquerBadgeImport();
    moteur()._retirerBandeauImport();
    moteur().setImportProgress(std::nullopt);
    moteur().reinitialiser();
    Navigateur::setRacine(nullptr);
    TestServeurEssai::TearDown();
  }

  QJsonObject abonne(const char* iu, const char* nom) const {
    return {
        {"iu", iu},         {"nom", nom},    {"telephone", "0990001122"},    {"devise", "USD"}, {"idm", _idm},
        {"id_suc", _idSuc}, {"status", "0"}, {"date_creation", "2025-01-06"}};
  }
  static AutoSyncService& moteur() { return AutoSyncService::instance(); }
  // What the application plugs after a sign-in, counted so that the test knows when it ended.
  QCoro::Task<> suivreImport() {
    ++_lances;
    co_await moteur().importPremiereConnexion();
    ++_finis;
  }
  static Executor& db() { return *attendre(DatabaseService::instance().database()); }

  // The sign-in screen's path, then whatever it set off in the background.
  void connecter() {
    RetoursConnexion r;
    r.chargement = [](bool) {};
    r.barre = [](const QString& texte, int) { ADD_FAILURE() << texte.toStdString(); };
    r.toast = [](const QString&) {};
    r.reussite = [this] { ++_reussites; };
    attendre(
        ConnexionService::connecterEtAttendre(kEmailPoste, kMotDePassePoste, VarianteLogin::Portrait, r));
    EXPECT_EQ(_lances, _reussites);
    ASSERT_TRUE(attendreQue([this] { return _finis == _lances; }, 120000));
  }
  // What the subscribers register lists.
  QStringList abonnesListes() {
    QStringList l;
    for (const Row& r :
         db().rawQuery(QStringLiteral("SELECT iu FROM abonnes_service WHERE idm = ? AND id_suc = ? "
                                      "AND status = '0' ORDER BY iu"),
                       {_idm, _idSuc}))
      l << r.value(QStringLiteral("iu")).toString();
    return l;
  }
  int ventes() { return db().rawQuery(QStringLiteral("SELECT iu FROM ventes WHERE iu = 'V1'")).size(); }
  bool marquee() {
    return PreferencesStore::instance()
        .valeur(QStringLiteral("import_suc_") + _idm + QStringLiteral("|") + _idSuc)
        .toBool();
  }

  QString _idm;
  QString _idSuc;
  Navigateur _nav;
  QObject _contexte;
  QStringList _messages;
  QStringList _bandeau;
  int _reussites = 0;
  int _lances = 0;
  int _finis = 0;
};

TEST_F(PremiereConnexion, LaPremiereConnexionApporteLesDonneesDeLEntrepriseSansImportManuel) {
  horloge::simulerDelais(true);  // the engine's timers run when the test moves the clock
  connecter();
  EXPECT_EQ(_reussites, 1);
  ASSERT_FALSE(_messages.isEmpty()) << "no import ran at the first sign-in";
  EXPECT_EQ(_messages.first(), QStringLiteral("Préparation…"));
  EXPECT_TRUE(_messages.contains(QStringLiteral("Abonnés service")));
  EXPECT_EQ(_messages.last(), QStringLiteral("Toutes vos données sont bien là."));
  ASSERT_FALSE(_bandeau.isEmpty()) << "the progress is on screen";
  EXPECT_TRUE(_bandeau.filter(QStringLiteral(" · Abonnés service")).size() == 1)
      << _bandeau.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(_bandeau.last().startsWith(QStringLiteral("Données à jour · ")))
      << _bandeau.last().toStdString();
  EXPECT_EQ(abonnesListes(), (QStringList{"AB1", "AB2"}));
  EXPECT_EQ(ventes(), 1);
  EXPECT_TRUE(marquee());
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("import_initial_fait")), _idm);

  // The regular pulls take over, the first one 2 s after the import; what they bring again stays one row.
  avancerHorloge(2000);
  ASSERT_TRUE(attendreQue([] { return moteur().passesLancees() > 0 && !moteur().passeEnCours(); }, 60000));
  EXPECT_EQ(attendre(JournalPullService::instance().pullDelta(true)), QStringList{"111"});
  EXPECT_GE(attendre(RefsPullService::instance().pull()), 1);
  EXPECT_EQ(abonnesListes(), (QStringList{"AB1", "AB2"}));
  EXPECT_EQ(ventes(), 1);

  // Signed out and in again: nothing is downloaded again.
  LogoutService::reinitialiserPreferences(PreferencesStore::instance());
  _messages.clear();
  CaptureJournal journal;
  connecter();
  EXPECT_EQ(_reussites, 2);
  EXPECT_TRUE(_messages.isEmpty()) << _messages.join(QStringLiteral(" | ")).toStdString();
  EXPECT_FALSE(journal.contient(QStringLiteral("LANCEMENT EXPLICITE")));
}

// A first download cut short says so, is not taken for done, and runs again at the next sign-in even
// though the rows it brought make the base look filled.
TEST_F(PremiereConnexion, UnPremierImportInterrompuReprendALaConnexionSuivante) {
  import_essai::echouerPage(serveurEssai(), QStringLiteral("get_ventes"), 1);
  connecter();
  ASSERT_FALSE(_messages.isEmpty()) << "no import ran at the first sign-in";
  EXPECT_EQ(_messages.last(), QStringLiteral("Import incomplet — relancez depuis le badge."));
  EXPECT_FALSE(marquee());
  EXPECT_TRUE(PreferencesStore::instance().texte(QStringLiteral("import_initial_fait")).isEmpty());
  EXPECT_EQ(ventes(), 0);
  ASSERT_EQ(db().rawQuery(QStringLiteral("SELECT 1 FROM produits WHERE idm = ?"), {_idm}).size(), 1);

  LogoutService::reinitialiserPreferences(PreferencesStore::instance());
  _messages.clear();
  connecter();
  ASSERT_FALSE(_messages.isEmpty()) << "retried at the next sign-in";
  EXPECT_EQ(_messages.last(), QStringLiteral("Toutes vos données sont bien là."));
  EXPECT_EQ(ventes(), 1);
  EXPECT_EQ(abonnesListes(), (QStringList{"AB1", "AB2"}));
  EXPECT_TRUE(marquee());
}

// A device that already holds the firm's rows (its first device, signing in again) is not sent into a
// download at sign-in.
TEST_F(PremiereConnexion, UnPosteQuiTientDejaLesDonneesNImportePasALaConnexion) {
  {
    const proprietaires::PorteeEssai essai;
    db().insert(QStringLiteral("clients"), {{"client", "Mbuyi"}, {"idm", _idm}, {"id_suc", _idSuc}});
  }
  connecter();
  EXPECT_TRUE(_messages.isEmpty()) << _messages.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(abonnesListes().isEmpty());
}

}  // namespace
