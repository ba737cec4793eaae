/*
 * Merges a firm's same-named categories, runs an injected repair over each firm's stock entries,
 * and creates two tables with their indexes. Step 48 finds the duplicate groups, folds each into
 * its lowest id and moves the references of products and sales along. Step 49 depends on a
 * function stored beforehand through setReparationReportsNegatifs. Data errors in steps 48 and 49
 * are logged and end there, while the column additions of step 48 and the table creations of steps
 * 50 and 51 stand outside any try, so their exceptions reach the caller.
 */
#include "core/schema/etapes_48_a_51.h"

#include <QDebug>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"

namespace {

// Built on first call, so the setter can run at any point of start-up, static initialisation
// included. It holds an empty function until then.
ReparationReportsNegatifs& reparationV49() {
  static ReparationReportsNegatifs r;
  return r;
}

void essayerV48a51(Executor& db, const QString& sql, const QVariantList& args) {
  try {
    db.execute(sql, args);
  } catch (const std::exception&) {
    // Expected on a missing table or a column already there.
  }
}

void indexIgnoreV48a51(Executor& db, const IndexSchema& index) {
  try {
    creerIndexSchema(db, index);
  } catch (const std::exception&) {
    // Expected on a missing table: the index comes with it.
  }
}

// Points the products and sale lines of a firm that name category `ancien` at `nouveau`.
void repointerCategorieV48(Executor& db, const QString& idm, const QString& ancien, const QString& nouveau) {
  // Table names cannot be bound as parameters, hence the concatenation of fixed literals. Each
  // table has its own guarded update, so a failure on produits still lets ventes be updated.
  for (const char* table : {"produits", "ventes"})
    essayerV48a51(db,
                  QStringLiteral("UPDATE ") + QString::fromUtf8(table) +
                      QStringLiteral(" SET id_categorie = ? WHERE idm = ? AND id_categorie = ?"),
                  {nouveau, idm, ancien});
}

// Merges one group of same-named categories of a firm into its oldest row; gives the rows merged.
int fusionnerGroupeV48(Executor& db, const QString& idm, const QString& categorie) {
  // The order by id decides the survivor, since the first row is the one kept. Rows whose idm is
  // NULL never satisfy idm = ? and are not merged.
  const Rows lignes = db.rawQuery(
      QStringLiteral("SELECT id, id_enligne FROM categories WHERE idm = ? AND categorie = ? ORDER BY id"),
      {idm, categorie});
  if (lignes.size() < 2) return 0;
  const QString idSurvivant = lignes.first().value(QStringLiteral("id")).toString();
  // k is the id that references should end up with: the server id once one is known, otherwise the
  // survivor's local id. Take rows 3 (no server id), 7 ('41') and 9 ('52'). Row 3 adopts '41',
  // references to '7' become '41' and row 7 goes. Then references to '52' and '9' become '41', row
  // 9 goes, and the result is 2.
  QString k = enTexte::valeur(lignes.first().value(QStringLiteral("id_enligne")));
  int fusionnees = 0;
  for (qsizetype i = 1; i < lignes.size(); ++i) {
    const Row& r = lignes.at(i);
    const QString o = enTexte::valeur(r.value(QStringLiteral("id_enligne")));
    // The survivor takes over the first server id found in the group. If that update fails, k
    // stays empty, so a later row of the group can still supply one.
    if (k.isEmpty() && !o.isEmpty()) {
      try {
        db.execute(QStringLiteral("UPDATE categories SET id_enligne = ? WHERE id = ?"), {o, idSurvivant});
        k = o;
      } catch (const std::exception&) {
        // The row keeps the server id it alone knows; it stays.
        continue;
      }
    }
    // Products and sales may name a category by its server id or by its local id, so both forms
    // are redirected before the row is deleted.
    if (!k.isEmpty() && !o.isEmpty() && k != o) repointerCategorieV48(db, idm, o, k);
    repointerCategorieV48(db, idm, r.value(QStringLiteral("id")).toString(), k.isEmpty() ? idSurvivant : k);
    // Not guarded here: an exception leaves the loop and ends the merging of all remaining groups
    // at the catch in MigrationV48::upgrade.
    db.execute(QStringLiteral("DELETE FROM categories WHERE id = ?"), {r.value(QStringLiteral("id"))});
    ++fusionnees;
  }
  return fusionnees;
}

// clang-format off
const char* const kChargesProduitV50 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT NOT NULL DEFAULT '', barcode TEXT NOT NULL DEFAULT '', "
  "libelle TEXT DEFAULT '', montant REAL NOT NULL DEFAULT 0, devise TEXT DEFAULT '', date_operation TEXT DEFAULT '', "
  "user TEXT DEFAULT '', idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT '0', "
  "status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0)";
const char* const kServicesTransportV51 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT NOT NULL DEFAULT '', libelle TEXT DEFAULT '', "
  "montant REAL NOT NULL DEFAULT 0, devise TEXT DEFAULT '', description TEXT DEFAULT '', "
  "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT '0', status TEXT NOT NULL DEFAULT '0', "
  "etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0)";
// clang-format on

}  // namespace

QString MigrationV48::description() const {
  return QStringLiteral("Catégories : suppression des doublons locaux et identifiant stable");
}
void MigrationV48::upgrade(Executor& db, PreferencesStore&) {
  // Both columns must exist before the merge ends, because the closing update writes iu.
  ajouterColonneSchema(db, QStringLiteral("categories"), QStringLiteral("iu"), QStringLiteral("TEXT"),
                       QStringLiteral(" DEFAULT ''"));
  ajouterColonneSchema(db, QStringLiteral("categories"), QStringLiteral("etat"), QStringLiteral("TEXT"),
                       QStringLiteral(" DEFAULT 'no'"));
  try {
    // Categories with a NULL or empty name are left out, so unnamed rows are never merged with
    // each other.
    const Rows groupes = db.rawQuery(QStringLiteral(
        "SELECT idm, categorie FROM categories WHERE categorie IS NOT NULL AND categorie <> '' "
        "GROUP BY idm, categorie HAVING COUNT(*) > 1"));
    if (groupes.isEmpty()) return;
    // Built before the merge because each merged row triggers updates filtered on exactly these
    // columns; without the indexes each one could scan the whole table.
    indexIgnoreV48a51(db, {"idx_v_categorie", "ventes", "idm, id_categorie"});
    indexIgnoreV48a51(db, {"idx_p_categorie", "produits", "idm, id_categorie"});
    int fusionnees = 0;
    for (const Row& g : groupes)
      fusionnees += fusionnerGroupeV48(db, enTexte::valeur(g.value(QStringLiteral("idm"))),
                                       enTexte::valeur(g.value(QStringLiteral("categorie"))));
    // Runs after the merge so that a survivor that has just adopted a server id gets it as iu too:
    // row 3 above ends with iu '41'. An iu that is neither blank nor starts with LEG is kept.
    db.execute(QStringLiteral(
        "UPDATE categories SET iu = id_enligne WHERE (iu IS NULL OR iu = '' OR iu LIKE 'LEG%') "
        "AND id_enligne IS NOT NULL AND id_enligne <> ''"));
    if (fusionnees > 0)
      qInfo().noquote()
          << QStringLiteral("🧹 V48 : %1 categorie(s) en double supprimee(s)").arg(fusionnees);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ V48 (non bloquant) : ") + texteErreur(e);
  }
}

QString MigrationV49::description() const {
  return QStringLiteral("Stock : suppression des reports initiaux négatifs fautifs");
}
// Replaces whatever was stored before. It must be called before step 49 runs, as that step reads
// the function only once, when it starts.
void setReparationReportsNegatifs(ReparationReportsNegatifs reparation) {
  reparationV49() = std::move(reparation);
}

void MigrationV49::upgrade(Executor& db, PreferencesStore&) {
  const ReparationReportsNegatifs& reparer = reparationV49();
  if (!reparer) return;
  try {
    // NULL and empty firm ids are filtered out, so the repair is never called with an empty idm.
    const Rows firmes =
        db.rawQuery(QStringLiteral("SELECT DISTINCT idm FROM entre_sorties WHERE COALESCE(idm, '') <> ''"));
    qsizetype total = 0;
    // One firm's exception stops the loop: the firms after it are not visited and the total is not
    // logged.
    for (const Row& f : firmes) total += reparer(db, f.value(QStringLiteral("idm")).toString());
    if (total > 0)
      qInfo().noquote() << QStringLiteral("🧹 V49 : %1 report(s) negatif(s) corrige(s)").arg(total);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ V49 (non bloquant) : ") + texteErreur(e);
  }
}

QString MigrationV50::description() const {
  return QStringLiteral("Coût de revient : charges détaillées par produit (charges_produit)");
}
void MigrationV50::upgrade(Executor& db, PreferencesStore&) {
  // The table comes first because the indexes name it. Only the indexes are guarded; a failure to
  // create the table leaves the step as an exception.
  creerTableSchema(db, QString::fromUtf8(kChargesProduitV50), QStringLiteral("charges_produit"));
  indexIgnoreV48a51(db, {"idx_charges_produit", "charges_produit", "idm, id_suc, barcode"});
  indexIgnoreV48a51(db, {"idx_charges_produit_sync", "charges_produit", "idm, id_suc, etat"});
}

QString MigrationV51::description() const {
  return QStringLiteral("Transport : catalogue des services supplémentaires (services_transport)");
}
void MigrationV51::upgrade(Executor& db, PreferencesStore&) {
  creerTableSchema(db, QString::fromUtf8(kServicesTransportV51), QStringLiteral("services_transport"));
  indexIgnoreV48a51(db, {"idx_services_transport", "services_transport", "idm, id_suc, status"});
  indexIgnoreV48a51(db, {"idx_services_transport_sync", "services_transport", "idm, id_suc, etat"});
}
