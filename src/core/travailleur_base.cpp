#include "core/travailleur_base.h"

#include <QCoreApplication>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <vector>

#include "core/avis_ecriture.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"

namespace travailleurBase {
namespace {
std::atomic<int> tachesEnAttente{0};

QMutex& verrouVivants() {
  static QMutex m;
  return m;
}
std::vector<TravailleurBase*>& vivants() {
  static std::vector<TravailleurBase*> v;
  return v;
}

// Most workers are function statics, destroyed after Qt's own: a thread still idle in their pool
// would end after the thread storage of the fonts it drew with. Closed with the application instead.
void fermerVivants() {
  std::vector<TravailleurBase*> copie;
  {
    const QMutexLocker verrou(&verrouVivants());
    copie = vivants();
  }
  for (TravailleurBase* t : copie) t->fermer();
}
}  // namespace
}  // namespace travailleurBase

TravailleurBase::CompteAttente::CompteAttente() { ++travailleurBase::tachesEnAttente; }
TravailleurBase::CompteAttente::~CompteAttente() { --travailleurBase::tachesEnAttente; }
int TravailleurBase::tachesEnAttente() { return travailleurBase::tachesEnAttente.load(); }

TravailleurBase::TravailleurBase(Avis avis) : _avis(avis) {
  _fil.setMaxThreadCount(1);
  {
    const QMutexLocker verrou(&travailleurBase::verrouVivants());
    travailleurBase::vivants().push_back(this);
    static const bool inscrit = (qAddPostRoutine(travailleurBase::fermerVivants), true);
    Q_UNUSED(inscrit);
  }
  _surFermeture =
      QObject::connect(&DatabaseService::instance(), &DatabaseService::fermeture, [this] { fermer(); });
}

TravailleurBase::~TravailleurBase() {
  {
    const QMutexLocker verrou(&travailleurBase::verrouVivants());
    auto& v = travailleurBase::vivants();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  QObject::disconnect(_surFermeture);
  fermer();
}

void TravailleurBase::fermer() {
  _fil.waitForDone();
  _connexion.reset();
}

QString TravailleurBase::chemin() { return DatabaseService::instance().cheminFichier(); }

ConnexionSqlite& TravailleurBase::connexion(const QString& chemin) {
  if (!_connexion || _connexion->chemin() != chemin) {
    _connexion.reset();
    auto c = std::make_unique<ConnexionSqlite>();
    c->ouvrir(chemin);
    if (_avis == Avis::tables)
      c->setSurEcritures([](const QStringList& tables) {
        // Told on the UI thread, where the push and the listeners live.
        QMetaObject::invokeMethod(
            &AvisEcriture::instance(), [tables] { AvisEcriture::signalerTables(tables); },
            Qt::QueuedConnection);
      });
    _connexion = std::move(c);
  }
  return *_connexion;
}
