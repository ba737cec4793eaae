// Units of measure: importing 1,000 units from the stand-in server on loopback into a firm that
// already has half of them (goal under 2 s), beside the bare round trip of the same "sync" request.
// Exits non-zero when the goal is missed.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "produits/gestion_unite_mesure_screen.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kUnitesBench = 1000;
constexpr double kObjectifImportMs = 2000;

template <typename F>
void attendreBench(F&& condition) {
  while (!condition()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}
}  // namespace

int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::Offscreen);
  QApplication app(argc, argv);
  silencerJournalBench();
  DonneesServeurBench banc({{"idm", "M1"}}, true);
  {
    ConnexionSqlite base;
    base.ouvrir(baseMigreeBench());
    for (int i = 0; i < kUnitesBench; i += 2)
      base.execute(
          QStringLiteral("INSERT INTO unite_mesure (unite, contenant, idm, status) VALUES (?, '', 'M1', 0)"),
          {QStringLiteral("U%1").arg(i)});
  }
  banc.serveur.avecBase([](ConnexionSqlite& b) {
    b.commencer();
    for (int i = 0; i < kUnitesBench; ++i)
      b.execute(
          QStringLiteral(
              "INSERT INTO unites_essai (idm, unite, contenant, status) VALUES ('M1', ?, 'Cartons', ?)"),
          {QStringLiteral("U%1").arg(i), i % 10 == 0 ? 1 : 0});
    b.valider();
  });

  GestionUniteMesureScreen ecran;
  ecran.resize(600, 700);
  ecran.show();
  attendreBench([&] { return ecran.pret(); });

  QElapsedTimer t;
  t.start();
  bool finAller = false;
  const ChampsFormulaire champsSync{{QStringLiteral("action"), QStringLiteral("sync")},
                                    {QStringLiteral("idm"), QStringLiteral("M1")}};
  auto aller = [](ChampsFormulaire champs, bool& fin) -> QCoro::Task<> {
    co_await ServeurClient::instance().postFormulaire(QStringLiteral("/meruva/mob/api_unites.php"), champs,
                                                      15000);
    fin = true;
  };
  lancerTache(aller(champsSync, finAller), QStringLiteral("aller-retour"));
  attendreBench([&] { return finAller; });
  const double allerRetour = double(t.nsecsElapsed()) / 1e6;

  t.restart();
  lancerTache(ecran._importerUnites(), QStringLiteral("import"));
  attendreBench([&] { return !ecran.occupe(); });
  const double import = double(t.nsecsElapsed()) / 1e6;
  const int vivantes = ecran.compte();

  std::printf(
      "Import de %d unités du serveur : %.1f ms (objectif < %.0f ms ; aller-retour nu de la même "
      "requête : %.1f ms) ; %d unités vivantes ensuite\n",
      kUnitesBench, import, kObjectifImportMs, allerRetour, vivantes);
  banc.serveur.arreter();
  return import < kObjectifImportMs && vivantes == kUnitesBench * 9 / 10 ? 0 : 1;
}
