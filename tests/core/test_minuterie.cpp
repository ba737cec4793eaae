#include <QCoreApplication>
#include <QStringList>

#include "core/horloge.h"
#include "core/minuterie.h"
#include "support/fixtures.h"

namespace {

class MinuterieTest : public ::testing::Test {
 protected:
  void SetUp() override { horloge::reinitialiser(); }
  void TearDown() override { horloge::reinitialiser(); }
  // Names each timer's ends in the order they came.
  void suivre(Minuterie& m, const QString& nom) {
    QObject::connect(&m, &Minuterie::ecoulee, [this, nom] { fins << nom; });
  }
  QStringList fins;
};

TEST_F(MinuterieTest, TempsSimuleSeulementQuandLHorlogeAvance) {
  horloge::simulerDelais(true);
  Minuterie a, b;
  suivre(a, "a");
  suivre(b, "b");
  b.demarrer(300);
  a.demarrer(100);
  pomper(150);  // real time does not count
  EXPECT_TRUE(fins.isEmpty());
  EXPECT_TRUE(a.active());

  horloge::avancer(99);
  pomper(10);
  EXPECT_TRUE(fins.isEmpty());
  horloge::avancer(1);
  EXPECT_TRUE(fins.isEmpty());  // ends from the event loop, not inside avancer
  QCoreApplication::processEvents();
  EXPECT_EQ(fins, QStringList{"a"});
  EXPECT_FALSE(a.active());

  // Starting again counts from now; one move past both ends them earliest first, once each.
  b.redemarrer();
  a.demarrer(50);
  horloge::avancer(1000);
  horloge::avancer(1000);
  pomper(10);
  EXPECT_EQ(fins, (QStringList{"a", "a", "b"}));
}

TEST_F(MinuterieTest, ArretApresLEcheanceAvantLaBoucle) {
  horloge::simulerDelais(true);
  {
    Minuterie m;
    suivre(m, "arretee");
    m.demarrer(10);
    horloge::avancer(10);
    m.arreter();  // the end already queued is dropped
    pomper(10);
  }
  {
    Minuterie m;
    suivre(m, "relancee");
    m.demarrer(10);
    horloge::avancer(10);
    m.demarrer(10);  // so is one started again meanwhile, until its own moment
    pomper(10);
    EXPECT_TRUE(fins.isEmpty());
    horloge::avancer(10);
    pomper(10);
  }
  {
    auto m = std::make_unique<Minuterie>();
    suivre(*m, "detruite");
    m->demarrer(10);
    horloge::avancer(10);
    m.reset();
    pomper(10);
  }
  EXPECT_EQ(fins, QStringList{"relancee"});
}

TEST_F(MinuterieTest, TempsReelHorsSimulation) {
  Minuterie m, zero;
  suivre(m, "reel");
  suivre(zero, "zero");
  m.demarrer(20);
  horloge::simulerDelais(true);
  zero.demarrer(0);  // nothing to wait for: the next turn of the loop, even when simulated
  EXPECT_TRUE(attendreQue([&] { return fins.size() == 2; }, 5000));
  fins.sort();
  EXPECT_EQ(fins, (QStringList{"reel", "zero"}));
}

}  // namespace
