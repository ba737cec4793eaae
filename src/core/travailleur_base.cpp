#include "core/travailleur_base.h"

#include <atomic>

#include "core/avis_ecriture.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"

namespace travailleurBase {
namespace {
std::atomic<int> tachesEnAttente{0};
}  // namespace
}  // namespace travailleurBase

TravailleurBase::CompteAttente::CompteAttente() { ++travailleurBase::tachesEnAttente; }
TravailleurBase::CompteAttente::~CompteAttente() { --travailleurBase::tachesEnAttente; }
int TravailleurBase::tachesEnAttente() { return travailleurBase::tachesEnAttente.load(); }

TravailleurBase::TravailleurBase(Avis avis) : _avis(avis) {
  _fil.setMaxThreadCount(1);
  _surFermeture =
      QObject::connect(&DatabaseService::instance(), &DatabaseService::fermeture, [this] { fermer(); });
}

TravailleurBase::~TravailleurBase() {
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
