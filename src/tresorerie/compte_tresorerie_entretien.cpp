#include "tresorerie/compte_tresorerie_entretien.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "tresorerie/payment_mode_service.h"

namespace compteTresorerieEntretien {

void removeDuplicateComptes() {
  try {
    // A removed twin never wins over a live account of the same name.
    DatabaseService::instance().execute(
        QStringLiteral("DELETE FROM compte_tresorerie WHERE id NOT IN ("
                       "SELECT COALESCE(MIN(CASE WHEN CAST(status AS INTEGER) = 0 THEN id END), MIN(id)) "
                       "FROM compte_tresorerie GROUP BY compte, idm)"));
    qInfo().noquote() << QStringLiteral("Doublons supprimés avec succès (basés sur le champ 'compte').");
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur lors de la suppression des doublons: ") + texteErreur(e);
  }
}

int checkAndCreateCompteTresorerie() {
  auto& db = DatabaseService::instance();
  int nombre = -1;
  try {
    if (!db.rawQuery(QStringLiteral(
                         "SELECT name FROM sqlite_master WHERE type='table' AND name='compte_tresorerie';"))
             .isEmpty()) {
      qInfo().noquote() << QStringLiteral("La table 'compte_tresorerie' existe déjà.");
      return nombre;
    }
    db.execute(
        QStringLiteral("CREATE TABLE compte_tresorerie (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "compte TEXT, idm TEXT, status INTEGER DEFAULT 0)"));
    qInfo().noquote() << QStringLiteral("La table 'compte_tresorerie' a été créée avec succès.");
    const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
    for (const QString& nom : PaymentModeService::defauts()) {
      try {
        if (db.rawQuery(QStringLiteral("SELECT id FROM compte_tresorerie WHERE compte = ? AND idm = ?"),
                        {nom, idm})
                .isEmpty()) {
          db.insert(
              QStringLiteral("compte_tresorerie"),
              {{QStringLiteral("compte"), nom}, {QStringLiteral("idm"), idm}, {QStringLiteral("status"), 0}});
          qInfo().noquote() << QStringLiteral("Compte '") + nom + QStringLiteral("' inséré avec succès.");
        } else {
          qInfo().noquote() << QStringLiteral("Compte '") + nom + QStringLiteral("' existe déjà, ignoré.");
        }
      } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("Erreur lors du traitement du compte ") + nom +
                                 QStringLiteral(": ") + texteErreur(e);
      }
    }
    try {
      const Rows r = db.rawQuery(
          QStringLiteral("SELECT COUNT(*) as count FROM compte_tresorerie WHERE idm = ? AND status = ?"),
          {idm, 0});
      nombre = r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toInt();
    } catch (const std::exception& e) {
      qInfo().noquote() << QStringLiteral("Erreur lors du comptage des comptes : ") + texteErreur(e);
    }
    qInfo().noquote() << QStringLiteral("Vérification des comptes par défaut terminée.");
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur lors de la création de la table 'compte_tresorerie': ") +
                             texteErreur(e);
  }
  return nombre;
}

void migrateCompteTresorerieRemoveUnique() {
  auto& db = DatabaseService::instance();
  try {
    const Rows r = db.rawQuery(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type='table' AND name='compte_tresorerie' LIMIT 1"));
    if (r.isEmpty() ||
        !r.first().value(QStringLiteral("sql")).toString().toUpper().contains(QLatin1String("UNIQUE")))
      return;
    db.transaction([](Executor& t) {
      t.execute(QStringLiteral("DROP TABLE IF EXISTS compte_tresorerie_old;"));
      t.execute(QStringLiteral("ALTER TABLE compte_tresorerie RENAME TO compte_tresorerie_old;"));
      t.execute(
          QStringLiteral("CREATE TABLE compte_tresorerie (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "compte TEXT, idm TEXT, status INTEGER DEFAULT 0)"));
      t.execute(
          QStringLiteral("INSERT INTO compte_tresorerie (id, compte, idm, status) "
                         "SELECT id, compte, idm, status FROM compte_tresorerie_old"));
      t.execute(QStringLiteral("DROP TABLE compte_tresorerie_old;"));
    });
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Migration compte_tresorerie ignorée : ") + texteErreur(e);
  }
}

}  // namespace compteTresorerieEntretien
