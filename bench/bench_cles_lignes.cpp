// The merge key the write layer gives each synchronised row written without one. Goals: a bulk insert
// of 100,000 rows into a synchronised table, keys given by the layer, within 5 % of the same insert
// with keys made beforehand; and the key trigger standing by within 5 % of the same insert under a
// bare writing row trigger. Against the table without any trigger (printed) no row trigger can come
// near: SQLite runs a row trigger as a sub-program for every row, its WHEN inside it, and a trigger
// that writes makes each INSERT keep a statement journal (the table's NOT NULL columns may abort
// it); on a light row of seven columns that alone adds about a quarter, whatever the trigger checks
// (twice or three times as much into a table whose rows were just deleted, the statement journal then
// keeping the freed pages the insert takes again).
// Each insert goes into its own copy of one migrated file (in memory where the system has it), so that
// none inherits the pages, log or cache another left; the ways are taken side by side within a round
// and each goal is the median over the rounds of the ratio within a round: a burst of load on the
// machine then falls on both sides of one ratio, where the best of eight runs of each way moved by a
// third between runs.
//   ./build-bench/bench/bench_cles_lignes [rounds]
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "core/cle_ligne.h"
#include "core/connexion_sqlite.h"
#include "core/iu_util.h"
#include "mesure_bench.h"

namespace bench_cles_lignes {
constexpr int kLignes = 100000;
enum Facon { Couche, Plancher, Nu, Sans, kFacons };

const QString kTable = QStringLiteral("clients");
const QString kTemoin = QStringLiteral(
    "CREATE TRIGGER trg_clients_temoin AFTER INSERT ON clients FOR EACH ROW WHEN NEW.iu IS NULL BEGIN "
    "UPDATE OR IGNORE clients SET iu = iu WHERE rowid = NEW.rowid; END");

// The insert of `lignes` in one transaction into a fresh copy of `modele`, under the way's trigger; its
// ms. `cles` receives the distinct keys the table then holds.
double inserer(const QString& modele, const QString& chemin, Facon f, const QStringList& colonnes,
               const QList<QVariantList>& lignes, qint64& cles) {
  for (const char* suffixe : {"", "-wal", "-shm"}) QFile::remove(chemin + QLatin1String(suffixe));
  if (!QFile::copy(modele, chemin)) throw std::runtime_error("copie du fichier modèle impossible");
  {
    // Read once, so that every insert finds the file in memory alike.
    QFile fichier(chemin);
    if (fichier.open(QIODevice::ReadOnly))
      while (!fichier.read(1 << 20).isEmpty()) {
      }
  }
  ConnexionSqlite c;
  c.ouvrir(chemin);
  const QString cle = cleLigne::nomDeclencheur(kTable);
  c.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + cle);
  if (f == Couche || f == Plancher) c.execute(cleLigne::texteDeclencheur(kTable));
  if (f == Nu) c.execute(kTemoin);
  c.rawQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  const auto t0 = std::chrono::steady_clock::now();
  c.commencer();
  {
    const auto bloc = c.insertionEnBloc(kTable, colonnes);
    for (const QVariantList& l : lignes) bloc->ajouter(l);
  }
  c.valider();
  const double ms = msDepuisBench(t0);
  cles = c.rawQuery(QStringLiteral("SELECT COUNT(DISTINCT iu) AS n FROM clients"))
             .first()
             .value(QStringLiteral("n"))
             .toLongLong();
  c.fermer();
  return ms;
}

// The lower quarter, the median and the upper quarter.
struct Quartiles {
  double bas, mediane, haut;
};
Quartiles quartiles(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 4], medianeBench(v), v[(v.size() * 3) / 4]};
}
}  // namespace bench_cles_lignes

int main(int argc, char** argv) {
  using namespace bench_cles_lignes;
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  // An even count: each order as often. The median is then the upper middle.
  const int tours = argc > 1 ? std::max(2, QByteArray(argv[1]).toInt() + 1) / 2 * 2 : 20;
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}});
  const QString modele = dossier.filePath(QStringLiteral("modele.db"));
  {
    ConnexionSqlite c;
    c.ouvrir(baseMigreeBench());
    c.execute(QStringLiteral("VACUUM INTO '") + modele + QStringLiteral("'"));
    c.fermer();
  }
  // In memory where the system has it: the write-back of one insert's pages, long after it, fell
  // inside the next and moved a ratio by several times the goal.
  QTemporaryDir dossierInsertions(
      (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
      QStringLiteral("/cles_lignes_XXXXXX"));
  const QString chemin = dossierInsertions.filePath(QStringLiteral("insertion.db"));

  const QStringList colonnes{QStringLiteral("client"), QStringLiteral("tel"),    QStringLiteral("adresse"),
                             QStringLiteral("idm"),    QStringLiteral("id_suc"), QStringLiteral("etat")};
  QList<QVariantList> sansCle;
  for (int i = 0; i < kLignes; ++i)
    sansCle << QVariantList{QStringLiteral("Client %1").arg(i),
                            QStringLiteral("0810%1").arg(100000 + i),
                            QStringLiteral("Avenue %1").arg(i % 300),
                            QStringLiteral("M1"),
                            QStringLiteral("S1"),
                            QStringLiteral("no")};
  const QStringList colonnesAvecCle = QStringList(colonnes) << QStringLiteral("iu");
  // Keys made afresh before each insert that is given them, as the layer makes its own when it writes.
  const auto avecCles = [&sansCle] {
    QList<QVariantList> l;
    l.reserve(sansCle.size());
    for (const QVariantList& v : sansCle) l << (QVariantList(v) << newIu());
    return l;
  };
  std::vector<double> ms[kFacons];
  std::vector<double> rapportCle, rapportDeclencheur;
  bool toutesCles = true;
  const auto mesurer = [&](int f) {
    qint64 cles = 0;
    const double t = f == Couche ? inserer(modele, chemin, Couche, colonnes, sansCle, cles)
                                 : inserer(modele, chemin, Facon(f), colonnesAvecCle, avecCles(), cles);
    toutesCles = toutesCles && cles == kLignes;
    ms[f].push_back(t);
  };
  // One way unmeasured first: the process's first insert also brings SQLite's and the system's caches in.
  mesurer(Plancher);
  ms[Plancher].clear();
  for (int tour = 0; tour < tours; ++tour) {
    // Each ratio's two ways side by side, in one order then the other: an insert may still pay for
    // the one before it (its files given back to the system), and neither side always comes first.
    for (int i = 0; i < kFacons; ++i) mesurer(tour % 2 == 0 ? i : kFacons - 1 - i);
    rapportCle.push_back(ms[Couche].back() / ms[Plancher].back());
    rapportDeclencheur.push_back(ms[Plancher].back() / ms[Nu].back());
  }
  const auto pourcent = [](double r) { return (r - 1) * 100; };
  std::printf(
      "insertion en bloc de %d lignes synchronisées, %d tours, chaque insertion dans une copie neuve\n",
      kLignes, tours);
  const char* noms[kFacons] = {"clés données par la couche", "clés faites avant",
                               "clés faites avant, sous un déclencheur nu qui écrit",
                               "clés faites avant, sans déclencheur"};
  for (int f = 0; f < kFacons; ++f) {
    const Quartiles q = quartiles(ms[f]);
    std::printf("  %s : médiane %8.1f ms (quartiles %.1f / %.1f)\n", noms[f], q.mediane, q.bas, q.haut);
  }
  std::printf("  tout déclencheur qui écrit : %+.0f %% (médianes)\n",
              pourcent(quartiles(ms[Nu]).mediane / quartiles(ms[Sans]).mediane));
  const Quartiles qc = quartiles(rapportCle), qd = quartiles(rapportDeclencheur);
  std::printf("  surcoût de la clé, rapport dans chaque tour : médiane %+.1f %% (quartiles %+.1f / %+.1f)\n",
              pourcent(qc.mediane), pourcent(qc.bas), pourcent(qc.haut));
  std::printf(
      "  surcoût du déclencheur de clé sur un déclencheur nu : médiane %+.1f %% (quartiles %+.1f / %+.1f)\n",
      pourcent(qd.mediane), pourcent(qd.bas), pourcent(qd.haut));
  if (!toutesCles)
    std::printf("ÉCHEC : une insertion par la couche n'a pas donné une clé distincte par ligne\n");
  int code = toutesCles ? 0 : 1;
  horsObjectifBench(pourcent(qc.mediane) >= 5, "surcoût de la clé", code);
  horsObjectifBench(pourcent(qd.mediane) >= 5, "surcoût du déclencheur de clé", code);
  return code;
}
