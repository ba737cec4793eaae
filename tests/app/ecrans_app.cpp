#include "ecrans_app.h"

#include <QDir>
#include <QThread>
#include <QThreadPool>
#include <cstdio>

#include "accueil/dashboard_entry_hook.h"
#include "app/demarrage.h"
#include "app/my_app.h"
#include "core/avis_ecriture.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "core/serveur_client_suivi.h"
#include "core/travailleur_base.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// A migration that changes no data and only sleeps on the thread that runs it, so a test decides
// how long the upgrade takes.
class EtapeEssai : public Migration {
 public:
  EtapeEssai(int v, int ms) : _v(v), _ms(ms) {}
  int version() const override { return _v; }
  QString description() const override {
    return QStringLiteral(
               "Étape d'essai %1 : création des tables de ventes, de stock et de caisse, "
               "index d'analyse et reprise des données existantes du commerce")
        .arg(_v);
  }
  void upgrade(Executor&, PreferencesStore&) override { QThread::msleep(_ms); }

 private:
  int _v, _ms;
};
}  // namespace

void EcransApp::SetUp() {
  TestDonnees::SetUp();
  // With a factor of 0.05, a delay of 1000 ms passes in 50 ms.
  horloge::setFacteurDelais(0.05);
  theme::appliquer(false);
  etapesEssai(2, 0);
}

void EcransApp::TearDown() {
  // The window goes first, while the data it may still use is in place. Deferred deletions are
  // then sent by hand, because an ordinary pass over the events can leave them waiting.
  _app.reset();
  epuiserEvenements();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TestDonnees::TearDown();
  theme::appliquer(false);
}

// Versions run from 1 to nombre, so etapesEssai(2, 0) gives versions 1 and 2 without a wait. The
// numbers are captured by value because the factory runs after this function has returned.
void EcransApp::etapesEssai(int nombre, int msParEtape) {
  MigrationService::setFabriqueEtapes([nombre, msParEtape] {
    MigrationService::ListeEtapes l;
    for (int v = 1; v <= nombre; ++v) l << std::make_shared<EtapeEssai>(v, msParEtape);
    return l;
  });
}

void EcransApp::ouvrirApp(QSize taille) {
  _app = std::make_unique<MyApp>();
  _app->resize(taille);
  _app->show();
}

Navigateur* EcransApp::nav() const { return _app ? _app->navigateur() : nullptr; }

QString EcransApp::pageCourante() const {
  // Gives an empty name before ouvrirApp() or while no page is current, so attendrePage() can poll
  // at any time.
  return nav() && nav()->courant() ? nav()->courant()->objectName() : QString();
}

bool EcransApp::attendrePage(const QString& nom, int msMax) {
  return attendreQue([&] { return pageCourante() == nom; }, msMax);
}

void EcransApp::capturer(const QString& nom) const {
  capturerTelQuel(_app.get(), QStringLiteral("app_") + nom, 30);
}

// The text must match in full, and only labels and push buttons are searched. Visibility is judged
// relative to the window, so a text counts even if the window itself is not shown.
bool texteVisible(const QWidget* racine, const QString& texte) {
  const auto labels = racine->findChildren<QLabel*>();
  for (auto* l : labels)
    if (l->isVisibleTo(racine->window()) && l->text() == texte) return true;
  const auto boutons = racine->findChildren<QPushButton*>();
  for (auto* b : boutons)
    if (b->isVisibleTo(racine->window()) && b->text() == texte) return true;
  return false;
}

bool attendreCalme() {
  const auto calme = [] {
    return TravailleurBase::tachesEnAttente() == 0 &&
           QThreadPool::globalInstance()->activeThreadCount() == 0 &&
           serveurClientSuivi::requetesEnCours() == 0;
  };
  // One quiet moment is not enough: a finished job can post an event that starts another, such as
  // a reply that leads to a database write. Each round delivers events and then waits for all
  // three counts to reach zero.
  for (int tour = 0; tour < 3; ++tour) {
    epuiserEvenements();
    if (!attendreQue(calme)) {
      // What is still under way, so that a run that hangs says where.
      std::fprintf(stderr, "attendreCalme : %d tâche(s) de base, %d fil(s) du pool, requêtes : %s\n",
                   TravailleurBase::tachesEnAttente(), QThreadPool::globalInstance()->activeThreadCount(),
                   qPrintable(serveurClientSuivi::adressesEnCours().join(QStringLiteral(", "))));
      return false;
    }
  }
  epuiserEvenements();
  return true;
}

void PagesSeules::SetUp() {
  TestDonnees::SetUp();
  ouvrirBasePrete();
  reglerPreferences({QStringLiteral("role=Admin"), QStringLiteral("entreprise=Kivu Commerce"),
                     QStringLiteral("id=1"), QStringLiteral("idm=M1"), QStringLiteral("idsuc=S1"),
                     // The local network's client posts ask for their server's address otherwise.
                     QStringLiteral("server_url=http://127.0.0.1:9")});
  // The wiring comes first and the write notifier and listeners are cut after it; the other way
  // round, the wiring could put them back.
  raccorderDomaines();
  DatabaseService::instance().setNotifieurEcriture(nullptr);
  QObject::disconnect(&AvisEcriture::instance(), &AvisEcriture::ecriture, nullptr, nullptr);
  DashboardEntryHook::setEtapes(
      {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, [](QPointer<QWidget>) {}});
  // The engine's timed work, once a page has kicked it (counts, passes, pulls, repairs), reads synced
  // tables on no page's behalf, whichever page is open when its time comes.
  AutoSyncService::Crochets& moteur = AutoSyncService::instance().crochets();
  // Copied before the hooks are overwritten, because moteur is a reference to the shared engine
  // and TearDown needs the real ones.
  _crochetsMoteur = moteur;
  moteur.demarrage = moteur.tick = moteur.reparationDemarrage =
      moteur.reception = []() -> QCoro::Task<> { co_return; };
}

void PagesSeules::TearDown() {
  DashboardEntryHook::setEtapes({});
  AutoSyncService::instance().crochets() = _crochetsMoteur;
  TestDonnees::TearDown();
}
