/*
 * Reads and writes the rows of a transport table, either in the device's database or through
 * TransportApi, as enLigne tells. Live rows have status "0"; deleting sets "1" and leaves the row
 * in place. Firm and branch come from the preferences at each call. On the device, the database is
 * awaited before its first use.
 */
#include "secteurs/transport/registre_transport.h"

#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/proprietaires.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/transport_api.h"

namespace registreTransport {
// The strings are taken by value: the coroutine's frame then owns them, and they outlive a caller
// that has gone on while this one is suspended.
QCoro::Task<Rows> charger(bool enLigne, QString table) {
  if (!enLigne) co_return co_await chargerLocal(table);
  const Row filtre{{QStringLiteral("status"), QStringLiteral("0")},
                   {QStringLiteral("id_suc"), preferencesTransport::lire("idsuc")}};
  Rows r = co_await TransportApi::lister(preferencesTransport::lire("idm"), QStringLiteral("sys"),
                                         QStringLiteral("desc"), table, filtre);
  co_return r;
}

// The id breaks ties between rows with the same sys, so their order stays the same from one load
// to the next.
QCoro::Task<Rows> chargerLocal(QString table) {
  co_await DatabaseService::instance().database();
  // The table is this folder's constant, never user input.
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM ") + table +
          QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY sys DESC, id DESC"),
      {preferencesTransport::lire("idm"), preferencesTransport::lire("idsuc")});
}

QString nouvelIu() { return horloge::maintenant().toString(formatsDate::kHorodatage) + queueIu(); }

// Adds nothing to `ligne` but the merge key of a new row; other columns must already be set by the
// caller.
QCoro::Task<> enregistrer(bool enLigne, QString table, Row ligne, std::optional<qint64> id) {
  const QString idm = preferencesTransport::lire("idm");
  if (!id) {
    ligne.insert(QStringLiteral("iu"), nouvelIu());
    if (enLigne) {
      co_await TransportApi::upsert(idm, ligne, table);
      co_return;
    }
    co_await DatabaseService::instance().database();
    // Declared after the await and kept to the end of the block, so the scope covers the write and
    // no suspension falls inside it.
    const proprietaires::Portee portee(proprietaires::Proprietaire::transport);
    DatabaseService::instance().insert(table, ligne, Conflit::Replace);
    co_return;
  }
  if (enLigne) {
    co_await TransportApi::updateChamps(ligne, idm, table, QString::number(*id));
    co_return;
  }
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::transport);
  DatabaseService::instance().update(table, ligne, QStringLiteral("id = ?"), {*id});
}

QCoro::Task<> supprimer(bool enLigne, QString table, QString colonneEnvoi, qint64 id) {
  if (enLigne) {
    // Online, only the status is sent; colonneEnvoi serves the device's table alone.
    const Row champs{{QStringLiteral("status"), QStringLiteral("1")}};
    co_await TransportApi::updateChamps(champs, preferencesTransport::lire("idm"), table,
                                        QString::number(id));
    co_return;
  }
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::transport);
  // Table and column are this folder's constants, never user input.
  DatabaseService::instance().rawUpdate(QStringLiteral("UPDATE ") + table +
                                            QStringLiteral(" SET status = '1', ") + colonneEnvoi +
                                            QStringLiteral(" = 'no' WHERE id = ?"),
                                        {id});
}
}  // namespace registreTransport
