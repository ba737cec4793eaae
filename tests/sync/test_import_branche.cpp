/*
 * Runs the branch import against a test server and checks what lands in the device's database,
 * which requests left and what stays in the preferences. Rows are first deposited on the server.
 * Then one labelled step, the whole silent import or a single receiver runs, and SQL reads the
 * result back. The import engine is shared by the helpers of the fixture and rebuilt for each
 * test, while limits, registered sector steps and server behaviours are set outside it and must be
 * put back. Preferences carry an interrupted import on to the next: page offsets, the step pointer
 * and the stock realignment still due.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <tuple>

#include "core/bornes_colonnes.h"
#include "core/formats_date.h"
#include "core/proprietaires.h"
#include "core/serveur_client_suivi.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "stock/entrees_screen.h"
#include "stock/stock_service.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "sync/dashboard_import_service.h"
#include "sync_fixture.h"
#include "ui/navigateur.h"

namespace {

// Both dates also stand written out in the preference keys the tests look up, such as the one
// ending in _2024-03-01_2024-03-15, so changing one here means changing those strings too.
const QString kDebutImport = QStringLiteral("2024-03-01");
const QString kFinImport = QStringLiteral("2024-03-15");

// Inserting an existing key replaces its value, so extra wins over base: a sale built with status
// "0" and an extra of status "3" goes out with "3".
QJsonObject avec(QJsonObject base, const QJsonObject& extra) {
  for (auto it = extra.begin(); it != extra.end(); ++it) base.insert(it.key(), it.value());
  return base;
}

// A sale as the server sends it, dated inside the import period. The server ids are the same for
// every sale built here, so iu alone tells two of them apart.
QJsonObject venteServeur(const QString& iu, const QString& barcode, double qte,
                         const QJsonObject& extra = {}) {
  return avec({{"iu", iu},
               {"barcode", barcode},
               {"qte", qte},
               {"pv", 100},
               {"pa", 60},
               {"produit", "Savon"},
               {"status", "0"},
               {"idm", "M1"},
               {"id_suc", "S1"},
               {"id", 9},
               {"id_produit", 4},
               {"date_operation", "2024-03-12 09:00:00"}},
              extra);
}

// Carries no iu, so products built here are told apart by their barcode unless the caller adds an
// iu through extra.
QJsonObject produitServeur(const QString& barcode, double qte, const QJsonObject& extra = {}) {
  return avec({{"barcode", barcode},
               {"produit", "Produit " + barcode},
               {"qte", qte},
               {"pv", 100},
               {"pa", 60},
               {"nature", "Produit"},
               {"idm", "M1"},
               {"id_suc", "S1"}},
              extra);
}

// Takes no extra fields: a test that needs another date or product id inserts it into the returned
// object, which replaces the value set here.
QJsonObject mouvementServeur(const QString& iu, const QString& barcode, const QString& op, double qte) {
  return {{"iu", iu},        {"barcode", barcode},
          {"operation", op}, {"qte", qte},
          {"status", "0"},   {"produit", "Savon"},
          {"idm", "M1"},     {"id_suc", "S1"},
          {"id", 3},         {"date_operation", "2024-03-11 08:00:00"}};
}

// Holds the import engine and the helpers that feed the server, run steps and read results. The
// default firm is M1 and the default branch S1; helpers that take a branch accept another one to
// check that the two stay apart.
class ImportBranche : public SyncTest {
 protected:
  void SetUp() override {
    // A fatal assertion in the base only leaves the base's own function, so its failure has to be
    // tested on return before anything below uses the database.
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    // The push engine stays out of the way: rows marked "no" must stay so.
    PreferencesStore::instance().setString(QStringLiteral("auto_sync_active"), QStringLiteral("non"));
    // Now is the last day of the import period, so a row dated from the clock is both inside the
    // period and of the current day.
    horloge::fixer(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    // The real limits, whatever the tests' speed factor: a step here may be slow under the sanitizers.
    DashboardImportService::setLimites(DashboardImportService::kLimiteEtapeMs * 20,
                                       DashboardImportService::kDelaiRequeteMs * 20);
    moteurImport = DashboardImportService::creer();
  }
  void TearDown() override {
    // The engine goes before the base fixture is torn down, so it does not outlive what the base
    // set up for it.
    moteurImport.reset();
    // The limits are static and would outlast the test; this also undoes the 200 ms that one test
    // sets for itself.
    DashboardImportService::setLimites(DashboardImportService::kLimiteEtapeMs,
                                       DashboardImportService::kDelaiRequeteMs);
    SyncTest::TearDown();
  }

  // The firm is always M1. An empty idSuc deposits rows that belong to no branch, as the loyalty
  // points are.
  void deposer(const QString& table, const QList<QJsonObject>& lignes,
               const QString& idSuc = QStringLiteral("S1")) {
    import_essai::deposer(serveurEssai(), table, lignes, QStringLiteral("M1"), idSuc);
  }
  // One endpoint serves all the tables and the action parameter tells them apart, so requests are
  // filtered on it, in the order the server lists them.
  QList<RequeteHttp> requetes(const QString& action) {
    QList<RequeteHttp> l;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(DashboardImportService::kEndpoint))
      if (r.valeur(QStringLiteral("action")) == action) l << r;
    return l;
  }
  // Returns the first value of the first row, for queries of one column. With no row it gives an
  // invalid QVariant, which reads as 0 or as an empty string: a test expecting one of those must
  // check separately that the row exists.
  static QVariant valeur(const QString& sql, const QVariantList& args = {}) {
    const Rows r = base().rawQuery(sql, args);
    return r.isEmpty() ? QVariant() : r.first().first();
  }
  // The step of the list with that label, run under its limit: its failure text, empty on success.
  QString etape(const QString& label, const QString& secteur = QStringLiteral("BOUTIQUE"),
                const QString& idSuc = QStringLiteral("S1")) {
    // The list is rebuilt at each call with the branch and sector asked for, and the first step
    // with that label is the one that runs.
    for (const ImportStep& s :
         moteurImport->_buildSteps(kFinImport, idSuc, QStringLiteral("M1"), secteur, kDebutImport))
      if (s.label == label) return attendre(moteurImport->executerEtape(s));
    // The empty text returned below also means success, so only this recorded failure makes a
    // misspelt label visible.
    ADD_FAILURE() << "étape absente : " << label.toStdString();
    return {};
  }
  // Runs the whole import over the same days as the constants; the hours given here do not show in
  // the keys that cleEtape() spells out. The shop sector has 30 steps.
  bool silencieux(std::function<void(int, int, QString)> progression = {}) {
    return attendre(moteurImport->importAllSilencieux(QDateTime(QDate(2024, 3, 1), QTime(8, 0)),
                                                      QDateTime(QDate(2024, 3, 15), QTime(18, 0)),
                                                      progression, QStringLiteral("BOUTIQUE")));
  }
  // Must match the engine's own key letter for letter, since tests both read the pointer through
  // it and plant one.
  static QString cleEtape(const QString& idSuc = QStringLiteral("S1")) {
    return QStringLiteral("import_step2_M1_") + idSuc + QStringLiteral("_2024-03-01_2024-03-15");
  }
  // Refuses one action of the import endpoint until cleared.
  void refuser(const QString& action) {
    // The action is captured by value because the interceptor stays installed after this function
    // has returned.
    serveurEssai().setIntercepteur([action](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      // No value lets the request go on to the server's normal handling, so the other steps of the
      // same import still succeed.
      if (r.chemin != DashboardImportService::kEndpoint || r.valeur(QStringLiteral("action")) != action)
        return std::nullopt;
      // The refusal is a well-formed JSON answer with an error status, not a transport failure.
      return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "refus " + action}});
    });
  }

  // A test may release it and create another to play a restart of the program.
  std::shared_ptr<DashboardImportService> moteurImport;
};

// The number of steps, one label present and one absent for each sector. Case does not matter:
// "HOTEL" and "hotel" both give 41. A step added for all sectors changes every count here, and
// also the 30 expected in PointeurDEtapesParSuccursaleEtPeriode.
TEST_F(ImportBranche, ListeDesEtapesSelonLeSecteur) {
  const struct {
    const char* secteur;
    int etapes;
    const char* present;
    const char* absent;
  } cas[] = {
      {"VENTE EN GROS ET DETAIL", 30, "Présences travailleurs", "Tables"},
      {"HOTEL", 41, "Hôtel — loyers", "Tables"},
      {"hotel", 41, "Hôtel — config", "Serveurs"},
      {"restaurant", 32, "Serveurs", "Hôtel — config"},
      {"RESTAURANT", 32, "Serveurs", "Hôtel — config"},
      {"UNIVERSITE", 38, "Présences école", "Médecins"},
      {"CLINIQUE", 39, "Litiges", "Classes"},
      {"SERVICE ABONNEMENT", 33, "Zones abonnés", "Bus"},
      {"EPARGNE ET CREDIT", 36, "Comptes de crédit", "Tables"},
  };
  for (const auto& c : cas) {
    const QList<ImportStep> s =
        moteurImport->_buildSteps(kFinImport, "S1", "M1", QString::fromUtf8(c.secteur), kDebutImport);
    QStringList labels;
    for (const ImportStep& e : s) labels << e.label;
    EXPECT_EQ(s.size(), c.etapes) << c.secteur;
    EXPECT_EQ(labels.first(), "Catégories") << c.secteur;
    // The realignment closes the list because it has to see the products, movements and sales that
    // the steps before it wrote.
    EXPECT_EQ(labels.last(), "Recalage du stock") << c.secteur;
    EXPECT_TRUE(labels.contains(QString::fromUtf8(c.present))) << c.secteur;
    EXPECT_FALSE(labels.contains(QString::fromUtf8(c.absent))) << c.secteur;
  }
}

// A provider registered from outside adds its steps for its own sector, just before the
// realignment, and stops doing so once removed.
TEST_F(ImportBranche, UnSecteurAjouteSesEtapesAvantLeRecalage) {
  // Static so that the step's coroutine needs no capture: captures live in the lambda object and
  // not in the coroutine's frame, and could be gone when it resumes.
  static int lancees = 0;
  // Reset by hand, because a static keeps its count when the test is repeated in the same process.
  lancees = 0;
  DashboardImportService::enregistrerEtapesSecteur(
      QStringLiteral("essai"), [](std::shared_ptr<DashboardImportService>, QString idm, QString idSuc,
                                  QString secteur, QString debut, QString fin) {
        // The provider is asked for every sector and answers with an empty list for those that are
        // not its own.
        QList<ImportStep> e;
        if (secteur == QLatin1String("PARKING"))
          e.append({QStringList{QStringLiteral("Essai"), idm, idSuc, debut, fin}.join(QLatin1Char(' ')),
                    []() -> QCoro::Task<> {
                      ++lancees;
                      co_return;
                    }});
        return e;
      });
  // The label is made of the arguments the provider received, so finding it proves that firm,
  // branch, start and end came in the right order.
  const QString label = QStringLiteral("Essai M1 S1 2024-03-01 2024-03-15");
  auto labels = [this](const char* secteur) {
    QStringList l;
    for (const ImportStep& e :
         moteurImport->_buildSteps(kFinImport, "S1", "M1", QString::fromUtf8(secteur), kDebutImport))
      l << e.label;
    return l;
  };
  const QStringList parking = labels("PARKING");
  ASSERT_GE(parking.size(), 2);
  // Last but one: after the sector's other steps and before the realignment.
  EXPECT_EQ(parking.at(parking.size() - 2), label);
  EXPECT_EQ(parking.last(), "Recalage du stock");
  EXPECT_EQ(etape(label, QStringLiteral("PARKING")), "");
  EXPECT_EQ(lancees, 1);
  EXPECT_FALSE(labels("BOUTIQUE").contains(label));
  // The registration belongs to the class and not to the engine, so without this the step would
  // show up in other tests.
  DashboardImportService::retirerEtapesSecteur(QStringLiteral("essai"));
  EXPECT_FALSE(labels("PARKING").contains(label));
}

// A page shorter than 2000 ends the reading. 4500 rows come as 2000, 2000 and 500, which makes
// three requests. 4000 rows also take three: the second page is full, so the end is known only
// from the empty page at offset 4000.
TEST_F(ImportBranche, PagesDeDeuxMilleEtReprise) {
  const struct {
    int lignes;
    QList<int> offsets;
  } cas[] = {{4500, {0, 2000, 4000}}, {4000, {0, 2000, 4000}}};
  for (const auto& c : cas) {
    // Each case starts with nothing on the device, in the request log or on the server; otherwise
    // the second one would count rows and offsets of the first.
    semis(base()).execute(QStringLiteral("DELETE FROM ventes"));
    serveurEssai().oublierRequetes();
    serveurEssai().avecBase([](ConnexionSqlite& b) { b.execute("DELETE FROM import_branche_lignes"); });
    QList<QJsonObject> l;
    // Each row has its own iu, since rows sharing one would be merged and the final count would
    // fall short.
    for (int i = 0; i < c.lignes; ++i) l << venteServeur(QStringLiteral("V%1").arg(i), "111", 1);
    deposer("ventes", l);
    EXPECT_EQ(etape("Ventes"), "");
    QList<int> offsets;
    for (const RequeteHttp& r : requetes("get_ventes")) {
      offsets << r.valeur("offset").toInt();
      EXPECT_EQ(r.valeur("limit"), "2000");
      EXPECT_EQ(r.valeur("start_date"), kDebutImport);
    }
    EXPECT_EQ(offsets, c.offsets) << c.lignes;
    EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes"), c.lignes);
  }
}

// Pages already written are kept when a later one fails, and the next run asks again for the
// refused page instead of starting over.
TEST_F(ImportBranche, PageRefuseeRepriseAuMemeOffset) {
  QList<QJsonObject> l;
  for (int i = 0; i < 4500; ++i) l << venteServeur(QStringLiteral("V%1").arg(i), "111", 1);
  deposer("ventes", l);
  import_essai::echouerPage(serveurEssai(), "get_ventes", 2);
  // The offset is kept per firm, branch, action and period, in that order in the key.
  const QString cle = "import_off_M1_S1_get_ventes_2024-03-01_2024-03-15";
  EXPECT_EQ(etape("Ventes"), "Echec de la page 2");
  // The offset of the page to ask for again: page 1 covered rows 0 to 1999 and was written, page 2
  // starts at 2000.
  EXPECT_EQ(PreferencesStore::instance().getInt(cle), 2000);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes"), 2000);

  // Without this, first() below would find the request of the failed run, whose offset is 0.
  serveurEssai().oublierRequetes();
  EXPECT_EQ(etape("Ventes"), "");
  EXPECT_EQ(requetes("get_ventes").first().valeur("offset"), "2000");
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes"), 4500);
  // Removed and not set to 0 once the last page is in, so a later import of the same period reads
  // from the start.
  EXPECT_FALSE(PreferencesStore::instance().getInt(cle).has_value());
  // Another branch of the firm has its own offset.
  import_essai::echouerPage(serveurEssai(), "get_ventes", 2);
  // The result is not checked: this run is there to leave an offset under S1, which the S2 run
  // after it must ignore.
  etape("Ventes");
  serveurEssai().oublierRequetes();
  etape("Ventes", "BOUTIQUE", "S2");
  EXPECT_EQ(requetes("get_ventes").first().valeur("offset"), "0");
}

// Each way an answer can be unusable gives its own text. The status is judged before the body, so
// a 500 carrying valid JSON still reads "HTTP 500". A JSON array parses but is not the object
// expected, and an error without a message is named after its action.
TEST_F(ImportBranche, ReponsesRefuseesDonnentLeurTexte) {
  // Longer than the 80 bytes quoted in the error: the tags before the body take 46, so the text
  // ends after 34 of the 100 x.
  const QByteArray html =
      "<html><head><title>Erreur</title></head><body>" + QByteArray(100, 'x') + "</body></html>";
  const struct {
    ComportementEssai comportement;
    QString texte;
  } cas[] = {
      {{.statut = 200, .corps = html}, "Reponse non-JSON: " + QString::fromUtf8(html.left(80))},
      {{.statut = 200, .corps = "Fatal error"}, "Reponse non-JSON: Fatal error"},
      {{.statut = 500, .corps = "{}"}, "HTTP 500"},
      {{.statut = 200, .corps = "[1,2]"}, "Réponse JSON inattendue : objet attendu"},
      {{.statut = 200, .corps = R"({"status":"error"})"}, "erreur get_charges_produit"},
  };
  for (const auto& c : cas) {
    // Sets the same answer for the whole endpoint, whatever the action; the next case puts its own
    // in place.
    serveurEssai().setComportement(DashboardImportService::kEndpoint, c.comportement);
    EXPECT_EQ(etape("Charges de revient"), c.texte);
  }
  serveurEssai().effacerComportements();
}

// Adds two tables made for the test, one with an iu column and one without, to exercise the
// receiver that works from the table's own structure.
class ImportGenerique : public ImportBranche {
 protected:
  void SetUp() override {
    ImportBranche::SetUp();
    if (HasFatalFailure()) return;
    // The NOT NULL on nom lets a test make one row fail. The default of etat is 'no', so an 'ok'
    // found after reception was written by the receiver and does not come from the table.
    semis(base()).execute(QStringLiteral(
        "CREATE TABLE essai_import (id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT, idm TEXT, id_suc TEXT, "
        "nom TEXT NOT NULL, note TEXT, id_enligne INTEGER, etat TEXT DEFAULT 'no')"));
    // Without iu a received row cannot be matched to a local one, so this table is refilled as a
    // whole.
    semis(base()).execute(QStringLiteral(
        "CREATE TABLE essai_sans_cle (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, id_suc TEXT, nom TEXT, "
        "etat TEXT DEFAULT 'no')"));
  }
  // Calls the receiver directly and not through a step: executerEtape() turns a failure into text,
  // while here the exception reaches the test.
  void recevoir(const QString& table) {
    attendre(moteurImport->_recevoirGenerique("M1", "S1", "get_" + table, table, {}));
  }
};

// Of six rows sent, three are kept: an iu of "no", "0" or nothing cannot serve as a key. The
// server's id goes into id_enligne unless the row brings a usable one: A gets 3, B has "0" and so
// takes its id 17, C keeps its own 5.
TEST_F(ImportGenerique, IdEnLigneMiseAJourEtClesInutilisables) {
  base().execute(
      "INSERT INTO essai_import (iu, idm, id_suc, nom, note, etat) VALUES ('A', 'M1', 'S1', 'ancien', "
      "'garde', 'ok')");
  deposer("essai_import", {{{"iu", "A"}, {"nom", "nouveau"}, {"note", QJsonValue::Null}, {"id", 3}},
                           {{"iu", "B"}, {"nom", "b"}, {"id", 17}, {"id_enligne", "0"}},
                           {{"iu", "C"}, {"nom", "c"}, {"id", 18}, {"id_enligne", 5}},
                           {{"iu", "no"}, {"nom", "x"}},
                           {{"iu", "0"}, {"nom", "x"}},
                           {{"iu", ""}, {"nom", "x"}}});
  recevoir("essai_import");
  const Rows r =
      base().rawQuery("SELECT iu, nom, note, id_enligne, etat, id_suc FROM essai_import ORDER BY iu");
  // Fatal on purpose, since the lines below index the three rows directly.
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].value("nom"), "nouveau");
  EXPECT_EQ(r[0].value("note"), "garde");  // null from the server keeps the local value
  EXPECT_EQ(r[0].value("id_enligne").toInt(), 3);
  EXPECT_EQ(r[1].value("id_enligne").toInt(), 17);
  EXPECT_EQ(r[2].value("id_enligne").toInt(), 5);
  // A was already 'ok'; B and C are new, and had the receiver left etat alone they would read 'no'
  // and be sent back.
  for (const Row& l : r) EXPECT_EQ(l.value("etat"), "ok");
  EXPECT_NE(valeur("SELECT id FROM essai_import WHERE iu = 'B'").toInt(), 17);  // never the server's id
}

// Row 40 has no nom and breaks the NOT NULL. The 39 rows before it must be undone as well, because
// the reception is one transaction, leaving just the local row.
TEST_F(ImportGenerique, EchecAuQuaranteGardeLaTableIntacte) {
  base().execute("INSERT INTO essai_import (iu, idm, id_suc, nom) VALUES ('L', 'M1', 'S1', 'local')");
  QList<QJsonObject> l;
  for (int i = 1; i <= 50; ++i)
    l << (i == 40 ? QJsonObject{{"iu", "R40"}}
                  : QJsonObject{{"iu", QStringLiteral("R%1").arg(i)}, {"nom", "n"}});
  deposer("essai_import", l);
  EXPECT_THROW(recevoir("essai_import"), std::exception);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM essai_import"), 1);
}

// The refill replaces what the branch had already sent and nothing else: 'vieux' goes, 'a envoyer'
// stays because it is still to send, 'autre' stays because it belongs to S2, and 'neuf' comes in.
TEST_F(ImportGenerique, TableSansCleRempliePourLaSuccursale) {
  base().execute(
      "INSERT INTO essai_sans_cle (idm, id_suc, nom, etat) VALUES ('M1', 'S1', 'vieux', 'ok'), "
      "('M1', 'S1', 'a envoyer', 'no'), ('M1', 'S2', 'autre', 'ok')");
  recevoir("essai_sans_cle");  // empty answer: nothing deleted
  EXPECT_EQ(entier("SELECT COUNT(*) FROM essai_sans_cle"), 3);
  deposer("essai_sans_cle", {{{"nom", "neuf"}}});
  recevoir("essai_sans_cle");
  EXPECT_EQ(base().rawQuery("SELECT nom FROM essai_sans_cle ORDER BY nom").size(), 3);
  // Three rows were there before the refill too, so a count alone would prove nothing; the names
  // show which ones remain.
  EXPECT_EQ(entier("SELECT COUNT(*) FROM essai_sans_cle WHERE nom IN ('a envoyer', 'autre', 'neuf')"), 3);
}

// Each kind of receiver, against a local row of the same key still to send, and its etat rule on a
// new row.
TEST_F(ImportBranche, RecepteursEtLignesLocalesAEnvoyer) {
  // Most receivers leave a local row marked 'no' as it is, but not wholly so for products: P1
  // keeps its name and its price of 20 and takes the server's quantity 5, hence tot_pv 5 x 20 =
  // 100. Among rows already 'ok', a treasury entry is refreshed, a category is refreshed and
  // marked to send again, and an asset keeps its local name.
  const struct {
    const char* etape;
    const char* table;
    // Null when the case has no local row and looks at how a new one is written.
    const char* local;  // SQL values of a row still to send, same key
    QJsonObject serveur;
    const char* cleSql;   // the row to look at
    const char* attendu;  // SQL expression
    // Compared as text, so an expected 5 matches whatever numeric type the column gives back.
    QVariant valeur;      // expected
  } cas[] = {
      {"Dépenses",
       "depenses",
       "(iu, idm, id_suc, motif, etat) VALUES ('D1', 'M1', 'S1', 'local', 'no')",
       {{"iu", "D1"},
        {"motif", "serveur"},
        {"etat", "ok"},
        {"idm", "M1"},
        {"id_suc", "S1"},
        {"date_operation", "2024-03-10"}},
       "iu = 'D1'",
       "motif || '/' || etat",
       "local/no"},
      {"Dépenses",
       "depenses",
       nullptr,
       {{"iu", "D2"},
        {"motif", "serveur"},
        {"etat", "ok"},
        {"idm", "M1"},
        {"id_suc", "S1"},
        {"date_operation", "2024-03-10"}},
       "iu = 'D2'",
       "motif || '/' || etat",
       "serveur/ok"},
      {"Clients",
       "clients",
       "(iu, idm, id_suc, client, etat) VALUES ('C1', 'M1', 'S1', 'local', 'no')",
       {{"iu", "C1"}, {"client", "serveur"}, {"idm", "M1"}, {"id_suc", "S1"}},
       "iu = 'C1'",
       "client",
       "local"},
      {"Points de fidelite",
       "gestion_fidelite",
       "(iu, idm, etat, client) VALUES ('G1', 'M1', 'no', 'local')",
       {{"iu", "G1"}, {"client", "serveur"}, {"idm", "M1"}},
       "iu = 'G1'",
       "client",
       "local"},
      {"Produits",
       "produits",
       "(barcode, idm, id_suc, produit, qte, pa, pv, etat) VALUES ('P1', 'M1', 'S1', 'local', 1, 10, 20, "
       "'no')",
       {{"barcode", "P1"}, {"produit", "serveur"}, {"qte", 5}, {"pa", 60}, {"pv", 100}},
       "barcode = 'P1'",
       "produit || '/' || tot_pv || '/' || etat",
       "local/100.0/no"},
      {"Ventes", "ventes",
       "(iu, idm, id_suc, barcode, status, qte, etat) VALUES ('V1', 'M1', 'S1', '111', '0', 2, 'no')",
       venteServeur("V1", "111", 2, {{"status", "1"}}), "iu = 'V1'", "status || '/' || etat", "0/no"},
      {"Catégories",
       "categories",
       "(categorie, idm, status, etat) VALUES ('Boissons', 'M1', '1', 'no')",
       {{"categorie", "Boissons"}, {"idm", "M1"}, {"status", "0"}, {"id", 8}},
       "categorie = 'Boissons'",
       "status || '/' || etat",
       "1/no"},
      {"Catégories",
       "categories",
       "(categorie, idm, status, etat) VALUES ('Fruits', 'M1', '1', 'ok')",
       {{"categorie", "Fruits"}, {"idm", "M1"}, {"id", 8}},
       "categorie = 'Fruits'",
       "status || '/' || id_enligne || '/' || etat",
       "0/8/no"},
      {"Entrées trésorerie",
       "approvisionner_caisse",
       "(iu, idm, id_suc, montant, etat) VALUES ('A1', 'M1', 'S1', 1, 'ok')",
       {{"iu", "A1"}, {"montant", 5}, {"idm", "M1"}, {"id_suc", "S1"}},
       "iu = 'A1'",
       "montant",
       5},
      {"Proformas",
       "proforma",
       nullptr,
       {{"iu", "PF1"}, {"idm", "M1"}, {"id_suc", "S1"}, {"id", 44}, {"etat", "ok"}},
       "iu = 'PF1'",
       "id_enligne",
       1},
      {"Journaliers",
       "journaliers",
       nullptr,
       {{"iu", "J1"}, {"idm", "M1"}, {"id_suc", "S1"}, {"date_operation", "2024-03-05"}},
       "iu = 'J1'",
       "mode_paiement",
       "Cash"},
      {"Catégories de dépenses",
       "categories_depenses",
       nullptr,
       {{"iu", "CD1"}, {"idm", "M1"}, {"libelle", QJsonValue::Null}},
       "iu = 'CD1'",
       "etat",
       "ok"},
      {"Biens",
       "biens",
       "(iu, idm, id_suc, nom, etat) VALUES ('B1', 'M1', 'S1', 'local', 'ok')",
       {{"iu", "B1"}, {"nom", "serveur"}, {"idm", "M1"}, {"id_suc", "S1"}},
       "iu = 'B1'",
       "nom",
       "local"},
  };
  // The name under which the server holds each table, the same as on the device for these. A new
  // case needs its entry here: an unknown table would give an empty name, and its row would never
  // reach the step.
  const QHash<QString, QString> actions{{"depenses", "depenses"},
                                        {"clients", "clients"},
                                        {"gestion_fidelite", "gestion_fidelite"},
                                        {"produits", "produits"},
                                        {"ventes", "ventes"},
                                        {"categories", "categories"},
                                        {"approvisionner_caisse", "approvisionner_caisse"},
                                        {"proforma", "proforma"},
                                        {"journaliers", "journaliers"},
                                        {"categories_depenses", "categories_depenses"},
                                        {"biens", "biens"}};
  for (const auto& c : cas) {
    const QString table = QString::fromLatin1(c.table);
    if (c.local) {
      // The scope covers the local insert alone and closes before the step runs, so the receiver
      // writes without it.
      const proprietaires::PorteeEssai essai;
      base().execute("INSERT INTO " + table + " " + QString::fromLatin1(c.local));
    }
    // Rows deposited by an earlier case would otherwise arrive again with this one, as two cases
    // may use the same table. The local rows stay, which is why each case has its own key.
    serveurEssai().avecBase([](ConnexionSqlite& b) { b.execute("DELETE FROM import_branche_lignes"); });
    deposer(actions.value(table), {c.serveur});
    EXPECT_EQ(etape(QString::fromUtf8(c.etape)), "") << c.etape;
    // One row means that the server's copy was matched to the local one by its key and not added
    // beside it.
    EXPECT_EQ(entier("SELECT COUNT(*) FROM " + table + " WHERE " + c.cleSql), 1)
        << c.etape << " " << c.cleSql;
    EXPECT_EQ(valeur("SELECT " + QString::fromLatin1(c.attendu) + " FROM " + table + " WHERE " + c.cleSql)
                  .toString(),
              c.valeur.toString())
        << c.etape << " " << c.cleSql;
  }
}

// The seventeen hospital and school receivers: what comes from the server is written as sent, so a
// second import refreshes it and the push never sends it back; a local edit still to send is kept.
TEST_F(ImportBranche, RecepteursEcoleEtHopitalRafraichisSaufEditionsLocales) {
  // Each receiver goes through three imports of the same key: a first write, a refresh of that
  // row, then a local edit marked 'no' that must survive.
  const struct {
    const char* etape;
    const char* secteur;
    // Differs from the local name for one table: frais_autres on the server is fraisAutres on the
    // device.
    const char* depot;  // the server's name of the table
    const char* table;
    // One column or two: attendance is known by matricule and day, an enrolment by matricule and
    // school year.
    QJsonObject cle;
    const char* colonne;  // a column the receiver writes
  } cas[] = {
      {"Années scolaires", "ECOLE", "anneescolaire", "anneescolaire", {{"iu", "AS1"}}, "nom"},
      {"Sections", "ECOLE", "sections", "sections", {{"iu", "SE1"}}, "nom"},
      {"Options école", "ECOLE", "optionsEcole", "optionsEcole", {{"iu", "OP1"}}, "nom"},
      {"Classes", "ECOLE", "classes", "classes", {{"iu", "CL1"}}, "nom"},
      {"Frais autres", "ECOLE", "frais_autres", "fraisAutres", {{"iu", "FA1"}}, "nom"},
      {"Apprenants", "ECOLE", "apprenants", "apprenants", {{"code", "AP1"}}, "nom"},
      {"Présences école",
       "ECOLE",
       "presences_ecole",
       "presences_ecole",
       {{"matricule", "MAT1"}, {"date_presence", "2024-03-10"}},
       "nom_complet"},
      {"Inscriptions par année",
       "ECOLE",
       "inscriptions_ecole",
       "inscriptions_ecole",
       {{"matricule", "MAT1"}, {"annee_scolaire", "2023-2024"}},
       "nom_complet"},
      {"Médecins", "HOPITAL", "medecins", "medecins", {{"iu", "ME1"}}, "nom"},
      {"Personnels hôpital", "HOPITAL", "personnelsHopital", "personnelsHopital", {{"iu", "PH1"}}, "nom"},
      {"Chambres hôpital", "HOPITAL", "chambresHopital", "chambresHopital", {{"iu", "CH1"}}, "description"},
      {"Admissions", "HOPITAL", "admissionHopital", "admissionHopital", {{"code", "AD1"}}, "description"},
      {"Patients", "HOPITAL", "patients", "patients", {{"iu", "PA1"}}, "nom"},
      {"Consultations", "HOPITAL", "consultations", "consultations", {{"iu", "CO1"}}, "nom"},
      {"Factures patient", "HOPITAL", "facturepatient", "facturepatient", {{"iu", "FP1"}}, "patient"},
      {"Soins", "HOPITAL", "soins", "soins", {{"iu", "SO1"}}, "description"},
      {"Litiges", "HOPITAL", "litigeHopital", "litigeHopital", {{"iu", "LI1"}}, "patient"},
  };
  for (const auto& c : cas) {
    const QString table = QString::fromLatin1(c.table), colonne = QString::fromLatin1(c.colonne);
    QStringList conditions;
    QVariantList args;
    // Conditions and arguments are filled in the same pass, so each ? meets its own value whatever
    // order the object lists its keys in.
    for (auto it = c.cle.begin(); it != c.cle.end(); ++it) {
      conditions << it.key() + " = ?";
      args << it.value().toString();
    }
    const QString ou = " FROM " + table + " WHERE " + conditions.join(" AND ");
    // Puts a single version of the row on the server, imports it and returns "value/etat" as the
    // device now holds it. It is sent with etat "no", so an "ok" coming back was decided by the
    // receiver.
    auto importer = [&](const char* v) {
      serveurEssai().avecBase([](ConnexionSqlite& b) { b.execute("DELETE FROM import_branche_lignes"); });
      // The server's own sync state says nothing of the device's.
      deposer(QString::fromLatin1(c.depot),
              {avec(c.cle, {{c.colonne, v}, {"etat", "no"}, {"idm", "M1"}, {"id_suc", "S1"}})});
      EXPECT_EQ(etape(QString::fromUtf8(c.etape), QString::fromLatin1(c.secteur)), "") << c.etape;
      // Checked at every round: a second import that inserted in place of updating would give 2.
      EXPECT_EQ(valeur("SELECT COUNT(*)" + ou, args).toInt(), 1) << c.etape;
      return valeur("SELECT " + colonne + " || '/' || etat" + ou, args).toString().toStdString();
    };
    EXPECT_EQ(importer("premier"), "premier/ok") << c.etape;
    EXPECT_EQ(importer("change"), "change/ok") << c.etape;
    // Plays the user's edit. ou starts with " FROM table", which an UPDATE cannot take, so only
    // its part from " WHERE " on is reused, with the same arguments.
    semis(base()).rawUpdate(
        "UPDATE " + table + " SET " + colonne + " = 'local', etat = 'no'" + ou.mid(ou.indexOf(" WHERE ")),
        args);
    EXPECT_EQ(importer("serveur"), "local/no") << c.etape;
  }
}

// The server's quantity is the truth for what it knows, and local sales it has not received are
// taken off it. Opening balances and sales of status 3 are not brought in.
TEST_F(ImportBranche, StockEgalAuServeurEtVenteNonEnvoyeeUneFois) {
  deposer("produits", {produitServeur("111", 10), produitServeur("222", 4)});
  deposer("entre_sorties",
          {mouvementServeur("E1", "111", "Entrée", 3), mouvementServeur("E0", "111", "Report initial", 99)});
  deposer("ventes", {venteServeur("V1", "111", 1), venteServeur("V2", "222", 4, {{"status", "3"}})});
  EXPECT_TRUE(silencieux());
  EXPECT_EQ(entier("SELECT COUNT(*) FROM entre_sorties WHERE iu = 'E0'"), 0);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes WHERE iu = 'V2'"), 0);
  // The movements received would give 3 in and 1 out; the stock still reads 10, because the
  // realignment holds it to the server's figure.
  EXPECT_DOUBLE_EQ(valeur("SELECT qte FROM produits WHERE barcode = '111'").toDouble(), 10);
  EXPECT_DOUBLE_EQ(valeur("SELECT qte FROM produits WHERE barcode = '222'").toDouble(), 4);

  // One sale of 2 not yet sent: the next import counts it once, whatever the number of rebuilds.
  vente({{"barcode", "111"}, {"qte", 2.0}, {"nature", "Produit"}, {"date_operation", "2024-03-15 09:00:00"}});
  // The sale helper writes only the sale, so its effect on the stock is applied by hand: 10 - 2 =
  // 8.
  base().execute("UPDATE produits SET qte = qte - 2 WHERE barcode = '111'");
  EXPECT_TRUE(silencieux());
  // The server still says 10 and the device owes it a sale of 2. A result of 10 would mean the
  // sale was forgotten, 6 that it was taken off twice.
  EXPECT_DOUBLE_EQ(valeur("SELECT qte FROM produits WHERE barcode = '111'").toDouble(), 8);
  // And a second import writes no second copy.
  for (const char* t : {"produits", "ventes", "entre_sorties"}) {
    const int avant = entier(QStringLiteral("SELECT COUNT(*) FROM ") + t);
    EXPECT_TRUE(silencieux());
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ") + t), avant) << t;
  }
  EXPECT_DOUBLE_EQ(valeur("SELECT qte FROM produits WHERE barcode = '111'").toDouble(), 8);
}

// A received line keeps what the firm's other devices read from it: its category (a sector's reports),
// and who deleted it and when; a line sent without them reads as never deleted.
TEST_F(ImportBranche, UneVenteRecueGardeSaCategorieEtSaSuppression) {
  // V1 carries the category and the deletion, V2 none of the three fields.
  deposer("ventes", {venteServeur("V1", "111", 1,
                                  {{"categorie_rired", "SALLE_ACCES"},
                                   {"status", "1"},
                                   {"delete_user", "Caissier 1"},
                                   {"delete_time", "2024-03-15 10:00:00"}}),
                     venteServeur("V2", "111", 1)});
  EXPECT_TRUE(silencieux());
  EXPECT_EQ(valeur("SELECT categorie_rired || '|' || delete_user || '|' || delete_time FROM ventes "
                   "WHERE iu = 'V1'")
                .toString(),
            QStringLiteral("SALLE_ACCES|Caissier 1|2024-03-15 10:00:00"));
  // COALESCE covers the category alone, since joining a NULL gives NULL. The two deletion fields
  // must therefore hold "no": left NULL, they would turn the whole text into an empty one.
  EXPECT_EQ(valeur("SELECT COALESCE(categorie_rired, '') || '|' || delete_user || '|' || delete_time FROM "
                   "ventes WHERE iu = 'V2'")
                .toString(),
            QStringLiteral("|no|no"));
}

// Back from all-online, the import of the last days finds device 1's products known: they keep their
// local ids, which the morning's entries name, so the stock screen's "Entré ce jour" still counts them;
// the other device's entry counts under this device's product of its barcode.
TEST_F(ImportBranche, LeRetourDuToutEnLigneGardeLesProduitsEtLesEntreesDuJour) {
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
  // A product the server already knows: it has an iu and is marked 'ok'. Returns the local id,
  // which the entries refer to.
  const auto produit = [](const char* bc, const char* nom, const char* iu) {
    return base().insert(QStringLiteral("produits"), {{"barcode", bc},
                                                      {"produit", nom},
                                                      {"qte", 10.0},
                                                      {"pa", 60.0},
                                                      {"pv", 100.0},
                                                      {"nature", "Produit"},
                                                      {"idm", "M1"},
                                                      {"id_suc", "S1"},
                                                      {"status", 0},
                                                      {"iu", iu},
                                                      {"etat", "ok"}});
  };
  const qint64 vitamine = produit("B1", "Vitamine C", "P-B1");
  const qint64 paracetamol = produit("B2", "Paracetamol 500", "P-B2");
  const QString jour = horloge::maintenant().date().toString(formatsDate::kJourStocke);
  QList<QJsonObject> auServeur;
  // The same two entries are put on the device as already sent and on the server under the same
  // iu, so the import must recognise them and not count them twice.
  for (const auto& [iu, id, bc, qte] :
       {std::tuple{"E1", vitamine, "B1", 4.0}, {"E2", paracetamol, "B2", 6.0}}) {
    semis(base()).insert(QStringLiteral("entre_sorties"), {{"iu", iu},
                                                           {"id_produit", id},
                                                           {"barcode", bc},
                                                           {"operation", "Entree"},
                                                           {"qte", qte},
                                                           {"status", "0"},
                                                           {"date_operation", jour},
                                                           {"idm", "M1"},
                                                           {"id_suc", "S1"},
                                                           {"etat", "ok"}});
    QJsonObject m = mouvementServeur(iu, bc, "Entree", qte);
    m.insert("date_operation", jour);
    m.insert("id_produit", id);
    auServeur << m;
  }
  // The other device's entry of the morning, naming Vitamine C by its own id, Paracetamol's here.
  QJsonObject autre = mouvementServeur("E3", "B1", "Entree", 2);
  autre.insert("date_operation", jour);
  // The id and the barcode disagree on purpose: a product id is local to the device that wrote it,
  // while the barcode means the same on both.
  autre.insert("id_produit", paracetamol);
  auServeur << autre;
  deposer("entre_sorties", auServeur);
  deposer("produits", {produitServeur("B1", 14, {{"iu", "P-B1"}, {"produit", "Vitamine C"}}),
                       produitServeur("B2", 16, {{"iu", "P-B2"}, {"produit", "Paracetamol 500"}})});
  EXPECT_TRUE(silencieux());

  // The ids must not move: a product deleted and inserted again would get a new one and leave the
  // morning's entries pointing at nothing.
  EXPECT_EQ(valeur("SELECT id FROM produits WHERE iu = 'P-B1'").toLongLong(), vitamine);
  EXPECT_EQ(valeur("SELECT id FROM produits WHERE iu = 'P-B2'").toLongLong(), paracetamol);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM produits"), 2);
  EXPECT_DOUBLE_EQ(valeur("SELECT qte FROM produits WHERE iu = 'P-B1'").toDouble(), 14);
  Navigateur* nav = ouvrirNavigateur(1024, 640);
  auto* ecran = new EntreesScreen;
  nav->push(ecran);
  ASSERT_TRUE(attendreQue([&] { return ecran->estCharge() && ecran->entreesJour().size() == 2; }))
      << ecran->entreesJour().size();
  // 4 from E1 and 2 from E3, by barcode. Had E3 been counted by the id it names, this would be 4
  // and Paracetamol 8.
  EXPECT_DOUBLE_EQ(ecran->entreesJour().value(QString::number(vitamine)), 6);
  EXPECT_DOUBLE_EQ(ecran->entreesJour().value(QString::number(paracetamol)), 6);
  fermerEcran(nav);
}

// An import stopped after its data steps leaves a mark in the preferences, and the realignment it
// still owed is done at the next start, once.
TEST_F(ImportBranche, ImportTueAvantSonRecalageRepriseAuDemarrage) {
  deposer("produits", {produitServeur("111", 10)});
  deposer("entre_sorties", {mouvementServeur("E1", "111", "Entree", 3)});
  deposer("ventes", {venteServeur("V1", "111", 1, {{"nature", "Produit"}})});
  // Each step writes in one transaction: a kill inside a step leaves what the steps before it wrote.
  for (const char* label : {"Produits", "Entrées stock", "Ventes"})
    EXPECT_EQ(etape(label), QString()) << label;
  // Stands for the end of the process: what follows can rely only on the database and the
  // preferences.
  moteurImport.reset();
  // What the stock engine would compute from the journal, left unwritten.
  const auto selonJournal = [] {
    // Stays at -1, which no check expects, if the quantity is never read.
    double qte = -1;
    try {
      base().transaction([&](Executor& e) {
        StockService::recomputeProduits(e, {QStringLiteral("111")}, QStringLiteral("S1"),
                                        QStringLiteral("M1"));
        qte = e.rawQuery("SELECT qte FROM produits WHERE barcode = '111'").first().first().toDouble();
        // Leaving by an exception undoes the transaction, so the recomputed stock is read without
        // being kept; this one type is caught just below.
        throw std::runtime_error("seulement lu");
      });
    } catch (const std::runtime_error&) {
    }
    return qte;
  };
  const auto stocke = [] { return valeur("SELECT qte FROM produits WHERE barcode = '111'").toDouble(); };
  // Sets the ground for the test: if the two already agreed, finding them equal after the
  // resumption would prove nothing.
  ASSERT_NE(selonJournal(), stocke()) << "the interrupted import leaves stock and journal apart";

  CaptureJournal journal;
  // Static, and called while no engine of the test exists, as at the start of the program.
  attendre(DashboardImportService::reprendreRecalages());
  EXPECT_DOUBLE_EQ(stocke(), 10);
  // The journal now leads to 10 as well: the realignment brought it to the server's quantity, so a
  // later recomputation no longer moves the stock.
  EXPECT_DOUBLE_EQ(selonJournal(), 10);
  EXPECT_TRUE(journal.contient("Import interrompu (M1, succursale S1) : recalage du stock"));
  EXPECT_FALSE(PreferencesStore::instance().containsKey(DashboardImportService::_cleRecalage("M1", "S1")));
  // Nothing left to resume; a whole import leaves nothing either.
  attendre(DashboardImportService::reprendreRecalages());
  // Still one line after the second call, which found no mark and did nothing.
  EXPECT_EQ(journal.compte("Import interrompu"), 1);
  moteurImport = DashboardImportService::creer();
  EXPECT_TRUE(silencieux());
  EXPECT_FALSE(PreferencesStore::instance().containsKey(DashboardImportService::_cleRecalage("M1", "S1")));
}

// A failed step does not stop the import: the 30 steps are all reported, but the pointer stays
// before the first failure. The next run resumes there and goes through the later steps again,
// even those that had succeeded.
TEST_F(ImportBranche, PointeurDEtapesParSuccursaleEtPeriode) {
  refuser("get_depenses");
  QList<int> appels;
  EXPECT_FALSE(silencieux([&](int i, int n, QString) {
    appels << i;
    EXPECT_EQ(n, 30);
  }));
  EXPECT_EQ(appels.size(), 30);
  // Four steps done in a row before the refused one. Progress counts from 1, so the next run
  // begins by reporting 5.
  EXPECT_EQ(PreferencesStore::instance().getInt(cleEtape()), 4);

  serveurEssai().effacerComportements();
  appels.clear();
  EXPECT_TRUE(silencieux([&](int i, int, QString) { appels << i; }));
  EXPECT_EQ(appels.first(), 5);
  // A complete import removes the pointer, so the next one begins at the first step.
  EXPECT_FALSE(PreferencesStore::instance().getInt(cleEtape()).has_value());

  // A pointer out of range starts again at the first step; so does another branch.
  PreferencesStore::instance().setInt(cleEtape(), 40);
  // The run below is for S1, so a first step of 5 would mean that it had read the pointer of S2.
  PreferencesStore::instance().setInt(cleEtape("S2"), 4);
  appels.clear();
  EXPECT_TRUE(silencieux([&](int i, int, QString) { appels << i; }));
  EXPECT_EQ(appels.first(), 1);
}

// Without a firm the import returns false before any progress call and before any request leaves.
TEST_F(ImportBranche, SansIdmRienNeDemarre) {
  PreferencesStore::instance().remove("idm");
  bool appele = false;
  EXPECT_FALSE(silencieux([&](int, int, QString) { appele = true; }));
  EXPECT_FALSE(appele);
  EXPECT_TRUE(serveurEssai().requetesRecues(DashboardImportService::kEndpoint).isEmpty());
}

// The import takes a lock shared by the whole process. While another holder has it, the silent
// import returns false at once and logs it, without waiting.
TEST_F(ImportBranche, UnSeulImportALaFois) {
  auto verrou = VerrouImport::prendre();
  ASSERT_TRUE(verrou);
  CaptureJournal journal;
  EXPECT_FALSE(silencieux());
  EXPECT_TRUE(journal.contient("[AutoSync/import] déjà en cours → ignore"));
  verrou.reset();
  // The refused import must neither take the lock nor keep it once its holder has let go.
  EXPECT_FALSE(VerrouImport::pris());
}

// When a step passes its limit the import moves on, but its request may still be on its way. The
// step must then write nothing, even when a valid answer comes.
TEST_F(ImportBranche, EtapeHorsDelaiNEcritPlusRien) {
  simulerTemps();  // the step's limit comes when the test moves the clock
  // The request's own delay is far longer than the step's 200 ms, so it is the step's limit that
  // ends it.
  DashboardImportService::setLimites(200, 90000);
  deposer("clients", {{{"iu", "C1"}, {"client", "tardif"}, {"idm", "M1"}, {"id_suc", "S1"}}});
  serveurEssai().setComportement(DashboardImportService::kEndpoint, {.delaiMs = 300, .fois = 1});
  // Copied out of the loop, because the list built in the for statement is gone when the loop
  // ends.
  ImportStep clients;
  for (const ImportStep& s : moteurImport->_buildSteps(kFinImport, QStringLiteral("S1"), QStringLiteral("M1"),
                                                       QStringLiteral("BOUTIQUE"), kDebutImport))
    if (s.label == QLatin1String("Clients")) clients = s;
  ASSERT_FALSE(clients.label.isEmpty());
  CaptureJournal journal;
  std::optional<QString> issue;
  // The coroutine gets what it needs as parameters, because the lambda object is destroyed at the
  // end of this statement while the task is still waiting. The step is copied into its frame; the
  // engine and the result are references to objects that outlive it.
  auto tache = [](DashboardImportService& m, ImportStep s, std::optional<QString>& r) -> QCoro::Task<> {
    r = co_await m.executerEtape(s);
  }(*moteurImport, clients, issue);
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 1; }));
  // One millisecond short of the 200, then the last one: the step ends at its limit and not
  // before.
  avancerMs(199);
  EXPECT_FALSE(issue.has_value());
  avancerMs(1);
  ASSERT_TRUE(attendreQue([&] { return issue.has_value(); }));
  EXPECT_EQ(*issue, DashboardImportService::kTexteDelai);
  // The late answer arrives after the next step could have started: nothing of it is written.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Lets whatever the late answer may have queued run first, so a count of 0 means that nothing
  // was written and not that nothing was written yet.
  epuiserEvenements();
  EXPECT_EQ(entier("SELECT COUNT(*) FROM clients"), 0);
}

// Lines wait in groups before they are written: a line met twice in one page, and a line of the
// device, still take the later status once, and every new line is written, in order.
TEST_F(ImportBranche, PageGroupeeLigneRepeteeEtConnue) {
  // Already on the device and marked as sent, so the page's later status applies to it.
  vente({{"iu", "L0"}, {"barcode", "111"}, {"etat", "ok"}, {"status", "0"}});
  QJsonArray page;
  for (int i = 1; i <= 250; ++i) page.append(venteServeur(QStringLiteral("L%1").arg(i), "111", 1));
  page.append(venteServeur("L7", "111", 1, {{"status", "5"}}));  // written earlier in this page
  page.append(venteServeur("L0", "111", 1, {{"status", "4"}}));  // held by the device
  page.append(venteServeur("L251", "111", 1));
  DatabaseService::instance().transaction(
      [&](Executor& tx) { DashboardImportService::ecrirePageJournal(tx, QStringLiteral("ventes"), page); });
  // L0 to L251. The page holds 253 lines, of which the second L7 and L0 change a row that exists;
  // L0 was there before.
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes WHERE iu LIKE 'L%'"), 252);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes WHERE iu = 'L7'"), 1);
  EXPECT_EQ(valeur("SELECT status FROM ventes WHERE iu = 'L7'").toString(), "5");
  EXPECT_EQ(valeur("SELECT status FROM ventes WHERE iu = 'L0'").toString(), "4");
  // Sorted by local id, which follows the order of insertion: the last line of the page was
  // written last, after the groups before it.
  EXPECT_EQ(valeur("SELECT iu FROM ventes WHERE iu LIKE 'L%' ORDER BY id DESC LIMIT 1").toString(), "L251");
  // The insert trigger ran for each grouped line.
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes WHERE iu LIKE 'L%' AND COALESCE(journee, '') = ''"), 0);
}

// A row whose number is text, an object or out of any sense is refused as pulls refuse it: not
// written, logged with its key, and the step goes on with the sound rows of the page.
TEST_F(ImportBranche, NombresInsensesRefusesParChaqueRecepteur) {
  // The same rule through receivers of different tables, with numbers that are text, an object, an
  // array or far too large.
  const struct {
    const char* etape;
    const char* secteur;
    const char* depot;
    const char* table;
    const char* cle;
    QJsonObject ligne;  // a sound row; its key gets "-bon" or "-mauvais"
    const char* colonne;
    QJsonValue insense;
  } cas[] = {
      {"Frais autres", "ECOLE", "frais_autres", "fraisAutres", "iu", {{"nom", "Bus"}}, "montant", "abc"},
      {"Apprenants",
       "ECOLE",
       "apprenants",
       "apprenants",
       "code",
       {{"nom", "Kasongo"}},
       "tot_frais",
       QJsonObject{{"a", 1}}},
      {"Patients", "HOPITAL", "patients", "patients", "iu", {{"nom", "Mwamba"}}, "total_facture", 1e300},
      {"Produits", "BOUTIQUE", "produits", "produits", "barcode", produitServeur("x", 2), "pv", "cher"},
      {"Ventes", "BOUTIQUE", "ventes", "ventes", "iu", venteServeur("x", "111", 1), "qte", QJsonArray{1}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.etape);
    const QString table = QString::fromLatin1(c.table), cle = QString::fromLatin1(c.cle);
    const QString bon = table + "-bon", mauvais = table + "-mauvais";
    // The bad row is copied from the sound one before the keys go in, so the two differ only by
    // their key and the one senseless value.
    QJsonObject sain = avec(c.ligne, {{"idm", "M1"}, {"id_suc", "S1"}}), casse = sain;
    sain.insert(cle, bon);
    casse.insert(cle, mauvais);
    casse.insert(QString::fromLatin1(c.colonne), c.insense);
    // The bad row comes first, so finding the sound one shows that the step went on after the
    // refusal.
    deposer(QString::fromLatin1(c.depot), {casse, sain});
    CaptureJournal journal;
    EXPECT_EQ(etape(QString::fromUtf8(c.etape), QString::fromLatin1(c.secteur)), "");
    const QString compte = "SELECT COUNT(*) FROM " + table + " WHERE " + cle + " = ?";
    EXPECT_EQ(entier(compte, {bon}), 1);
    EXPECT_EQ(entier(compte, {mauvais}), 0);
    // One line for the page, holding the list of refused rows.
    EXPECT_EQ(journal.compte("[Import] " + table + " rejets: ["), 1);
    // The reason the firm's server gives too, from the one table of bounds.
    const QString raison = bornesColonnes::refus(table, QString::fromLatin1(c.colonne), c.insense);
    // The reason must be escaped as in the log. A JSON document is written from an array or an
    // object, so the text goes through an array of one, whose brackets are then cut off: ["x"]
    // becomes "x".
    EXPECT_TRUE(journal.contient(
        QStringLiteral(R"("cle":"%1","reason":%2)")
            .arg(mauvais, QString::fromUtf8(QJsonDocument(QJsonArray{raison}).toJson(QJsonDocument::Compact))
                              .mid(1)
                              .chopped(1))));
  }
}

// The generic and firm-wide receivers check the columns the table itself declares numeric.
TEST_F(ImportGenerique, NombresInsensesRefusesSelonLaTable) {
  // Added to the table after it was made: the check has to come from the column type the table
  // declares, as no receiver knows this column by name.
  semis(base()).execute("ALTER TABLE essai_import ADD COLUMN montant REAL");
  // Text that reads as a number is accepted, spaces included: " 12.5 " passes. "1e308" reads as a
  // number but is out of bounds, and "sept" is refused because id_enligne is an INTEGER column.
  deposer("essai_import", {{{"iu", "A"}, {"nom", "a"}, {"montant", "1e308"}},
                           {{"iu", "B"}, {"nom", "b"}, {"montant", " 12.5 "}},
                           {{"iu", "C"}, {"nom", "c"}, {"id_enligne", "sept"}}});
  CaptureJournal journal;
  recevoir("essai_import");
  EXPECT_EQ(base().rawQuery("SELECT iu FROM essai_import").size(), 1);
  EXPECT_EQ(valeur("SELECT iu FROM essai_import"), "B");
  // The text looked for ends at "(1e308)": the second parenthesis closes the raw string.
  EXPECT_EQ(journal.compte(R"("cle":"A","reason":"montant : valeur hors bornes (1e308))"), 1);
  EXPECT_EQ(journal.compte(R"("cle":"C","reason":"id_enligne : valeur non numérique (sept))"), 1);

  // Loyalty points are held per firm, so they are deposited without a branch and their receiver
  // takes only the firm.
  deposer("gestion_fidelite",
          {{{"iu", "G1"}, {"client", "Amani"}, {"point", "beaucoup"}},
           {{"iu", "G2"}, {"client", "Baraka"}, {"point", 5}}},
          QString());
  attendre(moteurImport->_recevoirGestionFidelite("M1"));
  // Joins all the keys into one text, so "G2" also says that no other row is there.
  EXPECT_EQ(valeur("SELECT group_concat(iu) FROM gestion_fidelite"), "G2");
  EXPECT_EQ(journal.compte("[Import] gestion_fidelite rejets: ["), 1);
}
}  // namespace
