#pragma once

//! `expirerRequetes(ms)` n'avance l'horloge qu'une fois la requête partie et lue par le serveur d'essai
//! quand un comportement de celui-ci la retarde (un délai posé pour un chemin précis, une photo, ou pour sa
//! route) ; `tuerEnfantA(enfant, etape, ms)` tue un processus enfant à quelques ms d'une étape de son
//! travail que l'essai voit (requêtes reçues, lignes écrites, `lignesEnfant`), jamais après un temps seul.
//! `lancerEnfant` relance le programme d'essai comme l'enfant d'un essai coupé (variable, dossier de
//! données, serveur d'essai), `ouvrirEnfant` ouvre, dans l'enfant, préférences et base puis dit « PRET ».
//! `epuiserEvenements()`, ce qu'une action a mis en file (appels, affichage des widgets ajoutés) traité
//! jusqu'au bout, en tours et non en temps ; les captures le font avant l'image et après le retour au thème
//! clair. `ouvrirBaseAu(moment)`, la base prête à une heure fixée ; `ecran_serveur_essai.h` : la fixture
//! d'un écran avec le serveur (`demarrer(moment, facteur)`, `nav`, `db`) ; `autorisations_essai.h` et
//! `partages_essai.h` : les permissions accordées ou refusées, les partages gardés.

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <source_location>

// Lets ms of real time pass, events processed, for a wait that expects nothing to happen (no request
// sent, no window opened): there is no event to wait for, only a time long enough for a fault to show.
// Anything that should happen is waited for with attendreQue instead.
void laisserPasserTempsReel(int ms);
// Runs what is queued (calls, the showing of widgets just laid out, layouts), then what that queues in
// turn, until a round delivers nothing: the end of what an action set off, in rounds not time, so the
// same under any load, where a guessed time may run out first.
void epuiserEvenements();
// Processes events until the condition holds or the time runs out; gives the condition. The default
// is a guard against a hang, not a measure: under a loaded machine (sanitizers, ctest -j twice the
// cores) what holds in a second may take many. A wait that expects nothing to happen gives its own
// short time; one that runs out on the default names its caller on stderr.
constexpr int kAttenteQueMs = 30000;
bool attendreQue(const std::function<bool()>& condition, int msMax = kAttenteQueMs,
                 std::source_location lieu = std::source_location::current());
// Whether every animation under racine (slides, fades) has stopped: the end of a real-time movement.
bool animationsArretees(const QObject* racine);
// Moves the fake clock by ms and runs what the timers it reached set off (under simulated delays),
// and the coroutines awaiting them.
void avancerHorloge(qint64 ms);

// Runs the event loop until the task ends; gives its result or throws its error.
// (QCoro::waitFor never returns when the task throws.) `tour`, when given, runs at each look while
// the task is under way (a test moving its fake clock).
template <typename T>
T attendre(QCoro::Task<T>&& t, const std::function<void()>& tour = {}, int limiteMs = 600000) {
  std::optional<T> resultat;
  std::exception_ptr erreur;
  bool fini = false;
  auto enveloppe = [](QCoro::Task<T> tache, std::optional<T>& r, std::exception_ptr& e,
                      bool& f) -> QCoro::Task<> {
    try {
      r.emplace(co_await std::move(tache));
    } catch (...) {
      e = std::current_exception();
    }
    f = true;
  };
  auto w = enveloppe(std::move(t), resultat, erreur, fini);
  attendreQue(
      [&] {
        if (!fini && tour) tour();
        return fini;
      },
      limiteMs);
  if (erreur) std::rethrow_exception(erreur);
  return std::move(resultat.value());
}
inline void attendre(QCoro::Task<>&& t) {
  std::exception_ptr erreur;
  bool fini = false;
  auto enveloppe = [](QCoro::Task<> tache, std::exception_ptr& e, bool& f) -> QCoro::Task<> {
    try {
      co_await std::move(tache);
    } catch (...) {
      e = std::current_exception();
    }
    f = true;
  };
  auto w = enveloppe(std::move(t), erreur, fini);
  attendreQue([&] { return fini; }, 600000);
  if (erreur) std::rethrow_exception(erreur);
}

// Under simulated delays (horloge::simulerDelais): once a request to the server is under way, moves
// the fake clock by ms, so that a request whose time-out is at most ms gives up. Gives whether a
// request was under way.
bool expirerRequetes(qint64 ms);

class Executor;
class QProcess;
// Starts this test program again as a child that runs the tests `filtre` names, offscreen, on the data
// folder `dossier`, with `variable` set to `valeur` (without it, those tests skip) and, when given, the
// stand-in server's address; what the child writes to stderr is dropped.
void lancerEnfant(QProcess& enfant, const char* variable, const QString& valeur, const QString& filtre,
                  const QString& dossier, const QString& serveur = {});
// In the child: the preference store and the database opened, then "PRET" said to the parent.
Executor* ouvrirEnfant();
// Waits until a child test process prints a line "PRET" (what it was started for is under way) or
// ends; gives whether it said so. What it prints after that line is left to read.
bool attendreEnfantPret(QProcess& enfant, int msMax = 30000);
// Waits until the child has reached a step of its work that the test sees (`etape`: requests the
// stand-in received, lines the child printed) or has ended, lets ms of real time pass, then kills it
// with SIGKILL if it is still running; gives whether it was killed. A kill after a time alone lands
// after the end of the work on a machine fast enough.
bool tuerEnfantA(QProcess& enfant, const std::function<bool()>& etape, int ms);
// The lines the child has printed since the last call that start with `marque` (a finished step).
int lignesEnfant(QProcess& enfant, const QByteArray& marque);
// Whether the child has ended within msMax, also when it ended before the call (waitForFinished
// alone answers false for a child already gone).
bool enfantTermine(QProcess& enfant, int msMax);

// Collects the console lines written while it lives.
class CaptureJournal {
 public:
  CaptureJournal();
  ~CaptureJournal();
  QStringList lignes() const;
  bool contient(const QString& morceau) const;
  int compte(const QString& morceau) const;

 private:
  struct Lignes;
  int _id;
  std::shared_ptr<Lignes> _lignes;
};

// Every test gets a new empty data folder (MERUVA_DONNEES), an open preference store in it, a
// closed database service, the real clock and real delays.
class Executor;
class QDateTime;

class TestDonnees : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  QString dossier() const { return _dossier.path(); }
  // Opens the database at the schema of this build, copied from one migrated once per run.
  void ouvrirBasePrete();
  // The same with the clock fixed at `moment`; gives the database's executor.
  Executor* ouvrirBaseAu(const QDateTime& moment);
  // Opens the database through the service, running the migration like a real start.
  void ouvrirBase();

  QTemporaryDir _dossier;
};
