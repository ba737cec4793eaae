#include "core/fin_processus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <vector>

#include "core/connexion_sqlite.h"
#include "core/envoi_manuel.h"
#include "core/serveur_client_suivi.h"
#include "core/travailleur_base.h"

namespace {
std::vector<std::function<void()>>& arretsFinProcessus() {
  static std::vector<std::function<void()>> arrets;
  return arrets;
}
}  // namespace

void finProcessus::surArret(std::function<void()> arret) { arretsFinProcessus().push_back(std::move(arret)); }

void finProcessus::arreter() {
  const auto arrets = std::move(arretsFinProcessus());
  arretsFinProcessus().clear();
  for (const auto& a : arrets)
    if (a) a();
}

void finProcessus::terminer() {
  arreter();
  const auto calme = [] {
    return serveurClientSuivi::requetesEnCours() == 0 && TravailleurBase::tachesEnAttente() == 0 &&
           envoiManuel::envoisEnCours() == 0;
  };
  // A task that resumes may send a request in turn: stopped at the next round.
  for (int tour = 0; tour < 20 && !calme(); ++tour) {
    serveurClientSuivi::abandonnerTout();
    QElapsedTimer t;
    t.start();
    while (!calme() && t.elapsed() < 500) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(1);
    }
  }
  QCoreApplication::processEvents();
  ConnexionSqlite::arreterPointsDeControle();
}
