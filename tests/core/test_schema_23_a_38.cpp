/*
 * Runs the schema steps against real SQLite files and compares rows, columns, indexes and log
 * lines with exact expected text. Tests usually migrate to a chosen version, insert old-style
 * data, start a log capture and then migrate further, so the captured lines come from the later
 * steps alone. Two paths lead to the steps: the migration service, which records a version in the
 * base, and direct calls to upgrade, which can repeat a step already applied. Preferences, the
 * test clock and the repair memory of step 39 live outside the connection, so the tests must set
 * or reset them as well as the database.
 */
#include <QDateTime>
#include <QRegularExpression>

#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/schema/etape_39.h"
#include "core/schema/etape_schema.h"
#include "core/schema/etapes.h"
#include "core/schema/etapes_26_a_29.h"
#include "outils_schema.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace schema2338 {

// Each test gets its own schema.db, empty until it calls migrer or executer, and preferences that
// fix firm 7, id_suc 3 and the year 2024-2025. Expected values further down, such as the "7|3" in
// the inscriptions, come from these settings.
class Schema2338Test : public TestDonnees {
 protected:
  // The base SetUp runs first, before dossier() is used for the database path. The repair memory
  // of step 39 is static and outlives a test, so it is cleared here and again in TearDown;
  // otherwise a repair done in one test could count as done in the next.
  void SetUp() override {
    TestDonnees::SetUp();
    MigrationV39::oublierReparationEffectuee();
    conn.ouvrir(dossier() + QStringLiteral("/schema.db"));
    reglerPreferences({"idm=7", "idsuc=3", "annee=2024-2025"});
  }
  void TearDown() override {
    conn.fermer();
    MigrationV39::oublierReparationEffectuee();
    TestDonnees::TearDown();
  }
  // The list of steps starts at 1 on every call, and successive calls continue from the version
  // the base has reached. That is what lets a test insert data between migrer(25) and migrer(27)
  // and have only steps 26 and 27 act on it.
  void migrer(int jusqua) { MigrationService(outils_schema::etapesEntre(1, jusqua)).migrate(conn); }
  // Calls upgrade directly, without the migration service, so steps can run on a base that lacks
  // the earlier tables or has already passed them. Both ends of the range are included.
  void executer(int de, int a) {
    for (const auto& e : outils_schema::etapesEntre(de, a)) e->upgrade(conn, PreferencesStore::instance());
  }
  // Returns the first column of the first row. The "<aucune ligne>" marker keeps a query without
  // rows from looking like one that returned an empty value.
  QString texte(const QString& sql, const QVariantList& args = {}) {
    const Rows r = conn.rawQuery(sql, args);
    return r.isEmpty() ? QStringLiteral("<aucune ligne>") : outils_schema::valeurTexte(r.first().first());
  }
  // Joins the first column of all rows with spaces, so a query must concatenate its columns in SQL
  // and give an ORDER BY when order matters. No rows gives an empty string. The std::string result
  // keeps failure messages readable.
  std::string liste(const QString& sql) {
    QStringList out;
    for (const Row& r : conn.rawQuery(sql)) out << outils_schema::valeurTexte(r.first());
    return out.join(QLatin1Char(' ')).toStdString();
  }
  // Each string is one execute call and may insert several rows. The text is decoded as UTF-8
  // because the data holds accented names.
  void sql(std::initializer_list<const char*> instructions) {
    for (const char* i : instructions) conn.execute(QString::fromUtf8(i));
  }
  // A school firm with a register, fee payments and attendance, and stock to switch over.
  void donneesEcole() {
    // Each row stands for one rule. M3 has status 1 and M4 belongs to firm 8, so neither may be
    // enrolled. M2 has a fee of 'abc' and an entry year of 'no'. M9 pays three times under two
    // classes, and the M8 payment has status 1. The attendance dates sit on both sides of the 1
    // August boundary, with the year missing as NULL, 'no', 'null' or an empty string.
    sql(
        {"INSERT INTO anneescolaire (code, nom, idm) VALUES ('AS23', '2023-2024', '7'), ('AS24', "
         "'2024-2025', '7'), "
         "('X', 'Année sans chiffres', '7')",
         "INSERT INTO apprenants (code, nom, postnom, prenom, sexe, classe, section, optiona, annee_entree, "
         "tot_frais, "
         "paye, idm, status) VALUES "
         "('M1', 'Kabila', '', 'Joseph', 'M', '1A', 'Sc', 'Bio', 'AS24', 150.5, 50, '7', 0), "
         "('M2', 'Tshala', 'Mwana', 'Marie', 'F', '2B', 'Lit', 'no', 'no', 'abc', '20', '7', 0), "
         "('M3', 'Supprime', 'no', 'no', 'M', '1A', 'Sc', 'no', 'no', 0, 0, '7', 1), "
         "('M4', 'Autre', 'no', 'no', 'M', '1A', 'Sc', 'no', 'no', 0, 0, '8', 0)",
         "INSERT INTO ventes (barcode, operation, print_rired, tableid, client, pv, nature, status, idm) "
         "VALUES "
         "('M1', '2024-2025', '1A', 'Sc', 'Kabila J', 99, 'PAIEMENT FRAIS', '0', '7'), "
         "('M9', '2023-2024', '3C', 'Sc', 'Ilunga', 10, 'PAIEMENT FRAIS', '0', '7'), "
         "('M9', '2023-2024', '3C', 'Sc', 'Ilunga', 15, 'PAIEMENT FRAIS', '0', '7'), "
         "('M9', '2023-2024', '4C', 'Sc', 'Ilunga', 30, 'PAIEMENT FRAIS', '0', '7'), "
         "('M8', '2023-2024', '3C', 'Sc', 'Annule', 30, 'PAIEMENT FRAIS', '1', '7')",
         "INSERT INTO presences_ecole (matricule, nom_complet, classe, section, optiona, annee_scolaire, "
         "date_presence, idm, status) VALUES "
         "('M1', 'Kabila', '1A', 'Sc', 'Bio', NULL, '2024-10-01', '7', '0'), "
         "('M5', 'Mbuyi', '5E', 'Sc', 'no', NULL, '2023-08-01', '7', '0'), "
         "('M5', 'Mbuyi', '5E', 'Sc', 'no', 'no', '2024-07-31', '7', '0'), "
         "('M6', 'Kasongo', '6E', 'Sc', 'no', 'null', '2023-07-31', '7', '0'), "
         "('M7', 'Lukusa', '6E', 'Sc', 'no', 'Ancienne', '2022-01-01', '7', '0'), "
         "('M6', 'Kasongo', '6E', 'Sc', 'no', '', '2024-08-01', '7', '0')"});
  }

 public:
  // Public because the case lambdas below reach it through a Schema2338Test reference. A test body
  // is a derived class, and protected access from there works only through the derived type.
  ConnexionSqlite conn;
};

TEST_F(Schema2338Test, AnneeScolaireDesPresencesEtReconstitutionDesInscriptions) {
  migrer(25);
  donneesEcole();
  // The clock must be fixed before step 27, since the enrolment date, the creation time and the iu
  // numbers are all checked against this reading.
  horloge::fixer(QDateTime(QDate(2024, 11, 5), QTime(9, 30, 15, 250)));
  CaptureJournal j;
  migrer(27);

  // Years by date range from August to July, then the current year for the rest.
  EXPECT_EQ(liste(QStringLiteral("SELECT matricule || ':' || date_presence || ':' || annee_scolaire FROM "
                                 "presences_ecole ORDER BY id")),
            "M1:2024-10-01:2024-2025 M5:2023-08-01:2023-2024 M5:2024-07-31:2023-2024 M6:2023-07-31:2024-2025 "
            "M7:2022-01-01:Ancienne M6:2024-08-01:2024-2025");

  // Two come from the register (M1, M2), one from the sales (M9) and three from attendance (M5,
  // M6, M7). A pupil found in an earlier source is not added again for the same year.
  EXPECT_TRUE(j.contient(QStringLiteral("✅ inscriptions_ecole : 6 inscription(s) reconstituée(s)")));
  // M1 keeps the 50 paid in the register; the sale of 99 is not added. M1 entered in AS24, the
  // current year, hence "nouveau", while M2 with 'no' is a "reinscription" and its 'abc' fee
  // becomes 0.0. For M9 the two 3C payments add up to 10 + 15 = 25, and the 4C payment of 30 gives
  // neither a second row nor a higher amount.
  EXPECT_EQ(liste(QStringLiteral(
                "SELECT matricule || '|' || annee_scolaire || '|' || ifnull(annee_code, '-') || '|' || "
                "nom_complet || '|' || sexe || '|' || classe || '|' || section || '|' || optiona || '|' "
                "|| type_inscription || '|' || frais_total || '|' || montant_paye || '|' || source "
                "FROM inscriptions_ecole ORDER BY id")),
            "M1|2024-2025|AS24|Kabila Joseph|M|1A|Sc|Bio|nouveau|150.5|50.0|backfill_apprenants "
            "M2|2024-2025|AS24|Tshala Mwana Marie|F|2B|Lit|no|reinscription|0.0|20.0|backfill_apprenants "
            "M9|2023-2024|AS23|Ilunga||3C|Sc||reinscription|0.0|25.0|backfill_ventes "
            "M5|2023-2024|AS23|Mbuyi||5E|Sc|no|reinscription|0.0|0.0|backfill_presences "
            "M6|2024-2025|AS24|Kasongo||6E|Sc|no|reinscription|0.0|0.0|backfill_presences "
            "M7|Ancienne||Lukusa||6E|Sc|no|reinscription|0.0|0.0|backfill_presences");
  // DISTINCT must leave a single line, which proves that all six rows share these values. A NULL
  // in one column would turn the whole concatenation into NULL, so the check also shows that
  // observation and user are empty strings.
  EXPECT_EQ(liste(QStringLiteral(
                "SELECT DISTINCT statut || '|' || date_inscription || '|' || date_creation || '|' || "
                "idm || '|' || id_suc || '|' || status || '|' || etat || '|' || id_enligne || '|' || "
                "observation || '|' || user FROM inscriptions_ecole")),
            "inscrit|2024-11-05|2024-11-05T09:30:15.250|7|3|0|no|0||");

  // "INS" + the clock in microseconds + the rank, with the random tail of row identifiers.
  const qint64 base = QDateTime(QDate(2024, 11, 5), QTime(9, 30, 15, 250)).toMSecsSinceEpoch() * 1000;
  const Rows iu = conn.rawQuery(QStringLiteral("SELECT iu FROM inscriptions_ecole ORDER BY id"));
  static const QRegularExpression forme(QStringLiteral("^INS(\\d+)[A-Z0-9]{4}$"));
  // Read in id order, the six numbers must be base, base + 1, up to base + 5: rows written at one
  // clock reading still get different identifiers.
  for (int i = 0; i < iu.size(); ++i) {
    const auto m = forme.match(iu[i].value("iu").toString());
    ASSERT_TRUE(m.hasMatch()) << iu[i].value("iu").toString().toStdString();
    EXPECT_EQ(m.captured(1).toLongLong(), base + i);
  }
  // A second rebuild at the same clock reading never hands out a number again.
  semis(conn).execute(QStringLiteral("DELETE FROM inscriptions_ecole"));
  // Called directly because the base is already at version 27. The first run used base to base +
  // 5, so this one must start at base + 6 even though the table was emptied.
  MigrationV27::_backfill(conn, PreferencesStore::instance());
  const auto premier =
      forme.match(texte(QStringLiteral("SELECT iu FROM inscriptions_ecole ORDER BY id LIMIT 1")));
  ASSERT_TRUE(premier.hasMatch());
  EXPECT_EQ(premier.captured(1).toLongLong(), base + 6);
}

TEST_F(Schema2338Test, ReconstitutionDesInscriptionsSeulementQuandElleDoitAvoirLieu) {
  // One situation for step 27: preparer alters the base or the preferences just before the step,
  // and the other fields give the expected outcome. By default no failure line is logged and the
  // table has four indexes.
  struct Cas {
    const char* nom;
    std::function<void(Schema2338Test&)> preparer;
    const char* lignes;  // rows of inscriptions_ecole afterwards
    bool ligneEchec = false;
    const char* index = "4";
  };
  const QList<Cas> cas = {
      {"sans firme", [](Schema2338Test& t) { PreferencesStore::instance().remove(QStringLiteral("idm")); },
       "0"},
      {"table déjà remplie",
       [](Schema2338Test& t) {
         // This older table has only three columns. The existing row must stay alone and no index
         // is expected, hence "0" in the last field.
         creerTableSchema(t.conn,
                          QStringLiteral("(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT, matricule TEXT)"),
                          QStringLiteral("inscriptions_ecole"));
         semis(t.conn).execute(
             QStringLiteral("INSERT INTO inscriptions_ecole (iu, matricule) VALUES ('X', 'M0')"));
       },
       "1", false, "0"},
      {"année courante absente: pas de registre",
       [](Schema2338Test& t) {
         // The value "annee" stands for no chosen year. Five rows are still expected, so the
         // rebuild does not stop altogether.
         PreferencesStore::instance().setString(QStringLiteral("annee"), QStringLiteral("annee"));
       },
       "5"},
      {"registre illisible",
       [](Schema2338Test& t) {
         // Without this column the register cannot be read. The step must then log the failure and
         // leave no row, not even from sales or attendance, while the table and its four indexes
         // remain.
         semis(t.conn).execute(QStringLiteral("ALTER TABLE apprenants DROP COLUMN tot_frais"));
       },
       "0", true},
  };
  int n = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    conn.fermer();
    conn.ouvrir(dossier() + QStringLiteral("/cas%1.db").arg(++n));
    // The version is also kept in the preferences, which outlive the change of database file. It
    // is removed, and idm and annee are restored, because earlier cases change them.
    PreferencesStore::instance().remove(QStringLiteral("database_version"));
    PreferencesStore::instance().setString(QStringLiteral("idm"), QStringLiteral("7"));
    PreferencesStore::instance().setString(QStringLiteral("annee"), QStringLiteral("2024-2025"));
    migrer(26);
    donneesEcole();
    c.preparer(*this);
    CaptureJournal j;
    migrer(27);
    // Version 27 is reached in every case, including the unreadable register: a failed rebuild
    // does not block the migration.
    EXPECT_EQ(MigrationService::lireVersionBase(conn), 27);
    EXPECT_EQ(texte(QStringLiteral("SELECT count(*) FROM inscriptions_ecole")), QString::fromUtf8(c.lignes));
    EXPECT_EQ(j.contient(QStringLiteral("ℹ️ Backfill inscriptions_ecole : ")), c.ligneEchec);
    EXPECT_EQ(texte(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                   "'inscriptions_ecole'")),
              QString::fromUtf8(c.index));
  }
}

TEST_F(Schema2338Test, ColonnesDeSynchronisationDesTablesSectorielles) {
  migrer(22);
  // Tables that their modules created earlier with other declarations.
  sql({"CREATE TABLE biens (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT, id_suc TEXT, iu TEXT)",
       "INSERT INTO biens (nom, iu) VALUES ('a', NULL), ('b', ''), ('c', 'inconnu'), ('d', 'no'), ('e', "
       "'ZEV1')",
       "CREATE TABLE tbl (id INTEGER PRIMARY KEY AUTOINCREMENT, nom_tbl TEXT, idm TEXT, etat TEXT, iu TEXT)",
       "CREATE TABLE sections (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT)",
       "INSERT INTO abonnes_salle (nom, iu, etat) VALUES ('a', 'inconnu', ''), ('b', 'ZEV2', 'ok')",
       "INSERT INTO parking_tickets (code_ticket, iu, etat) VALUES ('T1', NULL, 'en_cours'), ('T2', 'ZEV3', "
       "'clos')",
       "ALTER TABLE loc_items ADD COLUMN etat_sync TEXT",
       "INSERT INTO loc_items (code, etat, etat_sync, iu) VALUES ('L1', 'LOUE', 'ok', 'inconnu'), ('L2', "
       "'LOUE', NULL, "
       "'ZEV4')",
       "DROP TABLE sieges_engins", "DROP TABLE chauffeurs"});
  CaptureJournal j;
  migrer(25);
  EXPECT_EQ(MigrationService::lireVersionBase(conn), 25);
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table biens existe déjà")));
  // Only etat is added, at the end; the columns the module declared keep their order.
  EXPECT_EQ(liste(QStringLiteral("SELECT name FROM pragma_table_info('biens')")),
            "id nom idm id_suc iu etat");
  // In biens only NULL and the empty iu are replaced, giving LEG1 and LEG2; 'inconnu' and 'no'
  // stay as they are. The tables checked further down follow another rule, where 'inconnu' is
  // replaced too.
  EXPECT_EQ(liste(QStringLiteral("SELECT iu || '/' || etat FROM biens ORDER BY id")),
            "LEG1/no LEG2/no inconnu/no no/no ZEV1/no");
  // The index takes the columns the table has: tbl lacks id_suc, so its index covers idm and etat
  // only, and sections, which has neither idm nor id_suc, gets none.
  EXPECT_EQ(
      liste(QStringLiteral("SELECT name || ':' || sql FROM sqlite_master WHERE name IN ('idx_biens_sync', "
                           "'idx_tbl_sync', 'idx_sections_sync') ORDER BY name")),
      "idx_biens_sync:CREATE INDEX idx_biens_sync ON biens (idm, id_suc, etat) "
      "idx_tbl_sync:CREATE INDEX idx_tbl_sync ON tbl (idm, etat)");
  EXPECT_EQ(liste(QStringLiteral("SELECT iu || '/' || etat FROM abonnes_salle ORDER BY id")),
            "LEG1/no ZEV2/ok");
  // Wave 3: the business state stays, the sync flag is its own column.
  EXPECT_EQ(
      liste(QStringLiteral("SELECT iu || '/' || etat || '/' || etat_sync FROM parking_tickets ORDER BY id")),
      "LEG1/en_cours/no ZEV3/clos/no");
  // The etat_sync column existed beforehand: its 'ok' is kept and only the NULL becomes 'no'.
  EXPECT_EQ(liste(QStringLiteral("SELECT iu || '/' || etat || '/' || etat_sync FROM loc_items ORDER BY id")),
            "LEG1/LOUE/ok ZEV4/LOUE/no");
  // Dropped tables must not come back, and neither may their indexes.
  EXPECT_EQ(texte(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('sieges_engins', "
                                 "'idx_sieges_engins_syncflag', 'chauffeurs', 'idx_chauffeurs_sync')")),
            QStringLiteral("0"));
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table chauffeurs absente : ajout de etat ignoré")));
}

TEST_F(Schema2338Test, EtapesSurBaseSansTablesNiEchecNiCreationInattendue) {
  // Steps 24 to 38 on an empty database: only their own tables appear, and the steps that need
  // absent tables say so.
  CaptureJournal j;
  executer(24, 38);
  EXPECT_EQ(
      liste(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY name")),
      "categories_depenses horaires_classe hotel_chambres hotel_config hotel_consommations hotel_factures "
      "hotel_garanties hotel_locataires hotel_loyers hotel_paiements hotel_reservations hotel_sejours "
      "hotel_tarifs inscriptions_ecole jours_feries vacances_ecole");
  EXPECT_EQ(j.compte(QStringLiteral("ℹ️ Index panier : ")), 3);
  EXPECT_FALSE(j.contient(QStringLiteral("ajout de validate")));  // step 31 is silent without clients
  EXPECT_TRUE(
      j.contient(QStringLiteral("ℹ️ Table apprenants absente : ajout de ecole_provenance ignoré")));
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table anneescolaire absente : ajout de date_debut ignoré")));
  EXPECT_FALSE(j.contient(QStringLiteral("fraisAutres")));
}

TEST_F(Schema2338Test, AnciennesTablesHotelEtCalendrierGagnentLeursColonnes) {
  migrer(33);
  sql(
      {"CREATE TABLE hotel_sejours (id INTEGER PRIMARY KEY AUTOINCREMENT, client_nom TEXT, idm TEXT, id_suc "
       "TEXT, "
       "id_chambre INTEGER, statut TEXT, status TEXT)",
       "INSERT INTO hotel_sejours (client_nom) VALUES ('Mbuyi')",
       "CREATE TABLE hotel_loyers (id INTEGER PRIMARY KEY AUTOINCREMENT, periode TEXT, idm TEXT, id_suc "
       "TEXT, "
       "id_locataire INTEGER, status TEXT)",
       "INSERT INTO hotel_loyers (periode) VALUES ('2024-10')",
       "INSERT INTO jours_feries (date_ferie, libelle) VALUES ('2024-06-30', 'Indépendance')",
       "INSERT INTO anneescolaire (code, nom) VALUES ('AS24', '2024-2025')"});
  CaptureJournal j;
  migrer(38);
  EXPECT_EQ(MigrationService::lireVersionBase(conn), 38);
  // The old table has seven columns, cid 0 to 6, so cid >= 7 selects exactly those the steps
  // added.
  EXPECT_EQ(liste(QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || dflt_value FROM "
                                 "pragma_table_info('hotel_sejours') WHERE cid >= 7")),
            "infos_json TEXT 0 '' acompte REAL 0 0 montant_paye REAL 0 0 paiement_timing TEXT 0 'checkout'");
  EXPECT_EQ(texte(QStringLiteral(
                "SELECT paiement_timing || '/' || acompte || '/' || infos_json FROM hotel_sejours")),
            QStringLiteral("checkout/0.0/"));
  EXPECT_EQ(texte(QStringLiteral("SELECT paiements_json FROM hotel_loyers")), QStringLiteral("[]"));
  EXPECT_EQ(texte(QStringLiteral("SELECT annuel FROM jours_feries")), QStringLiteral("0"));
  // quote() turns an empty string into two quote marks and NULL into the word NULL. Four marks
  // therefore mean that both dates are empty strings.
  EXPECT_EQ(texte(QStringLiteral("SELECT quote(date_debut) || quote(date_fin) FROM anneescolaire")),
            QStringLiteral("''''"));
  EXPECT_EQ(texte(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idx_hotel_sejours'")),
            QStringLiteral("1"));
  // On a database where step 36 made them, steps 37 and 38 find every column.
  CaptureJournal k;
  executer(37, 38);
  EXPECT_EQ(k.compte(QStringLiteral("existe déjà dans hotel_")), 8);
}

TEST_F(Schema2338Test, ChaqueEtapeRejoueeNeChangeRien) {
  migrer(19);
  donneesEcole();
  sql(
      {"INSERT INTO produits (produit, barcode, qte, pa, pv, idm, id_suc, nature, status) VALUES "
       "('Riz', '1', 4, 1, 2, '7', '3', 'Produit', 0), ('Sel', '2', 3, 1, 2, '7', '3', 'Produit', 0)",
       "INSERT INTO entre_sorties (barcode, operation, qte, status, idm, id_suc) VALUES ('2', 'Entree', 1, "
       "'0', '7', "
       "'3')",
       "INSERT INTO ventes (barcode, qte, status, idm, id_suc, nature) VALUES ('2', 5, '0', '7', '3', "
       "'Produit')",
       "INSERT INTO parking_tickets (code_ticket, iu) VALUES ('T1', 'inconnu')"});
  // Each step runs twice and the second run must leave the snapshot unchanged. Rows for steps 23
  // and 39 are inserted just before their first run, so that those steps have something to convert
  // or repair.
  for (const auto& e : outils_schema::etapesEntre(20, 39)) {
    if (e->version() == 23)
      conn.execute(QStringLiteral("INSERT INTO abonnes_salle (nom, iu) VALUES ('a', 'inconnu')"));
    if (e->version() == 39)
      semis(conn).execute(
          QStringLiteral("INSERT INTO entre_sorties (barcode, operation, qte, status, idm, id_suc) VALUES "
                         "('1', 'Sortie', 9, '0', '7', '3')"));
    e->upgrade(conn, PreferencesStore::instance());
    const QStringList avant = outils_schema::instantane(conn);
    // Without this reset the second run of step 39 could skip its repair, and the comparison would
    // prove nothing.
    MigrationV39::oublierReparationEffectuee();
    e->upgrade(conn, PreferencesStore::instance());
    QStringList d;
    const QStringList apres = outils_schema::instantane(conn);
    // Lines lost by the second run are marked "- " and lines gained "+ ", so a failure shows what
    // changed and in which version.
    for (const QString& l : avant)
      if (!apres.contains(l)) d << QStringLiteral("- ") + l;
    for (const QString& l : apres)
      if (!avant.contains(l)) d << QStringLiteral("+ ") + l;
    EXPECT_EQ(d.join(QLatin1Char('\n')).toStdString(), "") << "v" << e->version();
  }
  // The data steps did act.
  EXPECT_EQ(texte(QStringLiteral("SELECT count(*) FROM inscriptions_ecole")), QStringLiteral("6"));
  // Both switch-over balances met live movements: purged, and the journals below zero adjusted.
  EXPECT_EQ(
      liste(QStringLiteral("SELECT num || ':' || qte FROM entre_sorties WHERE operation = 'Report initial' "
                           "ORDER BY id")),
      "REPINITAJUST_1_3:13.0 REPINITAJUST_2_3:7.0");
  // Stock stays as entered, and the opening balances are chosen to lead to it. Product 1 has an
  // exit of 9, so 13 - 9 = 4; product 2 has an entry of 1 and a sale of 5, so 7 + 1 - 5 = 3.
  EXPECT_EQ(liste(QStringLiteral("SELECT qte FROM produits ORDER BY id")), "4 3");
}

TEST_F(Schema2338Test, OuvertureReelleAtteintAuMoinsLaVersion39) {
  ouvrirBase();
  const int version =
      int(PreferencesStore::instance().getInt(QStringLiteral("database_version")).value_or(0));
  // A lower bound rather than equality, so steps added after 39 do not break the test. A missing
  // preference reads as 0 and fails.
  EXPECT_GE(version, 39);
  conn.fermer();
  // Reopens the connection on the application's own database to check that the version stored in
  // the base agrees with the minimum already checked in the preferences.
  conn.ouvrir(dossier() + QStringLiteral("/databases/produits.db"));
  EXPECT_GE(MigrationService::lireVersionBase(conn), 39);
  EXPECT_EQ(
      texte(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('inventaires', "
                           "'inscriptions_ecole', 'hotel_loyers', 'categories_depenses', 'idx_es_recalc')")),
      QStringLiteral("5"));
}

}  // namespace schema2338
