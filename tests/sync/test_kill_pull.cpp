// Pages applied by a device killed at random points must lose nothing and double nothing: the test
// binary runs itself as the pulling device (PullEnfant), the stand-in server stays in the parent.
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>

#include "pull_fixture.h"

namespace {

// A child's start is seconds with the sanitizers, many more while the lots of this test and other
// programs start theirs on a loaded machine: the wait ends as soon as it is ready.
constexpr int kDemarrageEnfantPullMs = 180000;

constexpr char kVariablePullEnfant[] = "MERUVA_PULL_ENFANT";

// The child: pulls until a run receives nothing. Skipped in an ordinary run.
TEST(PullEnfant, TireJusquAuBout) {
  if (qEnvironmentVariable(kVariablePullEnfant) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par KillPull.* seulement";
  ouvrirEnfant();
  auto& service = JournalPullService::instance();
  for (int i = 0; i < 200; ++i) {
    attendre(service.pullDelta(true));
    if (service.status().contains(QStringLiteral(": 0 vente(s), 0 mouvement(s), 0 produit(s)"))) break;
  }
  EXPECT_TRUE(service.status().contains(QStringLiteral(": 0 vente(s), 0 mouvement(s)")))
      << service.status().toStdString();
}

class KillPull : public PullTest {
 protected:
  void lancerEnfant(QProcess& enfant) {
    ::lancerEnfant(enfant, kVariablePullEnfant, QStringLiteral("1"), QStringLiteral("PullEnfant.*"),
                   dossier(), serveurEssai().adresse());
    ASSERT_TRUE(attendreEnfantPret(enfant, kDemarrageEnfantPullMs));
  }

  // What device A sent meanwhile: new sales and movements, and some earlier sales changed.
  void travailDeA(int tour) {
    QList<QJsonObject> ventes;
    QList<QJsonObject> mouvements;
    for (int i = 0; i < 300; ++i)
      ventes << venteA(QStringLiteral("V%1_%2").arg(tour).arg(i), QStringLiteral("%1").arg(1000 + i % 50), 1);
    for (int i = 0; i < 60; ++i)
      mouvements << mouvementA(QStringLiteral("E%1_%2").arg(tour).arg(i),
                               QStringLiteral("%1").arg(1000 + i % 50), QStringLiteral("Entree"), 10);
    if (tour > 0)
      for (int i = 0; i < 30; ++i)
        ventes << venteA(QStringLiteral("V%1_%2").arg(tour - 1).arg(i * 7),
                         QStringLiteral("%1").arg(1000 + i % 50), 2);
    deposer(QStringLiteral("ventes"), ventes);
    deposer(QStringLiteral("entre_sorties"), mouvements);
  }
};

// Twenty killed runs in four lots of five, each a test on its own data, so that the lots (a child
// start is seconds with the sanitizers) run side by side in separate parts.
class KillPullLots : public KillPull, public ::testing::WithParamInterface<int> {};

TEST_P(KillPullLots, PagesTueesAuHasardPuisRepriseSansPerteNiDoublon) {
  const quint32 graine = QRandomGenerator::global()->generate();
  SCOPED_TRACE(testing::Message() << "lot " << GetParam() << ", graine " << graine);
  QRandomGenerator alea(graine);
  pulls_essai::setTaillePage(serveurEssai(), 40);
  for (int i = 0; i < 50; ++i) produitLocal(QStringLiteral("%1").arg(1000 + i), 100);
  constexpr int kTours = 5;
  int tuees = 0;
  for (int tour = 0; tour < kTours; ++tour) {
    travailDeA(tour);
    base().close();
    const qsizetype servies = serveurEssai().requetesRecues().size();
    QProcess enfant;
    lancerEnfant(enfant);
    if (HasFatalFailure()) return;
    // Before the first page, or some way into one of the first eight (each run reads nine or more).
    const qsizetype etape = alea.bounded(0, 8);
    if (tuerEnfantA(
            enfant, [&] { return serveurEssai().requetesRecues().size() >= servies + etape; },
            int(alea.bounded(0, 15))))
      ++tuees;
    ASSERT_TRUE(enfantTermine(enfant, 30000));
    attendre(base().init());
  }
  EXPECT_GT(tuees, kTours / 2) << "most runs must be cut short to test anything";

  base().close();
  QProcess enfant;
  lancerEnfant(enfant);
  ASSERT_TRUE(enfantTermine(enfant, 120000));
  EXPECT_EQ(enfant.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(enfant.exitCode(), 0);
  attendre(base().init());

  for (const char* table : {"ventes", "entre_sorties"}) {
    const QString t = QString::fromLatin1(table);
    QHash<QString, double> serveur;
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      for (const Row& r : b.rawQuery(QStringLiteral("SELECT iu, json_extract(donnees, '$.qte') AS qte FROM "
                                                    "auto_sync_lignes WHERE tbl = ?"),
                                     {t}))
        serveur.insert(r.value(QStringLiteral("iu")).toString(), r.value(QStringLiteral("qte")).toDouble());
    });
    const QString hors = QStringLiteral(" WHERE operation IS NULL OR operation <> 'Report initial'");
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ") + t + hors), serveur.size()) << table;
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(DISTINCT iu) FROM ") + t + hors), serveur.size()) << table;
    int differentes = 0;
    for (const Row& r : base().rawQuery(QStringLiteral("SELECT iu, qte FROM ") + t + hors))
      differentes +=
          serveur.value(r.value(QStringLiteral("iu")).toString(), -1) == r.value("qte").toDouble() ? 0 : 1;
    EXPECT_EQ(differentes, 0) << table << ": every row in its latest version";
  }
  // Product 1000's stock is its journal's: 100 + 2 entries of 10 a round, less its sales.
  const double vendu = entier("SELECT SUM(qte) FROM ventes WHERE barcode = '1000'");
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("1000")), 100 + kTours * 2 * 10 - vendu);
}

INSTANTIATE_TEST_SUITE_P(Lots, KillPullLots, ::testing::Range(0, 4));

}  // namespace
