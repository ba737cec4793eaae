/*
 * Works the doctors' and staff registers through their cards, dialogs and sheets, and checks the
 * result in the list, in the local table and, for an added doctor, at the test server. Tests seed
 * rows first, then open a screen, which returns once its list page is shown. Dialogs and buttons
 * are found by object name, and the last notice tells why an action was refused. Saves, closings
 * and reloads may end later on the event loop, so most steps wait for a condition before the next
 * one.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrlQuery>

#include "core/database_service.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "ecran_hopital_fixture.h"
#include "secteurs/hopital/registre_hopital.h"
#include "secteurs/hopital/registre_hopital_screen.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace registresTest {

namespace {
void capturer(QWidget* w, const QString& nom) { capturerWidget(w, QStringLiteral("hopital_") + nom, 100); }

}  // namespace

class RegistresHopital : public EcranHopitalTest {
 protected:
  // The role matters: deletion is refused to others, and the tests that need another role change
  // the preference themselves.
  void SetUp() override {
    ouvrirEcrans({"idm=M1", "idsuc=S1", "role=Admin", "secteur=HOPITAL", "auto_sync_active=non"});
  }
  template <typename T>
  T* ouvrir() {
    auto* e = new T;
    _nav->push(e);
    // Page 1 of the stack is taken as the loaded list. EXPECT is used because ASSERT cannot return
    // from a function that gives back a value; "template" is needed because the type of e depends
    // on T.
    EXPECT_TRUE(attendreQue([e] { return e->template findChild<QStackedWidget*>()->currentIndex() == 1; }));
    return e;
  }
  static void semer(const QString& table, const Row& r) {
    // Stays in force until the function returns, so the insertion below runs under it.
    const proprietaires::PorteeEssai essai;
    Row v = r;
    // Only missing columns are filled, so a test may seed another branch, such as id_suc "no".
    for (const char* c : {"idm", "id_suc"})
      if (!v.contains(c)) v.insert(c, QString(c) == "idm" ? "M1" : "S1");
    if (!v.contains("status")) v.insert("status", 0);
    semis(DatabaseService::instance()).insert(table, v);
  }
  // Counts every row of the table, deleted or not.
  static int nombre(const QString& table) {
    return DatabaseService::instance()
        .rawQuery("SELECT COUNT(*) AS n FROM " + table)
        .value(0)
        .value("n")
        .toInt();
  }
  // Each name must be that of a QLineEdit in the dialog. setText() also writes to read-only
  // fields, so "genre" can be filled here without opening its sheet.
  static void remplir(QDialog* d, const QList<std::pair<const char*, QString>>& champs) {
    for (const auto& [nom, valeur] : champs) d->findChild<QLineEdit*>(nom)->setText(valeur);
  }
  static void cliquer(QWidget* d, const char* nom) {
    QPushButton* b = d->findChild<QPushButton*>(nom);
    // Reports a missing button by its name and leaves this helper only; the calling test
    // continues.
    ASSERT_TRUE(b) << nom;
    b->click();
  }
  // Picks the gender through its sheet, as a click on the read-only field does.
  static void choisirGenre(QDialog* d, const char* bouton) {
    QTest::mouseClick(d->findChild<QLineEdit*>("genre"), Qt::LeftButton);
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("feuilleGenre") != nullptr; }));
    cliquer(dialogueNomme("feuilleGenre"), bouton);
  }
  QDialog* ajoutOuvert(RegistreHopitalScreen* e) {
    e->findChild<QPushButton*>("ajouter")->click();
    QDialog* d = dialogueNomme("dialogueAjout");
    EXPECT_TRUE(d);
    return d;
  }
};

// One add dialog goes through three saves: empty, with an unreadable salary, then valid. What was
// typed for a refused save has to remain for the next.
TEST_F(RegistresHopital, AjoutDUnMedecinChampsRequisSalaireEtEnvoi) {
  auto* e = ouvrir<MedecinsScreen>();
  QDialog* d = ajoutOuvert(e);
  cliquer(d, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis!");
  EXPECT_TRUE(d->isVisible());

  // Blanks pass the check, which is made without trimming.
  remplir(d, {{"nom", " "}, {"prenom", "Jean"}, {"salaire", "abc"}});
  choisirGenre(d, "genreMr");
  EXPECT_EQ(d->findChild<QLineEdit*>("genre")->text(), "Mr.");
  cliquer(d, "enregistrer");
  // The required fields are checked before the salary is read: this message can only appear once
  // the blank name has been accepted.
  EXPECT_EQ(Avis::dernier(), "Salaire : « abc » n'est pas un nombre.");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(nombre("medecins"), 0);

  // Only the name and the salary are replaced; "Jean" and "Mr." are still there from the refused
  // attempt.
  remplir(d, {{"nom", "Mukendi"}, {"salaire", "1 500,50"}});
  // The pickers look like pickers and open on a typed letter instead of dropping it.
  for (const char* nom : {"genre", "metier"})
    EXPECT_TRUE(d->findChild<QLineEdit*>(nom)->findChild<QAction*>("ouvrirChoix")) << nom;
  QTest::keyClick(d->findChild<QLineEdit*>("genre"), Qt::Key_M);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("feuilleGenre") != nullptr; }));
  dialogueNomme("feuilleGenre")->reject();
  // The sheet must be gone before going on; closing it without a choice leaves the gender as it
  // was.
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("feuilleGenre") == nullptr; }));
  EXPECT_EQ(d->findChild<QLineEdit*>("genre")->text(), "Mr.");
  QTest::keyClick(d->findChild<QLineEdit*>("metier"), Qt::Key_C);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("choixSpecialite") != nullptr; }));
  auto* liste = dialogueNomme("choixSpecialite")->findChild<QListWidget*>("specialites");
  // The count and the position of "Cardiologie", second in the list, both have to follow any
  // change to the specialities.
  ASSERT_EQ(liste->count(), 23);
  // Sends the list's own signal instead of a mouse click, so the item need not be scrolled into
  // view.
  Q_EMIT liste->itemClicked(liste->item(1));
  EXPECT_EQ(d->findChild<QLineEdit*>("metier")->text(), "Cardiologie");
  capturer(d, "medecin_ajout");
  cliquer(d, "enregistrer");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueAjout") == nullptr; }));
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 1; }));
  const Row r = e->lignes().first();
  EXPECT_DOUBLE_EQ(r.value("salaire").toDouble(), 1500.5);
  EXPECT_EQ(r.value("specialisation").toString(), "Cardiologie");
  EXPECT_EQ(r.value("tel").toString(), "");
  EXPECT_EQ(r.value("etat").toString(), "no");
  // Fourteen digits followed by four capitals or digits, as in 20261217093000K7QZ.
  EXPECT_TRUE(QRegularExpression("^\\d{14}[A-Z0-9]{4}$").match(r.value("iu").toString()).hasMatch());
  // The whole table goes to the server after the change; the busy ring goes off at the end.
  ASSERT_TRUE(
      attendreQue([&] { return !serveurEssai().requetesRecues("/meruva/mob/sync_medecins.php").isEmpty(); }));
  // A request received by the server is not yet the end for the screen, so the end of the upload
  // is awaited separately.
  ASSERT_TRUE(attendreQue([e] { return !e->envoiEnCours(); }));
  // The speciality stays for the next add dialog.
  QDialog* d2 = ajoutOuvert(e);
  EXPECT_EQ(d2->findChild<QLineEdit*>("metier")->text(), "Cardiologie");
  EXPECT_EQ(d2->findChild<QLineEdit*>("nom")->text(), "");
  capturer(e, "medecins_liste");
}

// A telephone already shown is refused with a message and the dialog stays; an empty one never is.
TEST_F(RegistresHopital, UnTelephoneAfficheEstUnDoublon) {
  semer("medecins",
        {{"nom", "Ilunga"}, {"prenom", "Marie"}, {"tel", "0990000001"}, {"iu", "20260101080000"}});
  // This doctor has no telephone, so adding another without one shows that two empty numbers are
  // not taken for a duplicate.
  semer("medecins", {{"nom", "Tshala"}, {"prenom", "Rose"}, {"tel", ""}, {"iu", "20260101080001"}});
  auto* e = ouvrir<MedecinsScreen>();
  // Returns the dialog so that the refused case can check that it is still open and then close it.
  const auto ajouter = [&](const QString& tel) {
    QDialog* d = ajoutOuvert(e);
    remplir(d, {{"nom", "Kasa"}, {"prenom", "Paul"}, {"genre", "Mr."}, {"tel", tel}});
    cliquer(d, "enregistrer");
    return d;
  };
  QDialog* d = ajouter("0990000001");
  EXPECT_EQ(Avis::dernier(), "Un médecin avec ce téléphone existe déjà.");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(nombre("medecins"), 2);
  // The refused dialog is closed so that the next search by the same object name finds the new
  // one.
  d->reject();
  ajouter("");
  ASSERT_TRUE(attendreQue([] { return nombre("medecins") == 3; }));
  // A search that hides the first doctor lets the same telephone in.
  e->findChild<QLineEdit*>("recherche")->setText("Tshala");
  // The duplicate check looks at the rows shown, not at the table, so the filtered list must be in
  // place before the next addition.
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 1; }));
  ajouter("0990000001");
  // Two seeded doctors, the one without a telephone, and the one whose number was hidden by the
  // search.
  ASSERT_TRUE(attendreQue([] { return nombre("medecins") == 4; }));
}

TEST_F(RegistresHopital, ModificationEtLigneDisparue) {
  semer("medecins", {{"nom", "Ilunga"},
                     {"prenom", "Marie"},
                     {"genre", "Mme"},
                     {"salaire", 1500},
                     {"specialisation", "Pédiatrie"},
                     {"iu", "20260101080000"}});
  auto* e = ouvrir<MedecinsScreen>();
  ASSERT_EQ(e->lignes().size(), 1);
  e->showEditDialog(e->lignes().first());
  QDialog* d = dialogueNomme("dialogueModif");
  ASSERT_TRUE(d);
  // A whole salary is shown with one decimal: 1500 becomes "1500.0".
  EXPECT_EQ(d->findChild<QLineEdit*>("salaire")->text(), "1500.0");
  EXPECT_EQ(d->findChild<QLineEdit*>("metier")->text(), "Pédiatrie");
  capturer(d, "medecin_modif");
  remplir(d, {{"salaire", "2 000,25"}, {"tel", "0811111111"}});
  cliquer(d, "modifier");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueModif") == nullptr; }));
  // The dialog closing and the list showing the new values are awaited one after the other, as the
  // first does not prove the second.
  ASSERT_TRUE(attendreQue([e] { return e->lignes().value(0).value("tel").toString() == "0811111111"; }));
  EXPECT_DOUBLE_EQ(e->lignes().first().value("salaire").toDouble(), 2000.25);

  e->showEditDialog(e->lignes().first());
  d = dialogueNomme("dialogueModif");
  // The row vanishes while its dialog is open, so the update finds nothing to change; that must be
  // reported and not pass for a save.
  semis(DatabaseService::instance()).execute("DELETE FROM medecins");
  cliquer(d, "modifier");
  ASSERT_TRUE(attendreQue(
      [] { return Avis::dernier() == "Exception: Échec de la mise à jour : aucun enregistrement trouvé."; }));
  EXPECT_TRUE(d->isVisible());
  // After the failure the form must be usable again, not left disabled as during a save.
  EXPECT_TRUE(d->isEnabled());
}

// Only the exact role "Admin" deletes, softly: the row stays with status 1, out of the list and pickers.
TEST_F(RegistresHopital, SeulAdminSupprime) {
  semer("personnelsHopital", {{"nom", "Mbuyi"}, {"prenom", "Jo"}, {"fonction", "Infirmier"}, {"iu", "1"}});
  auto* e = ouvrir<PersonnelMedecinsScreen>();
  const qint64 id = e->lignes().value(0).value("id").toLongLong();
  // "admin" differs from the accepted role by its case alone, which proves an exact comparison.
  // The role changes after the screen was opened, so it has to be read at the time of the
  // deletion.
  for (const QString role : {"admin", "Caissier"}) {
    PreferencesStore::instance().setString("role", role);
    lancerTache(e->showDeleteDialog(id), "essai");
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("confirmationSuppression") != nullptr; }));
    // The question is put to any role; the refusal comes only after "oui".
    cliquer(dialogueNomme("confirmationSuppression"), "oui");
    ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Vous n'êtes pas autorisé"); }));
    EXPECT_EQ(DatabaseService::instance()
                  .rawQuery("SELECT status FROM personnelsHopital")
                  .value(0)
                  .value("status")
                  .toString(),
              "0");
    // Overwrites the refusal, otherwise the wait of the next round would be satisfied at once by
    // the old notice.
    Avis::info("—");
  }
  PreferencesStore::instance().setString("role", "Admin");
  lancerTache(e->showDeleteDialog(id), "essai");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("confirmationSuppression") != nullptr; }));
  EXPECT_EQ(dialogueNomme("confirmationSuppression")->findChild<QPushButton*>("oui")->text(), "Supprimer");
  capturer(dialogueNomme("confirmationSuppression"), "personnel_suppression");
  cliquer(dialogueNomme("confirmationSuppression"), "oui");
  ASSERT_TRUE(attendreQue([e] { return e->lignes().isEmpty(); }));
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT status FROM personnelsHopital")
                .value(0)
                .value("status")
                .toString(),
            "1");
  // Calls the loader directly with an empty search: the marked row must be left out there as well,
  // not merely hidden by the screen.
  EXPECT_TRUE(attendre(registreHopital::charger(registreHopital::kPersonnels, "")).isEmpty());
}

TEST_F(RegistresHopital, PersonnelLibelleNomEtEchecDInsertionDit) {
  auto* e = ouvrir<PersonnelMedecinsScreen>();
  QDialog* d = ajoutOuvert(e);
  EXPECT_TRUE(d->findChildren<QLabel*>().size() > 0);
  bool nomAvecBlanc = false;
  // The label is compared with its trailing blank, so "Nom" alone would not count.
  for (QLabel* l : d->findChildren<QLabel*>()) nomAvecBlanc |= l->text() == "Nom ";
  EXPECT_TRUE(nomAvecBlanc);
  // The staff form lets the job be typed freely, where the doctors' form opens a list of
  // specialities under the same field name.
  EXPECT_FALSE(d->findChild<QLineEdit*>("metier")->isReadOnly());
  remplir(d, {{"nom", "Mbuyi"}, {"prenom", "Jo"}});
  d->findChild<QLineEdit*>("metier")->setText("Sage-femme");
  choisirGenre(d, "genreMme");
  capturer(d, "personnel_ajout");
  // SQLite then refuses writes on this connection while reads still work, which makes the
  // insertion fail without touching the form.
  semis(DatabaseService::instance()).execute("PRAGMA query_only = ON");
  Avis::info("—");
  cliquer(d, "enregistrer");
  // The failure is said to the user, the form kept with what was typed.
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Erreur: "); }))
      << Avis::dernier().toStdString();
  // Writing must be allowed again before the second save, which sends the same form without
  // retyping anything.
  semis(DatabaseService::instance()).execute("PRAGMA query_only = OFF");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->findChild<QLineEdit*>("nom")->text(), "Mbuyi");
  cliquer(d, "enregistrer");
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 1; }));
  // The field named "metier" is stored as fonction here, and as specialisation for a doctor.
  EXPECT_EQ(e->lignes().first().value("fonction").toString(), "Sage-femme");
  capturer(e, "personnels_liste");
}

TEST_F(RegistresHopital, AdresseDesMessagesEtRechercheParIu) {
  // Without a branch in the preferences the screen works with "no": the row is seeded under that
  // value to be listed, and the messages address carries it.
  PreferencesStore::instance().remove("idsuc");
  semer("medecins", {{"nom", "A"}, {"prenom", "B"}, {"id_suc", "no"}, {"iu", "20261217093000K7QZ"}});
  auto* m = ouvrir<MedecinsScreen>();
  QUrlQuery q(m->adresseMessages());
  EXPECT_TRUE(m->adresseMessages().path().endsWith("/meruva/mob/connexion_envoisms.php"));
  EXPECT_EQ(q.queryItemValue("categorie"), "medecins");
  EXPECT_EQ(q.queryItemValue("secteur"), "HOPITAL");
  EXPECT_EQ(q.queryItemValue("idsuc"), "no");
  // A piece from the middle of the key is enough: 20261217093000K7QZ contains 1217093, but not
  // 1217094.
  m->findChild<QLineEdit*>("recherche")->setText("1217093");
  ASSERT_TRUE(attendreQue([m] { return m->lignes().size() == 1; }));
  m->findChild<QLineEdit*>("recherche")->setText("1217094");
  ASSERT_TRUE(attendreQue([m] { return m->lignes().isEmpty(); }));
  auto* p = ouvrir<PersonnelMedecinsScreen>();
  // The category is "personnels" although the table is personnelsHopital.
  EXPECT_EQ(QUrlQuery(p->adresseMessages()).queryItemValue("categorie"), "personnels");
}

// Dragged right a card opens its edit dialog, dragged left its deletion question, and stays.
TEST_F(RegistresHopital, GlisserUneCarte) {
  semer("medecins",
        {{"nom", "Ilunga"}, {"prenom", "Marie"}, {"email", "m@x.cd"}, {"tel", "0990000001"}, {"iu", "1"}});
  auto* e = ouvrir<MedecinsScreen>();
  auto* carte = e->findChild<CarteGlissable*>();
  ASSERT_TRUE(carte);
  const QPoint milieu = carte->rect().center();
  QTest::mousePress(carte, Qt::LeftButton, {}, milieu);
  QTest::mouseMove(carte, milieu + QPoint(100, 0));
  QTest::mouseRelease(carte, Qt::LeftButton, {}, milieu + QPoint(100, 0));
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueModif") != nullptr; }));
  dialogueNomme("dialogueModif")->reject();
  QTest::mousePress(carte, Qt::LeftButton, {}, milieu);
  // No move is sent this time: the distance between press and release must be enough to count as a
  // swipe.
  QTest::mouseRelease(carte, Qt::LeftButton, {}, milieu - QPoint(100, 0));
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("confirmationSuppression") != nullptr; }));
  cliquer(dialogueNomme("confirmationSuppression"), "non");
  EXPECT_EQ(e->lignes().size(), 1);
  EXPECT_TRUE(e->findChild<CarteGlissable*>());

  // A plain click offers both actions, for whoever cannot swipe.
  carte = e->findChild<CarteGlissable*>();
  QTest::mouseClick(carte, Qt::LeftButton, {}, milieu);
  QMenu* menu = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (menu = carte->findChild<QMenu*>("menuCarte")) && menu->isVisible(); }));
  QStringList actions;
  for (QAction* a : menu->actions()) actions << a->text();
  EXPECT_EQ(actions, (QStringList{"Modifier", "Supprimer"}));
  // Triggering the first action stands for choosing "Modifier", which must open the same dialog as
  // the swipe.
  menu->actions().first()->trigger();
  menu->close();
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueModif") != nullptr; }));
  dialogueNomme("dialogueModif")->reject();
}

TEST_F(RegistresHopital, CapturesSombres) {
  // Set before the screens are built, so that they are drawn dark from the start.
  theme::appliquer(true);
  semer("medecins",
        {{"nom", "Ilunga"}, {"prenom", "Marie"}, {"email", "m@x.cd"}, {"tel", "0990000001"}, {"iu", "1"}});
  semer("personnelsHopital",
        {{"nom", "Mbuyi"}, {"prenom", "Jo"}, {"email", "j@x.cd"}, {"tel", "0810000002"}, {"iu", "2"}});
  auto* m = ouvrir<MedecinsScreen>();
  capturer(m, "medecins_liste");
  QDialog* d = ajoutOuvert(m);
  capturer(d, "medecin_ajout");
  d->reject();
  // Both registers name their add dialog alike; the doctors' one must be gone before the staff one
  // is looked up.
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueAjout") == nullptr; }));
  auto* p = ouvrir<PersonnelMedecinsScreen>();
  capturer(p, "personnels_liste");
  capturer(ajoutOuvert(p), "personnel_ajout");
  EXPECT_EQ(m->lignes().size(), 1);
  EXPECT_EQ(p->lignes().size(), 1);
  // Puts the light theme back for the tests that run afterwards in the same process.
  theme::appliquer(false);
}

}  // namespace registresTest
