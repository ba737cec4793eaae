#include "vente/schema_ventes.h"

#include <QDebug>
#include <QSet>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_store.h"

namespace {
QSet<QString> svColonnes(DatabaseService& db, const QString& table) {
  QSet<QString> noms;
  for (const Row& r :
       db.rawQuery(QStringLiteral("PRAGMA table_info(") + verifierIdentifiant(table) + QLatin1Char(')')))
    noms.insert(r.value(QStringLiteral("name")).toString());
  return noms;
}

void svJournal(const QString& prefixe, const std::exception& e) {
  qInfo().noquote() << prefixe + texteErreur(e);
}
}  // namespace

void SchemaVentes::verifier(DatabaseService& db) {
  checkAndAddColumns(db);
  ajouterColonneDevise(db);
  ajouterColonnesUnitesVentes(db);
  _createPerfIndexes(db);
}

void SchemaVentes::checkAndAddColumns(DatabaseService& db) {
  try {
    const QSet<QString> cols = svColonnes(db, QStringLiteral("produits"));
    const bool sansPrixGros = !cols.contains(QStringLiteral("prix_gros"));
    const bool sansRemise = !cols.contains(QStringLiteral("remise"));
    if (!sansPrixGros && !sansRemise) return;
    db.transaction([&](Executor& t) {
      if (sansPrixGros) {
        t.execute(QStringLiteral("ALTER TABLE produits ADD COLUMN prix_gros REAL DEFAULT 0"));
        // A product starts with a wholesale price equal to its sale price.
        t.rawUpdate(QStringLiteral("UPDATE produits SET prix_gros = pv"));
      }
      if (sansRemise) t.execute(QStringLiteral("ALTER TABLE produits ADD COLUMN remise REAL DEFAULT 0"));
    });
    DatabaseService::viderCacheColonnes();
  } catch (const std::exception& e) {
    svJournal(QStringLiteral("Erreur checkAndAddColumns: "), e);
  }
}

void SchemaVentes::ajouterColonneDevise(DatabaseService& db, const QString& prefixeErreur,
                                        const QString& deviseParDefaut, bool chaqueEtape) {
  // Only the signed-in firm's rows take its currency; with no currency chosen, rows stay without one
  // rather than take a guess that every per-currency total would then carry.
  const auto& prefs = PreferencesStore::instance();
  QString devise = prefs.getString(QStringLiteral("devise")).value_or(QString()).trimmed();
  if (devise.isEmpty()) devise = deviseParDefaut;
  const QString idm = prefs.getString(QStringLiteral("idm")).value_or(QString());
  try {
    for (const QString& table :
         {QStringLiteral("produits"), QStringLiteral("ventes"), QStringLiteral("journaliers")}) {
      if (!svColonnes(db, table).contains(QStringLiteral("devise"))) {
        db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN devise TEXT"));
        DatabaseService::viderCacheColonnes();
        if (chaqueEtape)
          qInfo().noquote() << QStringLiteral("Colonne \"devise\" ajoutée à la table ") + table;
      }
      if (devise.isEmpty() || idm.isEmpty()) continue;
      // Through the service's update: the rows are marked to send and the engine is told.
      const int n = db.update(table, {{QStringLiteral("devise"), devise}},
                              QStringLiteral("idm = ? AND (devise IS NULL OR devise = '')"), {idm});
      if (n > 0 || chaqueEtape)
        qInfo().noquote() << QString::number(n) + QStringLiteral(" enregistrements mis à jour dans ") +
                                 table + QStringLiteral(" avec la devise: ") + devise;
    }
  } catch (const std::exception& e) {
    svJournal(prefixeErreur, e);
  }
}

void SchemaVentes::ajouterColonnesUnitesVentes(DatabaseService& db) {
  static const char* const colonnes[][2] = {{"unite_vente", "TEXT"},     {"qte_vente", "REAL"},
                                            {"pv_gros", "REAL"},         {"qte_par_gros", "REAL"},
                                            {"date_expiration", "TEXT"}, {"numero_lot", "TEXT"}};
  for (const auto& c : colonnes) {
    try {
      db.execute(QStringLiteral("ALTER TABLE ventes ADD COLUMN %1 %2;")
                     .arg(QLatin1String(c[0]), QLatin1String(c[1])));
    } catch (const std::exception& e) {
      if (!texteErreur(e).contains(QLatin1String("duplicate column name")))
        qInfo().noquote() << texteErreur(e);
    }
  }
  DatabaseService::viderCacheColonnes();
}

void SchemaVentes::_createPerfIndexes(DatabaseService& db) {
  try {
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_produits_idm_suc_status_nature "
                       "ON produits(idm, id_suc, status, nature)"));
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_produits_idm_suc_barcode "
                       "ON produits(idm, id_suc, barcode)"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_ventes_idm_suc_status ON ventes(idm, id_suc, status)"));
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_ventes_idproduit_status "
                       "ON ventes(id_produit, status)"));
  } catch (const std::exception& e) {
    svJournal(QStringLiteral("Erreur création index perf ventes: "), e);
  }
}
