// The school's documents at 2,000 pupils: the pupils list, the new enrolments and a pupil's fee
// detail. Goal: the UI thread's longest pause under 100 ms while each is built, beside the same
// document built on the UI thread (as the screens did) and its build time.
//   ./build-bench/bench/bench_pdf_ecole
#include <QApplication>
#include <QTemporaryDir>

#include "mesure_bench.h"
#include "secteurs/ecole/blocs_pdf_ecole.h"
#include "secteurs/ecole/frais_eleve.h"

namespace {
// Builds three school documents from rows made in memory, each one twice: directly on the UI
// thread, then through its HorsFil variant. pauseMaxBench wraps both builds and gives the longest
// pause, and the results are gathered in one LignePE per document. The table is printed once all
// three are done. The exit code depends on the second build alone, the first being there for
// comparison.
constexpr int kElevesPE = 2000;
constexpr double kPauseMaxPE = 100;

Rows elevesPE() {
  Rows r;
  r.reserve(kElevesPE);
  // Surnames repeat every 997 pupils while the code and the postnom stay unique, so the lists
  // contain namesakes that can still be told apart.
  for (int i = 0; i < kElevesPE; ++i)
    r << Row{{QStringLiteral("code"), QString::number(261228130000LL + i)},
             {QStringLiteral("nom"), QStringLiteral("Kabongo%1").arg(i % 997)},
             {QStringLiteral("postnom"), QStringLiteral("Mwamba%1").arg(i)},
             {QStringLiteral("prenom"), QStringLiteral("Esther Grâce")},
             {QStringLiteral("sexe"), i % 2 ? QStringLiteral("F") : QStringLiteral("M")},
             {QStringLiteral("date_naissance"), QStringLiteral("2014-03-05")},
             {QStringLiteral("date_entree"), QStringLiteral("2026-09-02")},
             {QStringLiteral("classe"), QStringLiteral("6A")},
             {QStringLiteral("tel_tutaire"), QStringLiteral("0990%1").arg(100000 + i)}};
  return r;
}

Rows lignesFraisPE() {
  Rows r;
  for (int i = 0; i < 12; ++i)
    r << Row{{QStringLiteral("libelle"), QStringLiteral("Frais %1").arg(i)},
             {QStringLiteral("totalAPayer"), 100.0 + i},
             {QStringLiteral("totalPaye"), 40.0},
             {QStringLiteral("devise"), i % 2 ? QStringLiteral("FC") : QStringLiteral("USD")}};
  return r;
}

// Only the name is given at creation; the figures start at zero and are filled in as the two
// builds end. The name points to a string literal, so it needs no owner.
struct LignePE {
  const char* nom;
  double pauseAvant = 0, pauseApres = 0, totalApres = 0;
  qint64 octets = 0;
};

QCoro::Task<> mesurerPE(int& code) {
  const Rows eleves = elevesPE();
  const Rows classes{
      {{QStringLiteral("code"), QStringLiteral("6A")}, {QStringLiteral("nom"), QStringLiteral("6e A")}}};
  const blocsPdfEcole::EnteteListe entete{QStringLiteral("Secondaire"), QStringLiteral("Biologie"),
                                          QStringLiteral("6e A"), QStringLiteral("2026-2027")};
  const Rows frais = lignesFraisPE();
  // first() requires a non-empty list, so kElevesPE must stay above zero.
  const Row eleve = eleves.first();
  QList<LignePE> lignes;

  for (int doc = 0; doc < 3; ++doc) {
    LignePE l{doc == 0 ? "liste des apprenants" : doc == 1 ? "nouveaux inscrits" : "détail des frais"};
    // The lambda captures by reference and must outlive its own coroutine; awaiting it within the
    // same expression keeps it and the locals it uses alive until the build ends.
    l.pauseAvant = co_await pauseMaxBench([&]() -> QCoro::Task<> {
      if (doc == 0) blocsPdfEcole::listeApprenantsPdf(eleves, entete);
      if (doc == 1) blocsPdfEcole::nouveauxInscritsPdf(eleves, classes, entete);
      if (doc == 2) fraisEleve::detailFraisPdf(frais, eleve, {});
      // Nothing is awaited here, so this co_return is what makes the lambda a coroutine, as its
      // return type demands.
      co_return;
    });
    const auto t0 = std::chrono::steady_clock::now();
    l.pauseApres = co_await pauseMaxBench([&]() -> QCoro::Task<> {
      QByteArray pdf;
      if (doc == 0) pdf = co_await blocsPdfEcole::listeApprenantsPdfHorsFil(eleves, entete);
      if (doc == 1) pdf = co_await blocsPdfEcole::nouveauxInscritsPdfHorsFil(eleves, classes, entete);
      if (doc == 2) pdf = co_await fraisEleve::detailFraisPdfHorsFil(frais, eleve, {});
      l.octets = pdf.size();
    });
    // Taken around pauseMaxBench, so the total also includes whatever that helper adds to the
    // build.
    l.totalApres = msDepuisBench(t0);
    lignes << l;
  }

  std::printf("Documents de l'école : %d apprenants\n", kElevesPE);
  std::printf("%-24s %16s %16s %12s %8s\n", "document", "pause avant ms", "pause après ms", "total ms", "Ko");
  bool ok = true;
  for (const LignePE& l : lignes) {
    // The size check stops an empty document from passing merely because it caused no pause.
    const bool bon = l.pauseApres < kPauseMaxPE && l.octets > 0;
    ok = ok && bon;
    std::printf("%-24s %16.1f %16.1f %12.1f %8lld  but < %.0f ms  %s\n", l.nom, l.pauseAvant, l.pauseApres,
                l.totalApres, static_cast<long long>(l.octets / 1024), kPauseMaxPE, bon ? "OK" : "MANQUÉ");
  }
  code = ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  // Must be set before QApplication is constructed, since Qt picks its platform plugin there.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The directory is removed when this object is destroyed, so it has to live until the
  // measurement has returned.
  QTemporaryDir dossier;
  donneesBench(dossier, {{"entreprise", "Complexe scolaire La Colombe"},
                         {"nomsuccursale", "Gombe"},
                         {"adresse", "Avenue de la Paix 12, Kinshasa"},
                         {"nom", "Directrice"}});
  return executerMesureBench(app, mesurerPE, QStringLiteral("bench_pdf_ecole"));
}
