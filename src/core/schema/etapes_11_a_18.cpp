/*
 * Takes a file through schema steps 11 to 18: new tables for parking, the exchange till, workers'
 * exits and subscriber zones, and late columns on tables already there. Within a step, tables and
 * columns come before the indexes that name them. Steps 11 to 13 guard each action, so a failure
 * costs only that action. Steps 15 and 16 let a failed table creation leave upgrade and forgive
 * only their indexes. Column additions log their own failures, so they are called without a guard.
 */
#include "core/schema/etapes_11_a_18.h"

#include <QDebug>
#include <functional>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/schema/schema_base.h"

namespace {

// Runs one action of a step that must not fail: a failure is logged after the step's line and the
// step goes on with its next action.
void gardeEtape11a18(const char* ligne, const std::function<void()>& action) {
  // The action runs at once, inside this call, so the lambdas may capture the step's locals by
  // reference. Only std::exception is caught; anything else thrown still leaves the step.
  try {
    action();
  } catch (const std::exception& e) {
    // The caller's line already ends with its separator, so the error text is joined straight on.
    // It is decoded as UTF-8 because the lines hold accents and a symbol.
    qWarning().noquote() << QString::fromUtf8(ligne) + texteErreur(e);
  }
}

// Takes the table name before its columns, while creerTableSchema wants the definition first. A
// failed creation is thrown on to the caller, so a step that must continue wraps this call in
// gardeEtape11a18.
void creerTableEtape11a18(Executor& db, const char* table, const char* colonnes) {
  creerTableSchema(db, QString::fromUtf8(colonnes), QString::fromUtf8(table));
}

// clang-format off
const char* const kParkingTarifsV11 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, libelle TEXT, type_vehicule TEXT, mode TEXT, prix REAL DEFAULT 0, "
  "devise TEXT, unite TEXT, tranche_minutes INTEGER DEFAULT 60, franchise_minutes INTEGER DEFAULT 0, "
  "plafond_jour REAL DEFAULT 0, penalite_perte REAL DEFAULT 0, idm TEXT, id_suc TEXT, iu TEXT, "
  "status TEXT DEFAULT '0', sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
// statut and status are two different columns: statut tells whether the place is in use and starts
// at 'libre', status is the row's own mark and starts at '0'. parking_abonnes has the same pair.
const char* const kParkingPlacesV11 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, code_place TEXT, zone TEXT, niveau TEXT, type_vehicule TEXT, "
  "statut TEXT DEFAULT 'libre', abonne_id TEXT, idm TEXT, id_suc TEXT, iu TEXT, status TEXT DEFAULT '0', "
  "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
const char* const kParkingAbonnesV11 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, telephone TEXT, plaque TEXT, type_vehicule TEXT, badge TEXT, "
  "tarif_id TEXT, place_id TEXT, date_debut TEXT, date_fin TEXT, montant REAL DEFAULT 0, devise TEXT, "
  "statut TEXT DEFAULT 'actif', photo TEXT DEFAULT 'no', idm TEXT, id_suc TEXT, iu TEXT, "
  "status TEXT DEFAULT '0', sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
// Here etat follows the ticket itself and starts at 'en_cours'. In MERUVA_BLOC_LIGNE_STANDARD the
// column of that name starts at 'no', so code written for the standard block does not fit this
// table.
const char* const kParkingTicketsV11 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, code_ticket TEXT, plaque TEXT, type_vehicule TEXT, place_id TEXT, "
  "tarif_id TEXT, abonne_id TEXT, heure_entree TEXT, heure_sortie TEXT, date_operation TEXT, "
  "duree_minutes INTEGER DEFAULT 0, montant_du REAL DEFAULT 0, montant_paye REAL DEFAULT 0, devise TEXT, "
  "mode_paiement TEXT, etat TEXT DEFAULT 'en_cours', agent_entree TEXT, agent_sortie TEXT, idm TEXT, "
  "id_suc TEXT, iu TEXT, status TEXT DEFAULT '0', sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
// ticket_id and abonne_id are plain text without a foreign key, so SQLite itself neither checks
// them nor removes payments when a ticket goes.
const char* const kParkingEncaissementsV11 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, ticket_id TEXT, code_ticket TEXT, abonne_id TEXT, "
  "type_operation TEXT, libelle TEXT, plaque TEXT, montant REAL DEFAULT 0, devise TEXT, mode_paiement TEXT, "
  "date_operation TEXT, heure TEXT, user TEXT, idm TEXT, id_suc TEXT, iu TEXT, status TEXT DEFAULT '0', "
  "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
const char* const kCaisseChangeV12 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT, idm TEXT, id_suc TEXT, caissier_iu TEXT, caissier_nom TEXT, "
  "devise TEXT, sens TEXT, montant REAL DEFAULT 0, type TEXT, reference TEXT, contrepartie_iu TEXT, "
  "libelle TEXT, date_operation TEXT, heure TEXT, user TEXT, status TEXT DEFAULT '0', "
  "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";
// The macro is a string literal that the compiler joins to its neighbours, so the comma before it
// and the one after it belong to the SQL and have to stay.
const char* const kSortiesTravailleurV15 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_travailleur TEXT, nom_travailleur TEXT, telephone TEXT, "
  "date_sortie TEXT, motif TEXT, heure_sortie TEXT, heure_retour TEXT, source TEXT NOT NULL DEFAULT 'manuel', "
  "statut TEXT NOT NULL DEFAULT 'sortie', " MERUVA_BLOC_LIGNE_STANDARD ", date_creation TEXT)";
// Written out in full because status_sync stands between iu and etat, where the standard row block
// has no such column.
const char* const kZonesAbonnesV16 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT NOT NULL DEFAULT '0', "
  "id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', "
  "status_sync TEXT NOT NULL DEFAULT 'no', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, "
  "date_creation TEXT)";
// clang-format on

}  // namespace

QString MigrationV11::description() const { return QStringLiteral("Tables du secteur PARKING"); }
void MigrationV11::upgrade(Executor& db, PreferencesStore&) {
  const char* ligne = "ℹ️ Migration PARKING (V11) — étape ignorée : ";
  const std::pair<const char*, const char*> tables[] = {
      {"parking_tarifs", kParkingTarifsV11},
      {"parking_places", kParkingPlacesV11},
      {"parking_abonnes", kParkingAbonnesV11},
      {"parking_tickets", kParkingTicketsV11},
      {"parking_encaissements", kParkingEncaissementsV11},
  };
  // One guard per table: if parking_places fails, the three tables after it are still tried.
  for (const auto& [table, colonnes] : tables)
    gardeEtape11a18(ligne, [&] { creerTableEtape11a18(db, table, colonnes); });
  // Made after the tables, since an index needs its table. The ticket code and badge indexes leave
  // out id_suc, so either can be looked up across the branches of one idm.
  const IndexSchema index[] = {
      {"idx_pk_tickets_etat", "parking_tickets", "idm, id_suc, etat"},
      {"idx_pk_tickets_code", "parking_tickets", "idm, code_ticket"},
      {"idx_pk_enc_date", "parking_encaissements", "idm, id_suc, date_operation"},
      {"idx_pk_abonnes_badge", "parking_abonnes", "idm, badge"},
  };
  for (const auto& i : index) gardeEtape11a18(ligne, [&] { creerIndexSchema(db, i); });
}

QString MigrationV12::description() const {
  return QStringLiteral("Solde de caisse (secteur CHANGE ET MOBILE MONEY) — table caisse_change");
}
void MigrationV12::upgrade(Executor& db, PreferencesStore&) {
  const char* ligne = "ℹ️ Migration CAISSE CHANGE (V12) — étape ignorée : ";
  gardeEtape11a18(ligne, [&] { creerTableEtape11a18(db, "caisse_change", kCaisseChangeV12); });
  // The first index serves one cashier's balance. A query for the whole branch names no
  // caissier_iu and could use only idm and id_suc of it; the second index lets such a query go on
  // to the currency and the dates.
  const IndexSchema index[] = {
      {"idx_cc_solde", "caisse_change", "idm, id_suc, caissier_iu, devise, date_operation"},
      {"idx_cc_suc", "caisse_change", "idm, id_suc, devise, date_operation"},
      {"idx_cc_iu", "caisse_change", "idm, iu"},
  };
  for (const auto& i : index) gardeEtape11a18(ligne, [&] { creerIndexSchema(db, i); });
}

QString MigrationV13::description() const {
  return QStringLiteral(
      "Rattrapage tables secteur CHANGE ET MOBILE MONEY (resaux, operations_*, produits_change, devises, "
      "bus)");
}
void MigrationV13::upgrade(Executor& db, PreferencesStore&) {
  // The same declarations as step 1, for databases whose step 1 predates these tables.
  for (const char* nom :
       {"operations_mobile_money", "operations_changes", "produits_change", "bus", "devises", "resaux"}) {
    // The definition look-up sits inside the guard too, so a name that throws there costs only its
    // own table.
    gardeEtape11a18("ℹ️ Migration RATTRAPAGE CHANGE (V13) — étape ignorée : ", [&] {
      const QString table = QString::fromUtf8(nom);
      creerTableSchema(db, definitionTableBase(table), table);
    });
  }
}

QString MigrationV14::description() const {
  return QStringLiteral("Colonne sms_sendername (nom expéditeur SMS) sur la table login");
}
// Existing accounts read an empty sender name from the default, not NULL.
void MigrationV14::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonneSchema(db, QStringLiteral("login"), QStringLiteral("sms_sendername"), QStringLiteral("TEXT"),
                       QStringLiteral(" DEFAULT ''"));
}

QString MigrationV15::description() const {
  return QStringLiteral("Table sorties_travailleur (sorties/déplacements pendant le service)");
}
void MigrationV15::upgrade(Executor& db, PreferencesStore&) {
  // Left unguarded, unlike the index below: a failed creation leaves upgrade as an exception
  // instead of passing as an ignored action.
  creerTableEtape11a18(db, "sorties_travailleur", kSortiesTravailleurV15);
  gardeEtape11a18("ℹ️ Migration V15 sorties_travailleur — étape ignorée : ", [&] {
    creerIndexSchema(db, {"idx_sorties_trav", "sorties_travailleur", "idm, id_suc, date_sortie"});
  });
}

QString MigrationV16::description() const {
  return QStringLiteral("Table zones_abonnes + colonne zone sur abonnes_service (gestion par zone)");
}
// SQLite accepts a NOT NULL column on an existing table only with a default that is not NULL,
// hence the empty string: subscribers already stored start without a zone.
void MigrationV16::upgrade(Executor& db, PreferencesStore&) {
  creerTableEtape11a18(db, "zones_abonnes", kZonesAbonnesV16);
  ajouterColonneSchema(db, QStringLiteral("abonnes_service"), QStringLiteral("zone"), QStringLiteral("TEXT"),
                       QStringLiteral(" NOT NULL DEFAULT ''"));
  // Both indexes share one try, so a failure of the first skips the second. The zone column has to
  // be added before idx_ab_zone can name it.
  try {
    creerIndexSchema(db, {"idx_zones_ab", "zones_abonnes", "idm, id_suc, status"});
    creerIndexSchema(db, {"idx_ab_zone", "abonnes_service", "idm, zone"});
  } catch (const std::exception&) {
    // Lists by zone work without these indexes, only slower.
  }
}

QString MigrationV17::description() const {
  return QStringLiteral("Colonne photo sur abonnes_service (cartes abonnés)");
}
void MigrationV17::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonneSchema(db, QStringLiteral("abonnes_service"), QStringLiteral("photo"), QStringLiteral("TEXT"),
                       QStringLiteral(" DEFAULT ''"));
  ajouterColonneSchema(db, QStringLiteral("abonnes_service"), QStringLiteral("photo_url"),
                       QStringLiteral("TEXT"), QStringLiteral(" DEFAULT ''"));
}

QString MigrationV18::description() const {
  return QStringLiteral(
      "Colonnes iu_vente + montant_reduit sur prestation_abonnes (annulation d'un paiement)");
}
// Payment lines already stored read '' for iu_vente and 0 for montant_reduit, so they carry no
// link to a sale and no reduction.
void MigrationV18::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonneSchema(db, QStringLiteral("prestation_abonnes"), QStringLiteral("iu_vente"),
                       QStringLiteral("TEXT"), QStringLiteral(" DEFAULT ''"));
  ajouterColonneSchema(db, QStringLiteral("prestation_abonnes"), QStringLiteral("montant_reduit"),
                       QStringLiteral("REAL"), QStringLiteral(" DEFAULT 0"));
  // Comes after the column additions because the index names iu_vente. If that addition was logged
  // as failed, this creation fails as well and is passed over quietly.
  try {
    creerIndexSchema(db, {"idx_prest_vente", "prestation_abonnes", "idm, iu_vente"});
  } catch (const std::exception&) {
    // Cancelling a payment finds its line without the index, only slower.
  }
}
