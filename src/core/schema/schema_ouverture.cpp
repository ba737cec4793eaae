#include "core/schema/schema_ouverture.h"

#include <QDebug>

#include "core/colonnes_tables.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/proprietaires.h"
#include "core/schema/etape_schema.h"

namespace schemaOuverture {
namespace {
struct TableALaDemande {
  const char* nom;
  const char* definition;
};

// clang-format off
const TableALaDemande kTablesALaDemande[] = {
  {"travailleurs", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, civilite TEXT, date_naissance TEXT, "
   "etat_civil TEXT, fonction TEXT, telephone TEXT, email TEXT, adresse TEXT, salaire REAL, date_entree TEXT, "
   "iu TEXT, prime REAL, devise TEXT, photo TEXT DEFAULT 'no', idm TEXT, status TEXT, etat TEXT, id_suc TEXT)"},
  {"presences_travailleur", "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_travailleur TEXT, nom_travailleur TEXT, "
   "telephone TEXT, date_presence TEXT, jour_semaine TEXT, heure_arrivee TEXT, heure_arrivee_reelle TEXT, "
   "heure_retour TEXT, heure_debut_prevue TEXT, heure_fin_prevue TEXT, minutes_tolere INTEGER NOT NULL DEFAULT 0, "
   "statut_arrivee TEXT, minutes_ecart_arrivee INTEGER NOT NULL DEFAULT 0, statut_depart TEXT, "
   "minutes_ecart_depart INTEGER NOT NULL DEFAULT 0, source TEXT NOT NULL DEFAULT 'manuel', "
   "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', "
   "iu TEXT NOT NULL DEFAULT 'inconnu', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, "
   "date_creation TEXT)"},
  {"sorties_travailleur", "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_travailleur TEXT, nom_travailleur TEXT, "
   "telephone TEXT, date_sortie TEXT, motif TEXT, heure_sortie TEXT, heure_retour TEXT, "
   "source TEXT NOT NULL DEFAULT 'manuel', statut TEXT NOT NULL DEFAULT 'sortie', idm TEXT NOT NULL DEFAULT '0', "
   "id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', "
   "etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT)"},
  {"horaires_service", "(id INTEGER PRIMARY KEY AUTOINCREMENT, jour TEXT, heure_debut TEXT, heure_fin TEXT, "
   "actif TEXT NOT NULL DEFAULT 'oui', minutes_tolere INTEGER NOT NULL DEFAULT 0, idm TEXT NOT NULL DEFAULT '0', "
   "id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', "
   "etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT)"},
  {"abonnes_service", "(id INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, nom TEXT, telephone TEXT, adresse TEXT, "
   "nombre_prestation REAL NOT NULL DEFAULT 0.00, cout_unit_prestation REAL NOT NULL DEFAULT 0.00, devise TEXT, "
   "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', "
   "iu TEXT NOT NULL DEFAULT 'inconnu', date_creation TEXT NOT NULL DEFAULT 'inconnu', "
   "status_sync TEXT NOT NULL DEFAULT 'no', password TEXT, email TEXT, etat TEXT NOT NULL DEFAULT 'no', "
   "id_enligne INTEGER NOT NULL DEFAULT 0, zone TEXT NOT NULL DEFAULT '', photo TEXT DEFAULT '', "
   "photo_url TEXT DEFAULT '')"},
  {"prestation_abonnes", "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_client TEXT, nom_client TEXT, "
   "date_operation TEXT, heure_operation TEXT, montant REAL NOT NULL DEFAULT 0.00, devise TEXT, observation TEXT, "
   "email_user TEXT, nom_user TEXT, idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
   "status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', status_sync TEXT NOT NULL DEFAULT 'no', "
   "status_paie TEXT NOT NULL DEFAULT 'pending', etat TEXT NOT NULL DEFAULT 'no', "
   "id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT, iu_vente TEXT DEFAULT '', montant_reduit REAL DEFAULT 0)"},
  {"zones_abonnes", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT NOT NULL DEFAULT '0', "
   "id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', "
   "status_sync TEXT NOT NULL DEFAULT 'no', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, "
   "date_creation TEXT)"},
};

const char* const kColonnesALaDemande[][4] = {
  {"abonnes_service", "zone", "TEXT", " NOT NULL DEFAULT ''"},
  {"abonnes_service", "photo", "TEXT", " DEFAULT ''"},
  {"abonnes_service", "photo_url", "TEXT", " DEFAULT ''"},
  {"abonnes_service", "email", "TEXT", ""},
  {"abonnes_service", "password", "TEXT", ""},
  {"prestation_abonnes", "iu_vente", "TEXT", " DEFAULT ''"},
  {"prestation_abonnes", "montant_reduit", "REAL", " DEFAULT 0"},
  {"prestation_abonnes", "status_paie", "TEXT", " NOT NULL DEFAULT 'pending'"},
  // The instalment that settled the invoice: what the firm's devices tell one settlement by.
  {"hotel_factures", "iu_reglement", "TEXT", " DEFAULT ''"},
  // A month's tenant by its merge key: the local id differs from one device to the next.
  {"hotel_loyers", "iu_locataire", "TEXT", " DEFAULT ''"},
  {"hotel_garanties", "iu_locataire", "TEXT", " DEFAULT ''"},
  // A payment's invoice by its merge key, for the same reason.
  {"hotel_paiements", "iu_facture", "TEXT", " DEFAULT ''"},
  // The loyalty reward a discount line gives (the client's rewarded rank) and the key of that giving.
  {"ventes", "recompense", "TEXT", " DEFAULT ''"},
  {"ventes", "iu_recompense", "TEXT", " DEFAULT ''"},
};
// clang-format on

// The links above, given to rows stored without them from the local parent their id names: the row,
// the key column, the local id column and the parent's table. Only rows not sent yet: those were
// written here, while a row already sent may have been pulled, and its id then names another
// device's parent (guessing would spread a wrong key to every device).
const char* const kLiensParCle[][4] = {
    {"hotel_loyers", "iu_locataire", "id_locataire", "hotel_locataires"},
    {"hotel_garanties", "iu_locataire", "id_locataire", "hotel_locataires"},
    {"hotel_paiements", "iu_facture", "id_facture", "hotel_factures"},
};

// The stock recomputation sums a product's journal and sales from the indexes alone; receipts
// find an invoice's lines, a customer's sales and the day's invoices without walking the branch.
const IndexSchema kIndexesLecture[] = {
    {"idx_es_stock_couvrant", "entre_sorties",
     "idm, id_suc, barcode, status, operation, qte, date_operation"},
    {"idx_v_stock_couvrant", "ventes",
     "idm, id_suc, barcode, status, nature, vendre_sans_stock, qte, date_operation"},
    {"idx_ventes_facture", "ventes", "idm, id_suc, facture"},
    {"idx_ventes_client", "ventes", "idm, client"},
    {"idx_ventes_suc_date", "ventes", "idm, id_suc, date_operation, facture"},
    // The sales panel: its currency list one index step per currency, and a branch's year of
    // takings summed from the index alone.
    {"idx_ventes_devise", "ventes", "idm, status, devise"},
    {"idx_ventes_tendance", "ventes", kColonnesTendanceVentes},
    // The salon's dues read one hairdresser's lines of a period, from the index alone.
    {"idx_ventes_coiffeur_date", "ventes",
     "idm, id_suc, status, tableid, date_operation, id_produit, tot_pv, remise, devise"},
    // The treasury history, newest first.
    {"idx_mt_histo", "mouvements_tresorerie", "idm, date_operation, heure"},
    // An account's statement: its period in date order, without sorting the account's rows.
    {"idx_mt_releve", "mouvements_tresorerie", "idm, compte_iu, date_operation, heure"},
    // The bank ledger: a transaction's rows by their id, a member's deposit totals from the index
    // alone, and the history and report by day.
    {"idx_opcoopec_idtrans", "operationsCoopec", "idtrans"},
    {"idx_opcoopec_membre", "operationsCoopec", "idmemb, devise, operation, delete_status, montant"},
    {"idx_opcoopec_date", "operationsCoopec", "date_operation"},
    {"idx_livre_compta_id", "livre_compta", "id_compta"},
    // The co-operative's situation report joins each member to their operations of one currency.
    {"idx_operations_membre", "operations", "iu_membre, devise"},
    // A co-operative member's figures, balance checks and account totals from the index alone.
    {"idx_operations_compte", "operations",
     "iu_membre, numero_compte, iu_produit, devise, status, type, operation, montant"},
    // The co-operative home's tick every 3 s: the day's entries and exits of the branch from the index
    // alone, the day's expenses, the members count; the exchange finds a reference among the rows.
    {"idx_operations_jour", "operations",
     "date_operation, idm, id_suc, id_user, operation, status, devise, montant"},
    {"idx_operations_iu", "operations", "iu, idm, id_suc"},
    {"idx_depenses_jour", "depenses", "date_operation, idm, id_suc, status, devise, montant"},
    {"idx_membres_epargne_succursale", "membres_epargne", "idm, id_suc, status"},
    // The bank's pulls update a member by its server id and a balance by its merge key.
    {"idx_membres_tmp", "membres", "tmp, idm, idsuc"},
    {"idx_solde_epargne_iu", "solde_epargne", "iu, idm, idsuc"},
    // The tax registers list a firm's live rows by name: no sort of the whole register.
    {"idx_contribuables_liste", "contribuables", "idm, status, nom_contribuable"},
    {"idx_services_taxes_liste", "services_taxes", "idm, status, nom_service"},
    // The savings history: a month of a branch's operations, with what its list shows, from the
    // index alone (the sector makes the same one on the stand-in server).
    {"idx_oec_historique", "operations_epargne_carte",
     "date_operation, idm, id_suc, status, operation, membre, iu_carte, montant, devise, iu, user"},
    // The catalogue's pages and count, the tills' look-ups by barcode and product: built here, on
    // the worker, rather than by the screens when they first open on a large file.
    {"idx_produits_catalogue", "produits", "idm, id_suc, status, qte DESC, produit COLLATE NOCASE, id"},
    {"idx_produits_idm_suc_barcode", "produits", "idm, id_suc, barcode"},
    {"idx_produits_idm_barcode_suc", "produits", "idm, barcode, id_suc"},
    {"idx_ventes_idm_suc_status", "ventes", "idm, id_suc, status"},
    // The till's invoice count and its "number already taken?" check, from the index alone.
    {"idx_ventes_facture_status", "ventes", "idm, id_suc, facture, status"},
    // The bus-hire firm's paid invoices, grouped and searched by number from the index alone.
    {"idx_ventes_payees_facture", "ventes",
     "idm, id_suc, status, facture, client, devise, tot_pv, date_expiration, id_produit"},
    // The rows still without a currency or a merge key, which the catalogue, the till and the sync
    // fill in at each opening: found without reading the whole table.
    {"idx_produits_sans_devise", "produits", "idm", "devise IS NULL OR devise = ''"},
    {"idx_ventes_sans_devise", "ventes", "idm", "devise IS NULL OR devise = ''"},
    {"idx_ventes_sans_iu", "ventes", "id", "etat = 'no' AND (iu IS NULL OR iu IN ('', 'no', '0', 'null'))"},
    {"idx_entre_sorties_sans_iu", "entre_sorties", "id",
     "etat = 'no' AND (iu IS NULL OR iu IN ('', 'no', '0', 'null'))"},
    // The hotel's months, deposits and instalments found by their tenant's or invoice's key, as by the
    // local id.
    {"idx_hotel_loyers_cle_locataire", "hotel_loyers", "idm, iu_locataire, periode"},
    {"idx_hotel_paiements_cle_facture", "hotel_paiements", "idm, iu_facture"},
    {"idx_hotel_garanties_cle_locataire", "hotel_garanties", "idm, iu_locataire"},
    // A tenant's or invoice's local id from its key, once per tenant on the dashboard.
    {"idx_hotel_locataires_cle", "hotel_locataires", "idm, iu"},
    {"idx_hotel_factures_cle", "hotel_factures", "idm, iu"},
    // The administrator's morning alert: only the journal rows of batches with an expiry date.
    {"idx_es_lots_expiration", "entre_sorties", "idm, id_suc, barcode, numero_lot",
     "COALESCE(numero_lot, '') <> '' AND COALESCE(date_expiration, '') <> ''"},
};

}  // namespace

void creerTableMeta(Executor& db) {
  const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
  db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS _meruva_meta (cle TEXT PRIMARY KEY, valeur TEXT)"));
}

void assurerTablesALaDemande(Executor& db) {
  for (const auto& t : kTablesALaDemande) {
    const QString nom = QString::fromUtf8(t.nom);
    try {
      creerTableSchema(db, QString::fromUtf8(t.definition), nom);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("⚠️ assurerTablesDifferees ") + nom +
                                  QStringLiteral(" ignoré : ") + texteErreur(e);
    }
  }
  for (const auto& c : kColonnesALaDemande)
    ajouterColonneSchema(db, QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]),
                         QString::fromUtf8(c[3]));
  for (const auto& l : kLiensParCle) {
    const QString table = QString::fromUtf8(l[0]);
    const QString parent = QString::fromUtf8(l[3]);
    if (!ColonnesTables::colonnesDe(db, table) || !ColonnesTables::colonnesDe(db, parent)) continue;
    const QString parentDe = QStringLiteral(
                                 "(SELECT p.iu FROM %1 p WHERE p.id = %2.%3 AND p.idm = %2.idm AND "
                                 "COALESCE(p.iu, '') NOT IN ('', 'no'))")
                                 .arg(parent, table, QString::fromUtf8(l[2]));
    try {
      db.rawUpdate(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE COALESCE(%2, '') = '' AND %4 IS NOT NULL AND "
                                  "COALESCE(etat, 'no') = 'no'")
                       .arg(table, QString::fromUtf8(l[1]), parentDe, QString::fromUtf8(l[2])));
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("⚠️ Clés des liens de ") + table + QStringLiteral(" : ") +
                                  texteErreur(e);
    }
  }
}

QStringList nomsIndexesLecture() {
  QStringList noms;
  for (const IndexSchema& index : kIndexesLecture) noms << QString::fromUtf8(index.nom);
  return noms;
}

void assurerIndexesLecture(Executor& db) {
  for (const IndexSchema& index : kIndexesLecture) {
    if (!ColonnesTables::colonnesDe(db, QString::fromUtf8(index.table))) continue;
    try {
      creerIndexSchema(db, index);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("⚠️ Index ") + QString::fromUtf8(index.nom) +
                                  QStringLiteral(" ignoré : ") + texteErreur(e);
    }
  }
}
}  // namespace schemaOuverture
