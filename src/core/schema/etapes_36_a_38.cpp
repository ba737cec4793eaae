/*
 * Creates the hotel tables from one constant list, then adds columns to stays, reservations and
 * rents in steps 37 and 38. Step 36 walks the list and hands each entry to _t, which creates the
 * table and then its index. The columns of steps 37 and 38 also stand in the definitions of step
 * 36, so they matter for hotel tables created earlier without them, and a database that has just
 * run step 36 reaches those steps with the columns in place. Table and column failures leave the
 * step; index failures are printed.
 */
#include "core/schema/etapes_36_a_38.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"

// The seven columns every hotel table ends with.
#define KQUEUE_HOTEL_V36                                                                                    \
  "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT '', "          \
  "status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT " \
  "0, "                                                                                                     \
  "date_creation TEXT"

namespace {

// One entry of the list below. The three pointers refer to string literals, which live as long as
// the program, so nothing has to be freed.
struct TableHotelV36 {
  const char* nom;
  // Starts at the opening parenthesis and ends at the closing one, without CREATE TABLE or the
  // name, because the name is handed to creerTableSchema separately.
  const char* definition;
  // Comma-separated columns without parentheses; _t adds them. Each name must exist in the
  // definition beside it, otherwise the index fails and only a printed line tells. Keep statut and
  // status apart: in hotel_sejours the first starts at 'en_cours' and the second at '0', and both
  // are indexed.
  const char* colonnesIndex;
};

// clang-format off
const TableHotelV36 kTablesHotelV36[] = {
    {"hotel_config",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nuitee_type TEXT NOT NULL DEFAULT '24h', "
     "heure_cutoff TEXT NOT NULL DEFAULT '10:00', devise_defaut TEXT NOT NULL DEFAULT 'FC', "
     "entete_facture TEXT DEFAULT '', pied_facture TEXT DEFAULT '', " KQUEUE_HOTEL_V36 ")",
     "idm, status"},
    {"hotel_chambres",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, numero TEXT NOT NULL DEFAULT '', "
     "type TEXT NOT NULL DEFAULT 'chambre', etage TEXT DEFAULT '', capacite INTEGER NOT NULL DEFAULT 1, "
     "statut TEXT NOT NULL DEFAULT 'libre', id_tarif_defaut INTEGER NOT NULL DEFAULT 0, "
     "description TEXT DEFAULT '', photo TEXT DEFAULT '', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, status"},
    {"hotel_tarifs",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, libelle TEXT NOT NULL DEFAULT '', "
     "mode TEXT NOT NULL DEFAULT 'nuitee', prix REAL NOT NULL DEFAULT 0, "
     "devise TEXT NOT NULL DEFAULT 'FC', type_chambre TEXT DEFAULT '', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, status"},
    {"hotel_reservations",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, id_chambre INTEGER NOT NULL DEFAULT 0, "
     "chambre_numero TEXT DEFAULT '', client_nom TEXT DEFAULT '', client_tel TEXT DEFAULT '', "
     "date_debut TEXT DEFAULT '', date_fin TEXT DEFAULT '', acompte REAL NOT NULL DEFAULT 0, "
     "devise TEXT NOT NULL DEFAULT 'FC', statut TEXT NOT NULL DEFAULT 'reservee', note TEXT DEFAULT '', "
     "mode_tarif TEXT NOT NULL DEFAULT 'nuitee', prix_unitaire REAL NOT NULL DEFAULT 0, "
     "tarif_iu TEXT DEFAULT '', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, id_chambre, status"},
    {"hotel_sejours",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, id_chambre INTEGER NOT NULL DEFAULT 0, "
     "chambre_numero TEXT DEFAULT '', id_reservation INTEGER NOT NULL DEFAULT 0, "
     "client_type TEXT NOT NULL DEFAULT 'particulier', id_client INTEGER NOT NULL DEFAULT 0, "
     "client_nom TEXT DEFAULT '', client_tel TEXT DEFAULT '', societe TEXT DEFAULT '', "
     "date_entree TEXT DEFAULT '', date_sortie_prevue TEXT DEFAULT '', "
     "date_sortie_reelle TEXT DEFAULT '', mode_tarif TEXT NOT NULL DEFAULT 'nuitee', "
     "prix_unitaire REAL NOT NULL DEFAULT 0, devise TEXT NOT NULL DEFAULT 'FC', "
     "nb_unites REAL NOT NULL DEFAULT 1, remise REAL NOT NULL DEFAULT 0, infos_json TEXT DEFAULT '', "
     "acompte REAL NOT NULL DEFAULT 0, montant_paye REAL NOT NULL DEFAULT 0, "
     "paiement_timing TEXT NOT NULL DEFAULT 'checkout', statut TEXT NOT NULL DEFAULT 'en_cours', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, id_chambre, statut, status"},
    {"hotel_consommations",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, id_sejour INTEGER NOT NULL DEFAULT 0, "
     "libelle TEXT DEFAULT '', id_produit INTEGER NOT NULL DEFAULT 0, qte REAL NOT NULL DEFAULT 1, "
     "pu REAL NOT NULL DEFAULT 0, montant REAL NOT NULL DEFAULT 0, devise TEXT NOT NULL DEFAULT 'FC', "
     "source TEXT NOT NULL DEFAULT 'service', date_conso TEXT DEFAULT '', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, id_sejour, status"},
    {"hotel_factures",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, numero TEXT DEFAULT '', "
     "id_sejour INTEGER NOT NULL DEFAULT 0, sejour_iu TEXT DEFAULT '', "
     "id_client INTEGER NOT NULL DEFAULT 0, type TEXT NOT NULL DEFAULT 'chambre', "
     "client_nom TEXT DEFAULT '', societe TEXT DEFAULT '', lignes_json TEXT DEFAULT '', "
     "montant_total REAL NOT NULL DEFAULT 0, montant_paye REAL NOT NULL DEFAULT 0, "
     "solde REAL NOT NULL DEFAULT 0, remise REAL NOT NULL DEFAULT 0, devise TEXT NOT NULL DEFAULT 'FC', "
     "statut TEXT NOT NULL DEFAULT 'emise', date_emission TEXT DEFAULT '', periode_debut TEXT DEFAULT '', "
     "periode_fin TEXT DEFAULT '', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, statut, status"},
    {"hotel_paiements",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, id_facture INTEGER NOT NULL DEFAULT 0, "
     "montant REAL NOT NULL DEFAULT 0, devise TEXT NOT NULL DEFAULT 'FC', "
     "mode_paiement TEXT DEFAULT 'Cash', date_paiement TEXT DEFAULT '', user TEXT DEFAULT '', "
     "note TEXT DEFAULT '', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, id_facture, status"},
    {"hotel_locataires",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT NOT NULL DEFAULT '', tel TEXT DEFAULT '', "
     "id_chambre INTEGER NOT NULL DEFAULT 0, bien TEXT DEFAULT '', loyer_mensuel REAL NOT NULL DEFAULT 0, "
     "devise TEXT NOT NULL DEFAULT 'FC', date_debut_bail TEXT DEFAULT '', "
     "jour_echeance INTEGER NOT NULL DEFAULT 1, statut TEXT NOT NULL DEFAULT 'actif', "
     "note TEXT DEFAULT '', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, statut, status"},
    {"hotel_garanties",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, id_locataire INTEGER NOT NULL DEFAULT 0, "
     "type TEXT NOT NULL DEFAULT 'depot', montant REAL NOT NULL DEFAULT 0, "
     "devise TEXT NOT NULL DEFAULT 'FC', date_op TEXT DEFAULT '', motif TEXT DEFAULT '', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, id_locataire, status"},
    {"hotel_loyers",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, id_locataire INTEGER NOT NULL DEFAULT 0, "
     "periode TEXT NOT NULL DEFAULT '', montant_du REAL NOT NULL DEFAULT 0, "
     "montant_paye REAL NOT NULL DEFAULT 0, devise TEXT NOT NULL DEFAULT 'FC', "
     "date_paiement TEXT DEFAULT '', deduit_garantie REAL NOT NULL DEFAULT 0, "
     "statut TEXT NOT NULL DEFAULT 'impaye', paiements_json TEXT DEFAULT '[]', " KQUEUE_HOTEL_V36 ")",
     "idm, id_suc, id_locataire, periode, status"},
};
// clang-format on
#undef KQUEUE_HOTEL_V36

// Converts the literals and passes them on without catching anything, so a failed column ends the
// step and the columns after it are not tried. The default is an SQL fragment with its leading
// space, such as " DEFAULT '[]'".
void colonneEtape36a38(Executor& db, const char* table, const char* colonne, const char* type,
                       const char* defaut) {
  ajouterColonneSchema(db, QString::fromUtf8(table), QString::fromUtf8(colonne), QString::fromUtf8(type),
                       QString::fromUtf8(defaut));
}

}  // namespace

QString MigrationV36::description() const {
  return QStringLiteral(
      "tables hotel_* (chambres, tarifs, réservations, séjours, consommations, factures, paiements, "
      "locataires, garanties, loyers) — secteur Hôtel/PMS");
}

void MigrationV36::upgrade(Executor& db, PreferencesStore&) {
  // The entries can be created in any order: links such as id_chambre or id_facture are plain
  // integers with default 0, with no FOREIGN KEY clause, so SQLite does not check that the row
  // they point to exists.
  for (const auto& t : kTablesHotelV36)
    _t(db, QString::fromUtf8(t.nom), QString::fromUtf8(t.definition), QString::fromUtf8(t.colonnesIndex));
}

void MigrationV36::_t(Executor& db, const QString& table, const QString& definition,
                      const QString& colonnesIndex) {
  // Stays outside the try on purpose of the rule above it: a missing table must stop the step,
  // whereas a missing index only makes queries slower.
  creerTableSchema(db, definition, table);
  try {
    // For hotel_garanties this gives CREATE INDEX IF NOT EXISTS idx_hotel_garanties ON
    // hotel_garanties (idm, id_suc, id_locataire, status). IF NOT EXISTS goes by the name alone,
    // so changing the column list of an entry does not alter an index that a database already has
    // under that name.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_") + verifierIdentifiant(table) +
               QStringLiteral(" ON ") + table + QStringLiteral(" (") + colonnesIndex + QLatin1Char(')'));
  } catch (const std::exception& e) {
    // The loop in upgrade goes on with the next table after this line is printed.
    qWarning().noquote() << QStringLiteral("ℹ️ Index ") + table + QStringLiteral(" : ") + texteErreur(e);
  }
}

QString MigrationV37::description() const {
  return QStringLiteral("Hôtel : colonnes infos_json (identité client) + acompte sur hotel_sejours");
}

void MigrationV37::upgrade(Executor& db, PreferencesStore&) {
  // These columns must keep the names and default values used in step 36, so that rows look alike
  // whichever step created the column. The constraints differ, though: step 36 declares acompte,
  // montant_paye, paiement_timing, mode_tarif and prix_unitaire NOT NULL, while here they have a
  // default only. A database that got them from this step therefore accepts an explicit NULL in
  // them, and code reading these columns has to cope with it.
  colonneEtape36a38(db, "hotel_sejours", "infos_json", "TEXT", " DEFAULT ''");
  colonneEtape36a38(db, "hotel_sejours", "acompte", "REAL", " DEFAULT 0");
  colonneEtape36a38(db, "hotel_sejours", "montant_paye", "REAL", " DEFAULT 0");
  colonneEtape36a38(db, "hotel_sejours", "paiement_timing", "TEXT", " DEFAULT 'checkout'");
  // Reservations carry the same mode_tarif and prix_unitaire pair as stays, with the same
  // defaults, 'nuitee' and 0.
  colonneEtape36a38(db, "hotel_reservations", "mode_tarif", "TEXT", " DEFAULT 'nuitee'");
  colonneEtape36a38(db, "hotel_reservations", "prix_unitaire", "REAL", " DEFAULT 0");
  colonneEtape36a38(db, "hotel_reservations", "tarif_iu", "TEXT", " DEFAULT ''");
}

QString MigrationV38::description() const {
  return QStringLiteral("Hôtel : colonne paiements_json (loyer payé en tranches, historique)");
}

void MigrationV38::upgrade(Executor& db, PreferencesStore&) {
  // The default '[]' is an empty JSON array, so a rent without any recorded instalment still
  // parses as a list, which an empty string would not.
  colonneEtape36a38(db, "hotel_loyers", "paiements_json", "TEXT", " DEFAULT '[]'");
}
