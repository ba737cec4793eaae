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
  laisserPasserTempsReel(150);  // real time does not count  // real time does not count
  EXPECT_TRUE(fins.isEmpty());
  EXPECT_TRUE(a.active());

  horloge::avancer(99);
  epuiserEvenements();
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
  epuiserEvenements();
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
    epuiserEvenements();
  }
  {
    Minuterie m;
    suivre(m, "relancee");
    m.demarrer(10);
    horloge::avancer(10);
    m.demarrer(10);  // so is one started again meanwhile, until its own moment
    epuiserEvenements();
    EXPECT_TRUE(fins.isEmpty());
    horloge::avancer(10);
    epuiserEvenements();
  }
  {
    auto m = std::make_unique<Minuterie>();
    suivre(*m, "detruite");
    m->demarrer(10);
    horloge::avancer(10);
    m.reset();
    epuiserEvenements();
  }
  EXPECT_EQ(fins, QStringList{"relancee"});
}

TEST_F(MinuterieTest, RepeteeRepartDeChaqueFin) {
  horloge::simulerDelais(true);
  Minuterie m;
  m.setRepetee(true);
  suivre(m, "r");
  m.demarrer(100);
  for (int i = 0; i < 3; ++i) {
    horloge::avancer(100);
    epuiserEvenements();
  }
  EXPECT_EQ(fins.size(), 3);
  EXPECT_TRUE(m.active());

  // Far past several periods, in one move or two before the loop runs: one end, the next a period on.
  horloge::avancer(1000);
  horloge::avancer(1000);
  epuiserEvenements();
  EXPECT_EQ(fins.size(), 4);
  horloge::avancer(99);
  epuiserEvenements();
  EXPECT_EQ(fins.size(), 4);
  horloge::avancer(1);
  epuiserEvenements();
  EXPECT_EQ(fins.size(), 5);

  m.arreter();
  horloge::avancer(1000);
  epuiserEvenements();
  EXPECT_EQ(fins.size(), 5);
  EXPECT_FALSE(m.active());

  // Single-shot again: one end only.
  m.setRepetee(false);
  m.demarrer(100);
  horloge::avancer(100);
  epuiserEvenements();
  horloge::avancer(100);
  epuiserEvenements();
  EXPECT_EQ(fins.size(), 6);
  EXPECT_FALSE(m.active());
}

TEST_F(MinuterieTest, TempsReelHorsSimulation) {
  Minuterie m, zero, repetee;
  suivre(m, "reel");
  suivre(zero, "zero");
  suivre(repetee, "repetee");
  m.demarrer(20);
  repetee.setRepetee(true);
  repetee.demarrer(5);
  horloge::simulerDelais(true);
  zero.demarrer(0);  // nothing to wait for: the next turn of the loop, even when simulated
  EXPECT_TRUE(attendreQue([&] { return fins.contains("reel") && fins.count("repetee") >= 2; }));
  repetee.arreter();
  EXPECT_EQ(fins.count("reel"), 1);
  EXPECT_EQ(fins.count("zero"), 1);
}

}  // namespace
