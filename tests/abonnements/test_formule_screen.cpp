/*
 * Runs the formula screen against a local database and a test server: adding, editing, hiding,
 * sending and fetching. A local change writes the row first and then starts a send of its own, so
 * the tests call envoisFinis() before they count requests or read the final notice. A fetch merges
 * the server's rows by iu, and the etat column decides whether a local row may be overwritten. The
 * last test moves a simulated clock to reach the time limits.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "ecrans_abonnements_fixture.h"
#include "secteurs/abonnements/formule_screen.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace formuleScreenTest {

namespace {
// Sends go to kSync and fetches to kRecup. Both must match the paths the screen calls, or the
// answers set for them would go unused.
const QString kSync = QStringLiteral("/meruva/mob/sync_formules.php");
const QString kRecup = QStringLiteral("/meruva/mob/recuperer_formules.php");

void capturer(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("abonnements_formules_") + nom);
}

// Reads the whole table, hidden rows and other branches included, unlike the screen's own
// formules(). Ordering by id makes index 0 the oldest row.
Rows formules() { return DatabaseService::instance().rawQuery("SELECT * FROM formules ORDER BY id"); }

class FormuleScreenTest : public EcranAbonnementsTest {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    demarrer({"idm=M1", "idsuc=S1"});
  }
  // The page is pushed by name, so it must be registered beforehand. The wait looks for the
  // "aucuneFormule" widget by existence and not by visibility, because tests whose list has rows
  // go through here as well.
  FormuleScreen* ouvrir() {
    nav->push(QStringLiteral("FormuleScreen"));
    auto* e = qobject_cast<FormuleScreen*>(nav->courant());
    EXPECT_TRUE(e);
    EXPECT_TRUE(
        attendreQue([e] { return e->findChild<QWidget*>("aucuneFormule") != nullptr && !e->occupe(); }));
    epuiserEvenements();
    return e;
  }
  // An answer can resume a coroutine that starts more work, so one look at the counters might fall
  // between two steps. Three rounds of waiting and draining cover such a chain.
  static void envoisFinis(FormuleScreen* e) {
    for (int i = 0; i < 3; ++i) {
      attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
      attendreQue([e] { return !e->occupe(); });
      epuiserEvenements();
    }
  }
};

// Spaces are dropped and either a comma or a point marks the decimals: " 1 500,5 " gives 1500.5.
// Using both at once, as in "1.500,5", is refused and not guessed at.
TEST(FormulePrix, RegleDuPrix) {
  const struct {
    const char* texte;
    std::optional<double> attendu;
  } cas[] = {{" 1 500,5 ", 1500.5},     {"12.25", 12.25},     {"abc", std::nullopt},
             {"1.500,5", std::nullopt}, {"-5", std::nullopt}, {"0,001", std::nullopt}};
  for (const auto& c : cas) {
    const auto lu = FormuleScreen::lirePrix(QString::fromUtf8(c.texte));
    EXPECT_EQ(lu.valeur, c.attendu) << c.texte;
    // A price read and a refusal exclude each other: exactly one of the two is present.
    EXPECT_EQ(lu.refus.isEmpty(), c.attendu.has_value()) << c.texte;
  }
}

// The list falls back on firm and branch "0", the count on empty ones: a device without them
// lists its "0" formulas yet counts none.
TEST_F(FormuleScreenTest, OuvertureListeEtCompteSelonLesPreferences) {
  // The same arguments twice give two rows with the same iu, and both are expected in the list and
  // in the count.
  auto formule = [](const char* idm, const char* idSuc, const char* status) {
    semis(DatabaseService::instance())
        .insert("formules", {{"description", QString("F-%1-%2-%3").arg(idm, idSuc, status)},
                             {"prix", 5.0},
                             {"frequence", "Mois"},
                             {"devise", "USD"},
                             {"idm", idm},
                             {"id_suc", idSuc},
                             {"iu", QString("I%1%2%3").arg(idm, idSuc, status)},
                             {"status", status}});
  };
  formule("M1", "S1", "0");
  formule("M1", "S1", "0");
  formule("M1", "S1", "1");
  formule("0", "0", "0");
  formule("", "", "0");  // only a count with empty firm and branch sees these two
  formule("", "", "0");
  // With the preferences set, M1 and S1 have three rows, one of them with status "1": 2 listed, 2
  // counted. Without them, the list finds the single row under "0" and the count finds the two
  // under empty strings.
  const struct {
    bool preferences;
    QString idm;
    int listees;
    int compte;
  } cas[] = {{true, "M1", 2, 2}, {false, "0", 1, 2}};
  for (const auto& c : cas) {
    auto& p = PreferencesStore::instance();
    if (c.preferences) {
      p.setString("idm", "M1");
      p.setString("idsuc", "S1");
    } else {
      p.remove("idm");
      p.remove("idsuc");
    }
    auto* e = ouvrir();
    ASSERT_TRUE(attendreQue([&] { return e->formules().size() == c.listees; })) << c.preferences;
    EXPECT_EQ(e->idm(), c.idm);
    for (const Row& f : e->formules()) EXPECT_EQ(f.value("idm").toString(), c.idm);
    EXPECT_EQ(e->nombre(), c.compte);
    EXPECT_EQ(e->findChild<QLabel*>("compteFormules")->text(), QString::number(c.compte) + " enregistré·s");
    // The preferences are read at opening, so the screen is left and opened anew for the next
    // case.
    nav->back();
    epuiserEvenements();
  }
}

// One screen goes through the whole life of a formula. The steps share the table, so their order
// matters: the edit and the deletion work on the row added through the sheet, and the send
// afterwards carries both rows.
TEST_F(FormuleScreenTest, AjoutModificationSuppressionEtEnvois) {
  auto* e = ouvrir();
  EXPECT_EQ(e->nombre(), 0);
  EXPECT_EQ(e->findChild<QLabel*>("messageListe")->text(), "Aucune formule enregistrée");
  capturer(e, "vide");

  // The form through its sheet: cleared defaults, then an addition.
  e->_showAddFormuleBottomSheet();
  // The call above returns with the sheet still open, which is what lets the test find it by name
  // and fill it in.
  QDialog* d = dialogueNomme("feuilleAjoutFormule");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QComboBox*>("frequence")->currentText(), "Mois");
  EXPECT_EQ(d->findChild<QComboBox*>("devise")->currentText(), "USD");
  d->findChild<QLineEdit*>("description")->setText("Lavage mensuel");
  d->findChild<QLineEdit*>("prix")->setText("1 500,5");
  d->findChild<QComboBox*>("devise")->setCurrentText("FC");
  capturer(d, "formulaire");
  d->findChild<QPushButton*>("validerFormule")->click();
  ASSERT_TRUE(attendreQue([e] { return e->formules().size() == 1; }));
  // Read before envoisFinis(): the send that follows the addition puts its own notice in place of
  // this one, as checked further down.
  EXPECT_EQ(Avis::dernier(), "Formule ajoutée avec succès");
  envoisFinis(e);
  Rows r = formules();
  ASSERT_EQ(r.size(), 1);
  EXPECT_DOUBLE_EQ(r[0].value("prix").toDouble(), 1500.5);
  EXPECT_EQ(r[0].value("frequence").toString(), "Mois");
  EXPECT_EQ(r[0].value("devise").toString(), "FC");
  EXPECT_EQ(r[0].value("id_suc").toString(), "S1");
  EXPECT_EQ(r[0].value("status").toString(), "0");
  EXPECT_GE(r[0].value("iu").toString().size(), 17);  // ms + random tail
  // Nothing here asked for a send: the addition made this one request by itself.
  ASSERT_EQ(serveurEssai().requetesRecues(kSync).size(), 1);
  EXPECT_EQ(serveurEssai().requetesRecues(kSync).first().valeur("idsuc"), "S1");
  EXPECT_EQ(Avis::dernier(), "1 formule(s) synchronisée(s)");
  capturer(e, "liste");

  // Empty or unreadable fields write nothing.
  EXPECT_FALSE(attendre(e->_addFormule("", "5", "Jour", "USD")));
  EXPECT_EQ(Avis::dernier(), "Veuillez remplir tous les champs");
  EXPECT_FALSE(attendre(e->_addFormule("X", "abc", "Jour", "USD")));
  EXPECT_EQ(formules().size(), 1);
  // Three spaces pass, so the description is tested for emptiness without being trimmed, and it is
  // stored as typed.
  EXPECT_TRUE(attendre(e->_addFormule("   ", "7", "Jour", "USD")));
  envoisFinis(e);
  EXPECT_EQ(formules().size(), 2);
  EXPECT_EQ(formules()[1].value("description").toString(), "   ");

  // Edit through the dialog: filled from the row; the currency and the price change.
  const Row premiere = formules()[0];
  e->_showEditFormuleDialog(premiere);
  d = dialogueNomme("dialogueModifierFormule");
  ASSERT_TRUE(d);
  // The stored 1500.5 comes back in display form, with a narrow no-break space between the
  // thousands and two decimals.
  EXPECT_EQ(d->findChild<QLineEdit*>("prix")->text(), QString("1") + QChar(0x202F) + "500,50");
  EXPECT_EQ(d->findChild<QComboBox*>("devise")->currentText(), "FC");
  d->findChild<QLineEdit*>("prix")->setText("20");
  d->findChild<QPushButton*>("enregistrerFormule")->click();
  // The click returns before the row is written, so the test waits for the new price in the table
  // itself.
  ASSERT_TRUE(attendreQue([] { return formules()[0].value("prix").toDouble() == 20; }));
  envoisFinis(e);
  EXPECT_FALSE(e->enEdition());

  // A deletion hides the row and sends it with status "1"; the opening count stays.
  attendre(e->_softDeleteFormule(premiere.value("id").toLongLong()));
  envoisFinis(e);
  EXPECT_EQ(e->formules().size(), 1);
  // Still the 0 of the empty table: neither the additions nor the deletion refreshed this count,
  // while the list above did follow.
  EXPECT_EQ(e->nombre(), 0);
  const QJsonArray envoyees =
      QJsonDocument::fromJson(serveurEssai().requetesRecues(kSync).last().valeur("formules").toUtf8())
          .array();
  // Both rows are sent, the hidden one included; without it the server would not learn of the
  // deletion.
  ASSERT_EQ(envoyees.size(), 2);
  EXPECT_EQ(envoyees[0].toObject().value("status").toString(), "1");

  // The server down: the send says so, the local row stays.
  serveurEssai().setComportement(kSync, {.statut = 500, .corps = "panne"});
  attendre(e->envoiFormules());
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Erreur serveur");
  // A 200 whose body is not JSON is a failure too. The parser's wording is left open, so the
  // prefix alone is checked, and the busy state must be released all the same.
  serveurEssai().setComportement(kSync, {.statut = 200, .corps = "pas du json"});
  attendre(e->envoiFormules());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: ")) << Avis::dernier().toStdString();
  EXPECT_FALSE(e->occupe());
}

// With an empty table the send stops before the network: the server must have received no request.
TEST_F(FormuleScreenTest, EnvoiSansFormule) {
  auto* e = ouvrir();
  attendre(e->envoiFormules());
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Aucune formule à synchroniser !");
  EXPECT_TRUE(serveurEssai().requetesRecues(kSync).isEmpty());
}

TEST_F(FormuleScreenTest, ImportFusionneEtServeurGagne) {
  // etat tells the two rows apart: IU1 is 'ok', already sent, and IU0 is 'no', changed here and
  // still to be sent. They are inserted in this order, so r[0] below is IU1 and r[1] is IU0.
  DatabaseService::instance().rawQuery(
      "INSERT INTO formules (description, prix, frequence, devise, idm, id_suc, iu, status, etat) VALUES "
      "('Ancienne', 5, 'Jour', 'USD', 'M1', 'S1', 'IU1', '1', 'ok'), "
      "('Changée ici', 7, 'Jour', 'USD', 'M1', 'S1', 'IU0', '0', 'no')");
  auto* e = ouvrir();
  // IU1 has status '1' and is left out, so IU0 alone is counted.
  EXPECT_EQ(e->nombre(), 1);
  const QByteArray corps =
      QJsonDocument(QJsonObject{{"status", "success"},
                                {"formules", QJsonArray{QJsonObject{{"iu", "IU0"},
                                                                    {"id_suc", "S1"},
                                                                    {"description", "Copie ancienne"},
                                                                    {"prix", 1},
                                                                    {"frequence", "Mois"},
                                                                    {"devise", "FC"},
                                                                    {"status", "0"}},
                                                        QJsonObject{{"iu", "IU1"},
                                                                    {"id_suc", "S1"},
                                                                    {"description", "Revenue"},
                                                                    {"prix", 9.5},
                                                                    {"frequence", "Mois"},
                                                                    {"devise", "FC"},
                                                                    {"status", "0"}},
                                                        QJsonObject{{"iu", "IU2"},
                                                                    {"id_suc", "S2"},
                                                                    {"description", "Autre branche"},
                                                                    {"prix", 3},
                                                                    {"frequence", "Jour"},
                                                                    {"devise", "USD"},
                                                                    {"status", "0"}}}}})
          .toJson();
  serveurEssai().setComportement(kRecup, {.statut = 200, .corps = corps, .typeContenu = "application/json"});
  attendre(e->synchroniserFormules());
  EXPECT_EQ(Avis::dernier(), "Synchronisation des formules terminée !");
  // A sent row is updated in place, one changed here and not yet sent is kept, a new one is not sent back.
  Rows r = formules();
  ASSERT_EQ(r.size(), 3);
  // The id is still 1, so the row was updated and not deleted and inserted again.
  EXPECT_EQ(r[0].value("id").toInt(), 1);
  EXPECT_EQ(r[0].value("description").toString(), "Revenue");
  // The server's status replaces the local one as well: IU1 was hidden on this device and is
  // visible again after the merge.
  EXPECT_EQ(r[0].value("status").toString(), "0");
  EXPECT_EQ(r[0].value("etat").toString(), "ok");
  EXPECT_EQ(r[1].value("description").toString(), "Changée ici");
  EXPECT_DOUBLE_EQ(r[1].value("prix").toDouble(), 7);
  // The mark must stay "no"; if the merge set it to "ok", the local change would no longer count
  // as unsent.
  EXPECT_EQ(r[1].value("etat").toString(), "no");
  EXPECT_EQ(r[2].value("id_suc").toString(), "S2");
  EXPECT_EQ(r[2].value("etat").toString(), "ok");
  ASSERT_EQ(e->formules().size(), 2);  // the other branch's stays unseen

  // A batch failing half-way writes nothing.
  const QByteArray casse =
      QJsonDocument(
          QJsonObject{
              {"status", "success"},
              {"formules",
               QJsonArray{
                   QJsonObject{{"iu", "IU3"}, {"id_suc", "S1"}, {"description", "Neuve"}, {"status", "0"}},
                   QJsonObject{{"iu", "IU4"}, {"id_suc", "S1"}, {"description", "Casse"}, {"status", "0"}}}}})
          .toJson();
  // The trigger lets IU3 in and aborts on IU4, so the failure comes after a first successful
  // insert. The table staying at 3 rows shows that IU3 was undone too, the batch being one
  // transaction.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER refus BEFORE INSERT ON formules WHEN NEW.iu = 'IU4' BEGIN SELECT RAISE(ABORT, "
          "'refus'); END");
  serveurEssai().setComportement(kRecup, {.statut = 200, .corps = casse, .typeContenu = "application/json"});
  attendre(e->synchroniserFormules());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: ")) << Avis::dernier().toStdString();
  EXPECT_EQ(formules().size(), 3);

  // Refusals and failures.
  serveurEssai().setComportement(kRecup, {.statut = 500, .corps = "panne"});
  attendre(e->synchroniserFormules());
  // The fetch words an HTTP failure without the "Erreur: Exception:" that the send puts before the
  // same text.
  EXPECT_EQ(Avis::dernier(), "Erreur serveur");
  serveurEssai().setComportement(
      kRecup, {.statut = 200, .corps = R"({"status":"error"})", .typeContenu = "application/json"});
  attendre(e->synchroniserFormules());
  EXPECT_EQ(Avis::dernier(), "Aucune formule à synchroniser");
  EXPECT_FALSE(e->occupe());

  // The screen is already open, so the branch has to be read again from the preferences at the
  // time of the fetch. An empty one is treated as missing.
  PreferencesStore::instance().setString("idsuc", "");
  attendre(e->synchroniserFormules());
  EXPECT_EQ(Avis::dernier(), "Erreur : ID manquant !");
}

// No answer is set here, so the test server has to keep what the send brought it. Once the local
// table is emptied, the one formula listed can come from the fetch alone, with its currency
// intact.
TEST_F(FormuleScreenTest, AllerRetourAvecLeServeurEssai) {
  auto* e = ouvrir();
  EXPECT_TRUE(attendre(e->_addFormule("Annuel", "100", "Annuel", "EURO")));
  envoisFinis(e);
  DatabaseService::instance().rawQuery("DELETE FROM formules");
  attendre(e->synchroniserFormules());
  ASSERT_EQ(e->formules().size(), 1);
  EXPECT_EQ(e->formules()[0].value("devise").toString(), "EURO");
}
// Lets a test watch a task that is still running, where attendre() would wait for its end. The
// task is moved into the coroutine, which sets the flag once it has finished; the flag must
// outlive it.
QCoro::Task<> finir(QCoro::Task<> t, bool* fini) {
  co_await std::move(t);
  *fini = true;
}

// A hung server: the fetch gives up at 10 s, the send at 60 s, and the busy layer goes.
TEST_F(FormuleScreenTest, ServeurSansReponse) {
  auto* e = ouvrir();
  EXPECT_TRUE(attendre(e->_addFormule("F", "1", "Jour", "USD")));
  envoisFinis(e);
  // From here the delays follow the simulated clock, so limits of 10 s and 60 s are reached
  // without waiting that long. The addition and its send are over by then and are not affected.
  horloge::simulerDelais(true);
  serveurEssai().setComportement(kRecup, {.delaiMs = 120000, .fois = 1});
  bool fini = false;
  auto t = finir(e->synchroniserFormules(), &fini);
  ASSERT_TRUE(expirerRequetes(9000));
  epuiserEvenements();
  // At 9 s the fetch must still be waiting. The 1.5 s added next make 10.5 s, so the two checks
  // place the limit between these values.
  EXPECT_FALSE(fini);
  horloge::avancer(1500);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Délai d'attente dépassé");

  serveurEssai().setComportement(kSync, {.delaiMs = 120000, .fois = 1});
  fini = false;
  auto t2 = finir(e->envoiFormules(), &fini);
  // Checked with no event drained in between: the task runs up to its first wait inside the call,
  // so the screen is busy as soon as the send starts.
  EXPECT_TRUE(e->occupe());
  // 61 s passes the 60 s limit of the send, well before the 120 s after which the server would
  // answer.
  ASSERT_TRUE(expirerRequetes(61000));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: ")) << Avis::dernier().toStdString();
  // The busy state has to end on a timeout too, or the screen would stay covered after the notice.
  EXPECT_FALSE(e->occupe());
}
}  // namespace

}  // namespace formuleScreenTest
