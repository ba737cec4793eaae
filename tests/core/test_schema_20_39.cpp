/*
 * Runs schema steps 20 to 39 against SQLite database files and compares the result with
 * expectations written here by hand. For the schema, compact column texts are expanded by
 * declarees2039 and set against the columns and indexes read back from the database. For the stock
 * steps, a test migrates to the version just below, seeds products, movements and sales, runs the
 * step, then compares quantities, journal rows and StockService totals. Step 39 remembers in
 * process-wide state that it has run, so the fixture clears that memory around each test;
 * otherwise the outcome would depend on test order.
 */
#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/schema/etape_39.h"
#include "core/schema/etapes.h"
#include "core/schema/etapes_20_a_22.h"
#include "core/schema/etapes_23_a_25.h"
#include "core/schema/etapes_26_a_29.h"
#include "outils_schema.h"
#include "stock/stock_service.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

// Named namespace: in a unity batch with the tests of the earlier steps, these helpers must not
// meet theirs.
namespace schema2039 {

// One expected table. The texts are written by hand rather than taken from the migration code, so
// a changed column, default or position in a step shows up as a difference.
struct TableDeclaree {
  const char* table;
  // Entries are separated by semicolons, and names listed before an (each ...) group share its
  // declaration: `pa`, `pv` (each REAL) stands for two REAL columns. The order counts, because the
  // expanded list is compared with the real columns as a sequence.
  const char* colonnes;
  // Columns a later step adds with the table already in place. They stay apart from colonnes
  // because they come last in the real table; a null pointer means that no step extends it.
  const char* ajouts = nullptr;
};

// The tables created by steps 20 to 39 in a compact column notation, then the columns
// the same steps append to them.
// clang-format off
const TableDeclaree kTables[] = {
    {"inventaires", R"~(`code` TEXT NOT NULL DEFAULT ''; `idm`, `id_suc` (each TEXT NOT NULL DEFAULT '0'); `user`, `date_operation` (each TEXT DEFAULT ''); `statut` TEXT NOT NULL DEFAULT 'en_cours'; `nb_produits`, `nb_ecarts` (each INTEGER NOT NULL DEFAULT 0); `valeur_ecart` REAL NOT NULL DEFAULT 0; `note` TEXT DEFAULT ''; `iu` TEXT NOT NULL DEFAULT ''; `etat` TEXT NOT NULL DEFAULT 'no'; `status` TEXT NOT NULL DEFAULT '0')~"},
    {"inventaire_lignes", R"~(`code` TEXT NOT NULL DEFAULT ''; `idm`, `id_suc` (each TEXT NOT NULL DEFAULT '0'); `barcode` TEXT NOT NULL DEFAULT ''; `produit` TEXT DEFAULT ''; `stock_theorique`, `stock_compte`, `pa` (each REAL NOT NULL DEFAULT 0); `date_operation` TEXT DEFAULT '')~"},
    {"biens", R"~(`nom`; `idm`; `id_suc`; `categorie`; `frequence`; `composition`; `prix`, `tva`, `valeur` (each REAL NOT NULL DEFAULT 0.00); `client`, `date_debut`, `date_fin`, `heure_debut`, `heure_fin` (each TEXT NOT NULL DEFAULT no); `iu`; `devise`; `status` TEXT NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no')~"},
    {"paiementloyer", R"~(`client`; `idm`; `id_suc`; `frequence`; `facture`; `user`; `id_user`; `mois`; `annee`; `prix`, `tva`, `paye`, `solde` (each REAL NOT NULL DEFAULT 0.00); `date_operation`, `idbien` (each TEXT NOT NULL DEFAULT no); `iu`; `devise`; `status` TEXT NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no')~"},
    {"proforma", R"~(`produit`; `id_produit`; `qte` REAL NOT NULL DEFAULT 0.0; `pa`, `pv` (each REAL NOT NULL DEFAULT 0.00); `mois`, `annee`, `id_categorie`, `facture`, `client`, `date_operation` (each TEXT DEFAULT NULL); `remise`, `tva` (each REAL NOT NULL DEFAULT 0.00); `user` TEXT DEFAULT NULL; `status`; `idm`, `id_suc` (each TEXT DEFAULT NULL); `tot_pa`, `tot_pv` (each REAL NOT NULL DEFAULT 0.00); `mode_paiement` TEXT NOT NULL DEFAULT 'Cash'; `tel_client` TEXT DEFAULT NULL; `operation` TEXT NOT NULL DEFAULT 'Sortie'; `id_user`, `barcode` (each TEXT DEFAULT NULL); `etat` TEXT DEFAULT 'no'; `iu` TEXT DEFAULT NULL; `id_enligne` INTEGER NOT NULL DEFAULT 0; `nature` TEXT DEFAULT NULL)~"},
    {"bons_commandes", R"~(`produit`; `id_produit`; `operation`; `qte` INTEGER; `user`; `date_operation`; `pa`, `pv` (each REAL); `provenance`; `destination`; `barcode`; `status`; `id_user`; `idm`, `id_suc`, `num` (each TEXT DEFAULT NULL); `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `iu`, `fournisseur` (each TEXT DEFAULT NULL))~"},
    {"tbl", R"~(`nom_tbl`; `idm`; `id_suc`; `status`; `etat`; `serveur`; `iu`)~"},
    {"classes", R"~(`nom`, `idm`, `id_suc`, `iu`, `code`, `optiona` (each TEXT NOT NULL DEFAULT no); `status` TEXT NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no')~"},
    {"sections", R"~(`nom`, `idm`, `id_suc`, `iu`, `code` (each TEXT NOT NULL DEFAULT no); `status` TEXT NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no')~"},
    {"optionsEcole", R"~(`nom`, `idm`, `id_suc`, `iu`, `code`, `section` (each TEXT NOT NULL DEFAULT no); `status` TEXT NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no')~"},
    {"fraisAutres", R"~(`nom`, `idm`, `id_suc`, `iu`, `code` (each TEXT NOT NULL DEFAULT no); `montant` REAL NOT NULL DEFAULT 0.00; `devise`; `status` TEXT NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no'; `portee_classes`, `public_cible` (each TEXT DEFAULT ''))~"},
    {"chambresHopital", R"~(`description`, `type`, `idm`, `id_suc`, `iu`, `code` (each TEXT NOT NULL DEFAULT no); `nombre_max` INTEGER NOT NULL DEFAULT 0; `etat` TEXT NOT NULL DEFAULT no; `tarif` REAL NOT NULL DEFAULT 0.00; `status` TEXT NOT NULL DEFAULT 0)~"},
    {"admissionHopital", R"~(`description`, `type`, `idm`, `id_suc`, `codechambre`, `codepatient`, `nompatient`, `date_debut`, `date_sortie` (each TEXT NOT NULL DEFAULT no); `nombrejour` INTEGER NOT NULL DEFAULT 0; `iu`, `code`, `iu_hospital` (each TEXT NOT NULL DEFAULT no); `status` TEXT NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no')~"},
    {"personnelsHopital", R"~(`nom`; `prenom`; `tel`; `genre`; `email` TEXT DEFAULT 'no'; `idm`, `id_suc`, `fonction`, `codehoraire` (each TEXT DEFAULT NULL); `etat` TEXT DEFAULT 'no'; `status` TEXT NOT NULL DEFAULT 0; `id_enligne` INTEGER NOT NULL DEFAULT 0; `salaire` REAL NOT NULL DEFAULT 0.00; `iu`, `adresse` (each TEXT DEFAULT NULL))~"},
    {"soins", R"~(`description`, `idpatient`, `idmedecin`, `patient`, `medecin`, `date_admi`, `heures`, `codechambre`, `codelit` (each TEXT NOT NULL DEFAULT no); `cout`, `paye`, `prix_unitaire`, `sous_total` (each REAL NOT NULL DEFAULT 0.00); `quantite`, `duree` (each INTEGER DEFAULT 0); `date_debut`, `date_fin`, `frequence`, `dosage`, `forme_pharmac`, `etat` (each TEXT DEFAULT no); `iu`; `type` TEXT NOT NULL DEFAULT no; `idm`; `id_suc`; `status` TEXT NOT NULL DEFAULT no)~"},
    {"facturepatient", R"~(`patient`, `idpatient`, `medecin`, `date_operation`, `designation` (each TEXT NOT NULL DEFAULT no); `prix`, `paye` (each REAL NOT NULL DEFAULT 0.00); `idm`; `id_suc`; `status`, `etat` (each TEXT NOT NULL DEFAULT 0); `iu`)~"},
    {"consultations", R"~(`nom`, `prenom`, `idm`, `id_suc`, `iu`, `id_patient`, `id_medecin`, `medecin`, `date_consultation`, `motif_consultation`, `antecedents`, `symptomes`, `examens_cliniques`, `examens_physique`, `diagnostic`, `traitement`, `examens_complementaires`, `type_consultation` (each TEXT NOT NULL DEFAULT no); `cout_consultation`, `montant_paye` (each REAL NOT NULL DEFAULT 0.00); `statut_paiement`, `mode_paiement`, `heure_prochain`, `observations`, `catego`, `telephone`, `user`, `iduser`, `prochaine_consultation` (each TEXT NOT NULL DEFAULT no); `status` TEXT NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no')~"},
    {"litigeHopital", R"~(`date_debut`, `date_sortie`, `iu_hospital` (each TEXT NOT NULL DEFAULT 'no'); `montant`, `paye` (each REAL NOT NULL DEFAULT 0.00); `patient`, `telephone`, `idpatient` (each TEXT NOT NULL DEFAULT 'no'); `nbrejours` INTEGER NOT NULL DEFAULT 0; `user`; `status` TEXT INTEGER NOT NULL DEFAULT '0'; `id_user`; `idm` TEXT DEFAULT NULL; `etat` TEXT DEFAULT 'no'; `iu`, `id_suc` (each TEXT DEFAULT NULL))~"},
    {"horaires_classe", R"~(`iu`, `nom` (each TEXT NOT NULL DEFAULT ''); `portee` TEXT NOT NULL DEFAULT 'toutes'; `classes` TEXT NOT NULL DEFAULT ''; `vacation` TEXT NOT NULL DEFAULT 'jour'; `grille` TEXT NOT NULL DEFAULT ''; `idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `date_creation`)~"},
    {"jours_feries", R"~(`iu`, `date_ferie`, `libelle` (each TEXT NOT NULL DEFAULT ''); `idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `date_creation`)~", R"~(`annuel` TEXT DEFAULT '0')~"},
    {"vacances_ecole", R"~(`iu`, `annee_scolaire`, `libelle`, `date_debut`, `date_fin` (each TEXT NOT NULL DEFAULT ''); `idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `date_creation`)~"},
    {"categories_depenses", R"~(`iu`, `libelle` (each TEXT NOT NULL DEFAULT ''); `type_defaut` TEXT NOT NULL DEFAULT 'Charge'; `idm`, `status` (each TEXT NOT NULL DEFAULT '0'); `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `date_creation`)~"},
    {"hotel_config", R"~(`nuitee_type` TEXT NOT NULL DEFAULT '24h'; `heure_cutoff` TEXT NOT NULL DEFAULT '10:00'; `devise_defaut` TEXT NOT NULL DEFAULT 'FC'; `entete_facture`, `pied_facture` (each TEXT DEFAULT ''); hotel row tail)~"},
    {"hotel_chambres", R"~(`numero` TEXT NOT NULL DEFAULT ''; `type` TEXT NOT NULL DEFAULT 'chambre'; `etage` TEXT DEFAULT ''; `capacite` INTEGER NOT NULL DEFAULT 1; `statut` TEXT NOT NULL DEFAULT 'libre'; `id_tarif_defaut` INTEGER NOT NULL DEFAULT 0; `description`, `photo` (each TEXT DEFAULT ''); hotel row tail)~"},
    {"hotel_tarifs", R"~(`libelle` TEXT NOT NULL DEFAULT ''; `mode` TEXT NOT NULL DEFAULT 'nuitee'; `prix` REAL NOT NULL DEFAULT 0; `devise` TEXT NOT NULL DEFAULT 'FC'; `type_chambre` TEXT DEFAULT ''; hotel row tail)~"},
    {"hotel_reservations", R"~(`id_chambre` INTEGER NOT NULL DEFAULT 0; `chambre_numero`, `client_nom`, `client_tel`, `date_debut`, `date_fin` (each TEXT DEFAULT ''); `acompte` REAL NOT NULL DEFAULT 0; `devise` TEXT NOT NULL DEFAULT 'FC'; `statut` TEXT NOT NULL DEFAULT 'reservee'; `note` TEXT DEFAULT ''; `mode_tarif` TEXT NOT NULL DEFAULT 'nuitee'; `prix_unitaire` REAL NOT NULL DEFAULT 0; `tarif_iu` TEXT DEFAULT ''; hotel row tail)~"},
    {"hotel_sejours", R"~(`id_chambre` INTEGER NOT NULL DEFAULT 0; `chambre_numero` TEXT DEFAULT ''; `id_reservation` INTEGER NOT NULL DEFAULT 0; `client_type` TEXT NOT NULL DEFAULT 'particulier'; `id_client` INTEGER NOT NULL DEFAULT 0; `client_nom`, `client_tel`, `societe`, `date_entree`, `date_sortie_prevue`, `date_sortie_reelle` (each TEXT DEFAULT ''); `mode_tarif` TEXT NOT NULL DEFAULT 'nuitee'; `prix_unitaire` REAL NOT NULL DEFAULT 0; `devise` TEXT NOT NULL DEFAULT 'FC'; `nb_unites` REAL NOT NULL DEFAULT 1; `remise` REAL NOT NULL DEFAULT 0; `infos_json` TEXT DEFAULT ''; `acompte`, `montant_paye` (each REAL NOT NULL DEFAULT 0); `paiement_timing` TEXT NOT NULL DEFAULT 'checkout'; `statut` TEXT NOT NULL DEFAULT 'en_cours'; hotel row tail)~"},
    {"hotel_consommations", R"~(`id_sejour` INTEGER NOT NULL DEFAULT 0; `libelle` TEXT DEFAULT ''; `id_produit` INTEGER NOT NULL DEFAULT 0; `qte` REAL NOT NULL DEFAULT 1; `pu`, `montant` (each REAL NOT NULL DEFAULT 0); `devise` TEXT NOT NULL DEFAULT 'FC'; `source` TEXT NOT NULL DEFAULT 'service'; `date_conso` TEXT DEFAULT ''; hotel row tail)~"},
    {"hotel_factures", R"~(`numero` TEXT DEFAULT ''; `id_sejour` INTEGER NOT NULL DEFAULT 0; `sejour_iu` TEXT DEFAULT ''; `id_client` INTEGER NOT NULL DEFAULT 0; `type` TEXT NOT NULL DEFAULT 'chambre'; `client_nom`, `societe`, `lignes_json` (each TEXT DEFAULT ''); `montant_total`, `montant_paye`, `solde`, `remise` (each REAL NOT NULL DEFAULT 0); `devise` TEXT NOT NULL DEFAULT 'FC'; `statut` TEXT NOT NULL DEFAULT 'emise'; `date_emission`, `periode_debut`, `periode_fin` (each TEXT DEFAULT ''); hotel row tail)~"},
    {"hotel_paiements", R"~(`id_facture` INTEGER NOT NULL DEFAULT 0; `montant` REAL NOT NULL DEFAULT 0; `devise` TEXT NOT NULL DEFAULT 'FC'; `mode_paiement` TEXT DEFAULT 'Cash'; `date_paiement`, `user`, `note` (each TEXT DEFAULT ''); hotel row tail)~"},
    {"hotel_locataires", R"~(`nom` TEXT NOT NULL DEFAULT ''; `tel` TEXT DEFAULT ''; `id_chambre` INTEGER NOT NULL DEFAULT 0; `bien` TEXT DEFAULT ''; `loyer_mensuel` REAL NOT NULL DEFAULT 0; `devise` TEXT NOT NULL DEFAULT 'FC'; `date_debut_bail` TEXT DEFAULT ''; `jour_echeance` INTEGER NOT NULL DEFAULT 1; `statut` TEXT NOT NULL DEFAULT 'actif'; `note` TEXT DEFAULT ''; hotel row tail)~"},
    {"hotel_garanties", R"~(`id_locataire` INTEGER NOT NULL DEFAULT 0; `type` TEXT NOT NULL DEFAULT 'depot'; `montant` REAL NOT NULL DEFAULT 0; `devise` TEXT NOT NULL DEFAULT 'FC'; `date_op`, `motif` (each TEXT DEFAULT ''); hotel row tail)~"},
    {"hotel_loyers", R"~(`id_locataire` INTEGER NOT NULL DEFAULT 0; `periode` TEXT NOT NULL DEFAULT ''; `montant_du`, `montant_paye` (each REAL NOT NULL DEFAULT 0); `devise` TEXT NOT NULL DEFAULT 'FC'; `date_paiement` TEXT DEFAULT ''; `deduit_garantie` REAL NOT NULL DEFAULT 0; `statut` TEXT NOT NULL DEFAULT 'impaye'; `paiements_json` TEXT DEFAULT '[]'; hotel row tail)~"},
    {"inscriptions_ecole", R"~(`iu`, `matricule` (each TEXT NOT NULL DEFAULT ''); `nom_complet`; `sexe`; `annee_scolaire` TEXT NOT NULL DEFAULT ''; `annee_code`; `classe`; `section`; `optiona`; `statut` TEXT NOT NULL DEFAULT 'inscrit'; `type_inscription` TEXT NOT NULL DEFAULT 'reinscription'; `date_inscription`; `frais_total`, `montant_paye` (each REAL NOT NULL DEFAULT 0); `devise`; `observation`; `user`; `source`; `idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `date_creation`)~", R"~(`frais_detail` TEXT DEFAULT '')~"},
};

// Columns the steps append to tables of earlier steps, as the last columns of those tables on a
// new database.
const TableDeclaree kAjouts[] = {
    {"entre_sorties", R"~(`motif` TEXT DEFAULT '')~"},
    {"clients", R"~(`validate` TEXT DEFAULT 'no'; `sys` TEXT DEFAULT ''; `points` INTEGER DEFAULT 0; `total_achat` REAL DEFAULT 0; `derniere_visite` TEXT DEFAULT '')~"},
    {"apprenants", R"~(`ecole_provenance` TEXT DEFAULT '')~"},
    {"anneescolaire", R"~(`date_debut`, `date_fin` (each TEXT DEFAULT ''))~"},
    {"parking_tickets", R"~(`etat_sync` TEXT DEFAULT 'no')~"},
    {"sieges_engins", R"~(`etat_sync` TEXT DEFAULT 'no')~"},
    {"loc_items", R"~(`etat_sync` TEXT DEFAULT 'no')~"},
    {"loc_contrats", R"~(`etat_sync` TEXT DEFAULT 'no')~"},
};

// Each entry reads name, table, then the comma-separated columns, with one space between the
// parts. The test looks up the whole string in what indexReels returns, so a different column
// order fails just as a missing index does.
const char* const kIndexNouveaux[] = {
    "idx_es_recalc entre_sorties idm,id_suc,barcode,status",
    "idx_v_recalc ventes idm,id_suc,barcode,status",
    "idx_inv_sync inventaires idm,id_suc,etat",
    "idx_inv_code inventaires idm,id_suc,code",
    "idx_invl_code inventaire_lignes idm,id_suc,code,barcode",
    "idx_prese_mat_annee presences_ecole idm,matricule,annee_scolaire",
    "idx_insc_mat_annee inscriptions_ecole idm,matricule,annee_scolaire",
    "idx_insc_annee_classe inscriptions_ecole idm,id_suc,annee_scolaire,classe",
    "idx_insc_iu inscriptions_ecole idm,iu",
    "idx_insc_syncflag inscriptions_ecole idm,id_suc,etat",
    "idx_ventes_panier_facture ventes idm,id_suc,status,facture",
    "idx_ventes_panier_table ventes idm,id_suc,status,tableid",
    "idx_ventes_panier_produit ventes idm,id_suc,status,id_produit",
    "idx_horaires_classe horaires_classe idm,id_suc,status",
    "idx_jours_feries jours_feries idm,id_suc,date_ferie",
    "idx_vacances_ecole vacances_ecole idm,id_suc,annee_scolaire",
    "idx_categories_depenses categories_depenses idm,status",
    "idx_hotel_config hotel_config idm,status",
    "idx_hotel_chambres hotel_chambres idm,id_suc,status",
    "idx_hotel_tarifs hotel_tarifs idm,id_suc,status",
    "idx_hotel_reservations hotel_reservations idm,id_suc,id_chambre,status",
    "idx_hotel_sejours hotel_sejours idm,id_suc,id_chambre,statut,status",
    "idx_hotel_consommations hotel_consommations idm,id_suc,id_sejour,status",
    "idx_hotel_factures hotel_factures idm,id_suc,statut,status",
    "idx_hotel_paiements hotel_paiements idm,id_suc,id_facture,status",
    "idx_hotel_locataires hotel_locataires idm,id_suc,statut,status",
    "idx_hotel_garanties hotel_garanties idm,id_suc,id_locataire,status",
    "idx_hotel_loyers hotel_loyers idm,id_suc,id_locataire,periode,status",
    "idx_parking_tickets_syncflag parking_tickets idm,id_suc,etat_sync",
    "idx_sieges_engins_syncflag sieges_engins idm,id_suc,etat_sync",
    "idx_loc_items_syncflag loc_items idm,id_suc,etat_sync",
    "idx_loc_contrats_syncflag loc_contrats idm,id_suc,etat_sync",
};
// clang-format on

const char* const kQueueHotel =
    "`idm`, `id_suc` (each TEXT NOT NULL DEFAULT '0'); `iu` TEXT NOT NULL DEFAULT ''; `status` TEXT NOT NULL "
    "DEFAULT '0'; `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; "
    "`date_creation` "
    "TEXT";

// Expands the compact notation into the list form that colonnesReelles is compared with, replacing
// the words hotel row tail by the seven columns shared by the hotel tables. Pass false for avecId
// when the text describes only the last columns of a table, since such a fragment does not begin
// with the id column.
QStringList declarees2039(const QString& texte, bool avecId = true) {
  return outils_schema::colonnesDeclarees(
      texte, {{QStringLiteral("hotel row tail"), QString::fromUtf8(kQueueHotel)}}, avecId);
}

// Gives each test its own database file and the shortcuts to migrate it, replay single steps and
// read values back as text. The database starts without tables: a test either calls migrer or
// creates the old tables itself.
class Schema2039Test : public TestDonnees {
 protected:
  // The base set-up comes first because dossier() is needed for the database path. The memory of
  // step 39 is cleared before any migration can run, or a test reaching version 39 could find the
  // repair already marked as done by an earlier test.
  void SetUp() override {
    TestDonnees::SetUp();
    MigrationV39::oublierReparationEffectuee();
    conn.ouvrir(dossier() + QStringLiteral("/schema.db"));
  }
  // Mirrors SetUp in reverse: the connection is closed before the base class tears down the folder
  // that holds the file. The repair memory is cleared again so that tests of other fixtures in the
  // same process do not inherit it.
  void TearDown() override {
    conn.fermer();
    MigrationV39::oublierReparationEffectuee();
    TestDonnees::TearDown();
  }
  // Switches the same connection object to a new empty database, for a second scenario within one
  // test. The counter is raised before use, so the files are autre1.db, autre2.db and so on, and
  // never collide with schema.db.
  void ouvrirAutre() {
    conn.fermer();
    conn.ouvrir(dossier() + QStringLiteral("/autre%1.db").arg(++_autres));
  }
  // Goes through MigrationService with the steps from 1 to jusqua, so it can be called in stages:
  // migrer(19), seed some rows, then migrer(21) takes the same database on from version 19 through
  // steps 20 and 21.
  void migrer(int jusqua) { MigrationService(outils_schema::etapesEntre(1, jusqua)).migrate(conn); }
  // Calls upgrade on the steps directly, without MigrationService and its version check. That is
  // how a step the database has already passed can be run a second time.
  void executer(int de, int a) {
    for (const auto& e : outils_schema::etapesEntre(de, a)) e->upgrade(conn, PreferencesStore::instance());
  }
  // Returns the first column of the first row as text. The marker for an empty result keeps a
  // query that found nothing distinct from one that found an empty string.
  QString texte(const QString& sql, const QVariantList& args = {}) {
    const Rows r = conn.rawQuery(sql, args);
    return r.isEmpty() ? QStringLiteral("<aucune ligne>") : outils_schema::valeurTexte(r.first().first());
  }
  // Returns only the first column of each row, so a query that needs several values joins them
  // with || into one text. An operand that is NULL would make the whole text NULL, hence the
  // ifnull in such queries.
  QStringList lignes(const QString& sql, const QVariantList& args = {}) {
    QStringList out;
    for (const Row& r : conn.rawQuery(sql, args)) out << outils_schema::valeurTexte(r.first());
    return out;
  }
  ConnexionSqlite conn;
  // Number of extra databases opened so far; it makes the file names in ouvrirAutre unique within
  // a test.
  int _autres = 0;
};

// Compares a newly migrated database with the declarations above, table by table, then accounts
// for every index that steps 20 to 39 added.
TEST_F(Schema2039Test, BaseNeuveEnV39AvecLesDeclarationsExactes) {
  // Stopping at 19 gives a picture of the indexes before the steps under test, so that the later
  // comparison concerns only what those steps create.
  migrer(19);
  const QStringList indexAvant = outils_schema::indexReels(conn);
  // The capture starts after step 19, so the log checks below concern the second migration and not
  // the messages of the earlier steps.
  CaptureJournal j;
  migrer(39);
  EXPECT_EQ(MigrationService::lireVersionBase(conn), 39);
  // The version is kept in two places, the database and the preferences, and both must have moved.
  // value_or(0) turns a missing preference into an ordinary mismatch instead of an access to an
  // empty optional.
  EXPECT_EQ(PreferencesStore::instance().getInt(QStringLiteral("database_version")).value_or(0), 39);
  // The log is searched for a failure message as well, because a step may log an error and carry
  // on, as steps 20 and 39 do in the tests below; the version number alone would not reveal it.
  EXPECT_FALSE(j.contient(QStringLiteral("échouée")));
  EXPECT_TRUE(
      j.contient(QStringLiteral("📋 Migration v20: Stock par mouvements : Report initial par produit")));

  for (const auto& t : kTables) {
    QString decl = QString::fromUtf8(t.colonnes);
    // The appended columns are joined on as further entries before expansion, which places them
    // after the original ones. For biens, `etat` is therefore expected after `status`, as the last
    // column.
    if (t.ajouts) decl += QStringLiteral("; ") + QString::fromUtf8(t.ajouts);
    EXPECT_EQ(outils_schema::colonnesReelles(conn, QString::fromUtf8(t.table)), declarees2039(decl))
        << t.table;
  }
  // These tables were created by earlier steps, so only their tail is compared: for clients the
  // expected list has 5 entries, and mid starts at the column count minus 5. A column appended
  // after them would shift the window and fail the test.
  for (const auto& t : kAjouts) {
    const QStringList attendues = declarees2039(QString::fromUtf8(t.colonnes), false);
    EXPECT_EQ(
        outils_schema::colonnesReelles(conn, QString::fromUtf8(t.table))
            .mid(outils_schema::colonnesReelles(conn, QString::fromUtf8(t.table)).size() - attendues.size()),
        attendues)
        << t.table;
  }
  // litigeHopital's two-word type gives its status integer affinity.
  conn.execute(QStringLiteral("INSERT INTO litigeHopital (user) VALUES ('x')"));
  // SQLite looks for INT in a declared type before it looks for TEXT, so TEXT INTEGER counts as an
  // integer type and the default '0' is stored as the number 0.
  EXPECT_EQ(texte(QStringLiteral("SELECT typeof(status) FROM litigeHopital")), QStringLiteral("integer"));
  // Bare-word defaults are texts.
  conn.execute(QStringLiteral("INSERT INTO biens (nom) VALUES ('x')"));
  // SQLite accepts an unquoted word after DEFAULT as a string. client and heure_fin both give no,
  // hence nono, and the default 0 of status becomes the text 0 through the TEXT affinity of the
  // column, hence text0.
  EXPECT_EQ(texte(QStringLiteral("SELECT client || heure_fin || '/' || typeof(status) || status FROM biens")),
            QStringLiteral("nono/text0"));

  // The new indexes, and the sync index of every table of waves 2 and 23 that exists.
  QStringList nouveaux;
  // Keeps only the indexes absent from the version 19 picture. The full description is compared,
  // so an index rebuilt under its old name with other columns would also count as new.
  for (const QString& i : outils_schema::indexReels(conn))
    if (!indexAvant.contains(i)) nouveaux << i;
  // Each expected index is ticked off by removing it from the list. What remains afterwards can
  // only be the sync indexes checked by the next loop, so an unplanned index cannot pass
  // unnoticed.
  for (const char* i : kIndexNouveaux) {
    EXPECT_TRUE(nouveaux.contains(QString::fromUtf8(i))) << i;
    nouveaux.removeAll(QString::fromUtf8(i));
  }
  // Tables for which a sync index is expected, taken from the lists the steps themselves provide.
  // The loop removes a table once its index has been found.
  QStringList sync = tablesALaDemandeV23() + tablesVague2();
  // An entry is cut at its spaces: section 0 is the index name, section 1 the table, and
  // everything from section 2 on the columns. A table T with id_suc must give idx_T_sync T
  // idm,id_suc,etat.
  for (const QString& i : nouveaux) {
    const QString nom = i.section(QLatin1Char(' '), 0, 0);
    const QString table = i.section(QLatin1Char(' '), 1, 1);
    EXPECT_EQ(nom, QStringLiteral("idx_") + table + QStringLiteral("_sync")) << i.toStdString();
    // Not every table has an id_suc column, and the index can only name columns that exist. The
    // bar in the searched text marks the end of the column name, so a longer name that merely
    // begins with id_suc does not match.
    const bool avecSuc = outils_schema::colonnesReelles(conn, table)
                             .join(QLatin1Char(' '))
                             .contains(QStringLiteral("id_suc|"));
    EXPECT_EQ(i.section(QLatin1Char(' '), 2),
              avecSuc ? QStringLiteral("idm,id_suc,etat") : QStringLiteral("idm,etat"))
        << i.toStdString();
    // removeAll also covers a table named in both lists: one index is enough to settle it.
    sync.removeAll(table);
  }
  // Tables that already had their index from step 19 are the only ones left.
  for (const QString& t : sync)
    EXPECT_TRUE(
        indexAvant.join(QLatin1Char('\n')).contains(QStringLiteral("idx_") + t + QStringLiteral("_sync ")))
        << t.toStdString();
}

// Fixes the number, order and wording of the step descriptions. The wording matters beyond this
// test, since the description of step 20 appears in the migration log checked above.
TEST_F(Schema2039Test, DescriptionsDesEtapes) {
  const char* const attendues[] = {
      "Stock par mouvements : Report initial par produit + index de recalcul",
      "Réparation bascule stock par mouvements (colonnes + reports manquants)",
      "Module Inventaire physique : tables inventaires + inventaire_lignes",
      "Création anticipée des tables « à la demande » (biens, proforma, école, santé...)",
      "Auto-sync Vague 2 : colonnes etat/iu + index (idm, id_suc, etat) sur les tables sectorielles",
      "Auto-sync Vague 3 : colonne etat_sync dédiée sur parking_tickets, sieges_engins, loc_items, "
      "loc_contrats",
      "Rattrapage annee_scolaire des présences ECOLE + index historique",
      "Table inscriptions_ecole (1 ligne par élève et par année) + backfill historique",
      "Colonne frais_detail sur inscriptions_ecole (barème des frais figé par année)",
      "Colonnes portee_classes + public_cible sur fraisAutres (frais ciblés)",
      "Index sur le panier de caisse : ventes (status, facture) et (status, tableid)",
      "Colonnes clients manquantes pour le miroir : validate, sys, points, total_achat, derniere_visite",
      "Tables horaires_classe (profils horaire/jours par classe) et jours_feries",
      "Colonne ecole_provenance sur apprenants",
      "jours_feries.annuel, anneescolaire.date_debut/date_fin, table vacances_ecole",
      "table categories_depenses (catégories dépenses personnalisables, tous secteurs)",
      "tables hotel_* (chambres, tarifs, réservations, séjours, consommations, factures, paiements, "
      "locataires, "
      "garanties, loyers) — secteur Hôtel/PMS",
      "Hôtel : colonnes infos_json (identité client) + acompte sur hotel_sejours",
      "Hôtel : colonne paiements_json (loyer payé en tranches, historique)",
      "Réparation stock : purge des Reports initiaux erronés + recalcul journal",
  };
  const auto l = outils_schema::etapesEntre(20, 39);
  // An ASSERT and not an EXPECT: the loop below indexes 20 entries, and a shorter list would be
  // read past its end.
  ASSERT_EQ(l.size(), 20);
  for (int i = 0; i < 20; ++i) {
    // Position and version go together: entry 0 is version 20 and entry 19 is version 39. A step
    // missing or out of order is reported here before its description is compared.
    EXPECT_EQ(l[i]->version(), 20 + i);
    EXPECT_EQ(l[i]->description(), QString::fromUtf8(attendues[i])) << "v" << 20 + i;
  }
}

// Rows of the stock tables, as the tests write them.
struct Produit {
  const char* produit;
  // A QVariant, so that a test can store NULL as well as an empty code. The two are different
  // values in SQL, and the switch-over leaves out both.
  QVariant barcode;
  double qte;
  // Only products whose nature is Produit take part in the stock calculation. Service and NULL are
  // the counter-examples the tests pass in.
  QVariant nature = QStringLiteral("Produit");
  // 0 is a live product, 1 a deleted one.
  int status = 0;
  // Identifies the firm. The same barcode may exist in several firms, and their stocks must stay
  // apart; NULL is used for a product that belongs to none.
  QVariant idm = QStringLiteral("7");
  QString idSuc = QStringLiteral("3");
  // Unequal prices, so that swapped totals show up: a quantity of 5 gives tot_pa 10 and tot_pv 15.
  double pa = 2, pv = 3;
};

// Inserts a product with both totals at 0, so a test can tell a total that was recalculated from
// one left alone. The returned row id is what id_produit of the opening balance is compared with.
qint64 ajouterProduit(Executor& db, const Produit& p) {
  return db.rawInsert(
      QStringLiteral("INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, "
                     "status, tot_pa, tot_pv) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
      {QString::fromUtf8(p.produit), p.barcode, p.pa, p.pv, p.qte, p.idm, p.idSuc, p.nature, p.status});
}

// Writes one journal row. num is copied into iu, as in the rows the steps write. The etat default
// is ok, so a test that wants to see the repair change it passes no explicitly.
void mouvement(Executor& db, const char* barcode, const char* operation, double qte, const char* status = "0",
               const char* motif = "", const char* num = "", const char* etat = "ok", const char* idm = "7",
               const char* idSuc = "3") {
  Row r{{QStringLiteral("produit"), QStringLiteral("x")},
        {QStringLiteral("barcode"), QString::fromUtf8(barcode)},
        {QStringLiteral("operation"), QString::fromUtf8(operation)},
        {QStringLiteral("qte"), qte},
        {QStringLiteral("status"), QString::fromUtf8(status)},
        {QStringLiteral("num"), QString::fromUtf8(num)},
        {QStringLiteral("iu"), QString::fromUtf8(num)},
        {QStringLiteral("etat"), QString::fromUtf8(etat)},
        {QStringLiteral("idm"), QString::fromUtf8(idm)},
        {QStringLiteral("id_suc"), QString::fromUtf8(idSuc)}};
  if (*motif) r.insert(QStringLiteral("motif"), QString::fromUtf8(motif));  // absent before the switch-over
  semis(db).insert(QStringLiteral("entre_sorties"), r);
}

// Writes one sale, always with id_suc 3. The defaults describe a live sale that lowers the stock;
// another nature, a status of 1 or sansStock set to oui each take it out of the calculation.
void vente(Executor& db, const char* barcode, double qte, const char* status = "0",
           QVariant nature = QStringLiteral("Produit"), QVariant sansStock = {}, const char* idm = "7") {
  semis(db).rawInsert(
      QStringLiteral("INSERT INTO ventes (produit, barcode, qte, status, nature, vendre_sans_stock, idm, "
                     "id_suc) VALUES ('x', ?, ?, ?, ?, ?, ?, '3')"),
      {QString::fromUtf8(barcode), qte, QString::fromUtf8(status), nature, sansStock,
       QString::fromUtf8(idm)});
}

// Covers the switch-over of step 20: each live stocked product gets one opening balance, chosen so
// that balance plus journal equals the quantity stored on the product.
TEST_F(Schema2039Test, BasculeEcritUnReportInitialParProduitStocke) {
  migrer(19);
  // The journal below amounts to 4 in, 1 out and sales of 2 and 4, which is 4 - 1 - 2 - 4 = -3. To
  // reach the stored 10, the opening balance has to be 10 - (-3) = 13.
  const qint64 riz = ajouterProduit(conn, {"Riz", QStringLiteral("111"), 10});
  mouvement(conn, "111", "Entree", 4);
  mouvement(conn, "111", "Sortie", 1);
  mouvement(conn, "111", "Entree", 100, "1");  // deleted
  mouvement(conn, "111", "Commande", 50);      // no stock effect
  vente(conn, "111", 2);
  vente(conn, "111", 4, "2");  // on credit: counts
  vente(conn, "111", 3, "1");  // deleted
  // Sold with vendre_sans_stock set to oui, so its 5 units do not lower the stock; counting them
  // would make the opening balance 18.
  vente(conn, "111", 5, "0", QStringLiteral("Produit"), QStringLiteral("oui"));
  vente(conn, "111", 7, "0", QStringLiteral("Service"));
  // A sale without a nature is ignored like a service; NULL is not read as Produit.
  vente(conn, "111", 11, "0", QVariant());
  ajouterProduit(conn, {"Sel", QStringLiteral("222"), 5});  // journal already says 5
  mouvement(conn, "222", "Entree", 5);
  // From here to the product Coupe, each row breaks one condition for getting an opening balance:
  // no nature, deleted, empty barcode, NULL barcode, or a nature other than Produit. None of them
  // may appear in the result.
  ajouterProduit(conn, {"Sans nature", QStringLiteral("333"), 5, QVariant()});
  ajouterProduit(conn, {"Supprime", QStringLiteral("444"), 5, QStringLiteral("Produit"), 1});
  ajouterProduit(conn, {"Sans code", QStringLiteral(""), 5});
  ajouterProduit(conn, {"Sans code", QVariant(), 5});
  ajouterProduit(conn, {"Coupe", QStringLiteral("555"), 5, QStringLiteral("Service")});
  ajouterProduit(conn, {"Sucre", QStringLiteral("888"), 5});
  // An opening balance under the number the step would use already exists, so it must stay as it
  // is and not be doubled, although its 2 differs from the stored 5.
  mouvement(conn, "888", "Report initial", 2, "0", "", "REPINIT_888_3");
  // Same barcode and firm but another id_suc: the number becomes REPINIT_888_4, so the existing
  // balance for id_suc 3 does not stand in its way.
  ajouterProduit(conn, {"Sucre", QStringLiteral("888"), 6, QStringLiteral("Produit"), 0, QStringLiteral("7"),
                        QStringLiteral("4")});
  // Same barcode and id_suc in firm 8. The number REPINIT_111_3 is therefore the same as in firm
  // 7, and only idm tells the two rows apart; the movements of firm 7 must not enter this balance,
  // which stays at 4.
  ajouterProduit(conn, {"Riz", QStringLiteral("111"), 4, QStringLiteral("Produit"), 0, QStringLiteral("8")});
  ajouterProduit(conn, {"Sans firme", QStringLiteral("999"), 5, QStringLiteral("Produit"), 0, QVariant()});

  // Runs steps 20 and 21 together. Step 21 looks for missing balances too, so this also shows that
  // it adds nothing after a complete switch-over.
  migrer(21);
  // new_qte is NULL on the row seeded by hand, and without ifnull that whole line would turn into
  // NULL. Sorting by num and then idm fixes the order of the two rows that share a number.
  const QString selection = QStringLiteral(
      "SELECT idm || '|' || num || '|' || qte || '|' || ifnull(new_qte, '-') FROM entre_sorties WHERE "
      "operation = 'Report "
      "initial' ORDER BY num, idm");
  // Sel gets a balance of 0.0 because its journal already explains the stored 5: a row is written
  // even when there is nothing to correct, with new_qte showing the quantity reached. The dash
  // marks the balance that was there before and was not rewritten.
  EXPECT_EQ(lignes(selection).join(QLatin1Char(' ')).toStdString(),
            "7|REPINIT_111_3|13.0|10.0 8|REPINIT_111_3|4.0|4.0 7|REPINIT_222_3|0.0|5.0 7|REPINIT_888_3|2.0|- "
            "7|REPINIT_888_4|6.0|6.0");
  const Rows r =
      conn.rawQuery(QStringLiteral("SELECT * FROM entre_sorties WHERE num = 'REPINIT_111_3' AND idm = '7'"));
  ASSERT_EQ(r.size(), 1);
  const Row& l = r.first();
  EXPECT_EQ(l.value("iu").toString(), QStringLiteral("REPINIT_111_3"));
  EXPECT_EQ(l.value("produit").toString(), QStringLiteral("Riz"));
  EXPECT_EQ(l.value("pa").toDouble(), 2.0);
  EXPECT_EQ(l.value("pv").toDouble(), 3.0);
  EXPECT_EQ(l.value("id_produit").toString(), QString::number(riz));
  EXPECT_EQ(l.value("status").toString(), QStringLiteral("0"));
  EXPECT_EQ(l.value("barcode").toString(), QStringLiteral("111"));
  // The date is the current day in UTC, not in local time; near midnight the two can differ.
  EXPECT_EQ(l.value("date_operation").toString(),
            QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyy-MM-dd")));
  EXPECT_EQ(l.value("user").toString() + l.value("id_user").toString(), QStringLiteral("SYSTEMESYSTEME"));
  EXPECT_EQ(l.value("provenance").toString() + l.value("destination").toString(), QString());
  EXPECT_EQ(l.value("id_suc").toString(), QStringLiteral("3"));
  EXPECT_EQ(l.value("etat").toString(), QStringLiteral("ok"));
  EXPECT_EQ(l.value("motif").toString(), QStringLiteral("Report de solde a la bascule stock par mouvements"));

  // The stock engine now finds in the journal exactly the quantity the products stored.
  struct Cas {
    const char* barcode;
    const char* idSuc;
    const char* idm;
    double qte;
  };
  // For Riz this is 13 + 4 - 1 - 2 - 4 = 10. Code 888 with id_suc 3 is not in the list, because
  // its earlier balance of 2 was kept and does not add up to the stored 5.
  for (const Cas& c :
       {Cas{"111", "3", "7", 10}, Cas{"222", "3", "7", 5}, Cas{"888", "4", "7", 6}, Cas{"111", "3", "8", 4}})
    EXPECT_DOUBLE_EQ(StockService::sommeJournal(conn, QString::fromUtf8(c.barcode),
                                                QString::fromUtf8(c.idSuc), QString::fromUtf8(c.idm), false),
                     c.qte)
        << c.barcode << "/" << c.idSuc << "/" << c.idm;

  // A product created since the first switch-over gets its balance from step 21, and only it.
  ajouterProduit(conn, {"Lait", QStringLiteral("666"), 3});
  // Taken after Lait has been inserted, so the comparison shows only what step 21 writes and not
  // the new product itself.
  const QStringList avecLait = outils_schema::instantane(conn);
  executer(21, 21);
  // Keeps the lines for added and removed rows but drops those of sqlite_sequence, the table where
  // SQLite stores its AUTOINCREMENT counters: the counter moves with each insert and would hide
  // that only one row was added.
  const QStringList d = outils_schema::differences(avecLait, outils_schema::instantane(conn))
                            .split(QLatin1Char('\n'))
                            .filter(QRegularExpression(QStringLiteral("^[-+] (?!sqlite_sequence)")));
  ASSERT_EQ(d.size(), 1);
  EXPECT_TRUE(d.first().startsWith(QStringLiteral("+ entre_sorties: "))) << d.first().toStdString();
  // The comma after the number closes the value, so a longer number beginning the same way does
  // not match.
  EXPECT_TRUE(d.first().contains(QStringLiteral("num=REPINIT_666_3,"))) << d.first().toStdString();
}

// Runs the switch-over on small tables of an older form, which lack columns it relies on. They
// must be added first, in a fixed order, before the balance can be calculated and written.
TEST_F(Schema2039Test, BasculeSurAnciennesTablesAjouteLesColonnesDansLOrdre) {
  // The column counts matter below: entre_sorties starts with 17 columns and ventes with 8, and
  // the checks skip exactly that many to look at what was appended.
  for (const char* sql : {
           "CREATE TABLE produits (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, barcode TEXT, pa "
           "REAL, pv "
           "REAL, qte REAL, idm TEXT, id_suc TEXT, nature TEXT, status INTEGER)",
           "CREATE TABLE entre_sorties (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, id_produit TEXT, "
           "operation TEXT, qte REAL, user TEXT, date_operation TEXT, pa REAL, pv REAL, provenance TEXT, "
           "destination "
           "TEXT, barcode TEXT, status TEXT, id_user TEXT, idm TEXT, id_suc TEXT, num TEXT)",
           "CREATE TABLE ventes (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, qte REAL, barcode TEXT, "
           "status "
           "TEXT, idm TEXT, id_suc TEXT, nature TEXT)",
           "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, status) VALUES ('Riz', "
           "'1', 1, "
           "2, 8, '7', '3', 'Produit', 0)",
           "INSERT INTO entre_sorties (operation, qte, barcode, status, idm, id_suc) VALUES ('Entree', 3, "
           "'1', 0, "
           "'7', '3')",
           "INSERT INTO ventes (qte, barcode, status, idm, id_suc, nature) VALUES (1, '1', '0', '7', '3', "
           "'Produit')",
       })
    conn.execute(QString::fromUtf8(sql));
  CaptureJournal j;
  // Called directly, because these tables were not built by the earlier steps and MigrationService
  // would start from version 1.
  MigrationV20::executerBascule(conn);
  EXPECT_EQ(
      outils_schema::colonnesReelles(conn, QStringLiteral("entre_sorties")).mid(17),
      declarees2039(
          QStringLiteral(
              "`motif` TEXT DEFAULT ''; `new_qte` REAL DEFAULT 0; `numero_lot`, `date_expiration`, `iu` "
              "(each TEXT DEFAULT ''); `etat` TEXT DEFAULT 'no'; `type_entree`, `numero_facture`, "
              "`fournisseur` (each TEXT DEFAULT ''); `qte_gros`, `qte_detail`, `qte_par_gros` (each REAL "
              "DEFAULT 0)"),
          false));
  EXPECT_EQ(outils_schema::colonnesReelles(conn, QStringLiteral("ventes")).mid(8),
            declarees2039(
                QStringLiteral("`vendre_sans_stock`, `numero_lot`, `date_expiration` (each TEXT DEFAULT '')"),
                false));
  // The journal's status stored as the integer 0 is live: 8 - 3 + 1.
  EXPECT_EQ(
      texte(QStringLiteral("SELECT qte || '/' || type_entree || '/' || qte_gros FROM entre_sorties WHERE num "
                           "= 'REPINIT_1_3'")),
      QStringLiteral("6.0//0.0"));
  // This has to come before the second scenario, which uses the same capture and does produce the
  // message.
  EXPECT_FALSE(j.contient(QStringLiteral("Bascule stock report initial")));

  // Without the journal's num column the insert fails: logged, and the switch-over still ends.
  ouvrirAutre();
  semis(conn).execute(
      QStringLiteral("CREATE TABLE produits (id INTEGER PRIMARY KEY, produit TEXT, barcode TEXT, qte REAL, "
                     "idm TEXT, id_suc TEXT, nature TEXT, status INTEGER)"));
  // num is not among the columns the switch-over adds, as the list expected above shows, so it is
  // still absent when the balance is inserted. There is no ventes table here either.
  semis(conn).execute(QStringLiteral("CREATE TABLE entre_sorties (id INTEGER PRIMARY KEY, qte REAL)"));
  EXPECT_NO_THROW(MigrationV20::executerBascule(conn));
  EXPECT_TRUE(j.contient(QStringLiteral("Bascule stock report initial (non bloquant) : ")));
}

// Covers the stock repair of step 39, with one product per case: opening balances written by the
// switch-over or the server import are purged when live movements contradict them, a missing
// initial stock is rebuilt, then quantities and totals are recalculated.
TEST_F(Schema2039Test, ReparationStockPurgeAjusteEtRecalculeLesProduitsConcernes) {
  migrer(38);
  // This reason and the next mark the balances written automatically, and only those may be
  // purged. The texts must match the stored ones exactly; J uses another reason to show that its
  // balance is left in place.
  const char* bascule = "Report de solde a la bascule stock par mouvements";
  const char* import = "Report de solde apres import du stock serveur";
  ajouterProduit(conn, {"A", QStringLiteral("A"), 5});  // only its opening balance: kept
  mouvement(conn, "A", "Report initial", 5, "0", bascule, "REPINIT_A_3", "no");
  // The balance of 20 is dropped, which leaves 10 - 15 = -5. To get back to the stored 3, an
  // adjustment of 3 - (-5) = 8 is written.
  ajouterProduit(conn, {"B", QStringLiteral("B"), 3});  // opening balance contradicted by live movements
  mouvement(conn, "B", "Report initial", 20, "0", bascule, "REPINIT_B_3");
  mouvement(conn, "B", "Entree", 10);
  vente(conn, "B", 15);
  // A quantity below zero is not restored: the target becomes 0, so the adjustment is 0 - (-5) = 5
  // and the product ends at 0.
  ajouterProduit(conn, {"C", QStringLiteral("C"), -2});  // same, stored quantity below zero
  mouvement(conn, "C", "Report initial", 7, "0", import, "REPINIT_C_3");
  mouvement(conn, "C", "Entree", 10);
  vente(conn, "C", 15);
  // A deleted movement contradicts nothing, so the balance of 9 is the whole live journal and
  // stays.
  ajouterProduit(conn, {"D", QStringLiteral("D"), 9});  // its only other movement is deleted
  mouvement(conn, "D", "Report initial", 9, "0", import, "REPINIT_D_3");
  mouvement(conn, "D", "Sortie", 4, "1");
  // The deleted adjustment still blocks a new one, since the check goes by its existence and not
  // its status. The quantity then follows the journal alone: 1 - 4 = -3.
  ajouterProduit(conn, {"E", QStringLiteral("E"), 4});  // already adjusted once (deleted since)
  mouvement(conn, "E", "Report initial", 100, "1", "Journal incomplet", "REPINITAJUST_E_3");
  mouvement(conn, "E", "Entree", 1);
  vente(conn, "E", 4);
  // With an empty journal the stored 7 is kept instead of being overwritten with 0; only the
  // totals are computed, 7 x 1 and 7 x 2.
  ajouterProduit(conn, {"F", QStringLiteral("F"), 7, QStringLiteral("Produit"), 0, QStringLiteral("7"),
                        QStringLiteral("3"), 1, 2});  // no movement
  // A service is left alone altogether: its totals remain 0 although it has a quantity and prices.
  ajouterProduit(conn, {"G", QStringLiteral("G"), 2, QStringLiteral("Service"), 0, QStringLiteral("7"),
                        QStringLiteral("3"), 5, 5});
  // The deleted product keeps its quantity of 2 in spite of the movement of 9, yet its totals are
  // still computed: 2 x 5 = 10 for each price.
  ajouterProduit(conn, {"H", QStringLiteral("H"), 2, QStringLiteral("Produit"), 1, QStringLiteral("7"),
                        QStringLiteral("3"), 5, 5});  // deleted
  mouvement(conn, "H", "Entree", 9);
  // Without a nature the product is not treated as stocked: quantity 1 and totals 0 stay, whatever
  // its movement says.
  ajouterProduit(conn, {"I", QStringLiteral("I"), 1, QVariant()});
  mouvement(conn, "I", "Entree", 9);
  // The balance of 6 survives beside a live entry and counts in the sum: 6 + 2 = 8.
  ajouterProduit(conn, {"J", QStringLiteral("J"), 6});  // an opening balance of another kind stays
  mouvement(conn, "J", "Report initial", 6, "0", "Saisie", "REPINIT_J_3", "no");
  mouvement(conn, "J", "Entree", 2);
  // Same barcode as B in another firm: B's movements do not purge its opening balance.
  ajouterProduit(conn, {"B8", QStringLiteral("B"), 4, QStringLiteral("Produit"), 0, QStringLiteral("8")});
  mouvement(conn, "B", "Report initial", 4, "0", bascule, "REPINIT_B_3", "ok", "8");

  CaptureJournal j;
  MigrationV39::executerReparationStock(conn);
  // Sorting by id gives the order of insertion, so the text lists the cases in the order they are
  // seeded above. Each item reads quantity, purchase total and sale total.
  EXPECT_EQ(
      lignes(QStringLiteral("SELECT produit || '=' || qte || '/' || tot_pa || '/' || tot_pv FROM produits "
                            "ORDER BY id"))
          .join(QLatin1Char(' '))
          .toStdString(),
      "A=5.0/10.0/15.0 B=3.0/6.0/9.0 C=0.0/0.0/0.0 D=9.0/18.0/27.0 E=-3.0/-6.0/-9.0 F=7.0/7.0/14.0 "
      "G=2.0/0.0/0.0 H=2.0/10.0/10.0 I=1.0/0.0/0.0 J=8.0/16.0/24.0 B8=4.0/8.0/12.0");
  // The query does not filter on status, so the deleted adjustment of E is listed, and the absence
  // of REPINIT_B_3 and REPINIT_C_3 in firm 7 means that those rows are really gone, not just
  // marked. A and J were seeded with etat no and now read ok.
  EXPECT_EQ(
      lignes(QStringLiteral("SELECT idm || ':' || num || ':' || qte || ':' || etat FROM entre_sorties WHERE "
                            "operation = 'Report initial' ORDER BY idm, num"))
          .join(QLatin1Char(' '))
          .toStdString(),
      "7:REPINITAJUST_B_3:8.0:ok 7:REPINITAJUST_C_3:5.0:ok 7:REPINITAJUST_E_3:100.0:ok 7:REPINIT_A_3:5.0:ok "
      "7:REPINIT_D_3:9.0:ok 7:REPINIT_J_3:6.0:ok 8:REPINIT_B_3:4.0:ok");
  const Rows ajust =
      conn.rawQuery(QStringLiteral("SELECT * FROM entre_sorties WHERE num = 'REPINITAJUST_B_3'"));
  ASSERT_EQ(ajust.size(), 1);
  const Row& a = ajust.first();
  EXPECT_EQ(a.value("iu").toString(), QStringLiteral("REPINITAJUST_B_3"));
  EXPECT_EQ(a.value("motif").toString(),
            QStringLiteral(
                "Journal incomplet : stock initial reconstitue = 3.0 (quantite de la fiche produit) — des "
                "entrees anciennes (ex. import de fichier) n'avaient pas laisse de trace au journal"));
  // new_qte holds the quantity to be reached, 3, whereas qte holds the correction of 8 that leads
  // there.
  EXPECT_EQ(a.value("new_qte").toDouble(), 3.0);
  EXPECT_EQ(a.value("user").toString() + a.value("id_user").toString() + a.value("status").toString(),
            QStringLiteral("SYSTEMESYSTEME0"));
  EXPECT_EQ(a.value("date_operation").toString(),
            QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyy-MM-dd")));
  // These text columns must not contain any leftover value. toString also turns NULL into an empty
  // string, so the check accepts either form.
  for (const char* c : {"provenance", "destination", "type_entree", "numero_facture", "fournisseur", "devise",
                        "numero_lot", "date_expiration"})
    EXPECT_EQ(a.value(QLatin1String(c)).toString(), QString()) << c;
  EXPECT_EQ(
      a.value("qte_gros").toDouble() + a.value("qte_detail").toDouble() + a.value("qte_par_gros").toDouble(),
      0.0);
  // The zero that replaces a negative quantity is printed as 0, while the 3.0 of B keeps its
  // decimal. The search includes the opening bracket, so 0.0 would not match.
  EXPECT_TRUE(texte(QStringLiteral("SELECT motif FROM entre_sorties WHERE num = 'REPINITAJUST_C_3'"))
                  .contains(QStringLiteral("reconstitue = 0 (quantite")));

  // The stock engine agrees with the repaired quantities.
  for (const char* bc : {"A", "B", "C", "D", "J"})
    EXPECT_DOUBLE_EQ(StockService::sommeJournal(conn, QString::fromUtf8(bc), QStringLiteral("3"),
                                                QStringLiteral("7"), false),
                     texte(QStringLiteral("SELECT qte FROM produits WHERE barcode = ? AND idm = '7'"),
                           {QString::fromUtf8(bc)})
                         .toDouble())
        << bc;

  // Once per run of the application.
  const QStringList apres = outils_schema::instantane(conn);
  // The second call in the same process returns early with a log message, and the database must be
  // identical before and after.
  MigrationV39::executerReparationStock(conn);
  EXPECT_TRUE(j.contient(
      QStringLiteral("ℹ️ Réparation stock déjà effectuée dans ce lancement — ignorée")));
  EXPECT_EQ(outils_schema::differences(apres, outils_schema::instantane(conn)).toStdString(), "");
  // A later run acts again and finds nothing left to do.
  MigrationV39::oublierReparationEffectuee();
  // With the memory cleared, the repair really runs again. For B, the adjustment gives 8 + 10 - 15
  // = 3, which already matches the product, and its reason is not one of the two that get purged,
  // so nothing changes.
  MigrationV39::executerReparationStock(conn);
  EXPECT_EQ(outils_schema::differences(apres, outils_schema::instantane(conn)).toStdString(), "");
}

// Shows that the statements of the repair are independent: one that fails is logged under its own
// label and does not stop the ones after it.
TEST_F(Schema2039Test, ReparationStockSurvitAUneTableManquante) {
  // No produits table: every statement fails on its own, the step still completes.
  semis(conn).execute(
      QStringLiteral("CREATE TABLE entre_sorties (id INTEGER PRIMARY KEY, operation TEXT, etat TEXT, motif "
                     "TEXT, idm TEXT, id_suc TEXT, barcode TEXT, status TEXT)"));
  // No reason is given, so the row is not a candidate for the purge and remains available for the
  // etat check at the end.
  semis(conn).execute(
      QStringLiteral("INSERT INTO entre_sorties (operation, etat) VALUES ('Report initial', 'no')"));
  CaptureJournal j;
  // The step is called through upgrade, as a migration would do it. It depends on SetUp having
  // cleared the repair memory: otherwise the repair would be skipped and none of the messages
  // below would appear.
  EXPECT_NO_THROW(outils_schema::etapesEntre(39, 39).first()->upgrade(conn, PreferencesStore::instance()));
  EXPECT_TRUE(j.contient(QStringLiteral("MigrationV39 stock initial reconstitue : ")));
  EXPECT_TRUE(j.contient(QStringLiteral("MigrationV39 recalcul : ")));
  // The purge does not fail here, even without a products table, and must therefore leave no error
  // in the log.
  EXPECT_FALSE(j.contient(QStringLiteral("MigrationV39 purge reports : ")));
  // The change of etat from no to ok took effect although other parts of the repair failed, so
  // their errors did not undo it.
  EXPECT_EQ(texte(QStringLiteral("SELECT etat FROM entre_sorties")), QStringLiteral("ok"));
}

}  // namespace schema2039
