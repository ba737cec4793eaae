/*
 * Draws real widgets and screens and reads their pixels and geometry back. The usual path is to
 * apply a theme, show a window, drain the events so that layout and style settle, grab the window
 * as an image and compare a chosen pixel with the colour theme::couleurs gives for that mode. The
 * theme belongs to the whole application, so tests that darken it put the light one back, at their
 * end or in the fixture's TearDown. The fixture also prepares the database, preferences and pages
 * that the navigator tests push by name.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "accueil/dashboard_entry_hook.h"
#include "app/demarrage.h"
#include "app/onboarding_screen.h"
#include "auth/deconnexion_ecran.h"
#include "core/preferences_store.h"
#include "ecrans_app.h"
#include "support/fixtures.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
TEST(ThemeContraste, ChaquePaireDesDeuxThemesAtteintSonSeuil) {
  for (bool sombre : {false, true}) {
    SCOPED_TRACE(sombre ? "sombre" : "clair");
    const auto paires = theme::pairesContraste(sombre);
    // An empty list would let the loop below pass without comparing a single pair, so a minimum
    // size is required first.
    ASSERT_GT(paires.size(), 30);
    for (const auto& p : paires)
      EXPECT_GE(theme::contraste(p.avant, p.arriere), p.minimum)
          << p.nom.toStdString() << " " << p.avant.name().toStdString() << " sur "
          << p.arriere.name().toStdString();
    // Every marker of the style sheet names a colour of the mode, and Qt reads the whole sheet.
    EXPECT_FALSE(theme::feuilleStyle(sombre).contains(QStringLiteral("%{")));
    // Qt reports an unreadable style sheet as a log message and not through a return value, so the
    // capture has to be in place before the sheet is applied. ensurePolished then makes the button
    // resolve its style without being shown.
    CaptureJournal journal;
    theme::appliquer(sombre);
    QPushButton bouton;
    bouton.ensurePolished();
    EXPECT_FALSE(journal.contient(QStringLiteral("Could not parse")))
        << journal.lignes().join('\n').toStdString();
  }
  // The formula itself: black on white is 21, a colour on itself 1.
  EXPECT_NEAR(theme::contraste(Qt::black, Qt::white), 21.0, 0.01);
  EXPECT_NEAR(theme::contraste(theme::kBleuMarque, theme::kBleuMarque), 1.0, 0.001);
  // The loop ends on the dark theme, which would otherwise carry over into the tests that follow
  // in this process.
  theme::appliquer(false);
}

// Colour of a widget's middle, as drawn inside its window.
QColor couleurAuCentre(QWidget* w, QPoint decalage = {}) {
  // The whole window is grabbed rather than the widget alone, so what lies behind and around it is
  // drawn as on screen. The point is mapped in widget coordinates and used directly as an image
  // pixel, which matches at a device pixel ratio of 1.
  const QImage im = w->window()->grab().toImage();
  return im.pixelColor(w->mapTo(w->window(), w->rect().center() + decalage));
}

TEST(ThemeFeuille, UnChangementDeThemeRestyleSansGestionnaire) {
  theme::appliquer(false);
  QWidget fenetre;
  auto* col = new QVBoxLayout(&fenetre);
  auto* carte = new QFrame(&fenetre);
  carte->setProperty("role", "carte");
  // An empty frame has no content to give it a size; the minimum guarantees that its centre really
  // lies on a painted surface.
  carte->setMinimumSize(120, 80);
  auto* bouton = new QPushButton(QStringLiteral("Se connecter"), &fenetre);
  bouton->setProperty("role", "primaire");
  col->addWidget(carte);
  col->addWidget(bouton);
  fenetre.resize(300, 200);
  fenetre.show();
  // Showing the window only posts part of the work. Without draining the events the grab could
  // come before the layout has placed the card and the button.
  epuiserEvenements();
  EXPECT_EQ(couleurAuCentre(carte), theme::couleurs(false).surface);
  // No widget is touched here and no role is set again, so the new colours read below can come
  // only from the application's own restyling.
  theme::appliquer(true);
  epuiserEvenements();
  EXPECT_EQ(couleurAuCentre(carte), theme::couleurs(true).surface);
  // The sample point is moved down from the centre to miss the caption. For a button 40 high, the
  // centre row is 19 and the offset 40 / 2 - 5 = 15, which gives row 34, five above the last row,
  // 39.
  EXPECT_EQ(couleurAuCentre(bouton, QPoint(0, bouton->height() / 2 - 5)), theme::couleurs(true).accent);
  theme::appliquer(false);
}

TEST(ThemeFeuille, AnneauDeFocusVisibleSurLeBoutonPrincipal) {
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QWidget fenetre;
    auto* col = new QVBoxLayout(&fenetre);
    auto* champ = new QLineEdit(&fenetre);
    auto* bouton = new QPushButton(QStringLiteral("Se connecter"), &fenetre);
    bouton->setProperty("role", "primaire");
    col->addWidget(champ);
    col->addWidget(bouton);
    fenetre.resize(300, 160);
    fenetre.show();
    // A widget in an inactive window does not count as focused, so its focus style would not be
    // drawn. The window is made active before the button asks for the focus.
    QApplication::setActiveWindow(&fenetre);
    bouton->setFocus();
    epuiserEvenements();
    const QImage im = fenetre.grab().toImage();
    // Row 1 at half the width falls on the top edge of the button, away from its corners and its
    // caption, where the ring is expected.
    const QPoint bord = bouton->mapTo(&fenetre, QPoint(bouton->width() / 2, 1));
    EXPECT_EQ(im.pixelColor(bord), theme::couleurs(sombre).anneau) << sombre;
  }
  theme::appliquer(false);
}

TEST(ErreurChampAide, MarqueLeChampMontreLeTexteDessousEtSEffaceALaSaisie) {
  QWidget fenetre;
  auto* col = new QVBoxLayout(&fenetre);
  auto* nom = new QLineEdit(&fenetre);
  nom->setObjectName(QStringLiteral("champ_nom"));
  auto* autre = new QLineEdit(&fenetre);
  col->addWidget(nom);
  col->addWidget(autre);
  fenetre.show();
  // The label's name is derived from the field's: champ_nom gives champ_nom_erreur. The field must
  // already sit in a layout, because the label is inserted there at the index just after it.
  erreurChamp::montrer(nom, QStringLiteral("Le nom est obligatoire"));
  QLabel* l = erreurChamp::etiquette(nom);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->objectName(), QStringLiteral("champ_nom_erreur"));
  EXPECT_EQ(l->text(), QStringLiteral("Le nom est obligatoire"));
  EXPECT_EQ(col->indexOf(l), col->indexOf(nom) + 1);
  EXPECT_TRUE(nom->property("erreur").toBool());
  // A second message replaces the first in the same label.
  erreurChamp::montrer(nom, QStringLiteral("Nom trop court"));
  EXPECT_EQ(erreurChamp::etiquette(nom), l);
  // Two fields and one label make three items; a fourth would mean that the second message had
  // added a label of its own.
  EXPECT_EQ(col->count(), 3);
  // The test drains no events between the key press and the checks, so the mark and the label have
  // to be gone as soon as the key has been handled.
  QTest::keyClicks(nom, QStringLiteral("A"));
  EXPECT_FALSE(nom->property("erreur").toBool());
  EXPECT_EQ(erreurChamp::etiquette(nom), nullptr);
  // An empty message clears rather than showing an empty label.
  erreurChamp::montrer(autre, QStringLiteral("  "));
  // The message is two spaces, so blank text counts as empty, not just text of length zero.
  EXPECT_EQ(erreurChamp::etiquette(autre), nullptr);
}

// "Veuillez remplir les champs obligatoires." in a long form: the first field refused is scrolled to
// and takes the focus; the next one marked leaves it there.
TEST(ErreurChampAide, LePremierChampRefuseEstAmeneEnVue) {
  QWidget fenetre;
  fenetre.resize(400, 300);
  auto* zone = new QScrollArea(&fenetre);
  zone->setWidgetResizable(true);
  auto* formulaire = new QWidget;
  auto* col = new QVBoxLayout(formulaire);
  QList<QLineEdit*> champs;
  // Twenty fields of at least 40 pixels need 800 pixels or more in a window 300 high. Field 17
  // starts at 680 or lower, so it is out of sight until something scrolls to it.
  for (int i = 0; i < 20; ++i) {
    champs << new QLineEdit(formulaire);
    champs.last()->setMinimumHeight(40);
    col->addWidget(champs.last());
  }
  // The form was created without a parent; from here the scroll area owns it and deletes it.
  zone->setWidget(formulaire);
  (new QVBoxLayout(&fenetre))->addWidget(zone);
  fenetre.show();
  fenetre.activateWindow();
  // QApplication::focusWidget gives null while no window of the application is active, so the last
  // check would mean nothing without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
  // The focus starts on another field, so finding it on field 17 at the end proves that montrer
  // moved it.
  champs.first()->setFocus();
  erreurChamp::montrer(champs[17], QStringLiteral("Champ obligatoire"));
  erreurChamp::montrer(champs[18], QStringLiteral("Champ obligatoire"));
  epuiserEvenements();
  // The field's rectangle is expressed in viewport coordinates, so containment means fully
  // visible. It is measured after the second message, which must not have scrolled field 17 away.
  const QRect vu = QRect(champs[17]->mapTo(zone->viewport(), QPoint(0, 0)), champs[17]->size());
  EXPECT_TRUE(zone->viewport()->rect().contains(vu)) << vu.top() << " " << zone->viewport()->height();
  EXPECT_EQ(QApplication::focusWidget(), champs[17]);
}

TEST(BarreMessagePlace, NeCouvreAucuneCommandeDeLEcran) {
  QWidget ecran;
  ecran.resize(800, 600);
  // Controls along the bottom, like "Retour à la connexion" and the "?" button.
  auto* retour = new QPushButton(QStringLiteral("Retour à la connexion"), &ecran);
  retour->setGeometry(250, 540, 300, 44);
  auto* aide = new QPushButton(QStringLiteral("?"), &ecran);
  aide->setGeometry(736, 536, 44, 44);
  ecran.show();
  epuiserEvenements();
  auto* b = BarreMessage::montrer(&ecran, QStringLiteral("Connexion impossible"), 6000);
  // The position is polled rather than read at once, so the test holds whether the bar is placed
  // immediately or moves into place. The first wait requires it to lie above the bottom edge, the
  // second to be clear of both buttons.
  ASSERT_TRUE(attendreQue([&] { return b->pos().y() + b->height() < 600; }));
  ASSERT_TRUE(attendreQue([&] {
    return !b->geometry().intersects(retour->geometry()) && !b->geometry().intersects(aide->geometry());
  }));
  EXPECT_FALSE(b->geometry().intersects(retour->geometry()));
  EXPECT_FALSE(b->geometry().intersects(aide->geometry()));
  EXPECT_GT(b->geometry().bottom(), 300);  // still near the bottom, just above the controls
}

// Every landed screen in both themes at both sizes; PNGs under MERUVA_CAPTURES.
class CapturesEcrans : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("role"), QStringLiteral("Admin"));
    p.setString(QStringLiteral("entreprise"), QStringLiteral("Kivu Change"));
    // This comes after the database and the preferences are ready, and before a test pushes a page
    // by name.
    raccorderDomaines();
    // The home's background work (network, timers) is not what these captures look at.
    DashboardEntryHook::setEtapes(
        {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, [](QPointer<QWidget>) {}});
  }
  void TearDown() override {
    // The replaced steps are shared by the whole process. An empty value drops the six idle ones
    // from SetUp so that later tests don't inherit them.
    DashboardEntryHook::setEtapes({});
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
};

TEST_F(CapturesEcrans, ChaquePageDansLesDeuxThemesEtLesDeuxTailles) {
  // When the variable is not set the folder is empty and no image is written, but the layout
  // checks below still run.
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  const QStringList pages = {QStringLiteral("LoginPage"),
                             QStringLiteral("LoginPageWindows"),
                             QStringLiteral("RegistrationForm"),
                             QStringLiteral("RegisterWindows"),
                             QStringLiteral("MotDePasseOublieScreen"),
                             QStringLiteral("GestionUtilisateursScreen"),
                             QStringLiteral("CachetRecuScreen"),
                             QStringLiteral("Dashboard"),
                             QStringLiteral("StockEcartsScreen")};
  // Two sizes, two themes and nine pages give 36 displays, each in a fresh navigator so that no
  // page inherits the stack of the one before.
  for (const QSize taille : {QSize(800, 600), QSize(1366, 768)}) {
    for (const bool sombre : {false, true}) {
      for (const QString& nom : pages) {
        SCOPED_TRACE(nom.toStdString());
        theme::appliquer(sombre);
        Navigateur nav;
        nav.resize(taille);
        nav.show();
        QWidget* page = nav.push(nom);
        epuiserEvenements();
        EXPECT_EQ(nav.courant(), page);
        // Nothing of the page reaches past the window's right edge.
        for (auto* w : page->findChildren<QPushButton*>()) {
          // Hidden buttons have no meaningful place, and a button in a separate dialog window
          // cannot be mapped into the navigator, so both are left out. Mapping x = width gives the
          // column just past the button: one flush with the right edge of an 800 window gives 800,
          // within the limit of 801.
          if (w->isVisibleTo(page) && w->window() == &nav) {
            EXPECT_LE(w->mapTo(&nav, QPoint(w->width(), 0)).x(), taille.width() + 1)
                << w->objectName().toStdString();
          }
        }
        if (!dossier.isEmpty() && taille.width() == 800) {
          // The same page with its main action (else its first control) focused, to see the ring.
          QApplication::setActiveWindow(&nav);
          QWidget* cible = nullptr;
          for (auto* b : page->findChildren<QPushButton*>())
            if (!cible && b->isVisibleTo(page) && b->property("role") == QStringLiteral("primaire"))
              cible = b;
          // Qt's focus chain is a ring, so this gives a widget even on a page without a visible
          // primary button.
          if (!cible) cible = page->nextInFocusChain();
          // The reason given is the Tab key, so the page reacts as it would to keyboard
          // navigation.
          cible->setFocus(Qt::TabFocusReason);
          epuiserEvenements();
          QDir().mkpath(dossier);
          nav.grab().save(QDir(dossier).filePath(
              QStringLiteral("ecran_%1_focus_%2.png")
                  .arg(nom, sombre ? QStringLiteral("sombre") : QStringLiteral("clair"))));
        }
        if (!dossier.isEmpty()) {
          QDir().mkpath(dossier);
          // The size and the theme are part of the name, so the captures of one page don't
          // overwrite each other, as in ecran_Dashboard_1366x768_clair.png.
          nav.grab().save(
              QDir(dossier).filePath(QStringLiteral("ecran_%1_%2x%3_%4.png")
                                         .arg(nom)
                                         .arg(taille.width())
                                         .arg(taille.height())
                                         .arg(sombre ? QStringLiteral("sombre") : QStringLiteral("clair"))));
        }
      }
    }
  }
}

TEST_F(CapturesEcrans, PageProvisoireTitreFrancaisEtSortie) {
  Navigateur nav;
  nav.resize(800, 600);
  nav.show();
  nav.push(QStringLiteral("LoginPageWindows"));
  // Unregistering the page makes the push below fall back to the placeholder, which still finds
  // the French title for this name.
  Pages::retirer(QStringLiteral("HorairesServiceScreen"));  // now a real screen: its placeholder is looked at
  nav.push(QStringLiteral("HorairesServiceScreen"));
  epuiserEvenements();
  auto* titre = nav.courant()->findChild<QLabel*>(QStringLiteral("page_provisoire_titre"));
  auto* sortie = nav.courant()->findChild<QPushButton*>(QStringLiteral("page_provisoire_sortie"));
  ASSERT_TRUE(titre && sortie);
  EXPECT_EQ(titre->text(), QStringLiteral("Horaires de service"));
  EXPECT_EQ(sortie->text(), QStringLiteral("Retour"));
  // LoginPageWindows lies underneath on the stack, so the way out goes back to it.
  QTest::mouseClick(sortie, Qt::LeftButton);
  EXPECT_EQ(nav.courant()->objectName(), QStringLiteral("LoginPageWindows"));

  // Alone on the stack, the way out signs out.
  nav.replaceAll(QStringLiteral("EcranInconnu"));
  epuiserEvenements();
  // The earlier button belonged to the page that has been left, so it is looked up again on the
  // new one.
  sortie = nav.courant()->findChild<QPushButton*>(QStringLiteral("page_provisoire_sortie"));
  EXPECT_EQ(nav.courant()->findChild<QLabel*>(QStringLiteral("page_provisoire_titre"))->text(),
            QStringLiteral("Écran en préparation"));
  EXPECT_EQ(sortie->text(), QStringLiteral("Se déconnecter"));
  bool sorti = false;
  // A flag stands in for the real sign-out, which this test must not run.
  Pages::setSortieProvisoire([&](QWidget*) { sorti = true; });
  QTest::mouseClick(sortie, Qt::LeftButton);
  EXPECT_TRUE(sorti);
  // The handler set above is shared by the process and holds a reference to the local sorti, so it
  // must be replaced before this function returns.
  Pages::setSortieProvisoire([](QWidget* p) { deconnexionEcran::deconnecter(p); });
}
}  // namespace

namespace {
TEST_F(CapturesEcrans, OnboardingGardeSaHauteurJusquALaDernierePage) {
  for (const QSize taille : {QSize(800, 600), QSize(1366, 768), QSize(1920, 1080)}) {
    OnboardingScreen o;
    o.resize(taille);
    o.show();
    epuiserEvenements();
    auto* vue = o.findChild<QWidget*>(QStringLiteral("onboarding_vue"));
    const int hauteur = vue->height();
    // Starting at 1 gives one press fewer than there are pages: with four pages, three presses
    // reach index 3. They are sent without waiting for the slides in between.
    for (int i = 1; i < o.nombrePages(); ++i) QTest::keyClick(&o, Qt::Key_Right);
    // A height read during a slide could be a passing value, so the comparison waits until the
    // animations have stopped.
    ASSERT_TRUE(attendreQue([&] { return animationsArretees(&o); }));  // the slides
    EXPECT_EQ(o.pageCourante(), o.nombrePages() - 1);
    EXPECT_EQ(vue->height(), hauteur) << taille.width();
  }
}
}  // namespace

namespace {
TEST_F(CapturesEcrans, ConnexionBasculeEnSombreSansSeReconstruire) {
  theme::appliquer(false);
  Navigateur nav;
  nav.resize(1366, 768);
  nav.show();
  QWidget* page = nav.push(QStringLiteral("LoginPageWindows"));
  epuiserEvenements();
  auto* carte = page->findChild<QFrame*>(QStringLiteral("carteLogin"));
  ASSERT_NE(carte, nullptr);
  // Twelve pixels in from the left edge, at half height, the point is meant to fall on the card's
  // bare surface. It is computed once and used for both themes, so the card must also stay where
  // it was.
  const QPoint coin = carte->mapTo(&nav, QPoint(12, carte->height() / 2));
  EXPECT_EQ(nav.grab().toImage().pixelColor(coin), theme::couleurs(false).surface);
  theme::appliquer(true);
  epuiserEvenements();
  EXPECT_EQ(nav.courant(), page);  // the same page, restyled in place
  EXPECT_EQ(nav.grab().toImage().pixelColor(coin), theme::couleurs(true).surface);
  capturerTelQuel(&nav, QStringLiteral("app_connexion_bascule_sombre"), 30);
}
}  // namespace

namespace {
TEST(ThemeFeuille, ListeDeroulanteEntreeChoisieLisible) {
  for (bool sombre : {false, true}) {
    SCOPED_TRACE(sombre);
    theme::appliquer(sombre);
    QWidget fenetre;
    auto* col = new QVBoxLayout(&fenetre);
    auto* liste = new QComboBox(&fenetre);
    liste->addItems({QStringLiteral("USD"), QStringLiteral("CDF"), QStringLiteral("EUR")});
    col->addWidget(liste);
    fenetre.resize(300, 200);
    fenetre.show();
    liste->showPopup();
    epuiserEvenements();
    auto* vue = liste->view();
    // Row 0 is the entry the list starts on. Choosing row 1 shows that the highlight follows the
    // current index instead of staying on the initial choice.
    const QModelIndex choisie = vue->model()->index(1, 0);
    vue->setCurrentIndex(choisie);
    epuiserEvenements();
    const QImage im = vue->viewport()->grab().toImage();
    const QRect r = vue->visualRect(choisie);
    // Three pixels from the row's left edge the background is read before the text begins. Row 2,
    // which is not chosen, must keep the plain surface colour.
    EXPECT_EQ(im.pixelColor(r.left() + 3, r.center().y()), theme::couleurs(sombre).selection);
    const QModelIndex autre = vue->model()->index(2, 0);
    EXPECT_EQ(im.pixelColor(vue->visualRect(autre).left() + 3, vue->visualRect(autre).center().y()),
              theme::couleurs(sombre).surface);
    // The open list lives in a popup window of its own, so that window is captured and not
    // fenetre.
    capturerTelQuel(vue->window(),
                    QStringLiteral("app_") + (sombre ? QStringLiteral("liste_deroulante_sombre")
                                                     : QStringLiteral("liste_deroulante_clair")),
                    30);
    liste->hidePopup();
  }
  theme::appliquer(false);
}
}  // namespace
