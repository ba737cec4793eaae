#include <QDebug>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "sync/auto_sync_service.h"

void AutoSyncService::setImportProgress(std::optional<ImportProgress> p) {
  _importProgress = std::move(p);
  Q_EMIT importProgressChange();
}

void AutoSyncService::setImportEnCours(bool enCours) { _importEnCours = enCours; }

bool AutoSyncService::_aDonneesSuccursale(Executor& db, const QString& idm, const QString& idsuc) {
  if (idm.isEmpty()) return false;
  for (const char* table : {"produits", "ventes", "clients"}) {
    try {
      const QString sql = QStringLiteral("SELECT 1 FROM ") + QString::fromLatin1(table) +
                          (idsuc.isEmpty() ? QStringLiteral(" WHERE idm = ? LIMIT 1")
                                           : QStringLiteral(" WHERE idm = ? AND id_suc = ? LIMIT 1"));
      const QVariantList args = idsuc.isEmpty() ? QVariantList{idm} : QVariantList{idm, idsuc};
      if (!db.rawQuery(sql, args).isEmpty()) return true;
    } catch (const std::exception&) {
      // A table that cannot be read counts as empty.
    }
  }
  return false;
}

QCoro::Task<> AutoSyncService::evaluerImportInitial(PreferencesStore* prefs) {
  PreferencesStore& p = prefs ? *prefs : PreferencesStore::instance();
  bool montrer = false;
  if (!_importEnCours) {
    try {
      const QString idm = p.getString(QStringLiteral("idm")).value_or(QString());
      const QString idsuc = p.getString(QStringLiteral("idsuc")).value_or(QString());
      const QString marque = QStringLiteral("import_suc_") + idm + QStringLiteral("|") + idsuc;
      if (_actif(p) && !idm.isEmpty() && !p.valeur(marque).toBool()) {
        Executor* db = co_await DatabaseService::instance().database();
        montrer = !_aDonneesSuccursale(*db, idm, idsuc);
      }
    } catch (const std::exception& e) {
      qInfo().noquote() << QStringLiteral("[AutoSync/import] évaluation: ") + QString::fromUtf8(e.what());
      montrer = false;
    }
  }
  _afficherBadgeImport(montrer);
}

void AutoSyncService::_afficherBadgeImport(bool visible) {
  if (visible == _badgeImport) return;
  _badgeImport = visible;
  if (visible)
    qInfo().noquote() << QStringLiteral("[AutoSync/import] succursale sans données → badge import affiché");
  Q_EMIT badgeImportChange(visible);
}
