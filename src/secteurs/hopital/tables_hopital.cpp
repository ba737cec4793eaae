#include "secteurs/hopital/tables_hopital.h"

#include <QDebug>
#include <QMutex>
#include <QSet>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preparation_envoi.h"
#include "core/schema/etapes_23_a_25.h"
#include "core/schema/schema_base.h"
#include "core/sync_registry.h"

namespace {
// patients and medecins come from the base schema, the others from the step that declares them.
QString declarationHopital(const QString& table) {
  if (table == QLatin1String("patients") || table == QLatin1String("medecins"))
    return definitionTableBase(table);
  return definitionTableV23(table);
}

QMutex mutexIdHopital;
QString secondeIdHopital;
QSet<QString> queuesIdHopital;
}  // namespace

namespace tablesHopital {
const QStringList& tablesPatients() {
  static const QStringList t = {QStringLiteral("patients"), QStringLiteral("soins"),
                                QStringLiteral("facturepatient"), QStringLiteral("consultations"),
                                QStringLiteral("litigeHopital")};
  return t;
}

QCoro::Task<bool> verifier(QString table) {
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!db->rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?;"),
                      {table})
             .isEmpty()) {
      qInfo().noquote() << QStringLiteral("La table '") + table + QStringLiteral("' existe déjà.");
      co_return true;
    }
    db->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + verifierIdentifiant(table) +
                QLatin1Char(' ') + declarationHopital(table));
    ajouterSuiviSync(*db, table);
    // And what the opening adds to every synchronised table, so that it comes back as it was.
    preparationEnvoi::preparer(*db, table, SyncRegistry::etatColDe(table).value_or(QStringLiteral("etat")));
    DatabaseService::viderCacheColonnes();
    qInfo().noquote() << QStringLiteral("La table '") + table + QStringLiteral("' a été créée avec succès.");
    co_return true;
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur lors de la création de la table '") + table +
                             QStringLiteral("': ") + texteErreur(e);
  }
  co_return false;
}

QCoro::Task<> verifierTablesPatients() {
  for (const QString& t : tablesPatients()) co_await verifier(t);
}
}  // namespace tablesHopital

QString identifiantHopital(const QString& prefixe) {
  const QString date = horloge::maintenant().toString(formatsDate::kHorodatage);
  QString queue;
  {
    QMutexLocker verrou(&mutexIdHopital);
    if (date != secondeIdHopital) {
      secondeIdHopital = date;
      queuesIdHopital.clear();
    }
    do {
      queue = queueIu();
    } while (queuesIdHopital.contains(queue));
    queuesIdHopital.insert(queue);
  }
  return prefixe + date + queue;
}
