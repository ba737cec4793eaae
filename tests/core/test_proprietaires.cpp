// Writes of the owned tables and changes of the schema are refused at run time, whatever their spelling,
// outside the owner's scope: what the device's connection sees is the SQL SQLite compiles.
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QDir>
#include <QTemporaryFile>
#include <QTimer>
#include <stdexcept>
#include <string_view>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/plafonds.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/une_fois.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"

namespace {

using proprietaires::Portee;
using proprietaires::Proprietaire;

// Starts each test on a ready database holding one sale, F1 at status 3, with the check asked for
// on every table and no scope open. The tests try writes through `refus`, then read the tables
// back to see whether anything got through.
class Proprietaires : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // `GTEST_SKIP` returns from here at once: the test's body does not run and `db` stays null,
    // but `TearDown` still does.
    if (!proprietaires::verificationActive()) GTEST_SKIP() << "vérification absente de cette construction";
    // A survey run writes the refusals down instead.
    if (proprietaires::releve()) GTEST_SKIP() << "relevé des écrivains en cours";
    // This setting lives outside the fixture, so `TearDown` has to switch it off or later tests in
    // the same process would run under it.
    proprietaires::exigerToutes(true);
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
    // Inserting the sale is itself a write to an owned table, so it needs the test scope. The
    // scope closes at the end of `SetUp`, which leaves the tests to open their own.
    const proprietaires::PorteeEssai essai;
    db->rawInsert(QStringLiteral("INSERT INTO ventes (facture, status, idm) VALUES ('F1', 3, 'm1')"));
  }

  void TearDown() override {
    proprietaires::exigerToutes(false);
    TestDonnees::TearDown();
  }

  // The refusal's message, empty when `f` went through.
  static QString refus(const std::function<void()>& f) {
    // Only `ErreurMeruva` is turned into a message; another exception goes through and fails the
    // test. The message is returned whatever raised it, so finding the table's name in it says
    // more than finding it non-empty.
    try {
      f();
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }

  // Reads the row back from the database, with no scope needed for a read. `first()` requires that
  // F1 still exists.
  int statutF1() {
    return db->rawQuery(QStringLiteral("SELECT status FROM ventes WHERE facture = 'F1'"))
        .first()
        .value("status")
        .toInt();
  }

  // Borrowed from `DatabaseService`: the fixture never deletes it.
  Executor* db = nullptr;
};

// One write to try. `ecrire` runs it on the given executor, and `refusContient` is the part its
// refusal must contain: a table's name, or "schéma" for a change of structure. That same field
// also selects entries in `reecrituresDeVentes`.
struct Reecriture {
  const char* nom;
  std::function<void(Executor&)> ecrire;
  const char* refusContient;
};

// The entries reach the same tables through different spellings, so the check is tried on the
// final statement and not on how the source wrote it. Some tests look entries up by `nom`, so
// renaming one means changing those calls too. Being static, the list keeps references to its
// entries valid for the whole run.
const QList<Reecriture>& reecritures() {
  static const QList<Reecriture> liste{
      {"mise à jour par la couche, clôture dans le WHERE",
       [](Executor& db) {
         // The condition matches F1 as `SetUp` leaves it, so a write let through would really move
         // it from 3 to 0 and `statutF1` would show it.
         db.update(QStringLiteral("ventes"), {{QStringLiteral("status"), 0}},
                   QStringLiteral("facture = ? AND status = 3"), {QStringLiteral("F1")});
       },
       "ventes"},
      {"UPDATE brut sans la clôture dans le WHERE",
       [](Executor& db) {
         db.rawUpdate(QStringLiteral("UPDATE ventes SET status = 0 WHERE facture = 'F1'"));
       },
       "ventes"},
      {"nom de table dans une variable",
       [](Executor& db) {
         // The name is whole only at run time, so a search of the source for the table would not
         // find this write.
         const QString table = QStringLiteral("ven") + QStringLiteral("tes");
         db.update(table, {{QStringLiteral("status"), 0}}, QStringLiteral("facture = 'F1'"));
       },
       "ventes"},
      {"statut posé après la construction de la ligne",
       [](Executor& db) {
         Row ligne{{QStringLiteral("facture"), QStringLiteral("F2")}};
         ligne.insert(QStringLiteral("status"), 0);
         db.insert(QStringLiteral("ventes"), ligne);
       },
       "ventes"},
      {"INSERT INTO %1 rempli par arg",
       [](Executor& db) {
         db.rawInsert(QStringLiteral("INSERT INTO %1 (facture, status) VALUES ('F3', 0)")
                          .arg(QStringLiteral("ventes")));
       },
       "ventes"},
      {"REPLACE INTO",
       [](Executor& db) {
         db.execute(QStringLiteral("REPLACE INTO ventes (facture, status) VALUES ('F4', 0)"));
       },
       "ventes"},
      {"DELETE d'une autre table possédée",
       [](Executor& db) { db.rawUpdate(QStringLiteral("DELETE FROM journaliers")); }, "journaliers"},
      {"CREATE %1 rempli par arg",
       [](Executor& db) {
         // An index on `ventes` is a change of structure, so the refusal speaks of the schema and
         // not of the table.
         db.execute(QStringLiteral("CREATE %1 idx_essai ON ventes (facture)").arg(QStringLiteral("INDEX")));
       },
       "schéma"},
      {"ALTER joint à TABLE",
       [](Executor& db) {
         db.execute(QStringLiteral("ALTER") + QStringLiteral(" TABLE ventes ADD COLUMN essai TEXT"));
       },
       "schéma"},
      {"CREATE TABLE d'une table libre",
       [](Executor& db) { db.execute(QStringLiteral("CREATE TABLE essai_libre (x)")); }, "schéma"},
      {"DROP TRIGGER",
       [](Executor& db) { db.execute(QStringLiteral("DROP TRIGGER IF EXISTS trg_ventes_cle")); }, "schéma"},
      {"SQL lu d'un fichier",
       [](Executor& db) {
         QTemporaryFile f;
         // `ASSERT_TRUE` leaves only this lambda, which has to return void for it. The caller then
         // goes on.
         ASSERT_TRUE(f.open());
         f.write("CREATE INDEX idx_fichier ON ventes (idm)");
         // Writing left the position at the end of the file; without going back to the start,
         // `readAll` would return nothing.
         f.seek(0);
         db.execute(QString::fromUtf8(f.readAll()));
       },
       "schéma"},
      {"ADD COLUMN d'une table non déclarée",
       [](Executor& db) { db.execute(QStringLiteral("ALTER TABLE produits ADD COLUMN essai_libre TEXT")); },
       "schéma"},
      {"journal du stock écrit hors de son moteur",
       [](Executor& db) {
         // B1 is looked for at the end of the refusal test to show that no row was written.
         db.insert(QStringLiteral("entre_sorties"),
                   {{QStringLiteral("barcode"), QStringLiteral("B1")}, {QStringLiteral("qte"), 5}});
       },
       "entre_sorties"},
  };
  return liste;
}

// Each entry is tried twice, first with no scope and then under the parking module's. The tables
// are read once after the loop, so a single write that slipped through in either try would show
// there.
TEST_F(Proprietaires, ChaqueReecritureEstRefuseeHorsDeSonProprietaireEtRienNestEcrit) {
  for (const Reecriture& r : reecritures()) {
    SCOPED_TRACE(r.nom);
    // This try has to come before `autre` is built, while no scope is open.
    const QString message = refus([&] { r.ecrire(*db); });
    EXPECT_TRUE(message.contains(QString::fromUtf8(r.refusContient))) << message.toStdString();
    // Another module's scope does not open the table either.
    const Portee autre(Proprietaire::parking);
    EXPECT_FALSE(refus([&] { r.ecrire(*db); }).isEmpty());
  }
  EXPECT_EQ(statutF1(), 3);
  // F2, F3 and F4 are the invoices that the entries try to insert.
  EXPECT_EQ(db->rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE facture <> 'F1'")).size(), 0);
  EXPECT_TRUE(db->rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('ventes') WHERE name = 'essai'"))
                  .isEmpty());
  EXPECT_TRUE(
      db->rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('produits') WHERE name = 'essai_libre'"))
          .isEmpty());
  EXPECT_TRUE(
      db->rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'idx_fichier'")).isEmpty());
  EXPECT_TRUE(db->rawQuery(QStringLiteral("SELECT 1 FROM entre_sorties WHERE barcode = 'B1'")).isEmpty());
}

// The stock journal is the engine's alone: the modules that move stock, which once wrote it themselves,
// are refused; the profile's purge still empties it.
TEST_F(Proprietaires, LeJournalDuStockNeSEcritQueSousSonMoteur) {
  // The statement is the same for every module in the list, so the open scope alone decides
  // whether it passes.
  const QString sql = QStringLiteral("UPDATE entre_sorties SET qte = 0");
  const QList<std::pair<Proprietaire, bool>> cas{
      {Proprietaire::produits, false}, {Proprietaire::succursales, false}, {Proprietaire::vente, false},
      {Proprietaire::hotel, false},    {Proprietaire::stock, true},        {Proprietaire::profil, true},
  };
  for (const auto& [proprietaire, admis] : cas) {
    SCOPED_TRACE(int(proprietaire));
    // Built inside the loop, so one module's scope closes before the next opens and their rights
    // never add up.
    const Portee p(proprietaire);
    const QString message = refus([&] { db->rawUpdate(sql); });
    EXPECT_EQ(message.isEmpty(), admis) << message.toStdString();
  }
}

// The rewrites of a sale line, the only ones the sale writer's scope opens.
QList<Reecriture> reecrituresDeVentes() {
  // Keeps the entries whose expected text is exactly "ventes"; the index on that table expects
  // "schéma" and stays out. The `string_view` makes the comparison one of text, where `==` on two
  // char pointers would compare addresses.
  QList<Reecriture> r;
  for (const Reecriture& x : reecritures())
    if (std::string_view(x.refusContient) == "ventes") r << x;
  return r;
}

// Finds an entry by its exact name. An unknown name throws `std::out_of_range`, which `refus` does
// not catch, so a renamed entry fails the test that uses it instead of passing for a refusal.
const Reecriture& reecriture(std::string_view nom) {
  for (const Reecriture& x : reecritures())
    if (nom == x.nom) return x;
  throw std::out_of_range(std::string(nom));
}

TEST_F(Proprietaires, LeProprietaireEcritEtLeSchemaChangeSousLesEtapes) {
  {
    const Portee vente(Proprietaire::vente);
    // These writes run for real under their owner's scope: F1 drops to 0 and F2, F3 and F4 are
    // inserted.
    for (const Reecriture& r : reecrituresDeVentes()) {
      SCOPED_TRACE(r.nom);
      EXPECT_EQ(refus([&] { r.ecrire(*db); }), QString());
    }
    // The sale writer's scope opens no other module's table, nor the schema.
    EXPECT_FALSE(refus([&] { db->rawUpdate(QStringLiteral("DELETE FROM hotel_sejours")); }).isEmpty());
    // This refused try must create nothing, as the same `CREATE TABLE`, which has no `IF NOT
    // EXISTS`, has to succeed at the end of the test.
    EXPECT_FALSE(refus([&] { reecriture("CREATE TABLE d'une table libre").ecrire(*db); }).isEmpty());
  }
  // The 0 shows that the accepted writes took effect, not merely that they raised no error.
  EXPECT_EQ(statutF1(), 0);
  {
    // The sale scope closed with its block, so what passes here passes under the schema's scope
    // alone.
    const Portee schema(Proprietaire::schema);
    EXPECT_EQ(refus([&] { reecriture("CREATE %1 rempli par arg").ecrire(*db); }), QString());
    // The schema runner's data steps write any table.
    EXPECT_EQ(refus([&] { reecriture("DELETE d'une autre table possédée").ecrire(*db); }), QString());
  }
  {
    // A fixture bends the schema by hand (a failing trigger, a table dropped) under the test scope.
    const proprietaires::PorteeEssai essai;
    EXPECT_EQ(refus([&] { reecriture("CREATE TABLE d'une table libre").ecrire(*db); }), QString());
  }
}

// The sale lines are held in an ordinary run too, whatever the spelling of their write.
TEST_F(Proprietaires, LesLignesDeVenteSontTenuesDansUneExecutionOrdinaire) {
  // Undoes what `SetUp` asked for, so only the tables held without that request are checked from
  // here on.
  proprietaires::exigerToutes(false);
  for (const Reecriture& r : reecrituresDeVentes()) {
    SCOPED_TRACE(r.nom);
    EXPECT_TRUE(refus([&] { r.ecrire(*db); }).contains(QStringLiteral("ventes")));
  }
  EXPECT_EQ(statutF1(), 3);
  EXPECT_EQ(db->rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE facture <> 'F1'")).size(), 0);
}

// What an ordinary run checks, without every table asked for: the sectors' tables and the schema.
TEST_F(Proprietaires, LesTablesDesSecteursEtLeSchemaSontTenusDansUneExecutionOrdinaire) {
  proprietaires::exigerToutes(false);
  // Pairs each table with the scope that must open it. For `hotel_loyers`, the delete is refused
  // with no scope and the refusal names the table; the same delete then passes under `hotel`.
  const QList<std::pair<const char*, Proprietaire>> tenues{
      {"hotel_sejours", Proprietaire::hotel},
      {"hotel_reservations", Proprietaire::hotel},
      {"hotel_factures", Proprietaire::hotel},
      {"hotel_loyers", Proprietaire::hotel},
      {"abonnements_salle", Proprietaire::salle_sport},
      {"presences_gym", Proprietaire::salle_sport},
      {"presences_coach", Proprietaire::salle_sport},
      {"operations_epargne_carte", Proprietaire::epargne_cartes},
      {"sieges_engins", Proprietaire::transport},
      {"paiementloyer", Proprietaire::location},
      {"prestation_abonnes", Proprietaire::abonnements},
      {"patients", Proprietaire::hopital},
      {"entre_sorties", Proprietaire::stock},
      {"presences_ecole", Proprietaire::ecole},
      {"inscriptions_ecole", Proprietaire::ecole},
      {"presences_travailleur", Proprietaire::personnel},
      {"operations", Proprietaire::cooperative},
      {"consultations", Proprietaire::hopital},
      {"caisse_change", Proprietaire::change},
      {"mouvements_tresorerie", Proprietaire::tresorerie},
      {"depenses", Proprietaire::depenses},
      {"approvisionner_caisse", Proprietaire::depenses},
      {"solde_caisse", Proprietaire::depenses},
      {"proforma", Proprietaire::proforma},
  };
  for (const auto& [table, proprietaire] : tenues) {
    SCOPED_TRACE(table);
    // A `DELETE` without a condition names no column, so one text fits tables of different shapes.
    const QString sql = QStringLiteral("DELETE FROM ") + QString::fromLatin1(table);
    // Has to run before `p` is built, since that scope stays open until the end of the round.
    EXPECT_TRUE(refus([&] { db->rawUpdate(sql); }).contains(QString::fromLatin1(table)));
    const Portee p(proprietaire);
    EXPECT_EQ(refus([&] { db->rawUpdate(sql); }), QString());
  }
  EXPECT_TRUE(refus([&] {
                reecriture("CREATE TABLE d'une table libre").ecrire(*db);
              }).contains(QStringLiteral("schéma")));
}

TEST_F(Proprietaires, UneInstructionPrepareeSousLaPorteeEstRefuseeQuandElleResertHors) {
  // The text is the same for both runs and only the bound value changes, so a statement kept from
  // the first can serve the second. The right to write must therefore be looked at on each run: an
  // answer kept from the preparation, made under the sale scope, would let the second through.
  const QString sql = QStringLiteral("UPDATE ventes SET status = ? WHERE facture = 'F1'");
  {
    const Portee vente(Proprietaire::vente);
    db->rawUpdate(sql, {0});
  }
  EXPECT_FALSE(refus([&] { db->rawUpdate(sql, {1}); }).isEmpty());
  // 0 comes from the first write; 1 would mean that the second had gone through.
  EXPECT_EQ(statutF1(), 0);
}

TEST_F(Proprietaires, LesEcrituresDunDeclencheurSontCellesDuSchema) {
  {
    const Portee schema(Proprietaire::schema);
    db->execute(QStringLiteral("CREATE TABLE essai_libre (facture TEXT)"));
    // Creating the trigger needs the schema's scope, and that is where its later write to `ventes`
    // is decided.
    db->execute(
        QStringLiteral("CREATE TRIGGER trg_essai_libre AFTER INSERT ON essai_libre BEGIN "
                       "UPDATE ventes SET status = 0 WHERE facture = NEW.facture; END"));
  }
  // No scope is open for this insert. It passes, and the trigger's `UPDATE` passes with it, taking
  // F1 from 3 to 0: a trigger's writes are not held to the scope of the code that fires it.
  EXPECT_EQ(refus([&] { db->rawInsert(QStringLiteral("INSERT INTO essai_libre VALUES ('F1')")); }),
            QString());
  EXPECT_EQ(statutF1(), 0);
}

TEST_F(Proprietaires, UnePorteeNeTraversePasUnCoAwait) {
  bool ecritAvant = false;
  QString refusApres;
  QString refusAutreTravail;
  bool fini = false;
  QTimer minuterie;
  minuterie.setSingleShot(true);
  // The captures live in the lambda object and not in the coroutine's frame, so `tache` has to
  // outlive the wait; calling a temporary lambda here would leave them dangling on resumption.
  auto tache = [&]() -> QCoro::Task<> {
    const Portee vente(Proprietaire::vente);
    ecritAvant = refus([&] { db->rawUpdate(QStringLiteral("UPDATE ventes SET status = 0")); }).isEmpty();
    // A zero timer fires only from the event loop, so its signal cannot come before the `co_await`
    // below is listening for it.
    minuterie.start(0);
    co_await qCoro(&minuterie, &QTimer::timeout);
    // The variable `vente` still exists here, but what it allowed ended when the coroutine was
    // suspended. Code that writes after a wait needs to open a new scope.
    refusApres = refus([&] { db->rawUpdate(QStringLiteral("UPDATE ventes SET status = 5")); });
    fini = true;
  };
  // A QCoro task starts at once and runs to its first wait, so the first write is done and the
  // timer started before the next call is queued.
  auto t = tache();
  // Other work the loop runs while the coroutine waits.
  QMetaObject::invokeMethod(
      &minuterie,
      [&] {
        refusAutreTravail = refus([&] { db->rawUpdate(QStringLiteral("UPDATE ventes SET status = 1")); });
      },
      Qt::QueuedConnection);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(ecritAvant);
  EXPECT_FALSE(refusApres.isEmpty());
  EXPECT_FALSE(refusAutreTravail.isEmpty());
  // The three writes set 0, 1 and 5, so the final status tells them apart: 0 means that only the
  // one before the wait took effect.
  EXPECT_EQ(statutF1(), 0);
}

TEST_F(Proprietaires, LesBasesQuiNeSontPasCelleDuPosteNeSontPasVerifiees) {
  ConnexionSqlite autre;
  // This connection is opened directly on another file and not obtained from `DatabaseService`.
  // Its table bears the owned name `ventes`, which shows that the name alone does not bring a
  // refusal.
  autre.ouvrir(QDir(dossier()).filePath(QStringLiteral("serveur.db")));
  EXPECT_EQ(refus([&] {
              autre.execute(QStringLiteral("CREATE TABLE ventes (facture TEXT, status INTEGER)"));
              autre.rawInsert(QStringLiteral("INSERT INTO ventes VALUES ('F1', 0)"));
            }),
            QString());
}

// A savings card's pay-out is a once-only event: its row in the done state ("retrait", status 0) is
// written only for an occurrence asked of the rule (`uneFois::prendre`), whatever the spelling and even
// by the card's owner.
class ProprietairesFaits : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A fatal failure in the base `SetUp` returns only from that function, so it has to be looked
    // for here before going on.
    if (HasFatalFailure()) return;
    if (!proprietaires::verificationActive()) GTEST_SKIP() << "vérification absente de cette construction";
    if (proprietaires::releve()) GTEST_SKIP() << "relevé des écrivains en cours";
    PreferencesStore::instance().setString(QStringLiteral("idm"), QStringLiteral("m1"));
    PreferencesStore::instance().setString(QStringLiteral("idsuc"), QStringLiteral("s1"));
    db = attendre(DatabaseService::instance().database());
  }
  // Waits for the rule's answer, so the request is settled before the write that follows. The same
  // `occurrence` text fills two fields of the request, and an error raised by the rule goes to the
  // caller.
  static void demander(const char* evenement, const char* carte, const char* occurrence) {
    attendre(uneFois::prendre({evenement,
                               {QString::fromLatin1(carte)},
                               QString::fromLatin1(occurrence),
                               QString::fromLatin1(occurrence),
                               8,
                               QStringLiteral("USD"),
                               QString()}));
  }
  Executor* db = nullptr;
};

TEST_F(ProprietairesFaits, UneLigneNePasseALEtatFaitQuePourUneOccurrenceDemandeeASaRegle) {
  // The rows differ only by `iu` and `operation`. Their status is "0" throughout, so "retrait"
  // gives the guarded state and "depot" an ordinary row.
  const auto versement = [](const char* iu, const char* operation) {
    return Row{{QStringLiteral("iu"), QString::fromLatin1(iu)},
               {QStringLiteral("iu_carte"), QStringLiteral("C1")},
               {QStringLiteral("operation"), QString::fromLatin1(operation)},
               {QStringLiteral("status"), QStringLiteral("0")},
               {QStringLiteral("idm"), QStringLiteral("m1")},
               {QStringLiteral("montant"), 8.0}};
  };
  {
    // D1 is put in under the test scope as a deposit; later cases try to turn it into a withdrawal
    // and to mark it.
    const proprietaires::PorteeEssai essai;
    db->insert(QStringLiteral("operations_epargne_carte"), versement("D1", "depot"));
  }
  // The cases run in order on one database and build on each other: the marking and the change of
  // occurrence both need the R6 row that an earlier case inserts.
  struct Cas {
    const char* nom;
    std::function<void(Executor&)> ecrire;
    bool refuse;
    std::function<void()> avant = {};  // what the writer asks of the rules first
  };
  // The returned lambda outlives this call, so it copies `iu` and `versement`; holding `iu` by
  // reference would leave it dangling. The copied pointer stays valid because the callers pass
  // string literals.
  const auto inserer = [&versement](const char* iu) {
    return
        [=](Executor& e) { e.insert(QStringLiteral("operations_epargne_carte"), versement(iu, "retrait")); };
  };
  const QList<Cas> cas{
      {"insertion par la couche", inserer("R1"), true},
      {"REPLACE brut",
       [](Executor& e) {
         e.execute(
             QStringLiteral("REPLACE INTO operations_epargne_carte (iu, iu_carte, operation, status) "
                            "VALUES ('R2', 'C1', 'retrait', '0')"));
       },
       true},
      {"un dépôt changé en retrait",
       [](Executor& e) {
         // D1 already exists, so this reaches the done state by changing a row: an update must be
         // held to the rule just as an insert is.
         e.rawUpdate(
             QStringLiteral("UPDATE operations_epargne_carte SET operation = 'retrait' WHERE iu = 'D1'"));
       },
       true},
      {"dans une transaction, qui perd aussi ses autres lignes",
       [&](Executor& e) {
         // D2 is a deposit that would pass alone, but it shares the transaction with R3. The
         // refusal undoes both, and D2 is missing from the list read at the end.
         dansTransaction(e, [&] {
           e.insert(QStringLiteral("operations_epargne_carte"), versement("D2", "depot"));
           inserer("R3")(e);
         });
       },
       true},
      {"son occurrence demandée pour un autre événement", inserer("R4"), true,
       [] { demander(uneFois::kMoisSalle, "M1", "R4"); }},
      {"une autre occurrence demandée", inserer("R5"), true,
       [] { demander(uneFois::kRetraitCarte, "C9", "R9"); }},
      {"son occurrence demandée à la règle", inserer("R6"), false,
       [] { demander(uneFois::kRetraitCarte, "C1", "R6"); }},
      {"une ligne faite qui garde sa carte et son occurrence (marque d'envoi)",
       [](Executor& e) {
         // Neither row asks the rule again: D1 is a deposit, and R6 is already done and keeps its
         // card and occurrence, so its earlier request still covers it.
         e.rawUpdate(QStringLiteral("UPDATE operations_epargne_carte SET etat = 'ok' WHERE iu = 'D1'"));
         e.rawUpdate(QStringLiteral("UPDATE operations_epargne_carte SET etat = 'ok' WHERE iu = 'R6'"));
       },
       false},
      {"une ligne faite dont l'occurrence change, même longueur et même statut",
       [](Executor& e) {
         // R8 was never asked for. It is as long as R6 and the status does not move, so only
         // comparing the values themselves reveals the change.
         e.rawUpdate(
             QStringLiteral("UPDATE operations_epargne_carte SET iu = 'R8', etat = 'ok' WHERE iu = 'R6'"));
       },
       true},
      {"reçue du serveur",
       [&](Executor& e) {
         // Opened inside the card owner's scope that the loop holds. Under it R7 is accepted with
         // no request made to the rule.
         const Portee reception(Proprietaire::reception);
         inserer("R7")(e);
       },
       false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The request goes first, since the write is judged by what has been asked for. Calling an
    // empty `std::function` would throw, hence the test.
    if (c.avant) c.avant();
    // The table's owner is in scope for every case, so ownership is satisfied and a refusal has to
    // come from the once-only rule.
    const Portee carte(Proprietaire::epargne_cartes);
    QString message;
    try {
      c.ecrire(*db);
    } catch (const ErreurMeruva& e) {
      message = e.message();
    }
    if (c.refuse)
      EXPECT_TRUE(message.contains(QStringLiteral("retrait_carte"))) << message.toStdString();
    else
      EXPECT_EQ(message, QString());
    // A refusal leaves nothing behind: the next write goes through.
    EXPECT_NO_THROW(db->rawUpdate(QStringLiteral("UPDATE operations_epargne_carte SET montant = 8")));
  }
  QStringList lignes;
  for (const Row& r :
       db->rawQuery(QStringLiteral("SELECT iu, operation FROM operations_epargne_carte ORDER BY iu")))
    lignes << r.value("iu").toString() + QLatin1Char(' ') + r.value("operation").toString();
  // R1 to R5 were refused, D2 went with its transaction, D1 is still a deposit and R6 kept its
  // name. R7 is there because it came in under the reception scope.
  EXPECT_EQ(lignes, (QStringList{QStringLiteral("D1 depot"), QStringLiteral("R6 retrait"),
                                 QStringLiteral("R7 retrait")}));
}

// Collects the tables named by the once-only events and by the caps, counting both a cap's
// `tirages` and its lines, then looks up the declaration of each. Adding an event or a cap on a
// table with no declared writer fails here. A table collected twice is simply checked twice.
TEST(DeclarationProprietaires, ChaqueTableDunEvenementOuDunPlafondADesEcrivains) {
  QStringList tables;
  for (const uneFois::Evenement& e : uneFois::evenements()) tables << QString::fromUtf8(e.table);
  for (const plafonds::Plafond& p : plafonds::plafonds()) {
    tables << QString::fromUtf8(p.tirages.table);
    for (const plafonds::Lignes* l : plafonds::lignesDuPlafond(p)) tables << QString::fromUtf8(l->table);
  }
  for (const QString& t : tables) {
    const QByteArray nom = t.toUtf8();
    const proprietaires::Declaration* d = proprietaires::declaration(nom.toStdString());
    // An `ASSERT`, because the next line dereferences the pointer.
    ASSERT_NE(d, nullptr) << nom.constData();
    EXPECT_FALSE(d->ecrivains.isEmpty()) << nom.constData();
  }
}

}  // namespace
