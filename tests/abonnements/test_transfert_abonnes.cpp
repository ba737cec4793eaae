/*
 * Runs the export and import of subscribers and their service lines against a local test server
 * and a real local base, then checks the requests received, the rows left behind and the message
 * returned. An export sends rows whose etat is "no" and turns them to "ok" once they are accepted;
 * an import merges the received rows into the local tables and leaves alone a local row still
 * waiting to be sent. In both directions the subscribers go first and a failure there keeps the
 * lines from being requested or sent. The later tests reach the import through the register's menu
 * and measure its time-out on a simulated clock.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <atomic>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "lignes_abonnements.h"
#include "secteurs/abonnements/abonnes_service_screen.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "secteurs/abonnements/transfert_abonnes_service.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"

namespace {
using transfertAbonnes::Issue;

// Gives each test the server and a ready base, plus small helpers that seed rows under idm M1 and
// read their sync mark back.
class TransfertAbonnesTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
  }
  // Waits for the count of running requests to reach zero before the base fixture tears down, so
  // that a reply does not arrive while the server and base are being dismantled.
  void TearDown() override {
    attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
    TestServeurEssai::TearDown();
  }
  // The default etat "no" makes the row one that waits to be sent; pass "ok" for a row already in
  // step with the server. The creation date lies well before the December 2026 period used below,
  // which lets a test show that the period does not filter subscribers.
  static void abonne(const QString& iu, const QString& suc = "S1", const QString& nom = "Zoé",
                     const QString& etat = "no") {
    semis(DatabaseService::instance())
        .insert("abonnes_service", {{"nom", nom},
                                    {"idm", "M1"},
                                    {"id_suc", suc},
                                    {"iu", iu},
                                    {"status", "0"},
                                    {"date_creation", "2025-01-05 10:00:00"},
                                    {"etat", etat}});
  }
  // n lines dated from `jour` on, one a day from the first of the month when `etale`.
  static void lignes(int n, const QString& jour) {
    // The n rows share one date_operation, the given day, and are keyed P0 to P(n-1): 999 rows end
    // at P998. They belong to subscriber A1, which the caller creates separately.
    auto& db = DatabaseService::instance();
    // One transaction for the whole batch avoids a commit per row, which would be slow for a
    // thousand inserts. The rows go through the executor handed to the callback, so they belong to
    // that transaction.
    db.transaction([&](Executor& ex) {
      for (int i = 0; i < n; ++i)
        semis(ex).insert("prestation_abonnes", {{"iu", QStringLiteral("P%1").arg(i)},
                                                {"iu_client", "A1"},
                                                {"idm", "M1"},
                                                {"id_suc", "S1"},
                                                {"montant", 10},
                                                {"devise", "USD"},
                                                {"status", "0"},
                                                {"status_paie", "pending"},
                                                {"date_operation", jour},
                                                {"etat", "no"}});
    });
  }
  // The table name is joined into the text because SQL cannot bind an identifier, while iu is
  // bound. A row that does not exist gives an empty string, so it matches neither "ok" nor "no".
  static QString etat(const QString& table, const QString& iu) {
    return DatabaseService::instance()
        .rawQuery("SELECT etat FROM " + table + " WHERE iu = ?", {iu})
        .value(0)
        .value("etat")
        .toString();
  }
  // A slice travels as one form field holding a JSON array in text form. Text that is not an array
  // counts as 0 lines.
  static int lignesDe(const RequeteHttp& r, const QString& champ) {
    return int(QJsonDocument::fromJson(r.valeur(champ).toUtf8()).array().size());
  }
  // Fixed to the whole of December 2026, both end days included, so a test places a row inside or
  // outside the period by its date alone.
  Issue exporter() {
    return attendre(transfertAbonnes::exportAll("M1", "S1", QDate(2026, 12, 1), QDate(2026, 12, 31)));
  }
};

TEST_F(TransfertAbonnesTest, ExportEnTranchesEtSaPeriode) {
  // With an empty base the export stops at a message and does not contact the server, not even
  // with an empty list.
  EXPECT_EQ(exporter().message, "Aucune donnée à synchroniser pour la période choisie.");
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_abonnes_service.php").isEmpty());

  abonne("A1");               // created before the period: sent all the same
  lignes(999, "2026-12-31");  // the end day is in
  // One day past the end of the period: this row must be neither counted in a slice nor marked as
  // sent.
  semis(DatabaseService::instance())
      .insert("prestation_abonnes", {{"iu", "APRES"},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"},
                                     {"date_operation", "2027-01-01"},
                                     {"etat", "no"}});
  // A stored date may carry a time of day. This one falls on the first day and must count as
  // inside; with the 999 lines above it brings the total to 1000.
  semis(DatabaseService::instance())
      .insert("prestation_abonnes", {{"iu", "DEBUT"},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"},
                                     {"date_operation", "2026-12-01 08:00:00"},
                                     {"etat", "no"}});
  const Issue i = exporter();
  EXPECT_EQ(i.genre, Issue::Genre::Succes);
  EXPECT_EQ(i.message, "Exportation des abonnés terminée avec succès.");
  const auto envois = serveurEssai().requetesRecues("/meruva/mob/sync_prestation_abonnes.php");
  // 1000 lines at no more than 400 a request make 400 + 400 + 200, hence three requests.
  ASSERT_EQ(envois.size(), 3);
  EXPECT_EQ(lignesDe(envois[0], "prestation_abonnes"), 400);
  EXPECT_EQ(lignesDe(envois[1], "prestation_abonnes"), 400);
  EXPECT_EQ(lignesDe(envois[2], "prestation_abonnes"), 200);
  EXPECT_EQ(envois[0].valeur("idm"), "M1");
  EXPECT_EQ(envois[0].valeur("id_suc"), "S1");
  // The last generated row, one from the first day and one past the end: together they show that
  // marking follows the same bounds as sending.
  EXPECT_EQ(etat("prestation_abonnes", "P998"), "ok");
  EXPECT_EQ(etat("prestation_abonnes", "DEBUT"), "ok");
  EXPECT_EQ(etat("prestation_abonnes", "APRES"), "no");
  EXPECT_EQ(etat("abonnes_service", "A1"), "ok");
  const QJsonObject envoye =
      QJsonDocument::fromJson(serveurEssai()
                                  .requetesRecues("/meruva/mob/sync_abonnes_service.php")
                                  .last()
                                  .valeur("abonnes_service")
                                  .toUtf8())
          .array()
          .at(0)
          .toObject();
  EXPECT_TRUE(envoye.contains("id"));  // every column as stored
  EXPECT_TRUE(envoye.contains("password"));
}

TEST_F(TransfertAbonnesTest, UneTrancheRefuseeArreteTout) {
  abonne("A1");
  lignes(1000, "2026-12-10");
  semis(DatabaseService::instance()).execute("UPDATE abonnes_service SET etat = 'no'");
  // The counter is shared and atomic and the path is copied, so the interceptor holds no reference
  // to a local of the test and can run on another thread.
  auto compte = std::make_shared<std::atomic<int>>(0);
  const QString base = chemins::cheminBase();
  serveurEssai().setIntercepteur([compte, base](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.chemin.endsWith("sync_abonnes_service.php")) {
      // The subscriber changes on the device while its copy travels.
      ConnexionSqlite c;
      // The change goes through a connection of its own on the base file, as a write made by
      // someone other than the export would.
      c.ouvrir(base);
      c.rawUpdate("UPDATE abonnes_service SET nom = 'Zoé K.' WHERE iu = 'A1'");
      return std::nullopt;
    }
    // The counter moves only for requests about lines, because the path is tested first. The first
    // slice gives 1 and passes, the second gives 2 and is refused; a third would give 3 and pass,
    // so the count of two requests checked below proves that the export stopped by itself.
    if (!r.chemin.endsWith("sync_prestation_abonnes.php") || ++*compte != 2) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Quota atteint"}});
  });
  const Issue i = exporter();
  EXPECT_EQ(i.genre, Issue::Genre::Erreur);
  EXPECT_EQ(i.message, "Erreur exportation: prestation_abonnes : Quota atteint");
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_prestation_abonnes.php").size(), 2);
  // The first slice of 400 was accepted, yet none of its lines is marked: the marks wait until the
  // whole table has gone through, and the next export sends all 1000 again.
  EXPECT_TRUE(
      DatabaseService::instance().rawQuery("SELECT id FROM prestation_abonnes WHERE etat = 'ok'").isEmpty());
  EXPECT_EQ(etat("abonnes_service", "A1"), "no");  // changed meanwhile: stays to send

  // A refused subscriber page stops before the lines, with its status.
  serveurEssai().effacerComportements();
  // Clears the record of the first export, otherwise its two slices would make the check for no
  // line request fail.
  serveurEssai().oublierRequetes();
  // The body holds no message, so the error text falls back to the HTTP status. A1 is still at
  // "no" from the first export, which is why there is a subscriber page to refuse.
  serveurEssai().setComportement("/meruva/mob/sync_abonnes_service.php", {.statut = 500, .corps = "{}"});
  EXPECT_EQ(exporter().message, "Erreur exportation: abonnes_service : HTTP 500");
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_prestation_abonnes.php").isEmpty());
}

TEST_F(TransfertAbonnesTest, ImportFusionneParIuSuccursaleEtFirme) {
  // Already sent, so nothing local is lost when the server's newer name replaces the old one.
  abonne("A1", "S1", "Ancien nom", "ok");
  // Same iu as a received row but under another id_suc: the two must remain separate rows.
  abonne("A2", "S2", "Autre succursale");
  abonne("A3", "S1", "Changé ici");  // not yet sent: the server's older copy leaves it
  // Kept to show that the merge updates the row in place and does not take over the server's own
  // id, 9001.
  const qint64 idLocal = DatabaseService::instance()
                             .rawQuery("SELECT id FROM abonnes_service WHERE iu = 'A1'")
                             .value(0)
                             .value("id")
                             .toLongLong();
  import_essai::deposer(
      serveurEssai(), "abonnes_service",
      {QJsonObject{{"id", 9001}, {"iu", "A1"}, {"nom", "Nouveau nom"}, {"idm", "M1"}, {"id_suc", "S1"}},
       QJsonObject{{"id", 9002}, {"iu", "A2"}, {"nom", "Arrivé"}, {"idm", "M1"}, {"id_suc", "S1"}},
       QJsonObject{{"iu", "A3"}, {"nom", "Copie ancienne"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "no"}},
       // No key: a name is no subscriber's identity, so the row cannot be matched and is left out.
       QJsonObject{{"nom", "Sans numéro"}, {"idm", "M1"}, {"id_suc", "S1"}},
       QJsonObject{{"iu", "null"}, {"nom", "Sans numéro"}, {"idm", "M1"}, {"id_suc", "S1"}}});
  // L1 falls on the last day of the period and L2 one day after it. The third line has no iu and
  // adds to the count of ignored rows.
  import_essai::deposer(
      serveurEssai(), "prestation_abonnes",
      {QJsonObject{{"iu", "L1"},
                   {"iu_client", "A1"},
                   {"date_operation", "2026-12-31"},
                   {"idm", "M1"},
                   {"id_suc", "S1"}},
       QJsonObject{{"iu", "L2"},
                   {"iu_client", "A1"},
                   {"date_operation", "2027-01-01"},
                   {"idm", "M1"},
                   {"id_suc", "S1"}},
       QJsonObject{{"iu_client", "A1"}, {"date_operation", "2026-12-30"}, {"idm", "M1"}, {"id_suc", "S1"}}});
  // The second pass receives the same rows again and must change nothing: no duplicates and the
  // same message. The 3 ignored rows are the subscriber without iu, the one whose iu is the text
  // "null", and the line without iu.
  for (int passe = 0; passe < 2; ++passe) {
    const Issue i =
        attendre(transfertAbonnes::importAll("M1", "S1", QDate(2026, 12, 1), QDate(2026, 12, 31)));
    EXPECT_EQ(i.genre, Issue::Genre::Attention);
    EXPECT_EQ(i.message,
              "Importation des abonnés terminée ; 3 ligne(s) du serveur sans identifiant ignorée(s).");
  }
  const Row a1 =
      DatabaseService::instance().rawQuery("SELECT * FROM abonnes_service WHERE iu = 'A1'").value(0);
  EXPECT_EQ(a1.value("id").toLongLong(), idLocal);
  EXPECT_EQ(a1.value("nom"), "Nouveau nom");
  // A received row is stored as already in step, otherwise the next export would send it straight
  // back.
  EXPECT_EQ(a1.value("etat"), "ok");
  EXPECT_EQ(a1.value("status_sync"), "ok");
  const Row a3 =
      DatabaseService::instance().rawQuery("SELECT nom, etat FROM abonnes_service WHERE iu = 'A3'").value(0);
  EXPECT_EQ(a3.value("nom"), "Changé ici");
  EXPECT_EQ(a3.value("etat"), "no");
  // In id order the S2 row seeded by the test comes first, so index 1 is the row the import added
  // for S1.
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT etat FROM abonnes_service WHERE iu = 'A2' ORDER BY id")
                .value(1)
                .value("etat"),
            "ok");
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT id FROM abonnes_service WHERE iu = 'A2'").size(), 2);
  EXPECT_TRUE(DatabaseService::instance()
                  .rawQuery("SELECT id FROM abonnes_service WHERE nom = 'Sans numéro'")
                  .isEmpty());
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT iu FROM prestation_abonnes").size(), 1);  // L1 only
  const RequeteHttp r = serveurEssai().requetesRecues("/meruva/mob/recuperer_prestation_abonnes.php").last();
  EXPECT_EQ(r.valeur("date_debut"), "2026-12-01");
  EXPECT_EQ(r.valeur("date_fin"), "2026-12-31");
}

TEST_F(TransfertAbonnesTest, ImportEnEchec) {
  // A received key that is no column fails that table before any SQL names it; the subscribers stay.
  import_essai::deposer(serveurEssai(), "abonnes_service",
                        {QJsonObject{{"iu", "A1"}, {"nom", "Zoé"}, {"idm", "M1"}, {"id_suc", "S1"}}});
  import_essai::deposer(
      serveurEssai(), "prestation_abonnes",
      {QJsonObject{{"iu", "L1"}, {"date_operation", "2026-12-02"}, {"nom\"; DROP TABLE ventes; --", "x"}}});
  // Passing no dates runs the import without a period.
  Issue i = attendre(transfertAbonnes::importAll("M1", "S1", std::nullopt, std::nullopt));
  EXPECT_EQ(i.genre, Issue::Genre::Erreur);
  EXPECT_EQ(i.message,
            "Erreur importation: colonne inconnue de prestation_abonnes : nom\"; DROP TABLE ventes; --");
  // The tables are not undone together: the subscriber written before the lines failed remains,
  // while line L1 is not stored even though its other keys are valid.
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT id FROM abonnes_service").size(), 1);
  EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT id FROM prestation_abonnes").isEmpty());
  EXPECT_FALSE(
      DatabaseService::instance().rawQuery("SELECT name FROM sqlite_master WHERE name = 'ventes'").isEmpty());

  // One failed reply of the subscriber page and the exact message it must produce: a bad status
  // without text, a refusal announced in a body with status 200, and a success whose list is an
  // object instead of an array.
  struct Cas {
    int statut;
    QByteArray corps;
    QString attendu;
  };
  for (const Cas& k :
       {Cas{500, "{}", "Erreur importation: HTTP 500"},
        Cas{200, R"({"status":"error","message":"Compte suspendu"})", "Erreur importation: Compte suspendu"},
        Cas{200, R"({"status":"success","abonnes_service":{"iu":"A9"}})",
            "Erreur importation: réponse sans liste de abonnes_service"}}) {
    serveurEssai().setComportement("/meruva/mob/recuperer_abonnes_service.php",
                                   {.statut = k.statut, .corps = k.corps});
    // Forgets the earlier requests so that the check below covers this case alone: a failed
    // subscriber page must keep the lines from being asked for.
    serveurEssai().oublierRequetes();
    i = attendre(transfertAbonnes::importAll("M1", "S1", std::nullopt, std::nullopt));
    EXPECT_EQ(i.message, k.attendu);
    EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/recuperer_prestation_abonnes.php").isEmpty());
  }
  // A body that is not JSON. Only the start of the message is checked, since the rest is the parse
  // error's own wording.
  serveurEssai().setComportement("/meruva/mob/recuperer_abonnes_service.php",
                                 {.statut = 200, .corps = "<html>"});
  i = attendre(transfertAbonnes::importAll("M1", "S1", std::nullopt, std::nullopt));
  EXPECT_EQ(i.genre, Issue::Genre::Erreur);
  EXPECT_TRUE(i.message.startsWith("Erreur importation: ")) << i.message.toStdString();
}

TEST_F(TransfertAbonnesTest, MenuDuRegistreEtImportParLaPeriode) {
  auto& p = PreferencesStore::instance();
  p.setString("idm", "M1");
  p.setString("idsuc", "S1");
  Navigateur nav;
  auto* e = essaiAbonnements::ouvrirRegistre(nav);
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  auto* menu = e->findChild<QMenu*>("menuEcranAbonnes");
  ASSERT_TRUE(menu);
  QStringList entrees;
  for (QAction* a : menu->actions()) entrees << a->objectName();
  // Compares names and order at once, so adding or moving a menu entry means changing this list.
  EXPECT_EQ(entrees,
            (QStringList{"Paiements", "ExcelImport", "ModeleExcel", "CartesBulk", "Exporter", "Importer"}));

  import_essai::deposer(
      serveurEssai(), "abonnes_service",
      {QJsonObject{{"iu", "A1"}, {"nom", "Zoé"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}}});
  e->_onAppBarMenu("Importer");
  QDialog* d = nullptr;
  // The date picker is a top-level window and not a child of the screen, so it is looked for by
  // name among the application's windows. The visibility test skips one that exists but is not
  // shown.
  ASSERT_TRUE(attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "ImportDateRangePicker" && w->isVisible()) d = qobject_cast<QDialog*>(w);
    return d != nullptr;
  }));
  d->findChild<QPushButton*>("importer")->click();
  // The screen must reload by itself after the import; the test does not ask for it.
  ASSERT_TRUE(attendreQue([e] { return e->tous().size() == 1; }));
  // The one received row has an iu, so the message lacks the count of ignored rows.
  EXPECT_EQ(Avis::dernier(), "Importation des abonnés terminée.");

  // The preference is set before a new screen is pushed, and the menu is read from that new
  // screen. With this mode on, the two transfer entries are gone.
  p.setString("internet_only", "oui");
  nav.push(QStringLiteral("AbonnesServiceScreen"));
  auto* enLigne = qobject_cast<AbonnesServiceScreen*>(nav.courant());
  entrees.clear();
  for (QAction* a : enLigne->findChild<QMenu*>("menuEcranAbonnes")->actions()) entrees << a->objectName();
  EXPECT_FALSE(entrees.contains("Exporter"));
  EXPECT_FALSE(entrees.contains("Importer"));
  // Lets the second screen finish loading before nav, a local object, is destroyed.
  attendreQue([enLigne] { return !enLigne->chargement(); });
}
}  // namespace

namespace {
TEST_F(TransfertAbonnesTest, ImportSansReponseAbandonneApresDeuxMinutes) {
  horloge::simulerDelais(true);  // the time-out runs only when the test moves the clock
  serveurEssai().setComportement("/meruva/mob/recuperer_abonnes_service.php", {600000, 0, {}, {}, 1});
  std::optional<Issue> issue;
  // The import is started without waiting for it, as the clock has to move while it hangs. The
  // result pointer is a parameter and not a capture: parameters are copied into the coroutine's
  // frame, while captures would die with the temporary lambda at the end of this statement.
  auto t = [](std::optional<Issue>* i) -> QCoro::Task<> {
    *i = co_await transfertAbonnes::importAll("M1", "S1", std::nullopt, std::nullopt);
  }(&issue);
  // 119999 ms is one short of two minutes; the single millisecond added below reaches 120000.
  ASSERT_TRUE(expirerRequetes(119999));
  // Runs the pending events first, so that a time-out fired too early would already show in issue.
  epuiserEvenements();
  EXPECT_FALSE(issue);  // still waiting just short of the limit
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([&] { return issue.has_value(); }));
  EXPECT_EQ(issue->genre, Issue::Genre::Erreur);
  EXPECT_TRUE(issue->message.startsWith("Erreur importation: ")) << issue->message.toStdString();
  horloge::simulerDelais(false);
}
}  // namespace
