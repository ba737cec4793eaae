/*
 * Reads and seeds a firm's payment accounts in compte_tresorerie, each under a key built from the
 * firm and the account's name. The key is built once in C++ and once in SQL, and the two must
 * change together or one account would get two keys. Seeding writes through ligne, so a default
 * account gets the same key on any device.
 */
#include "core/comptes_paiement.h"

#include <QSet>

#include "core/database_service.h"

namespace comptesPaiement {
// Firm "F1" and account "Cash" give "CP_F1_Cash". Both values go into one arg call, so a "%2"
// inside the firm's id is not itself replaced.
QString cle(const QString& idm, const QString& compte) { return QStringLiteral("CP_%1_%2").arg(idm, compte); }

// Without COALESCE one NULL column would make the whole key NULL.
QString cleSql() { return QStringLiteral("'CP_' || COALESCE(idm, '') || '_' || COALESCE(compte, '')"); }

Row ligne(const QString& compte, const QString& idm, const QVariant& status) {
  return {{QStringLiteral("compte"), compte},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("status"), status},
          {QStringLiteral("iu"), cle(idm, compte)}};
}

Rows vivants(const QString& idm) {
  Rows lignes;
  // Two rows of one name share a key until the upkeep merges them: one account.
  QSet<QString> vus;
  for (const Row& r : DatabaseService::instance().rawQuery(
           QStringLiteral(
               "SELECT id, compte FROM compte_tresorerie WHERE idm = ? AND status = 0 ORDER BY id"),
           {idm})) {
    const QString nom = r.value(QStringLiteral("compte")).toString();
    // Names are compared untrimmed, and the row with the lowest id is the one kept.
    if (nom.trimmed().isEmpty() || vus.contains(nom)) continue;
    vus.insert(nom);
    lignes << Row{{QStringLiteral("id"), r.value(QStringLiteral("id"))}, {QStringLiteral("compte"), nom}};
  }
  return lignes;
}

QStringList noms(const QString& idm) {
  QStringList n;
  for (const Row& r : vivants(idm)) n << r.value(QStringLiteral("compte")).toString();
  return n;
}

const QStringList& defauts() {
  static const QStringList n{QStringLiteral("Cash"),         QStringLiteral("Carte bancaire"),
                             QStringLiteral("MPESA"),        QStringLiteral("Orange Money"),
                             QStringLiteral("Airtel Money"), QStringLiteral("AfriMoney")};
  return n;
}

void semerDefauts(Executor& db, const QString& idm) {
  for (const QString& nom : defauts()) {
    // The status is not looked at, so a removed account counts as present and is not added again.
    if (!db.rawQuery(QStringLiteral("SELECT id FROM compte_tresorerie WHERE idm = ? AND compte = ? LIMIT 1"),
                     {idm, nom})
             .isEmpty())
      continue;
    db.insert(QStringLiteral("compte_tresorerie"), ligne(nom, idm));
  }
}

void semerDefauts(const QString& idm) {
  // No wait between the check and the insert: two callers never both find a default missing.
  DatabaseService::instance().transaction([&](Executor& t) { semerDefauts(t, idm); });
}
}  // namespace comptesPaiement
