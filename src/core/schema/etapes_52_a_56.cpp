/*
 * Gives loyalty rows distinct identifiers, adds the tables for loyalty accounts and position
 * readings, and replays a fixed list of earlier steps. Steps 52 and 54 first probe for
 * gestion_fidelite and do nothing without it, whereas steps 53 and 55 create the table they work
 * on. Index creation is guarded throughout, so a failed index never stops a step. Step 56 calls
 * upgrade on migration objects kept in one static list, which versionsRejoueesV56 also reads, so
 * the list and the reported versions cannot drift apart.
 */
#include "core/schema/etapes_52_a_56.h"

#include <QDebug>
#include <memory>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/schema/etapes_11_a_18.h"
#include "core/schema/etapes_20_a_22.h"
#include "core/schema/etapes_23_a_25.h"
#include "core/schema/etapes_26_a_29.h"
#include "core/schema/etapes_2_a_10.h"
#include "core/schema/etapes_30_a_35.h"
#include "core/schema/etapes_36_a_38.h"
#include "core/schema/etapes_40_a_47.h"
#include "core/schema/etapes_48_a_51.h"
#include "core/schema/schema_base.h"

namespace {

// A failed query counts as an absent table, so the calling step is skipped instead of aborted.
bool tableFideliteExisteV52(Executor& db) {
  try {
    return !db.rawQuery(QStringLiteral(
                            "SELECT name FROM sqlite_master WHERE type='table' AND name='gestion_fidelite'"))
                .isEmpty();
  } catch (const std::exception&) {
    return false;
  }
}

void indexIgnoreV52a56(Executor& db, const IndexSchema& index) {
  try {
    creerIndexSchema(db, index);
  } catch (const std::exception&) {
    // Expected on a missing table: the index comes with it.
  }
}

// Lines without a usable identifier, and every line of an (idm, iu) pair held more than once.
const char* const kLignesARenumeroterV52 =
    "SELECT id, COALESCE(iu, '') AS iu FROM gestion_fidelite WHERE iu IS NULL "
    "OR iu IN ('', 'no', '0', 'null') OR (COALESCE(idm, ''), COALESCE(iu, '')) IN "
    "(SELECT COALESCE(idm, ''), COALESCE(iu, '') FROM gestion_fidelite GROUP BY 1, 2 HAVING COUNT(*) > 1) "
    "ORDER BY id";

// All renumbered or none. A savepoint works whether or not a transaction is already open.
void renumeroterLignesV52(Executor& db, const Rows& lignes) {
  // The name must be the same in the RELEASE and ROLLBACK TO statements below, which find the
  // savepoint by it.
  db.execute(QStringLiteral("SAVEPOINT renumerotation_v52"));
  try {
    for (const Row& l : lignes) {
      const QString ancien = l.value(QStringLiteral("iu")).toString();
      const QString id = l.value(QStringLiteral("id")).toString();
      // The row id at the end separates rows that shared an iu, and the old value stays readable
      // in the middle. Rows 12 and 15, both with 'A7', become FID_A7_12 and FID_A7_15; row 20 with
      // an empty iu becomes FID_X_20, and row 8 with 'no' becomes FID_no_8. None of these is a
      // placeholder value any more, so a second run does not pick them for that reason.
      db.execute(
          QStringLiteral("UPDATE gestion_fidelite SET iu = ? WHERE id = ?"),
          {QStringLiteral("FID_") + (ancien.isEmpty() ? QStringLiteral("X") : ancien) + QLatin1Char('_') + id,
           l.value(QStringLiteral("id"))});
    }
    db.execute(QStringLiteral("RELEASE renumerotation_v52"));
  } catch (...) {
    // ROLLBACK TO undoes the updates but leaves the savepoint open, so the RELEASE after it is
    // needed to remove it. Otherwise the connection would stay inside a transaction, or a caller's
    // transaction would keep a stray savepoint.
    db.execute(QStringLiteral("ROLLBACK TO renumerotation_v52"));
    db.execute(QStringLiteral("RELEASE renumerotation_v52"));
    // Passed on so that MigrationV52::upgrade knows the renumbering failed; it swallows the
    // exception and goes on to the indexes.
    throw;
  }
}

// clang-format off
const char* const kFideliteComptesV53 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT NOT NULL DEFAULT '', numero TEXT NOT NULL DEFAULT '', "
  "client TEXT NOT NULL DEFAULT '', telephone TEXT NOT NULL DEFAULT '', code_sel TEXT NOT NULL DEFAULT '', "
  "code_hash TEXT NOT NULL DEFAULT '', parrain_iu TEXT NOT NULL DEFAULT '', parrain_nom TEXT NOT NULL DEFAULT '', "
  "parrain2_iu TEXT NOT NULL DEFAULT '', parrain2_nom TEXT NOT NULL DEFAULT '', "
  "date_creation TEXT NOT NULL DEFAULT '', date_reinit TEXT NOT NULL DEFAULT '', user TEXT NOT NULL DEFAULT '', "
  "user_reinit TEXT NOT NULL DEFAULT '', idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT '0', "
  "status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0)";
// Unlike fidelite_comptes, this table has no iu, status or etat, so a row carries no marker of its
// own progress. The growing id gives the order in which readings were stored.
const char* const kPositionsAttenteV55 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, latitude REAL NOT NULL DEFAULT 0, longitude REAL NOT NULL DEFAULT 0, "
  "precision_m REAL NOT NULL DEFAULT 0, date_operation TEXT NOT NULL DEFAULT '', heure TEXT NOT NULL DEFAULT '', "
  "user TEXT NOT NULL DEFAULT '', idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT '0')";
// clang-format on

// The steps that step 56 runs again, built the first time it needs them.
const QList<std::shared_ptr<Migration>>& etapesRejoueesV56() {
  // Initialised once, on the first call, and shared by later calls. The order matters: the steps
  // are replayed in ascending version, so one that alters a table comes after the one that creates
  // it.
  static const QList<std::shared_ptr<Migration>> etapes{
      std::make_shared<MigrationV1>(),  std::make_shared<MigrationV3>(),  std::make_shared<MigrationV4>(),
      std::make_shared<MigrationV5>(),  std::make_shared<MigrationV6>(),  std::make_shared<MigrationV7>(),
      std::make_shared<MigrationV11>(), std::make_shared<MigrationV12>(), std::make_shared<MigrationV22>(),
      std::make_shared<MigrationV23>(), std::make_shared<MigrationV27>(), std::make_shared<MigrationV28>(),
      std::make_shared<MigrationV32>(), std::make_shared<MigrationV34>(), std::make_shared<MigrationV35>(),
      std::make_shared<MigrationV36>(), std::make_shared<MigrationV37>(), std::make_shared<MigrationV38>(),
      std::make_shared<MigrationV44>(), std::make_shared<MigrationV50>(), std::make_shared<MigrationV51>()};
  return etapes;
}

}  // namespace

// Asks each object for its version instead of repeating the numbers, so adding a step to the list
// is enough. It needs no database.
QList<int> versionsRejoueesV56() {
  QList<int> versions;
  for (const auto& e : etapesRejoueesV56()) versions << e->version();
  return versions;
}

QString MigrationV52::description() const {
  return QStringLiteral("Fidelite : identite de ligne unique (prealable a la synchronisation) et index");
}
void MigrationV52::upgrade(Executor& db, PreferencesStore&) {
  if (!tableFideliteExisteV52(db)) return;
  try {
    // A NULL or blank etat would not match a test for 'no', so such rows are brought to the same
    // value as new ones. This has its own try because the renumbering below does not depend on
    // etat.
    db.execute(QStringLiteral("UPDATE gestion_fidelite SET etat = 'no' WHERE etat IS NULL OR etat = ''"));
  } catch (const std::exception&) {
    // Expected on an old table without the column.
  }
  try {
    // The whole list is read before the first update, so changing iu cannot alter which rows are
    // selected. For a pair held twice, both rows are renumbered, not just the second.
    const Rows lignes = db.rawQuery(QString::fromUtf8(kLignesARenumeroterV52));
    if (!lignes.isEmpty()) renumeroterLignesV52(db, lignes);
  } catch (const std::exception&) {
    // Every iu stays as it was; the indexes are still worth having.
  }
  indexIgnoreV52a56(db, {"idx_gestion_fidelite_sync", "gestion_fidelite", "idm, id_suc, etat"});
  indexIgnoreV52a56(db, {"idx_gestion_fidelite_solde", "gestion_fidelite", "idm, client, status, type"});
  // Serves lookups of one line by firm and iu. It does not enforce uniqueness, so it can be built
  // even after a rolled-back renumbering has left duplicates.
  indexIgnoreV52a56(db, {"idx_gestion_fidelite_iu", "gestion_fidelite", "idm, iu"});
}

QString MigrationV53::description() const {
  return QStringLiteral("Fidelite parrainee : comptes clients (telephone, code secret, parrains)");
}
void MigrationV53::upgrade(Executor& db, PreferencesStore&) {
  creerTableSchema(db, QString::fromUtf8(kFideliteComptesV53), QStringLiteral("fidelite_comptes"));
  const IndexSchema index[] = {
      {"idx_fidelite_comptes_num", "fidelite_comptes", "idm, numero"},
      {"idx_fidelite_comptes_tel", "fidelite_comptes", "idm, telephone"},
      {"idx_fidelite_comptes_nom", "fidelite_comptes", "idm, client"},
      {"idx_fidelite_comptes_sync", "fidelite_comptes", "idm, id_suc, etat"},
      {"idx_fidelite_comptes_iu", "fidelite_comptes", "idm, iu"},
  };
  // Each index is guarded separately, so one that fails does not cost the table the others.
  for (const auto& i : index) indexIgnoreV52a56(db, i);
}

QString MigrationV54::description() const {
  return QStringLiteral("Fidelite parrainee : beneficiaire et role des lignes de points");
}
void MigrationV54::upgrade(Executor& db, PreferencesStore&) {
  if (!tableFideliteExisteV52(db)) return;
  // The columns default to '', so existing ledger lines read as empty strings, not NULL. These
  // additions are not guarded: an exception here leaves the step.
  for (const char* colonne : {"compte_iu", "role", "source_compte_iu", "source_nom"})
    ajouterColonneSchema(db, QStringLiteral("gestion_fidelite"), QString::fromUtf8(colonne),
                         QStringLiteral("TEXT"), QStringLiteral(" DEFAULT ''"));
  // Must follow the loop above, since it indexes compte_iu and would fail on a table without that
  // column.
  indexIgnoreV52a56(db, {"idx_gestion_fidelite_compte", "gestion_fidelite", "idm, compte_iu, status, type"});
}

QString MigrationV55::description() const {
  return QStringLiteral("Position des postes : tampon local des releves en attente");
}
void MigrationV55::upgrade(Executor& db, PreferencesStore&) {
  creerTableSchema(db, QString::fromUtf8(kPositionsAttenteV55), QStringLiteral("positions_attente"));
  // With id last, the readings of one firm and branch can be read in storage order straight from
  // the index.
  indexIgnoreV52a56(db, {"idx_positions_attente", "positions_attente", "idm, id_suc, id"});
}

QString MigrationV56::description() const {
  return QStringLiteral(
      "Recreation des tables sectorielles absentes (caisse_change, parking, taxes, ecole, sante...)");
}
void MigrationV56::upgrade(Executor& db, PreferencesStore& prefs) {
  // The re-run steps create only what is absent, so a complete database only sees "exists" lines.
  for (const auto& etape : etapesRejoueesV56()) {
    // The try sits inside the loop so that a failing step is logged with its version and the
    // following ones still run. An exception around the whole loop would drop the rest of the
    // list.
    try {
      etape->upgrade(db, prefs);
    } catch (const std::exception& e) {
      qWarning().noquote()
          << QStringLiteral("V56 : rejeu de v%1 echoue (non bloquant) : ").arg(etape->version()) +
                 texteErreur(e);
    }
  }
}
