#include "succursales/position_poste_service.h"

#include "auth/position_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"

namespace {
QCoro::Task<> releveParDefautPoste() { co_await LocationService::instance().pushLocationToServer(); }
}  // namespace

PositionPosteService& PositionPosteService::instance() {
  static PositionPosteService* s = new PositionPosteService;
  return *s;
}

PositionPosteService::PositionPosteService() {
  connect(&_minuterie, &QTimer::timeout, this, [this] { relever(); });
}

QCoro::Task<bool> PositionPosteService::actif() {
  const auto& prefs = PreferencesStore::instance();
  if (prefs.getString(QStringLiteral("idm")).value_or(QString()).isEmpty()) co_return false;
  const auto geo = prefs.getString(QStringLiteral("geo_postes_active"));
  co_return !geo || *geo == QStringLiteral("oui");
}

QCoro::Task<> PositionPosteService::demarrer() {
  if (_minuterie.isActive()) co_return;
  if (!co_await actif()) co_return;
  if (_minuterie.isActive()) co_return;  // another caller started it meanwhile
  _minuterie.stop();
  _minuterie.start(horloge::delaiMs(kIntervalleMs));
  relever();
}

void PositionPosteService::relever() {
  lancerTache(_releve ? _releve() : releveParDefautPoste(), QStringLiteral("Position de ce poste"));
}

void PositionPosteService::setReleve(Releve releve) { _releve = std::move(releve); }

void PositionPosteService::arreter() { _minuterie.stop(); }
