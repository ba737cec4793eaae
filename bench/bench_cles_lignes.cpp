// The merge key the write layer gives each synchronised row written without one. Goal: a bulk insert of
// 100,000 rows into a synchronised table, keys given by the layer (and its trigger standing by), within
// 5 % of the same insert with keys made beforehand, and of the insert into the table without its key
// trigger (the table as it was).
//   ./build-bench/bench/bench_cles_lignes
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "core/connexion_sqlite.h"
#include "core/iu_util.h"
#include "mesure_bench.h"

namespace {
constexpr int kLignesCL = 100000;

double insererCL(ConnexionSqlite& c, const QString& table, const QStringList& colonnes,
                 const QList<QVariantList>& lignes) {
  c.execute(QStringLiteral("DELETE FROM ") + table);
  const auto t0 = std::chrono::steady_clock::now();
  c.commencer();
  {
    const auto bloc = c.insertionEnBloc(table, colonnes);
    for (const QVariantList& l : lignes) bloc->ajouter(l);
  }
  c.valider();
  return msDepuisBench(t0);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}});
  ConnexionSqlite c;
  c.ouvrir(baseMigreeBench());

  const QStringList colonnes{QStringLiteral("client"), QStringLiteral("tel"),    QStringLiteral("adresse"),
                             QStringLiteral("idm"),    QStringLiteral("id_suc"), QStringLiteral("etat")};
  QList<QVariantList> sansCle, avecCle;
  for (int i = 0; i < kLignesCL; ++i) {
    const QVariantList l{QStringLiteral("Client %1").arg(i),
                         QStringLiteral("0810%1").arg(100000 + i),
                         QStringLiteral("Avenue %1").arg(i % 300),
                         QStringLiteral("M1"),
                         QStringLiteral("S1"),
                         QStringLiteral("no")};
    sansCle << l;
    avecCle << (QVariantList(l) << newIu());
  }
  // The best of three rounds each, taken in turn so that the machine's load falls on both alike.
  const QStringList colonnesAvecCle = QStringList(colonnes) << QStringLiteral("iu");
  double plancher = 1e18, couche = 1e18, sansDeclencheur = 1e18;
  for (int tour = 0; tour < 3; ++tour) {
    plancher = std::min(plancher, insererCL(c, QStringLiteral("clients"), colonnesAvecCle, avecCle));
    couche = std::min(couche, insererCL(c, QStringLiteral("clients"), colonnes, sansCle));
  }
  const qint64 clesDonnees = c.rawQuery(QStringLiteral("SELECT COUNT(DISTINCT iu) AS n FROM clients"))
                                 .first()
                                 .value(QStringLiteral("n"))
                                 .toLongLong();
  c.execute(QStringLiteral("DROP TRIGGER trg_clients_cle"));
  for (int tour = 0; tour < 3; ++tour)
    sansDeclencheur =
        std::min(sansDeclencheur, insererCL(c, QStringLiteral("clients"), colonnesAvecCle, avecCle));
  const qint64 cles = clesDonnees;
  const double surcout = (couche / plancher - 1) * 100;
  const double surcoutDeclencheur = (plancher / sansDeclencheur - 1) * 100;
  std::printf("insertion en bloc de %d lignes synchronisées\n", kLignesCL);
  std::printf("  clés données par la couche : %8.1f ms (%lld clés distinctes)\n", couche, cles);
  std::printf("  clés faites avant : %8.1f ms\n", plancher);
  std::printf("  clés faites avant, sans le déclencheur : %8.1f ms\n", sansDeclencheur);
  std::printf("  surcoût de la clé : %+.1f %%, du déclencheur : %+.1f %% (but < 5 %% chacun)\n", surcout,
              surcoutDeclencheur);
  return surcout < 5 && surcoutDeclencheur < 5 && cles == kLignesCL ? 0 : 1;
}
