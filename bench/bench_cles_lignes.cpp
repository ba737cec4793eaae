// The merge key the write layer gives each synchronised row written without one. Goals: a bulk insert
// of 100,000 rows into a synchronised table, keys given by the layer, within 5 % of the same insert
// with keys made beforehand; and the key trigger standing by within 5 % of the same insert under a
// bare writing row trigger. Against the table without any trigger (printed) no row trigger can come
// near: SQLite runs a row trigger as a sub-program for every row, its WHEN inside it, and a trigger
// that writes makes each INSERT keep a statement journal (the table's NOT NULL columns may abort
// it); on a light row of seven columns that alone doubles or triples the insert, whatever the
// trigger checks.
//   ./build-bench/bench/bench_cles_lignes
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "core/cle_ligne.h"
#include "core/connexion_sqlite.h"
#include "core/iu_util.h"
#include "mesure_bench.h"

namespace {
constexpr int kLignesCL = 100000;

double insererCL(ConnexionSqlite& c, const QString& table, const QStringList& colonnes,
                 const QList<QVariantList>& lignes) {
  c.execute(QStringLiteral("DELETE FROM ") + table);
  // Each insert starts on an empty log: a checkpoint of the frames before it fell inside some inserts.
  c.rawQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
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
  QList<QVariantList> sansCle;
  for (int i = 0; i < kLignesCL; ++i)
    sansCle << QVariantList{QStringLiteral("Client %1").arg(i),
                            QStringLiteral("0810%1").arg(100000 + i),
                            QStringLiteral("Avenue %1").arg(i % 300),
                            QStringLiteral("M1"),
                            QStringLiteral("S1"),
                            QStringLiteral("no")};
  // Keys made afresh before each insert that is given them, as the layer makes its own: the same keys
  // again each time, into the index the DELETE had just emptied of them, went in at another cost.
  const auto avecCles = [&sansCle] {
    QList<QVariantList> l;
    l.reserve(sansCle.size());
    for (const QVariantList& v : sansCle) l << (QVariantList(v) << newIu());
    return l;
  };
  // Four ways, each measured eight times, the order turned by one each round so that every way comes
  // at every place of a round as often: what an insert costs depends on the one before it (the pages
  // its DELETE freed), and a way always measured first or after another would carry that.
  const QStringList colonnesAvecCle = QStringList(colonnes) << QStringLiteral("iu");
  const QString table = QStringLiteral("clients");
  const QString cle = cleLigne::nomDeclencheur(table);
  const QString temoin = QStringLiteral("trg_clients_temoin");
  const QString texteTemoin = QStringLiteral(
      "CREATE TRIGGER trg_clients_temoin AFTER INSERT ON clients FOR EACH ROW WHEN NEW.iu IS NULL BEGIN "
      "UPDATE OR IGNORE clients SET iu = iu WHERE rowid = NEW.rowid; END");
  enum Facon { Couche, Plancher, Nu, Sans };
  double ms[4] = {1e18, 1e18, 1e18, 1e18};
  qint64 cles = 0;
  const auto declencheurs = [&](bool avecCle, bool avecTemoin) {
    c.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + cle);
    c.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + temoin);
    if (avecCle) c.execute(cleLigne::texteDeclencheur(table));
    if (avecTemoin) c.execute(texteTemoin);
  };
  const auto mesurer = [&](int f, bool compte) {
    declencheurs(f == Couche || f == Plancher, f == Nu);
    const double t = f == Couche ? insererCL(c, table, colonnes, sansCle)
                                 : insererCL(c, table, colonnesAvecCle, avecCles());
    if (compte) ms[f] = std::min(ms[f], t);
    if (f == Couche)
      cles = c.rawQuery(QStringLiteral("SELECT COUNT(DISTINCT iu) AS n FROM clients"))
                 .first()
                 .value(QStringLiteral("n"))
                 .toLongLong();
  };
  // The first insert into the fresh table takes new pages, every later one reuses freed ones: unmeasured.
  mesurer(Plancher, false);
  for (int tour = 0; tour < 8; ++tour)
    for (int i = 0; i < 4; ++i) mesurer((tour + i) % 4, true);
  declencheurs(true, false);
  const double couche = ms[Couche], plancher = ms[Plancher], nu = ms[Nu], sansDeclencheur = ms[Sans];
  const double surcout = (couche / plancher - 1) * 100;
  const double surcoutDeclencheur = (plancher / nu - 1) * 100;
  std::printf("insertion en bloc de %d lignes synchronisées\n", kLignesCL);
  std::printf("  clés données par la couche : %8.1f ms (%lld clés distinctes)\n", couche, cles);
  std::printf("  clés faites avant : %8.1f ms\n", plancher);
  std::printf("  clés faites avant, sous un déclencheur nu qui écrit : %8.1f ms\n", nu);
  std::printf("  clés faites avant, sans déclencheur : %8.1f ms (tout déclencheur qui écrit : %+.0f %%)\n",
              sansDeclencheur, (nu / sansDeclencheur - 1) * 100);
  std::printf(
      "  surcoût de la clé : %+.1f %%, du déclencheur de clé sur un déclencheur nu : %+.1f %% (but < 5 %% "
      "chacun)\n",
      surcout, surcoutDeclencheur);
  return surcout < 5 && surcoutDeclencheur < 5 && cles == kLignesCL ? 0 : 1;
}
