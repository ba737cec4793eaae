// The pro-forma basket screen on a large branch: 20,000 products (or the number given), 50,000 pro-forma
// lines of other users and older pro-formas. Times the screen's opening to its first list, 300 taps
// to updated figures, and a filter keystroke, beside the bare product read through sqlite3.
// Exits non-zero when, with 20,000 products, the opening takes 1 s or more, a tap 100 ms (p95) or a
// keystroke 50 ms (p95).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <qcoro/qcorotimer.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "proforma/proforma_screen.h"

namespace {
constexpr int kLignes = 50000;
constexpr int kTapes = 300;
constexpr int kFrappes = 40;

const char* const kMotsPF[] = {"savon", "riz",  "sucre", "huile", "lait",   "farine", "sel",  "biscuit",
                               "jus",   "cafe", "the",   "pain",  "beurre", "miel",   "pate", "sardine"};

void remplirPF(const QString& chemin, int produits) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  std::mt19937 alea(42);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pa, pv, qte, tva, devise, idm, id_suc, nature, "
                     "status) VALUES (?, ?, ?, ?, ?, 16, 'USD', 'M1', 'S1', 'Produit', 0)",
                     -1, &st, nullptr);
  for (int i = 0; i < produits; ++i) {
    const QByteArray nom = (QString::fromLatin1(kMotsPF[alea() % 16]) + QLatin1Char(' ') +
                            QString::fromLatin1(kMotsPF[alea() % 16]) + QStringLiteral(" %1").arg(i))
                               .toUtf8();
    const QByteArray bc = QByteArray::number(800000000 + i);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 100 + i % 50);
    sqlite3_bind_double(st, 4, 150 + i % 70);
    sqlite3_bind_double(st, 5, double(alea() % 400));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO proforma (produit, id_produit, qte, pv, tot_pv, facture, status, idm, id_suc) "
      "VALUES ('x', ?, 2, 10, 20, ?, ?, 'M1', 'S1')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignes; ++i) {
    const bool ouverte = i % 5 == 0;
    const QByteArray id = QByteArray::number(1 + int(alea() % produits));
    const QByteArray facture = ouverte ? QByteArray("U9") : QByteArray::number(i / 10);
    sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, ouverte ? "3" : "0", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

double lectureNuePF(const QString& chemin) {
  sqlite3* brut = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &brut);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      brut,
      "SELECT id, produit, barcode, nature, devise, id_categorie, pa, pv, tva, qte FROM produits "
      "WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1'",
      -1, &st, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < 10; ++c) sqlite3_column_text(st, c);
  }
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  sqlite3_close(brut);
  return ms;
}

// One size: gives whether its figures meet the goals.
QCoro::Task<bool> mesurerPF(int produits, bool objectifs) {
  co_await DatabaseService::instance().database();
  PreferencesStore::instance().setBool(QStringLiteral("proforma_real"), true);

  auto t0 = std::chrono::steady_clock::now();
  auto* ecran = new ProformaScreen;
  ecran->resize(900, 700);
  ecran->show();
  while (ecran->chargement()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  ecran->repaint();
  const double ouverture = msDepuisBench(t0);

  std::mt19937 alea(7);
  std::vector<double> tapes;
  for (int i = 0; i < kTapes; ++i) {
    const qint64 id = 1 + qint64(alea() % 300);
    t0 = std::chrono::steady_clock::now();
    co_await ecran->_enregistrerVente(id);
    ecran->repaint();
    tapes.push_back(msDepuisBench(t0));
  }
  static const char* const textes[] = {"s", "sa", "sav", "savo", "savon", "savon ", "savon r", "savon ri"};
  auto* recherche = ecran->findChild<QLineEdit*>(QStringLiteral("rechercheProforma"));
  std::vector<double> frappes;
  for (int i = 0; i < kFrappes; ++i) {
    t0 = std::chrono::steady_clock::now();
    recherche->setText(QString::fromLatin1(textes[i % 8]));
    // The list laid out and painted again belongs to the keystroke.
    ecran->repaint();
    QCoreApplication::processEvents();
    frappes.push_back(msDepuisBench(t0));
  }
  recherche->clear();
  const double nu = lectureNuePF(chemins::cheminBase());
  const StatsBench st = statsBench(tapes), sf = statsBench(frappes);
  std::printf("%d produits, %d lignes pro forma\n", produits, kLignes);
  std::printf("  Ouverture jusqu'à la liste  : %.1f ms (lecture nue des produits %.1f ms)\n", ouverture, nu);
  std::printf("  Tape jusqu'aux chiffres     : médiane %.2f ms, p95 %.2f ms (%d tapes)\n", st.mediane, st.p95,
              kTapes);
  std::printf("  Frappe dans la recherche    : médiane %.2f ms, p95 %.2f ms\n", sf.mediane, sf.p95);
  delete ecran;
  if (!objectifs) co_return true;
  bool ok = true;
  if (ouverture >= 1000) std::printf("ÉCHEC : ouverture au-delà d'une seconde\n"), ok = false;
  if (st.p95 >= 100) std::printf("ÉCHEC : tape au-delà de 100 ms (p95)\n"), ok = false;
  if (sf.p95 >= 50) std::printf("ÉCHEC : frappe au-delà de 50 ms (p95)\n"), ok = false;
  co_return ok;
}

int gProduitsPF = 20000;

QCoro::Task<> mesurerToutPF(int& code) {
  // The goals are set for 20,000 products; a larger branch is measured for the record.
  const bool ok = co_await mesurerPF(gProduitsPF, gProduitsPF <= 20000);
  code = ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"id", "U1"}, {"internet_only", "non"}});
  if (argc > 1) gProduitsPF = std::max(1000, QByteArray(argv[1]).toInt());
  silencerJournalBench();
  remplirPF(baseMigreeBench(), gProduitsPF);
  return executerMesureBench(app, mesurerToutPF, QStringLiteral("bench_proforma"));
}
