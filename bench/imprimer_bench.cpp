// The receipt screen on a large branch: 1,000,000 sale lines of which 5,000 of the day are unsent,
// against the stand-in server on loopback. The options dialog must not wait for the sends; then
// both duplicates of a 200-line invoice.
//   ./build/bench/bench_imprimer
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "recus/imprimer_screen.h"
#include "recus/imprimer_ventes_encore_screen.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/navigateur.h"

namespace {
// Total for the table: the unsent lines and the duplicate's lines are taken out of this number,
// not added to it.
constexpr int kLignesImprimer = 1000000;
constexpr int kNonEnvoyees = 5000;
constexpr int kLignesDuplicata = 200;

// Writes three groups of sales straight through SQLite: old lines already marked ok, today's lines
// marked no, and the single invoice DUP-1. It needs the tables to exist already, and main runs it
// before DatabaseService opens the base.
void remplirImprimer(const QString& chemin, const QByteArray& jour) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, devise, facture, client, idm, id_suc, "
      "status, date_operation, etat, iu) VALUES (?, ?, 1, ?, ?, ?, ?, 'Client', 'M1', 'S1', ?, ?, ?, ?)",
      -1, &st, nullptr);
  // Binds all ten parameters on every call, because sqlite3_reset rewinds the statement but keeps
  // the earlier bindings. i drives the product, price, currency and status, and makes iu unique.
  auto ligne = [&](int i, const QByteArray& facture, const QByteArray& date, const char* etat) {
    const QByteArray p = "Produit " + QByteArray::number(i % 5000);
    // SQLITE_TRANSIENT makes SQLite copy the text, needed where the buffer is a temporary that
    // dies before sqlite3_step. The literals bound with SQLITE_STATIC live for the whole program
    // and need no copy.
    sqlite3_bind_text(st, 1, p.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, ("BC" + QByteArray::number(i % 5000)).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 100 + i % 70);
    sqlite3_bind_double(st, 4, 100 + i % 70);
    sqlite3_bind_text(st, 5, i % 2 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, i % 13 == 0 ? "5" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 8, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 9, etat, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 10, ("IU" + QByteArray::number(i)).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  };
  // 1,000,000 - 5,000 - 200 = 994,800 old lines, five to an invoice. Their dates cover 340 days
  // from 1 January 2026, ending on 6 December, so none shares the duplicate's date of 10 December.
  const int anciennes = kLignesImprimer - kNonEnvoyees - kLignesDuplicata;
  for (int i = 0; i < anciennes; ++i)
    ligne(i, "F" + QByteArray::number(i / 5),
          QDate(2026, 1, 1).addDays((i / 5) % 340).toString("yyyy-MM-dd").toUtf8(), "ok");
  // Continues the numbering after the old lines, so iu values don't collide. Five lines to an
  // invoice gives J0 to J999; J0 is the one main stores as the current invoice.
  for (int i = 0; i < kNonEnvoyees; ++i) ligne(anciennes + i, "J" + QByteArray::number(i / 5), jour, "no");
  for (int i = 0; i < kLignesDuplicata; ++i) ligne(kLignesImprimer + i, "DUP-1", "2026-12-10", "ok");
  sqlite3_finalize(st);
  // Ends the bulk insert's transaction; the rows have to be committed before other connections can
  // read them.
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Keeps the event loop turning while it polls, so the screens, timers and network replies can
// progress on this thread. The condition is tested before the clock, so one that already holds
// succeeds at once; false means msMax has passed.
bool attendreImprimer(const std::function<bool()>& condition, int msMax) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > msMax) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Searches the top-level windows because the dialog is opened by the screen, which hands out no
// pointer here. The visibility test skips a dialog that exists but isn't shown; null means none is
// open.
QDialog* optionsOuvertes() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w);
        d && d->objectName() == QLatin1String("optionsFacture") && d->isVisible())
      return d;
  return nullptr;
}
}  // namespace

int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::Offscreen);
  QApplication app(argc, argv);
  silencerJournalBench();
  DonneesServeurBench banc({}, true);
  const QDate jour = QDate::currentDate();
  remplirImprimer(baseMigreeBench(), jour.toString("yyyy-MM-dd").toUtf8());
  QCoro::waitFor(DatabaseService::instance().init());
  auto& p = PreferencesStore::instance();
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("secteur", "BOUTIQUE");
    p.setString("entreprise", "Ets Kivu");
    p.setString("facture", "J0");
    p.setString("client", "Client");
    p.setString("taux", "2300");
  });

  Navigateur nav;
  nav.resize(1024, 700);
  nav.show();
  QElapsedTimer chrono;
  // Started before the screen is constructed, so the dialog time includes construction, the push
  // and the first reads.
  chrono.start();
  auto* ecran = new ImprimerScreen;
  nav.push(ecran);
  if (!attendreImprimer([] { return optionsOuvertes() != nullptr; }, 10000)) {
    std::fprintf(stderr, "Le dialogue ne s'est pas ouvert\n");
    return 2;
  }
  const double dialogue = double(chrono.nsecsElapsed()) / 1e6;
  // Must be read as soon as the dialog is seen: processing more events first could let the sends
  // finish and hide whether the dialog had waited for them.
  const bool envoiPendantDialogue = !ecran->envoisFinis();
  if (!attendreImprimer([&] { return ecran->envoisFinis(); }, 120000)) {
    std::fprintf(stderr, "Les envois ne finissent pas\n");
    return 2;
  }
  // Same clock as the dialog time, so this figure counts from the opening of the screen, not from
  // the start of the sends.
  const double envois = double(chrono.nsecsElapsed()) / 1e6;
  // Status 5 lines are left out of the count, which is printed for information and doesn't affect
  // the exit code.
  const Rows restantes = DatabaseService::instance().rawQuery(
      "SELECT COUNT(*) AS n FROM ventes WHERE etat = 'no' AND CAST(status AS TEXT) <> '5'");
  optionsOuvertes()->reject();

  auto* duplicata = new ImprimerVentesEncoreScreen("DUP-1", "2026-12-10", "Client");
  nav.push(duplicata);
  if (!attendreImprimer([&] { return duplicata->charge(); }, 10000) ||
      duplicata->entrees().lignes.size() != kLignesDuplicata) {
    std::fprintf(stderr, "Duplicata mal lu\n");
    return 2;
  }
  // One untimed run of each PDF, so that first-use costs stay out of the average below.
  duplicata->genererPdfA4();
  duplicata->genererPdfThermique();
  constexpr int kTours = 10;
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < kTours; ++i) {
    duplicata->genererPdfA4();
    duplicata->genererPdfThermique();
  }
  const double deux = double(t.nsecsElapsed()) / 1e6 / kTours;

  std::printf("dialogue d'options : %.1f ms (objectif < 150 ; envois encore en cours : %s)\n", dialogue,
              envoiPendantDialogue ? "oui" : "non");
  std::printf("fin des envois (%d lignes du jour) : %.1f ms\n", kNonEnvoyees, envois);
  std::printf("lignes du jour restees a envoyer (hors credit) : %s\n",
              restantes.value(0).value("n").toString().toUtf8().constData());
  std::printf("les deux duplicatas de %d lignes : %.1f ms (objectif < 80)\n", kLignesDuplicata, deux);
  banc.serveur.arreter();
  // Exits with 0 only if the dialog took under 150 ms, sends were still running when it appeared,
  // and the pair of duplicates averaged under 80 ms. A missed goal gives 1; the earlier returns of
  // 2 mean a step timed out or the duplicate was misread.
  return dialogue < 150 && envoiPendantDialogue && deux < 80 ? 0 : 1;
}
