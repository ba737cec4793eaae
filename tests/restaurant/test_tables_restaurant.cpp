/*
 * Runs the restaurant's tables and waiters through a real database and a test web server: adding,
 * renaming, deleting, assigning, loading, pushing and importing. The fixture opens the database at
 * a set time and stores firm M1 and branch S1. Offline, an action changes the row in tbl and puts
 * its etat back to "no"; with internet_only at "oui" the same functions go to the server and leave
 * tbl alone. A successful push of tables turns etat to "ok", and an import relies on that mark to
 * know which local rows it may overwrite. Failures are staged by giving a route a canned status,
 * body or delay before the call.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "recus/envois_ouverture.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "serveur_essai/endpoint_envois_recu.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace testTablesRestaurant {

namespace {

// Adds to the server fixture a database and the two preferences, idm and idsuc, that scope the
// rows. A test that needs another state changes the preference itself after SetUp.
class TablesRestaurant : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // The date and time matter: keys made by ajouterTable begin with them, so 14 March 2025 at
    // 09:30:05 gives the prefix 20250314093005 that the tests look for.
    db = ouvrirBaseAu(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)));
    // Delays run at a twentieth of their length: a limit of 30 s comes down to 1.5 s, which an
    // answer held back for 3000 ms overruns.
    horloge::setFacteurDelais(0.05);
    pref("idm", "M1");
    pref("idsuc", "S1");
  }
  // The clock and the delay factor belong to the process, not to this object: left as they are,
  // they would carry over into the next test. The parent's tear-down comes last, mirroring SetUp.
  void TearDown() override {
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  void pref(const QString& cle, const QString& valeur) {
    PreferencesStore::instance().setString(cle, valeur);
  }
  // Writes the row directly instead of through ajouterTable, so that the test chooses the key,
  // branch and marks, and returns the new row's id. The defaults describe a live table not yet
  // sent: status "0" (a deleted one has "1"), etat "no", and serveur "no" for a table without a
  // waiter.
  qint64 table(const QString& nom, const QString& iu, const QString& status = "0", const QString& suc = "S1",
               const QString& etat = "no") {
    return db->insert("tbl", Row{{"nom_tbl", nom},
                                 {"idm", "M1"},
                                 {"id_suc", suc},
                                 {"status", status},
                                 {"etat", etat},
                                 {"serveur", "no"},
                                 {"iu", iu}});
  }
  // Reads the whole table, deleted rows and other branches included, so sizes checked against it
  // count those too. Ordered by id, the last row is the latest one added.
  Rows tables() { return db->rawQuery("SELECT * FROM tbl ORDER BY id"); }
  // Counts the requests that reached a route, which lets a test prove that nothing was sent, or
  // that a cached answer was used.
  int postes(const QString& chemin) { return serveurEssai().requetesRecues(chemin).size(); }
  // Sets how a route answers from now on, until it is set again or the behaviours are cleared. A
  // status of 0 with a delay keeps the route's ordinary answer and only makes it late: the push
  // held for 150 ms below still succeeds.
  void panne(const QString& chemin, int statut, const QByteArray& corps = {}, int delaiMs = 0) {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    c.delaiMs = delaiMs;
    serveurEssai().setComportement(chemin, c);
  }
  // Set by SetUp for the running test; nothing here deletes it.
  Executor* db = nullptr;
};

TEST_F(TablesRestaurant, AjoutLocalRefuseUnNomVivantEtGardeDesIdentifiantsDistincts) {
  auto r = attendre(tablesRestaurant::ajouterTable("Terrasse"));
  EXPECT_TRUE(r.reussi);
  EXPECT_TRUE(r.vide());
  Rows t = tables();
  ASSERT_EQ(t.size(), 1);
  const QString premiere = t[0].value("iu").toString();
  EXPECT_TRUE(premiere.startsWith("20250314093005")) << premiere.toStdString();
  // 14 digits of date and time, then 4 more characters that keep apart two tables made within the
  // same second.
  EXPECT_EQ(premiere.size(), 18);
  EXPECT_EQ(t[0].value("serveur").toString(), "no");
  EXPECT_EQ(t[0].value("etat").toString(), "no");

  // The refusal names the table and must leave the database as it was, hence the count still at 1.
  r = attendre(tablesRestaurant::ajouterTable("Terrasse"));
  EXPECT_FALSE(r.reussi);
  EXPECT_EQ(r.texte, "Table \"Terrasse\" existe déjà.");
  EXPECT_EQ(tables().size(), 1);

  // Same second: another key, so the two tables never share their order lines, here or on another device.
  r = attendre(tablesRestaurant::ajouterTable("Salon"));
  EXPECT_TRUE(r.reussi);
  const QString seconde = tables().last().value("iu").toString();
  EXPECT_TRUE(seconde.startsWith("20250314093005")) << seconde.toStdString();
  EXPECT_NE(seconde, premiere);

  // A deleted table's name, or one of another branch, is free.
  db->execute("UPDATE tbl SET status = '1' WHERE nom_tbl = 'Terrasse'");
  // Inserted by hand because ajouterTable works in the stored branch, S1, and the homonym has to
  // sit in S2.
  table("Jardin", "20240101000000", "0", "S2");
  EXPECT_TRUE(attendre(tablesRestaurant::ajouterTable("Terrasse")).reussi);
  EXPECT_TRUE(attendre(tablesRestaurant::ajouterTable("Jardin")).reussi);
  // Five rows: the deleted Terrasse, Salon, the Jardin of S2, then the new Terrasse and the new
  // Jardin.
  EXPECT_EQ(tables().size(), 5);
}

TEST_F(TablesRestaurant, RenommerSupprimerAffecterEnLocal) {
  // Starts as already sent, so that the return to "no" shows. A change that left "ok" would look
  // as if the server had it already.
  const qint64 id = table("T1", "A1", "0", "S1", "ok");
  attendre(tablesRestaurant::renommerTable(QString::number(id), "Terrasse"));
  EXPECT_EQ(tables()[0].value("nom_tbl").toString(), "Terrasse");
  EXPECT_EQ(tables()[0].value("etat").toString(), "no");
  // Marked as sent again between the two actions; otherwise the "no" left by the renaming would
  // hide an assignment that forgets to set it.
  db->execute("UPDATE tbl SET etat = 'ok'");
  attendre(tablesRestaurant::affecterServeur(QString::number(id), "Marc"));
  EXPECT_EQ(tables()[0].value("serveur").toString(), "Marc");
  EXPECT_EQ(tables()[0].value("etat").toString(), "no");
  // Deleting keeps the row and sets status to "1", so that the deletion itself can still be
  // pushed; chargerTables leaves such rows out.
  attendre(tablesRestaurant::supprimerTable(QString::number(id)));
  EXPECT_EQ(tables()[0].value("status").toString(), "1");
  // The list is present but empty, which differs from the missing value given when the tables
  // could not be read.
  EXPECT_TRUE(attendre(tablesRestaurant::chargerTables())->isEmpty());

  // An open order line is a sale of status 3 tied to the table by its key, here A1, and not by its
  // row id. It counts even with a quantity of 0.
  semis(db).insert(
      "ventes",
      Row{{"tableid", "A1"}, {"status", 3}, {"qte", 0}, {"tot_pv", 0}, {"idm", "M1"}, {"id_suc", "S1"}});
  EXPECT_EQ(tablesRestaurant::lignesOuvertes(*db, "M1", "S1", "A1"), 1);
  // The same firm and table key in another branch give nothing: the branch is part of the
  // condition.
  EXPECT_EQ(tablesRestaurant::lignesOuvertes(*db, "M1", "S2", "A1"), 0);
}

TEST_F(TablesRestaurant, ChargementLocalSansSuccursale) {
  table("T1", "A1");
  // T1 is inserted first, so the missing result below comes from the lost branch and not from an
  // empty table.
  PreferencesStore::instance().remove("idsuc");
  CaptureJournal journal;
  // No value at all, so the caller can tell "could not read" from "no tables". The waiters' loader
  // makes no such difference and gives an empty list.
  EXPECT_FALSE(attendre(tablesRestaurant::chargerTables()).has_value());
  EXPECT_TRUE(journal.contient("Valeurs 'idm' ou 'idsuc' manquantes"));
  EXPECT_TRUE(attendre(tablesRestaurant::chargerServeurs(std::make_shared<CacheServeurs>())).isEmpty());
}

TEST_F(TablesRestaurant, EnLigneLesActionsPassentParLeServeur) {
  // This one preference sends the same functions to the server instead of the local database.
  pref("internet_only", "oui");
  restaurant_essai::ajouter(
      serveurEssai(), "restaurant_tables",
      Row{{"nom_tbl", "VIP"}, {"idm", "M1"}, {"id_suc", "S1"}, {"iu", "20250314093005"}});
  auto t = attendre(tablesRestaurant::chargerTables());
  ASSERT_TRUE(t.has_value());
  ASSERT_EQ(t->size(), 1);
  // The id is the server's: online, renaming, assigning and deleting refer to the table by it.
  const QString id = t->first().value("id").toString();

  // Another device's table of this very second keeps its order lines: the new one has a key of its own.
  EXPECT_TRUE(attendre(tablesRestaurant::ajouterTable("Bar")).reussi);
  attendre(tablesRestaurant::renommerTable(id, "VIP 2"));
  attendre(tablesRestaurant::affecterServeur(id, "Awa"));
  const Rows s = restaurant_essai::lignes(serveurEssai(), "restaurant_tables", "M1");
  // VIP's key is the bare second in which Bar is created. Two rows show that Bar was added beside
  // VIP and did not replace it.
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].value("nom_tbl").toString(), "VIP 2");
  EXPECT_EQ(s[0].value("serveur").toString(), "Awa");
  EXPECT_TRUE(tables().isEmpty());  // nothing written locally

  // No answer: the connection text, for every action; the lists stay as they are.
  for (const auto& [statut, corps] : QList<QPair<int, QByteArray>>{{500, "erreur"}, {200, "pas du json"}}) {
    // An error status and a 200 whose body is not JSON end alike, since neither gives an answer
    // that can be read.
    panne(cheminsEssai::kCaisseRired, statut, corps);
    EXPECT_EQ(attendre(tablesRestaurant::ajouterTable("X")).texte, tablesRestaurant::kConnexionImpossible);
    EXPECT_EQ(attendre(tablesRestaurant::supprimerTable(id)).texte, tablesRestaurant::kConnexionImpossible);
    EXPECT_FALSE(attendre(tablesRestaurant::chargerTables()).has_value());
  }
  serveurEssai().effacerComportements();
  // A refusal without a message.
  panne(cheminsEssai::kCaisseRired, 200, R"({"status":"error"})");
  // The answer is readable here, so the text is not the connection one; without a message from the
  // server a general wording stands in.
  EXPECT_EQ(attendre(tablesRestaurant::ajouterTable("Y")).texte, "Erreur serveur");
}

TEST_F(TablesRestaurant, ServeursEnLigneGardesDeuxMinutes) {
  pref("internet_only", "oui");
  restaurant_essai::ajouter(serveurEssai(), "restaurant_serveurs",
                            Row{{"nom", "Marc"}, {"idm", "M1"}, {"id_suc", "S1"}});
  // The kept list lives in this shared object, not in the loader: the calls below must be given
  // the same one to find it.
  auto cache = std::make_shared<CacheServeurs>();
  EXPECT_EQ(attendre(tablesRestaurant::chargerServeurs(cache)).size(), 1);
  restaurant_essai::ajouter(serveurEssai(), "restaurant_serveurs",
                            Row{{"nom", "Awa"}, {"idm", "M1"}, {"id_suc", "S1"}});
  // 119 s after the first fetch the kept list is still served, so Awa is missing and the request
  // count stays at 1. One second later, at 120 s exactly, the list is fetched again and holds
  // both.
  horloge::avancer(119'000);
  EXPECT_EQ(attendre(tablesRestaurant::chargerServeurs(cache)).size(), 1);
  EXPECT_EQ(postes(cheminsEssai::kCaisseRired), 1);
  horloge::avancer(1000);
  EXPECT_EQ(attendre(tablesRestaurant::chargerServeurs(cache)).size(), 2);
  EXPECT_EQ(postes(cheminsEssai::kCaisseRired), 2);
  // A failed fetch is not cached, and an older list is not served.
  horloge::avancer(121'000);
  panne(cheminsEssai::kCaisseRired, 500);
  EXPECT_TRUE(attendre(tablesRestaurant::chargerServeurs(cache)).isEmpty());
}

// The desk's pushes are the receipt screen's sends with its messages and busy flag.
struct Suivi {
  QStringList messages;
  // Records the successive values of the flag in order: true then false means it was raised once
  // and lowered once.
  QList<bool> occupe;
  // The callbacks keep a pointer to this object, so it must stay in place and outlive the send
  // that uses them.
  SuiviEnvois suivi() {
    SuiviEnvois s;
    s.message = [this](QString m) { messages << m; };
    s.indicateur = [this](bool v) { occupe << v; };
    return s;
  }
};

TEST_F(TablesRestaurant, EnvoiDesTablesAvecLesMessagesDuBureau) {
  Suivi vide;
  attendre(EnvoisOuverture::envoiTables(vide.suivi()));
  EXPECT_EQ(vide.messages, QStringList{"Exception: Aucune donnée à synchroniser !"});
  EXPECT_EQ(vide.occupe, (QList<bool>{true, false}));
  // With no row to send the work stops before the network, yet the busy flag still has to come
  // down.
  EXPECT_EQ(postes("/meruva/mob/sync_tables.php"), 0);

  // Of these three rows two are sent, T1 and the deleted T2; T3 belongs to S2 and stays out.
  table("T1", "A1");
  table("T2", "A2", "1");  // deleted rows go too
  table("T3", "A3", "0", "S2");
  Suivi ok;
  attendre(EnvoisOuverture::envoiTables(ok.suivi()));
  EXPECT_EQ(ok.messages, QStringList{"Tables synchronisées en ligne avec succès !"});
  EXPECT_EQ(envois_recu_essai::lignes(serveurEssai(), "tbl"), 2);
  // The tables' route receives the branch as idsuc, whereas the waiters' route below receives it
  // as id_suc.
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_tables.php").first().valeur("idsuc"), "S1");
  // Two and not three: T3 was not sent, so it must not be marked.
  EXPECT_EQ(db->rawQuery("SELECT COUNT(*) AS n FROM tbl WHERE etat = 'ok'").first().value("n").toInt(), 2);

  // One failing answer of the server and the message expected from it: a bad status gives a
  // general error, a refusal shows the server's own words without a prefix.
  struct Cas {
    int statut;
    QByteArray corps;
    QString attendu;
  };
  for (const Cas& c :
       QList<Cas>{{500, "oops", "Exception: Erreur serveur"},
                  {200, R"({"status":"error","message":"Compte suspendu"})", "Compte suspendu"}}) {
    // The success above left rows at "ok"; they go back to "no" so that a count of 0 proves the
    // failed push marked nothing.
    db->execute("UPDATE tbl SET etat = 'no'");
    panne("/meruva/mob/sync_tables.php", c.statut, c.corps);
    Suivi s;
    attendre(EnvoisOuverture::envoiTables(s.suivi()));
    EXPECT_EQ(s.messages, QStringList{c.attendu});
    EXPECT_EQ(db->rawQuery("SELECT COUNT(*) AS n FROM tbl WHERE etat = 'ok'").first().value("n").toInt(), 0);
  }
}

TEST_F(TablesRestaurant, UneTableModifieePendantSonEnvoiResteAEnvoyer) {
  const qint64 a = table("T1", "A1");
  table("T2", "A2");
  // The delay opens a gap between the request's arrival and its answer, in which the row can be
  // edited.
  panne("/meruva/mob/sync_tables.php", 0, {}, 150);
  Suivi s;
  bool fini = false;
  // Wrapped in its own coroutine so that the test can go on while the send is pending. It refers
  // to the locals s and fini, so the test must wait for its end before returning.
  auto envoi = [&]() -> QCoro::Task<> {
    co_await EnvoisOuverture::envoiTables(s.suivi());
    fini = true;
  };
  auto tache = envoi();
  // The edit has to come once the old name has left: the request's arrival proves that, and the
  // answer is still held back.
  attendreQue([&] { return postes("/meruva/mob/sync_tables.php") == 1; });
  // Only the name changes; etat is already "no". The row must therefore stay unmarked because it
  // no longer matches what was sent, while the untouched T2 becomes "ok".
  db->execute("UPDATE tbl SET nom_tbl = 'Terrasse' WHERE id = ?", {a});
  attendreQue([&] { return fini; });
  EXPECT_EQ(db->rawQuery("SELECT etat FROM tbl WHERE id = ?", {a}).first().value("etat").toString(), "no");
  EXPECT_EQ(db->rawQuery("SELECT etat FROM tbl WHERE id <> ?", {a}).first().value("etat").toString(), "ok");
}

TEST_F(TablesRestaurant, UnEnvoiQuiPendLibereLeBureau) {
  table("T1", "A1");
  panne("/meruva/mob/sync_tables.php", 0, {}, 3000);  // past the send's 30 s, shrunk
  Suivi s;
  attendre(EnvoisOuverture::envoiTables(s.suivi()));
  // One message only, the flag lowered and the row still to be sent: a timeout leaves the desk
  // ready for another try.
  ASSERT_EQ(s.messages.size(), 1);
  EXPECT_TRUE(s.messages[0].contains("Délai")) << s.messages[0].toStdString();
  EXPECT_EQ(s.occupe, (QList<bool>{true, false}));
  EXPECT_EQ(tables()[0].value("etat").toString(), "no");
}

TEST_F(TablesRestaurant, EnvoiDesServeursNeMarqueRien) {
  Suivi vide;
  attendre(EnvoisOuverture::envoiServeurs(vide.suivi()));
  EXPECT_EQ(vide.messages, QStringList{"Exception: Aucune donnée à synchroniser !"});
  db->insert("serveurs",
             Row{{"nom", "Marc"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"etat", "no"}});
  Suivi ok;
  attendre(EnvoisOuverture::envoiServeurs(ok.suivi()));
  EXPECT_EQ(ok.messages, QStringList{"Serveurs synchronisées en ligne avec succès !"});
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_serveurs.php").first().valeur("id_suc"), "S1");
  // Unlike a table, a waiter keeps etat at "no" after a successful push.
  EXPECT_EQ(db->rawQuery("SELECT etat FROM serveurs").first().value("etat").toString(), "no");
  // The receipt screen's silent form sends an empty list without a word.
  db->execute("DELETE FROM serveurs");
  // No callbacks are set here, so the send has to work without a message or a flag to report to.
  attendre(EnvoisOuverture::envoiServeurs({}));
  // Two requests in all: the one with Marc and this empty one. The first attempt of the test,
  // which gave the message, sent none.
  EXPECT_EQ(postes("/meruva/mob/sync_serveurs.php"), 2);
}

// A fetch brings the server's copy: a row already sent takes it, one edited here and not yet sent keeps
// its own values until its push, a new one is added as on the server; none is marked to send back.
TEST_F(TablesRestaurant, ImportDesTablesGardeLesLignesNonEnvoyees) {
  // Both local rows share their key, iu, with a row of the server under another name. Only etat
  // differs between them, and it decides which side wins.
  const qint64 envoyee = table("Ancien nom", "20250101000000", "0", "S1", "ok");
  const qint64 modifiee = table("Renommée ici", "20250101000001", "0", "S1", "no");
  // Adds a row on the server's side. Its waiter is Marc while local rows have "no", so the serveur
  // column also tells whose values were kept.
  const auto cote = [&](const char* nom, const char* iu, const char* suc) {
    restaurant_essai::ajouter(serveurEssai(), "restaurant_tables",
                              Row{{"nom_tbl", nom},
                                  {"idm", "M1"},
                                  {"id_suc", suc},
                                  {"serveur", "Marc"},
                                  {"status", "0"},
                                  {"etat", "no"},
                                  {"iu", iu}});
  };
  cote("Nouveau nom", "20250101000000", "S1");
  cote("Copie ancienne", "20250101000001", "S1");
  cote("Bar", "20250202000000", "S1");
  cote("Ailleurs", "20250303000000", "S2");
  const auto r = attendre(tablesRestaurant::recevoirTables());
  EXPECT_EQ(r.texte, "Tables importées avec succès !");
  EXPECT_TRUE(r.reussi);
  // The row expected after the import; an id of 0 stands for a row the import creates, whose id is
  // not compared.
  struct Attendu {
    qint64 id;
    const char* nom;
    const char* serveur;
    const char* etat;
  };
  const Rows t = tables();
  // Three rows and not four: "Ailleurs" belongs to S2 and is not imported into S1.
  ASSERT_EQ(t.size(), 3);
  // Updated rows keep their ids, so they stay at places 0 and 1 and the new one comes last. The
  // unsent row keeps "no" in etat, so its push is still due; the other two read "ok".
  for (const auto& [i, a] : QList<QPair<int, Attendu>>{{0, {envoyee, "Nouveau nom", "Marc", "ok"}},
                                                       {1, {modifiee, "Renommée ici", "no", "no"}},
                                                       {2, {0, "Bar", "Marc", "ok"}}}) {
    SCOPED_TRACE(a.nom);
    if (a.id) {
      EXPECT_EQ(t[i].value("id").toLongLong(), a.id);
    }
    EXPECT_EQ(t[i].value("nom_tbl").toString(), a.nom);
    EXPECT_EQ(t[i].value("serveur").toString(), a.serveur);
    EXPECT_EQ(t[i].value("etat").toString(), a.etat);
  }
  EXPECT_EQ(t[2].value("iu").toString(), "20250202000000");
}

TEST_F(TablesRestaurant, ImportDesServeursFusionneParNomSansLesRenvoyer) {
  db->insert("serveurs",
             Row{{"nom", "Marc"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"etat", "ok"}});
  db->insert("serveurs",
             Row{{"nom", "Ancien"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"etat", "ok"}});
  // Deleted here, not yet sent: the server's live copy must not bring it back.
  db->insert("serveurs",
             Row{{"nom", "Papy"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "1"}, {"etat", "no"}});
  for (const auto& [nom, status] :
       QList<QPair<const char*, const char*>>{{"Marc", "1"}, {"Papy", "0"}, {"Nouveau", "0"}})
    restaurant_essai::ajouter(serveurEssai(), "restaurant_serveurs",
                              Row{{"nom", nom}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", status}});
  const auto r = attendre(tablesRestaurant::recevoirServeurs());
  EXPECT_EQ(r.texte, "Serveurs importés avec succès!");
  // Each row is flattened to name/status/etat, so one comparison checks the values, the order and
  // the absence of duplicates.
  QStringList vus;
  for (const Row& l : db->rawQuery("SELECT nom, status, etat FROM serveurs ORDER BY id"))
    vus << l.value("nom").toString() + "/" + l.value("status").toString() + "/" + l.value("etat").toString();
  // Marc was already sent and takes the server's status 1; Ancien, unknown to the server, stays;
  // Papy keeps the unsent deletion; Nouveau is added as "ok".
  EXPECT_EQ(vus, (QStringList{"Marc/1/ok", "Ancien/0/ok", "Papy/1/no", "Nouveau/0/ok"}));
}

TEST_F(TablesRestaurant, TablesPousseesPuisReimportees) {
  table("T1", "A1");
  attendre(EnvoisOuverture::envoiTables({}));
  // With the local table emptied, the row can only come back from the server, which shows that
  // push and import carry the same key.
  db->execute("DELETE FROM tbl");
  EXPECT_TRUE(attendre(tablesRestaurant::recevoirTables()).reussi);
  ASSERT_EQ(tables().size(), 1);
  EXPECT_EQ(tables()[0].value("iu").toString(), "A1");
}

TEST_F(TablesRestaurant, ImportsSansIdentifiantsOuEnEchec) {
  PreferencesStore::instance().remove("idsuc");
  auto r = attendre(tablesRestaurant::recevoirTables());
  EXPECT_EQ(r.texte, "Erreur : ID utilisateur ou succursale manquant !");
  EXPECT_TRUE(r.toast);
  // The missing branch is noticed before any request is made.
  EXPECT_EQ(postes("/meruva/mob/recuperer_tables.php"), 0);
  // The waiters import only needs the firm and sends an empty branch.
  EXPECT_TRUE(attendre(tablesRestaurant::recevoirServeurs()).reussi);
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/recuperer_serveurs.php").first().valeur("idsuc"), "");
  // An empty firm counts as a missing one.
  pref("idm", "");
  r = attendre(tablesRestaurant::recevoirServeurs());
  EXPECT_EQ(r.texte, "Erreur : ID utilisateur manquant !");
  pref("idm", "M1");
  pref("idsuc", "S1");

  // A route, its answer and the text expected; a text ending in ": " is only a beginning, as the
  // rest comes from the decoder.
  struct Cas {
    const char* chemin;
    int statut;
    QByteArray corps;
    int delaiMs;
    QString attendu;
  };
  // The hanging ones last: the stand-in answers one request at a time.
  const QList<Cas> cas{
      {"/meruva/mob/recuperer_tables.php", 500, "x", 0, "Erreur serveur : 500."},
      {"/meruva/mob/recuperer_tables.php", 200, R"({"status":"error"})", 0, "Aucune donnée trouvée"},
      {"/meruva/mob/recuperer_tables.php", 200, R"({"status":"error","message":"Compte suspendu"})", 0,
       "Compte suspendu"},
      {"/meruva/mob/recuperer_serveurs.php", 200, R"({"status":"success","data":[]})", 0, ""},
      {"/meruva/mob/recuperer_tables.php", 200, "<html>", 0, "Erreur lors de la synchronisation : "},
      {"/meruva/mob/recuperer_tables.php", 200, "[1,2]", 0, "Erreur lors de la synchronisation : "},
      {"/meruva/mob/recuperer_tables.php",
       0,
       {},
       3000,
       "Erreur lors de la synchronisation : Exception: Délai d'attente de la requête dépassé"},
      {"/meruva/mob/recuperer_serveurs.php",
       0,
       {},
       3000,
       "Erreur lors de la synchronisation : Exception: Délai d attente de la requête dépassé"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.attendu.toStdString());
    serveurEssai().effacerComportements();
    panne(c.chemin, c.statut, c.corps, c.delaiMs);
    // The route decides which import runs: one whose path contains "tables" goes to
    // recevoirTables, the others to recevoirServeurs.
    const bool tablesImport = QString::fromLatin1(c.chemin).contains("tables");
    r = attendre(tablesImport ? tablesRestaurant::recevoirTables() : tablesRestaurant::recevoirServeurs());
    // A decoding error's own text follows the prefix.
    if (c.attendu.endsWith(": "))
      EXPECT_TRUE(r.texte.startsWith(c.attendu)) << r.texte.toStdString();
    else
      EXPECT_EQ(r.texte.toStdString(), c.attendu.toStdString());
    // This holds for the empty waiters list too: a valid answer without rows gives no text but is
    // not a success.
    EXPECT_FALSE(r.reussi);
  }
  // None of the failed imports left a row behind.
  EXPECT_TRUE(tables().isEmpty());
}

TEST_F(TablesRestaurant, ApiRiredChampsEtReponses) {
  // champs puts the stored firm and branch ahead of the given fields. A given idm takes the place
  // of the stored one, AUTRE instead of M1, and is not sent twice.
  const ChampsFormulaire c = apiRired::champs({{"action", "get_tables"}, {"idm", "AUTRE"}, {"x", "1"}});
  EXPECT_EQ(c, (ChampsFormulaire{{"idm", "AUTRE"}, {"id_suc", "S1"}, {"action", "get_tables"}, {"x", "1"}}));

  restaurant_essai::ajouter(serveurEssai(), "restaurant_tables",
                            Row{{"nom_tbl", "VIP"}, {"idm", "M1"}, {"id_suc", "S1"}, {"iu", "1"}});
  EXPECT_TRUE(apiRired::lignes(attendre(apiRired::poster({{"action", "get_tables"}}))).has_value());
  // A failing answer, and whether it is written to the journal: a body that cannot be decoded and
  // a timeout are, a 500 and a JSON array are not.
  struct Cas {
    int statut;
    QByteArray corps;
    int delaiMs;
    bool journal;
  };
  for (const Cas& c : QList<Cas>{
           {500, "{}", 0, false}, {200, "[1]", 0, false}, {200, "pas json", 0, true}, {0, {}, 3000, true}}) {
    SCOPED_TRACE(c.corps.toStdString());
    panne(cheminsEssai::kCaisseRired, c.statut, c.corps, c.delaiMs);
    CaptureJournal journal;
    EXPECT_FALSE(attendre(apiRired::poster({{"action", "get_tables"}})).has_value());
    EXPECT_EQ(journal.contient("apiRired get_tables: "), c.journal);
  }
}

}  // namespace

}  // namespace testTablesRestaurant
