#include <QElapsedTimer>
#include <QObject>
#include <QScopeGuard>
#include <memory>

#include "core/horloge.h"
#include "core/taches.h"
#include "support/fixtures.h"

namespace {

// Runs the wait as a started task would, and tells how it ended (-1: not yet).
struct AttenteSuivie {
  int resultat = -1;
  bool surHorloge = false;
  QCoro::Task<> lancer(const QObject* proprietaire, std::chrono::milliseconds duree) {
    bool vivant;
    if (surHorloge)
      vivant = co_await attendreHorlogeTantQueVit(proprietaire, duree);
    else
      vivant = co_await attendreTantQueVit(proprietaire, duree);
    resultat = vivant ? 1 : 0;
  }
};

TEST(Taches, AttenteFinitAvecSonProprietaire) {
  using std::chrono::milliseconds;
  {
    SCOPED_TRACE("délai écoulé");
    QObject proprietaire;
    AttenteSuivie a;
    QElapsedTimer chrono;
    chrono.start();
    auto t = a.lancer(&proprietaire, milliseconds(50));
    EXPECT_EQ(a.resultat, -1);
    EXPECT_TRUE(attendreQue([&] { return a.resultat != -1; }));
    EXPECT_EQ(a.resultat, 1);
    EXPECT_GE(chrono.elapsed(), 45);
  }
  for (bool surHorloge : {false, true}) {
    for (int duree : {60000, -1}) {
      SCOPED_TRACE(duree);
      SCOPED_TRACE(surHorloge);
      // The owner goes mid-wait: the coroutine ends there and then, not at a timer that may never come.
      auto proprietaire = std::make_unique<QObject>();
      AttenteSuivie a{.surHorloge = surHorloge};
      auto t = a.lancer(proprietaire.get(), milliseconds(duree));
      epuiserEvenements();
      EXPECT_EQ(a.resultat, -1);
      proprietaire.reset();
      EXPECT_EQ(a.resultat, 0);
    }
  }
  {
    SCOPED_TRACE("sur l'horloge simulée");
    horloge::simulerDelais(true);
    const auto remise = qScopeGuard([] { horloge::reinitialiser(); });
    QObject proprietaire;
    AttenteSuivie a{.surHorloge = true};
    auto t = a.lancer(&proprietaire, milliseconds(100));
    laisserPasserTempsReel(150);  // real time does not count  // real time does not count
    avancerHorloge(99);
    EXPECT_EQ(a.resultat, -1);
    avancerHorloge(1);
    EXPECT_EQ(a.resultat, 1);
  }
  {
    SCOPED_TRACE("propriétaire absent");
    AttenteSuivie a;
    auto t = a.lancer(nullptr, milliseconds(60000));
    EXPECT_EQ(a.resultat, 0);
  }
}

}  // namespace
