// The mobile-money transactions screen over 10,000 payments of the month: the worst search
// keystroke, the list redrawn, beside the same search as a bare scan of the rows' texts; and the
// PDF of all the rows, beside a bare QPdfWriter writing the same cells. Exits non-zero when a
// keystroke takes 16 ms or more or the PDF 3 s or more.
#include <qcoro/qcorotimer.h>

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "mesure_bench.h"
#include "paiements/transaction_mobile_money_screen.h"
#include "paiements/transactions_mobile_money.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kPaiementsBTMM = 10000;

// Writes each payment and its outcome under the same transaction id. All 20,000 inserts share one
// transaction, as a commit for each would make the filling far slower.
void remplirBTMM(ServeurEssai& serveur, const QDate& aujourdhui) {
  static const char* const kReseaux[] = {"MPESA", "Orange Money", "Airtel Money", "AfriMoney"};
  static const char* const kNoms[] = {"Jean",   "Marie",   "Élodie", "Paul",
                                      "Garçon", "Kabongo", "Amani",  "Zawadi"};
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.commencer();
    for (int i = 0; i < kPaiementsBTMM; ++i) {
      const QString id = QStringLiteral("MM%1").arg(100000 + i);
      // Days run from the 1st to today and start over, so the payments stay within the current
      // month and none is later than today. On the 10th, payment 9 falls on the 10th and payment
      // 10 on the 1st again.
      const QDate jour(aujourdhui.year(), aujourdhui.month(), 1 + i % aujourdhui.day());
      // The values vary by row but repeat on every run. Payment 1 is Marie 1, Orange Money, 42.25
      // USD (5 + 37 + 0.25). The last part of the phone number goes from 10000000 to 10069993, so
      // its length never changes.
      b.rawUpdate(QStringLiteral("INSERT INTO mm_transactions (transaction_id, date, idm, idsuc, nom_client, "
                                 "telephone, mode_paiement, montant, devise, produit, user) "
                                 "VALUES (?, ?, 'M1', 'S1', ?, ?, ?, ?, ?, ?, 'Awa')"),
                  {id, jour.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00"),
                   QString::fromUtf8(kNoms[i % 8]) + QStringLiteral(" %1").arg(i),
                   QStringLiteral("2438%1").arg(10000000 + i * 7), QString::fromUtf8(kReseaux[i % 4]),
                   double(5 + (i * 37) % 5000) + (i % 4) * 0.25,
                   i % 3 ? QStringLiteral("USD") : QStringLiteral("CDF"),
                   QStringLiteral("FS%1").arg(20261201000000LL + i)});
      // The test on 5 comes first: payment 35 is "refuse" although 7 divides it as well, payment 7
      // is "silence" and payment 1 "accepte".
      b.rawUpdate(
          QStringLiteral("INSERT INTO session_paiements (transaction_id, idm, telephone, issue, attentes) "
                         "VALUES (?, 'M1', '', ?, 0)"),
          {id, i % 5 == 0   ? QStringLiteral("refuse")
               : i % 7 == 0 ? QStringLiteral("silence")
                            : QStringLiteral("accepte")});
    }
    b.valider();
    return 0;
  });
}

// Prints a measure beside its floor and returns whether it is under the goal. The comparison is
// strict, so exactly 16 ms misses a goal of 16, and the floor has no part in the verdict.
bool ligneBTMM(const char* nom, double ms, double plancher, double but) {
  std::printf("%-44s %9.2f ms   plancher %9.2f ms   but < %.0f ms   %s\n", nom, ms, plancher, but,
              ms < but ? "ok" : "MANQUÉ");
  return ms < but;
}

// sendEvent delivers at once and does not take ownership, so the events can live on the stack and
// the field has handled the key when this returns.
void toucheBTMM(QWidget* champ, int touche, const QString& texte) {
  QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier, texte);
  QCoreApplication::sendEvent(champ, &appui);
  QKeyEvent relache(QEvent::KeyRelease, touche, Qt::NoModifier, texte);
  QCoreApplication::sendEvent(champ, &relache);
}

// The same search without the screen: every row's four texts scanned for the lower-case query.
int plancherRechercheBTMM(const QList<transactionsMobileMoney::Transaction>& lignes, const QString& q) {
  // A row counts once however many of its texts match. contains ignores case but not accents, so
  // "elodie" does not find "Élodie" here.
  int n = 0;
  for (const auto& t : lignes)
    if (t.client.contains(q, Qt::CaseInsensitive) || t.telephone.contains(q) ||
        t.reseau.contains(q, Qt::CaseInsensitive) || QString::number(t.montant).contains(q))
      ++n;
  return n;
}

QByteArray plancherPdfBTMM(const QList<transactionsMobileMoney::Transaction>& lignes) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setPageSize(QPageSize(QPageSize::A4));
  w.setPageOrientation(QPageLayout::Landscape);
  // One unit is one point. The eight columns start at 20 and are 95 apart, the last at 685.
  w.setResolution(72);
  QPainter p(&w);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
  double y = 40;
  for (const auto& t : lignes) {
    const QStringList c{
        t.date,      t.client,  t.telephoneNational(), t.reseau, montants::formatFr(t.montant), t.devise,
        t.reference, t.statut()};
    double x = 20;
    for (const QString& s : c) {
      p.drawText(QPointF(x, y), s);
      x += 95;
    }
    y += 16;
    // Rows go from 40 to 568, 34 to a page, so 10,000 rows take 295 pages.
    if (y > 570) {
      w.newPage();
      y = 40;
    }
  }
  // The painter must end before octets is returned, because that is when the document is
  // completed.
  p.end();
  return octets;
}

QCoro::Task<> mesurerBTMM(int& code) {
  bool ok = true;
  auto* ecran = new TransactionMobileMoneyScreen;
  ecran->resize(1280, 800);
  const auto t0 = std::chrono::steady_clock::now();
  // Loading goes on after show(), so the loop that follows sleeps a millisecond at a time to give
  // the event loop its turn. It has no time limit and ends only when the screen reports its load
  // done.
  ecran->show();
  while (!ecran->charge()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  std::printf("Chargement du mois : %lld transactions en %.0f ms\n",
              qlonglong(ecran->lignesAffichees().size()), msDepuisBench(t0));
  ok &= ecran->lignesAffichees().size() == kPaiementsBTMM;
  // Kept before any search: the screen's own list shrinks with the filter, while the floor and the
  // PDF need all the rows.
  const QList<transactionsMobileMoney::Transaction> toutes = ecran->lignesAffichees();

  auto* champ = ecran->findChild<QLineEdit*>(QStringLiteral("recherche_periode"));
  champ->setFocus();
  // Every keystroke of the sequence three times; a keystroke's time is its median of three, so
  // that one pause of the shared machine does not stand for the screen.
  std::vector<std::vector<double>> frappes, planchers;
  for (int tour = 0; tour < 3; ++tour) {
    // k numbers the keystrokes of a pass and restarts with each one, so the three times of a
    // keystroke land in the same slot. The four words make 18 characters and as many erasures, 36
    // slots in all.
    size_t k = 0;
    QString tape;
    const auto frapper = [&](int touche, const QString& texte) {
      const auto t = std::chrono::steady_clock::now();
      toucheBTMM(champ, touche, texte);
      // What the window redraws for that keystroke (the field, the summary, the list), until the
      // view's own deferred layout, queued by the change, has run and drawn too.
      for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
      }
      if (frappes.size() <= k) frappes.resize(k + 1);
      frappes[k++].push_back(msDepuisBench(t));
    };
    for (const QString& mot :
         {QStringLiteral("orange"), QStringLiteral("0812"), QStringLiteral("25"), QStringLiteral("elodie")}) {
      for (const QChar c : mot) {
        frapper(0, QString(c));
        tape += c;
        const auto t = std::chrono::steady_clock::now();
        (void)plancherRechercheBTMM(toutes, tape);
        // frapper has already moved k on, hence k - 1. Erasures have no floor, so their slots stay
        // empty and pireMediane skips them.
        if (planchers.size() < k) planchers.resize(k);
        planchers[k - 1].push_back(msDepuisBench(t));
      }
      // One erasure per character empties the field before the next word. These are timed as well,
      // since the list grows back with each of them.
      for (int i = 0; i < mot.size(); ++i) frapper(Qt::Key_Backspace, QString());
      tape.clear();
    }
  }
  // Sorts each series in place and keeps the largest median: 9, 40 and 10 count as 10, so a single
  // slow pass is ignored.
  const auto pireMediane = [](std::vector<std::vector<double>>& series) {
    double pire = 0;
    for (auto& v : series) {
      if (v.empty()) continue;
      std::sort(v.begin(), v.end());
      pire = std::max(pire, v[v.size() / 2]);
    }
    return pire;
  };
  const double pire = pireMediane(frappes), plancher = pireMediane(planchers);
  std::printf("Frappes : %zu par tour, 3 tours\n", frappes.size());
  // Once the last word is erased the field must be empty and all the payments listed again, or the
  // bench fails whatever the times.
  ok &= champ->text().isEmpty() && ecran->lignesAffichees().size() == kPaiementsBTMM;
  ok &= ligneBTMM("Pire frappe de la recherche (liste redessinée)", pire, plancher, 16);

  const transactionsMobileMoney::EntetePdf e{"Kivu Change", "Goma centre", ecran->filtre().resume(),
                                             horloge::maintenant()};
  QByteArray pdf;
  auto t1 = std::chrono::steady_clock::now();
  pdf = transactionsMobileMoney::pdf(toutes, e);
  const double msPdf = msDepuisBench(t1);
  t1 = std::chrono::steady_clock::now();
  const QByteArray nu = plancherPdfBTMM(toutes);
  const double msNu = msDepuisBench(t1);
  std::printf("PDF : %lld Ko (QPdfWriter nu : %lld Ko)\n", qlonglong(pdf.size() / 1024),
              qlonglong(nu.size() / 1024));
  ok &= ligneBTMM("PDF des 10 000 transactions", msPdf, msNu, 3000);
  delete ecran;
  code = ok ? 0 : 1;
}
}  // namespace

// The platform is chosen before QApplication is built, since Qt loads its platform plugin at that
// point. The payments are written before the measure because the screen reads them as soon as it
// is shown, and banc must live until the measure ends, as it holds the server being read.
int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QApplication app(argc, argv);
  silencerJournalBench();
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}});
  remplirBTMM(banc.serveur, horloge::maintenant().date());
  return executerMesureBench(app, mesurerBTMM, QStringLiteral("bench_transactions_mobile_money"));
}
