// The gym's members register on a large gym. Goals over 5,000 members and 60,000 payments: the
// register's load (members, due dates, list) under 300 ms, a search keystroke with the list drawn
// again under 30 ms, the expired subscriptions report read and laid out under 3 s.
//   ./build-bench/bench/bench_salle_sport
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/salle_sport/abonnes_salle_screen.h"
#include "secteurs/salle_sport/documents_salle_pdf.h"

namespace {
constexpr int kAbonnesBSS = 5000;
// Must not exceed the 12 entries of categories, which is indexed by payment number.
constexpr int kPaiementsParAbonneBSS = 12;

void remplirBSS(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* a = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO abonnes_salle (nom, telephone, sexe, adresse, profession, qr_token, coaching, "
      "date_inscription, montant_acces, montant_coaching, devise, idm, id_suc, status, iu, etat) "
      "VALUES (?, ?, 'M', 'Av. Lumumba', 'Comptable', ?, ?, '2024-01-10', 15000, 20000, 'FC', 'M1', "
      "'S1', '0', ?, 'ok')",
      -1, &a, nullptr);
  sqlite3_stmt* p = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO abonnements_salle (iu_abonne, nom_abonne, categorie, montant, devise, date_debut, "
      "date_echeance, date_paiement, heure, mode_paiement, iu_vente, user, idm, id_suc, status, iu, "
      "etat) VALUES (?, ?, ?, 15000, 'FC', ?, ?, ?, '10:00', 'Cash', ?, 'Caissier', 'M1', 'S1', ?, ?, "
      "'ok')",
      -1, &p, nullptr);
  // Each member gets eight ACCES, three COACHING and one JOUR payment, so the grouped read returns
  // three due dates per member, 15,000 rows in all.
  const char* categories[] = {"ACCES", "ACCES", "ACCES",    "ACCES",    "ACCES",    "ACCES",
                              "ACCES", "ACCES", "COACHING", "COACHING", "COACHING", "JOUR"};
  for (int i = 0; i < kAbonnesBSS; ++i) {
    const std::string nom = "Kabila " + std::to_string(i);
    const std::string tel = "0812" + std::to_string(100000 + i);
    // The LL suffix is needed because the number does not fit a 32-bit int. The same text serves
    // as the member's qr_token and iu, and as iu_abonne in the payments.
    const std::string iu = std::to_string(100000000000LL + i) + "ABCD";
    sqlite3_bind_text(a, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(a, 2, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(a, 3, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(a, 4, i % 3 == 0 ? "oui" : "non", -1, SQLITE_STATIC);
    sqlite3_bind_text(a, 5, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(a);
    sqlite3_reset(a);
    for (int k = 0; k < kPaiementsParAbonneBSS; ++k) {
      // Payments over two years, most of them long expired.
      const int mois = 1 + (i + k) % 12, annee = 2024 + (k % 2);
      // Ten characters of date and the closing zero.
      char date[11], echeance[11];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", annee, mois, 1 + i % 28);
      // Due one month after the payment. December rolls over: month 12 of 2025 adds 1 to the year
      // and gives month 12 % 12 + 1 = 1, so 2025-12-01 falls due on 2026-01-01. Days stop at 28,
      // so the same day exists in the next month.
      std::snprintf(echeance, sizeof echeance, "%04d-%02d-%02d", annee + (mois == 12), mois % 12 + 1,
                    1 + i % 28);
      // i * 12 + k differs for each payment: member 1's first payment is 12, right after member
      // 0's last, 11.
      const std::string iuP = std::to_string(200000000000LL + i * kPaiementsParAbonneBSS + k) + "WXYZ";
      const std::string vente = "V" + iuP;
      sqlite3_bind_text(p, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(p, 2, nom.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(p, 3, categories[k], -1, SQLITE_STATIC);
      sqlite3_bind_text(p, 4, date, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(p, 5, echeance, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(p, 6, date, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(p, 7, vente.c_str(), -1, SQLITE_TRANSIENT);
      // The sixth payment of each member has status 1, which the status='0' filter leaves out:
      // 5,000 rows of 60,000.
      sqlite3_bind_text(p, 8, k == 5 ? "1" : "0", -1, SQLITE_STATIC);
      sqlite3_bind_text(p, 9, iuP.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(p);
      sqlite3_reset(p);
    }
  }
  // Both statements must be finalized before the close, which SQLite refuses while one is still
  // alive.
  sqlite3_finalize(a);
  sqlite3_finalize(p);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The register's two reads in bare sqlite3, every value read as text.
double lectureNueBSS(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  int n = 0;
  for (const char* sql :
       {"SELECT * FROM abonnes_salle WHERE idm='M1' AND id_suc='S1' AND status='0' ORDER BY nom "
        "COLLATE NOCASE",
        "SELECT iu_abonne, categorie, MAX(date_echeance) date_echeance FROM abonnements_salle "
        "WHERE idm='M1' AND id_suc='S1' AND status='0' GROUP BY iu_abonne, categorie"}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // Asking for size and text makes SQLite hand over each value, so the floor covers reading the
    // columns and not just stepping through rows. n counts the non-empty ones.
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st); ++c)
        n += sqlite3_column_bytes(st, c) > 0 && sqlite3_column_text(st, c);
    sqlite3_finalize(st);
  }
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  // -1 marks a read that returned nothing, so that a failed opening or an empty table is not shown
  // as a very fast floor.
  return n > 0 ? ms : -1;
}

// The path is taken by value because a coroutine keeps its own copy across suspensions. code is a
// reference and must outlive the whole run.
QCoro::Task<> mesurerBSS(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  // Fixes today at 15 December 2025, before the screen is built, so the set of expired
  // subscriptions does not depend on the day of the run. Payments made in December 2025 are still
  // running at that date.
  horloge::fixer(QDateTime(QDate(2025, 12, 15), QTime(10, 0)));
  auto* ecran = new AbonnesSalleScreen;
  ecran->resize(1100, 760);
  ecran->show();
  co_await ecran->_fetch();  // warms the caches as the opening does
  std::vector<double> chargements;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    co_await ecran->_fetch();
    ecran->vue()->viewport()->repaint();
    chargements.push_back(msDepuisBench(t0));
  }
  // The worst of three loads is held against the goal, not the median.
  const double chargement = *std::max_element(chargements.begin(), chargements.end());
  const double nu = lectureNueBSS(chemin);
  // Where the load goes: the two reads through the data service.
  const SalleDonnees donnees(ContexteSalle::lire());
  auto t1 = std::chrono::steady_clock::now();
  const Rows membres = co_await donnees.abonnes();
  const double lectureMembres = msDepuisBench(t1);
  t1 = std::chrono::steady_clock::now();
  const salleSport::Echeances dates = co_await donnees.echeances();
  const double lectureEcheances = msDepuisBench(t1);

  // Found by its object name; findChild gives null if no line edit bears it, and the loops below
  // use the result directly.
  auto* recherche = ecran->findChild<QLineEdit*>(QStringLiteral("rechercheAbonnes"));
  const QString saisie = QStringLiteral("kabila 4242");
  std::vector<double> frappes;
  // Types the text one character more at a time, 11 steps from "k" to "kabila 4242".
  for (int n = 1; n <= saisie.size(); ++n) {
    const auto t0 = std::chrono::steady_clock::now();
    recherche->setText(saisie.left(n));
    ecran->vue()->viewport()->repaint();
    frappes.push_back(msDepuisBench(t0));
  }
  // Then erases it, 11 more steps down to the empty field, so the widening of the list is timed as
  // well. The last step leaves the register unfiltered.
  for (int n = saisie.size() - 1; n >= 0; --n) {
    const auto t0 = std::chrono::steady_clock::now();
    recherche->setText(saisie.left(n));
    ecran->vue()->viewport()->repaint();
    frappes.push_back(msDepuisBench(t0));
  }
  // One slow keystroke out of the 22 is enough to miss the goal.
  const double pire = *std::max_element(frappes.begin(), frappes.end());
  // Floor: the same search over the same texts, without the list.
  auto t0 = std::chrono::steady_clock::now();
  int trouves = 0;
  for (int n = 1; n <= saisie.size(); ++n) {
    const QString q = saisie.left(n);
    trouves = 0;
    // The typed text is already in lower case, so only the stored values are lowered. trouves
    // starts again at 0 for each prefix and ends with the count for the full text: 1, the member
    // named Kabila 4242.
    for (const Row& a : ecran->abonnes())
      trouves += a.value(QStringLiteral("nom")).toString().toLower().contains(q) ||
                 a.value(QStringLiteral("telephone")).toString().toLower().contains(q);
  }
  // Total of the 11 prefixes divided by 11, to compare with a single keystroke.
  const double filtreNu = msDepuisBench(t0) / saisie.size();

  t0 = std::chrono::steady_clock::now();
  const QDate aujourdhui = horloge::maintenant().date();
  // Works on the members and due dates the screen already holds, so no database read enters this
  // time; it covers building the lines and laying out the PDF.
  const documentsSalle::Rapport r = documentsSalle::construireRapport(
      QStringLiteral("expires"), ecran->abonnes(), ecran->echeances(), aujourdhui);
  const QByteArray pdf =
      documentsSalle::pdfRapport({QStringLiteral("Gym Olympe"), QStringLiteral("Av. du Stade"),
                                  QStringLiteral("0990"), QStringLiteral("Centre"), QStringLiteral("S1")},
                                 r, aujourdhui);
  const double rapport = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  QByteArray nuPdf;
  {
    // The inner block closes the painter, then the writer, then the buffer, in reverse order of
    // declaration. The document is thus complete before the clock is read.
    QBuffer b(&nuPdf);
    b.open(QIODevice::WriteOnly);
    QPdfWriter w(&b);
    w.setResolution(72);
    QPainter p(&w);
    int y = 40;
    for (const QStringList& l : r.lignes) {
      // Rows sit 18 points apart from 40 down to 796, which makes 43 per page; the next one, at
      // 814, goes to a new page.
      if (y > 800) {
        w.newPage();
        y = 40;
      }
      p.drawText(20, y, l.join(QStringLiteral("  ")));
      y += 18;
    }
  }
  const double rapportNu = msDepuisBench(t0);

  std::printf("Salle de sport : %d abonnés, %d paiements\n", kAbonnesBSS,
              kAbonnesBSS * kPaiementsParAbonneBSS);
  std::printf("%-48s %9.2f ms   but <  300 ms  %s (%d abonnés)\n", "chargement du registre (pire de trois)",
              chargement, chargement < 300 ? "OK" : "MANQUÉ", int(ecran->abonnes().size()));
  std::printf("%-48s %9.2f ms\n", "  les deux mêmes lectures en sqlite3 nu", nu);
  std::printf("%-48s %9.2f ms   (%d abonnés)\n", "  dont abonnés par le service", lectureMembres,
              int(membres.size()));
  std::printf("%-48s %9.2f ms   (%d abonnés datés)\n", "  dont échéances par le service", lectureEcheances,
              int(dates.size()));
  std::printf("%-48s %9.2f ms   but <   30 ms  %s\n", "recherche, pire frappe, liste redessinée", pire,
              pire < 30 ? "OK" : "MANQUÉ");
  std::printf("%-48s %9.2f ms   (%d trouvés)\n", "  le même filtre nu, par frappe", filtreNu, trouves);
  std::printf("%-48s %9.2f ms   but < 3000 ms  %s (%d lignes, %lld Ko)\n", "rapport des abonnements expirés",
              rapport, rapport < 3000 ? "OK" : "MANQUÉ", int(r.lignes.size()),
              static_cast<long long>(pdf.size() / 1024));
  std::printf("%-48s %9.2f ms\n", "  les mêmes cellules sur un QPdfWriter nu", rapportNu);
  // The three limits are strict, and the register must hold exactly 5,000 members, so a load that
  // is fast because it is incomplete fails.
  code = chargement < 300 && pire < 30 && rapport < 3000 && ecran->abonnes().size() == kAbonnesBSS ? 0 : 1;
  // The screen has no parent and is freed here, after the last reads of its members just above.
  delete ecran;
}
}  // namespace

int main(int argc, char** argv) {
  // idm and idsuc must match the 'M1' and 'S1' that remplirBSS writes, or the register would come
  // up empty and the member count would fail the run.
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}},
                                   {.remplir = remplirBSS, .dureeDite = false}, mesurerBSS,
                                   QStringLiteral("bench_salle_sport"));
}
