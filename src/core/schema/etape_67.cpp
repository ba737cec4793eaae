#include "core/schema/etape_67.h"

#include <QDebug>
#include <iterator>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"

namespace {

// clang-format off
const IndexSchema kIndexV67[] = {
    // The tax homes sum a period of the whole firm, every branch, from the index alone (idx_ops_taxes_idm
    // leads with id_suc); the monthly trend groups in the index's own order, without a sort.
    {"idx_ops_taxes_idm_date", "operations_paiement_taxes", "idm, date_operation, status, devise, montant, id_suc"},
    {"idx_ops_taxes_mois", "operations_paiement_taxes",
     "idm, status, substr(date_operation, 1, 7), devise, montant, id_suc"},
    // The waiters' month report groups by waiter and currency from the index alone.
    {"idx_ventes_serveur", "ventes",
     "idm, id_suc, status, serveur, devise, date_operation, qte, qte_vente, pv, remise"},
    // The sales report by commercial day filters on the same expression as the report's axis.
    {"idx_ventes_axe_journee", "ventes", "idm, status, COALESCE(NULLIF(journee, ''), date_operation)"},
    // The exchange desk's capital check by type, and a cashier's level across branches.
    {"idx_cc_type", "caisse_change", "idm, type"},
    {"idx_cc_caissier", "caisse_change", "idm, caissier_iu"},
    // A co-operative member's history, newest first, without sorting the member's rows.
    {"idx_operations_historique", "operations", "iu_membre, status"},
    // Branch imports and pulls find a row by its merge key.
    {"idx_passagers_iu", "passagers", "iu, idm"},
    {"idx_prest_iu", "prestation_abonnes", "iu, idm"},
    // The subscribers' received services are merged by their key, one look-up each.
    {"idx_prestations_iu", "prestations_abonnes", "iu, idm, id_suc"},
};

// Loyalty accounts found by a piece of their name, phone or number, as the products are.
const char* const kRechercheFideliteV67[] = {
    "CREATE VIRTUAL TABLE IF NOT EXISTS fidelite_recherche USING fts5(client, telephone, numero, tokenize='trigram')",
    "CREATE TRIGGER IF NOT EXISTS fidelite_recherche_ai AFTER INSERT ON fidelite_comptes BEGIN "
    "INSERT OR REPLACE INTO fidelite_recherche(rowid, client, telephone, numero) "
    "VALUES (new.id, new.client, new.telephone, new.numero); END",
    "CREATE TRIGGER IF NOT EXISTS fidelite_recherche_ad AFTER DELETE ON fidelite_comptes BEGIN "
    "DELETE FROM fidelite_recherche WHERE rowid = old.id; END",
    "CREATE TRIGGER IF NOT EXISTS fidelite_recherche_au AFTER UPDATE OF id, client, telephone, numero "
    "ON fidelite_comptes BEGIN DELETE FROM fidelite_recherche WHERE rowid = old.id; "
    "INSERT OR REPLACE INTO fidelite_recherche(rowid, client, telephone, numero) "
    "VALUES (new.id, new.client, new.telephone, new.numero); END",
    "DELETE FROM fidelite_recherche",
    "INSERT INTO fidelite_recherche(rowid, client, telephone, numero) "
    "SELECT id, client, telephone, numero FROM fidelite_comptes",
};

// The checkout numbers an invoice after the count of the branch's invoices: a kept figure instead of
// a count over every sale line at each opening. An invoice counts while one of its lines is not an
// open basket line (status '3'), as the count does. A REPLACE over an existing id deletes that row
// without its delete trigger: the BEFORE INSERT trigger counts it off first. No writer puts an
// existing id into ventes with OR IGNORE or an upsert, which would count it off twice.
#define QUALIFIE_V67(x) #x ".status != '3' AND " #x ".facture IS NOT NULL AND " #x ".idm IS NOT NULL AND " #x \
  ".id_suc IS NOT NULL"
#define SEULE_V67(x, autre)                                                                            \
  "NOT EXISTS (SELECT 1 FROM ventes w WHERE w.idm = " #x ".idm AND w.id_suc = " #x ".id_suc AND w.facture = " #x \
  ".facture AND w.status != '3'" autre ")"
const char* const kCompteFacturesV67[] = {
    "CREATE TABLE IF NOT EXISTS _meruva_factures (idm TEXT NOT NULL, id_suc TEXT NOT NULL, n INTEGER NOT NULL, "
    "PRIMARY KEY (idm, id_suc))",
    "CREATE TRIGGER IF NOT EXISTS ventes_factures_ai AFTER INSERT ON ventes WHEN " QUALIFIE_V67(new) " AND "
    SEULE_V67(new, " AND w.id != new.id") " BEGIN "
    "INSERT INTO _meruva_factures (idm, id_suc, n) VALUES (new.idm, new.id_suc, 1) "
    "ON CONFLICT (idm, id_suc) DO UPDATE SET n = n + 1; END",
    "CREATE TRIGGER IF NOT EXISTS ventes_factures_bi BEFORE INSERT ON ventes WHEN new.id IS NOT NULL BEGIN "
    "UPDATE _meruva_factures SET n = n - 1 WHERE EXISTS (SELECT 1 FROM ventes v WHERE v.id = new.id AND "
    QUALIFIE_V67(v) " AND v.idm = _meruva_factures.idm AND v.id_suc = _meruva_factures.id_suc AND "
    SEULE_V67(v, " AND w.id != v.id") "); END",
    "CREATE TRIGGER IF NOT EXISTS ventes_factures_ad AFTER DELETE ON ventes WHEN " QUALIFIE_V67(old) " AND "
    SEULE_V67(old, "") " BEGIN "
    "UPDATE _meruva_factures SET n = n - 1 WHERE idm = old.idm AND id_suc = old.id_suc; END",
    "CREATE TRIGGER IF NOT EXISTS ventes_factures_au AFTER UPDATE OF idm, id_suc, facture, status ON ventes BEGIN "
    "UPDATE _meruva_factures SET n = n - 1 WHERE idm = old.idm AND id_suc = old.id_suc AND " QUALIFIE_V67(old)
    " AND " SEULE_V67(old, "") "; "
    "INSERT INTO _meruva_factures (idm, id_suc, n) SELECT new.idm, new.id_suc, 1 WHERE " QUALIFIE_V67(new)
    " AND " SEULE_V67(new, " AND w.id != new.id") " AND NOT (" QUALIFIE_V67(old) " AND old.idm IS new.idm AND "
    "old.id_suc IS new.id_suc AND old.facture IS new.facture) ON CONFLICT (idm, id_suc) DO UPDATE SET n = n + 1; END",
    "DELETE FROM _meruva_factures",
    "INSERT INTO _meruva_factures (idm, id_suc, n) SELECT idm, id_suc, COUNT(DISTINCT facture) FROM ventes "
    "WHERE idm IS NOT NULL AND id_suc IS NOT NULL AND status != '3' GROUP BY idm, id_suc",
};
#undef SEULE_V67
#undef QUALIFIE_V67
// clang-format on

// Statements run in one savepoint: all of them or none.
void enBlocV67(Executor& db, const char* nom, const char* const* debut, const char* const* fin) {
  const QString n = QString::fromLatin1(nom);
  db.execute(QStringLiteral("SAVEPOINT ") + n);
  try {
    for (const char* const* sql = debut; sql != fin; ++sql) db.execute(QString::fromUtf8(*sql));
    db.execute(QStringLiteral("RELEASE ") + n);
  } catch (...) {
    db.execute(QStringLiteral("ROLLBACK TO ") + n);
    db.execute(QStringLiteral("RELEASE ") + n);
    throw;
  }
}

// A SQLite built without FTS5 keeps the plain search: nothing is created, nothing breaks.
void rechercheFideliteV67(Executor& db) {
  if (!DatabaseService::colonnesDe(db, QStringLiteral("fidelite_comptes"))) return;
  try {
    enBlocV67(db, "recherche_v67", std::begin(kRechercheFideliteV67), std::end(kRechercheFideliteV67));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral(
                                "ℹ️ Index de recherche des comptes de fidélité non créé (v67) : ") +
                                texteErreur(e);
  }
}

}  // namespace

QString MigrationV67::description() const {
  return QStringLiteral("Index de lecture des rapports et des fusions");
}

void MigrationV67::upgrade(Executor& db, PreferencesStore&) {
  creerIndexesSchema(db, kIndexV67, 67);
  // The month of invoices reads its numbers and totals from the sales trend's index, widened.
  if (DatabaseService::colonnesDe(db, QStringLiteral("ventes"))) {
    try {
      db.execute(QStringLiteral("DROP INDEX IF EXISTS idx_ventes_tendance"));
      creerIndexSchema(db, {"idx_ventes_tendance", "ventes", kColonnesTendanceVentes});
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("ℹ️ Index idx_ventes_tendance non refait (v67) : ") +
                                  texteErreur(e);
    }
  }
  rechercheFideliteV67(db);
  if (!DatabaseService::colonnesDe(db, QStringLiteral("ventes"))) return;
  try {
    enBlocV67(db, "factures_v67", std::begin(kCompteFacturesV67), std::end(kCompteFacturesV67));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("ℹ️ Compte des factures non tenu (v67) : ") + texteErreur(e);
  }
}
