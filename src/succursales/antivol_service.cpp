#include "succursales/antivol_service.h"

#include "core/horloge.h"
#include "core/preferences_store.h"

AntivolService& AntivolService::instance() {
  static AntivolService s;
  return s;
}

void AntivolService::demarrer() {
  const QString serie =
      PreferencesStore::instance().getString(QStringLiteral("antivol_serie")).value_or(QString());
  if (serie.isEmpty()) return;
  const qint64 maintenant = horloge::epochMs();
  if (_derniereOuvertureMs >= 0 && maintenant - _derniereOuvertureMs < kIntervalleOuvertureMs) return;
  _derniereOuvertureMs = maintenant;
  if (_signal) _signal(QStringLiteral("ouverture"), serie);
}

void AntivolService::setSignal(Signal signal) { _signal = std::move(signal); }

void AntivolService::oublier() { _derniereOuvertureMs = -1; }
