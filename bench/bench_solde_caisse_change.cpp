// The exchange cash balances page on a large firm: 300,000 ledger rows over 10 branches, 40 holders
// and the bank, 20,000 of them in the last month. Times the balance rows (goal 300 ms), a full load
// with the treasury levels of the 10 branches (1 s), the month's cash report gathered (500 ms) and
// laid out as a PDF (5 s), and an import of 50,000 server rows merged in one transaction (5 s), each
// beside the bare statements through sqlite3; the import also beside the same merge by bare sqlite3
// (known keys, updates, inserts, commit) and what the holders' index adds to it. Checks the balances
// and the report's figures against a sum made here in whole ten-thousandths. Exits non-zero when a
// goal is missed or a figure differs.
#include <sqlite3.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <random>
#include <string>
#include <unordered_set>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/change/rapport_solde_caisse.h"
#include "secteurs/change/solde_caisse_change.h"
#include "sql_nu_bench.h"

namespace {
constexpr int kLignesSCB = 300000;
constexpr int kMoisSCB = 20000;
constexpr int kDetenteursSCB = 40;
constexpr int kImportSCB = 50000;
const char* const kDevisesSCB[] = {"USD", "FC", "EURO"};

struct ReferenceSCB {
  // Exact sums in ten-thousandths of a unit (every amount has at most two decimals).
  QMap<QString, qint64> soldes;  // holder|branch|currency
  QMap<QString, qint64> mois;    // currency -> entries minus exits of the month, all holders
  QMap<QString, qint64> ouverture;
};

QByteArray succursaleSCB(int d) { return "S" + QByteArray::number(d / 4); }
QByteArray detenteurSCB(int d) { return "caisse" + QByteArray::number(d) + "@exemple.cd"; }

ReferenceSCB remplirSCB(const QString& chemin, const QDate& aujourdhui) {
  ReferenceSCB ref;
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  std::mt19937 alea(7);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO caisse_change (iu, idm, id_suc, caissier_iu, caissier_nom, devise, sens, montant, "
      "type, libelle, date_operation, heure, user, status) VALUES (?, 'M1', ?, ?, ?, ?, ?, ?, "
      "'CHANGE_IN', 'Essai', ?, '10:00:00', 'bench', ?)",
      -1, &st, nullptr);
  const QDate debutMois = aujourdhui.addDays(-29);
  for (int i = 0; i < kLignesSCB; ++i) {
    const bool banque = i % 20 == 0;
    const int d = int(alea() % kDetenteursSCB);
    const QByteArray iu = "CC" + QByteArray::number(i);
    const QByteArray suc = banque ? QByteArray("__BANQUE__") : succursaleSCB(d);
    const QByteArray caissier = banque ? QByteArray("__BANQUE__") : detenteurSCB(d);
    const QByteArray nom = banque ? QByteArray("Banque") : "Caissier " + QByteArray::number(d);
    // The last 20,000 rows fall in the month, the others before it.
    const int recul = i >= kLignesSCB - kMoisSCB ? int(alea() % 30) : 30 + int(alea() % 700);
    const QByteArray jour = aujourdhui.addDays(-recul).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const char* devise = kDevisesSCB[alea() % 3];
    const bool sortie = alea() % 3 == 0;
    const qint64 centimes = 1 + qint64(alea() % 100000);
    const bool vivant = alea() % 25 != 0;
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, suc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, caissier.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, devise, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, sortie ? "sortie" : "entree", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 7, double(centimes) / 100);
    sqlite3_bind_text(st, 8, jour.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 9, vivant ? "0" : "1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
    if (!vivant) continue;
    const qint64 signe = (sortie ? -1 : 1) * centimes * 100;
    if (!banque) ref.soldes[QString::fromLatin1(caissier + '|' + suc + '|' + devise)] += signe;
    const QDate quand = aujourdhui.addDays(-recul);
    (quand >= debutMois ? ref.mois : ref.ouverture)[QString::fromLatin1(devise)] += signe;
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  exec(db, "ANALYZE");
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
  return ref;
}

// The same cells drawn by a bare QPdfWriter, one text per cell, 60 rows a page.
double pdfNuSCB(const Rows& mouvements) {
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setPageSize(QPageSize(QPageSize::A4));
  w.setPageOrientation(QPageLayout::Landscape);
  w.setResolution(72);
  QPainter p(&w);
  QFont f = p.font();
  f.setPointSizeF(8);
  p.setFont(f);
  int ligne = 0;
  for (const Row& r : mouvements) {
    if (ligne == 60) {
      w.newPage();
      ligne = 0;
    }
    const double y = 30 + ligne++ * 9;
    const char* const colonnes[] = {"date_operation", "heure",  "caissier_nom", "libelle",
                                    "type",           "devise", "montant"};
    double x = 24;
    for (const char* c : colonnes) {
      p.drawText(QPointF(x, y), r.value(QString::fromLatin1(c)).toString());
      x += 110;
    }
  }
  p.end();
  return msDepuisBench(t0);
}

// The import's merge by bare sqlite3 on the application connection's settings, committed: the
// firm's keys read, the known rows' status set, the others inserted under the prefix `nouveaux`.
struct DureeSCB {
  double totale, validation;
};

DureeSCB fusionNueSCB(const QString& chemin, const QByteArray& jour, const char* nouveaux) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // From an empty log, as the import started: a schema change just made is not checkpointed in the run.
  exec(db, "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536; PRAGMA wal_checkpoint(TRUNCATE)");
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  std::unordered_set<std::string> connus;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT iu FROM caisse_change WHERE idm = 'M1'", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    connus.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
  sqlite3_finalize(st);
  sqlite3_stmt* maj = nullptr;
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(
      db, "UPDATE caisse_change SET status = '0' WHERE idm = 'M1' AND iu = ? AND status IS NOT '0'", -1, &maj,
      nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT OR REPLACE INTO caisse_change (iu, idm, id_suc, caissier_iu, devise, sens, "
                     "montant, type, date_operation, status, etat) VALUES (?, 'M1', 'S1', "
                     "'caisse4@exemple.cd', 'USD', 'entree', '12.5', 'DEPOT', ?, '0', 'ok')",
                     -1, &ins, nullptr);
  for (int i = 0; i < kImportSCB; ++i) {
    const std::string iu = (i % 5 == 0 ? "CC" : nouveaux) + std::to_string(i);
    sqlite3_stmt* s = connus.count(iu) ? maj : ins;
    sqlite3_bind_text(s, 1, iu.c_str(), int(iu.size()), SQLITE_TRANSIENT);
    if (s == ins) sqlite3_bind_text(s, 2, jour.constData(), int(jour.size()), SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(maj);
  sqlite3_finalize(ins);
  const double travail = msDepuisBench(t0);
  exec(db, "COMMIT");
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return {ms, ms - travail};
}

void ligneSCB(const char* nom, double ms, double nu, double seuil, bool& echec) {
  std::printf("%-44s : %9.1f ms (nu %8.1f ms, objectif < %.0f ms)%s\n", nom, ms, nu, seuil,
              ms >= seuil ? "  ÉCHEC" : "");
  if (ms >= seuil) echec = true;
}

QCoro::Task<> mesurerSCB(int& code, ReferenceSCB ref, QDate aujourdhui) {
  co_await DatabaseService::instance().database();
  bool echec = false, faux = false;
  sqlite3* brut = nullptr;
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &brut);
  ContexteSoldeCaisse ctx = ContexteSoldeCaisse::lire();
  DatabaseService::instance().execute(QStringLiteral("ANALYZE"));

  auto t0 = std::chrono::steady_clock::now();
  const Rows soldes = co_await SoldeCaisseChange::chargerSoldes(ctx);
  const double tSoldes = msDepuisBench(t0);
  const double nuSoldes = nuSqlBench(brut,
                                     "SELECT id_suc, caissier_iu, caissier_nom, devise, COALESCE(SUM(CASE "
                                     "WHEN sens = 'entree' THEN montant END), "
                                     "0) - COALESCE(SUM(CASE WHEN sens = 'sortie' THEN montant END), 0) FROM "
                                     "caisse_change WHERE status = '0' AND "
                                     "idm = ? AND COALESCE(caissier_iu, '') <> ? GROUP BY id_suc, "
                                     "caissier_iu, caissier_nom, devise ORDER BY "
                                     "id_suc, caissier_nom, devise",
                                     {"M1", "__BANQUE__"});
  ligneSCB("Soldes par caissier (_loadSoldes)", tSoldes, nuSoldes, 300, echec);
  for (const Row& r : soldes) {
    const QString cle = r.value(QStringLiteral("caissier_iu")).toString() + QLatin1Char('|') +
                        r.value(QStringLiteral("id_suc")).toString() + QLatin1Char('|') +
                        r.value(QStringLiteral("devise")).toString();
    // Compared at the cent, as the page shows them.
    if (montants::centimes(r.value(QStringLiteral("solde")).toDouble()) !=
        montants::centimes(double(ref.soldes.value(cle)) / 10000))
      faux = true;
  }
  if (soldes.size() != kDetenteursSCB * 3) faux = true;

  QStringList succursales;
  for (int i = 0; i < 10; ++i) succursales << QStringLiteral("S%1").arg(i);
  t0 = std::chrono::steady_clock::now();
  co_await SoldeCaisseChange::chargerSoldes(ctx);
  const NiveauxCaisse n = co_await SoldeCaisseChange::chargerNiveaux(ctx, succursales);
  const double tLoad = msDepuisBench(t0);
  double nuLoad = nuSoldes;
  for (int i = 0; i < 10; ++i)
    nuLoad += nuSqlBench(
        brut,
        "SELECT devise, sens, SUM(montant) FROM caisse_change WHERE idm = ? AND (status IS NULL OR "
        "status <> '1') AND id_suc = ? AND caissier_iu IS NOT ? GROUP BY devise, sens",
        {"M1", "S" + QByteArray::number(i), "__BANQUE__"});
  ligneSCB("Chargement complet, niveaux de 10 agences", tLoad, nuLoad, 1000, echec);
  if (n.agences.size() != 10) faux = true;

  const QString debut = aujourdhui.addDays(-29).toString(QStringLiteral("yyyy-MM-dd"));
  const QString fin = aujourdhui.toString(QStringLiteral("yyyy-MM-dd"));
  t0 = std::chrono::steady_clock::now();
  const DonneesRapportCaisse d = co_await SoldeCaisseChange::chargerRapport(ctx, {}, debut, fin, {});
  const double tRapport = msDepuisBench(t0);
  const QByteArray deb = debut.toLatin1(), fi = fin.toLatin1();
  const double nuRapport =
      nuSqlBench(
          brut,
          "SELECT devise, SUM(CASE WHEN sens = 'entree' THEN montant END) FROM caisse_change WHERE status = "
          "'0' AND idm = ? AND date_operation < ? GROUP BY devise",
          {"M1", deb}) +
      nuSqlBench(brut,
                 "SELECT iu, date_operation, heure, caissier_nom, libelle, type, devise, sens, montant FROM "
                 "caisse_change WHERE status = '0' AND idm = ? AND date_operation >= ? AND "
                 "date_operation <= ? ORDER BY date_operation, heure, id",
                 {"M1", deb, fi});
  ligneSCB("Rapport du mois rassemblé", tRapport, nuRapport, 500, echec);
  const rapportSoldeCaisse::Chiffres c = rapportSoldeCaisse::chiffres(d);
  for (const char* devise : kDevisesSCB) {
    const QString k = QString::fromLatin1(devise);
    if (montants::centimes(d.ouverture.value(k)) !=
            montants::centimes(double(ref.ouverture.value(k)) / 10000) ||
        montants::centimes(c.entrees.value(k) - c.sorties.value(k)) !=
            montants::centimes(double(ref.mois.value(k)) / 10000))
      faux = true;
  }

  t0 = std::chrono::steady_clock::now();
  const QByteArray pdf = rapportSoldeCaisse::pdf(
      d, {QStringLiteral("Bureau"), {}, {}, QStringLiteral("Tous"), debut, fin, QStringLiteral("Toutes")});
  const double tPdf = msDepuisBench(t0);
  std::printf("    %lld mouvements, PDF de %lld Ko\n", qint64(d.mouvements.size()),
              qint64(pdf.size() / 1024));
  ligneSCB("Rapport du mois mis en page (PDF)", tPdf, pdfNuSCB(d.mouvements), 5000, echec);

  Rows serveur;
  serveur.reserve(kImportSCB);
  for (int i = 0; i < kImportSCB; ++i)
    serveur << Row{
        {QStringLiteral("id"), i},
        {QStringLiteral("iu"), i % 5 == 0 ? QStringLiteral("CC%1").arg(i) : QStringLiteral("IMP%1").arg(i)},
        {QStringLiteral("idm"), QStringLiteral("M1")},
        {QStringLiteral("id_suc"), QStringLiteral("S1")},
        {QStringLiteral("caissier_iu"), QStringLiteral("caisse4@exemple.cd")},
        {QStringLiteral("devise"), QStringLiteral("USD")},
        {QStringLiteral("sens"), QStringLiteral("entree")},
        {QStringLiteral("montant"), QStringLiteral("12.5")},
        {QStringLiteral("type"), QStringLiteral("DEPOT")},
        {QStringLiteral("date_operation"), fin},
        {QStringLiteral("status"), QStringLiteral("0")}};
  t0 = std::chrono::steady_clock::now();
  double tFusion = 0;
  const BilanTransfertCaisse b = DatabaseService::instance().transaction([&](Executor& ex) {
    const BilanTransfertCaisse bilan = SoldeCaisseChange::fusionner(ex, QStringLiteral("M1"), serveur);
    tFusion = msDepuisBench(t0);
    return bilan;
  });
  const double tImport = msDepuisBench(t0);
  exec(brut, "BEGIN");
  const auto t1 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      brut,
      "INSERT OR REPLACE INTO caisse_change (iu, idm, id_suc, caissier_iu, devise, sens, montant, type, "
      "date_operation, status) VALUES (?, 'M1', 'S1', 'x', 'USD', 'entree', 12.5, 'DEPOT', ?, '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kImportSCB; ++i) {
    const QByteArray iu = "NU" + QByteArray::number(i);
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, fi.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  const double nuImport = msDepuisBench(t1);
  exec(brut, "ROLLBACK");
  ligneSCB("Import de 50 000 lignes (une transaction)", tImport, nuImport, 5000, echec);
  // The floor above only inserts new rows, and is rolled back: the merge also reads the firm's keys,
  // updates the known rows and commits.
  const QString chemin = DatabaseService::instance().cheminFichier();
  const DureeSCB nuFusion = fusionNueSCB(chemin, fi, "NF");
  // The commit waits on the disk, shared and loaded here: its part is printed beside each figure.
  std::printf(
      "    %.2fx le plancher nu ; %.2fx la même fusion nue, validée : %.1f ms (validation %.1f ms ; "
      "ici %.1f ms)\n",
      tImport / nuImport, tImport / nuFusion.totale, nuFusion.totale, nuFusion.validation, tImport - tFusion);
  // What the holders' index adds to that merge: without it, then with it again (the table grows by
  // each run, so the two runs with the index bracket the one without).
  sqlite3_stmt* def = nullptr;
  sqlite3_prepare_v2(brut, "SELECT sql FROM sqlite_master WHERE name = 'idx_cc_detenteurs'", -1, &def,
                     nullptr);
  const QByteArray creation = sqlite3_step(def) == SQLITE_ROW
                                  ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(def, 0)))
                                  : "";
  sqlite3_finalize(def);
  if (creation.isEmpty()) {
    std::printf("ÉCHEC : idx_cc_detenteurs absent de la base migrée\n");
    faux = true;
  } else {
    exec(brut, "DROP INDEX idx_cc_detenteurs");
    const DureeSCB sans = fusionNueSCB(chemin, fi, "NG");
    exec(brut, creation.constData());
    // Its statistics back too, or the plans of the next run differ from the first.
    exec(brut, "ANALYZE idx_cc_detenteurs");
    const DureeSCB avec = fusionNueSCB(chemin, fi, "NH");
    std::printf(
        "    idx_cc_detenteurs à l'écriture : fusion nue %.1f ms sans (validation %.1f), %.1f / %.1f ms "
        "avec (validation %.1f / %.1f) : %+.1f ms\n",
        sans.totale, sans.validation, nuFusion.totale, avec.totale, nuFusion.validation, avec.validation,
        (nuFusion.totale + avec.totale) / 2 - sans.totale);
  }
  if (b.ajouts != kImportSCB * 4 / 5 || b.misesAJour != kImportSCB / 5) faux = true;
  sqlite3_close(brut);

  if (faux) std::printf("ÉCHEC : un chiffre diffère de la référence exacte\n");
  code = echec || faux ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QGuiApplication app(argc, argv);
  QTemporaryDir dossier;
  donneesBench(
      dossier,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"email", "admin@exemple.cd"}, {"nom", "Admin"}, {"role", "Admin"}});
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  const QDate aujourdhui = horloge::maintenant().date();
  const auto t0 = std::chrono::steady_clock::now();
  const ReferenceSCB ref = remplirSCB(chemin, aujourdhui);
  std::printf("Base remplie en %.1f s : %d lignes de caisse de change, %d dans le mois\n",
              msDepuisBench(t0) / 1000, kLignesSCB, kMoisSCB);
  return executerMesureBench(
      app, [ref, aujourdhui](int& code) { return mesurerSCB(code, ref, aujourdhui); },
      QStringLiteral("bench_solde_caisse_change"));
}
