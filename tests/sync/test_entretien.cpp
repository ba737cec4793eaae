#include <QCoreApplication>

#include "serveur_essai/endpoint_entretien_stock.h"
#include "support/chemins_essai.h"
#include "support/semis_essai.h"
#include "sync_fixture.h"

namespace {
const QString kCheminReancrage = QStringLiteral("/meruva/mob/reancrer_baseline.php");
// Keys of this test run only: the stand-in accepts what it was configured with.
const QString kCleBaselineTest = QStringLiteral("ESSAI-CLE-BASELINE-0001");
const QString kCleCacheTest = QStringLiteral("ESSAI-CLE-CACHE-000002");
// Carries both company and branch, as re-anchoring is remembered per branch; the cache flag below
// carries the company alone.
const QString kDrapeauReancrage = QStringLiteral("reancrage_baseline_v2_fait_M1_S1");
const QString kDrapeauCache = QStringLiteral("recalc_cache_serveur_v1_M1");

class EntretienServeurTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    entretien_essai::configurerCles(serveurEssai(), kCleBaselineTest, kCleCacheTest);
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("cle_reancrage_baseline"), kCleBaselineTest);
    p.setString(QStringLiteral("cle_recalc_cache_stock"), kCleCacheTest);
  }
  // The application version and the buildNumber property belong to the whole process, so they
  // would carry over into later tests. Setting an invalid QVariant removes the dynamic property.
  void TearDown() override {
    QCoreApplication::setApplicationVersion(QString());
    qApp->setProperty("buildNumber", QVariant());
    SyncTest::TearDown();
  }

  // n live products of branch S1 with a local baseline, plus a service and a product without one
  // that must never be sent. Written quietly: a push that the writes woke would re-anchor after its
  // pass, beside the test's own re-anchoring.
  static void produitsAvecBaseline(int n) {
    sansAvis([&](Executor& e) {
      for (int i = 0; i < n; ++i) {
        const QString bc = QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'));
        // Every third product, starting with B0000, has a null quantity and the others have their
        // index. Of 950 products, 317 are null (0, 3, ... 948) and 633 are not, which is the count
        // of recreated baselines the journal test expects.
        e.rawInsert(
            QStringLiteral("INSERT INTO produits (produit, barcode, qte, idm, id_suc, nature, status) "
                           "VALUES ('P', ?, ?, 'M1', 'S1', 'Produit', '0')"),
            {bc, i % 3 == 0 ? QVariant() : QVariant(double(i))});
        // The opening row has quantity 1 whatever the product holds, so a test can tell which
        // figure is sent: B0000 goes out with 0, its product quantity, not with 1.
        semis(e).rawInsert(
            QStringLiteral("INSERT INTO entre_sorties (produit, operation, qte, barcode, idm, id_suc, "
                           "status, etat) VALUES ('P', 'Report initial', 1, ?, 'M1', 'S1', '1', 'ok')"),
            {bc});
      }
      // These two are inserted even when n is 0, so the "rien à envoyer" case runs on a table that
      // has products, none of which qualifies: SANS has no opening row and SERV has one but is a
      // service.
      e.rawInsert(
          QStringLiteral("INSERT INTO produits (produit, barcode, qte, idm, id_suc, nature, status) VALUES "
                         "('Sans', 'SANS', 3, 'M1', 'S1', 'Produit', '0'), "
                         "('Serv', 'SERV', 0, 'M1', 'S1', 'Service', '0')"));
      semis(e).rawInsert(QStringLiteral(
          "INSERT INTO entre_sorties (produit, operation, qte, barcode, idm, id_suc, "
          "status, etat) VALUES ('Serv', 'Report initial', 1, 'SERV', 'M1', 'S1', '0', 'ok')"));
      return n;
    });
  }
  // Both tables are emptied together because barcodes restart at B0000 on each seeding; opening
  // rows left from an earlier case would attach to the new products.
  static void viderProduits() {
    sansAvis([](Executor& e) {
      e.rawUpdate(QStringLiteral("DELETE FROM produits"));
      return semis(e).rawUpdate(QStringLiteral("DELETE FROM entre_sorties"));
    });
  }
  // Gives the number of products in each re-anchoring request, in the order received since the
  // last oublierRequetes. A field that is not a JSON array counts as 0.
  QList<int> taillesLots() {
    QList<int> t;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(kCheminReancrage))
      t << int(QJsonDocument::fromJson(r.champ(QStringLiteral("lignes")).toUtf8()).array().size());
    return t;
  }
  // An absent flag reads as false, so a false result covers both "never set" and "removed".
  bool drapeau(const QString& cle) { return PreferencesStore::instance().getBool(cle).value_or(false); }
};

// Runs the same call over three stocks and compares batch sizes, flag and journal line. 950
// products split as 400 + 400 + 150; when the second batch is refused the third is never sent and
// the flag stays unset, so the whole job is due again.
TEST_F(EntretienServeurTest, ReancrageParLotsDe400EtSesRefus) {
  struct Cas {
    const char* nom;
    int produits;
    // Counted from 1, in the order the batches arrive.
    int lotRefuse;  // 0: none
    QList<int> lots;
    bool drapeau;
    const char* ligne;
  };
  const Cas cas[] = {
      {"950 produits",
       950,
       0,
       {400, 400, 150},
       true,
       "ré-ancrage baseline serveur terminé : 633 baseline(s) recréée(s) sur 950 produit(s)"},
      {"second lot refusé",
       950,
       2,
       {400, 400},
       false,
       "ré-ancrage baseline : réponse serveur en erreur → Compte introuvable (retentera)"},
      {"rien à envoyer",
       0,
       0,
       {},
       true,
       "ré-ancrage baseline : rien à envoyer → drapeau posé (ne repassera plus)"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    viderProduits();
    serveurEssai().avecBase(
        [](ConnexionSqlite& b) { b.execute(QStringLiteral("DELETE FROM baselines_essai")); });
    // The first case leaves the flag set, and with it in place the next call would send nothing.
    PreferencesStore::instance().remove(kDrapeauReancrage);
    serveurEssai().oublierRequetes();
    produitsAvecBaseline(c.produits);
    int vus = 0;
    serveurEssai().setIntercepteur([&c, &vus](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.chemin != kCheminReancrage || ++vus != c.lotRefuse) return std::nullopt;
      return ReponseHttp::json(
          QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                      {QStringLiteral("message"), QStringLiteral("Compte introuvable")}});
    });
    CaptureJournal journal;
    attendre(moteur()._reancrerBaselineServeur(nullptr, QStringLiteral("M1"), QStringLiteral("S1")));
    serveurEssai().effacerComportements();
    EXPECT_EQ(taillesLots(), c.lots);
    EXPECT_EQ(drapeau(kDrapeauReancrage), c.drapeau);
    EXPECT_TRUE(journal.contient(QString::fromUtf8(c.ligne)))
        << journal.lignes().join(QLatin1Char('\n')).toStdString();
  }
  // The barcodes and local quantities travel; a null quantity as 0; the key as configured.
  viderProduits();
  // The last case of the table set the flag although it sent nothing, so it has to go before this
  // send.
  PreferencesStore::instance().remove(kDrapeauReancrage);
  produitsAvecBaseline(2);
  attendre(moteur()._reancrerBaselineServeur(nullptr, QStringLiteral("M1"), QStringLiteral("S1")));
  // The last case began with the requests forgotten and sent none, so the first one recorded is
  // the send just above.
  const RequeteHttp envoi = serveurEssai().requetesRecues(kCheminReancrage).value(0);
  EXPECT_EQ(envoi.champ(QStringLiteral("cle")), kCleBaselineTest);
  EXPECT_EQ(envoi.champ(QStringLiteral("id_suc")), QStringLiteral("S1"));
  // Compared as exact text, which also fixes the field order and shows that SANS and SERV were
  // left out.
  EXPECT_EQ(envoi.champ(QStringLiteral("lignes")),
            QStringLiteral(R"([{"barcode":"B0000","stock_client":0},{"barcode":"B0001","stock_client":1}])"));

  // Once the flag is set nothing more goes.
  serveurEssai().oublierRequetes();
  CaptureJournal journal;
  attendre(moteur()._reancrerBaselineServeur(nullptr, QStringLiteral("M1"), QStringLiteral("S1")));
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminReancrage).isEmpty());
  EXPECT_TRUE(journal.contient(
      QStringLiteral("ré-ancrage baseline : déjà fait pour M1/S1 (drapeau posé) → rien à faire")));
}

// Takes three failures in turn without touching the flag between them. Had one of them set it, the
// following calls would stop at "déjà fait" and miss their expected journal line, so the single
// check at the end covers all three.
TEST_F(EntretienServeurTest, ReancrageSansCleOuServeurInjoignableLaisseLeDrapeau) {
  produitsAvecBaseline(3);
  {
    SCOPED_TRACE("mauvaise clé");
    PreferencesStore::instance().setString(QStringLiteral("cle_reancrage_baseline"), QStringLiteral("AUTRE"));
    CaptureJournal journal;
    attendre(moteur()._reancrerBaselineServeur(nullptr, QStringLiteral("M1"), QStringLiteral("S1")));
    EXPECT_TRUE(journal.contient(QStringLiteral("réponse serveur en erreur → Clé invalide (retentera)")));
    // The refused key itself must not be written to the journal.
    EXPECT_FALSE(journal.contient(QStringLiteral("AUTRE")));
  }
  {
    SCOPED_TRACE("clé absente");
    PreferencesStore::instance().remove(QStringLiteral("cle_reancrage_baseline"));
    serveurEssai().oublierRequetes();
    CaptureJournal journal;
    attendre(moteur()._reancrerBaselineServeur(nullptr, QStringLiteral("M1"), QStringLiteral("S1")));
    EXPECT_TRUE(journal.contient(QStringLiteral("ré-ancrage baseline: clé d'autorisation non configurée")));
    EXPECT_TRUE(serveurEssai().requetesRecues(kCheminReancrage).isEmpty());
  }
  {
    SCOPED_TRACE("serveur arrêté");
    // The key is put back so that the call gets as far as the server; without it the engine stops
    // before sending, as in the block above.
    PreferencesStore::instance().setString(QStringLiteral("cle_reancrage_baseline"), kCleBaselineTest);
    serveurEssai().setComportement(kCheminReancrage, {.statut = 503, .corps = "<html>indisponible</html>"});
    CaptureJournal journal;
    attendre(moteur()._reancrerBaselineServeur(nullptr, QStringLiteral("M1"), QStringLiteral("S1")));
    EXPECT_TRUE(journal.contient(
        QStringLiteral("réponse serveur en erreur → <html>indisponible</html> (retentera)")));
  }
  EXPECT_FALSE(drapeau(kDrapeauReancrage));
}

TEST_F(EntretienServeurTest, RealignementDuCacheUneFoisParEntreprise) {
  entretien_essai::definirRealignes(serveurEssai(), 7);
  serveurEssai().setComportement(cheminsEssai::kRecalculStock,
                                 {.statut = 200,
                                  .corps = R"({"status":"error","message":"Clé invalide"})",
                                  .typeContenu = "application/json",
                                  .fois = 1});
  {
    CaptureJournal journal;
    attendre(moteur()._reconcilierCacheServeur(nullptr));
    EXPECT_FALSE(drapeau(kDrapeauCache));
    // A refused realignment stays silent in the journal; the unset flag is what makes the next
    // call try again.
    EXPECT_FALSE(journal.contient(QStringLiteral("cache stock serveur")));
    EXPECT_FALSE(journal.contient(QStringLiteral("réconciliation cache serveur")));
  }
  {
    CaptureJournal journal;
    attendre(moteur()._reconcilierCacheServeur(nullptr));
    EXPECT_TRUE(drapeau(kDrapeauCache));
    EXPECT_TRUE(journal.contient(QStringLiteral("cache stock serveur réaligné : 7 produit(s)")));
    EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kRecalculStock).last().champ(QStringLiteral("cle")),
              kCleCacheTest);
  }
  attendre(moteur()._reconcilierCacheServeur(nullptr));
  // Three calls but two requests: the refused one and the successful one. The third call finds the
  // flag and sends nothing.
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kRecalculStock).size(), 2);
}

// Checks how an answer becomes the returned boolean and the journal line. Counters that are
// missing or null do not fail the request, and missing ones that the line shows print as 0. Only
// an explicit "complet": false makes an accepted answer unfinished; null or absent counts as
// complete.
TEST_F(EntretienServeurTest, DemandeEntretienSelonLaReponse) {
  struct Cas {
    const char* nom;
    QJsonObject script;
    ComportementEssai comportement;
    bool attendu;
    const char* ligne;  // nullptr: no line
  };
  const auto obj = [](const char* json) { return QJsonDocument::fromJson(json).object(); };
  const Cas cas[] = {
      {"rien à faire", {}, {}, true, nullptr},
      {"corrections",
       obj(R"({"reports":2,"lignes":1,"recalcules":4,"ancrages":null,"differents":null})"),
       {},
       true,
       "serveur (succursale S1) : 2 report(s) négatif(s), 0 report(s) posé(s) après coup, 1 ligne(s) en "
       "double, 0 "
       "catégorie(s) en double, 0 fiche(s) produit en double · 0 ligne(s) laissée(s) de côté · 4 produit(s) "
       "recalculé(s)"},
      {"incomplet", obj(R"({"complet":false})"), {}, false, nullptr},
      {"sans complet", obj(R"({"complet":null})"), {}, true, nullptr},
      {"refus",
       obj(R"({"status":"error","message":"Budget épuisé"})"),
       {},
       false,
       "serveur : entretien refusé (Budget épuisé)"},
      {"refus muet", obj(R"({"status":"error"})"), {}, false, "serveur : entretien refusé (?)"},
      {"HTTP 500",
       {},
       {.statut = 500, .corps = "erreur"},
       false,
       "serveur : entretien impossible (HTTP 500) — sera réessayé"},
      {"pas du JSON",
       {},
       {.statut = 200, .corps = "<html>"},
       false,
       "serveur : entretien impossible (réponse"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    entretien_essai::definirReponseEntretien(serveurEssai(), c.script);
    serveurEssai().effacerComportements();
    // A zero status means the case has no transport override, and the scripted answer set above is
    // what the engine receives.
    if (c.comportement.statut) serveurEssai().setComportement(cheminsEssai::kMaintenance, c.comportement);
    CaptureJournal journal;
    EXPECT_EQ(attendre(moteur().demanderEntretienServeur(QStringLiteral("M1"), QStringLiteral("S1"))),
              c.attendu);
    // Cases without a line require that no journal entry starts its text with "serveur" after the
    // closing bracket; the others look for their text anywhere in an entry, so a cut-off
    // expectation such as "(réponse" is enough.
    if (c.ligne)
      EXPECT_TRUE(journal.contient(QString::fromUtf8(c.ligne)))
          << journal.lignes().join(QLatin1Char('\n')).toStdString();
    else
      EXPECT_EQ(journal.compte(QStringLiteral("] serveur")), 0);
  }
  // Posted without any key, as the peer expects.
  const RequeteHttp r = serveurEssai().requetesRecues(cheminsEssai::kMaintenance).first();
  EXPECT_FALSE(r.aChamp(QStringLiteral("cle")));
  EXPECT_EQ(r.champ(QStringLiteral("budget")), QStringLiteral("20"));
}

// Follows the mark that stops a branch being asked twice in a day. Its key holds the build number,
// company and branch, and its value is the day, so a new build or another day makes the branch due
// again.
TEST_F(EntretienServeurTest, EntretienQuotidienParSuccursaleEtParBuild) {
  QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
  qApp->setProperty("buildNumber", QStringLiteral("412"));
  moteur().reinitialiser();
  const QString jour = horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"));
  auto& p = PreferencesStore::instance();
  // Branch 1 is marked as already done today for build 412, so the first call below should pass
  // over it.
  p.setString(QStringLiteral("entretien_serveur_412_2026-10-03b_M1_1"), jour);
  // Reads the branches asked for and then forgets the requests, so each check sees only what was
  // sent since the previous one. Calling it twice for one check would give an empty list the
  // second time.
  const auto demandes = [this] {
    QStringList s;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(cheminsEssai::kMaintenance))
      s << r.champ(QStringLiteral("id_suc"));
    serveurEssai().oublierRequetes();
    return s;
  };

  attendre(moteur()._verifierReportsServeurQuotidien(QStringLiteral("M1"),
                                                     {QStringLiteral("1"), QString(), QStringLiteral("2")}));
  // Of "1", empty and "2", the first is marked for today and the empty branch is skipped, which
  // leaves only 2.
  EXPECT_EQ(demandes(), QStringList{QStringLiteral("2")});
  EXPECT_EQ(p.texte(QStringLiteral("entretien_serveur_412_2026-10-03b_M1_2")), jour);

  // Same day: nothing; an unfinished run is asked again.
  entretien_essai::definirReponseEntretien(serveurEssai(),
                                           QJsonDocument::fromJson(R"({"complet":false})").object());
  // Makes branch 2 due again. The unfinished answer leaves it unmarked, so both calls below ask
  // for it, giving 2 and 2, while branch 1 keeps its mark and is not asked.
  p.remove(QStringLiteral("entretien_serveur_412_2026-10-03b_M1_2"));
  attendre(moteur()._verifierReportsServeurQuotidien(QStringLiteral("M1"),
                                                     {QStringLiteral("1"), QStringLiteral("2")}));
  attendre(moteur()._verifierReportsServeurQuotidien(QStringLiteral("M1"),
                                                     {QStringLiteral("1"), QStringLiteral("2")}));
  EXPECT_EQ(demandes(), (QStringList{QStringLiteral("2"), QStringLiteral("2")}));

  // A new build of the same version asks every branch again the same day.
  entretien_essai::definirReponseEntretien(serveurEssai(), {});
  // No mark exists under 413, so both branches are due although the version is still 1.0.0.
  // reinitialiser follows each change of build number before the engine is called again.
  qApp->setProperty("buildNumber", QStringLiteral("413"));
  moteur().reinitialiser();
  attendre(moteur()._verifierReportsServeurQuotidien(QStringLiteral("M1"),
                                                     {QStringLiteral("1"), QStringLiteral("2")}));
  EXPECT_EQ(demandes(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

  // Without a readable build number the key carries "x".
  qApp->setProperty("buildNumber", QVariant());
  moteur().reinitialiser();
  attendre(moteur()._verifierReportsServeurQuotidien(QStringLiteral("M1"), {QStringLiteral("1")}));
  EXPECT_EQ(p.texte(QStringLiteral("entretien_serveur_x_2026-10-03b_M1_1")), jour);
}

// The answer is read in the charset it declares.
TEST_F(EntretienServeurTest, ReponseLueDansSonJeuDeCaracteres) {
  for (const char* jeu : {"ISO-8859-1", "utf-8"}) {
    SCOPED_TRACE(jeu);
    const QString json = QStringLiteral(R"({"status":"error","message":"Budget épuisé"})");
    // The é of "épuisé" is one byte in ISO-8859-1 and two in UTF-8, so decoding with the wrong
    // charset would alter the message and the journal check would fail.
    const QByteArray corps = QByteArray(jeu) == "utf-8" ? json.toUtf8() : json.toLatin1();
    serveurEssai().setIntercepteur([&](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.chemin != cheminsEssai::kMaintenance) return std::nullopt;
      return ReponseHttp{200, "application/json; charset=" + QByteArray(jeu), corps, {}};
    });
    CaptureJournal journal;
    EXPECT_FALSE(attendre(moteur().demanderEntretienServeur(QStringLiteral("M1"), QStringLiteral("S1"))));
    EXPECT_TRUE(journal.contient(QStringLiteral("serveur : entretien refusé (Budget épuisé)")))
        << journal.lignes().join(QLatin1Char('\n')).toStdString();
  }
  // The interceptor refers to jeu and corps, which end with the loop, so it is removed before
  // anything else can call it.
  serveurEssai().setIntercepteur({});
}

TEST_F(EntretienServeurTest, ReportsNegatifsSignalesParSuccursale) {
  // Branches 2, 1, empty and 2 again should give two requests, 2 then 1: order of first
  // appearance, repeats asked once, the empty branch skipped.
  const Rows repares{{{QStringLiteral("id_suc"), QStringLiteral("2")}},
                     {{QStringLiteral("id_suc"), QStringLiteral("1")}},
                     {{QStringLiteral("id_suc"), QString()}},
                     {{QStringLiteral("id_suc"), QStringLiteral("2")}}};
  // Without a company nothing is sent, even though the rows name branches.
  attendre(moteur().signalerReportsNegatifsAuServeur(QString(), repares));
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kMaintenance).isEmpty());
  attendre(moteur().signalerReportsNegatifsAuServeur(QStringLiteral("M1"), repares));
  QStringList s;
  for (const RequeteHttp& r : serveurEssai().requetesRecues(cheminsEssai::kMaintenance))
    s << r.champ(QStringLiteral("id_suc"));
  EXPECT_EQ(s, (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
}
}  // namespace
