/*
 * Drives the guide's screens inside a real navigator: home sections, search, server answers,
 * choice of trade, voice questions, categories, load states and the support dialog. A test opens
 * the guide with ouvrir(), types or clicks through the fixture's helpers, moves the simulated
 * clock to trigger delays, then compares the visible widgets and the requests the local server
 * received. Widgets are found by object name, so renaming one breaks these tests. Opening a lesson
 * leads to a bare page that records its arguments in leconOuverte(). Time limits of requests are
 * reached with expirerRequetes(), apart from the clock used for delays.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "guide/guide_meruva_vue.h"
#include "guide/pages_guide.h"
#include "guide/parler_support.h"
#include "guide/toutes_categories.h"
#include "guide_fixture.h"
#include "serveur_essai/endpoint_guide_public.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// What the lesson screen was opened with.
QVariantMap& leconOuverte() {
  // Shared by the whole program, so SetUp has to clear it or a test could read the arguments of an
  // earlier one.
  static QVariantMap a;
  return a;
}

// Returns the descendants whose object name starts with the prefix, leaving out those hidden
// themselves or through a parent. Visibility is judged relative to the window, so the result does
// not depend on the window being on screen.
QList<QWidget*> visibles(QWidget* racine, const QString& prefixe) {
  QList<QWidget*> l;
  for (QWidget* w : racine->findChildren<QWidget*>())
    if (w->objectName().startsWith(prefixe) && w->isVisibleTo(racine->window())) l.append(w);
  return l;
}

}  // namespace

// Adds a navigator, a recording lesson page and widget helpers to the server and store handling of
// TestGuide. Most helpers read vue or nav, so ouvrir() has to succeed before champ() or taper() is
// used.
class GuideVue : public TestGuide {
 protected:
  void SetUp() override {
    TestGuide::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    enregistrerPagesGuide();
    leconOuverte().clear();
    // The page keeps the name the tests look for on the navigator and copies its arguments, so
    // they can be checked after the click that opened it.
    Pages::enregistrer(QStringLiteral("_LeconMeruva"), [](const QVariantMap& args) {
      leconOuverte() = args;
      auto* w = new QWidget;
      w->setObjectName(QStringLiteral("_LeconMeruva"));
      return w;
    });
    nav = ouvrirNavigateur(1000, 700);
  }
  // Dialogs are closed and pending events run while nav still exists, because the tasks behind
  // them may still refer to its pages. The light theme is then restored, since captures switch
  // between the two.
  void TearDown() override {
    fermerDialogues();
    epuiserEvenements();
    delete nav;
    Pages::retirer(QStringLiteral("_LeconMeruva"));
    theme::appliquer(false);
    TestGuide::TearDown();
  }
  // Ends each open dialog as refused, which lets the code waiting for its result go on.
  static void fermerDialogues() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
  }
  static QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }
  // Returns null when the wait runs out, so callers assert on the result before using it.
  static QDialog* attendreDialogue(const QString& nom) {
    QDialog* d = nullptr;
    attendreQue([&] { return (d = dialogue(nom)) != nullptr; });
    return d;
  }
  // Pushes the guide page, finds its view and waits for the first load, so the content is in place
  // when a test goes on. Answers and failure modes meant for that load have to be set before this
  // call.
  GuideMeruvaVue* ouvrir(const QString& secteur = {}) {
    nav->push(QStringLiteral("GuideMeruva"), {{QStringLiteral("secteur"), secteur}});
    vue = nav->courant()->findChild<GuideMeruvaVue*>();
    if (vue) attendreQue([&] { return vue->charge(); });
    epuiserEvenements();
    return vue;
  }
  QLineEdit* champ() const { return vue->findChild<QLineEdit*>(QStringLiteral("champRecherche")); }
  // Sets the whole text at once, as one change of the field, then lets the view redraw. No
  // simulated time passes, so delayed requests remain pending.
  void taper(const QString& texte) {
    champ()->setText(texte);
    epuiserEvenements();
  }
  // Takes the first visible widget whose name starts with nom, or null, so the same call can prove
  // presence and absence. A short name also matches longer ones: "boutonSupport" finds
  // "boutonSupportRecherche" too.
  QWidget* un(const QString& nom) const {
    const QList<QWidget*> l = visibles(nav, nom);
    return l.isEmpty() ? nullptr : l.first();
  }
  // The cast is unchecked: a widget whose name starts with "titreLecon" has to be a QLabel.
  QStringList titresVisibles(QWidget* dans) const {
    QStringList t;
    for (QWidget* w : visibles(dans, QStringLiteral("titreLecon"))) t << static_cast<QLabel*>(w)->text();
    return t;
  }
  // The assertion ends this helper alone; the calling test records the failure but continues.
  void cliquer(const QString& nom) {
    auto* b = qobject_cast<QAbstractButton*>(un(nom));
    ASSERT_TRUE(b) << nom.toStdString();
    b->click();
    epuiserEvenements();
  }
  // Moves the simulated clock, so delays of several seconds cost no real time.
  void avancer(int ms) {
    horloge::avancer(ms);
    epuiserEvenements();
  }
  // Content of the tests' own, served with status 200.
  void servir(const QJsonObject& contenu) {
    // The answer is used for a single request to /guidePublic, whichever comes first. Call this
    // before ouvrir(), so that the content load is the one to receive it.
    ComportementEssai c;
    c.statut = 200;
    c.corps = QJsonDocument(contenu).toJson(QJsonDocument::Compact);
    c.typeContenu = "application/json";
    c.fois = 1;
    aide().setComportement(QStringLiteral("/guidePublic"), c);
  }
  // PNGs of the window, and of the dialog over it when given, in both themes when MERUVA_CAPTURES is set.
  void capturer(const QString& nom, QWidget* feuille = nullptr) {
    // Without the variable the captures cost nothing and leave the theme alone.
    if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    // The screen redraws itself in the theme's colours, then lays out.
    capturerImageDeuxThemes([&] { return imageAvec(nav, feuille, 90, PlaceDessus::Centre); },
                            QStringLiteral("guide_") + nom, 120);
    epuiserEvenements();
  }

  Navigateur* nav = nullptr;
  // Set by ouvrir() and part of the page on the navigator, so it must not be used once that page
  // has been left.
  GuideMeruvaVue* vue = nullptr;
};

TEST_F(GuideVue, EtatsDeLAccueilSelonLaSaisie) {
  ASSERT_TRUE(ouvrir());
  capturer(QStringLiteral("accueil"));
  // Lengths are counted after trimming. Under 2 characters the home sections stay, and from 2 the
  // results take their place. "tic" gives no answer card while "ticket" does. "zzzz" is long
  // enough to be asked but gets neither results nor a card.
  const struct {
    const char* saisie;
    bool sections;
    bool resultats;
    bool carte;
  } cas[] = {
      {"", true, false, false},      {"t", true, false, false},     {"   ", true, false, false},
      {"ti", false, true, false},    {"tic", false, true, false},   {"ticket", false, true, true},
      {" tic ", false, true, false}, {"zzzz", false, false, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.saisie);
    taper(QString::fromUtf8(c.saisie));
    // One second without typing is the delay before a question goes to the server, so shorter
    // entries are given the chance to send one as well.
    avancer(1000);
    ASSERT_TRUE(attendreQue([&] { return !vue->attenteReponse(); }));
    epuiserEvenements();
    EXPECT_EQ(un(QStringLiteral("sectionBienDemarrer")) != nullptr, c.sections);
    EXPECT_EQ(un(QStringLiteral("carteResultat")) != nullptr, c.resultats);
    EXPECT_EQ(un(QStringLiteral("carteReponse")) != nullptr, c.carte);
    // The message about finding nothing belongs to a real search: it must stay away while the home
    // sections are shown.
    const bool aucun = un(QStringLiteral("aucunResultat")) != nullptr;
    EXPECT_EQ(aucun, !c.sections && !c.resultats);
  }
  taper(QStringLiteral("zzzz"));
  capturer(QStringLiteral("aucun_resultat"));
  EXPECT_TRUE(un(QStringLiteral("boutonSupportRecherche")));
}

TEST_F(GuideVue, SectionsDeLAccueil) {
  // Seven identifiers, of which x1 and x2 belong to no lesson of the guide. They have to be
  // skipped without using up a place in the list.
  PreferencesStore::instance().setStringList(QStringLiteral("guide_vus"),
                                             {"l5", "x1", "12", "l4", "x2", "l3", "l2"});
  ASSERT_TRUE(ouvrir());
  // "Bien démarrer" by its order: the logo (1) before the ticket (2), both already seen.
  QWidget* demarrer = un(QStringLiteral("sectionBienDemarrer"));
  ASSERT_TRUE(demarrer);
  const QList<QWidget*> lignes = visibles(demarrer, QStringLiteral("ligneDemarrer_"));
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_EQ(lignes.at(0)->objectName(), QStringLiteral("ligneDemarrer_l2"));
  EXPECT_TRUE(lignes.at(0)->findChild<QLabel*>(QStringLiteral("pastilleVue")));
  EXPECT_TRUE(lignes.at(1)->findChild<QLabel*>(QStringLiteral("pastilleVue")));

  // The seen lessons that still exist, in the order seen, five at most.
  QWidget* miens = un(QStringLiteral("sectionMesTutoriels"));
  ASSERT_TRUE(miens);
  QStringList ids;
  // 11 is the length of "ligneLecon_", so what remains is the lesson's id.
  for (QWidget* w : visibles(miens, QStringLiteral("ligneLecon_"))) ids << w->objectName().mid(11);
  EXPECT_EQ(ids, (QStringList{"l5", "12", "l4", "l3", "l2"}));
  // A lesson row: category, audience and counters.
  auto* sous = visibles(miens, QStringLiteral("ligneLecon_12"))
                   .first()
                   ->findChild<QLabel*>(QStringLiteral("sousTitreLecon"));
  EXPECT_EQ(sous->text(), QStringLiteral("Impression · Tous les secteurs · 1 vue · 3 problèmes réglés"));
  capturer(QStringLiteral("accueil_mes_tutoriels"));  // the screen is drawn again in each theme

  // Empty categories and those whose id is a number are neither shown nor counted; most lessons first.
  QStringList puces;
  for (QWidget* w : visibles(nav, QStringLiteral("puceCategorie_")))
    puces << static_cast<QPushButton*>(w)->text();
  EXPECT_EQ(puces, (QStringList{"Impression · 2", "Caisse · 1", "Épargne · 1"}));
  EXPECT_EQ(static_cast<QPushButton*>(un(QStringLiteral("puceToutesCategories")))->text(),
            QStringLiteral("Toutes les catégories (3)"));

  // Opening a lesson, then coming back, follows what the lesson screen recorded.
  cliquer(QStringLiteral("ligneDemarrer_l2"));
  ASSERT_EQ(nav->courant()->objectName(), QStringLiteral("_LeconMeruva"));
  // -1 means that no chapter was chosen, so the lesson opens at its start.
  EXPECT_EQ(leconOuverte().value(QStringLiteral("chapitre")).toInt(), -1);
  EXPECT_EQ(leconOuverte().value(QStringLiteral("nomCategorie")).toString(), QStringLiteral("Impression"));
  EXPECT_EQ(leconOuverte().value(QStringLiteral("lecons")).toList().size(), 2);  // the category's lessons
  // Plays the part of the lesson screen, which is replaced here: the seen list changes while the
  // home page is covered, and coming back must read it again.
  PreferencesStore::instance().setStringList(QStringLiteral("guide_vus"), {"12"});
  nav->back();
  epuiserEvenements();
  const QList<QWidget*> apres =
      visibles(un(QStringLiteral("sectionBienDemarrer")), QStringLiteral("ligneDemarrer_"));
  ASSERT_EQ(apres.size(), 2);
  // The logo lesson is no longer in the seen list, so its tick gives way to its place in the
  // order, 1. The ticket lesson is still seen and keeps its tick.
  auto* rouge = apres.at(0)->findChild<QLabel*>(QStringLiteral("pastilleAVoir"));
  ASSERT_TRUE(rouge);
  EXPECT_EQ(rouge->text(), QStringLiteral("1"));
  EXPECT_TRUE(apres.at(1)->findChild<QLabel*>(QStringLiteral("pastilleVue")));
  EXPECT_EQ(visibles(un(QStringLiteral("sectionMesTutoriels")), QStringLiteral("ligneLecon_")).size(), 1);
}

TEST_F(GuideVue, TrenteResultatsEtCategoriesVides) {
  QJsonArray lecons;
  for (int i = 1; i <= 30; ++i)
    lecons.append(leconEssai(QStringLiteral("t%1").arg(i), QStringLiteral("Ticket %1").arg(i), "c1"));
  // The lessons belong to c1, which the content does not list, and the listed c9 has no lesson. No
  // category therefore has anything to show.
  servir(QJsonObject{{"lecons", lecons},
                     {"categories", QJsonArray{QJsonObject{{"id", "c9"}, {"nom", "Vide"}}}}});
  ASSERT_TRUE(ouvrir());
  // Every category empty: the chip to all categories alone, with 0.
  EXPECT_TRUE(visibles(nav, QStringLiteral("puceCategorie_")).isEmpty());
  EXPECT_EQ(static_cast<QPushButton*>(un(QStringLiteral("puceToutesCategories")))->text(),
            QStringLiteral("Toutes les catégories (0)"));
  EXPECT_FALSE(un(QStringLiteral("sectionBienDemarrer")));

  taper(QStringLiteral("ticket"));
  // The search keeps all 30 lessons, but the screen draws 11 of them: one card for the best and
  // ten rows.
  EXPECT_EQ(vue->_resultats().size(), 30);
  EXPECT_EQ(visibles(nav, QStringLiteral("carteResultat")).size(), 1);
  const QList<QWidget*> lignes = visibles(nav, QStringLiteral("ligneLecon_"));
  ASSERT_EQ(lignes.size(), 10);
  // Equal scores keep the content order, so t1 is in the card and the rows run from t2 to t11.
  EXPECT_EQ(lignes.first()->objectName(), QStringLiteral("ligneLecon_t2"));
  EXPECT_EQ(lignes.last()->objectName(), QStringLiteral("ligneLecon_t11"));
  capturer(QStringLiteral("resultats"));
}

TEST_F(GuideVue, ResultatOuvertAuBonChapitre) {
  ASSERT_TRUE(ouvrir());
  // The words occur in the title of lesson 12 and also in its second chapter, which is why index 1
  // is expected when it opens.
  taper(QStringLiteral("imprimer le ticket"));
  cliquer(QStringLiteral("carteResultat"));
  ASSERT_EQ(nav->courant()->objectName(), QStringLiteral("_LeconMeruva"));
  EXPECT_EQ(leconOuverte().value(QStringLiteral("lecon")).toMap().value(QStringLiteral("id")).toInt(), 12);
  EXPECT_EQ(leconOuverte().value(QStringLiteral("chapitre")).toInt(), 1);
  EXPECT_EQ(leconOuverte().value(QStringLiteral("recherche")).toString(),
            QStringLiteral("imprimer le ticket"));
  // The results first, then the lessons of the same category, repeats kept.
  QStringList ids;
  for (const QVariant& v : leconOuverte().value(QStringLiteral("lecons")).toList())
    ids << v.toMap().value(QStringLiteral("id")).toString();
  // Lesson 12 heads the list as the best result and appears again among the last two, which are
  // the lessons of its category.
  EXPECT_EQ(ids.mid(ids.size() - 2), (QStringList{"12", "l2"}));
  EXPECT_EQ(ids.first(), QStringLiteral("12"));
}

TEST_F(GuideVue, EvenementRechercheSansResultat) {
  ASSERT_TRUE(ouvrir());
  // Two letters are too few to report, even when nothing is found and the delay has passed.
  taper(QStringLiteral("zz"));
  avancer(2000);
  taper(QStringLiteral("ticket"));  // results: nothing to report
  avancer(2000);
  taper(QStringLiteral("zeb"));
  // Stops 100 ms before the 2 s delay ends, so the next advance of 100 ms has to send the event.
  avancer(1900);
  laisserPasserTempsReel(50);  // a search, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(postes(QStringLiteral("recherche")).isEmpty());
  avancer(100);
  ASSERT_TRUE(attendrePostes(QStringLiteral("recherche"), 1));
  const QJsonObject e = postes(QStringLiteral("recherche")).first();
  EXPECT_EQ(e.value(QStringLiteral("q")).toString(), QStringLiteral("zeb"));
  EXPECT_EQ(e.value(QStringLiteral("app")).toString(), QStringLiteral("meruva"));
  // The event is not repeated while the text stays the same.
  avancer(5000);
  epuiserEvenements();
  EXPECT_EQ(postes(QStringLiteral("recherche")).size(), 1);
}

TEST_F(GuideVue, ExemplesTournants) {
  // A fixed seed gives the same shuffle on each run. The low bits of this kind of generator repeat
  // quickly, so the draw uses the bits above the eighth. The unsigned arithmetic wraps around by
  // definition.
  quint32 graine = 7;
  setSourceAleatoireGuide([&graine](quint32 borne) {
    graine = graine * 1103515245u + 12345u;
    return (graine >> 8) % borne;
  });
  ASSERT_TRUE(ouvrir());
  // Takes the focus out of the search field before its hint is read.
  nav->setFocus();
  epuiserEvenements();
  // The fixed hint stays until the first 4 s have passed.
  EXPECT_EQ(champ()->placeholderText(), QStringLiteral("Ex. changer le logo, imprimer un ticket"));
  const QStringList pool = exemplesDuGuide(vue->lecons());
  ASSERT_EQ(pool.size(), 6);
  QStringList vus;
  for (int i = 0; i < 6; ++i) {
    avancer(4000);
    ASSERT_TRUE(vue->exemple());
    EXPECT_EQ(champ()->placeholderText(), *vue->exemple());
    vus << *vue->exemple();
  }
  // Each once, in a shuffled order, before any comes back.
  QStringList tries = vus;
  tries.sort();
  QStringList attendus = pool;
  attendus.sort();
  EXPECT_EQ(tries, attendus);
  EXPECT_NE(vus, pool);
  avancer(4000);
  // The seventh turn starts a new round, whose order is not predicted; belonging to the pool is
  // enough.
  EXPECT_TRUE(pool.contains(*vue->exemple()));

  // Typed text stops the rotation.
  taper(QStringLiteral("abc"));
  const QString fige = *vue->exemple();
  // Long enough for two more turns, so a rotation still running would show.
  avancer(8000);
  EXPECT_EQ(*vue->exemple(), fige);
}

TEST_F(GuideVue, UnSeulExempleGardeLIndice) {
  // "court" is too short, and the two spellings of the other question count as one, which leaves a
  // pool of a single example. With nothing to alternate, the fixed hint remains.
  servir(QJsonObject{
      {"lecons",
       QJsonArray{
           QJsonObject{{"id", "a"}, {"titre", "A"}, {"questions", QJsonArray{"changer la devise", "court"}}},
           QJsonObject{{"id", "b"}, {"titre", "B"}, {"questions", QJsonArray{"Changer la devise"}}}}}});
  ASSERT_TRUE(ouvrir());
  avancer(12000);
  EXPECT_FALSE(vue->exemple());
  EXPECT_EQ(champ()->placeholderText(), QStringLiteral("Ex. changer le logo, imprimer un ticket"));
}

TEST_F(GuideVue, ToutesLesCategories) {
  ASSERT_TRUE(ouvrir());
  cliquer(QStringLiteral("puceToutesCategories"));
  // The cast also proves the navigation: another page on top would give null.
  auto* toutes = dynamic_cast<_ToutesCategoriesMeruva*>(nav->courant());
  ASSERT_TRUE(toutes);
  auto* filtre = toutes->findChild<QLineEdit*>(QStringLiteral("champFiltreCategories"));
  EXPECT_FALSE(filtre->hasFocus());  // three categories
  QStringList lettres, lignes;
  for (QWidget* w : visibles(toutes, QStringLiteral("lettreCategorie")))
    lettres << static_cast<QLabel*>(w)->text();
  // 15 is the length of "ligneCategorie_", which leaves the category's id.
  for (QWidget* w : visibles(toutes, QStringLiteral("ligneCategorie_"))) lignes << w->objectName().mid(15);
  // "Épargne" is filed under E, so the accent neither creates its own letter nor sends the
  // category to the end.
  EXPECT_EQ(lettres, (QStringList{"C", "E", "I"}));
  EXPECT_EQ(lignes, (QStringList{"c1", "c4", "c2"}));
  capturer(QStringLiteral("toutes_categories"));

  // The filter ignores accents, case and outer spaces, and looks anywhere in the name. "É" thus
  // keeps all three, since Caisse, Épargne and Impression each contain an e.
  const struct {
    const char* filtre;
    QStringList ids;
  } cas[] = {{"epargne", {"c4"}}, {"É", {"c1", "c4", "c2"}}, {" caisse ", {"c1"}}, {"zzz", {}}};
  for (const auto& c : cas) {
    filtre->setText(QString::fromUtf8(c.filtre));
    epuiserEvenements();
    QStringList ids;
    for (QWidget* w : visibles(toutes, QStringLiteral("ligneCategorie_"))) ids << w->objectName().mid(15);
    EXPECT_EQ(ids, c.ids) << c.filtre;
  }
  EXPECT_TRUE(un(QStringLiteral("aucuneCategorie")));
  capturer(QStringLiteral("toutes_categories_aucune"));
  // The last filter hid all the rows, so it is cleared before one is looked up and clicked.
  filtre->clear();
  epuiserEvenements();

  // A category page: its lessons by title, the count beside its name.
  EXPECT_EQ(static_cast<QLabel*>(
                visibles(un(QStringLiteral("ligneCategorie_c2")), QStringLiteral("nombreLecons")).first())
                ->text(),
            QStringLiteral("2"));
  cliquer(QStringLiteral("ligneCategorie_c2"));
  QWidget* page = nav->courant();
  ASSERT_EQ(page->objectName(), QStringLiteral("PageCategorieMeruva"));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("titreEcran"))->text(), QStringLiteral("Impression"));
  EXPECT_EQ(titresVisibles(page), (QStringList{"Changer le logo du reçu", "Imprimer un ticket de caisse"}));
  capturer(QStringLiteral("categorie"));
  cliquer(QStringLiteral("ligneLecon_12"));
  EXPECT_EQ(nav->courant()->objectName(), QStringLiteral("_LeconMeruva"));
  EXPECT_EQ(leconOuverte().value(QStringLiteral("chapitre")).toInt(), -1);
}

TEST_F(GuideVue, FiltreAuFocusAuDelaDeDouzeCategories) {
  nav->push(new QWidget);  // the page Escape goes back to
  // 12 and 13 lie on either side of the limit: the filter takes the focus by itself from 13
  // categories on.
  for (int n : {12, 13}) {
    QList<QJsonObject> categories;
    for (int i = 0; i < n; ++i)
      categories << QJsonObject{{"id", QString::number(i)}, {"nom", QStringLiteral("Catégorie %1").arg(i)}};
    auto* ecran = new _ToutesCategoriesMeruva(categories, {});
    nav->push(ecran);
    epuiserEvenements();
    EXPECT_EQ(ecran->findChild<QLineEdit*>(QStringLiteral("champFiltreCategories"))->hasFocus(), n > 12) << n;
    const int profondeur = nav->profondeur();
    // Escape must go back even when the filter has the focus, as it does in the second round. One
    // page exactly is removed, so both rounds start from the same depth.
    QTest::keyClick(ecran, Qt::Key_Escape);
    epuiserEvenements();
    EXPECT_EQ(nav->profondeur(), profondeur - 1);
  }
}

TEST_F(GuideVue, ReponseDuServeur) {
  ASSERT_TRUE(ouvrir());
  // Letter by letter: one request, a second after the last letter.
  const QString question = QStringLiteral("ouvrir la caisse");
  // Each letter restarts the one-second delay, so with 500 ms between letters it never runs out,
  // however long the question.
  for (int i = 1; i <= question.size(); ++i) {
    taper(question.left(i));
    avancer(500);
  }
  EXPECT_TRUE(postes(QStringLiteral("repondre")).isEmpty());
  // Completes the second counted from the last letter.
  avancer(500);
  ASSERT_TRUE(attendreQue([&] { return vue->reponse().has_value(); }));
  epuiserEvenements();
  ASSERT_EQ(postes(QStringLiteral("repondre")).size(), 1);
  // The whole object is compared, so the absence of a "secteur" key is checked too when no trade
  // is known.
  EXPECT_EQ(postes(QStringLiteral("repondre")).first(),
            (QJsonObject{{"action", "repondre"}, {"app", "meruva"}, {"q", question}}));
  auto* voir = qobject_cast<QPushButton*>(un(QStringLiteral("boutonVoirTutoriel")));
  ASSERT_TRUE(voir);
  EXPECT_EQ(voir->text(), QStringLiteral("Voir le tutoriel (à 1:05)"));
  EXPECT_TRUE(un(QStringLiteral("questionMetier")));  // asked at once
  capturer(QStringLiteral("reponse_metiers"));

  // The same question once more is not asked again.
  taper(question + QStringLiteral(" "));
  avancer(1000);
  laisserPasserTempsReel(50);  // as above, for a second question
  EXPECT_EQ(postes(QStringLiteral("repondre")).size(), 1);

  // Three characters clear the card; the long question again asks again.
  taper(QStringLiteral("ouv"));
  // The card goes as soon as the text is too short, without waiting for the clock.
  EXPECT_FALSE(vue->reponse());
  EXPECT_FALSE(un(QStringLiteral("carteReponse")));
  taper(question);
  avancer(1000);
  // Clearing the card also forgets the question, so the same words are sent a second time and not
  // treated as already asked.
  ASSERT_TRUE(attendrePostes(QStringLiteral("repondre"), 2));
  ASSERT_TRUE(attendreQue([&] { return vue->reponse().has_value(); }));
  epuiserEvenements();
  // The card was removed and drawn again in between, so the earlier pointer must not be reused.
  voir = qobject_cast<QPushButton*>(un(QStringLiteral("boutonVoirTutoriel")));
  ASSERT_TRUE(voir);
  voir->click();
  epuiserEvenements();
  EXPECT_EQ(leconOuverte().value(QStringLiteral("lecon")).toMap().value(QStringLiteral("id")).toString(),
            QStringLiteral("l3"));
  EXPECT_EQ(leconOuverte().value(QStringLiteral("chapitre")).toInt(), 1);  // 65 s: the chapter from 40 s
}

TEST_F(GuideVue, ReponsesSansCarte) {
  ASSERT_TRUE(ouvrir());
  // A lesson the guide does not hold: the text without the button.
  taper(QStringLiteral("une facture A4"));
  avancer(1000);
  ASSERT_TRUE(attendreQue([&] { return vue->reponse().has_value(); }));
  epuiserEvenements();
  EXPECT_TRUE(un(QStringLiteral("texteReponse")));
  EXPECT_FALSE(un(QStringLiteral("boutonVoirTutoriel")));

  // Not covered, a server error, or an answer for a question no longer typed: no card, no message.
  const QString avantAvis = Avis::dernier();
  taper(QStringLiteral("question hors sujet"));
  avancer(1000);
  // Both waits are needed: the first shows that the request left, the second that its answer has
  // been handled. Checking earlier would find no card simply because nothing had arrived yet.
  ASSERT_TRUE(attendrePostes(QStringLiteral("repondre"), 2));
  ASSERT_TRUE(attendreQue([&] { return !vue->attenteReponse(); }));
  EXPECT_FALSE(vue->reponse());
  modeGuideEssai(aide(), QStringLiteral("repondre"), QStringLiteral("500"));
  taper(QStringLiteral("imprimer un ticket"));
  avancer(1000);
  ASSERT_TRUE(attendrePostes(QStringLiteral("repondre"), 3));
  ASSERT_TRUE(attendreQue([&] { return !vue->attenteReponse(); }));
  EXPECT_FALSE(vue->reponse());
  EXPECT_FALSE(un(QStringLiteral("carteReponse")));
  // An answer is an extra to the search results, so its failure must not raise a notice.
  EXPECT_EQ(Avis::dernier(), avantAvis);

  modeGuideEssai(aide(), QStringLiteral("repondre"), QStringLiteral("normal"));
  // The server holds its answer while the shared flag is true. That lets the test change the
  // question at a known moment instead of depending on timing.
  ComportementEssai retenu;
  retenu.retenue = std::make_shared<std::atomic<bool>>(true);  // until the question has changed
  retenu.fois = 1;
  aide().setComportement(QStringLiteral("/guidePublic"), retenu);
  taper(QStringLiteral("ticket de caisse"));
  avancer(1000);
  ASSERT_TRUE(attendrePostes(QStringLiteral("repondre"), 4));
  EXPECT_TRUE(un(QStringLiteral("attenteReponse")));
  capturer(QStringLiteral("attente_reponse"));
  taper(QStringLiteral("ticket de caisse ?"));  // changed while the answer travels
  *retenu.retenue = false;
  // Five requests are the content load and the four questions. Waiting until none is in progress
  // makes sure the late answer was received and ignored, and is not merely still on its way. The
  // clock has not moved since, so the new text has sent nothing.
  ASSERT_TRUE(attendreQue(
      [&] { return aide().requetesRecues().size() >= 5 && serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  EXPECT_FALSE(vue->reponse());
}

TEST_F(GuideVue, ChoixDuMetier) {
  // The guide is opened for a sector, which goes out with the question and stands in for a chosen
  // trade.
  ASSERT_TRUE(ouvrir(QStringLiteral("ECOLE")));
  taper(QStringLiteral("imprimer un ticket"));
  avancer(1000);
  ASSERT_TRUE(attendreQue([&] { return vue->reponse().has_value(); }));
  epuiserEvenements();
  EXPECT_EQ(postes(QStringLiteral("repondre")).first().value(QStringLiteral("secteur")).toString(),
            QStringLiteral("ECOLE"));
  EXPECT_EQ(static_cast<QLabel*>(un(QStringLiteral("textePour")))->text(), QStringLiteral("Pour : ECOLE"));
  EXPECT_FALSE(un(QStringLiteral("questionMetier")));
  capturer(QStringLiteral("reponse"));
  // Replaces the "Pour : ..." line with the chips for choosing a trade.
  cliquer(QStringLiteral("boutonAutreMetier"));
  EXPECT_FALSE(un(QStringLiteral("textePour")));
  cliquer(QStringLiteral("puceMetier_RESTAURANT"));
  // The choice is stored, so it outlives this view. It also takes precedence over the sector the
  // view was opened with.
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("guide_secteur")),
            QStringLiteral("RESTAURANT"));
  // A new trade sends the same question again after the usual one-second delay, even though its
  // text has not changed.
  avancer(1000);
  ASSERT_TRUE(attendrePostes(QStringLiteral("repondre"), 2));
  EXPECT_EQ(postes(QStringLiteral("repondre")).at(1).value(QStringLiteral("secteur")).toString(),
            QStringLiteral("RESTAURANT"));
  ASSERT_TRUE(attendreQue([&] { return vue->reponse().has_value(); }));
  epuiserEvenements();

  // "Autre" forgets the trade: the view's own sector is sent again.
  cliquer(QStringLiteral("boutonAutreMetier"));
  cliquer(QStringLiteral("puceMetier_Autre"));
  // The stored trade is removed or emptied, so it no longer hides the view's own sector.
  EXPECT_EQ(PreferencesStore::instance().getString(QStringLiteral("guide_secteur")), QString());
  avancer(1000);
  ASSERT_TRUE(attendrePostes(QStringLiteral("repondre"), 3));
  EXPECT_EQ(postes(QStringLiteral("repondre")).at(2).value(QStringLiteral("secteur")).toString(),
            QStringLiteral("ECOLE"));
}

TEST_F(GuideVue, MetierChoisiRevientEtAutreSansSecteur) {
  PreferencesStore::instance().setString(QStringLiteral("guide_secteur"), QStringLiteral("PHARMACIE"));
  ASSERT_TRUE(ouvrir());
  // The view was opened without a sector, so the trade stored earlier is the one used.
  EXPECT_EQ(vue->_secteur(), QStringLiteral("PHARMACIE"));
  taper(QStringLiteral("ouvrir la caisse"));
  avancer(1000);
  ASSERT_TRUE(attendreQue([&] { return vue->reponse().has_value(); }));
  epuiserEvenements();
  EXPECT_EQ(postes(QStringLiteral("repondre")).first().value(QStringLiteral("secteur")).toString(),
            QStringLiteral("PHARMACIE"));
  EXPECT_FALSE(un(QStringLiteral("questionMetier")));  // the stand-in asks only without a trade
  // Clears the trade before the page is opened afresh, so the server's answer comes with the
  // question about the trade again.
  PreferencesStore::instance().remove(QStringLiteral("guide_secteur"));
  nav->back();
  epuiserEvenements();
  ASSERT_TRUE(ouvrir());
  taper(QStringLiteral("ouvrir la caisse"));
  avancer(1000);
  ASSERT_TRUE(attendreQue([&] { return vue->reponse().has_value(); }));
  epuiserEvenements();
  cliquer(QStringLiteral("puceMetier_Autre"));
  avancer(1000);
  ASSERT_TRUE(attendrePostes(QStringLiteral("repondre"), 3));
  // No stored trade and no sector of the view: the key is left out altogether instead of being
  // sent empty. It is the third question, after one from each opening.
  EXPECT_FALSE(postes(QStringLiteral("repondre")).at(2).contains(QStringLiteral("secteur")));
}

TEST_F(GuideVue, QuestionAVoixHaute) {
  installerFauxEnregistreur(FauxEnregistreur::Mode::Parole);
  ASSERT_TRUE(ouvrir());
  // The same button starts and stops the recording, so it is looked up once and clicked for both.
  auto* micro = qobject_cast<QToolButton*>(un(QStringLiteral("boutonVoix")));
  ASSERT_TRUE(micro);
  EXPECT_EQ(micro->toolTip(), QStringLiteral("Poser la question à voix haute"));
  micro->click();
  ASSERT_TRUE(attendreQue([&] { return vue->ecoute(); }));
  EXPECT_EQ(champ()->placeholderText(), QStringLiteral("Je vous écoute… touchez ■ quand vous avez fini"));
  EXPECT_TRUE(dernierFauxEnregistreur()->chemin.endsWith(QStringLiteral("question_guide.wav")));
  capturer(QStringLiteral("ecoute"));
  ComportementEssai retenu;
  // Without this hold the transcription could finish before the waiting state is read.
  retenu.retenue = std::make_shared<std::atomic<bool>>(true);  // until the waiting field is captured
  retenu.fois = 1;
  aide().setComportement(QStringLiteral("/guidePublic"), retenu);
  micro->click();
  ASSERT_TRUE(attendreQue([&] { return vue->transcription(); }));
  EXPECT_EQ(champ()->placeholderText(), QStringLiteral("Je transcris votre question…"));
  capturer(QStringLiteral("transcription"));
  *retenu.retenue = false;
  ASSERT_TRUE(attendrePostes(QStringLiteral("voix"), 1));
  ASSERT_TRUE(attendreQue([&] { return champ()->text() == QStringLiteral("Comment imprimer un ticket"); }));
  epuiserEvenements();  // the results are shown at the next turn of the event loop
  EXPECT_FALSE(vue->transcription());
  // The cursor stands after the text, so the user can go on typing or correct the end.
  EXPECT_EQ(champ()->cursorPosition(), champ()->text().size());
  // The sound travels as base64 inside the JSON. Decoding it must give a file that starts with a
  // WAV header.
  EXPECT_TRUE(QByteArray::fromBase64(
                  postes(QStringLiteral("voix")).first().value(QStringLiteral("audio")).toString().toLatin1())
                  .startsWith("RIFF"));
  EXPECT_TRUE(un(QStringLiteral("carteResultat")));
  // The transcribed text is treated like typed text: results appear first, and the question
  // follows after one second.
  avancer(1000);
  ASSERT_TRUE(attendrePostes(QStringLiteral("repondre"), 1));
  EXPECT_EQ(postes(QStringLiteral("repondre")).first().value(QStringLiteral("q")).toString(),
            QStringLiteral("Comment imprimer un ticket"));

  // A silent user is stopped after 12 seconds and sent all the same.
  taper(QString());
  micro->click();
  ASSERT_TRUE(attendreQue([&] { return vue->ecoute(); }));
  // 11900 ms is just under the limit and the recording goes on. The next 100 ms reach 12 s and
  // stop it.
  avancer(11900);
  EXPECT_TRUE(vue->ecoute());
  avancer(100);
  EXPECT_FALSE(vue->ecoute());
  ASSERT_TRUE(attendrePostes(QStringLiteral("voix"), 2));
  // The field was emptied before this recording, so any text in it comes from the second
  // transcription.
  ASSERT_TRUE(attendreQue([&] { return !champ()->text().isEmpty(); }));
}

TEST_F(GuideVue, VoixSansResultat) {
  // The last column tells where the attempt ended. Nothing is sent when the microphone is refused
  // or when starting or stopping fails. A silent or malformed recording is sent once and then not
  // understood. A failure to start gives no message.
  const struct {
    FauxEnregistreur::Mode mode;
    const char* message;
    int envois;
  } cas[] = {
      {FauxEnregistreur::Mode::Refus, "Autorisez le micro pour MERUVA dans les réglages du téléphone.", 0},
      {FauxEnregistreur::Mode::Silence, "Je n'ai pas compris. Parlez près du téléphone, puis réessayez.", 1},
      {FauxEnregistreur::Mode::PanneArret, "Je n'ai pas compris. Parlez près du téléphone, puis réessayez.",
       0},
      {FauxEnregistreur::Mode::PasUnWav, "Je n'ai pas compris. Parlez près du téléphone, puis réessayez.", 1},
      {FauxEnregistreur::Mode::PanneDemarrage, "", 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(int(c.mode));
    // The count of sent recordings is checked for each row, so it has to start from zero.
    aide().oublierRequetes();
    installerFauxEnregistreur(c.mode);
    ASSERT_TRUE(ouvrir());
    taper(QStringLiteral("déjà là"));
    // Puts a known notice in place, so an unchanged last notice proves that the row raised none.
    Avis::info(QStringLiteral("repère"), 10);
    const QString avant = Avis::dernier();
    cliquer(QStringLiteral("boutonVoix"));
    // A refusal or a failed start never reaches the listening state, and a second click would then
    // begin a new attempt instead of stopping one.
    if (vue->ecoute()) cliquer(QStringLiteral("boutonVoix"));
    ASSERT_TRUE(attendreQue([&] { return !vue->ecoute() && !vue->transcription(); }));
    epuiserEvenements();
    EXPECT_EQ(Avis::dernier() == avant ? QString() : Avis::dernier(), QString::fromUtf8(c.message));
    EXPECT_EQ(postes(QStringLiteral("voix")).size(), c.envois);
    // A failed voice question must not erase what the user had typed.
    EXPECT_EQ(champ()->text(), QStringLiteral("déjà là"));
    nav->back();
    epuiserEvenements();
  }
}

TEST_F(GuideVue, EtatsVidesEtChargement) {
  modeGuideEssai(aide(), QStringLiteral("contenu"), QStringLiteral("attente"));
  // ouvrir() is avoided here because it waits for the load to end, and the server is holding that
  // load.
  nav->push(QStringLiteral("GuideMeruva"), {});
  epuiserEvenements();
  vue = nav->courant()->findChild<GuideMeruvaVue*>();
  EXPECT_TRUE(un(QStringLiteral("chargementGuide")));
  capturer(QStringLiteral("chargement"));
  // The request has to have reached the server before its time limit is made to run out.
  ASSERT_TRUE(attendreQue([&] { return nbContenusDemandes() == 1; }));
  ASSERT_TRUE(expirerRequetes(15000));
  ASSERT_TRUE(attendreQue([&] { return vue->charge(); }));
  epuiserEvenements();
  EXPECT_EQ(static_cast<QLabel*>(un(QStringLiteral("titreEtatGuide")))->text(),
            QStringLiteral("Guide indisponible pour le moment"));
  capturer(QStringLiteral("indisponible"));

  // "Réessayer" loads again, through the progress indicator.
  modeGuideEssai(aide(), QStringLiteral("contenu"), QStringLiteral("404"));
  cliquer(QStringLiteral("boutonReessayer"));
  // charge() could still be true from the first attempt, so the count of content requests is what
  // proves that a second load took place.
  ASSERT_TRUE(attendreQue([&] { return nbContenusDemandes() == 2 && vue->charge(); }));
  epuiserEvenements();
  EXPECT_EQ(static_cast<QLabel*>(un(QStringLiteral("titreEtatGuide")))->text(),
            QStringLiteral("Les tutoriels arrivent bientôt"));
  // An answer of 404 means the guide is not published yet, so trying again is not offered, but
  // support still is.
  EXPECT_FALSE(un(QStringLiteral("boutonReessayer")));
  EXPECT_TRUE(un(QStringLiteral("boutonSupport")));
  capturer(QStringLiteral("bientot"));
}

TEST_F(GuideVue, ParlerAuSupport) {
  // The number fills in the dialog's field; the name, company and idm go out with the request
  // without being shown to the test.
  reglerPreferences({"telephone=+243 810 000 111", "nom=Amani", "entreprise=Boutique Amani", "idm=42"});
  ASSERT_TRUE(ouvrir());
  // A search without results is what brings up the support button, and its text is sent along as
  // "recherche".
  taper(QStringLiteral("zzzz"));
  // With a number in the answer, the message quotes it; without one, it leaves the brackets out. A
  // refusal shows its own text, or a general sentence if it has none. The last mode is treated
  // like a connection failure.
  const struct {
    const char* mode;
    const char* issue;
  } cas[] = {
      {"numero", "Le support a reçu votre demande (1042) : il vous recontacte."},
      {"sans_numero", "Le support a reçu votre demande : il vous recontacte."},
      {"refus", "Ce compte n'a plus accès au support."},
      {"refus_vide", "Demande non envoyée."},
      {"passerelle", "Demande non envoyée : vérifiez votre connexion, puis réessayez."},
  };
  bool premier = true;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.mode);
    modeGuideEssai(aide(), QStringLiteral("support"), QString::fromLatin1(c.mode));
    cliquer(QStringLiteral("boutonSupportRecherche"));
    QDialog* d = attendreDialogue(QStringLiteral("dialogueSupport"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("champNumero"))->text(),
              QStringLiteral("+243 810 000 111"));
    d->findChild<QPlainTextEdit*>(QStringLiteral("champDetail"))
        ->setPlainText(QStringLiteral("  Le ticket sort blanc \n"));
    if (premier) capturer(QStringLiteral("support"), d);
    d->findChild<QPushButton*>(QStringLiteral("boutonEnvoyer"))->click();
    QDialog* fin = attendreDialogue(QStringLiteral("dialogueIssueSupport"));
    ASSERT_TRUE(fin);
    EXPECT_EQ(fin->findChild<QLabel*>(QStringLiteral("texteIssueSupport"))->text(),
              QString::fromUtf8(c.issue));
    if (premier) capturer(QStringLiteral("support_issue"), fin);
    premier = false;
    fin->findChild<QPushButton*>(QStringLiteral("boutonFermer"))->click();
    // The closing dialog has to be gone before the next round, which would otherwise find it and
    // read the previous message.
    ASSERT_TRUE(attendreQue([&] { return !dialogue(QStringLiteral("dialogueIssueSupport")); }));
  }
  // One request per case, the failed ones included, so none was sent twice.
  ASSERT_EQ(postes(QStringLiteral("support")).size(), 5);
  // Compares the complete object: the detail has lost its outer spaces and line break, the idm
  // preference travels as "compte", and the lesson title is present but empty because the call
  // came from the search.
  EXPECT_EQ(postes(QStringLiteral("support")).first(), (QJsonObject{{"action", "support"},
                                                                    {"application", "MERUVA"},
                                                                    {"telephone", "+243 810 000 111"},
                                                                    {"recherche", "zzzz"},
                                                                    {"leconTitre", ""},
                                                                    {"detail", "Le ticket sort blanc"},
                                                                    {"nom", "Amani"},
                                                                    {"entreprise", "Boutique Amani"},
                                                                    {"compte", "42"}}));
}

TEST_F(GuideVue, SupportChampsVidesEtFermer) {
  ASSERT_TRUE(ouvrir());
  // "Fermer" sends nothing.
  lancerTache(parlerAuSupport(vue), QStringLiteral("test"));
  // lancerTache does not wait for the task, so the dialog appears later and has to be waited for.
  QDialog* d = attendreDialogue(QStringLiteral("dialogueSupport"));
  ASSERT_TRUE(d);
  d->findChild<QPushButton*>(QStringLiteral("boutonFermer"))->click();
  laisserPasserTempsReel(50);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(postes(QStringLiteral("support")).isEmpty());
  EXPECT_FALSE(dialogue(QStringLiteral("dialogueIssueSupport")));

  // Empty fields still go out, from the lesson screen's call too.
  lancerTache(parlerAuSupport(vue, QStringLiteral("Imprimer un ticket"), QStringLiteral("ticket")),
              QStringLiteral("test"));
  d = attendreDialogue(QStringLiteral("dialogueSupport"));
  ASSERT_TRUE(d);
  // Spaces alone are trimmed to an empty number, which does not block the request.
  d->findChild<QLineEdit*>(QStringLiteral("champNumero"))->setText(QStringLiteral("   "));
  d->findChild<QPushButton*>(QStringLiteral("boutonEnvoyer"))->click();
  ASSERT_TRUE(attendrePostes(QStringLiteral("support"), 1));
  const QJsonObject envoi = postes(QStringLiteral("support")).first();
  EXPECT_EQ(envoi.value(QStringLiteral("telephone")).toString(), QString());
  EXPECT_EQ(envoi.value(QStringLiteral("detail")).toString(), QString());
  EXPECT_EQ(envoi.value(QStringLiteral("leconTitre")).toString(), QStringLiteral("Imprimer un ticket"));
  EXPECT_EQ(envoi.value(QStringLiteral("compte")).toString(), QString());
  ASSERT_TRUE(attendreDialogue(QStringLiteral("dialogueIssueSupport")));

  // No answer within the time limit.
  fermerDialogues();
  // With the server stopped the request fails by itself, so no time limit has to be run out. The
  // message is the one for a connection failure.
  aide().arreter();
  lancerTache(parlerAuSupport(vue), QStringLiteral("test"));
  d = attendreDialogue(QStringLiteral("dialogueSupport"));
  ASSERT_TRUE(d);
  d->findChild<QPushButton*>(QStringLiteral("boutonEnvoyer"))->click();
  QDialog* fin = attendreDialogue(QStringLiteral("dialogueIssueSupport"));
  ASSERT_TRUE(fin);
  EXPECT_EQ(fin->findChild<QLabel*>(QStringLiteral("texteIssueSupport"))->text(),
            QStringLiteral("Demande non envoyée : vérifiez votre connexion, puis réessayez."));
}

TEST_F(GuideVue, OuvrirLeGuideDepuisUnEcran) {
  auto* ecran = new QWidget;
  nav->push(ecran);
  bool fini = false;
  // The references matter in a coroutine: f refers to fini for as long as the task runs, so fini
  // must outlive it. Passing both as parameters keeps them with the coroutine and not in the
  // lambda's captures.
  auto tache = [](QWidget* e, bool& f) -> QCoro::Task<> {
    co_await ouvrirGuideMeruva(e, QStringLiteral("HOTEL"));
    f = true;
  };
  auto t = tache(ecran, fini);
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == QStringLiteral("GuideMeruva"); }));
  ASSERT_EQ(nav->courant()->objectName(), QStringLiteral("GuideMeruva"));
  EXPECT_EQ(nav->courant()->findChild<QLabel*>(QStringLiteral("titreEcran"))->text(),
            QStringLiteral("Guide sur l'utilisation"));
  EXPECT_EQ(nav->courant()->findChild<GuideMeruvaVue*>()->secteur(), QStringLiteral("HOTEL"));
  // The awaited call lasts as long as the guide is open, so the caller can do its work after the
  // user comes back.
  EXPECT_FALSE(fini);
  nav->back();
  // Objects given to deleteLater() are not always freed by ordinary event processing. Sending
  // these events by hand destroys the page now, so the waiting task can finish.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the page the navigator let go
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(nav->courant(), ecran);
}

// Each request gives up at its own time limit, with the message or silence of its screen.
TEST_F(GuideVue, DelaisDesDemandes) {
  installerFauxEnregistreur(FauxEnregistreur::Mode::Parole);
  ASSERT_TRUE(ouvrir());
  ComportementEssai muet;
  // Ten minutes is far beyond the limits tested, so a request can end here by its own time limit
  // and not by an answer. It applies to one request, so it is set again before each of the three.
  muet.delaiMs = 10 * 60 * 1000;
  muet.fois = 1;

  aide().setComportement(QStringLiteral("/guidePublic"), muet);
  taper(QStringLiteral("imprimer un ticket"));
  avancer(1000);
  ASSERT_TRUE(attendreQue([&] { return serveurClientSuivi::requetesEnCours() == 1; }));
  // 24.9 s and then 0.1 s bracket the 25 s limit of a question. Just before it the view is still
  // waiting; at the limit it gives up without a card.
  expirerRequetes(24900);
  epuiserEvenements();
  EXPECT_TRUE(vue->attenteReponse());
  ASSERT_TRUE(expirerRequetes(100));
  ASSERT_TRUE(attendreQue([&] { return !vue->attenteReponse(); }));
  EXPECT_FALSE(vue->reponse());

  // Empties the field so that no written question is sent and takes the slow answer meant for the
  // recording.
  taper(QString());
  aide().setComportement(QStringLiteral("/guidePublic"), muet);
  cliquer(QStringLiteral("boutonVoix"));
  cliquer(QStringLiteral("boutonVoix"));
  ASSERT_TRUE(attendreQue([&] { return serveurClientSuivi::requetesEnCours() == 1; }));
  // Transcription has a longer limit: 29.9 s leave it waiting, and the last 0.1 s reach 30 s.
  expirerRequetes(29900);
  epuiserEvenements();
  EXPECT_TRUE(vue->transcription());
  ASSERT_TRUE(expirerRequetes(100));
  ASSERT_TRUE(attendreQue([&] { return !vue->transcription(); }));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Je n'ai pas compris. Parlez près du téléphone, puis réessayez."));

  aide().setComportement(QStringLiteral("/guidePublic"), muet);
  lancerTache(parlerAuSupport(vue), QStringLiteral("test"));
  QDialog* d = attendreDialogue(QStringLiteral("dialogueSupport"));
  ASSERT_TRUE(d);
  d->findChild<QPushButton*>(QStringLiteral("boutonEnvoyer"))->click();
  ASSERT_TRUE(attendreQue([&] { return serveurClientSuivi::requetesEnCours() == 1; }));
  // The support request gives up at 20 s, so no outcome dialog may appear at 19.9 s.
  expirerRequetes(19900);
  epuiserEvenements();
  EXPECT_FALSE(dialogue(QStringLiteral("dialogueIssueSupport")));
  ASSERT_TRUE(expirerRequetes(100));
  QDialog* fin = attendreDialogue(QStringLiteral("dialogueIssueSupport"));
  ASSERT_TRUE(fin);
  EXPECT_EQ(fin->findChild<QLabel*>(QStringLiteral("texteIssueSupport"))->text(),
            QStringLiteral("Demande non envoyée : vérifiez votre connexion, puis réessayez."));
  EXPECT_EQ(postes(QStringLiteral("support")).size(), 1);  // never tried again
}
