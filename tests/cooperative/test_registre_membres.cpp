/*
 * Drives the member register screen through its widgets, from paging and search to adding,
 * deleting and changing photos, and checks what is shown, what the local table holds and what the
 * test server received. A test seeds rows first, since the screen loads its first page once
 * pushed, then opens it through the fixture's navigator and finds widgets by object name. Loading
 * is asynchronous, so an action that loads is followed by a wait on a condition before results are
 * read. The theme, the picture chooser and the page registry outlive a test, so the fixture puts
 * them back at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>

#include "cooperative_support.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "secteurs/cooperative/feuille_membre.h"
#include "secteurs/cooperative/membres_epargne_screen.h"
#include "secteurs/cooperative/photos_membres.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace registreMembresTest {

namespace {
void capturer(QWidget* w, const QString& nom) {
  capturerWidget(w, QStringLiteral("cooperative_") + nom, 150);
}

// Gives the visible page-bar buttons as object names, with "*" after the checked one, so a whole
// bar compares as one list: {"page1*", "page2", "pageSuivante"} means page 1 is current and there
// is no previous button. Hidden buttons are skipped because isVisible() is false for them. The
// screen must contain "barrePages", as the lookup is dereferenced directly.
QStringList boutonsPages(QWidget* ecran) {
  QStringList n;
  for (auto* b : ecran->findChild<QWidget*>("barrePages")->findChildren<QPushButton*>())
    if (b->isVisible()) n << b->objectName() + (b->isChecked() ? "*" : "");
  return n;
}
}  // namespace

// Opens the register in a phone-shaped navigator, which is created afresh for a test and deleted
// after it. The helpers turn the screen's state into values that compare in one line.
class RegistreMembres : public TestCooperative {
 protected:
  void SetUp() override {
    TestCooperative::SetUp();
    theme::appliquer(false);
    _nav = ouvrirNavigateur(480, 860);
  }
  // Dialogs are closed while the screens behind them still exist, then the navigator goes. The
  // chooser and the "OperationsScreen" registration are cleared here rather than in the tests, so
  // a failed ASSERT cannot leave them behind. One registered factory writes to a local variable of
  // its test, so it must not outlive that test.
  void TearDown() override {
    fermerDialogues();
    delete _nav;
    selecteurImage::setChoix({});
    Pages::retirer("OperationsScreen");
    theme::appliquer(false);
    TestCooperative::TearDown();
  }
  // Pushes a new register and returns once its first load is over. The events are drained after
  // that, so the widgets have caught up with the state when a test reads them. The wait uses
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  MembresEpargneScreen* ouvrir() {
    auto* e = new MembresEpargneScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->etat().chargement(); }));
    epuiserEvenements();
    return e;
  }
  // Inserts M1 to Mn in that order, so Mn is the newest row and comes first in the register.
  static void semer(int n) {
    for (int i = 1; i <= n; ++i) semerLocal(membre(QStringLiteral("M%1").arg(i)));
  }
  // Collects the shown ids in a set, which drops repeats. Compared with the row count, it reveals
  // a row listed twice: 21 rows with 20 ids would mean one duplicate.
  static QSet<QString> idsAffiches(MembresEpargneScreen* e) {
    QSet<QString> ids;
    for (const Row& r : e->etat().affichees()) ids.insert(r.value("id").toString());
    return ids;
  }
  static int finDeListe(MembresEpargneScreen* e) {
    return e->findChild<QStackedWidget*>("finDeListe")->currentIndex();  // 0 gap, 1 ring, 2 button
  }
  Navigateur* _nav = nullptr;
};

// 0, 20 and 21 members: the count line, the empty state, the page bar and the list's end.
TEST_F(RegistreMembres, PageBarreEtChargerPlus) {
  struct Cas {
    int membres;
    bool vide;
    QStringList barre;
    int fin;
  };
  // A page holds 20 members, so 20 is the last count without a bar and 21 the first with one. An
  // empty list in "barre" also means that the bar itself must be hidden.
  for (const Cas& c :
       {Cas{0, true, {}, 0}, Cas{20, false, {}, 0}, Cas{21, false, {"page1*", "page2", "pageSuivante"}, 2}}) {
    SCOPED_TRACE(c.membres);
    // The three cases share one database, so the previous case's members are removed before the
    // count is seeded again.
    DatabaseService::instance().execute("DELETE FROM membres_epargne");
    semer(c.membres);
    auto* e = ouvrir();
    EXPECT_EQ(e->findChild<QLabel*>("compteMembres")->text(), QString::number(c.membres) + " enregistrés");
    EXPECT_EQ(e->findChild<QWidget*>("aucunMembre")->isVisible(), c.vide);
    EXPECT_EQ(e->findChild<QWidget*>("barrePages")->isVisible(), !c.barre.isEmpty());
    EXPECT_EQ(boutonsPages(e), c.barre);
    EXPECT_EQ(finDeListe(e), c.fin);
    // "Charger plus" adds page 2 below page 1 instead of replacing it: 20 + 1 = 21 rows, with 21
    // distinct ids. Page 2 being the last, the next button disappears and the end of the list
    // falls back to the gap.
    if (c.membres == 21) {
      QTest::mouseClick(e->findChild<QPushButton*>("chargerPlus"), Qt::LeftButton);
      // The page number and the loading flag are awaited together, so the rows are not read in the
      // middle of a load.
      ASSERT_TRUE(attendreQue([e] { return e->etat().pageCourante() == 2 && !e->etat().chargement(); }));
      epuiserEvenements();
      EXPECT_EQ(e->etat().affichees().size(), 21);
      EXPECT_EQ(idsAffiches(e).size(), 21);
      EXPECT_EQ(boutonsPages(e), (QStringList{"pagePrecedente", "page1", "page2*"}));
      EXPECT_EQ(finDeListe(e), 0);
    }
    _nav->back();
  }
}

// 200 members at 20 a page make 10 pages. The bar shows the current page with up to two neighbours
// on either side, cut at the ends: page 7 gives 5 to 9, page 1 gives 1 to 3 and page 10 gives 8 to
// 10. The previous button is absent on the first page and the next button on the last.
TEST_F(RegistreMembres, BarreDeDixPages) {
  semer(200);
  auto* e = ouvrir();
  struct Cas {
    int page;
    QStringList barre;
  };
  for (const Cas& c :
       {Cas{1, {"page1*", "page2", "page3", "pageSuivante"}},
        Cas{7, {"pagePrecedente", "page5", "page6", "page7*", "page8", "page9", "pageSuivante"}},
        Cas{10, {"pagePrecedente", "page8", "page9", "page10*"}}}) {
    SCOPED_TRACE(c.page);
    // Going to a page replaces the rows, unlike "Charger plus". For page 7 the first row shown
    // must be M80, since 200 - 20 × 6 = 80.
    e->etat().allerPage(c.page);
    ASSERT_TRUE(attendreQue([e] { return !e->etat().chargement(); }));
    epuiserEvenements();
    EXPECT_EQ(boutonsPages(e), c.barre);
    // Newest first: page p starts at member 200 - 20 (p - 1).
    EXPECT_EQ(e->etat().affichees().first().value("nom"), QStringLiteral("M%1").arg(200 - 20 * (c.page - 1)));
  }
  // The loop ends on page 10, so one step back must land on page 9.
  QTest::mouseClick(e->findChild<QPushButton*>("pagePrecedente"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([e] { return e->etat().pageCourante() == 9 && !e->etat().chargement(); }));
}

// A second scroll-end (or "Charger plus") while the next page loads appends nothing more.
TEST_F(RegistreMembres, DeuxFinsDeDefilementAjoutentUneFois) {
  semer(21);
  auto* e = ouvrir();
  // The two calls follow each other without returning to the event loop, so the second one finds
  // the first load still running. If both were served, the page number or the row count would go
  // beyond 2 and 21.
  e->finDeDefilement();
  e->finDeDefilement();
  EXPECT_TRUE(e->etat().suiteEnCours());
  EXPECT_EQ(finDeListe(e), 1);  // the progress row while it loads
  ASSERT_TRUE(attendreQue([e] { return !e->etat().chargement(); }));
  EXPECT_EQ(e->etat().pageCourante(), 2);
  EXPECT_EQ(e->etat().affichees().size(), 21);
  EXPECT_EQ(idsAffiches(e).size(), 21);
  // Past the last page a scroll-end does nothing.
  e->finDeDefilement();
  EXPECT_FALSE(e->etat().suiteEnCours());
}

// A long search result comes in slices of cards as the list scrolls, before any further page.
TEST_F(RegistreMembres, UneLongueRechercheSeDessineParTranches) {
  // The search covers the 130 seeded members and not just the 20 of the loaded page, and "M"
  // matches each of their names. Cards are drawn 50 at a time, so the steps are 50, 100 and a last
  // slice of 30.
  semer(130);
  auto* e = ouvrir();
  e->_toggleSearch();
  e->findChild<QLineEdit*>("recherche")->setText("M");
  // The result is read with no wait, so the filter has to take effect within setText.
  ASSERT_EQ(e->etat().affichees().size(), 130);
  for (const int dessinees : {50, 100, 130}) {
    EXPECT_EQ(e->cartesDessinees(), dessinees);
    // Counts the real card widgets by the start of their object name, which checks the screen's
    // own counter against what was actually built.
    EXPECT_EQ(e->findChildren<QFrame*>(QRegularExpression("^carte")).size(), dessinees);
    // On the first two turns this draws the next slice. On the third, the 130 cards are already
    // there, so the same call starts reading page 2.
    e->finDeDefilement();
  }
  EXPECT_TRUE(e->etat().suiteEnCours());  // every card drawn: the next page is read
  ASSERT_TRUE(attendreQue([e] { return !e->etat().chargement(); }));
  EXPECT_EQ(e->etat().pageCourante(), 2);
  // Leaving search mode shows the loaded rows again.
  e->_toggleSearch();
  // The page read during the search has been kept: two pages of 20 make 40 rows, and they fit in a
  // single slice of 50.
  EXPECT_EQ(e->etat().affichees().size(), 40);
  EXPECT_EQ(e->cartesDessinees(), 40);
}

// The server holds 25 members, so the first page shows 20 of them, newest first, while the total
// says 25. A refresh that times out must leave both figures as they were and must not show the
// empty state, which would pass for a register without members.
TEST_F(RegistreMembres, EnLigneLaPageDuServeurEtUneAttenteGardeLesLignes) {
  enLigne(true);
  for (int i = 1; i <= 25; ++i) semerServeur(membre(QStringLiteral("S%1").arg(i)));
  auto* e = ouvrir();
  ASSERT_EQ(e->etat().affichees().size(), 20);
  EXPECT_EQ(e->etat().total(), 25);
  EXPECT_EQ(e->etat().affichees().first().value("nom"), "S25");

  // Created before the refresh, so that the line logged by the failure is captured.
  CaptureJournal journal;
  {
    // the 25 s wait lasts 250 ms
    DelaiDepasse pendu(serveurEssai(), QStringLiteral("/meruva/mob/api_epargne_credit_mobile.php"));
    attendre(e->etat().refreshMembres());
  }
  EXPECT_TRUE(journal.contient("Erreur refresh: "));
  EXPECT_EQ(e->etat().affichees().size(), 20);
  EXPECT_EQ(e->etat().total(), 25);
  EXPECT_FALSE(e->findChild<QWidget*>("aucunMembre")->isVisible());
  serveurEssai().effacerComportements();
}

// Runs the add sheet once for each required field left blank, then once with "" so that nothing is
// missing. The complete case must come last, because the refusals check that the table is still
// empty.
TEST_F(RegistreMembres, ChaqueChampObligatoireManquantEstSignale) {
  auto* e = ouvrir();
  for (const char* manque : {"nom", "prenom", "civilite", "typeMembre", "dateEntree", ""}) {
    SCOPED_TRACE(manque);
    e->showAddBottomSheet();
    QDialog* f = fenetreOuverte("feuilleAjoutMembre");
    ASSERT_NE(f, nullptr);
    // Fills a field unless it is the one this turn leaves out.
    const auto remplir = [&](const char* nom, const QString& v) {
      if (QString(manque) != nom) f->findChild<QLineEdit*>(nom)->setText(v);
    };
    remplir("nom", "Kabila");
    remplir("prenom", "Aline");
    remplir("dateEntree", "2027-03-01");
    for (const char* liste : {"civilite", "typeMembre"}) {
      if (QString(manque) == liste) continue;
      auto* c = f->findChild<QComboBox*>(liste);
      c->setCurrentIndex(1);
      // Qt emits activated() when the user picks an entry, not on setCurrentIndex, so the test
      // emits it to act like a real choice. Index 1 is what gives "Mme" and "Effectif" in the
      // saved row below.
      Q_EMIT c->activated(1);
    }
    QTest::mouseClick(f->findChild<QPushButton*>("enregistrer"), Qt::LeftButton);
    // The first character of "" is the terminating zero, so the complete case takes the else
    // branch.
    if (*manque) {
      // The sheet stays with what was typed, the missing field marked.
      ASSERT_TRUE(
          attendreQue([] { return Avis::dernier() == "Veuillez remplir les champs obligatoires !"; }));
      // The same dialog pointer is expected: a sheet closed and opened again would have lost the
      // input.
      ASSERT_EQ(fenetreOuverte("feuilleAjoutMembre"), f);
      EXPECT_TRUE(lignesLocales("SELECT * FROM membres_epargne").isEmpty());
      EXPECT_TRUE(erreurChamp::etiquette(f->findChild<QWidget*>(manque))) << manque;
      // When "nom" is itself the missing field, there is no typed name to find again.
      if (QString(manque) != "nom") {
        EXPECT_EQ(f->findChild<QLineEdit*>("nom")->text(), "Kabila");
      }
      EXPECT_TRUE(f->findChild<QPushButton*>("enregistrer")->isEnabled());
      // One refusal is enough for the pictures, so they are taken for a single field, in both
      // themes. The light theme is restored just after.
      if (QString(manque) == "civilite")
        for (bool sombre : {false, true}) {
          theme::appliquer(sombre);
          capturer(f, "ajout_refus");
        }
      theme::appliquer(false);
      f->close();
      ASSERT_TRUE(attendreQue([] { return !fenetreOuverte("feuilleAjoutMembre"); }));
      // Replaces the last notice. The next turn waits for the same refusal text and would
      // otherwise be satisfied at once by this one.
      Avis::info("—");
    } else {
      // Saved, listed, sent, then the sheet closes.
      ASSERT_TRUE(attendreQue([] { return !fenetreOuverte("feuilleAjoutMembre"); }));
      const Rows r = lignesLocales("SELECT * FROM membres_epargne");
      ASSERT_EQ(r.size(), 1);
      EXPECT_EQ(r.first().value("civilite"), "Mme");
      EXPECT_EQ(r.first().value("type_membre"), "Effectif");
      EXPECT_EQ(noms(e->etat().affichees()), QStringList{"Kabila"});
      // The count covers the whole test, so it also shows that the five refusals posted nothing.
      EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_membres.php").size(), 1);
    }
  }
}

// A tap on a card opens the operations page with exactly seven entries. The full name is joined
// from nom, postnom and prenom, and the branch name is looked up in "succursal".
TEST_F(RegistreMembres, UnTapSurLaCarteDonneSeptTextes) {
  PreferencesStore::instance().setString("secteur", "EPARGNE ET CREDIT");
  DatabaseService::instance().insert("succursal",
                                     {{"idm", "M1"}, {"id_suc", "S1"}, {"nom_succursal", "Gombe"}});
  semerLocal(membre("Kabila", {{"postnom", "Mwamba"},
                               {"prenom", "Aline"},
                               {"telephone", "0811"},
                               {"iu", "270305090407abcd"},
                               {"type_membre", "Auxiliaire"}}));
  QVariantMap recu;
  // Stands in for the real operations page: it records the arguments and returns a blank widget.
  // The comparison comes right after the click, so the page has to be built within that click.
  Pages::enregistrer("OperationsScreen", [&recu](const QVariantMap& a) {
    recu = a;
    return new QWidget;
  });
  auto* e = ouvrir();
  const Row m = e->etat().affichees().first();
  QTest::mouseClick(e->findChild<QWidget*>("carte" + m.value("id").toString()), Qt::LeftButton);
  EXPECT_EQ(recu, (QVariantMap{{"iu", "270305090407abcd"},
                               {"telephone", "0811"},
                               {"nom", "Kabila Mwamba Aline"},
                               {"type_membre", "Auxiliaire"},
                               {"secteur", "EPARGNE ET CREDIT"},
                               {"id_suc", "S1"},
                               {"nom_succursal", "Gombe"}}));
  // A branch the register does not know gives an empty name.
  EXPECT_EQ(e->etat().argumentsOperations(membre("X", {{"id_suc", "S9"}})).value("nom_succursal"), "");
}

// The birth date starts 6,570 days back, the entry date today; neither goes past today or before 1900.
TEST_F(RegistreMembres, BornesDesDates) {
  auto* e = ouvrir();
  e->showAddBottomSheet();
  QDialog* f = fenetreOuverte("feuilleAjoutMembre");
  ASSERT_NE(f, nullptr);
  struct Cas {
    const char* bouton;
    const char* champ;
    QDate depart;
  };
  // Today is written as a fixed date, so the picker must work from the same one. 6,570 days are 18
  // × 365 with no leap days counted, hence a birth date starting on 9 March 2009 and not on 5
  // March.
  const QDate aujourdhui(2027, 3, 5);
  for (const Cas& c : {Cas{"choisirDateNaissance", "dateNaissance", aujourdhui.addDays(-6570)},
                       Cas{"choisirDateEntree", "dateEntree", aujourdhui}}) {
    SCOPED_TRACE(c.bouton);
    QTest::mouseClick(f->findChild<QWidget*>(c.bouton), Qt::LeftButton);
    ASSERT_TRUE(attendreQue([] { return fenetreOuverte("selecteurDate") != nullptr; }));
    QDialog* d = fenetreOuverte("selecteurDate");
    auto* cal = d->findChild<QCalendarWidget*>("calendrier");
    EXPECT_EQ(cal->selectedDate(), c.depart);
    EXPECT_EQ(cal->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(cal->maximumDate(), aujourdhui);
    cal->setSelectedDate(QDate(1990, 7, 14));
    QTest::mouseClick(d->findChild<QPushButton*>("okDate"), Qt::LeftButton);
    // The chosen day must reach the field that belongs to the button pressed, written as
    // year-month-day.
    ASSERT_TRUE(attendreQue([f, c] { return f->findChild<QLineEdit*>(c.champ)->text() == "1990-07-14"; }));
  }
}

// The role is checked before the question; an Admin's confirmed deletion hides the member and
// removes its photo file.
TEST_F(RegistreMembres, SuppressionDepuisLaCarte) {
  // The file is left empty because its existence is what the test looks at. The member row points
  // to it through image_name.
  const QString photo = photos_membres::dossierPhotos() + "/k.jpg";
  QFile fichier(photo);
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  fichier.close();
  const qint64 id = semerLocal(membre("Kabila", {{"postnom", "Mwamba"}, {"image_name", "k.jpg"}}));
  semerLocal(membre("Tshala"));
  auto* e = ouvrir();
  PreferencesStore::instance().setString("role", "User");
  // A refusal asks nothing, so the task can be awaited to its end here.
  attendre(e->deleteMember(id, "Kabila Mwamba"));
  EXPECT_EQ(Avis::dernier(), "Seul un administrateur peut supprimer des membres.");
  EXPECT_EQ(fenetreOuverte("confirmationSuppression"), nullptr);
  EXPECT_EQ(e->etat().total(), 2);

  PreferencesStore::instance().setString("role", "Admin");
  // This time the task stops on the question. It is launched without waiting, as waiting for it
  // here would prevent the test from ever reaching the "oui" button.
  lancerTache(e->deleteMember(id, "Kabila Mwamba"), "test");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmationSuppression") != nullptr; }));
  QDialog* q = fenetreOuverte("confirmationSuppression");
  bool question = false;
  for (auto* l : q->findChildren<QLabel*>())
    question = question || l->text() == "Êtes-vous sûr de vouloir supprimer \"Kabila Mwamba\" ?";
  EXPECT_TRUE(question);
  QTest::mouseClick(q->findChild<QPushButton*>("oui"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([e] { return e->etat().total() == 1 && !e->etat().chargement(); }));
  EXPECT_EQ(Avis::dernier(), "Membre supprimé !");
  EXPECT_EQ(noms(e->etat().affichees()), QStringList{"Tshala"});
  EXPECT_FALSE(QFile::exists(photo));
}

// The viewer from a card's avatar: a new photo from the gallery under a new name, the old file gone.
TEST_F(RegistreMembres, VisionneuseChangeLaPhoto) {
  const QString dossierPhotos = photos_membres::dossierPhotos();
  // The old photo is a file without content: it is there to be removed, but there is no picture in
  // it to decode.
  QFile ancien(dossierPhotos + "/ancienne.jpg");
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  ancien.close();
  const qint64 id = semerLocal(membre("Kabila", {{"image_name", "ancienne.jpg"}}));
  const QString choisie = QDir(dossier()).filePath("choisie.png");
  QImage(8, 8, QImage::Format_RGB32).save(choisie);
  // Replaces the picture chooser with a coroutine that returns the prepared path at once, so no
  // file dialog opens during the test.
  selecteurImage::setChoix([choisie](QWidget*) -> QCoro::Task<QString> { co_return choisie; });
  auto* e = ouvrir();
  QTest::mouseClick(e->findChild<QWidget*>("carte" + QString::number(id))->findChild<QWidget*>("avatar"),
                    Qt::LeftButton);
  QDialog* v = fenetreOuverte("visionneusePhoto");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->findChild<QPushButton*>("supprimerPhoto"), nullptr);  // the file is missing: still a photo
  QTest::mouseClick(v->findChild<QPushButton*>("modifierPhoto"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("sourcePhoto") != nullptr; }));
  QTest::mouseClick(fenetreOuverte("sourcePhoto")->findChild<QPushButton*>("galerie"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Photo mise à jour"; }));
  // The new name is made by the application, so it is read back from the row. The test knows its
  // ending, taken from the chosen .png, and that the file must exist in the photo folder.
  const QString nouveau = lignesLocales("SELECT image_name FROM membres_epargne WHERE id=?", {id})
                              .first()
                              .value("image_name")
                              .toString();
  EXPECT_TRUE(nouveau.endsWith(".png")) << nouveau.toStdString();
  EXPECT_TRUE(QFile::exists(dossierPhotos + "/" + nouveau));
  EXPECT_FALSE(QFile::exists(dossierPhotos + "/ancienne.jpg"));
}

// Pictures of the register, both sheets, the viewer and the empty state in both themes.
TEST_F(RegistreMembres, Captures) {
  DatabaseService::instance().insert("succursal",
                                     {{"idm", "M1"}, {"id_suc", "S1"}, {"nom_succursal", "Gombe"}});
  for (const bool sombre : {false, true}) {
    SCOPED_TRACE(sombre);
    theme::appliquer(sombre);
    // The loop runs once per theme on the same database, so the second pass has to empty the table
    // to show the empty state again.
    DatabaseService::instance().execute("DELETE FROM membres_epargne");
    auto* vide = ouvrir();
    EXPECT_TRUE(vide->findChild<QWidget*>("aucunMembre")->isVisible());
    capturer(_nav, "vide");
    _nav->back();

    const QString photo = photos_membres::dossierPhotos() + "/photo.png";
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0x80, 0x40));
    image.save(photo);
    const qint64 avecPhoto = semerLocal(membre("Kabila", {{"postnom", "Mwamba"},
                                                          {"prenom", "Aline"},
                                                          {"civilite", "Mme"},
                                                          {"telephone", "0811223344"},
                                                          {"iu", "270305090407abcd"},
                                                          {"image_name", "photo.png"}}));
    // With Kabila this makes 23 members, enough for a second page and its bar. Odd numbers are
    // "Effectif" and even ones "Auxiliaire", so both kinds appear in the picture.
    for (int i = 1; i <= 22; ++i)
      semerLocal(membre(QStringLiteral("Membre%1").arg(i),
                        {{"type_membre", i % 2 ? "Effectif" : "Auxiliaire"}, {"telephone", "0990000000"}}));
    auto* e = ouvrir();
    capturer(_nav, "registre");

    e->showAddBottomSheet();
    QDialog* ajout = fenetreOuverte("feuilleAjoutMembre");
    ASSERT_NE(ajout, nullptr);
    EXPECT_EQ(ajout->findChild<QLineEdit*>("succursale")->text(), "Gombe");
    capturer(ajout, "ajout");
    ajout->close();

    // Kabila was inserted first and is therefore the oldest of the 23, on page 2. The row is read
    // from the table by id because the 20 rows on screen do not include it.
    const Row m = lignesLocales("SELECT * FROM membres_epargne WHERE id=?", {avecPhoto}).first();
    e->showEditBottomSheet(m);
    QDialog* modif = fenetreOuverte("feuilleModifMembre");
    ASSERT_NE(modif, nullptr);
    EXPECT_EQ(modif->findChild<QLabel*>("titreFeuille")->text(), "Modifier: Kabila Mwamba");
    EXPECT_EQ(modif->findChild<QComboBox*>("civilite")->currentText(), "Mme");
    capturer(modif, "modification");
    modif->close();

    e->_showPhotoModal(m);
    QDialog* v = fenetreOuverte("visionneusePhoto");
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->findChild<QLabel*>("photoVisionneuse")->pixmap().isNull());
    capturer(v, "visionneuse");
    v->close();
    // Without a photo: the person drawn and only "Modifier".
    e->_showPhotoModal(membre("Sans"));
    v = fenetreOuverte("visionneusePhoto");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->findChild<QPushButton*>("supprimerPhoto"), nullptr);
    v->close();
    _nav->back();
  }
}

}  // namespace registreMembresTest
