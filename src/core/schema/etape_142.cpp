/*
 * Prepares the co-op bank tables for sending: columns first, since the updates read and write iu,
 * then keys in two passes, the members' shared key before the generated ones.
 */
#include "core/schema/etape_142.h"

#include "core/cle_ligne.h"
#include "core/executor.h"
#include "core/membres_banque_coop.h"

QString MigrationV142::description() const {
  return QStringLiteral("Banque coopérative : clés et état d'envoi des membres, produits et opérations");
}

void MigrationV142::upgrade(Executor& db, PreferencesStore&) {
  for (const char* t : {"membres", "operationsCoopec", "livre_compta"})
    ajouterColonneSchema(db, QString::fromLatin1(t), QStringLiteral("iu"), QStringLiteral("TEXT"));
  // Rows already present read the default 'no' once the column is added, so no update has to fill
  // etat.
  for (const char* t :
       {"membres", "solde_epargne", "credit_produit", "epargne_produit", "operationsCoopec", "livre_compta"})
    ajouterColonneSchema(db, QString::fromLatin1(t), QStringLiteral("etat"), QStringLiteral("TEXT"),
                         QStringLiteral(" DEFAULT 'no'"));
  // Two devices that fetched one member from the server hold it under one key.
  db.rawUpdate(QStringLiteral("UPDATE membres SET iu = %1 WHERE COALESCE(tmp, '') <> '' AND %2")
                   .arg(membresBanqueCoop::cleSql(), cleLigne::sansCleSql(QStringLiteral("iu"))));
  // Runs last because it takes just the rows still without a key: a member with a non-empty tmp
  // was keyed above and keeps that key, one without tmp gets a new key here.
  for (const char* t : {"membres", "operationsCoopec", "livre_compta"})
    db.rawUpdate(QStringLiteral("UPDATE %1 SET iu = %2 WHERE %3")
                     .arg(QString::fromLatin1(t), cleLigne::nouvelleCleSql(QStringLiteral("rowid")),
                          cleLigne::sansCleSql(QStringLiteral("iu"))));
}
