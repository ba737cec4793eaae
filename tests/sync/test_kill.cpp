// A pass killed at random points must lose nothing and duplicate nothing: the test binary runs
// itself as the child that sends (SyncEnfant), the stand-in server stays in the parent.
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>

#include "core/chemins.h"
#include "support/semis_essai.h"
#include "sync_fixture.h"

namespace {

// A child's start is seconds with the sanitizers, many more while the lots of this test and other
// programs start theirs on a loaded machine: the wait ends as soon as it is ready.
constexpr int kDemarrageEnfantSyncMs = 180000;

constexpr char kVariableEnfant[] = "MERUVA_SYNC_ENFANT";

// The child: sends until nothing is left. Skipped in an ordinary run.
TEST(SyncEnfant, EnvoieJusquAuBout) {
  if (qEnvironmentVariable(kVariableEnfant) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par Kill.* seulement";
  ouvrirEnfant();
  auto& moteur = AutoSyncService::instance();
  for (int i = 0; i < 50; ++i) {
    attendre(moteur.syncNow({.force = true}));
    if (moteur.status().pendingTotal == 0) break;
  }
  EXPECT_EQ(moteur.status().pendingTotal, 0);
}

class Kill : public SyncTest {
 protected:
  // Starts the child on this test's data folder and server; gives once it is about to send.
  void lancerEnfant(QProcess& enfant) {
    ::lancerEnfant(enfant, kVariableEnfant, QStringLiteral("1"), QStringLiteral("SyncEnfant.*"), dossier(),
                   serveurEssai().adresse());
    ASSERT_TRUE(attendreEnfantPret(enfant, kDemarrageEnfantSyncMs));
  }

  static void ecrireDuTravail(int tour) {
    base().transaction([&](Executor& e) {
      for (int i = 0; i < 500; ++i)
        semis(e).rawInsert(
            QStringLiteral(
                "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, status, idm, id_suc, etat, "
                "date_operation, iu) VALUES ('Savon', '111', 1, 500, 500, '0', 'M1', 'S1', 'no', "
                "'2024-03-10 10:00:00', ?)"),
            {iuUnique(QStringLiteral("V"))});
      for (int i = 0; i < 50; ++i)
        semis(e).rawInsert(
            QStringLiteral(
                "INSERT INTO entre_sorties (operation, barcode, qte, status, idm, id_suc, etat, iu) "
                "VALUES ('Entree', '111', 2, '0', 'M1', 'S1', 'no', ?)"),
            {iuUnique(QStringLiteral("E"))});
      // Rows already sent change again: their latest version must win on the server.
      semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET qte = qte + 1, etat = 'no' WHERE id % 7 = ?"),
                         {tour % 7});
    });
  }
};

// Twenty killed passes in four lots of five, each a test on its own data, so that the lots (a child
// start is seconds with the sanitizers) run side by side in separate parts.
class KillLots : public Kill, public ::testing::WithParamInterface<int> {};

TEST_P(KillLots, PasseTueeAuHasardPuisRepriseSansPerteNiDoublon) {
  const quint32 graine = QRandomGenerator::global()->generate();
  SCOPED_TRACE(testing::Message() << "lot " << GetParam() << ", graine " << graine);
  QRandomGenerator alea(graine);
  // A little time on the wire per batch, so that kills land on every step of a pass.
  serveurEssai().setComportement(kCheminPushEssai, {.delaiMs = 10});
  constexpr int kTours = 5;
  int tuees = 0;
  for (int tour = 0; tour < kTours; ++tour) {
    ecrireDuTravail(tour);
    base().close();
    const qsizetype envoyes = lots().size();
    QProcess enfant;
    lancerEnfant(enfant);
    if (HasFatalFailure()) return;
    // Before the first batch, or some way into one of the first three (each pass sends three or more).
    const qsizetype etape = alea.bounded(0, 4);
    if (tuerEnfantA(
            enfant, [&] { return lots().size() >= envoyes + etape; }, int(alea.bounded(0, 15))))
      ++tuees;
    ASSERT_TRUE(enfantTermine(enfant, 30000));
    attendre(base().init());
  }
  EXPECT_GT(tuees, kTours / 2) << "most runs must be cut short to test anything";

  // Restart and one clean run.
  serveurEssai().effacerComportements();
  base().close();
  QProcess enfant;
  lancerEnfant(enfant);
  ASSERT_TRUE(enfantTermine(enfant, 120000));
  EXPECT_EQ(enfant.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(enfant.exitCode(), 0);
  attendre(base().init());

  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE etat <> 'ok'")), 0);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM entre_sorties WHERE etat <> 'ok'")), 0);
  for (const char* table : {"ventes", "entre_sorties"}) {
    const QString t = QString::fromLatin1(table);
    EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), t), entier(QStringLiteral("SELECT COUNT(*) FROM ") + t))
        << table;
  }
  // Every row once, in its latest version.
  QHash<QString, double> qteServeur;
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    for (const Row& r : b.rawQuery(QStringLiteral("SELECT iu, json_extract(donnees, '$.qte') AS qte FROM "
                                                  "auto_sync_lignes WHERE tbl = 'ventes'")))
      qteServeur.insert(r.value(QStringLiteral("iu")).toString(), r.value(QStringLiteral("qte")).toDouble());
  });
  int differentes = 0;
  for (const Row& r : base().rawQuery(QStringLiteral("SELECT iu, qte FROM ventes")))
    differentes += qteServeur.value(r.value(QStringLiteral("iu")).toString(), -1) ==
                           r.value(QStringLiteral("qte")).toDouble()
                       ? 0
                       : 1;
  EXPECT_EQ(differentes, 0);
}

INSTANTIATE_TEST_SUITE_P(Lots, KillLots, ::testing::Range(0, 4));

}  // namespace
