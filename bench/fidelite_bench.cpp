// The loyalty engine on a large firm: 50,000 accounts and 1,000,000 ledger rows in network loyalty.
// Times soldeDuClient (one client), chercher (3 characters), rapportPoints (the whole firm) and
// verifierCode through the service, each beside its bare floor measured in the same run (the same SQL
// through sqlite3, or the fingerprint alone), and shows the query plans. Exits non-zero when a median of
// CPU time misses its goal: 5 ms, 30 ms and 20 ms, and for the report 1.2 times the same statement run
// on the database handle, which alone takes about 2 s (the wall clock is printed beside it).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"
#include "sql_nu_bench.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "fidelite/fidelite_locale.h"
#include "fidelite/fidelite_service.h"

namespace {
constexpr int kComptesFid = 50000;
constexpr int kLignesFid = 1000000;

const char* const kPrenomsFid[] = {"Ana",    "Bosco",  "Cyril", "Dorcas", "Emile", "Fifi",
                                   "Gloire", "Hugues", "Irene", "Jules",  "Kevin", "Laure",
                                   "Moise",  "Nadia",  "Olive", "Patrick"};
const char* const kNomsFid[] = {"Mbuyi",   "Kabila", "Tshibanda", "Lukusa", "Ngoy",   "Kasongo",
                                "Mutombo", "Ilunga", "Kalala",    "Banza",  "Mwamba", "Kazadi",
                                "Nsimba",  "Lokwa",  "Mpiana",    "Ekofo"};

// CPU time of this thread, or of the whole process for work the service hands to its worker thread:
// the figure holds on a shared, loaded machine where the wall clock also counts the time spent waiting
// for a core.
double cpuMsFid(clockid_t horloge) {
  timespec t{};
  clock_gettime(horloge, &t);
  return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

struct TempsFid {
  clockid_t horloge = CLOCK_THREAD_CPUTIME_ID;
  std::vector<double> mur, cpu;
  std::chrono::steady_clock::time_point t0;
  double c0 = 0;
  void debut() {
    t0 = std::chrono::steady_clock::now();
    c0 = cpuMsFid(horloge);
  }
  void fin() {
    mur.push_back(msDepuisBench(t0));
    cpu.push_back(cpuMsFid(horloge) - c0);
  }
};

QByteArray iuFid(int i) { return "ZEVU71700000000000" + QByteArray::number(100000 + i); }
QByteArray nomFid(int i) {
  return QByteArray(kPrenomsFid[i % 16]) + ' ' + kNomsFid[(i / 16) % 16] + ' ' + QByteArray::number(i);
}
QByteArray telFid(int i) { return "08" + QByteArray::number(10000000 + i * 37); }

void remplirFid(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO fidelite_comptes (iu, numero, client, telephone, parrain_iu, parrain_nom, idm, "
      "id_suc, status, etat) VALUES (?, ?, ?, ?, ?, ?, 'M1', 'S1', '0', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kComptesFid; ++i) {
    const QByteArray iu = iuFid(i), numero = "FBENCH-" + QByteArray::number(i), nom = nomFid(i),
                     tel = telFid(i);
    const QByteArray parrain = i > 0 ? iuFid(i / 2) : QByteArray(),
                     parrainNom = i > 0 ? nomFid(i / 2) : QByteArray();
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, numero.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, tel.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, parrain.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, parrainNom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  std::mt19937 alea(7);
  const char* const roles[] = {"ACHETEUR", "PARRAIN", "PARRAIN2", "ENTREPRISE", "MONNAIE", "ACHAT", ""};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO gestion_fidelite (iu, client, compte_iu, role, type, point, date_operation, "
      "facture, status, user, idm, id_suc, etat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'bench', "
      "'M1', 'S1', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesFid; ++i) {
    const int c = int(alea() % kComptesFid);
    const QByteArray iu = "FID_C" + QByteArray::number(i) + "_X";
    const QByteArray nom = nomFid(c);
    const bool parNom = alea() % 10 == 0;  // recorded under the name before the account existed
    const QByteArray compte = parNom ? QByteArray() : iuFid(c);
    const char* role = roles[alea() % 7];
    const bool sortie = alea() % 8 == 0;
    const QByteArray jour = QStringLiteral("20%1-%2-%3")
                                .arg(24 + alea() % 3)
                                .arg(1 + alea() % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + alea() % 28, 2, 10, QLatin1Char('0'))
                                .toUtf8();
    const QByteArray facture = "F" + QByteArray::number(i / 3);
    const int s = int(alea() % 20);
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, compte.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, sortie ? "" : role, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, sortie ? "Sortie" : "Entree", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 6, double(1 + alea() % 100000) / 10000);
    sqlite3_bind_text(st, 7, jour.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 9, s == 0 ? "1" : (s < 5 ? "5" : "0"), -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT; ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Runs a query bare through sqlite3 (prepared each time, as a one-off caller would), text arguments.
void nuFid(sqlite3* db, const QString& sql, const QVariantList& args, double& controle) {
  sqlite3_stmt* st = nullptr;
  const QByteArray texte = sql.toUtf8();
  sqlite3_prepare_v2(db, texte.constData(), -1, &st, nullptr);
  std::vector<QByteArray> gardes;
  gardes.reserve(args.size());
  for (int i = 0; i < args.size(); ++i) {
    if (args[i].typeId() == QMetaType::Int) {
      sqlite3_bind_int(st, i + 1, args[i].toInt());
      continue;
    }
    gardes.push_back(args[i].toString().toUtf8());
    sqlite3_bind_text(st, i + 1, gardes.back().constData(), -1, SQLITE_STATIC);
  }
  while (sqlite3_step(st) == SQLITE_ROW) controle += sqlite3_column_double(st, 0);
  sqlite3_finalize(st);
}

// Arguments built outside the coroutine: GCC 12 cannot keep a braced list in a coroutine frame.
template <typename... A>
QVariantList argsFid(const A&... a) {
  QVariantList l;
  (l.append(QVariant(a)), ...);
  return l;
}

const QStringList& motifsFid() {
  static const QStringList m{QStringLiteral("mbu"), QStringLiteral("ilu"), QStringLiteral("123"),
                             QStringLiteral("ose"), QStringLiteral("ngo")};
  return m;
}

QString planFid(sqlite3* db, const QString& sql) { return planSqlBench(db, sql.toUtf8().constData()); }

void ligneTempsFid(const char* nom, const TempsFid& service, const TempsFid& plancher) {
  const double cpu = medianeBench(service.cpu), cpuNu = medianeBench(plancher.cpu);
  std::printf(
      "%-36s CPU %9.3f ms (mur %9.3f) sur %4d passes | plancher CPU %9.3f ms (mur %9.3f), ratio %5.2f | ",
      nom, cpu, medianeBench(service.mur), int(service.cpu.size()), cpuNu, medianeBench(plancher.mur),
      cpuNu > 0 ? cpu / cpuNu : 0.0);
}

bool ligneFid(const char* nom, const TempsFid& service, const TempsFid& plancher, double objectif) {
  ligneTempsFid(nom, service, plancher);
  const double cpu = medianeBench(service.cpu);
  std::printf("objectif %.0f ms%s\n", objectif, cpu < objectif ? "" : "  ÉCHEC");
  return cpu < objectif;
}

// A goal set as a ratio to the floor measured in the same run: the floor alone may take the time of a
// fixed goal on a loaded machine.
bool ligneRatioFid(const char* nom, const TempsFid& service, const TempsFid& plancher, double ratio) {
  ligneTempsFid(nom, service, plancher);
  const double cpu = medianeBench(service.cpu), cpuNu = medianeBench(plancher.cpu);
  const bool ok = cpu < ratio * cpuNu;
  std::printf("objectif ratio < %.1f%s\n", ratio, ok ? "" : "  ÉCHEC");
  return ok;
}

QCoro::Task<> mesurerFid(int& code) {
  double controle = 0;
  sqlite3* brut = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);

  // Balance of a client found by telephone: the exact telephone look-up, then the two sums.
  const QString sqlTel = QStringLiteral(
      "SELECT * FROM fidelite_comptes WHERE idm = ? AND telephone = ? AND status = '0' ORDER BY client "
      "COLLATE "
      "NOCASE, id LIMIT 1");
  const ClauseIdentite clause = fideliteLocale::clauseIdentite(QStringLiteral("x"), QStringLiteral("y"));
  const QString sqlSommes =
      QStringLiteral(
          "SELECT TOTAL(CASE WHEN type = 'Entree' THEN point END) AS e, TOTAL(CASE WHEN type = 'Sortie' "
          "THEN point END) AS s FROM gestion_fidelite WHERE idm = ? AND status = '0' AND ") +
      clause.texte;
  TempsFid solde, soldeNu;
  for (int i = 0; i < 300; ++i) {
    const int c = int((i * 7919) % kComptesFid);
    const QString nom = QString::fromUtf8(nomFid(c)), tel = QString::fromUtf8(telFid(c));
    solde.debut();
    controle += (co_await FideliteService::soldeDuClient(nom, tel)).entree;
    solde.fin();
    soldeNu.debut();
    nuFid(brut, sqlTel, argsFid(QStringLiteral("M1"), tel), controle);
    nuFid(brut, sqlSommes, argsFid(QStringLiteral("M1"), QString::fromUtf8(iuFid(c)), nom), controle);
    soldeNu.fin();
  }

  const QString sqlChercher = QStringLiteral(
      "SELECT * FROM fidelite_comptes WHERE idm = ? AND status = '0' AND (client LIKE ? OR telephone LIKE ? "
      "OR "
      "numero LIKE ?) ORDER BY client COLLATE NOCASE, id LIMIT ?");
  TempsFid cherche, chercheNu;
  const QStringList& motifs = motifsFid();
  for (int i = 0; i < 50; ++i) {
    const QString m = motifs.at(i % motifs.size());
    cherche.debut();
    controle += (co_await FideliteService::chercher(m)).size();
    cherche.fin();
    const QString like = QLatin1Char('%') + m + QLatin1Char('%');
    chercheNu.debut();
    nuFid(brut, sqlChercher, argsFid(QStringLiteral("M1"), like, like, like, 40), controle);
    chercheNu.fin();
  }

  // The report's floor is the same statement on the database handle, without the service. The service
  // reads on its worker thread: both sides count the process's CPU time.
  TempsFid rapport, rapportNu;
  rapport.horloge = rapportNu.horloge = CLOCK_PROCESS_CPUTIME_ID;
  Executor* db = co_await DatabaseService::instance().database();
  // One pass first: the measure is of a ledger already read once since the start.
  controle += fideliteLocale::rapport(*db, QStringLiteral("M1"), QString(), QString(), QString()).size();
  for (int i = 0; i < 5; ++i) {
    rapport.debut();
    controle += (co_await FideliteService::rapportPoints(QString(), QString(), QString())).size();
    rapport.fin();
    rapportNu.debut();
    controle += fideliteLocale::rapport(*db, QStringLiteral("M1"), QString(), QString(), QString()).size();
    rapportNu.fin();
  }

  // One account with a code; the floor is the fingerprint alone.
  const QString sel = QStringLiteral("ABCDEFGHJKLMNPQR");
  DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE fidelite_comptes SET code_sel = ?, code_hash = ? WHERE iu = ?"),
      argsFid(sel, FideliteService::empreinte(QStringLiteral("1234"), sel), QString::fromUtf8(iuFid(42))));
  CompteFidelite compte;
  compte.iu = QString::fromUtf8(iuFid(42));
  TempsFid codes, codesNu;
  for (int i = 0; i < 50; ++i) {
    codes.debut();
    controle += (co_await FideliteService::verifierCode(compte, QStringLiteral("1234"))) ? 1 : 0;
    codes.fin();
    codesNu.debut();
    controle += FideliteService::empreinte(QStringLiteral("1234"), sel).size();
    codesNu.fin();
  }

  double charge[3] = {0, 0, 0};
  getloadavg(charge, 3);
  std::printf("%d comptes, %d lignes de points, fidélité en réseau ; charge de la machine %.1f\n",
              kComptesFid, kLignesFid, charge[0]);
  bool ok = ligneFid("soldeDuClient (par téléphone)", solde, soldeNu, 5);
  ok &= ligneFid("chercher (3 caractères)", cherche, chercheNu, 30);
  ok &= ligneRatioFid("rapportPoints (toute l'entreprise)", rapport, rapportNu, 1.2);
  ok &= ligneFid("verifierCode", codes, codesNu, 20);
  std::printf("plan téléphone : %s\nplan sommes    : %s\nplan recherche : %s\n",
              planFid(brut, sqlTel).toUtf8().constData(), planFid(brut, sqlSommes).toUtf8().constData(),
              planFid(brut, sqlChercher).toUtf8().constData());
  std::printf("(contrôle %.0f)\n", controle);
  sqlite3_close(brut);
  code = ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QCoreApplication>(argc, argv, PlateformeBench::Aucune,
                                       {{"idm", "M1"}, {"idsuc", "S1"}, {"fidelite_reseau_active", "oui"}},
                                       {.remplir = remplirFid}, mesurerFid, QStringLiteral("bench_fidelite"));
}
