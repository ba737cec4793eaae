/*
 * Checks the screen where a branch sets its working hours for the seven days and one tolerance
 * shared by them. Tests seed rows or prepare a server answer, open the screen, press its buttons,
 * then compare labels, table rows, preferences and requests. Saving goes through
 * enregistrerEtAttendre, which reports both the end of the save and the page's answer. Local and
 * online modes are covered, with the failures of each: a save that breaks halfway, a refusal, an
 * unreadable load and a timeout.
 */
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>

#include "core/serveur_http.h"
#include "presence_support.h"
#include "secteurs/personnel/api_presence_travailleur.h"
#include "secteurs/personnel/horaires_service_screen.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

namespace horairesServiceScreenTest {

namespace {
const QString kChemin = QString::fromLatin1(apiPresence::kChemin);

// Sorted by id, that is by order of insertion; the checks by position below depend on it.
Rows horaires() { return DatabaseService::instance().rawQuery("SELECT * FROM horaires_service ORDER BY id"); }

// The end time is fixed at 16:00, which differs from the default of 17:00, so a label showing
// 16:00 was read from the row. Status "1" marks a deleted row.
void ligne(const QString& jour, const QString& debut, int tolerance, const QString& suc = "S1",
           const QString& status = "0") {
  DatabaseService::instance().insert("horaires_service", Row{{"jour", jour},
                                                             {"heure_debut", debut},
                                                             {"heure_fin", "16:00"},
                                                             {"actif", "oui"},
                                                             {"minutes_tolere", tolerance},
                                                             {"idm", "M1"},
                                                             {"id_suc", suc},
                                                             {"status", status}});
}

QString texte(QWidget* e, const QString& nom) { return e->findChild<QLabel*>(nom)->text(); }
}  // namespace

// Adds to the attendance fixture the opening of this screen and a save that can be waited for.
class HorairesServiceTest : public TestPresence {
 protected:
  // Returns when loading has ended, whether it succeeded or not; the tests on failed loads rely on
  // that.
  HorairesServiceScreen* ouvrir() {
    auto* e = qobject_cast<HorairesServiceScreen*>(_nav->push(QStringLiteral("HorairesServiceScreen")));
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  QPushButton* bouton(QWidget* e, const QString& nom) { return e->findChild<QPushButton*>(nom); }
  bool enregistrerEtAttendre(HorairesServiceScreen* e, bool* repondu = nullptr) {
    // A successful save answers the caller and may take the page away, so the wait has to cope
    // with a deleted page.
    QPointer<HorairesServiceScreen> p(e);
    bool r = false;
    // Serves as the connection's receiver: its destruction on return cuts the link to r, a local
    // variable that a later signal would otherwise write to.
    QObject contexte;
    QObject::connect(e, &PageReponse::repondu, &contexte, [&r](const QVariant& v) { r = v.toBool(); });
    bouton(e, "enregistrerHoraires")->click();
    const bool fini = attendreQue([p] { return !p || !p->enregistrement(); });
    if (repondu) *repondu = r;
    return fini;
  }
};

// A branch without rows starts from defaults, 08:00 to 17:00 with seven working days and no
// tolerance. Saving creates the seven rows and a copy in the preferences.
TEST_F(HorairesServiceTest, SuccursaleSansLignesSeptJoursCreesPuisRelus) {
  auto& p = PreferencesStore::instance();
  p.setString("idm", "12");
  p.setString("idsuc", "3");
  auto* e = ouvrir();
  for (const QString& j : horairesService::joursSemaine()) {
    EXPECT_EQ(texte(e, "debut_" + j + "_heure"), "08:00");
    EXPECT_EQ(texte(e, "fin_" + j + "_heure"), "17:00");
    EXPECT_TRUE(e->findChild<QCheckBox*>("actif_" + j)->isChecked());
  }
  EXPECT_EQ(texte(e, "valeurTolerance"), "0 min");
  EXPECT_TRUE(bouton(e, "enregistrerHoraires")->isEnabled());
  capturer(e, "horaires");
  e->findChild<QCheckBox*>("actif_Dimanche")->click();
  EXPECT_TRUE(e->findChild<QLabel*>("repos_Dimanche")->isVisible());
  for (int i = 0; i < 3; ++i) bouton(e, "plusTolerance")->click();
  bool repondu = false;
  ASSERT_TRUE(enregistrerEtAttendre(e, &repondu));
  EXPECT_TRUE(repondu);
  EXPECT_EQ(Avis::dernier(), "Horaires enregistrés");
  const Rows l = horaires();
  ASSERT_EQ(l.size(), 7);
  // The key joins "HS", the firm 12, the branch 3 and the day, hence HS12_3_Lundi.
  EXPECT_EQ(l.first().value("iu").toString(), "HS12_3_Lundi");
  EXPECT_EQ(l.last().value("iu").toString(), "HS12_3_Dimanche");
  EXPECT_EQ(l.last().value("actif").toString(), "non");
  // A day off keeps its hours in the table; just its actif column changes.
  EXPECT_EQ(l.last().value("heure_debut").toString(), "08:00");
  for (const Row& r : l) {
    // The tolerance belongs to the branch but is repeated in the seven rows: three clicks from 0
    // give 3 in each.
    EXPECT_EQ(r.value("minutes_tolere").toInt(), 3);
    EXPECT_EQ(r.value("etat").toString(), "no");
    EXPECT_EQ(r.value("date_creation").toString(), "2025-03-10T08:00:00.000000");
  }
  EXPECT_EQ(p.getInt("minutes_tolere"), 3);
  const QJsonArray jours = QJsonDocument::fromJson(p.texte("horaires_service").toUtf8()).array();
  ASSERT_EQ(jours.size(), 7);
  EXPECT_EQ(jours.at(6).toObject().value("actif").toString(), "non");
  EXPECT_EQ(jours.at(0).toObject().value("jour").toString(), "Lundi");

  auto* relu = ouvrir();
  EXPECT_FALSE(relu->horaires().jours.at(6).actif);
  EXPECT_EQ(relu->horaires().tolerance, 3);
}

// Mixes rows that count with three that must be left out: a day in lower case, another branch and
// a deleted row. Those three carry a tolerance of 9, so a 9 on screen would give the mistake away.
TEST_F(HorairesServiceTest, LignesLuesSupprimeeRevenueEtJourMalNommeIgnore) {
  ligne("Lundi", "07:30", 0);
  ligne("Mardi", "9", 5);
  ligne("Mercredi", "midi", 3);
  ligne("jeudi", "06:00", 9);
  ligne("Vendredi", "10:00", 9, "S2");
  ligne("Samedi", "11:00", 9, "S1", "1");
  auto* e = ouvrir();
  // The rows that count hold 0, 5 and 3. The screen must settle on 5, neither the first value nor
  // the last.
  EXPECT_EQ(e->horaires().tolerance, 5);
  EXPECT_EQ(texte(e, "debut_Lundi_heure"), "07:30");
  EXPECT_EQ(texte(e, "debut_Jeudi_heure"), "08:00");
  EXPECT_EQ(texte(e, "debut_Vendredi_heure"), "08:00");
  EXPECT_EQ(texte(e, "debut_Samedi_heure"), "08:00");
  EXPECT_EQ(texte(e, "fin_Lundi_heure"), "16:00");
  // A lone hour is taken as that hour sharp, single digits are accepted, and text that is no time
  // falls back to 08:00.
  EXPECT_EQ(HorairesServiceScreen::heureDepart("9"), QTime(9, 0));
  EXPECT_EQ(HorairesServiceScreen::heureDepart("midi"), QTime(8, 0));
  EXPECT_EQ(HorairesServiceScreen::heureDepart("7:5"), QTime(7, 5));

  // The picker opens on the stored "9" and writes two digits back.
  bouton(e, "debut_Mardi")->click();
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("selecteurHeure") != nullptr; }));
  QDialog* d = dialogueVisible("selecteurHeure");
  auto* champ = d->findChild<QTimeEdit*>("selecteurHeure_champ");
  EXPECT_EQ(champ->time(), QTime(9, 0));
  capturer(e, "horaires_heure");
  champ->setTime(QTime(7, 5));
  d->findChild<QPushButton*>("selecteurHeure_ok")->click();
  ASSERT_TRUE(attendreQue([e] { return texte(e, "debut_Mardi_heure") == "07:05"; }));

  ASSERT_TRUE(enregistrerEtAttendre(e));
  const Rows l = horaires();
  // Samedi's deleted row lives again; the lower-case day and the other branch stay as they were.
  ASSERT_EQ(l.size(), 9);
  EXPECT_EQ(l.at(5).value("jour").toString(), "Samedi");
  EXPECT_EQ(l.at(5).value("status").toString(), "0");
  EXPECT_EQ(l.at(5).value("heure_debut").toString(), "08:00");
  EXPECT_EQ(l.at(1).value("heure_debut").toString(), "07:05");
  EXPECT_EQ(l.at(3).value("jour").toString(), "jeudi");
  EXPECT_EQ(l.at(3).value("minutes_tolere").toInt(), 9);
  EXPECT_EQ(l.at(4).value("id_suc").toString(), "S2");
  // The six seeded rows keep their places and the missing days follow in week order: Jeudi at 6,
  // Vendredi at 7, Dimanche at 8, nine in total. Samedi adds none, as its old row was reused.
  EXPECT_EQ(l.at(6).value("jour").toString(), "Jeudi");
  EXPECT_EQ(l.at(7).value("id_suc").toString(), "S1");
  EXPECT_EQ(l.at(7).value("jour").toString(), "Vendredi");
}

// The tolerance stays between 0 and 60 minutes, and the button that would leave the range is
// disabled at the limit.
TEST_F(HorairesServiceTest, ToleranceBorneeAZeroEtSoixante) {
  ligne("Lundi", "08:00", 59);
  auto* e = ouvrir();
  auto* moins = bouton(e, "moinsTolerance");
  auto* plus = bouton(e, "plusTolerance");
  plus->click();
  EXPECT_EQ(texte(e, "valeurTolerance"), "60 min");
  EXPECT_FALSE(plus->isEnabled());
  // click() on a disabled button does nothing, so the value must stay at 60.
  plus->click();
  EXPECT_EQ(e->horaires().tolerance, 60);
  // One click more than the 60 needed to reach zero, to show that the value does not turn
  // negative.
  for (int i = 0; i < 61; ++i) moins->click();
  EXPECT_EQ(e->horaires().tolerance, 0);
  EXPECT_FALSE(moins->isEnabled());
  EXPECT_TRUE(plus->isEnabled());
}

// Makes the database refuse the fourth day. Three inserts have gone through by then, and the empty
// table at the end shows that they were undone with it.
TEST_F(HorairesServiceTest, PanneAuQuatriemeJourRienNEstEcrit) {
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_jeudi BEFORE INSERT ON horaires_service WHEN NEW.jour='Jeudi' "
          "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  auto* e = ouvrir();
  // Starts at true so that the false checked below has to come from the helper.
  bool repondu = true;
  ASSERT_TRUE(enregistrerEtAttendre(e, &repondu));
  EXPECT_FALSE(repondu);
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur : ")) << Avis::dernier().toStdString();
  EXPECT_TRUE(Avis::dernier().contains("disque plein"));
  EXPECT_TRUE(horaires().isEmpty());
  // The preferences must not hold hours that the table refused, so both keys have to be absent.
  EXPECT_FALSE(PreferencesStore::instance().containsKey("horaires_service"));
  EXPECT_FALSE(PreferencesStore::instance().containsKey("minutes_tolere"));
  EXPECT_EQ(_nav->courant(), e);
  EXPECT_TRUE(bouton(e, "enregistrerHoraires")->isEnabled());
  EXPECT_EQ(bouton(e, "enregistrerHoraires")->text(), "Enregistrer");
}

// Saves online, then opens a second page whose values can come just from the server, since the
// local table is empty.
TEST_F(HorairesServiceTest, EnLigneAllerRetourParLeServeur) {
  PreferencesStore::instance().setString("internet_only", "oui");
  auto* e = ouvrir();
  bouton(e, "plusTolerance")->click();
  e->findChild<QCheckBox*>("actif_Samedi")->click();
  ASSERT_TRUE(enregistrerEtAttendre(e));
  EXPECT_TRUE(horaires().isEmpty());
  const QList<RequeteHttp> q = serveurEssai().requetesRecues(kChemin);
  // One request for the load at opening, then one for the save, which is why the save is read at
  // index 1.
  ASSERT_EQ(q.size(), 2);
  EXPECT_EQ(q[1].valeur("action"), "save_horaires");
  EXPECT_EQ(q[1].valeur("minutes_tolere"), "1");
  EXPECT_EQ(QJsonDocument::fromJson(q[1].valeur("horaires").toUtf8()).array().size(), 7);
  EXPECT_EQ(PreferencesStore::instance().getInt("minutes_tolere"), 1);
  auto* relu = ouvrir();
  EXPECT_EQ(relu->horaires().tolerance, 1);
  // Position 5 is Samedi, switched off above; Vendredi, at 4, is the control that stayed on.
  EXPECT_FALSE(relu->horaires().jours.at(5).actif);
  EXPECT_TRUE(relu->horaires().jours.at(4).actif);
}

TEST_F(HorairesServiceTest, EnLigneRefusDuServeur) {
  PreferencesStore::instance().setString("internet_only", "oui");
  auto* e = ouvrir();
  struct Cas {
    QByteArray corps;
    const char* attendu;
  };
  // The second answer has no message, so the screen must fall back on its own word, "Échec".
  for (const Cas& c :
       {Cas{R"({"status":"error","message":"Succursale fermée"})", "Erreur : Exception: Succursale fermée"},
        Cas{R"({"status":"error"})", "Erreur : Exception: Échec"}}) {
    serveurEssai().setComportement(kChemin, {0, 200, c.corps, "application/json", 1});
    ASSERT_TRUE(enregistrerEtAttendre(e));
    EXPECT_EQ(Avis::dernier(), QString::fromUtf8(c.attendu));
  }
  EXPECT_FALSE(PreferencesStore::instance().containsKey("minutes_tolere"));
  EXPECT_EQ(_nav->courant(), e);
}

// A failed load offers a retry and no save, so that defaults never overwrite hours left unread.
TEST_F(HorairesServiceTest, ChargementEchoueReessayerEtEnregistrerBloque) {
  PreferencesStore::instance().setString("internet_only", "oui");
  struct Cas {
    int statut;
    QByteArray corps;
  };
  // Three ways for a load to fail: an HTTP error, a body that is not JSON, and a success whose
  // data is not a list.
  for (const Cas& c :
       {Cas{500, "panne"}, Cas{200, "pas du json"}, Cas{200, R"({"status":"success","data":"x"})"}}) {
    serveurEssai().setComportement(kChemin, {0, c.statut, c.corps, "application/json", 1});
    auto* e = ouvrir();
    // Page 1 of the stack shows the error, page 2 the form. The prepared answer serves one
    // request, so the retry below reaches the server's normal reply and moves from 1 to 2.
    EXPECT_EQ(e->findChild<QStackedWidget*>()->currentIndex(), 1);
    EXPECT_TRUE(texte(e, "erreurChargement").startsWith("Erreur : "));
    EXPECT_FALSE(bouton(e, "enregistrerHoraires")->isEnabled());
    if (c.statut == 500) capturer(e, "horaires_erreur");
    bouton(e, "reessayer")->click();
    ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
    EXPECT_EQ(e->findChild<QStackedWidget*>()->currentIndex(), 2);
    EXPECT_TRUE(bouton(e, "enregistrerHoraires")->isEnabled());
    _nav->back();
  }
}

TEST_F(HorairesServiceTest, DelaisDeVingtEtVingtCinqSecondes) {
  PreferencesStore::instance().setString("internet_only", "oui");
  horloge::simulerDelais(true);
  serveurEssai().setComportement(kChemin, {60000, 0, {}, {}, 1});
  // Pushed directly, because ouvrir() would wait for the load to end, and here that takes a move
  // of the simulated clock.
  auto* e = qobject_cast<HorairesServiceScreen*>(_nav->push(QStringLiteral("HorairesServiceScreen")));
  // 19999 ms, then one more: the load must still be running just before 20 seconds and give up at
  // 20 seconds. The events are drained in between so that an early timeout would be noticed.
  ASSERT_TRUE(expirerRequetes(19999));
  epuiserEvenements();
  EXPECT_TRUE(e->chargement());
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  EXPECT_TRUE(texte(e, "erreurChargement").contains("Délai")) << texte(e, "erreurChargement").toStdString();
  // The retry has to succeed first, as saving stays disabled after a failed load.
  bouton(e, "reessayer")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  serveurEssai().setComportement(kChemin, {60000, 0, {}, {}, 1});
  bouton(e, "enregistrerHoraires")->click();
  EXPECT_EQ(bouton(e, "enregistrerHoraires")->text(), "Enregistrement…");
  EXPECT_FALSE(bouton(e, "enregistrerHoraires")->isEnabled());
  // The same check for the save, which has the longer limit: still running at 24999 ms, ended at
  // 25000.
  ASSERT_TRUE(expirerRequetes(24999));
  epuiserEvenements();
  EXPECT_TRUE(e->enregistrement());
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([e] { return !e->enregistrement(); }));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur : Délai")) << Avis::dernier().toStdString();
  // Simulated time is held by horloge and not by the fixture, so it is switched off again before
  // the next test.
  horloge::simulerDelais(false);
}

}  // namespace horairesServiceScreenTest
