/*
 * Checks the database schema steps numbered 40 to 64, and step 75, by running them against real
 * SQLite files and reading back the tables, columns, indexes, rows and log messages they leave. A
 * test first brings its base to a chosen version through MigrationService, seeds rows that need
 * repair, then runs single steps directly and compares the result. Expected declarations sit in
 * constant arrays that the first test walks after a full migration. Idempotence is checked by
 * taking a snapshot, replaying a step and asking for an empty difference. The connection belongs
 * to one test, but PreferencesStore and some step hooks are reached through static calls, so the
 * tests that depend on that state set or clear it themselves.
 */
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "core/connexion_sqlite.h"
#include "core/executor.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/preparation_envoi.h"
#include "core/schema/etape_39.h"
#include "core/schema/etape_75.h"
#include "core/schema/etapes.h"
#include "core/schema/etapes_40_a_47.h"
#include "core/schema/etapes_48_a_51.h"
#include "core/schema/etapes_52_a_56.h"
#include "core/schema/etapes_57_a_59.h"
#include "core/schema/etapes_60_a_64.h"
#include "core/tables_ordinaires.h"
#include "outils_schema.h"
#include "stock/stock_service.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace {

// Builds new step objects at each call, in ascending version order and without a gap.
// DescriptionsDesEtapes relies on that order, since it pairs position i with version 40 + i, so a
// step added here must go at its own rank.
MigrationService::ListeEtapes etapesGroupe40a64() {
  return {
      std::make_shared<MigrationV40>(), std::make_shared<MigrationV41>(), std::make_shared<MigrationV42>(),
      std::make_shared<MigrationV43>(), std::make_shared<MigrationV44>(), std::make_shared<MigrationV45>(),
      std::make_shared<MigrationV46>(), std::make_shared<MigrationV47>(), std::make_shared<MigrationV48>(),
      std::make_shared<MigrationV49>(), std::make_shared<MigrationV50>(), std::make_shared<MigrationV51>(),
      std::make_shared<MigrationV52>(), std::make_shared<MigrationV53>(), std::make_shared<MigrationV54>(),
      std::make_shared<MigrationV55>(), std::make_shared<MigrationV56>(), std::make_shared<MigrationV57>(),
      std::make_shared<MigrationV58>(), std::make_shared<MigrationV59>(), std::make_shared<MigrationV60>(),
      std::make_shared<MigrationV61>(), std::make_shared<MigrationV62>(), std::make_shared<MigrationV63>(),
      std::make_shared<MigrationV64>()};
}

// Gives each test its own connection to a schema.db that has not been migrated yet. The test
// decides how far to go: stopping one version short of the step under test leaves room to insert
// rows in the state that step is meant to find.
class Schema40a64Test : public TestDonnees {
 protected:
  // The base class is set up first because the path of the database is built from dossier().
  void SetUp() override {
    TestDonnees::SetUp();
    conn.ouvrir(dossier() + QStringLiteral("/schema.db"));
  }
  // Goes through the real runner, so versions are recorded as in normal use. With no argument it
  // runs to kVersionCible, which lies beyond 64: tests that call it bare see the group's tables as
  // later steps left them. It can be called again on the same base to continue, as the test of
  // step 75 does with 74 and then the target.
  void migrer(int jusqua = MigrationService::kVersionCible) {
    MigrationService(outils_schema::etapesEntre(1, jusqua)).migrate(conn);
  }
  // Calls upgrade() on one step without the runner, whatever version the base has recorded, which
  // is what makes replays possible. A version outside 40 to 64 matches no element and the call
  // silently does nothing, so a test for another step needs a different route, such as etapeSeule.
  void etape(int version) {
    for (const auto& e : etapesGroupe40a64())
      if (e->version() == version) e->upgrade(conn, PreferencesStore::instance());
  }
  // Returns the first value of the first row as text. The marker for an empty result keeps "no
  // row" distinct from a row holding an empty value, so a missing row shows up clearly in a failed
  // comparison. Queries should select a single expression.
  QString texte(const QString& sql, const QVariantList& args = {}) {
    const Rows r = conn.rawQuery(sql, args);
    return r.isEmpty() ? QStringLiteral("<aucune ligne>") : outils_schema::valeurTexte(r.first().first());
  }
  // Collects one value per row, in the order the query returns them. Expected lists are compared
  // by position, so a query that can return several rows needs an ORDER BY.
  QStringList colonne(const QString& sql, const QVariantList& args = {}) {
    QStringList l;
    for (const Row& r : conn.rawQuery(sql, args)) l << outils_schema::valeurTexte(r.first());
    return l;
  }
  // The type is part of the test, not just the name: a view called courses_transport does not
  // count as a table of that name, a difference the step 56 tests play on.
  bool existe(const QString& type, const QString& nom) {
    return !conn.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?"),
                          {type, nom})
                .isEmpty();
  }
  // Finds a column by name and returns its whole description, for example "journee|TEXT|0|''":
  // name, type, NOT NULL flag, default. The bar is included in the prefix so that asking for
  // "taux" cannot return "taux_interet". An absent column gives an empty string, which fails the
  // comparison instead of stopping the test.
  QString colonneDe(const QString& table, const QString& nom) {
    for (const QString& c : outils_schema::colonnesReelles(conn, table))
      if (c.startsWith(nom + QLatin1Char('|'))) return c;
    return {};
  }
  ConnexionSqlite conn;
};

// Pairs a table with the text of its expected columns. That text is parsed by colonnesDeclarees
// and the result compared whole with what the base reports, so a column too many fails just like a
// missing one. A later step that alters one of these tables must therefore be reflected here.
struct TableDeclaree40a64 {
  const char* table;
  const char* colonnes;
};

// clang-format off
const TableDeclaree40a64 kTablesDeclarees40a64[] = {
  {"courses_transport", R"~(`iu` TEXT NOT NULL DEFAULT ''; `numero_course` TEXT NOT NULL DEFAULT ''; `destination_iu`, `destination` (each TEXT DEFAULT ''); `tarif` REAL DEFAULT 0; `devise`, `chauffeur_iu`, `chauffeur`, `bus_iu`, `bus` (each TEXT DEFAULT ''); `km_depart`, `km_retour` (each REAL DEFAULT 0); `date_depart`, `date_retour`, `date_operation` (each TEXT DEFAULT ''); `statut` TEXT DEFAULT 'en_cours'; `user` TEXT DEFAULT ''; `idm`, `id_suc`, `status` (each TEXT NOT NULL DEFAULT '0'); `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0)~"},
  {"charges_produit", R"~(`iu`, `barcode` (each TEXT NOT NULL DEFAULT ''); `libelle` TEXT DEFAULT ''; `montant` REAL NOT NULL DEFAULT 0; `devise`, `date_operation`, `user` (each TEXT DEFAULT ''); `idm`, `id_suc`, `status` (each TEXT NOT NULL DEFAULT '0'); `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0)~"},
  {"services_transport", R"~(`iu` TEXT NOT NULL DEFAULT ''; `libelle` TEXT DEFAULT ''; `montant` REAL NOT NULL DEFAULT 0; `devise`, `description` (each TEXT DEFAULT ''); `idm`, `id_suc`, `status` (each TEXT NOT NULL DEFAULT '0'); `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0)~"},
  {"fidelite_comptes", R"~(`iu`, `numero`, `client`, `telephone`, `code_sel`, `code_hash`, `parrain_iu`, `parrain_nom`, `parrain2_iu`, `parrain2_nom`, `date_creation`, `date_reinit`, `user`, `user_reinit` (each TEXT NOT NULL DEFAULT ''); `idm`, `id_suc`, `status` (each TEXT NOT NULL DEFAULT '0'); `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0)~"},
  {"positions_attente", R"~(`latitude`, `longitude`, `precision_m` (each REAL NOT NULL DEFAULT 0); `date_operation`, `heure`, `user` (each TEXT NOT NULL DEFAULT ''); `idm`, `id_suc` (each TEXT NOT NULL DEFAULT '0'))~"},
  {"comptes_tresorerie", R"~(`iu`, `code`, `nom`, `genre`, `institution`, `numero_compte`, `devises`, `titulaire`, `telephone`, `note`, `date_creation`, `user`, `idm`, `id_suc`; `status` TEXT DEFAULT '0'; `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER DEFAULT 0; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
  {"mouvements_tresorerie", R"~(`iu`, `compte_iu`, `compte_nom`, `devise`, `sens`; `montant` REAL DEFAULT 0; `type`, `reference`, `contrepartie_iu`, `contrepartie_nom`, `caissier_iu`, `libelle`, `date_operation`, `heure`, `user`, `idm`, `id_suc`; `status` TEXT DEFAULT '0'; `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER DEFAULT 0; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP; `sortie_libre`, `cle_evenement`)~"},
  {"licences_rc", R"~(`iu`, `numero`, `date_debut`, `date_fin`; `montant` REAL DEFAULT 0; `devise` TEXT DEFAULT 'USD'; `note`, `date_creation`, `user`, `idm`, `id_suc`; `status` TEXT DEFAULT '0'; `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER DEFAULT 0; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
  {"consommations_rc", R"~(`iu`, `licence_iu`, `date_operation`; `montant` REAL DEFAULT 0; `devise` TEXT DEFAULT 'USD'; `reference`, `note`, `user`, `idm`, `id_suc`; `status` TEXT DEFAULT '0'; `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER DEFAULT 0; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
};

// Columns the group adds to older tables, as PRAGMA table_info reports them.
const char* const kColonnesAjoutees40a64[][2] = {
  {"operations_paiement_taxes", "nom_service|TEXT|0|''"},
  {"depenses", "numero_course|TEXT|0|''"},
  {"gestion_fidelite", "compte_iu|TEXT|0|''"}, {"gestion_fidelite", "role|TEXT|0|''"},
  {"gestion_fidelite", "source_compte_iu|TEXT|0|''"}, {"gestion_fidelite", "source_nom|TEXT|0|''"},
  {"caisse_change", "compte_iu|TEXT|0|''"}, {"caisse_change", "compte_nom|TEXT|0|''"},
  {"produits", "point_acheteur|REAL|0|0"}, {"produits", "point_parrain1|REAL|0|0"},
  {"produits", "point_parrain2|REAL|0|0"},
  {"ventes", "journee|TEXT|0|''"}, {"depenses", "journee|TEXT|0|''"}, {"depenses", "heure|TEXT|0|''"},
  {"gestion_fidelite", "montant|REAL|0|0"}, {"gestion_fidelite", "mode_paiement|TEXT|0|''"},
  {"ventes", "num_bordereau|TEXT|0|''"}, {"depenses", "num_bordereau|TEXT|0|''"},
  {"caisse_change", "num_bordereau|TEXT|0|''"}, {"gestion_fidelite", "num_bordereau|TEXT|0|''"},
  // Declared by step 1 already: steps 46 and 60 leave them as they are.
  {"ventes", "controle_stock|TEXT|0|'oui'"}, {"ventes", "vente_stock_insuffisant|TEXT|0|'non'"},
  {"ventes", "vendre_sans_stock|TEXT|0|NULL"}, {"ventes", "heure|TEXT|0|NULL"},
  {"comptes_credit", "taux|REAL|0|0"}, {"comptes_credit", "taux_interet|REAL|0|0"},
};

// name, table, columns, unique
const char* const kIndexAttendus40a64[][4] = {
  {"idx_v_iu_bc", "ventes", "idm,iu,barcode", "0"},
  {"idx_v_panier", "ventes", "idm,id_suc,status,date_operation", "0"},
  {"idx_es_iu", "entre_sorties", "idm,id_suc,iu,barcode", "0"},
  {"idx_courses_transport", "courses_transport", "idm,id_suc,date_operation", "0"},
  {"idx_courses_transport_num", "courses_transport", "idm,numero_course", "0"},
  {"idx_courses_transport_sync", "courses_transport", "idm,id_suc,etat", "0"},
  {"idx_charges_produit", "charges_produit", "idm,id_suc,barcode", "0"},
  {"idx_charges_produit_sync", "charges_produit", "idm,id_suc,etat", "0"},
  {"idx_services_transport", "services_transport", "idm,id_suc,status", "0"},
  {"idx_services_transport_sync", "services_transport", "idm,id_suc,etat", "0"},
  {"idx_gestion_fidelite_sync", "gestion_fidelite", "idm,id_suc,etat", "0"},
  {"idx_gestion_fidelite_solde", "gestion_fidelite", "idm,client,status,type", "0"},
  {"idx_gestion_fidelite_iu", "gestion_fidelite", "idm,iu", "0"},
  {"idx_fidelite_comptes_num", "fidelite_comptes", "idm,numero", "0"},
  {"idx_fidelite_comptes_tel", "fidelite_comptes", "idm,telephone", "0"},
  {"idx_fidelite_comptes_nom", "fidelite_comptes", "idm,client", "0"},
  {"idx_fidelite_comptes_sync", "fidelite_comptes", "idm,id_suc,etat", "0"},
  {"idx_fidelite_comptes_iu", "fidelite_comptes", "idm,iu", "0"},
  {"idx_gestion_fidelite_compte", "gestion_fidelite", "idm,compte_iu,status,type", "0"},
  {"idx_positions_attente", "positions_attente", "idm,id_suc,id", "0"},
  {"idx_ct_iu", "comptes_tresorerie", "idm,iu", "1"},
  {"idx_ct_sync", "comptes_tresorerie", "idm,etat", "0"},
  {"idx_mt_solde", "mouvements_tresorerie", "idm,compte_iu,devise,date_operation,status,sens,montant", "0"},
  {"idx_mt_iu", "mouvements_tresorerie", "idm,iu", "1"},
  {"idx_mt_sync", "mouvements_tresorerie", "idm,etat", "0"},
  {"idx_mt_ref", "mouvements_tresorerie", "idm,reference", "0"},
  {"idx_lrc_iu", "licences_rc", "idm,iu", "1"},
  {"idx_lrc_sync", "licences_rc", "idm,etat", "0"},
  {"idx_crc_iu", "consommations_rc", "idm,iu", "1"},
  {"idx_crc_sync", "consommations_rc", "idm,etat", "0"},
  {"idx_crc_solde", "consommations_rc", "idm,licence_iu,status,date_operation", "0"},
  {"idx_ventes_journee", "ventes", "idm,id_suc,journee", "0"},
  {"idx_invl_sync", "inventaire_lignes", "idm,id_suc,etat", "0"},
  {"idx_depenses_journee", "depenses", "idm,id_suc,journee", "0"},
};
// clang-format on

QString indexReel40a64(Executor& db, const QString& nom) {
  // Condenses an index into one comparable text: table, space, columns, then " unique" if it
  // applies. For idx_ct_iu this gives "comptes_tresorerie idm,iu unique".
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT tbl_name, sql FROM sqlite_master WHERE type='index' AND name=?"), {nom});
  // A marker in place of an empty text makes the failure message say plainly that the index does
  // not exist.
  if (r.isEmpty()) return QStringLiteral("<absent>");
  QStringList cols;
  for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA index_info(") + nom + QLatin1Char(')')))
    cols << c.value(QStringLiteral("name")).toString();
  // Uniqueness is read from the creation text stored by SQLite, which normalises the leading
  // keywords to upper case. An index SQLite creates by itself for a constraint has a NULL text
  // there and would read as not unique, so this helper suits named indexes.
  const bool unique =
      r.first().value(QStringLiteral("sql")).toString().startsWith(QStringLiteral("CREATE UNIQUE"));
  return r.first().value(QStringLiteral("tbl_name")).toString() + QLatin1Char(' ') +
         cols.join(QLatin1Char(',')) + (unique ? QStringLiteral(" unique") : QString());
}

// Runs the whole chain on an empty base and checks the end state rather than each step, so it also
// catches a later step that damages what this group built.
TEST_F(Schema40a64Test, BaseNeuveALaCibleAvecLesDeclarationsExactes) {
  // The capture has to exist before the migration starts, since the assertions below concern
  // messages written while it runs.
  CaptureJournal j;
  migrer();
  // The version is kept in the base and in the preferences, and the three checks make sure they
  // agree: the reader function, the raw row in _meruva_meta and the database_version preference.
  EXPECT_EQ(MigrationService::lireVersionBase(conn), MigrationService::kVersionCible);
  EXPECT_EQ(texte(QStringLiteral("SELECT valeur FROM _meruva_meta WHERE cle = 'schema_version'")),
            QString::number(MigrationService::kVersionCible));
  EXPECT_EQ(PreferencesStore::instance().getInt(QStringLiteral("database_version")).value_or(0),
            MigrationService::kVersionCible);
  EXPECT_TRUE(j.contient(
      QStringLiteral("✅ Migration terminée avec succès (v%1) !").arg(MigrationService::kVersionCible)));
  // Steps can log a failure and carry on, so reaching the target version does not prove that each
  // action succeeded. The absence of these two words covers that gap.
  EXPECT_FALSE(j.contient(QStringLiteral("échouée")));
  EXPECT_FALSE(j.contient(QStringLiteral("étape ignorée")));

  for (const auto& t : kTablesDeclarees40a64)
    EXPECT_EQ(outils_schema::colonnesReelles(conn, QString::fromUtf8(t.table)),
              outils_schema::colonnesDeclarees(QString::fromUtf8(t.colonnes)))
        << t.table;
  // The column name is taken from the expected text itself: section 0 of "nom_service|TEXT|0|''"
  // is "nom_service". colonneDe then returns the real description, and the two full texts are
  // compared, so a wrong type or default fails as well as an absent column.
  for (const auto& c : kColonnesAjoutees40a64) {
    const QString attendue = QString::fromUtf8(c[1]);
    EXPECT_EQ(colonneDe(QString::fromUtf8(c[0]), attendue.section(QLatin1Char('|'), 0, 0)), attendue) << c[0];
  }
  // The expected text is assembled in the same form as indexReel40a64 returns it; the fourth field
  // is a character flag, where '1' adds the " unique" suffix.
  for (const auto& i : kIndexAttendus40a64)
    EXPECT_EQ(indexReel40a64(conn, QString::fromUtf8(i[0])),
              QString::fromUtf8(i[1]) + QLatin1Char(' ') + QString::fromUtf8(i[2]) +
                  (i[3][0] == '1' ? QStringLiteral(" unique") : QString()))
        << i[0];
  // The merge key triggers, one per synchronised table, are checked with the registry (tests/sync).
  EXPECT_EQ(colonne(QStringLiteral(
                "SELECT name || ' ' || tbl_name FROM sqlite_master WHERE type='trigger' AND name NOT LIKE "
                "'%\\_cle' ESCAPE '\\' ORDER BY name")),
            (QStringList{QStringLiteral("fidelite_recherche_ad fidelite_comptes"),
                         QStringLiteral("fidelite_recherche_ai fidelite_comptes"),
                         QStringLiteral("fidelite_recherche_au fidelite_comptes"),
                         QStringLiteral("numeros_factures_ad _meruva_numeros_factures"),
                         QStringLiteral("numeros_factures_ai _meruva_numeros_factures"),
                         QStringLiteral("produits_recherche_ad produits"),
                         QStringLiteral("produits_recherche_ai produits"),
                         QStringLiteral("produits_recherche_au produits"),
                         QStringLiteral("trg_depenses_journee depenses"),
                         QStringLiteral("trg_depenses_journee_maj depenses"),
                         QStringLiteral("trg_ventes_journee ventes"),
                         QStringLiteral("trg_ventes_journee_maj ventes"),
                         QStringLiteral("ventes_factures_ad ventes"),
                         QStringLiteral("ventes_factures_ai ventes"),
                         QStringLiteral("ventes_factures_au ventes"),
                         QStringLiteral("ventes_factures_bi ventes"),
                         QStringLiteral("ventes_numeros_ad ventes"),
                         QStringLiteral("ventes_numeros_ai ventes"),
                         QStringLiteral("ventes_numeros_au_ancien ventes"),
                         QStringLiteral("ventes_numeros_au_nouveau ventes")}));
  // The search index and its shadow tables are in the file, and out of the list of its tables.
  EXPECT_EQ(
      colonne(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'produits\\_recherche%' "
                             "ESCAPE '\\' AND type = 'table' ORDER BY name")),
      (QStringList{QStringLiteral("produits_recherche"), QStringLiteral("produits_recherche_config"),
                   QStringLiteral("produits_recherche_content"), QStringLiteral("produits_recherche_data"),
                   QStringLiteral("produits_recherche_docsize"), QStringLiteral("produits_recherche_idx")}));
  // Tables that belong to a full-text index must stay out of the ordinary list, while the invoice
  // tables with the _meruva_ prefix stay in it: the prefix alone does not exclude a table.
  const QStringList ordinaires = tablesOrdinaires::liste(conn);
  EXPECT_TRUE(ordinaires.contains(QStringLiteral("produits")));
  EXPECT_TRUE(ordinaires.filter(QStringLiteral("recherche")).isEmpty());
  EXPECT_TRUE(ordinaires.contains(QStringLiteral("_meruva_factures")));
  EXPECT_TRUE(ordinaires.contains(QStringLiteral("_meruva_numeros_factures")));
  // The complete content of the table is compared, not just selected keys. A step that stores a
  // new setting in _meruva_meta on a new base makes this fail until the setting is added here.
  EXPECT_EQ(
      colonne(QStringLiteral("SELECT cle || '=' || valeur FROM _meruva_meta ORDER BY cle")),
      (QStringList{QStringLiteral("jc_actif=non"), QStringLiteral("jc_heure=6"),
                   QStringLiteral("schema_version=") + QString::number(MigrationService::kVersionCible)}));
  // A new database has nothing to merge or repair.
  EXPECT_TRUE(j.contient(
      QStringLiteral("MigrationV45 : 0 fiche(s) en double, 0 baseline(s) en double supprimée(s)")));
  // These steps prefix their messages with their version when they correct something, so silence
  // here means neither of them acted on an empty base.
  EXPECT_FALSE(j.contient(QStringLiteral("V48 :")));
  EXPECT_FALSE(j.contient(QStringLiteral("V49 :")));
  // The flag ends up raised even though no duplicate was removed; it does not depend on step 45
  // having found something to merge.
  EXPECT_TRUE(PreferencesStore::instance().getBool(QStringLiteral("stock_rebase_requis")).value_or(false));
}

// Checks the read indexes in two ways: that they are declared with the right columns in the right
// order, and that SQLite really chooses them for the sums they are meant to serve.
TEST_F(Schema40a64Test, IndexDeLectureSurUnSchemaComplet) {
  migrer();
  // Each entry has the form "index table columns", so the expected strings check name, table and
  // column order in one comparison.
  const QStringList index = outils_schema::indexReels(conn);
  for (const char* attendu :
       {"idx_es_stock_couvrant entre_sorties idm,id_suc,barcode,status,operation,qte,date_operation",
        "idx_v_stock_couvrant ventes idm,id_suc,barcode,status,nature,vendre_sans_stock,qte,date_operation",
        "idx_ventes_facture ventes idm,id_suc,facture", "idx_ventes_client ventes idm,client",
        "idx_ventes_suc_date ventes idm,id_suc,date_operation,facture",
        "idx_ventes_devise ventes idm,status,devise",
        "idx_ventes_tendance ventes idm,id_suc,status,date_operation,devise,tot_pv,remise,qte,facture,tva"})
    EXPECT_TRUE(index.contains(QString::fromUtf8(attendu))) << attendu;
  // The journal and sales sums of a product are read from the indexes alone.
  const QList<std::pair<QString, QString>> plans = {
      {QStringLiteral(
           "SELECT SUM(qte) FROM entre_sorties WHERE idm = 'M1' AND id_suc = 'S1' AND barcode = 'B' "
           "AND CAST(status AS TEXT) = '0' AND operation = 'Entree'"),
       QStringLiteral("COVERING INDEX idx_es_stock_couvrant")},
      {QStringLiteral("SELECT SUM(qte) FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND barcode = 'B' AND "
                      "nature <> 'Service' AND CAST(status AS TEXT) <> '1' AND (vendre_sans_stock IS NULL OR "
                      "vendre_sans_stock <> 'oui') AND +date_operation <= '2024-01-01'"),
       QStringLiteral("COVERING INDEX idx_v_stock_couvrant")},
  };
  // EXPLAIN QUERY PLAN describes the chosen access path without running the query. "COVERING
  // INDEX" appears when each column the query reads is in the index, so the table itself is not
  // visited. In the ventes query that means idm, id_suc, barcode, nature, status,
  // vendre_sans_stock, date_operation and qte; adding a condition on a column outside the index
  // would lose the property. The + before date_operation keeps that term from being used as an
  // index constraint, though its value can still be read from the index.
  for (const auto& [requete, attendu] : plans) {
    const Rows plan = conn.rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + requete);
    // Asserted rather than expected, because the next line takes the first row and must not run on
    // an empty result.
    ASSERT_FALSE(plan.isEmpty());
    const QString detail = plan.first().value(QStringLiteral("detail")).toString();
    // The query and the plan actually chosen are printed on failure, since the difference between
    // a covering and a plain index search is invisible in a true/false result.
    EXPECT_TRUE(detail.contains(attendu)) << qPrintable(requete + QStringLiteral(" : ") + detail);
  }
}

// Fixes the description and version number of each step. Position matters: the list starts at
// version 40, so the seventeenth text, index 16, belongs to step 56.
TEST_F(Schema40a64Test, DescriptionsDesEtapes) {
  const QStringList attendues = {
      QStringLiteral("Rattrapage réparation stock (idempotent, builds V39 antérieurs)"),
      QStringLiteral("Colonne nom_service sur operations_paiement_taxes (paiement taxe hybride)"),
      QStringLiteral("Index locaux dédup iu/barcode + purge paniers (étape 5 stock)"),
      QStringLiteral("produits.etat NULL → ok ; codes-barres « .0 » nettoyés (audit stock)"),
      QStringLiteral("Journal de course transport (courses_transport, depenses.numero_course)"),
      QStringLiteral("Dédoublonnage fiches produits / baselines + rebase serveur (audit stock n°3)"),
      QStringLiteral(
          "Colonnes manquantes : ventes.controle_stock / vente_stock_insuffisant, comptes_credit.taux"),
      QStringLiteral("Inventaire : lignes comptées synchronisables (iu + etat)"),
      QStringLiteral("Catégories : suppression des doublons locaux et identifiant stable"),
      QStringLiteral("Stock : suppression des reports initiaux négatifs fautifs"),
      QStringLiteral("Coût de revient : charges détaillées par produit (charges_produit)"),
      QStringLiteral("Transport : catalogue des services supplémentaires (services_transport)"),
      QStringLiteral("Fidelite : identite de ligne unique (prealable a la synchronisation) et index"),
      QStringLiteral("Fidelite parrainee : comptes clients (telephone, code secret, parrains)"),
      QStringLiteral("Fidelite parrainee : beneficiaire et role des lignes de points"),
      QStringLiteral("Position des postes : tampon local des releves en attente"),
      QStringLiteral(
          "Recreation des tables sectorielles absentes (caisse_change, parking, taxes, ecole, sante...)"),
      QStringLiteral(
          "Comptes de tresorerie (secteur CHANGE ET MOBILE MONEY) : comptes, mouvements, provenance des "
          "soldes initiaux"),
      QStringLiteral("Points de fidelite par produit : acheteur, parrain 1, parrain 2"),
      QStringLiteral("Suivi de la licence RC (BCC) : licences souscrites et consommations"),
      QStringLiteral("Journee d'exploitation : colonnes journee + heure sur ventes et depenses, declencheurs "
                     "d'estampillage"),
      QStringLiteral("Fidélité : montant et mode de paiement d'un achat de points"),
      QStringLiteral("Numéro de bordereau (facultatif) sur les écritures d'argent"),
      QStringLiteral("Hôtel : consommation réglée d'avance (payée, reçu, date)"),
      QStringLiteral("Pro forma : devise de la ligne"),
  };
  const auto etapes = etapesGroupe40a64();
  // Stops here if the sizes differ, because the loop indexes both lists with the same counter.
  ASSERT_EQ(etapes.size(), attendues.size());
  for (qsizetype i = 0; i < etapes.size(); ++i) {
    EXPECT_EQ(etapes[i]->version(), 40 + i);
    EXPECT_EQ(etapes[i]->description(), attendues[i]) << "v" << 40 + i;
  }
  // Lists the steps that step 56 runs again to bring back missing tables. Versions 44, 50 and 51
  // are in it, which is why the next tests can drop courses_transport, charges_produit and
  // services_transport and expect them back. All the versions are below 56, so the step does not
  // call itself.
  EXPECT_EQ(versionsRejoueesV56(),
            (QList<int>{1, 3, 4, 5, 6, 7, 11, 12, 22, 23, 27, 28, 32, 34, 35, 36, 37, 38, 44, 50, 51}));
}

// A few rows in the tables the group reads and repairs, already in their repaired form.
void donneesStables40a64(Executor& db) {
  // The quantity is the one step 45 would compute from the rows that follow: an opening balance of
  // 10 minus a sale of 3 gives 7. The state is already 'ok' and the category is already given as
  // 12, so steps 43 and 48 have nothing to correct either.
  db.execute(
      QStringLiteral("INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, etat, "
                     "status, id_categorie, devise) "
                     "VALUES ('Savon', '111', 1, 2, 7, 'F1', 'S1', 'Produit', 'ok', 0, '12', 'FC')"));
  // The key has the canonical form REPINIT_<barcode>_<branch>, in both num and iu, which step 45
  // leaves as it is.
  semis(db).execute(
      QStringLiteral("INSERT INTO entre_sorties (produit, operation, qte, barcode, status, idm, id_suc, num, "
                     "iu, etat, devise) "
                     "VALUES ('Savon', 'Report initial', 10, '111', '0', 'F1', 'S1', 'REPINIT_111_S1', "
                     "'REPINIT_111_S1', 'ok', 'FC')"));
  // The day in journee equals date_operation, so there is nothing left to date when step 60 is
  // replayed.
  semis(db).execute(QStringLiteral(
      "INSERT INTO ventes (produit, qte, barcode, status, idm, id_suc, nature, date_operation, journee, iu, "
      "devise) "
      "VALUES ('Savon', 3, '111', '0', 'F1', 'S1', 'Produit', '2024-03-10', '2024-03-10', 'V1', 'FC')"));
  // The server id and iu hold the same value, 12, which is the form step 48 gives to a category
  // known to the server.
  db.execute(QStringLiteral(
      "INSERT INTO categories (categorie, id_enligne, idm, iu) VALUES ('Hygiene', '12', 'F1', '12')"));
  // G1 occurs once in firm F1 and is not one of the placeholder values, so step 52 keeps it.
  db.execute(QStringLiteral(
      "INSERT INTO gestion_fidelite (client, idm, iu, etat, point) VALUES ('Ana', 'F1', 'G1', 'no', 4)"));
  // No journee is given here, unlike for the sale. Whatever the triggers on depenses do at
  // insertion has happened before the caller takes its snapshot, and so belongs to the reference
  // state.
  db.execute(
      QStringLiteral("INSERT INTO depenses (motif, montant, date_operation, idm, id_suc, devise) VALUES "
                     "('Taxi', 5, '2024-03-10', 'F1', 'S1', 'FC')"));
}

// Replays the group in order on a base that has already been through it, and requires an identical
// snapshot after each step.
TEST_F(Schema40a64Test, ChaqueEtapeRejoueeNeChangeRien) {
  migrer();
  donneesStables40a64(conn);
  etape(45);  // the recomputed quantity is the stable one
  // Taken after step 45 has run once, so that a value it stores in a slightly different form than
  // the seed does not count as a change.
  const QStringList avant = outils_schema::instantane(conn);
  // Each snapshot is compared with the same starting one, not with the previous step's. A change
  // therefore keeps showing for the versions that follow unless something undoes it; the first
  // version reported is the one to look at.
  for (int v = 40; v <= 64; ++v) {
    etape(v);
    const QString d = outils_schema::differences(avant, outils_schema::instantane(conn));
    EXPECT_TRUE(d.isEmpty()) << "v" << v << "\n" << qPrintable(d);
  }
}

// Drops tables from two origins, runs step 56 and sorts the differences: changes to the older
// sector tables are tolerated, anything else is a failure.
TEST_F(Schema40a64Test, Etape56RecreeLesTablesAbsentesEtRienDautre) {
  migrer();
  donneesStables40a64(conn);
  // The reference is taken before the drops, so it describes what a complete restoration would
  // look like.
  const QStringList complet = outils_schema::instantane(conn);
  // Sector tables of earlier steps come back as those steps declare them (later steps may have added
  // columns since); this group's own tables come back exactly as they were.
  const QStringList anciennes{QStringLiteral("parking_tarifs"),        QStringLiteral("parking_places"),
                              QStringLiteral("parking_abonnes"),       QStringLiteral("parking_tickets"),
                              QStringLiteral("parking_encaissements"), QStringLiteral("services_taxes"),
                              QStringLiteral("presences_gym")};
  const QStringList dugroupe{QStringLiteral("courses_transport"), QStringLiteral("charges_produit"),
                             QStringLiteral("services_transport")};
  for (const QString& t : anciennes + dugroupe) semis(conn).execute(QStringLiteral("DROP TABLE ") + t);
  // Started after the drops and before the step, so the messages checked at the end all come from
  // step 56 and the preparation that follows it.
  CaptureJournal j;
  etape(56);
  // As the opening does after its steps: the tables made again get their send indexes back.
  preparationEnvoi::preparerToutes(conn);
  const QStringList apres = outils_schema::instantane(conn);
  for (const QString& t : anciennes) EXPECT_TRUE(existe(QStringLiteral("table"), t)) << qPrintable(t);
  // Gathers the difference lines that the older tables do not explain. A line is excused if it
  // removes or adds one of those tables, or concerns an index on one of them. The three tables in
  // dugroupe are deliberately not excused, so the slightest difference in their declaration or
  // indexes ends up in this list.
  QStringList autres;
  for (const QString& l :
       outils_schema::differences(complet, apres).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    bool concerne = false;
    // The space after the table name, and the " (" after it in the index test, keep one name from
    // also matching a longer name that begins the same way.
    for (const QString& t : anciennes)
      concerne = concerne || l.startsWith(QStringLiteral("- table ") + t + QLatin1Char(' ')) ||
                 l.startsWith(QStringLiteral("+ table ") + t + QLatin1Char(' ')) ||
                 (l.contains(QStringLiteral(" index ")) &&
                  l.contains(QStringLiteral(" ON ") + t + QStringLiteral(" (")));
    if (!concerne) autres << l;
  }
  EXPECT_TRUE(autres.isEmpty()) << qPrintable(autres.join(QLatin1Char('\n')));
  EXPECT_TRUE(j.contient(QStringLiteral("✅ Table parking_tickets créée")));
  EXPECT_TRUE(j.contient(QStringLiteral("✅ Table courses_transport créée")));
  // caisse_change was not dropped, so it shows the other branch: an existing table is reported and
  // left alone.
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table caisse_change existe déjà")));
  // The message for a failed re-run contains this word, as the next test shows, so its absence
  // means the re-runs went through without error.
  EXPECT_FALSE(j.contient(QStringLiteral("rejeu")));
}

// Checks both sides of the tolerance to failure: the remaining re-runs still happen, and the
// runner still moves the version forward.
TEST_F(Schema40a64Test, Etape56PoursuitApresUnRejeuEchoue) {
  migrer();
  // A view in the way: step 44 cannot create its table and fails; the steps after it still run.
  semis(conn).execute(QStringLiteral("DROP TABLE courses_transport"));
  // This table is recreated by step 50, which runs after the blocked step 44. Finding it again at
  // the end is the proof that the sequence went on.
  semis(conn).execute(QStringLiteral("DROP TABLE charges_produit"));
  // The table has to be dropped first, because SQLite keeps tables and views in one namespace and
  // would refuse a view with a name already taken.
  semis(conn).execute(QStringLiteral("CREATE VIEW courses_transport AS SELECT 1 AS x"));
  CaptureJournal j;
  etape(56);
  EXPECT_TRUE(j.contient(QStringLiteral("V56 : rejeu de v44 echoue (non bloquant) : ")));
  EXPECT_TRUE(existe(QStringLiteral("table"), QStringLiteral("charges_produit")));

  // The runner records step 56 whatever its re-runs gave.
  ConnexionSqlite autre;
  // A second file is used because the first has already recorded the target version, and the
  // runner would have no step 56 left to apply to it.
  autre.ouvrir(dossier() + QStringLiteral("/autre.db"));
  PreferencesStore::instance().remove(
      QStringLiteral("database_version"));  // the preference follows the last database
  // Stops at 55 so that the obstacle can be put in place before the runner reaches step 56 for the
  // first time on this base.
  MigrationService(outils_schema::etapesEntre(1, 55)).migrate(autre);
  semis(autre).execute(QStringLiteral("DROP TABLE courses_transport"));
  semis(autre).execute(QStringLiteral("CREATE VIEW courses_transport AS SELECT 1 AS x"));
  MigrationService(outils_schema::etapesEntre(1, 56)).migrate(autre);
  // The re-run of step 44 meets the same view as above, yet the recorded version is 56 and not 55:
  // the base is not held back by a table that could not be made again.
  EXPECT_EQ(MigrationService::lireVersionBase(autre), 56);
}

// Covers the two repairs of step 43: barcodes that carry a decimal ending, and product states that
// are empty.
TEST_F(Schema40a64Test, Etape43NettoieEtatEtCodesBarres) {
  migrer(42);
  struct Cas {
    const char* avant;
    const char* apres;
  };
  // One trailing ".0" is removed, once, and only where what precedes it is numeric. "123.0" gives
  // "123" and "12.0.0" gives "12.0"; "AB12.0" keeps its ending because of the letters, ".0"
  // because nothing would remain, and "12.00" because its last two characters are "00".
  const Cas cas[] = {{"123.0", "123"},   {"12.0.0", "12.0"}, {"AB12.0", "AB12.0"}, {".0", ".0"},
                     {"12.00", "12.00"}, {"4.5", "4.5"},     {"1.0", "1"}};
  // The same cases go into the three tables the step cleans, in the same order, so reading each
  // table back by id lines the results up with the array.
  for (const auto& c : cas)
    for (const char* t : {"produits", "ventes", "entre_sorties"})
      conn.execute(
          QStringLiteral("INSERT INTO ") + QString::fromUtf8(t) + QStringLiteral(" (barcode) VALUES (?)"),
          {QString::fromUtf8(c.avant)});
  // Spreads three starting states over the products by id: 1, 4 and 7 get NULL, 2 and 5 get 'no',
  // 3 and 6 get an empty string.
  conn.execute(QStringLiteral(
      "UPDATE produits SET etat = CASE WHEN id % 3 = 0 THEN '' WHEN id % 3 = 1 THEN NULL ELSE 'no' END"));
  etape(43);
  for (const char* t : {"produits", "ventes", "entre_sorties"}) {
    QStringList attendus;
    for (const auto& c : cas) attendus << QString::fromUtf8(c.apres);
    EXPECT_EQ(colonne(QStringLiteral("SELECT barcode FROM ") + QString::fromUtf8(t) +
                      QStringLiteral(" ORDER BY id")),
              attendus)
        << t;
  }
  // NULL and the empty string have both become 'ok', while 'no' is kept: a product still waiting
  // to be sent must not be marked as sent by the repair.
  EXPECT_EQ(colonne(QStringLiteral("SELECT DISTINCT etat FROM produits ORDER BY etat")),
            (QStringList{QStringLiteral("no"), QStringLiteral("ok")}));
}

// Builds one branch, S1 of firm F1, with duplicates, deleted lines and lines that do not count,
// then checks what step 45 removes, what it recomputes and which keys it rewrites.
TEST_F(Schema40a64Test, Etape45FusionneLesDoublonsEtRecalculeLeStock) {
  migrer(44);
  // Purchase price 2 and selling price 5 are fixed, so the expected totals are twice and five
  // times the quantity. The status is a QVariant so that both the number 0 and the text "0" can be
  // stored, and a null idm becomes an SQL NULL.
  auto produit = [&](const char* bc, const char* idm, const char* suc, const QVariant& status, double qte,
                     const char* nature = "Produit") {
    conn.execute(
        QStringLiteral("INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, status, nature) "
                       "VALUES ('P', ?, 2, 5, ?, ?, ?, ?, ?)"),
        {QString::fromUtf8(bc), qte, idm ? QVariant(QString::fromUtf8(idm)) : QVariant(),
         QString::fromUtf8(suc), status, QString::fromUtf8(nature)});
  };
  // The key is written to both num and iu, or left NULL in both. Balances need it, because step 45
  // recognises and rewrites those two columns together.
  auto mouvement = [&](const char* bc, const char* operation, double qte, const char* status = "0",
                       const char* num = nullptr) {
    semis(conn).execute(
        QStringLiteral("INSERT INTO entre_sorties (barcode, operation, qte, status, idm, id_suc, num, iu) "
                       "VALUES (?, ?, ?, ?, 'F1', 'S1', ?, ?)"),
        {QString::fromUtf8(bc), QString::fromUtf8(operation), qte, QString::fromUtf8(status),
         num ? QVariant(QString::fromUtf8(num)) : QVariant(),
         num ? QVariant(QString::fromUtf8(num)) : QVariant()});
  };
  // The parameters cover the reasons for which a sale does or does not reduce the stock: deleted
  // status, sale without stock, and the nature of the line.
  auto vente = [&](const char* bc, double qte, const char* status, const char* sansStock = nullptr,
                   const char* nature = "Produit") {
    semis(conn).execute(
        QStringLiteral("INSERT INTO ventes (barcode, qte, status, idm, id_suc, nature, vendre_sans_stock) "
                       "VALUES (?, ?, ?, 'F1', 'S1', ?, ?)"),
        {QString::fromUtf8(bc), qte, QString::fromUtf8(status), QString::fromUtf8(nature),
         sansStock ? QVariant(QString::fromUtf8(sansStock)) : QVariant()});
  };
  produit("A", "F1", "S1", 0, 1);                    // id 1 stays
  produit("A", "F1", "S1", QStringLiteral("0"), 1);  // id 2: duplicate of 1 (status as text)
  produit("A", "F1", "S1", 1, 1);                    // id 3: another status, stays
  produit("A", nullptr, "S1", 0, 1);                 // id 4: no firm, never deleted
  produit("A", nullptr, "S1", 0, 1);                 // id 5: idem
  produit("B", "F1", "S1", 0, 42);                   // no live movement: keeps 42
  produit("C", "F1", "S1", 0, 0, "Service");         // services are left alone
  mouvement("A", "Report initial", 10, "0", "REPINIT_A_S1");
  mouvement("A", "Report initial", 10, "0", "REPINIT_A_S1");      // duplicate balance
  mouvement("A", "Report initial", 4, "0", "REPINITAJUST_A_S1");  // "_" matches "A": same group
  mouvement("A", "Entree", 5);
  mouvement("A", "Sortie", 2);
  mouvement("A", "Perdu", 1);
  mouvement("A", "Entree", 100, "1");  // deleted movement
  mouvement("A", "Cadeau", 7);         // unknown operation counts 0
  mouvement("B", "Entree", 3, "1");
  mouvement("D", "Report initial", 6, "0", "REPINIT_ancien");     // key made canonical
  mouvement("E", "Report initial", 6, "0", "REPINITAJUST_E_S1");  // adjusting key kept
  vente("A", 3, "0");
  vente("A", 1, "5");
  vente("A", 50, "1");         // deleted line
  vente("A", 20, "0", "oui");  // sold without stock
  vente("A", 9, "0", nullptr, "Service");
  CaptureJournal j;
  // Lowered explicitly so that finding the flag raised at the end can be attributed to step 45
  // alone.
  PreferencesStore::instance().setBool(QStringLiteral("stock_rebase_requis"), false);
  etape(45);
  // The duplicate product is id 2. The two balances are the second REPINIT_A_S1 and the adjusting
  // one of 4: the three balances of A form one group, of which the first row, worth 10, stays.
  EXPECT_TRUE(j.contient(
      QStringLiteral("MigrationV45 : 1 fiche(s) en double, 2 baseline(s) en double supprimée(s)")));
  // Only id 2 is gone. Products without a firm are kept even when they look identical, since there
  // is no firm to compare them on.
  EXPECT_EQ(colonne(QStringLiteral("SELECT id FROM produits ORDER BY id")),
            (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                         QStringLiteral("6"), QStringLiteral("7")}));
  // 10 + 5 - 2 - 1 live movements, minus 3 + 1 counted sales.
  EXPECT_EQ(
      colonne(QStringLiteral(
          "SELECT qte || '/' || tot_pa || '/' || tot_pv FROM produits WHERE id IN (1, 3, 6) ORDER BY id")),
      (QStringList{QStringLiteral("8.0/16.0/40.0"), QStringLiteral("8.0/16.0/40.0"),
                   QStringLiteral("42.0/84.0/210.0")}));
  // The balance of D receives the canonical key built from its barcode and branch, in num and in
  // iu. The one of E already names its barcode and branch under the adjusting prefix and is left
  // unchanged.
  EXPECT_EQ(
      colonne(QStringLiteral("SELECT barcode || ':' || num || ':' || iu FROM entre_sorties WHERE operation = "
                             "'Report initial' ORDER BY id")),
      (QStringList{QStringLiteral("A:REPINIT_A_S1:REPINIT_A_S1"),
                   QStringLiteral("D:REPINIT_D_S1:REPINIT_D_S1"),
                   QStringLiteral("E:REPINITAJUST_E_S1:REPINITAJUST_E_S1")}));
  EXPECT_TRUE(PreferencesStore::instance().getBool(QStringLiteral("stock_rebase_requis")).value_or(false));
}

// Runs step 47 twice, with rows in three states, to show that it fills what is missing and
// respects what is already there.
TEST_F(Schema40a64Test, Etape47IdentifieLesLignesInventaire) {
  migrer(46);
  conn.execute(QStringLiteral(
      "INSERT INTO inventaire_lignes (code, barcode) VALUES ('INV1', '111'), ('INV1', '222')"));
  etape(47);
  // Simulates a line identified and sent between the two runs; neither value may be overwritten by
  // the second.
  conn.execute(QStringLiteral("UPDATE inventaire_lignes SET iu = 'X9', etat = 'ok' WHERE barcode = '222'"));
  // The NULLs are written explicitly because leaving the columns out would let their defaults
  // apply, and the case of a truly NULL value would not be covered.
  conn.execute(QStringLiteral(
      "INSERT INTO inventaire_lignes (code, barcode, iu, etat) VALUES ('INV2', '333', NULL, NULL)"));
  etape(47);
  // The identity is built as code, underscore, barcode: INV1 and 111 give "INV1_111". It comes
  // from the content of the line and not from its row id.
  EXPECT_EQ(
      colonne(QStringLiteral("SELECT iu || '/' || etat FROM inventaire_lignes ORDER BY id")),
      (QStringList{QStringLiteral("INV1_111/no"), QStringLiteral("X9/ok"), QStringLiteral("INV2_333/no")}));
  EXPECT_EQ(indexReel40a64(conn, QStringLiteral("idx_invl_sync")),
            QStringLiteral("inventaire_lignes idm,id_suc,etat"));
}

// Merges categories that share a name within a firm, then checks that products and sales referring
// to a removed row now point to the one kept.
TEST_F(Schema40a64Test, Etape48FusionneLesCategoriesEnDouble) {
  migrer(47);
  // Returns the new row id, because products may refer to a category either by this local id or by
  // its server id, and both forms are used below.
  auto categorie = [&](const char* nom, const char* idm, const QVariant& enligne,
                       const QVariant& iu = QString()) {
    return conn.rawInsert(
        QStringLiteral("INSERT INTO categories (categorie, idm, id_enligne, iu) VALUES (?, ?, ?, ?)"),
        {QString::fromUtf8(nom), QString::fromUtf8(idm), enligne, iu});
  };
  // The oldest row survives although it has no server id. It inherits 12 from the first duplicate
  // that has one, and the same value becomes its iu; the 15 of the third row is dropped.
  const qint64 vieille = categorie("Boissons", "F1", QVariant());
  const qint64 deux = categorie("Boissons", "F1", QStringLiteral("12"));
  const qint64 trois = categorie("Boissons", "F1", QStringLiteral("15"));
  // Neither of these two has a server id, so the survivor keeps an empty one and references to the
  // other must fall back on its local id.
  const qint64 savon = categorie("Savon", "F1", QVariant());
  const qint64 savon2 = categorie("Savon", "F1", QVariant());
  categorie("Savon", "F2", QVariant());                                    // another firm: not a duplicate
  categorie("Autre", "F1", QStringLiteral("30"), QStringLiteral("LEG7"));  // takes its server id as iu
  auto lignes = [&](const char* table, const QString& idCategorie) {
    conn.execute(QStringLiteral("INSERT INTO ") + QString::fromUtf8(table) +
                     QStringLiteral(" (idm, id_categorie) VALUES ('F1', ?)"),
                 {idCategorie});
  };
  // Each table gets the server id of a removed row, the local ids of both removed drinks
  // categories, and the local id of the second soap row. The first three must become 12, the last
  // the local id of the first soap row.
  for (const char* t : {"produits", "ventes"}) {
    lignes(t, QStringLiteral("15"));
    lignes(t, QString::number(deux));
    lignes(t, QString::number(trois));
    lignes(t, QString::number(savon2));
  }
  conn.execute(QStringLiteral(
      "INSERT INTO produits (idm, id_categorie) VALUES ('F2', '15')"));  // other firm untouched
  CaptureJournal j;
  etape(48);
  EXPECT_TRUE(j.contient(QStringLiteral("🧹 V48 : 3 categorie(s) en double supprimee(s)")));
  // Ids 6 and 7 are written out in full, which assumes the table was empty before the seven
  // insertions above.
  EXPECT_EQ(colonne(QStringLiteral(
                "SELECT id || ':' || categorie || ':' || idm || ':' || COALESCE(id_enligne, '') || ':' "
                "|| COALESCE(iu, '') FROM categories ORDER BY id")),
            (QStringList{QString::number(vieille) + QStringLiteral(":Boissons:F1:12:12"),
                         QString::number(savon) + QStringLiteral(":Savon:F1::"),
                         QStringLiteral("6:Savon:F2::"), QStringLiteral("7:Autre:F1:30:30")}));
  const QStringList attendu{QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("12"),
                            QString::number(savon)};
  EXPECT_EQ(colonne(QStringLiteral("SELECT id_categorie FROM produits WHERE idm = 'F1' ORDER BY id")),
            attendu);
  EXPECT_EQ(colonne(QStringLiteral("SELECT id_categorie FROM ventes ORDER BY id")), attendu);
  // Firm F2 also uses the value 15, but the merge happened in F1: references are rewritten firm by
  // firm, or this product would end up in the wrong category.
  EXPECT_EQ(texte(QStringLiteral("SELECT id_categorie FROM produits WHERE idm = 'F2'")),
            QStringLiteral("15"));
  EXPECT_EQ(indexReel40a64(conn, QStringLiteral("idx_p_categorie")),
            QStringLiteral("produits idm,id_categorie"));
}

// With a single category there is no group to merge, so the snapshots on both sides of the step
// have to match.
TEST_F(Schema40a64Test, Etape48SansDoublonNeToucheQueLesColonnes) {
  migrer(47);
  conn.execute(QStringLiteral(
      "INSERT INTO categories (categorie, idm, id_enligne, iu) VALUES ('A', 'F1', '30', 'LEG1')"));
  const QStringList avant = outils_schema::instantane(conn);
  etape(48);
  const QString d = outils_schema::differences(avant, outils_schema::instantane(conn));
  EXPECT_TRUE(d.isEmpty()) << qPrintable(d);
  // The index named here must not be present after the step when there was nothing to merge.
  EXPECT_FALSE(existe(QStringLiteral("index"), QStringLiteral("idx_v_categorie")));
}

// The correction itself is supplied by the stock service through a hook, so the step is run first
// without it and then with it.
TEST_F(Schema40a64Test, Etape49RemetAZeroLesReportsNegatifsFautifs) {
  migrer(48);
  conn.execute(QStringLiteral(
      "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, status, nature) VALUES "
      "('P', 'N1', 1, 2, -5, 'F1', 'S1', 0, 'Produit'), ('Q', 'N2', 1, 2, 4, 'F2', 'S1', 0, 'Produit')"));
  // A balance that carried 3 but was written as -5; another firm's healthy balance.
  semis(conn).execute(QStringLiteral(
      "INSERT INTO entre_sorties (barcode, operation, qte, new_qte, status, idm, id_suc, num) VALUES "
      "('N1', 'Report initial', -5, 3, '0', 'F1', 'S1', 'REPINIT_N1_S1'), ('N1', 'Entree', 2, NULL, '0', "
      "'F1', 'S1', 'E1'), "
      "('N2', 'Report initial', 4, 4, '0', 'F2', 'S1', 'REPINIT_N2_S1')"));
  // Without the engine's repair the step leaves the rows for it.
  etape(49);
  EXPECT_EQ(texte(QStringLiteral("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Report initial'")),
            QStringLiteral("2"));

  // Registers the stock service's repair with the schema step; from here on step 49 has something
  // to call.
  StockService::raccorderAuSchema();
  CaptureJournal j;
  etape(49);
  // Clears the hook, which is not held by the test object and would otherwise still be set for the
  // tests that follow in the same process.
  setReparationReportsNegatifs(nullptr);
  EXPECT_TRUE(j.contient(QStringLiteral("🧹 V49 : 1 report(s) negatif(s) corrige(s)")));
  EXPECT_EQ(texte(QStringLiteral(
                "SELECT COUNT(*) FROM entre_sorties WHERE barcode = 'N1' AND operation = 'Report initial'")),
            QStringLiteral("0"));
  // Once the faulty balance is removed, the entry of 2 is all that is left for N1, so the quantity
  // goes from -5 to 2. The 3 held in new_qte is not added back. N2, whose balance is positive,
  // keeps its 4.
  EXPECT_EQ(texte(QStringLiteral("SELECT qte FROM produits WHERE barcode = 'N1'")), QStringLiteral("2"));
  EXPECT_EQ(texte(QStringLiteral("SELECT qte FROM produits WHERE barcode = 'N2'")), QStringLiteral("4"));

  CaptureJournal rien;
  etape(49);
  EXPECT_FALSE(rien.contient(QStringLiteral("V49")));
}

// Gives nine rows in nine situations to step 52 and reads back the identity and state of each.
TEST_F(Schema40a64Test, Etape52DonneUneIdentiteUniqueAuxLignesDePoints) {
  migrer(51);
  conn.execute(QStringLiteral(
      "INSERT INTO gestion_fidelite (client, idm, iu, etat) VALUES ('a', 'F1', 'no', NULL), ('b', 'F1', '', "
      "''), "
      "('c', 'F1', NULL, 'ok'), ('d', 'F1', 'D1', 'ok'), ('e', 'F1', 'D1', 'ok'), ('f', 'F2', 'D1', 'ok'), "
      "('g', 'F1', 'G1', 'ok'), ('h', 'F1', 'null', 'ok'), ('i', 'F1', '0', 'ok')"));
  etape(52);
  // A new identity is FID_, the old value or X if there was none, then the row id. The texts 'no',
  // 'null' and '0' count as missing identities. Rows 4 and 5 share D1 in firm F1 and are both
  // renamed, while row 6 keeps D1 because it is alone in F2. An empty or NULL state becomes 'no',
  // and 'ok' is preserved.
  EXPECT_EQ(
      colonne(QStringLiteral("SELECT iu || '/' || etat FROM gestion_fidelite ORDER BY id")),
      (QStringList{QStringLiteral("FID_no_1/no"), QStringLiteral("FID_X_2/no"), QStringLiteral("FID_X_3/ok"),
                   QStringLiteral("FID_D1_4/ok"), QStringLiteral("FID_D1_5/ok"), QStringLiteral("D1/ok"),
                   QStringLiteral("G1/ok"), QStringLiteral("FID_null_8/ok"), QStringLiteral("FID_0_9/ok")}));
  EXPECT_EQ(indexReel40a64(conn, QStringLiteral("idx_gestion_fidelite_iu")),
            QStringLiteral("gestion_fidelite idm,iu"));

  // Without the ledger, steps 52 and 54 change nothing.
  semis(conn).execute(QStringLiteral("DROP TABLE gestion_fidelite"));
  // Taken after the drop, so the comparison concerns the steps alone; they must neither fail nor
  // recreate the table.
  const QStringList avant = outils_schema::instantane(conn);
  etape(52);
  etape(54);
  const QString d = outils_schema::differences(avant, outils_schema::instantane(conn));
  EXPECT_TRUE(d.isEmpty()) << qPrintable(d);
}

// Verifies that an action which cannot be done in steps 57 to 59 is logged and skipped without
// costing the others, and that the new tables have working defaults and unique keys.
TEST_F(Schema40a64Test, Etapes57a59GardentChaqueAction) {
  migrer(56);
  // Step 57 adds columns to this table as well as creating the treasury ones, so its absence must
  // block the former and not the latter.
  semis(conn).execute(QStringLiteral("DROP TABLE caisse_change"));
  // Inserted while the base is at 56, before point_acheteur exists. Step 58 adds the column and
  // carries the existing 5 points over to it.
  conn.execute(QStringLiteral("INSERT INTO produits (barcode, point) VALUES ('A', 5)"));
  CaptureJournal j;
  for (int v = 57; v <= 59; ++v) etape(v);
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table caisse_change absente : ajout de compte_iu ignoré")));
  EXPECT_TRUE(existe(QStringLiteral("table"), QStringLiteral("mouvements_tresorerie")));
  EXPECT_EQ(texte(QStringLiteral("SELECT point_acheteur FROM produits WHERE barcode = 'A'")),
            QStringLiteral("5"));
  // Here the buyer's points are already set to 3 and differ from point. Replaying step 58 must
  // keep the 3 rather than copy the 5 again.
  conn.execute(QStringLiteral("INSERT INTO produits (barcode, point, point_acheteur) VALUES ('B', 5, 3)"));
  etape(58);
  EXPECT_EQ(texte(QStringLiteral("SELECT point_acheteur FROM produits WHERE barcode = 'B'")),
            QStringLiteral("3"));

  conn.execute(QStringLiteral("INSERT INTO comptes_tresorerie (iu, nom) VALUES ('C1', 'Coffre')"));
  // The four defaults are joined into one text; the last part is 1 when the timestamp was filled
  // in by SQLite.
  EXPECT_EQ(texte(QStringLiteral("SELECT status || '/' || etat || '/' || id_enligne || '/' || (sys IS NOT "
                                 "NULL) FROM comptes_tresorerie")),
            QStringLiteral("0/no/0/1"));
  conn.execute(QStringLiteral("INSERT INTO licences_rc (iu) VALUES ('L1')"));
  EXPECT_EQ(texte(QStringLiteral("SELECT devise FROM licences_rc")), QStringLiteral("USD"));
  conn.execute(QStringLiteral("INSERT INTO mouvements_tresorerie (idm, iu) VALUES ('F1', 'M1')"));
  // The second insertion repeats firm F1 and identity M1, which the unique index idx_mt_iu
  // refuses.
  EXPECT_THROW(
      conn.execute(QStringLiteral("INSERT INTO mouvements_tresorerie (idm, iu) VALUES ('F1', 'M1')")),
      std::exception);

  // A unique index that duplicates prevent is logged and the table stays without it.
  semis(conn).execute(QStringLiteral("DROP INDEX idx_lrc_iu"));
  // Both rows have the same firm and identity. They can be inserted only because the unique index
  // was dropped just before, and they are what prevents step 59 from creating it again.
  conn.execute(QStringLiteral("INSERT INTO licences_rc (idm, iu) VALUES ('F1', 'L2'), ('F1', 'L2')"));
  CaptureJournal k;
  etape(59);
  EXPECT_TRUE(k.contient(QStringLiteral("ℹ️ Migration LICENCE RC (V59) — étape ignorée : ")));
  EXPECT_FALSE(existe(QStringLiteral("index"), QStringLiteral("idx_lrc_iu")));
  EXPECT_TRUE(existe(QStringLiteral("index"), QStringLiteral("idx_crc_solde")));
}

// Looks at step 60 on a base that already holds sales, expenses and one setting.
TEST_F(Schema40a64Test, Etape60DateLesLignesExistantesEtGardeLesReglages) {
  migrer(59);
  // The three rows cover a usable date, a NULL and an empty text.
  semis(conn).execute(
      QStringLiteral("INSERT INTO ventes (date_operation) VALUES ('2024-03-01'), (NULL), ('')"));
  conn.execute(QStringLiteral("INSERT INTO depenses (date_operation) VALUES ('2024-02-29')"));
  // Written before the step runs, to stand for a value chosen by the user. A new base gets 6, so
  // reading 4 afterwards shows that the step inserts its defaults without replacing an existing
  // key.
  conn.execute(QStringLiteral("INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES ('jc_heure', '4')"));
  etape(60);
  // A row without a date is left without a day instead of receiving the current one, which would
  // attach old sales to the wrong day.
  EXPECT_EQ(colonne(QStringLiteral("SELECT journee FROM ventes ORDER BY id")),
            (QStringList{QStringLiteral("2024-03-01"), QString(), QString()}));
  EXPECT_EQ(texte(QStringLiteral("SELECT journee FROM depenses")), QStringLiteral("2024-02-29"));
  EXPECT_EQ(texte(QStringLiteral("SELECT valeur FROM _meruva_meta WHERE cle = 'jc_heure'")),
            QStringLiteral("4"));
  EXPECT_EQ(texte(QStringLiteral("SELECT valeur FROM _meruva_meta WHERE cle = 'jc_actif'")),
            QStringLiteral("non"));
}

// The hotel table is handled in the same step as four others; when it is absent the step notes it
// and still adds the column to those.
TEST_F(Schema40a64Test, Etape62SansTableHotelCompleteLesAutres) {
  migrer(61);
  semis(conn).execute(QStringLiteral("DROP TABLE IF EXISTS hotel_paiements"));
  CaptureJournal j;
  etape(62);
  EXPECT_TRUE(
      j.contient(QStringLiteral("ℹ️ Table hotel_paiements absente : ajout de num_bordereau ignoré")));
  for (const char* t : {"ventes", "depenses", "caisse_change", "gestion_fidelite"})
    EXPECT_EQ(colonneDe(QString::fromUtf8(t), QStringLiteral("num_bordereau")),
              QStringLiteral("num_bordereau|TEXT|0|''"))
        << t;
}

// An existing base gets one entry per number of a branch, its lines' statuses aside, and the index of
// those numbers; the step replayed finds nothing to add or remove.
TEST_F(Schema40a64Test, Etape75NumeroteLesFacturesExistantes) {
  // Stops just before step 75 so that the invoices are already in the base when it runs.
  migrer(74);
  // Seven rows, three expected entries. The two F-1 of S1 differ by status and count once; F-1 of
  // S2 and LB7 count separately. An empty number, a NULL number and a row without a firm give no
  // entry.
  for (const char* valeurs :
       {"'F-1', 'M1', 'S1', '0'", "'F-1', 'M1', 'S1', '1'", "'F-1', 'M1', 'S2', '0'",
        "'LB7', 'M1', 'S1', '6'", "'', 'M1', 'S1', '0'", "NULL, 'M1', 'S1', '0'", "'F-2', NULL, 'S1', '0'"})
    semis(conn).execute(QStringLiteral("INSERT INTO ventes (facture, idm, id_suc, status) VALUES (%1)")
                            .arg(QString::fromLatin1(valeurs)));
  migrer();
  // Joins each entry to the search index by row id and shows the number from both sides.
  // "M1/S1/F-1/F-1" therefore proves that the two tables hold the same number under the same id.
  const QString entrees = QStringLiteral(
      "SELECT n.idm || '/' || n.id_suc || '/' || n.facture || '/' || r.facture FROM _meruva_numeros_factures "
      "n "
      "JOIN factures_recherche r ON r.rowid = n.id ORDER BY n.idm, n.id_suc, n.facture");
  const QStringList attendues = {QStringLiteral("M1/S1/F-1/F-1"), QStringLiteral("M1/S1/LB7/LB7"),
                                 QStringLiteral("M1/S2/F-1/F-1")};
  EXPECT_EQ(colonne(entrees), attendues);
  // Counted separately because the join above would not show a row of the index that has no
  // matching entry.
  EXPECT_EQ(texte(QStringLiteral("SELECT COUNT(*) FROM factures_recherche")), QStringLiteral("3"));
  // The search is in lower case and finds LB7, so the index ignores case. The inner double quotes
  // make it a phrase for the full-text syntax.
  EXPECT_EQ(
      colonne(QStringLiteral("SELECT n.facture FROM factures_recherche r JOIN _meruva_numeros_factures n "
                             "ON n.id = r.rowid WHERE factures_recherche MATCH '\"lb7\"'")),
      QStringList{QStringLiteral("LB7")});
  // Called directly because the etape() helper knows versions 40 to 64 and would ignore 75.
  etapeSeule(MigrationV75(), conn, PreferencesStore::instance());
  EXPECT_EQ(colonne(entrees), attendues);
  EXPECT_EQ(texte(QStringLiteral("SELECT COUNT(*) FROM factures_recherche")), QStringLiteral("3"));
}

// The stock repair is shared by steps 39 and 40 and protected by a marker kept for the life of the
// process, not in the base.
TEST_F(Schema40a64Test, Etape40RejoueLaReparationDeLEtape39UneSeuleFoisParLancement) {
  // Another test in the same process may already have set the marker; clearing it lets step 39 do
  // its repair here and set it afresh.
  MigrationV39::oublierReparationEffectuee();
  migrer(39);
  CaptureJournal j;
  etape(40);
  EXPECT_TRUE(j.contient(
      QStringLiteral("ℹ️ Réparation stock déjà effectuée dans ce lancement — ignorée")));
  // A database that reached step 39 under an earlier run is repaired again.
  MigrationV39::oublierReparationEffectuee();
  CaptureJournal k;
  etape(40);
  EXPECT_FALSE(k.contient(QStringLiteral("déjà effectuée")));
}

}  // namespace
