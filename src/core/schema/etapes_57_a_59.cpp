/*
 * Creates the treasury and licence tables with their indexes and splits product points into three
 * columns. Each table, column, index and update goes through _safeV57a59 as a separate action, so
 * one failure is logged and the next action still runs. As a result upgrade returns normally even
 * when part of a step failed, and the log is the only trace. Within a step the order still counts:
 * tables and columns come before the indexes or updates that use them.
 */
#include "core/schema/etapes_57_a_59.h"

#include <QDebug>
#include <functional>

#include "core/erreur.h"
#include "core/executor.h"

namespace {

// The steps' _safe: one action on its own; a failure is logged with the step's prefix.
void _safeV57a59(const char* prefixe, const std::function<void()>& action) {
  // The action runs before this function returns, which is why the callers' lambdas can capture
  // their arguments by reference. Only std::exception and its descendants are caught.
  try {
    action();
  } catch (const std::exception& e) {
    qWarning().noquote() << QString::fromUtf8(prefixe) + texteErreur(e);
  }
}

// Throws when the table already holds duplicates, so callers wrap it. The index name and table are
// checked as identifiers; the column list is inserted as written, because it holds commas, and
// must therefore be a literal from the code. IF NOT EXISTS looks at the name only: an index
// already bearing it is kept, whatever its columns.
void indexUniqueV57a59(Executor& db, const IndexSchema& index) {
  db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") +
             verifierIdentifiant(QString::fromUtf8(index.nom)) + QStringLiteral(" ON ") +
             verifierIdentifiant(QString::fromUtf8(index.table)) + QStringLiteral(" (") +
             QString::fromUtf8(index.colonnes) + QLatin1Char(')'));
}

// Pairs an index with the choice between indexUniqueV57a59 and creerIndexSchema, so that a step
// can list both kinds together in one call.
struct IndexV57a59 {
  IndexSchema index;
  bool unique;
};

// The guard is inside the loop: a unique index refused because of duplicates does not prevent the
// ones after it.
void creerIndexGardesV57a59(Executor& db, const char* prefixe, std::initializer_list<IndexV57a59> index) {
  for (const auto& i : index)
    _safeV57a59(prefixe, [&] {
      if (i.unique)
        indexUniqueV57a59(db, i.index);
      else
        creerIndexSchema(db, i.index);
    });
}

const char* const kPrefixeV57 = "ℹ️ Migration TRESORERIE (V57) — étape ignorée : ";
const char* const kPrefixeV58 = "ℹ️ Migration POINTS PRODUIT (V58) — étape ignorée : ";
const char* const kPrefixeV59 = "ℹ️ Migration LICENCE RC (V59) — étape ignorée : ";

// clang-format off
const char* const kComptesTresorerieV57 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT, code TEXT, nom TEXT, genre TEXT, institution TEXT, "
  "numero_compte TEXT, devises TEXT, titulaire TEXT, telephone TEXT, note TEXT, date_creation TEXT, user TEXT, "
  "idm TEXT, id_suc TEXT, status TEXT DEFAULT '0', etat TEXT DEFAULT 'no', id_enligne INTEGER DEFAULT 0, "
  "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
// devise has no default here, so an insert that omits it stores NULL, while an omitted montant
// becomes 0.
const char* const kMouvementsTresorerieV57 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT, compte_iu TEXT, compte_nom TEXT, devise TEXT, sens TEXT, "
  "montant REAL DEFAULT 0, type TEXT, reference TEXT, contrepartie_iu TEXT, contrepartie_nom TEXT, "
  "caissier_iu TEXT, libelle TEXT, date_operation TEXT, heure TEXT, user TEXT, idm TEXT, id_suc TEXT, "
  "status TEXT DEFAULT '0', etat TEXT DEFAULT 'no', id_enligne INTEGER DEFAULT 0, "
  "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
// An insert that leaves out devise is recorded in USD, here and in consommations_rc.
const char* const kLicencesRcV59 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT, numero TEXT, date_debut TEXT, date_fin TEXT, "
  "montant REAL DEFAULT 0, devise TEXT DEFAULT 'USD', note TEXT, date_creation TEXT, user TEXT, idm TEXT, "
  "id_suc TEXT, status TEXT DEFAULT '0', etat TEXT DEFAULT 'no', id_enligne INTEGER DEFAULT 0, "
  "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
// licence_iu is plain text without a declared foreign key, so SQLite itself does not check that it
// matches a licence.
const char* const kConsommationsRcV59 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT, licence_iu TEXT, date_operation TEXT, montant REAL DEFAULT 0, "
  "devise TEXT DEFAULT 'USD', reference TEXT, note TEXT, user TEXT, idm TEXT, id_suc TEXT, "
  "status TEXT DEFAULT '0', etat TEXT DEFAULT 'no', id_enligne INTEGER DEFAULT 0, "
  "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
// clang-format on

void creerTableGardeeV57a59(Executor& db, const char* prefixe, const char* table, const char* colonnes) {
  _safeV57a59(prefixe, [&] { creerTableSchema(db, QString::fromUtf8(colonnes), QString::fromUtf8(table)); });
}

// defaut carries its own leading space, as in " DEFAULT ''", because it is a fragment of SQL and
// not a bare value.
void ajouterColonneGardeeV57a59(Executor& db, const char* prefixe, const char* table, const char* colonne,
                                const char* type, const char* defaut) {
  _safeV57a59(prefixe, [&] {
    ajouterColonneSchema(db, QString::fromUtf8(table), QString::fromUtf8(colonne), QString::fromUtf8(type),
                         QString::fromUtf8(defaut));
  });
}

}  // namespace

QString MigrationV57::description() const {
  return QStringLiteral(
      "Comptes de tresorerie (secteur CHANGE ET MOBILE MONEY) : comptes, mouvements, provenance des soldes "
      "initiaux");
}
void MigrationV57::upgrade(Executor& db, PreferencesStore&) {
  creerTableGardeeV57a59(db, kPrefixeV57, "comptes_tresorerie", kComptesTresorerieV57);
  creerTableGardeeV57a59(db, kPrefixeV57, "mouvements_tresorerie", kMouvementsTresorerieV57);
  // caisse_change is not created by this step. If adding a column to it fails, that is logged and
  // the treasury indexes are still built.
  ajouterColonneGardeeV57a59(db, kPrefixeV57, "caisse_change", "compte_iu", "TEXT", " DEFAULT ''");
  ajouterColonneGardeeV57a59(db, kPrefixeV57, "caisse_change", "compte_nom", "TEXT", " DEFAULT ''");
  // The unique indexes allow one row per firm and iu. Since iu may be NULL and SQLite treats NULLs
  // as distinct, rows without an iu do not collide; two empty strings in the same firm do. In
  // idx_mt_solde the date comes last, so one account and currency can be read over a range of
  // dates.
  creerIndexGardesV57a59(
      db, kPrefixeV57,
      {
          {{"idx_ct_iu", "comptes_tresorerie", "idm, iu"}, true},
          {{"idx_ct_sync", "comptes_tresorerie", "idm, etat"}, false},
          {{"idx_mt_solde", "mouvements_tresorerie", "idm, compte_iu, devise, date_operation"}, false},
          {{"idx_mt_iu", "mouvements_tresorerie", "idm, iu"}, true},
          {{"idx_mt_sync", "mouvements_tresorerie", "idm, etat"}, false},
          {{"idx_mt_ref", "mouvements_tresorerie", "idm, reference"}, false},
      });
}

QString MigrationV58::description() const {
  return QStringLiteral("Points de fidelite par produit : acheteur, parrain 1, parrain 2");
}
void MigrationV58::upgrade(Executor& db, PreferencesStore&) {
  // Existing products read 0 in the new columns, which is why the update below treats 0 like NULL,
  // as not yet filled in.
  for (const char* colonne : {"point_acheteur", "point_parrain1", "point_parrain2"})
    ajouterColonneGardeeV57a59(db, kPrefixeV58, "produits", colonne, "REAL", " DEFAULT 0");
  _safeV57a59(kPrefixeV58, [&] {
    // Carries the old single value over to the buyer. A product with point 5 and point_acheteur 0
    // gets 5; one whose point_acheteur is already 3 keeps 3; one with point 0 or NULL is not
    // touched. The two parrain columns stay at 0.
    db.execute(QStringLiteral(
        "UPDATE produits SET point_acheteur = point WHERE (point_acheteur IS NULL OR point_acheteur = 0) "
        "AND point IS NOT NULL AND point <> 0"));
  });
}

QString MigrationV59::description() const {
  return QStringLiteral("Suivi de la licence RC (BCC) : licences souscrites et consommations");
}
void MigrationV59::upgrade(Executor& db, PreferencesStore&) {
  creerTableGardeeV57a59(db, kPrefixeV59, "licences_rc", kLicencesRcV59);
  creerTableGardeeV57a59(db, kPrefixeV59, "consommations_rc", kConsommationsRcV59);
  // Follows both table creations, as every index here names one of those tables. If one creation
  // failed, only the indexes on that table fail with it.
  creerIndexGardesV57a59(
      db, kPrefixeV59,
      {
          {{"idx_lrc_iu", "licences_rc", "idm, iu"}, true},
          {{"idx_lrc_sync", "licences_rc", "idm, etat"}, false},
          {{"idx_crc_iu", "consommations_rc", "idm, iu"}, true},
          {{"idx_crc_sync", "consommations_rc", "idm, etat"}, false},
          {{"idx_crc_solde", "consommations_rc", "idm, licence_iu, status, date_operation"}, false},
      });
}
