#include "core/schema/etape_75.h"

#include <QDebug>
#include <iterator>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"

namespace {

// A number stays while one line of the branch holds it, whatever the line's status: the readers keep
// their own conditions on the lines, so an entry too many only costs a look-up, one too few would hide
// an invoice. Entries are only added and removed, never updated. A line removed by a REPLACE without its
// delete trigger leaves at worst an entry too many.
//
// Each trigger checks in its WHEN clause before it writes, so its statement meets no conflict whatever the
// conflict clause of the statement that fired it; OR IGNORE keeps that statement from needing a statement
// journal, which a trigger that may abort imposes on every sale line written.
#define NUMERO_V75(x) #x ".facture != '' AND " #x ".idm IS NOT NULL AND " #x ".id_suc IS NOT NULL"
#define ENTREE_V75(x)                                                                            \
  "EXISTS (SELECT 1 FROM _meruva_numeros_factures n WHERE n.idm = " #x ".idm AND n.id_suc = " #x \
  ".id_suc "                                                                                     \
  "AND n.facture = " #x ".facture)"
#define LIGNE_V75(x)                                                                                         \
  "EXISTS (SELECT 1 FROM ventes w WHERE w.idm = " #x ".idm AND w.id_suc = " #x ".id_suc AND w.facture = " #x \
  ".facture)"
#define AJOUT_V75                                                                                  \
  " BEGIN INSERT OR IGNORE INTO _meruva_numeros_factures (idm, id_suc, facture) VALUES (new.idm, " \
  "new.id_suc, "                                                                                   \
  "new.facture); END"
#define RETRAIT_V75                                                                                        \
  " BEGIN DELETE FROM _meruva_numeros_factures WHERE idm = old.idm AND id_suc = old.id_suc AND facture = " \
  "old.facture; END"
#define CLE_CHANGEE_V75 \
  "(old.facture IS NOT new.facture OR old.idm IS NOT new.idm OR old.id_suc IS NOT new.id_suc)"
// clang-format off
const char* const kNumerosFacturesV75[] = {
    "CREATE TABLE IF NOT EXISTS _meruva_numeros_factures (id INTEGER PRIMARY KEY, idm TEXT NOT NULL, "
    "id_suc TEXT NOT NULL, facture TEXT NOT NULL, UNIQUE (idm, id_suc, facture))",
    "CREATE VIRTUAL TABLE IF NOT EXISTS factures_recherche USING fts5(facture, tokenize='trigram')",
    // Filled below without them, the index rebuilt once from the entries.
    "DROP TRIGGER IF EXISTS numeros_factures_ai",
    "DROP TRIGGER IF EXISTS numeros_factures_ad",
    "DELETE FROM _meruva_numeros_factures WHERE NOT " LIGNE_V75(_meruva_numeros_factures),
    "INSERT INTO _meruva_numeros_factures (idm, id_suc, facture) SELECT DISTINCT v.idm, v.id_suc, v.facture "
    "FROM ventes v WHERE " NUMERO_V75(v) " AND NOT " ENTREE_V75(v),
    "DELETE FROM factures_recherche",
    "INSERT INTO factures_recherche (rowid, facture) SELECT id, facture FROM _meruva_numeros_factures",
    "CREATE TRIGGER numeros_factures_ai AFTER INSERT ON _meruva_numeros_factures BEGIN "
    "INSERT INTO factures_recherche (rowid, facture) VALUES (new.id, new.facture); END",
    "CREATE TRIGGER numeros_factures_ad AFTER DELETE ON _meruva_numeros_factures BEGIN "
    "DELETE FROM factures_recherche WHERE rowid = old.id; END",
    "CREATE TRIGGER IF NOT EXISTS ventes_numeros_ai AFTER INSERT ON ventes WHEN " NUMERO_V75(new)
    " AND NOT " ENTREE_V75(new) AJOUT_V75,
    "CREATE TRIGGER IF NOT EXISTS ventes_numeros_ad AFTER DELETE ON ventes WHEN " NUMERO_V75(old)
    " AND NOT " LIGNE_V75(old) RETRAIT_V75,
    "CREATE TRIGGER IF NOT EXISTS ventes_numeros_au_nouveau AFTER UPDATE OF idm, id_suc, facture ON ventes WHEN "
    CLE_CHANGEE_V75 " AND " NUMERO_V75(new) " AND NOT " ENTREE_V75(new) AJOUT_V75,
    "CREATE TRIGGER IF NOT EXISTS ventes_numeros_au_ancien AFTER UPDATE OF idm, id_suc, facture ON ventes WHEN "
    CLE_CHANGEE_V75 " AND " NUMERO_V75(old) " AND NOT " LIGNE_V75(old) RETRAIT_V75,
};
// clang-format on
#undef CLE_CHANGEE_V75
#undef RETRAIT_V75
#undef AJOUT_V75
#undef LIGNE_V75
#undef ENTREE_V75
#undef NUMERO_V75

}  // namespace

QString MigrationV75::description() const {
  return QStringLiteral("Recherche des factures par morceau de numéro");
}

void MigrationV75::upgrade(Executor& db, PreferencesStore&) {
  if (!DatabaseService::colonnesDe(db, QStringLiteral("ventes"))) return;
  // A SQLite built without FTS5 keeps the plain search: nothing is created, nothing breaks.
  try {
    db.execute(QStringLiteral("SAVEPOINT numeros_v75"));
    try {
      for (const char* sql : kNumerosFacturesV75) db.execute(QString::fromUtf8(sql));
      db.execute(QStringLiteral("RELEASE numeros_v75"));
    } catch (...) {
      db.execute(QStringLiteral("ROLLBACK TO numeros_v75"));
      db.execute(QStringLiteral("RELEASE numeros_v75"));
      throw;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("ℹ️ Index des numéros de facture non créé (v75) : ") +
                                texteErreur(e);
  }
}
