// The loyalty points report screen on a large firm: 20,000 clients and 1,000,000 ledger rows. Times the
// report read through the service, then the listing of its rows in the screen's model-based list
// (model reset, layout, first paint), and the A4 PDF of 2,000 rows. Exits non-zero when the listing
// takes 1 s or more, or the PDF 3 s or more.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "core/database_service.h"
#include "fidelite/fidelite_rapport_screen.h"
#include "fidelite/fidelite_service.h"
#include "fidelite/rapport_points_pdf.h"

namespace {
constexpr int kClientsEcr = 20000;
constexpr int kLignesEcr = 1000000;

void remplirEcr(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO gestion_fidelite (iu, client, compte_iu, role, type, point, date_operation, "
      "facture, status, user, idm, id_suc, etat) VALUES (?, ?, ?, 'ACHETEUR', ?, ?, ?, ?, ?, "
      "'bench', 'M1', ?, 'ok')",
      -1, &st, nullptr);
  std::mt19937 alea(11);
  for (int i = 0; i < kLignesEcr; ++i) {
    const int c = int(alea() % kClientsEcr);
    const QByteArray iu = "ECR_" + QByteArray::number(i);
    const QByteArray nom = "Client " + QByteArray::number(c);
    const QByteArray compte = "CPT_" + QByteArray::number(c);
    const bool sortie = alea() % 6 == 0;
    const QByteArray jour = QStringLiteral("2026-%1-%2")
                                .arg(1 + alea() % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + alea() % 28, 2, 10, QLatin1Char('0'))
                                .toUtf8();
    const QByteArray facture = "F" + QByteArray::number(i / 3);
    const QByteArray suc = "S" + QByteArray::number(1 + alea() % 3);
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, compte.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, sortie ? "Sortie" : "Entree", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 5, double(1 + alea() % 100000) / 1000);
    sqlite3_bind_text(st, 6, jour.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, alea() % 10 == 0 ? "5" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 9, suc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT; ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// CPU time of this thread: on a shared machine the wall clock also counts the wait for a core.
double cpuMsEcr() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

QCoro::Task<> mesurerEcr(int& code) {
  co_await DatabaseService::instance().database();
  auto t0 = std::chrono::steady_clock::now();
  double c0 = cpuMsEcr();
  const Rows lignes = co_await FideliteService::rapportPoints(QString(), QString(), QString());
  const double lecture = msDepuisBench(t0), lectureCpu = cpuMsEcr() - c0;

  // The listing: the screen's model and view, as the screen fills them after its read.
  QListView vue;
  vue.resize(900, 700);
  vue.setUniformItemSizes(true);
  ModeleRapportPoints modele;
  vue.setModel(&modele);
  vue.show();
  double liste = 1e9;
  for (int passe = 0; passe < 5; ++passe) {
    t0 = std::chrono::steady_clock::now();
    modele.remplacer(lignes);
    vue.grab();  // layout and first paint
    liste = std::min(liste, msDepuisBench(t0));
  }

  // The whole screen, from its creation to its rows listed.
  t0 = std::chrono::steady_clock::now();
  c0 = cpuMsEcr();
  auto* ecran = new FideliteRapportScreen;
  ecran->resize(900, 700);
  ecran->show();
  while (ecran->chargement()) co_await attendreTantQueVit(ecran, std::chrono::milliseconds(5));
  ecran->grab();
  const double ecranMs = msDepuisBench(t0), ecranCpu = cpuMsEcr() - c0;
  delete ecran;

  RapportPointsPdf r;
  r.entreprise = QStringLiteral("Quovane SARL");
  r.portee = QStringLiteral("Toute l'entreprise");
  r.periode = QStringLiteral("depuis toujours");
  r.lignes = lignes.mid(0, 2000);
  double pdf = 1e9;
  int pages = 0;
  for (int passe = 0; passe < 3; ++passe) {
    t0 = std::chrono::steady_clock::now();
    produireRapportPointsPdf(r, &pages);
    pdf = std::min(pdf, msDepuisBench(t0));
  }

  std::printf("Lecture du rapport (%lld clients) : %.0f ms (CPU %.0f ms)\n",
              static_cast<long long>(lignes.size()), lecture, lectureCpu);
  std::printf("Liste des lignes (modèle + vue)  : %.1f ms (objectif 1000 ms)%s\n", liste,
              liste < 1000 ? "" : "  ÉCHEC");
  std::printf("Écran complet, ouverture à liste : %.0f ms (CPU %.0f ms)\n", ecranMs, ecranCpu);
  std::printf("PDF de 2 000 lignes (%d pages)   : %.0f ms (objectif 3000 ms)%s\n", pages, pdf,
              pdf < 3000 ? "" : "  ÉCHEC");
  code = liste < 1000 && pdf < 3000 && lignes.size() == kClientsEcr ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(argc, argv, PlateformeBench::Offscreen,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"fidelite_reseau_active", "oui"}},
                                   {.remplir = remplirEcr}, mesurerEcr,
                                   QStringLiteral("bench_fidelite_ecrans"));
}
