// The cash-entries screen on a large branch: 50,000 live cash entries of branch S1 (and 5,000 of S2
// and 2,000 deleted ones beside them). Times the screen's list load up to the first painted view,
// then the first search after it (which builds the rows' search texts) and further searches (an
// amount, a label, a date, a text that matches nothing, none), each up to the repainted view. Exits
// non-zero when the load or a search takes 300 ms or more (medians).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "depenses/approvision_caisse_page.h"

namespace {
constexpr int kLignesBAC = 50000;
constexpr int kPassesBAC = 7;
constexpr double kObjectifBAC = 300;

void remplirBAC(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO approvisionner_caisse (date_operation, montant, devise, caisse, nom_caissier, "
      "provenance, nom_provenance, libelle, idm, id_suc, client, iu, status, etat, mode_paiement) "
      "VALUES (?, ?, ?, 'caisse@exemple.cd', 'Awa', 'Entrée', ?, ?, 'M1', ?, ?, ?, ?, 'ok', 'Cash')",
      -1, &st, nullptr);
  const char* devises[] = {"FC", "USD", "FC", "EURO"};
  const int total = kLignesBAC + 5000 + 2000;
  for (int i = 0; i < total; ++i) {
    // Days stop at 28, so each date exists in its month. Row 100 gives month 1 + 4 and day 1 + 16,
    // so 2024-05-17; the pairs come round again after 84 rows.
    const QByteArray date = QStringLiteral("2024-%1-%2")
                                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                .toUtf8();
    // Bound twice, as nom_provenance and as libelle. Of the 1,200 lots, "lot 42" is found in lot
    // 42 and lots 420 to 429, which is 462 of the live S1 rows.
    const QByteArray libelle = "Versement caisse lot " + QByteArray::number(i % 1200);
    const QByteArray client = "Client " + QByteArray::number(i % 400);
    const QByteArray iu = "20240310120000" + QByteArray::number(i);
    // Rows 50,000 to 54,999 go to S2 and the last 2,000 are the deleted ones. These stay in S1, so
    // status alone tells them from the live rows.
    const bool s2 = i >= kLignesBAC && i < kLignesBAC + 5000;
    const bool supprimee = i >= kLignesBAC + 5000;
    sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, 100 + (i % 9000) * 1.5);
    sqlite3_bind_text(st, 3, devises[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, libelle.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, libelle.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, s2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 7, client.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 9, supprimee ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The checkpoint comes after COMMIT because it can't run inside a transaction. It moves the rows
  // from the WAL into the database file, so the timed loads needn't read through a large log.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Until the condition holds, turning the event loop.
void attendreBAC(const std::function<bool()>& condition) {
  while (!condition()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct RechercheBAC {
  const char* texte;
  int trouvees = 0;
  std::vector<double> ms{};
};

void mesurerPageBAC(int& code) {
  QWidget fenetre;
  fenetre.resize(820, 720);
  auto* page = new ApprovisionCaissePage(&fenetre);
  page->resize(820, 720);
  fenetre.show();
  // The page loads by itself at first. Waiting that out before connecting listeChargee keeps this
  // load from setting charge and ending the first timed wait early.
  attendreBAC([&] { return page->demarre() && !page->occupe(); });

  bool charge = false;
  QObject::connect(page, &ApprovisionCaissePage::listeChargee, page, [&] { charge = true; });
  std::vector<double> chargement, premiere;
  std::vector<RechercheBAC> recherches{
      {"1500.0", 0, {}}, {"lot 117", 0, {}}, {"2024-03-1", 0, {}}, {"introuvable", 0, {}}, {"", 0, {}}};
  int lignes = 0, premiereTrouvees = 0;
  for (int i = 0; i < kPassesBAC; ++i) {
    // Clearing the search stays outside the timer and makes rowCount below count the whole list.
    page->setRecherche(QString());
    // Lowered before the fetch: still true from the last pass, it would end the wait at once.
    charge = false;
    const auto t0 = std::chrono::steady_clock::now();
    page->_fetchApprovisionnements();
    attendreBAC([&] { return charge; });
    // repaint() paints before returning, where update() would only queue the painting past the end
    // of the timer.
    page->liste()->viewport()->repaint();
    chargement.push_back(msDepuisBench(t0));
    lignes = page->modele()->rowCount();
    // The first search after a load also builds the rows' search texts.
    const auto t1 = std::chrono::steady_clock::now();
    // Has to stay ahead of the loop on recherches, whose first text would otherwise pay for
    // building the search texts.
    page->setRecherche(QStringLiteral("lot 42"));
    page->liste()->viewport()->repaint();
    premiere.push_back(msDepuisBench(t1));
    premiereTrouvees = page->modele()->rowCount();
    for (RechercheBAC& r : recherches) {
      const auto t2 = std::chrono::steady_clock::now();
      page->setRecherche(QString::fromUtf8(r.texte));
      page->liste()->viewport()->repaint();
      r.ms.push_back(msDepuisBench(t2));
      r.trouvees = page->modele()->rowCount();
    }
  }

  const double mc = medianeBench(chargement);
  std::printf("liste de %d entrées jusqu'à la vue peinte : médiane %.1f ms sur %d passes\n", lignes, mc,
              kPassesBAC);
  // An exact count, so that a leak of the other rows fails the run: with the deleted ones in,
  // lignes would be 52,000. The tests that follow can raise code to 1 but never bring it back to
  // 0.
  code = lignes == kLignesBAC && mc < kObjectifBAC ? 0 : 1;
  const double mp = medianeBench(premiere);
  std::printf("  première recherche après le chargement \"lot 42\" (%d trouvées) : médiane %.1f ms\n",
              premiereTrouvees, mp);
  if (mp >= kObjectifBAC) code = 1;
  for (const RechercheBAC& r : recherches) {
    const double m = medianeBench(r.ms);
    std::printf("  recherche \"%s\" (%d trouvées) : médiane %.1f ms\n", r.texte, r.trouvees, m);
    if (m >= kObjectifBAC) code = 1;
  }
  if (code) std::printf("ÉCHEC : hors objectif (%.0f ms)\n", kObjectifBAC);
  // Deleted while charge and fenetre still exist: the connected lambda writes to charge, and a
  // deleted child leaves its parent's list, so fenetre doesn't delete it again.
  delete page;
}

QCoro::Task<> mesurerBAC(int& code) {
  co_await DatabaseService::instance().database();
  mesurerPageBAC(code);
}
}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication, which picks its platform plugin when built; a platform given by the
  // caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir donnees;
  donneesBench(donnees, {{"idm", "M1"}, {"idsuc", "S1"}, {"nom", "Awa"}});
  PreferencesStore::instance().setBool(QStringLiteral("rename_libelle"), true);
  silencerJournalBench();
  const QString chemin = baseMigreeSansIndexBench();
  remplirBench(chemin, remplirBAC);
  return executerMesureBench(app, mesurerBAC, QStringLiteral("bench_approvision_caisse"));
}
