/*
 * Holds the fixed registry of tables that synchronise, and answers which of them concern a sector
 * and which column holds a table's sending state. The constant array is the single source: it is
 * converted once into a list of Qt strings, and a hash from table name to state column is then
 * derived from that list. Sector queries walk the list in registry order, while lookups by name go
 * through the hash. Both are built on first use and never change afterwards, so a new table needs
 * only a new row in the array.
 */
#include "core/registre_sync.h"

#include <QHash>
#include <QSet>

#include "core/termes_secteur.h"

namespace {
// These small predicates share one signature so that a registry row can name one as its sector
// condition. Two sector labels lead to the same transport tables here, so a row added with this
// condition concerns both.
bool secteur_transport(const QString& s) {
  return secteurParmi(s, {u"TRANSPORT ET LOGISTIQUE", u"LOCATION BUS AUX ENTREPRISES"});
}
bool secteur_parking(const QString& s) { return estSecteur(s, u"PARKING"); }
// The school test is delegated to the shared sector helper instead of comparing one label here, so
// a change to that helper also changes which firms synchronise the school tables.
bool secteur_ecole(const QString& s) { return estSecteurEcole(s); }
bool secteur_epargneCarte(const QString& s) { return estSecteur(s, u"EPARGNE A LA CARTE"); }
bool secteur_change(const QString& s) { return estSecteur(s, u"CHANGE ET MOBILE MONEY"); }
bool secteur_taxes(const QString& s) { return estSecteur(s, u"COLLECTE DES TAXES / PAIEMENTS"); }
bool secteur_salle(const QString& s) { return estSecteur(s, u"SALLE DE SPORT"); }
// As for schools, the shared helper decides what counts as medical. The patients, consultations,
// admissions and other care tables all hang on its answer.
bool secteur_sante(const QString& s) { return secteurMedical(s); }
bool secteur_abonnements(const QString& s) { return estSecteur(s, u"SERVICE ABONNEMENT"); }
// Covers the cooperative tables such as membres_epargne and operations. The bank's tables have
// their own condition just below, although their names are close: produit_epargne belongs here,
// epargne_produit to the bank.
bool secteur_cooperative(const QString& s) { return secteurParmi(s, {u"EPARGNE ET CREDIT", u"ONG"}); }
bool secteur_banqueCoop(const QString& s) { return estSecteur(s, u"DorvelBank"); }
bool secteur_salon(const QString& s) { return estSecteur(s, u"SALON DE COIFFURE MIXTE"); }
// Restaurants and hair salons share the tables tbl and serveurs. A salon is also matched by its
// own condition above, which adds services_salon, coiffeurs and paiementcoiffeurs, so the two
// predicates overlap on purpose and neither can replace the other.
bool secteur_rired(const QString& s) { return secteurParmi(s, {u"RESTAURANT", u"SALON DE COIFFURE MIXTE"}); }

// One row of the registry in plain literals, filled by position. Five of the six members are C
// strings, so two swapped values in a row still compile: the action would end up as the label, or
// the extra condition as the state column. The order must also stay in step with the initialisers
// below.
struct EntreeRegistre {
  // The exact SQL table name, which is also the lookup key. Several names differ by very little,
  // such as prestation_abonnes and prestations_abonnes, or membres_epargne and
  // membres_epargnes_cartes, and each has its own action.
  const char* table;
  const char* action;
  const char* label;
  // Null on rows tied to no particular sector, such as produits or depenses. It may sit among the
  // rows of one sector: jours_feries is listed with the school tables but carries no condition.
  FicheSync::Condition secteur;
  // An SQL condition on the table's rows, empty when there is none. For ventes, a row with status
  // '3' and a null tableid fails both halves, since COALESCE turns the null into an empty text;
  // with tableid '7' the second half holds and the row passes. A condition containing OR keeps its
  // own outer parentheses, so that an AND placed beside it cannot split it.
  const char* extra;
  // Usually "etat". It is "etat_sync" for parking_tickets, sieges_engins, loc_items and
  // loc_contrats, so code that handles any registry table must take the name from here and not
  // assume it.
  const char* etatCol;
};

// clang-format off
const EntreeRegistre kRegistre[] = {
      {"categories", "sync_categories", "Catégories", nullptr, "", "etat"},
      {"produits", "sync_produits", "Produits", nullptr, "", "etat"},
      {"charges_produit", "sync_charges_produit", "Charges de revient", nullptr, "", "etat"},
      // A shop's open basket stays on its device; a table's open order is served from any of the firm's.
      {"ventes", "sync_ventes", "Ventes", nullptr, "(status <> '3' OR COALESCE(tableid, '') <> '')", "etat"},
      {"entre_sorties", "sync_entrees", "Mouvements de stock", nullptr, "operation <> 'Report initial'", "etat"},
      {"emplacement_produits", "sync_emplacement_produits", "Emplacements", nullptr, "", "etat"},
      {"unite_mesure", "sync_unite_mesure", "Unités de mesure", nullptr, "", "etat"},
      {"depenses", "sync_depenses", "Dépenses", nullptr, "", "etat"},
      {"categories_depenses", "sync_categories_depenses", "Catégories de dépenses", nullptr, "", "etat"},
      {"hotel_config", "sync_hotel_config", "Hôtel — configuration", nullptr, "", "etat"},
      {"hotel_chambres", "sync_hotel_chambres", "Hôtel — chambres", nullptr, "", "etat"},
      {"hotel_tarifs", "sync_hotel_tarifs", "Hôtel — tarifs", nullptr, "", "etat"},
      {"hotel_reservations", "sync_hotel_reservations", "Hôtel — réservations", nullptr, "", "etat"},
      {"hotel_sejours", "sync_hotel_sejours", "Hôtel — séjours", nullptr, "", "etat"},
      {"hotel_consommations", "sync_hotel_consommations", "Hôtel — consommations", nullptr, "", "etat"},
      {"hotel_factures", "sync_hotel_factures", "Hôtel — factures", nullptr, "", "etat"},
      {"hotel_paiements", "sync_hotel_paiements", "Hôtel — paiements", nullptr, "", "etat"},
      {"hotel_locataires", "sync_hotel_locataires", "Hôtel — locataires", nullptr, "", "etat"},
      {"hotel_garanties", "sync_hotel_garanties", "Hôtel — garanties", nullptr, "", "etat"},
      {"hotel_loyers", "sync_hotel_loyers", "Hôtel — loyers", nullptr, "", "etat"},
      {"clients", "sync_clients", "Clients", nullptr, "", "etat"},
      {"gestion_fidelite", "sync_gestion_fidelite", "Points de fidelite", nullptr, "", "etat"},
      {"fidelite_comptes", "sync_fidelite_comptes", "Comptes de fidelite", nullptr, "", "etat"},
      {"licences_rc", "sync_licences_rc", "Licences RC", nullptr, "", "etat"},
      {"consommations_rc", "sync_consommations_rc", "Consommations RC", nullptr, "", "etat"},
      {"fournisseurs", "sync_fournisseurs", "Fournisseurs", nullptr, "", "etat"},
      {"journaliers", "sync_journaliers", "Journaliers", nullptr, "", "etat"},
      {"bons_commandes", "sync_bons_commandes", "Bons de commande", nullptr, "", "etat"},
      {"proforma", "sync_proformas", "Proformas", nullptr, "", "etat"},
      {"approvisionner_caisse", "sync_approvisionner_caisse", "Entrées trésorerie", nullptr, "", "etat"},
      {"solde_caisse", "sync_solde_caisse", "Soldes caisse", nullptr, "", "etat"},
      {"compte_tresorerie", "sync_compte_tresorerie", "Comptes de paiement", nullptr, "", "etat"},
      {"biens", "sync_biens", "Biens (location)", nullptr, "", "etat"},
      {"inventaires", "sync_inventaires", "Inventaires", nullptr, "", "etat"},
      {"inventaire_lignes", "sync_inventaire_lignes", "Lignes d'inventaire", nullptr, "", "etat"},
      {"paiementloyer", "sync_loyer", "Paiements loyer", nullptr, "", "etat"},
      {"tbl", "sync_tables", "Tables restaurant", secteur_rired, "", "etat"},
      {"serveurs", "sync_serveurs", "Serveurs", secteur_rired, "", "etat"},
      {"anneescolaire", "sync_annees_scolaires", "Années scolaires", secteur_ecole, "", "etat"},
      {"sections", "sync_sections", "Sections", secteur_ecole, "", "etat"},
      {"optionsEcole", "sync_options_ecole", "Options", secteur_ecole, "", "etat"},
      {"classes", "sync_classes", "Classes", secteur_ecole, "", "etat"},
      {"fraisAutres", "sync_frais_autres", "Frais divers", secteur_ecole, "", "etat"},
      {"apprenants", "sync_apprenants", "Apprenants", secteur_ecole, "", "etat"},
      {"inscriptions_ecole", "sync_inscriptions_ecole", "Inscriptions par année", secteur_ecole, "", "etat"},
      {"horaires_classe", "sync_horaires_classe", "Horaires par classe", secteur_ecole, "", "etat"},
      {"vacances_ecole", "sync_vacances_ecole", "Vacances scolaires", secteur_ecole, "", "etat"},
      {"jours_feries", "sync_jours_feries", "Jours fériés", nullptr, "", "etat"},
      {"medecins", "sync_medecins", "Médecins", secteur_sante, "", "etat"},
      {"personnelsHopital", "sync_personnels_hopital", "Personnel", secteur_sante, "", "etat"},
      {"chambresHopital", "sync_chambres_hopital", "Chambres", secteur_sante, "", "etat"},
      {"admissionHopital", "sync_admissions_hopital", "Admissions", secteur_sante, "", "etat"},
      {"patients", "sync_patients", "Patients", secteur_sante, "", "etat"},
      {"consultations", "sync_consultations", "Consultations", secteur_sante, "", "etat"},
      {"facturepatient", "sync_factures_patient", "Factures patients", secteur_sante, "", "etat"},
      {"soins", "sync_soins", "Soins", secteur_sante, "", "etat"},
      {"litigeHopital", "sync_litiges_hopital", "Litiges", secteur_sante, "", "etat"},
      {"abonnes_salle", "sync_abonnes_salle", "Abonnés salle", secteur_salle, "", "etat"},
      {"abonnements_salle", "sync_abonnements_salle", "Abonnements salle", secteur_salle, "", "etat"},
      {"presences_gym", "sync_presences_gym", "Présences salle", secteur_salle, "", "etat"},
      {"tests_niveau_salle", "sync_tests_niveau_salle", "Tests de niveau", secteur_salle, "", "etat"},
      {"coachs_salle", "sync_coachs_salle", "Coachs", secteur_salle, "", "etat"},
      {"presences_coach", "sync_presences_coach", "Présences coachs", secteur_salle, "", "etat"},
      {"parking_tarifs", "sync_parking_tarifs", "Tarifs parking", secteur_parking, "", "etat"},
      {"parking_places", "sync_parking_places", "Places parking", secteur_parking, "", "etat"},
      {"parking_abonnes", "sync_parking_abonnes", "Abonnés parking", secteur_parking, "", "etat"},
      {"parking_encaissements", "sync_parking_encaissements", "Encaissements parking", secteur_parking, "", "etat"},
      {"services_taxes", "sync_services_taxes", "Services taxes", secteur_taxes, "", "etat"},
      {"libelles_taxes", "sync_libelles_taxes", "Libellés taxes", secteur_taxes, "", "etat"},
      {"contribuables", "sync_contribuables", "Contribuables", secteur_taxes, "", "etat"},
      {"operations_paiement_taxes", "sync_operations_paiement_taxes", "Paiements taxes", secteur_taxes, "", "etat"},
      {"operations_changes", "sync_operations_changes", "Opérations de change", secteur_change, "", "etat"},
      {"produits_change", "sync_produits_change", "Taux de change", secteur_change, "", "etat"},
      {"operations_mobile_money", "sync_operations_mobile_money", "Opérations mobile money", secteur_change, "", "etat"},
      {"resaux", "sync_resaux", "Réseaux", secteur_change, "", "etat"},
      {"devises", "sync_devises", "Devises", secteur_change, "", "etat"},
      {"caisse_change", "sync_caisse_change", "Caisse change", secteur_change, "", "etat"},
      {"comptes_tresorerie", "sync_comptes_tresorerie", "Comptes de trésorerie", secteur_change, "", "etat"},
      {"mouvements_tresorerie", "sync_mouvements_tresorerie", "Mouvements de trésorerie", secteur_change, "", "etat"},
      {"membres_epargnes_cartes", "sync_membres_epargnes_cartes", "Membres épargne", secteur_epargneCarte, "", "etat"},
      {"cartes_membres", "sync_cartes_membres", "Cartes membres", secteur_epargneCarte, "", "etat"},
      {"operations_epargne_carte", "sync_operations_epargne_carte", "Opérations épargne carte", secteur_epargneCarte, "", "etat"},
      {"travailleurs", "sync_travailleurs", "Travailleurs", nullptr, "", "etat"},
      {"presences_travailleur", "sync_presences_travailleur", "Présences travailleurs", nullptr, "", "etat"},
      {"sorties_travailleur", "sync_sorties_travailleur", "Sorties travailleurs", nullptr, "", "etat"},
      {"horaires_service", "sync_horaires_service", "Horaires de service", nullptr, "", "etat"},
      {"presences_ecole", "sync_presences_ecole", "Présences école", secteur_ecole, "", "etat"},
      {"bus", "sync_bus", "Bus", secteur_transport, "", "etat"},
      {"chauffeurs", "sync_chauffeurs", "Chauffeurs", secteur_transport, "", "etat"},
      {"passagers", "sync_passagers", "Passagers", secteur_transport, "", "etat"},
      {"destination_libelle", "sync_destination_libelle", "Destinations", secteur_transport, "", "etat"},
      {"courses_transport", "sync_courses_transport", "Courses", secteur_transport, "", "etat"},
      {"services_transport", "sync_services_transport", "Services supplémentaires", secteur_transport, "", "etat"},
      {"parking_tickets", "sync_parking_tickets", "Tickets parking", secteur_parking, "", "etat_sync"},
      {"sieges_engins", "sync_sieges_engins", "Sièges / engins", secteur_transport, "", "etat_sync"},
      {"loc_items", "sync_loc_items", "Biens en location", secteur_transport, "", "etat_sync"},
      {"loc_contrats", "sync_loc_contrats", "Contrats de location", secteur_transport, "", "etat_sync"},
      {"zones_abonnes", "sync_zones_abonnes", "Zones abonnés", secteur_abonnements, "", "etat"},
      {"abonnes_service", "sync_abonnes_service", "Abonnés", secteur_abonnements, "", "etat"},
      {"prestation_abonnes", "sync_prestation_abonnes", "Prestations abonnés", secteur_abonnements, "", "etat"},
      {"prestations_abonnes", "sync_prestations_abonnes", "Articles des abonnés", secteur_abonnements, "",
       "etat"},
      {"formules", "sync_formules_abonnes", "Formules abonnés", secteur_abonnements, "", "etat"},
      {"produit_epargne", "sync_produit_epargne", "Produits d'épargne", secteur_cooperative, "", "etat"},
      {"produit_credit", "sync_produit_credit", "Produits de crédit", secteur_cooperative, "", "etat"},
      {"membres_epargne", "sync_membres_epargne", "Membres coopérative", secteur_cooperative, "", "etat"},
      {"comptes_epargne", "sync_comptes_epargne", "Comptes d'épargne", secteur_cooperative, "", "etat"},
      {"comptes_credit", "sync_comptes_credit", "Comptes de crédit", secteur_cooperative, "", "etat"},
      {"operations", "sync_operations_cooperative", "Opérations coopérative", secteur_cooperative, "", "etat"},
      {"membres", "sync_membres_coopec", "Membres banque", secteur_banqueCoop, "", "etat"},
      {"solde_epargne", "sync_solde_epargne", "Comptes d'épargne banque", secteur_banqueCoop, "", "etat"},
      {"epargne_produit", "sync_epargne_produit", "Produits d'épargne banque", secteur_banqueCoop, "", "etat"},
      {"credit_produit", "sync_credit_produit", "Produits de crédit banque", secteur_banqueCoop, "", "etat"},
      {"operationsCoopec", "sync_operations_coopec", "Opérations banque", secteur_banqueCoop, "", "etat"},
      {"livre_compta", "sync_livre_compta", "Livre comptable banque", secteur_banqueCoop, "", "etat"},
      {"services_salon", "sync_services_salon", "Services salon", secteur_salon, "", "etat"},
      {"coiffeurs", "sync_coiffeurs", "Coiffeurs", secteur_salon, "", "etat"},
      {"paiementcoiffeurs", "sync_paiements_coiffeurs", "Paiements coiffeurs", secteur_salon, "", "etat"},};
// clang-format on
}  // namespace

namespace registreSync {
const QList<FicheSync>& specs() {
  // The lambda runs once, on the first call, and C++ makes other threads arriving meanwhile wait
  // for it. Later calls return the same list, so references to its entries stay valid while the
  // program runs.
  static const QList<FicheSync> liste = [] {
    QList<FicheSync> l;
    // Texts are decoded as UTF-8 because the labels hold accents and dashes. Members are again
    // passed by position, in the same order as in the array's row type, and rows keep their order.
    for (const auto& e : kRegistre)
      l.append(FicheSync{QString::fromUtf8(e.table), QString::fromUtf8(e.action), QString::fromUtf8(e.label),
                         e.secteur, QString::fromUtf8(e.extra), QString::fromUtf8(e.etatCol)});
    return l;
  }();
  return liste;
}

namespace {
// An index over the list, so that a lookup by table name does not scan the whole registry. Its
// first use calls specs(), which builds the list if nothing has asked for it yet; specs() must
// therefore never depend on this hash.
const QHash<QString, QString>& etatCols() {
  static const QHash<QString, QString> m = [] {
    QHash<QString, QString> h;
    // The table name is the key, so it has to be unique in the registry. Were a table listed
    // twice, the later row's state column would replace the earlier one here, while the list would
    // still hold both rows.
    for (const auto& s : specs()) h.insert(s.table, s.etatCol);
    return h;
  }();
  return m;
}
}  // namespace

// Returns a new list of copies that the caller may change without touching the registry. The
// entries keep their registry order, and the list is rebuilt at each call, at the cost of one test
// per registered table.
QList<FicheSync> pourSecteur(const QString& secteur) {
  QList<FicheSync> l;
  // Each entry judges the sector itself through its own condition, so no sector name appears here.
  // A firm in PARKING, for example, is matched against secteur_parking for the tariffs, places,
  // subscribers, takings and tickets.
  for (const auto& s : specs())
    if (s.applicable(secteur)) l.append(s);
  return l;
}

// Tells whether a table is registered at all, whatever the sector. The comparison is exact and
// case-sensitive: "optionsEcole" is found, "optionsecole" is not.
bool contient(const QString& table) { return etatCols().contains(table); }

// Gives "etat_sync" for parking_tickets, "etat" for ventes, and nothing for a name outside the
// registry. The empty optional keeps an unknown table distinct from a column name, so callers must
// test it before building SQL with the result.
std::optional<QString> etatColDe(const QString& table) {
  const auto it = etatCols().constFind(table);
  // Both calls return the same static hash, which is what makes comparing these two iterators
  // valid.
  if (it == etatCols().constEnd()) return std::nullopt;
  return *it;
}
}  // namespace registreSync
