/*
 * Brings a SQLite database through steps 30 to 35, with indexes, added columns and new tables.
 * Table and column work runs without a catch, so an exception there leaves upgrade and stops the
 * step, while an index failure is caught and printed. Later steps build on earlier ones: step 34
 * adds a column to jours_feries, which step 32 creates, so the steps have to run in version order.
 * The preferences store is received by each upgrade here but not used.
 */
#include "core/schema/etapes_30_a_35.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"

namespace {

// clang-format off
const char* const kHorairesClasseV32 =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT NOT NULL DEFAULT '', nom TEXT NOT NULL DEFAULT '', "
    "portee TEXT NOT NULL DEFAULT 'toutes', classes TEXT NOT NULL DEFAULT '', "
    "vacation TEXT NOT NULL DEFAULT 'jour', grille TEXT NOT NULL DEFAULT '', "
    "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
    "status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT 'no', "
    "id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT)";
// Describes the table as step 32 leaves it: the annuel column is not listed because step 34 adds
// it afterwards.
const char* const kJoursFeriesV32 =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT NOT NULL DEFAULT '', "
    "date_ferie TEXT NOT NULL DEFAULT '', libelle TEXT NOT NULL DEFAULT '', "
    "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
    "status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT 'no', "
    "id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT)";
const char* const kVacancesEcoleV34 =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT NOT NULL DEFAULT '', "
    "annee_scolaire TEXT NOT NULL DEFAULT '', libelle TEXT NOT NULL DEFAULT '', "
    "date_debut TEXT NOT NULL DEFAULT '', date_fin TEXT NOT NULL DEFAULT '', "
    "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
    "status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT 'no', "
    "id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT)";
// There is no id_suc here, unlike in the other three definitions, so the index of step 35 is on
// idm and status only.
const char* const kCategoriesDepensesV35 =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT NOT NULL DEFAULT '', "
    "libelle TEXT NOT NULL DEFAULT '', type_defaut TEXT NOT NULL DEFAULT 'Charge', "
    "idm TEXT NOT NULL DEFAULT '0', status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT 'no', "
    "id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT)";
// clang-format on

// An index a step can do without: its failure is printed after the step's line.
void indexEtape30a35(Executor& db, const IndexSchema& index, const char* ligne) {
  try {
    creerIndexSchema(db, index);
  } catch (const std::exception& e) {
    // The + binds tighter than <<, so the label and the error text are joined into one string
    // before printing, and noquote keeps Qt from wrapping it in quotation marks.
    qWarning().noquote() << QString::fromUtf8(ligne) + texteErreur(e);
  }
}

// The defaut argument is a piece of SQL, not a bare value: callers pass it with its leading space
// and keyword, as in " DEFAULT 0" or " DEFAULT ''". Nothing is caught here, so a failure reaches
// the calling step.
void colonneEtape30a35(Executor& db, const char* table, const char* colonne, const char* type,
                       const char* defaut) {
  ajouterColonneSchema(db, QString::fromUtf8(table), QString::fromUtf8(colonne), QString::fromUtf8(type),
                       QString::fromUtf8(defaut));
}

}  // namespace

QString MigrationV30::description() const {
  return QStringLiteral("Index sur le panier de caisse : ventes (status, facture) et (status, tableid)");
}

void MigrationV30::upgrade(Executor& db, PreferencesStore&) {
  // The three indexes share the prefix idm, id_suc, status. SQLite can seek on a leading run of
  // columns, so a query has to fix those three by equality before the last column narrows the
  // search.
  const IndexSchema index[] = {
      {"idx_ventes_panier_facture", "ventes", "idm, id_suc, status, facture"},
      {"idx_ventes_panier_table", "ventes", "idm, id_suc, status, tableid"},
      {"idx_ventes_panier_produit", "ventes", "idm, id_suc, status, id_produit"},
  };
  // Each index has its own try inside the helper, so one that fails does not keep the next ones
  // from being created.
  for (const auto& i : index) indexEtape30a35(db, i, "ℹ️ Index panier : ");
}

QString MigrationV31::description() const {
  return QStringLiteral(
      "Colonnes clients manquantes pour le miroir : validate, sys, points, total_achat, derniere_visite");
}

void MigrationV31::upgrade(Executor& db, PreferencesStore&) {
  // Without a clients table the step ends normally and adds nothing; the columns below are only
  // attempted once sqlite_master lists the table.
  if (db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"),
                  {QStringLiteral("clients")})
          .isEmpty())
    return;
  colonneEtape30a35(db, "clients", "validate", "TEXT", " DEFAULT 'no'");
  colonneEtape30a35(db, "clients", "sys", "TEXT", " DEFAULT ''");
  colonneEtape30a35(db, "clients", "points", "INTEGER", " DEFAULT 0");
  colonneEtape30a35(db, "clients", "total_achat", "REAL", " DEFAULT 0");
  colonneEtape30a35(db, "clients", "derniere_visite", "TEXT", " DEFAULT ''");
}

QString MigrationV32::description() const {
  return QStringLiteral("Tables horaires_classe (profils horaire/jours par classe) et jours_feries");
}

void MigrationV32::upgrade(Executor& db, PreferencesStore&) {
  // Both tables come before their indexes, since SQLite refuses an index on a table that does not
  // exist. A failure here leaves the step before any index is tried.
  creerTableSchema(db, QString::fromUtf8(kHorairesClasseV32), QStringLiteral("horaires_classe"));
  creerTableSchema(db, QString::fromUtf8(kJoursFeriesV32), QStringLiteral("jours_feries"));
  indexEtape30a35(db, {"idx_horaires_classe", "horaires_classe", "idm, id_suc, status"},
                  "ℹ️ Index présence config : ");
  indexEtape30a35(db, {"idx_jours_feries", "jours_feries", "idm, id_suc, date_ferie"},
                  "ℹ️ Index présence config : ");
}

QString MigrationV33::description() const {
  return QStringLiteral("Colonne ecole_provenance sur apprenants");
}

void MigrationV33::upgrade(Executor& db, PreferencesStore&) {
  colonneEtape30a35(db, "apprenants", "ecole_provenance", "TEXT", " DEFAULT ''");
}

QString MigrationV34::description() const {
  return QStringLiteral("jours_feries.annuel, anneescolaire.date_debut/date_fin, table vacances_ecole");
}

void MigrationV34::upgrade(Executor& db, PreferencesStore&) {
  // The default '0' is also what holidays recorded before this step read, as SQLite gives existing
  // rows the default of an added column.
  colonneEtape30a35(db, "jours_feries", "annuel", "TEXT", " DEFAULT '0'");
  colonneEtape30a35(db, "anneescolaire", "date_debut", "TEXT", " DEFAULT ''");
  colonneEtape30a35(db, "anneescolaire", "date_fin", "TEXT", " DEFAULT ''");
  creerTableSchema(db, QString::fromUtf8(kVacancesEcoleV34), QStringLiteral("vacances_ecole"));
  indexEtape30a35(db, {"idx_vacances_ecole", "vacances_ecole", "idm, id_suc, annee_scolaire"},
                  "ℹ️ Index vacances_ecole : ");
}

QString MigrationV35::description() const {
  return QStringLiteral("table categories_depenses (catégories dépenses personnalisables, tous secteurs)");
}

void MigrationV35::upgrade(Executor& db, PreferencesStore&) {
  creerTableSchema(db, QString::fromUtf8(kCategoriesDepensesV35), QStringLiteral("categories_depenses"));
  indexEtape30a35(db, {"idx_categories_depenses", "categories_depenses", "idm, status"},
                  "ℹ️ Index categories_depenses : ");
}
