#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "core/minuterie.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "ecole_support.h"
#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/apprenants_formulaire.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace registreApprenantsTest {

namespace {
// Returns at once when the capture variable is empty, so tests can call it freely without paying
// for the 200 ms wait. The theme is part of the file name: "registre_table" in the light theme
// gives ecole_registre_table_clair.png, so both themes can sit side by side.
void capturer(const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  laisserPasserTempsReel(200);  // an image for review: fades and slides end, which no event marks
  epuiserEvenements();
  // Starts from the navigator's window, then lets a visible dialog take its place; with several
  // open, the last one in Qt's top-level list is grabbed.
  QWidget* cible = Navigateur::racine() ? Navigateur::racine()->window() : nullptr;
  for (QWidget* haut : QApplication::topLevelWidgets())
    if (qobject_cast<QDialog*>(haut) && haut->isVisible()) cible = haut;
  if (cible)
    cible->grab().save(dossier + "/ecole_" + nom + (theme::estSombre() ? "_sombre" : "_clair") + ".png");
}

// Finds an open dialog by object name and type, or returns null. The visibility test matters
// because a closed dialog can stay in the top-level list until it is deleted, so a null result is
// how the tests assert that a dialog has closed.
template <typename T = QDialog>
T* dialogue(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<T*>(w); d && d->objectName() == nom && d->isVisible()) return d;
  return nullptr;
}

// Gives an empty string when no information dialog is showing. Tests use that both ways: they poll
// until the text is no longer empty, or compare with "" to prove that no dialog came up.
QString texteModal() {
  auto* d = dialogue("modalInformation");
  return d ? d->findChild<QLabel*>("texteInformation")->text() : QString();
}
// Closes every visible dialog, the form as well as any message above it, then drains the events so
// that what closing posted is handled before the next step looks for dialogs again.
void fermerDialoguesVisibles() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->close();
  epuiserEvenements();
}
}  // namespace

class RegistreApprenants : public EcranEcole {
 protected:
  // Each test starts as Admin, the role that may delete and that sees the full menu. Tests of
  // other roles overwrite the preference themselves.
  void SetUp() override {
    EcranEcole::SetUp();
    PreferencesStore::instance().setString("role", "Admin");
  }
  // Dialogs are closed before the base class tears down its part, and simulated delays go off here
  // rather than in the test, so that an ASSERT leaving a test early cannot hand a frozen clock to
  // the next one.
  void TearDown() override {
    fermerDialoguesVisibles();
    horloge::simulerDelais(false);
    EcranEcole::TearDown();
  }
  // Rows the first page must show have to be seeded before this call. Waiting on loading() alone
  // could succeed before the first load has begun, hence the second condition on pagesLoaded().
  // The pointer is returned even when the wait fails, since EXPECT does not stop the test.
  ApprenantsScreen* ouvrir() {
    auto* e = new ApprenantsScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->loading() && e->pagesLoaded() > 0; }));
    return e;
  }
  // Numbers are padded to three digits so that alphabetical order equals seeding order: i = 7
  // gives Nom007, which sorts before Nom010. Even indexes are "M", odd ones "F".
  void semerEleves(int n, const QString& classe = "6A") {
    for (int i = 0; i < n; ++i)
      semerLocal("apprenants", {{"nom", QString("Nom%1").arg(i, 3, 10, QChar('0'))},
                                {"postnom", "P"},
                                {"prenom", "Pr"},
                                {"code", QString("C%1").arg(i)},
                                {"classe", classe},
                                {"section", "SEC"},
                                {"optiona", "BIO"},
                                {"sexe", i % 2 ? "F" : "M"}});
  }
  // A new pupil typed in the form, all required fields filled.
  static void remplir(FormulaireApprenant* f, const QString& nom = "Kabila", const QString& prenom = "Jean") {
    // The fields code, annee_entree and tot_frais are not touched, so they keep what the form put
    // there; a test that needs another fee sets it after this call.
    const QList<QPair<QString, QString>> valeurs{{"nom", nom},
                                                 {"postnom", "Mwamba"},
                                                 {"prenom", prenom},
                                                 {"sexe", "M"},
                                                 {"date_naissance", "2012-03-04"},
                                                 {"section", "SEC"},
                                                 {"optiona", "BIO"},
                                                 {"classe", "6A"},
                                                 {"tutaire", "Papa"},
                                                 {"tel_tutaire", "0810000000"},
                                                 {"adresse", "Gombe"},
                                                 {"date_entree", "2026-09-01"}};
    for (const auto& [c, v] : valeurs) f->champ(c)->setText(v);
  }
};

// Thirty pupils fill exactly one page. A full page cannot tell whether more rows follow, so
// moreAvailable() stays true until a second, empty page is read; that page still counts in
// pagesLoaded(), which becomes 2, and adds no row.
TEST_F(RegistreApprenants, PagesDeTrentePuisPageVide) {
  semerEleves(30);
  auto* e = ouvrir();
  EXPECT_EQ(e->rows().size(), 30);
  EXPECT_TRUE(e->moreAvailable());
  EXPECT_EQ(e->rows().first().value("nom").toString(), "Nom000");
  attendre(e->_loadMore());
  EXPECT_EQ(e->rows().size(), 30);
  EXPECT_FALSE(e->moreAvailable());
  EXPECT_EQ(e->pagesLoaded(), 2);
  // 1000 pixels is above the 820 at which the table replaces the cards, so the end marker is
  // checked in table mode, where nothing more is left to load.
  _nav->resize(1000, 700);
  epuiserEvenements();
  EXPECT_FALSE(e->findChild<QWidget*>("finTable")->isVisible());
  capturer("registre_table");
}

TEST_F(RegistreApprenants, UneRechargeQuatreCentsMsApresLaFrappe) {
  semerEleves(3);
  semerLocal("apprenants", {{"nom", "Zola"}, {"prenom", "Ami"}, {"code", "Z1"}});
  auto* e = ouvrir();
  // Switched on only after the opening load has finished, so from here time moves only through
  // horloge::avancer(). The spy below is also created after that load, which therefore is not
  // counted.
  horloge::simulerDelais(true);
  QSignalSpy fins(e, &ApprenantsScreen::chargementFini);
  auto* champ = e->findChild<QLineEdit*>("rechercheApprenants");
  // The first two texts are each followed by 350 ms, 700 ms in all. That is more than the 400 ms
  // delay, yet no reload may start, because every change of text restarts the count.
  for (const char* t : {"Z", "Zo", "Zol"}) {
    champ->setText(t);
    epuiserEvenements();
    if (QString(t) != "Zol") horloge::avancer(350);  // each keystroke starts the delay again
  }
  EXPECT_EQ(fins.size(), 0);
  // Checks the boundary exactly: 399 ms after "Zol" nothing has run, and one more millisecond
  // starts the reload.
  horloge::avancer(399);
  epuiserEvenements();
  EXPECT_EQ(fins.size(), 0);
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([&] { return fins.size() == 1 && !e->loading(); }));
  // Drained once more before counting again, so that a second reload queued by the earlier texts
  // would show up as a count of 2.
  epuiserEvenements();
  EXPECT_EQ(fins.size(), 1);
  EXPECT_EQ(e->searchText(), "Zol");
  ASSERT_EQ(e->rows().size(), 1);
  EXPECT_EQ(e->rows().first().value("code").toString(), "Z1");
}

TEST_F(RegistreApprenants, LargeurDeLaTableEtRoleCartes) {
  semerEleves(2);
  auto* e = ouvrir();
  auto* table = e->findChild<QTableView*>("tableApprenants");
  auto* cartes = e->findChild<QListView*>("cartesApprenants");
  // The list area spans the window: its width decides.
  for (const auto& [largeur, tableAttendue] : QList<QPair<int, bool>>{{819, false}, {820, true}}) {
    // The two widths sit on either side of the threshold: 819 shows the cards, 820 the table, and
    // never both.
    _nav->resize(largeur, 700);
    epuiserEvenements();
    EXPECT_EQ(e->modeTable(), tableAttendue) << largeur;
    EXPECT_EQ(table->isVisible(), tableAttendue) << largeur;
    EXPECT_EQ(cartes->isVisible(), !tableAttendue) << largeur;
  }
  EXPECT_EQ(e->entreesMenu().size(), 13);
  EXPECT_EQ(e->entreesMenu().at(2).first, "Importer Apprenants (Excel)");

  // Writing the preference does not by itself update the open screen here; the test runs
  // _loadTerms() before checking that the role has cut the menu from 13 entries to one.
  PreferencesStore::instance().setString("role", "PRESENCE_CARTE");
  attendre(e->_loadTerms());
  EXPECT_TRUE(e->_cartesOnly());
  ASSERT_EQ(e->entreesMenu().size(), 1);
  EXPECT_EQ(e->entreesMenu().first().second, "Imprimer cartes");
  e->glisser(0, true);  // no swipe for the cards-only role
  epuiserEvenements();
  EXPECT_EQ(dialogue<FormulaireApprenant>("FormulaireApprenant"), nullptr);
  capturer("registre_cartes_seules");
}

TEST_F(RegistreApprenants, FiltreEtReinitialisation) {
  // The three lists form a chain: class 6A belongs to option BIO, which belongs to section SEC.
  // The pupil in 5B lies outside it, so the filter brings 3 rows down to 2.
  semer("sections", {{"code", "SEC"}, {"nom", "Secondaire"}});
  semer("optionsEcole", {{"code", "BIO"}, {"nom", "Biologie"}, {"section", "SEC"}});
  semer("classes", {{"code", "6A"}, {"nom", "6e A"}, {"optiona", "BIO"}});
  semerEleves(2, "6A");
  semerLocal("apprenants", {{"nom", "Autre"}, {"code", "X1"}, {"classe", "5B"}});
  auto* e = ouvrir();
  EXPECT_EQ(e->rows().size(), 3);
  auto* reinit = e->findChild<QPushButton*>("reinitialiser");
  e->basculerFiltres();
  EXPECT_FALSE(reinit->isEnabled());
  e->appliquerFiltre("SEC", "BIO", "6A");
  ASSERT_TRUE(attendreQue([&] { return !e->loading(); }));
  EXPECT_EQ(e->rows().size(), 2);
  EXPECT_TRUE(reinit->isEnabled());
  capturer("registre_filtres");
  QTest::mouseClick(reinit, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return !e->loading() && e->rows().size() == 3; }));
  // Resetting puts a new selector in place instead of emptying the old one. The generation counter
  // becomes 1 and is the suffix of the new object name, so a pointer to the selector taken before
  // the reset must not be reused.
  EXPECT_EQ(e->selectorGeneration(), 1);
  EXPECT_TRUE(e->classe().isEmpty());
  auto* sel = e->findChild<SectionOptionClasseSelector*>("selecteurFiltres_1");
  ASSERT_TRUE(sel);
  // The new selector loads its own lists, so its section is read only once that is over. It must
  // be null, which is stricter than empty for a QString.
  ASSERT_TRUE(attendreQue([&] { return !sel->enChargement(); }));
  EXPECT_TRUE(sel->section().isNull());
  EXPECT_FALSE(reinit->isEnabled());
}

TEST_F(RegistreApprenants, PassageAuJumeauDuReseauLocal) {
  struct Cas {
    const char *serveur, *client, *attendu;
  };
  // The first case sets both preferences to "oui" and expects the server screen, so the server
  // setting wins over the client one.
  for (const Cas& c : {Cas{"oui", "oui", "ApprenantsServeurScreen"},
                       Cas{"non", "oui", "ApprenantsClientScreen"}, Cas{"non", "non", "ApprenantsScreen"}}) {
    PreferencesStore::instance().setString("reseau_local_serveur", c.serveur);
    PreferencesStore::instance().setString("reseau_local", c.client);
    // The screen may be swapped for another as soon as it is shown, so the test asks the navigator
    // for the current one instead of keeping a pointer. A depth of 1 proves the twin replaced the
    // screen and was not stacked on it.
    _nav->replaceAll(new ApprenantsScreen);
    epuiserEvenements();
    EXPECT_EQ(_nav->courant()->objectName(), c.attendu);
    EXPECT_EQ(_nav->profondeur(), 1);
  }
}

TEST_F(RegistreApprenants, AvatarPhotoFichierOuInitiales) {
  const QString photo = dossier() + "/p.jpg";
  QImage i(8, 8, QImage::Format_RGB32);
  i.fill(Qt::red);
  ASSERT_TRUE(i.save(photo));
  using S = ApprenantsScreen::SourceAvatar;
  struct Cas {
    Row ligne;
    S source;
    const char* initiales;
  };
  // The cases follow the order of preference: a non-empty address wins even when a local photo
  // exists, then an existing file, then initials. Initials take nom before prenom in capitals, so
  // "ka" and "jo" give "KJ"; a missing part is skipped, and with neither the result is "?". The
  // value "no" and a path whose file is gone both fall back to initials.
  const QList<Cas> cas{
      {{{"photo_url", "http://127.0.0.1:1/x.jpg"}, {"photo", photo}, {"nom", "ka"}, {"prenom", "jo"}},
       S::reseau,
       "KJ"},
      {{{"photo_url", ""}, {"photo", photo}, {"nom", "Ka"}}, S::fichier, "K"},
      {{{"photo", "no"}, {"nom", ""}, {"prenom", "lu"}}, S::initiales, "L"},
      {{{"photo", dossier() + "/disparue.jpg"}}, S::initiales, "?"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(ApprenantsScreen::sourceAvatar(c.ligne), c.source) << c.initiales;
    EXPECT_EQ(ApprenantsScreen::initialesApprenant(c.ligne), c.initiales);
  }
  // The local photo is painted, not the initials' disc.
  const QImage peinte = ApprenantsScreen::_apprenantAvatar(cas[1].ligne, 30).toImage();
  // JPEG is lossy, so the red written above may come back slightly altered; the thresholds allow
  // for that where an equality would not.
  const QColor centre(peinte.pixel(30, 30));
  EXPECT_GT(centre.red(), 240);
  EXPECT_LT(centre.green(), 15);
}

TEST_F(RegistreApprenants, FormulaireChampsRequisPuisAjoutLocal) {
  semer("anneescolaire", {{"code", "A26"}, {"nom", "2026-2027"}});
  PreferencesStore::instance().setString("devise", "USD");
  auto* e = ouvrir();
  FormulaireApprenant* f = e->showApprenantDialog();
  epuiserEvenements();
  const QString affiche = f->champ("code")->text();
  EXPECT_EQ(affiche, "261217100000");
  EXPECT_EQ(f->champ("annee_entree")->text(), "2026-2027");
  EXPECT_EQ(f->champ("tot_frais")->text(), "0.00");
  // The fee label is found through its buddy, the field it describes, and its text must carry the
  // currency from the preference set before the form was opened.
  QString libelleFrais;
  for (auto* l : f->findChildren<QLabel*>())
    if (l->buddy() == f->champ("tot_frais")) libelleFrais = l->text();
  EXPECT_EQ(libelleFrais, "Total frais (USD)");
  capturer("formulaire_vide");
  QTest::mouseClick(f->findChild<QPushButton*>("enregistrer"), Qt::LeftButton);
  epuiserEvenements();
  EXPECT_EQ(texteModal(), "Veuillez remplir les champs obligatoires.");
  fermerDialoguesVisibles();
  EXPECT_TRUE(lignesLocales("SELECT * FROM apprenants").isEmpty());

  f = e->showApprenantDialog();
  remplir(f);
  // A decimal comma is accepted and stored as the number 150.5.
  f->champ("tot_frais")->setText("150,50");
  f->champ("adresse")->setText("   ");  // blanks count as content
  capturer("formulaire_rempli");
  const QString montre = f->champ("code")->text();
  // Without the number being fixed when the form opens, these 65 seconds would give the stored
  // pupil a later matricule than the one on display.
  horloge::avancer(65000);  // the number shown is the number stored, however long the form stayed open
  attendre(f->enregistrer());
  ASSERT_TRUE(attendreQue([] { return !texteModal().isEmpty(); }));
  EXPECT_EQ(texteModal(), "Apprenant(e) Kabila enregistré(e) avec succès!");
  capturer("information");
  const Rows r = lignesLocales("SELECT * FROM apprenants");
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(montre, "261217100000");
  EXPECT_EQ(r[0].value("code").toString(), montre);
  EXPECT_EQ(r[0].value("tot_frais").toDouble(), 150.5);
  EXPECT_EQ(r[0].value("idm").toString(), "M1");
  EXPECT_EQ(r[0].value("etat").toString(), "no");
  EXPECT_EQ(dialogue<FormulaireApprenant>("FormulaireApprenant"), nullptr);
  // The enrolment row is polled for, as the success message does not prove that it has been
  // written yet. It is tied to the pupil by the matricule.
  ASSERT_TRUE(attendreQue([&] {
    return !lignesLocales("SELECT * FROM inscriptions_ecole WHERE matricule='261217100000'").isEmpty();
  }));
  // Then the row goes to the server at once.
  ASSERT_TRUE(attendreQue(
      [&] { return !serveurEssai().requetesRecues("/meruva/mob/sync_apprenants.php").isEmpty(); }));
  EXPECT_TRUE(serveurEssai()
                  .requetesRecues("/meruva/mob/sync_apprenants.php")
                  .first()
                  .valeur("apprenants")
                  .contains("261217100000"));
}

TEST_F(RegistreApprenants, FormulaireRefusEtEchecGardentLaSaisie) {
  semerLocal("apprenants", {{"nom", "Kabila"}, {"postnom", "Mwamba"}, {"prenom", "Jean"}, {"code", "A1"}});
  semerLocal("apprenants",
             {{"nom", "Ancien"}, {"postnom", "Mwamba"}, {"prenom", "Jean"}, {"code", "A2"}, {"status", 1}});
  // The clock's matricule is taken already: the save moves on to the next free second.
  semerLocal("apprenants", {{"nom", "Autre"}, {"code", "261217100000"}, {"id_suc", "S9"}});
  auto* e = ouvrir();
  // The field attendu is the text of the information dialog and erreur that of the label inside
  // the form. An empty attendu means that no dialog may appear.
  struct Cas {
    QString nom, fraisTexte, attendu, erreur;
  };
  // The duplicate is announced in a dialog, while an unreadable or negative fee is reported in the
  // form. In all three cases the form must stay open with the typed name intact.
  for (const Cas& c : {Cas{"Kabila", "0", "Un apprenant avec ces informations existe déjà.", ""},
                       Cas{"Neuf", "douze", "", "Total frais : « douze » n'est pas un nombre."},
                       Cas{"Neuf", "-45,5", "", "Total frais : un montant ne peut pas être négatif."}}) {
    FormulaireApprenant* f = e->showApprenantDialog();
    remplir(f, c.nom);
    f->champ("tot_frais")->setText(c.fraisTexte);
    attendre(f->enregistrer());
    epuiserEvenements();
    EXPECT_EQ(texteModal(), c.attendu);
    if (c.attendu.isEmpty()) {
      EXPECT_TRUE(f->findChild<QLabel*>("erreurFormulaire")->isVisible());
      EXPECT_EQ(f->findChild<QLabel*>("erreurFormulaire")->text(), c.erreur);
    }
    EXPECT_EQ(dialogue<FormulaireApprenant>("FormulaireApprenant"), f);
    EXPECT_EQ(f->champ("nom")->text(), c.nom);
    fermerDialoguesVisibles();
  }
  // A deleted pupil of the same names does not block; a failed write keeps the form open.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne BEFORE INSERT ON apprenants WHEN NEW.nom = 'Panne' BEGIN SELECT RAISE(ABORT, "
          "'disque "
          "plein'); END");
  FormulaireApprenant* f = e->showApprenantDialog();
  // The trigger aborts only inserts whose nom is "Panne", so it can stay in place while "Ancien"
  // is saved further down.
  remplir(f, "Panne");
  attendre(f->enregistrer());
  epuiserEvenements();
  EXPECT_EQ(dialogue<FormulaireApprenant>("FormulaireApprenant"), f);
  EXPECT_TRUE(f->findChild<QLabel*>("erreurFormulaire")->text().startsWith("Erreur : "));
  capturer("formulaire_erreur");
  fermerDialoguesVisibles();
  f = e->showApprenantDialog();
  remplir(f, "Ancien");
  attendre(f->enregistrer());
  ASSERT_TRUE(attendreQue([] { return !texteModal().isEmpty(); }));
  // The matricule 261217100000 is held by "Autre", even though that row has another id_suc, so the
  // save settles on 261217100001. Filtering on status=0 leaves out the deleted namesake A2.
  EXPECT_EQ(lignesLocales("SELECT code FROM apprenants WHERE nom='Ancien' AND status=0")
                .value(0)
                .value("code")
                .toString(),
            "261217100001");
}

TEST_F(RegistreApprenants, FormulaireEnLigneCodeDuServeurEtPhotoRefusee) {
  enLigne(true);
  auto* e = ouvrir();
  // The opening's own requests are over.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  const QString photo = dossier() + "/p.jpg";
  QImage i(8, 8, QImage::Format_RGB32);
  i.fill(Qt::blue);
  ASSERT_TRUE(i.save(photo));
  FormulaireApprenant* f = e->showApprenantDialog();
  remplir(f);
  f->choisirPhoto(photo);
  // The form's selector must have finished loading before the failure is armed below, or one of
  // its requests could be the one refused.
  ASSERT_TRUE(attendreQue([f] { return !f->selecteur()->enChargement(); }));
  epuiserEvenements();
  ComportementEssai refus;
  // This answer serves one request only, the first to reach the endpoint. It hits the upload
  // because the opening's requests and the selector's were waited for; the save of the pupil that
  // follows gets a normal answer.
  refus.statut = 500;
  refus.fois = 1;  // the upload only
  serveurEssai().setComportement(EcoleDataService::kEndpoint, refus);
  attendre(f->enregistrer());
  ASSERT_TRUE(attendreQue([] { return dialogue<FormulaireApprenant>("FormulaireApprenant") == nullptr; }));
  // A refused photo does not cancel the save: the bar reports the photo, the notice still confirms
  // the pupil, and the row is stored with "no" as its photo.
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Photo non enregistrée : "))
      << BarreMessage::dernier().toStdString();
  EXPECT_EQ(Avis::dernier(), "Apprenant enregistré ✔");
  const Rows r = lignesServeur("SELECT code, nom, photo FROM ecole_apprenants");
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("code").toString(), "261217100000");
  EXPECT_EQ(r[0].value("photo").toString(), "no");
  ASSERT_TRUE(attendreQue([&] { return !lignesServeur("SELECT * FROM ecole_inscriptions").isEmpty(); }));
  EXPECT_EQ(lignesServeur("SELECT matricule FROM ecole_inscriptions").value(0).value("matricule"),
            r[0].value("code"));
}

TEST_F(RegistreApprenants, SuppressionReserveeALAdmin) {
  semerLocal("apprenants", {{"nom", "Kasa"}, {"code", "K1"}});
  auto* e = ouvrir();
  const QString id = e->rows().first().value("id").toString();
  PreferencesStore::instance().setString("role", "User");
  // Calls the deletion directly, without the confirmation dialog, to show that the role is checked
  // there too: the message appears and the local status stays 0.
  attendre(e->deleteApprenant(id, "K1"));
  EXPECT_EQ(BarreMessage::dernier(),
            "Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle Admin peut supprimer.");
  EXPECT_EQ(lignesLocales("SELECT status FROM apprenants").value(0).value("status").toInt(), 0);

  PreferencesStore::instance().setString("role", "Admin");
  // Deleting marks the row instead of removing it: status becomes 1 locally and on the server, and
  // the pupil leaves the list.
  QDialog* d = e->_confirmDeleteApprenant(e->rows().first());
  capturer("confirmation_suppression");
  QTest::mouseClick(d->findChild<QPushButton*>("supprimer"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return e->rows().isEmpty() && !e->loading(); }));
  EXPECT_EQ(lignesLocales("SELECT status, etat FROM apprenants").value(0).value("status").toInt(), 1);
  // The stand-in records a request before it has written it: wait for what it wrote.
  EXPECT_TRUE(attendreQue([&] {
    return lignesServeur("SELECT status FROM ecole_apprenants WHERE code='K1'")
               .value(0)
               .value("status")
               .toInt() == 1;
  }));
  epuiserEvenements();
  capturer("registre_vide");
}

TEST_F(RegistreApprenants, EnvoiDUnApprenantJournaliseSesEchecs) {
  semerLocal("apprenants", {{"nom", "Kasa"}, {"code", "K1"}});
  auto* e = ouvrir();
  struct Cas {
    int statut;
    QByteArray corps;
    const char* ligne;
  };
  // The second case is a failure inside an HTTP 200 answer: the body's status decides, and its
  // message is what gets logged. In the third, 0 is not an HTTP status but tells the loop to
  // install no special answer.
  for (const Cas& c :
       {Cas{500, "", "Erreur serveur : 500"},
        Cas{200, R"({"status":"error","message":"Refusé par le serveur"})", "Refusé par le serveur"},
        Cas{0, "", "Apprenants synchronisés en ligne avec succès !"}}) {
    ComportementEssai k;
    k.statut = c.statut;
    k.corps = c.corps;
    k.typeContenu = "application/json";
    // Clears the answer installed by the previous case, without which the third would still
    // receive the refusal.
    serveurEssai().effacerComportements();
    if (c.statut) serveurEssai().setComportement("/meruva/mob/sync_apprenants.php", k);
    // A new capture on each pass, so that a line logged by an earlier case cannot satisfy this
    // one.
    CaptureJournal journal;
    attendre(e->envoiApprenants1("K1"));
    EXPECT_TRUE(journal.contient(c.ligne)) << c.ligne << journal.lignes().join("\n").toStdString();
  }
  CaptureJournal journal;
  attendre(e->envoiApprenants1("INCONNU"));
  EXPECT_TRUE(journal.contient("Aucune donnée à synchroniser !"));
  EXPECT_EQ(lignesLocales("SELECT etat FROM apprenants").value(0).value("etat").toString(), "no");
}

TEST_F(RegistreApprenants, CartesEnMasseSansEleve) {
  auto* e = ouvrir();
  // With no pupil the printing stops at a message and the register stays the current screen. Once
  // three are seeded, the same call opens the card screen, without the test reloading the register
  // in between.
  attendre(e->_imprimerCartesEnMasse());
  EXPECT_EQ(BarreMessage::dernier(), "Aucun élève pour ce filtre.");
  EXPECT_EQ(_nav->courant(), e);
  semerEleves(3);
  attendre(e->_imprimerCartesEnMasse());
  EXPECT_EQ(_nav->courant()->objectName(), "CarteEleveScreen");
}

TEST_F(RegistreApprenants, CapturesSombres) {
  // Pictures for review only: nothing here is checked.
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES non défini";
  theme::appliquer(true);
  semerEleves(4);
  auto* e = ouvrir();
  capturer("registre_cartes");
  _nav->resize(1000, 700);
  epuiserEvenements();
  capturer("registre_table");
  PreferencesStore::instance().setString("devise", "USD");
  // The theme is applied before each form is opened, so every capture shows a form built under it,
  // and the fee picture exists in both themes.
  for (bool sombre : {true, false}) {
    theme::appliquer(sombre);
    auto* f = e->showApprenantDialog(e->rows().first());
    if (sombre) capturer("formulaire_rempli");
    // The fee fields at the foot of the sheet, "Total frais (USD)" among them.
    if (auto* defile = f->findChild<QScrollArea*>()) defile->ensureWidgetVisible(f->champ("paye"));
    capturer("formulaire_total_frais");
    fermerDialoguesVisibles();
  }
  theme::appliquer(true);
  e->_confirmDeleteApprenant(e->rows().first());
  capturer("confirmation_suppression");
  fermerDialoguesVisibles();
  e->showMyModal("Apprenant modifié avec succès!");
  capturer("information");
  fermerDialoguesVisibles();
  // The theme is application-wide, so the light one is put back for the tests that run after this
  // one.
  theme::appliquer(false);
}

TEST_F(RegistreApprenants, SeuleLaDerniereRechargeCompte) {
  enLigne(true);
  semerServeur("apprenants", {{"nom", "Amani"}, {"code", "A1"}});
  semerServeur("apprenants", {{"nom", "Zawadi"}, {"code", "Z1"}});
  auto* e = ouvrir();
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  ComportementEssai lent;
  // While this shared flag is true the server holds its answer; the test keeps the same flag and
  // stores false later to release it. With fois at 1, only the first request is held and the
  // search's own request is answered normally.
  lent.retenue = std::make_shared<std::atomic<bool>>(true);
  lent.fois = 1;
  serveurEssai().setComportement(EcoleDataService::kEndpoint, lent);
  // Launched without waiting, because attendre() would sit on an answer that only this test can
  // release.
  lancerTache(e->rafraichirDonnees(), "recharge lente");  // every pupil, slowly
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 1; }));
  // A search typed meanwhile reloads again; it waits for the slow page, whose rows are then dropped.
  e->findChild<QLineEdit*>("rechercheApprenants")->setText("Ama");
  ASSERT_TRUE(attendreQue([&] { return e->searchText() == "Ama" && e->loading(); }));
  // Still a single request: the search has not sent its own while the slow page is pending.
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);
  lent.retenue->store(false);
  ASSERT_TRUE(attendreQue(
      [&] { return !e->loading() && e->pagesLoaded() == 1 && serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  // Only Amani matches "Ama". Two rows, or Zawadi among them, would mean that the slow page had
  // been kept.
  EXPECT_EQ(e->rows().size(), 1);
  EXPECT_EQ(e->rows().value(0).value("code").toString(), "A1");
  EXPECT_EQ(serveurEssai().requetesRecues(EcoleDataService::kEndpoint).last().valeur("q"), "Ama");
}

TEST_F(RegistreApprenants, GenreEtAnneeDEntreeParLeursFeuilles) {
  semer("anneescolaire", {{"code", "A26"}, {"nom", "2026-2027"}});
  auto* e = ouvrir();
  FormulaireApprenant* f = e->showApprenantDialog();
  f->choisirGenre();
  auto* feuille = dialogue("choixGenre");
  ASSERT_TRUE(feuille);
  capturer("feuille_genre");
  QTest::mouseClick(feuille->findChild<QPushButton*>("genre_F"), Qt::LeftButton);
  epuiserEvenements();
  EXPECT_EQ(f->champ("sexe")->text(), "F");
  EXPECT_EQ(dialogue("choixGenre"), nullptr);
  // Unlike the gender sheet, this one is opened by a task, so the test waits for it before looking
  // for the dialog.
  attendre(f->choisirAnneeEntree());
  auto* annees = dialogue("choixAnnee");
  ASSERT_TRUE(annees);
  capturer("feuille_annees");
  auto* liste = annees->findChild<QListWidget*>("listeAnnees");
  ASSERT_EQ(liste->count(), 1);
  EXPECT_EQ(liste->item(0)->text(), "A26 - 2026-2027");
  // The signal is emitted by hand, which spares the test from working out where the item is drawn.
  // The field receives the code, A26, and not the whole "A26 - 2026-2027" line.
  Q_EMIT liste->itemClicked(liste->item(0));
  EXPECT_EQ(f->champ("annee_entree")->text(), "A26");
}

TEST_F(RegistreApprenants, PhotoLocaleCopieeALEnregistrement) {
  auto* e = ouvrir();
  const QString photo = dossier() + "/choisie.jpg";
  QImage i(8, 8, QImage::Format_RGB32);
  i.fill(Qt::green);
  ASSERT_TRUE(i.save(photo));
  FormulaireApprenant* f = e->showApprenantDialog();
  remplir(f);
  f->choisirPhoto(photo);
  attendre(f->enregistrer());
  const QString stockee = lignesLocales("SELECT photo FROM apprenants").value(0).value("photo").toString();
  // The stored path must point to a copy in the photo folder, under a name starting with "apr_",
  // and not to the file that was picked. Absolute paths are compared so that two spellings of the
  // same folder do not differ.
  EXPECT_EQ(QFileInfo(stockee).dir().absolutePath(), QDir(EcoleDataService::dossierPhotos()).absolutePath());
  EXPECT_TRUE(QFileInfo(stockee).fileName().startsWith("apr_"));
  EXPECT_TRUE(QFile::exists(stockee));
  EXPECT_EQ(ApprenantsScreen::sourceAvatar(lignesLocales("SELECT * FROM apprenants").value(0)),
            ApprenantsScreen::SourceAvatar::fichier);
}

}  // namespace registreApprenantsTest
