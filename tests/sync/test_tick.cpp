#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "produits/produit_propagation_service.h"
#include "serveur_essai/endpoint_entretien_stock.h"
#include "support/chemins_essai.h"
#include "sync/dashboard_import_service.h"
#include "sync/journal_pull_service.h"
#include "sync/mirror_service.h"
#include "sync/refs_pull_service.h"
#include "sync/stock_reconciliation_service.h"
#include "sync_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"

namespace {
const QString kCheminImport = QStringLiteral("/meruva/mob/api_dashboard_import.php");
const QString kCheminRefs = QStringLiteral("/meruva/mob/api_refs_sync.php");
const QString kMessageBascule = QStringLiteral(
    "Mode hors ligne activé : vous travaillez sur la copie locale. Réactivez « Dépendre à 100% d'internet » "
    "dans "
    "le profil quand la connexion sera rétablie.");

QDialog* dialogueBascule() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("dialogueBasculeHorsLigne") && w->isVisible())
      return qobject_cast<QDialog*>(w);
  return nullptr;
}

class TickTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    horloge::fixer(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    JournalPullService::instance().reinitialiser();
    RefsPullService::instance().reinitialiser();
    StockReconciliationService::reinitialiser();
    moteur().brancherTick();
    moteur().crochets().viderPropagation = &ProduitPropagationService::vider;
    entretien_essai::configurerCles(serveurEssai(), QStringLiteral("ESSAI-B"), QStringLiteral("ESSAI-C"));
    PreferencesStore::instance().setString(QStringLiteral("cle_recalc_cache_stock"),
                                           QStringLiteral("ESSAI-C"));
  }
  void TearDown() override {
    if (QDialog* d = dialogueBascule()) d->reject();
    Navigateur::setRacine(nullptr);
    _nav.reset();
    // The jobs the ticks started end before the next test's server and database.
    EXPECT_TRUE(attendreQue([] { return !StockReconciliationService::_enCours(); }));
    EXPECT_TRUE(attendreQue([] { return !MirrorService::instance()._occupe(); }));
    epuiserEvenements();
    StockReconciliationService::reinitialiser();
    horloge::reinitialiser();
    SyncTest::TearDown();
  }

  // The order in which the stand-in saw the paths (each path once, at its first request).
  QStringList premieresRequetes() {
    QStringList ordre;
    for (const RequeteHttp& r : serveurEssai().requetesRecues())
      if (!ordre.contains(r.chemin)) ordre << r.chemin;
    return ordre;
  }
  void ecranVisible() {
    _nav = std::make_unique<Navigateur>();
    Navigateur::setRacine(_nav.get());
    _nav->resize(800, 600);
    _nav->push(new QLabel(QStringLiteral("Accueil")));
    _nav->show();
    epuiserEvenements();
  }
  std::unique_ptr<Navigateur> _nav;
};

TEST_F(TickTest, TickLocalPousseDAbordPuisLanceLesTravaux) {
  auto& p = PreferencesStore::instance();
  p.setBool(QStringLiteral("stock_rebase_requis"), true);
  p.setString(QStringLiteral("propagation_produits_attente"),
              QStringLiteral(R"([{"idm":"M1","barcode":"111","suc_origine":"S1","champs":{"pv":600}}])"));
  vente();
  CaptureJournal journal;
  attendre(moteur()._tick());
  ASSERT_TRUE(attendreQue([&] {
    return journal.contient(QStringLiteral("réconciliation stock : ")) &&
           !serveurEssai().requetesRecues(cheminsEssai::kMajProduit).isEmpty() &&
           !serveurEssai().requetesRecues(kCheminRefs).isEmpty();
  })) << journal.lignes().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(journal.contient(QStringLiteral("_tick déclenché · mode=hybride · idm=M1 · idsuc=S1")));
  const QStringList ordre = premieresRequetes();
  ASSERT_GE(ordre.size(), 4);
  EXPECT_EQ(ordre.mid(0, 2), (QStringList{kCheminPingEssai, kCheminPushEssai}));
  EXPECT_TRUE(ordre.contains(kCheminImport));
  EXPECT_EQ(enAttente(), 0);
  EXPECT_FALSE(p.getBool(QStringLiteral("stock_rebase_requis")).value_or(true));
  EXPECT_TRUE(journal.contient(QStringLiteral("réconciliation stock : ") +
                               StockReconciliationService::dernierMessage()));
  EXPECT_FALSE(journal.contient(QStringLiteral("reportée (serveur injoignable)")));
  EXPECT_EQ(p.texte(QStringLiteral("propagation_produits_attente")), QStringLiteral("[]"));
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kMajProduit).first().champ(QStringLiteral("champs")),
            QStringLiteral(R"({"pv":600})"));
}

// Each period of the reception timer asks for the references, even just after another caller's pull:
// the tick's, or its own previous one made late in the period before (a slow journal pull ahead of
// it, a timer a little early). Any other caller within 30 s still shares the last pull.
TEST_F(TickTest, ChaquePeriodeASaReception) {
  const auto requetes = [this] { return serveurEssai().requetesRecues(kCheminRefs).size(); };
  const auto finie = [] { return !RefsPullService::instance().status().isEmpty(); };
  attendre(moteur()._tick());
  ASSERT_TRUE(attendreQue([&] { return requetes() == 1 && finie(); }));
  horloge::avancer(10000);
  attendre(moteur()._reception());
  EXPECT_EQ(requetes(), 2) << "the tick's pull made the reception skip its period";
  horloge::avancer(28000);
  attendre(moteur()._reception());
  EXPECT_EQ(requetes(), 3) << "a period 28 s after the last was skipped";
  horloge::avancer(1000);
  attendre(RefsPullService::instance().pull());
  EXPECT_EQ(requetes(), 3);
}

TEST_F(TickTest, ServeurInjoignableLancePourtantLesReceptions) {
  auto& p = PreferencesStore::instance();
  p.setBool(QStringLiteral("stock_rebase_requis"), true);
  // The probe fails (the pass backs off) and the journal endpoint too, so the reconciliation cannot end.
  serveurEssai().setComportement(kCheminPingEssai, {.statut = 503, .corps = "indisponible"});
  serveurEssai().setComportement(kCheminImport, {.statut = 503, .corps = "indisponible"});
  p.setString(QStringLiteral("propagation_produits_attente"),
              QStringLiteral(R"([{"idm":"M1","barcode":"111","suc_origine":"S1","champs":{"pv":1}},)"
                             R"({"idm":"M1","barcode":"222","suc_origine":"S1","champs":{}},)"
                             R"({"idm":"M1","barcode":"333","suc_origine":"S1","champs":{"pv":3}}])"));
  CaptureJournal journal;
  attendre(moteur()._tick());
  ASSERT_TRUE(attendreQue([&] {
    return journal.contient(QStringLiteral("réconciliation stock : reportée (serveur injoignable)"));
  })) << journal.lignes().join(QLatin1Char('\n')).toStdString();
  ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kCheminRefs).isEmpty(); }));
  EXPECT_TRUE(moteur().finBackoff().isValid());
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminPushEssai).isEmpty());
  EXPECT_FALSE(serveurEssai().requetesRecues(kCheminImport).isEmpty());
  EXPECT_TRUE(p.getBool(QStringLiteral("stock_rebase_requis")).value_or(false));
  // The refused second edit stops the queue: it stays with the one after it.
  ASSERT_TRUE(
      attendreQue([&] { return serveurEssai().requetesRecues(cheminsEssai::kMajProduit).size() == 2; }));
  laisserPasserTempsReel(100);  // a third edit, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(QJsonDocument::fromJson(p.texte(QStringLiteral("propagation_produits_attente")).toUtf8())
                .array()
                .size(),
            2);
}

TEST_F(TickTest, EnLigneSeulementServeurJoignableMiroirEtCache) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  vente();
  CaptureJournal journal;
  attendre(moteur()._tick());
  EXPECT_TRUE(journal.contient(QStringLiteral("_tick déclenché · mode=100% en ligne · idm=M1 · idsuc=S1")));
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kRecalculStock).size(), 1);
  EXPECT_TRUE(
      PreferencesStore::instance().getBool(QStringLiteral("recalc_cache_serveur_v1_M1")).value_or(false));
  ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kCheminImport).isEmpty(); }));
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminPushEssai).isEmpty());
  EXPECT_EQ(dialogueBascule(), nullptr);
}

TEST_F(TickTest, EnLigneSeulementServeurInjoignableOffreLaBascule) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  serveurEssai().setComportement(kCheminPingEssai, {.statut = 503, .corps = "indisponible"});
  // Unreachable for every call: the import badge's count answered would start the push of what waits
  // (the server is back), beside the tick's own pass.
  serveurEssai().setComportement(DashboardImportService::kEndpoint, {.statut = 503, .corps = "indisponible"});

  // No screen shown: nothing offered, nothing stored.
  attendre(moteur()._tick());
  EXPECT_EQ(dialogueBascule(), nullptr);
  EXPECT_FALSE(p.getInt(QStringLiteral("mirror_prompt_ms")).has_value());

  // Offered within 10 minutes of an earlier offer (a former run's): nothing.
  ecranVisible();
  p.setInt(QStringLiteral("mirror_prompt_ms"), horloge::epochMs() - 599000);
  attendre(moteur()._tick());
  EXPECT_EQ(dialogueBascule(), nullptr);

  horloge::avancer(1000);
  attendre(moteur()._tick());
  QDialog* d = dialogueBascule();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(p.getInt(QStringLiteral("mirror_prompt_ms")).value_or(0), horloge::epochMs());
  EXPECT_TRUE(
      d->findChild<QLabel*>(QStringLiteral("texte"))
          ->text()
          .startsWith(QStringLiteral("Le serveur est injoignable pour le moment.\n\nBonne nouvelle")));
  QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("boutonResterEnLigne")), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueBascule() == nullptr; }));
  EXPECT_EQ(p.texte(QStringLiteral("internet_only")), QStringLiteral("oui"));

  // The next tick within 10 minutes offers nothing; after them it offers again.
  horloge::avancer(300000);
  attendre(moteur()._tick());
  EXPECT_EQ(dialogueBascule(), nullptr);
  horloge::avancer(300000);
  attendre(moteur()._tick());
  d = dialogueBascule();
  ASSERT_NE(d, nullptr);
  QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("boutonBasculerHorsLigne")), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueBascule() == nullptr; }));
  EXPECT_EQ(p.texte(QStringLiteral("internet_only")), QStringLiteral("non"));
  EXPECT_EQ(Avis::dernier(), kMessageBascule);

  // Local mode again: the next tick runs a push pass.
  const int passes = moteur().passesLancees();
  CaptureJournal journal;
  attendre(moteur()._tick());
  EXPECT_EQ(moteur().passesLancees(), passes + 1);
  EXPECT_TRUE(journal.contient(QStringLiteral("syncNow: présence internet = NON (serveur injoignable)")));
}

class ReparationTest : public TickTest {
 protected:
  static void produit(const QString& suc, const QString& bc, double qteStockee) {
    inserer(QStringLiteral("produits"), {{"barcode", bc},
                                         {"produit", "P " + bc},
                                         {"qte", qteStockee},
                                         {"pa", 10},
                                         {"pv", 20},
                                         {"idm", "M1"},
                                         {"id_suc", suc},
                                         {"etat", "ok"},
                                         {"status", "0"},
                                         {"nature", "Produit"}});
  }
  static void mouvement(const QString& suc, const QString& bc, const QString& op, double qte,
                        const QString& date, const QVariant& newQte = {}) {
    inserer(QStringLiteral("entre_sorties"), {{"barcode", bc},
                                              {"operation", op},
                                              {"qte", qte},
                                              {"new_qte", newQte},
                                              {"status", "0"},
                                              {"idm", "M1"},
                                              {"id_suc", suc},
                                              {"etat", "ok"},
                                              {"date_operation", date},
                                              {"iu", iuUnique(QStringLiteral("J"))}});
  }
  static void panierFantome(const QString& suc) {
    vente({{QStringLiteral("status"), QStringLiteral("3")},
           {QStringLiteral("id_suc"), suc},
           {QStringLiteral("date_operation"), QStringLiteral("2024-01-02 08:00:00")}});
  }
  // Products of branches "1" and "2" whose stored figures are wrong, a phantom basket in each, and a
  // late opening balance in "2".
  static void deuxSuccursales() {
    produit(QStringLiteral("1"), QStringLiteral("A"), 99);
    mouvement(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Report initial"), 5,
              QStringLiteral("2024-01-01"), 5);
    mouvement(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Entree"), 3,
              QStringLiteral("2024-01-05"));
    produit(QStringLiteral("2"), QStringLiteral("B"), 99);
    mouvement(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Entree"), 4,
              QStringLiteral("2024-01-01"));
    mouvement(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Report initial"), 4,
              QStringLiteral("2024-02-01"), 4);
    panierFantome(QStringLiteral("1"));
    panierFantome(QStringLiteral("2"));
  }
  static double qte(const QString& suc, const QString& bc) {
    const Rows r = base().rawQuery(
        QStringLiteral("SELECT qte FROM produits WHERE id_suc = ? AND barcode = ?"), {suc, bc});
    return r.isEmpty() ? -1 : r.first().value(QStringLiteral("qte")).toDouble();
  }
  QStringList succursalesEntretien() {
    QStringList s;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(cheminsEssai::kMaintenance))
      s << r.champ(QStringLiteral("id_suc"));
    return s;
  }
};

TEST_F(ReparationTest, DeuxSuccursalesPurgeesNettoyeesEtRecalculees) {
  PreferencesStore::instance().setString(QStringLiteral("idsuc"), QStringLiteral("1"));
  deuxSuccursales();
  inserer(QStringLiteral("caisse_change"),
          {{"caissier_iu", "__BANQUE__"}, {"idm", "M1"}, {"id_suc", ""}, {"etat", "ok"}});
  inserer(QStringLiteral("caisse_change"),
          {{"caissier_iu", "C7"}, {"idm", "M1"}, {"id_suc", ""}, {"etat", "ok"}});
  CaptureJournal journal;
  attendre(moteur().reparationDemarrage());
  EXPECT_TRUE(
      journal.contient(QStringLiteral("auto-guérison stock OK · succursales=2 · paniers fantômes purgés=2 · "
                                      "reports posés après coup supprimés=1 · reports négatifs corrigés=0")))
      << journal.lignes().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(qte(QStringLiteral("1"), QStringLiteral("A")), 8);
  EXPECT_EQ(qte(QStringLiteral("2"), QStringLiteral("B")), 4);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE CAST(status AS TEXT) = '3'")), 0);
  EXPECT_EQ(entier(QStringLiteral(
                "SELECT COUNT(*) FROM caisse_change WHERE id_suc = '__BANQUE__' AND etat = 'no'")),
            1);
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM caisse_change WHERE caissier_iu = 'C7' AND id_suc = ''")),
      1);
  EXPECT_TRUE(journal.contient(QStringLiteral(
      "1 ligne(s) de banque rattachée(s) : un id_suc vide les empêchait de monter au serveur")));
  // Nothing was repaired: the daily check asks both branches.
  ASSERT_TRUE(attendreQue([&] { return succursalesEntretien().size() == 2; }));
  EXPECT_EQ(succursalesEntretien(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(ReparationTest, ReportsNegatifsReparesDemandentLEntretienDeLeurSuccursale) {
  PreferencesStore::instance().setString(QStringLiteral("idsuc"), QStringLiteral("1"));
  deuxSuccursales();
  produit(QStringLiteral("2"), QStringLiteral("N"), 0);
  mouvement(QStringLiteral("2"), QStringLiteral("N"), QStringLiteral("Report initial"), -6,
            QStringLiteral("2024-01-01"), 6);
  CaptureJournal journal;
  attendre(moteur().reparationDemarrage());
  EXPECT_TRUE(journal.contient(QStringLiteral("reports négatifs corrigés=1")))
      << journal.lignes().join(QLatin1Char('\n')).toStdString();
  ASSERT_TRUE(attendreQue([&] { return !succursalesEntretien().isEmpty(); }));
  laisserPasserTempsReel(300);  // another branch, were one asked for, would be listed meanwhile
  EXPECT_EQ(succursalesEntretien(), QStringList{QStringLiteral("2")});
}

TEST_F(ReparationTest, RienSurUnAppareilEnLigneOuSansEntreprise) {
  deuxSuccursales();
  struct Cas {
    const char* nom;
    const char* internetOnly;
    const char* idm;
  };
  for (const Cas& c : {Cas{"en ligne seulement", "oui", "M1"}, Cas{"sans entreprise", "non", ""}}) {
    SCOPED_TRACE(c.nom);
    PreferencesStore::instance().setString(QStringLiteral("internet_only"),
                                           QString::fromUtf8(c.internetOnly));
    PreferencesStore::instance().setString(QStringLiteral("idm"), QString::fromUtf8(c.idm));
    CaptureJournal journal;
    attendre(moteur().reparationDemarrage());
    laisserPasserTempsReel(100);  // a line or a request, were one made, would come meanwhile
    EXPECT_TRUE(journal.lignes().isEmpty()) << journal.lignes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(qte(QStringLiteral("1"), QStringLiteral("A")), 99);
    EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kMaintenance).isEmpty());
  }
}

TEST_F(ReparationTest, LaMinuterieDeDemarrageLanceLaReparation) {
  simulerTemps();
  int reparations = 0;
  auto reparer = moteur().crochets().reparationDemarrage;
  moteur().crochets().reparationDemarrage = [&reparations, reparer] {
    ++reparations;
    return reparer();
  };
  deuxSuccursales();
  CaptureJournal journal;
  moteur().start();
  avancerMs(13999);
  EXPECT_EQ(reparations, 0);
  avancerMs(1);
  EXPECT_EQ(reparations, 1) << "14 s after start";
  EXPECT_TRUE(attendreQue([&] { return journal.contient(QStringLiteral("auto-guérison stock OK")); }));
}
}  // namespace
