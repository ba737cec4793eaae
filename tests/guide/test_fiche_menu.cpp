/*
 * Checks the help sheet, the described menu entries, the manual links and the web view by building
 * the real widgets and reading them back through object names, text, properties and rendered
 * pixels. The tests share one fixture, which supplies a parent window, closes leftover dialogs and
 * puts the theme back to light. The theme is global state, so a test that switches it affects
 * whatever is drawn afterwards. Some tests also save pictures of what they show, and do so only
 * when an environment variable names a folder.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "documents/moteur_web.h"
#include "guide/fiche_aide.h"
#include "guide/liens_meruva.h"
#include "guide/menu_decrit.h"
#include "guide/vue_web.h"
#include "guide_fixture.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// Collects the headings by object name, in the order findChildren meets them, so callers check the
// sequence of the sections as well as their wording.
QStringList sectionsFiche(QDialog* d) {
  QStringList l;
  for (QLabel* t : d->findChildren<QLabel*>(QStringLiteral("sectionFiche"))) l << t->text();
  return l;
}

// Pixels of the image within `ecart` of the colour, on each channel.
int pixelsProches(const QImage& image, const QColor& c, int ecart) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      // Both ends are included: with `ecart` 0 only the exact colour counts, and with 24 a red of
      // 0x0B (11) accepts 0 to 35. Alpha is not compared.
      if (std::abs(p.red() - c.red()) <= ecart && std::abs(p.green() - c.green()) <= ecart &&
          std::abs(p.blue() - c.blue()) <= ecart)
        ++n;
    }
  return n;
}

// Does nothing unless MERUVA_CAPTURES is set, so no expectation may depend on it. `ou` is the top
// left corner of `dessus` inside the picture of `fond`.
void capturerGuide(QWidget* fond, const QString& nom, QWidget* dessus = nullptr, QPoint ou = {}) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  QPixmap image = fond->grab();
  // A dialog is a window of its own and is not part of the grab of `fond`, so it is drawn on top
  // by hand, over a dark veil that imitates a modal background.
  if (dessus) {
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(0, 0, 0, 90));
    p.drawPixmap(ou, dessus->grab());
  }
  // The theme suffix keeps the two passes of a light and dark loop from overwriting each other.
  image.save(dossier + QLatin1Char('/') + nom + (theme::estSombre() ? "_sombre.png" : "_clair.png"));
}

}  // namespace

// Gives each test a fresh, visible window to act as parent of the dialogs. A test may leave its
// dialogs open, because TearDown rejects the visible ones.
class FicheEtMenu : public TestGuide {
 protected:
  void SetUp() override {
    TestGuide::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be tested
    // here before going on.
    if (HasFatalFailure()) return;
    fenetre.resize(900, 700);
    fenetre.show();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    epuiserEvenements();
    // Without this the next test could start dark, and BleuDuThemeSombre expects the light blue in
    // its very first line.
    theme::appliquer(false);
    TestGuide::TearDown();
  }
  QWidget fenetre;
};

TEST_F(FicheEtMenu, SectionsDeLaFiche) {
  FicheAide complete{QStringLiteral("Entrée de stock"),
                     QStringLiteral("Recevoir une livraison."),
                     QStringLiteral("Un carton arrive.\n\nVous le comptez, puis vous validez."),
                     {QStringLiteral("Cherchez l'article."), QStringLiteral("Saisissez la quantité."),
                      QStringLiteral("Validez.")},
                     {PointAide{QStringLiteral("Lots"), QStringLiteral("Un lot par date d'expiration.")}},
                     QStringLiteral("  Vers l'historique des mouvements.  ")};
  QDialog* d = afficherCommentCaMarche(&fenetre, complete);
  epuiserEvenements();
  EXPECT_EQ(sectionsFiche(d),
            (QStringList{"À QUOI ÇA SERT", "CAS PRATIQUE", "COMMENT FAIRE", "À SAVOIR", "OÙ ÇA VOUS MÈNE"}));
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("titreFicheAide"))->text(),
            QStringLiteral("Entrée de stock"));
  // The blank line in the text separates paragraphs: "Un carton arrive." and the sentence after it
  // give two labels.
  EXPECT_EQ(d->findChildren<QLabel*>(QStringLiteral("paragrapheCas")).size(), 2);
  // Row names count from 1 while the list counts from 0, so etapeFiche_1 is compared with
  // commentFaire.at(0).
  for (int i = 1; i <= 3; ++i) {
    QWidget* ligne = d->findChild<QWidget*>(QStringLiteral("etapeFiche_%1").arg(i));
    ASSERT_TRUE(ligne) << i;
    EXPECT_EQ(ligne->findChildren<QLabel*>().value(0)->accessibleName(), complete.commentFaire.at(i - 1));
  }
  // Text from the screen stays text: markup is shown, not run.
  FicheAide balises = complete;
  balises.aQuoiCaSert = QStringLiteral("<b>gras</b> & <i>x</i>");
  QDialog* b = afficherCommentCaMarche(&fenetre, balises);
  epuiserEvenements();
  bool vu = false;
  // The accessible name holds the raw string and serves to find the label, while its text must
  // hold the escaped form. `vu` also stays false when no label matches, so a missing label fails
  // the test too.
  for (QLabel* l : b->findChildren<QLabel*>())
    if (l->accessibleName() == balises.aQuoiCaSert) vu = l->text().contains(QStringLiteral("&lt;b&gt;"));
  EXPECT_TRUE(vu);
  b->reject();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QDialog* c = afficherCommentCaMarche(&fenetre, complete);
    epuiserEvenements();
    capturerGuide(&fenetre, QStringLiteral("guide_fiche_aide"), c, QPoint(70, 175));
    // Closes this sheet before the next pass opens another one under the other theme.
    c->findChild<QPushButton*>(QStringLiteral("compris"))->click();
    epuiserEvenements();
  }
  theme::appliquer(false);

  // Empty parts are left out; "Comment faire" stays, without rows.
  FicheAide courte{
      QStringLiteral("Catégories"), QStringLiteral("Classer."), QStringLiteral("Un exemple."), {}, {},
      QStringLiteral(" \n\t ")};
  // The last field holds only a space, a newline and a tab, and must count as empty: its heading
  // disappears just like that of the empty list of points.
  QDialog* e = afficherCommentCaMarche(&fenetre, courte);
  epuiserEvenements();
  EXPECT_EQ(sectionsFiche(e), (QStringList{"À QUOI ÇA SERT", "CAS PRATIQUE", "COMMENT FAIRE"}));
  EXPECT_FALSE(e->findChild<QWidget*>(QStringLiteral("etapeFiche_1")));
  EXPECT_EQ(e->findChildren<QLabel*>(QStringLiteral("paragrapheCas")).size(), 1);

  // "J'ai compris" closes it.
  QPointer<QDialog> garde(e);
  e->findChild<QPushButton*>(QStringLiteral("compris"))->click();
  // Deferred deletions normally wait for the event loop, so they are forced here. The check then
  // accepts either outcome: the dialog is destroyed and `garde` is null, or it still exists but is
  // hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(garde && garde->isVisible());
}

TEST_F(FicheEtMenu, BleuDuThemeSombre) {
  EXPECT_EQ(bleuMeruva(), QColor(0x00, 0x20, 0x60));
  theme::appliquer(true);
  EXPECT_EQ(bleuMeruva(), QColor(0x8A, 0xB4, 0xF8));
  QDialog* d = afficherCommentCaMarche(&fenetre, FicheAide{QStringLiteral("T"),
                                                           QStringLiteral("A"),
                                                           QStringLiteral("B"),
                                                           {QStringLiteral("Un"), QStringLiteral("Deux")},
                                                           {},
                                                           {}});
  epuiserEvenements();
  QWidget* disque = d->findChild<QWidget*>(QStringLiteral("disqueEtape"));
  ASSERT_TRUE(disque);
  const QImage image = disque->grab().toImage();
  // The flat fill of the disc must match exactly, hence tolerance 0. The digit has smoothed edges,
  // so the next check allows 24 per channel and asks for only a few pixels.
  EXPECT_GT(pixelsProches(image, QColor(0x8A, 0xB4, 0xF8), 0), 100);
  EXPECT_GT(pixelsProches(image, QColor(0x0B, 0x1B, 0x33), 24), 4);
  // Rules out a white digit, which belongs to the light theme, on the pale disc of the dark one.
  EXPECT_EQ(pixelsProches(image, QColor(Qt::white), 40), 0);
  auto* entete = d->findChild<QLabel*>(QStringLiteral("enteteFiche"));
  EXPECT_TRUE(entete->styleSheet().contains(QStringLiteral("#8ab4f8")));
  // In the light theme the numbers are white on the brand blue.
  d->reject();
  theme::appliquer(false);
  d = afficherCommentCaMarche(&fenetre,
                              FicheAide{QStringLiteral("T"), {}, {}, {QStringLiteral("Un")}, {}, {}});
  epuiserEvenements();
  const QImage clair = d->findChild<QWidget*>(QStringLiteral("disqueEtape"))->grab().toImage();
  EXPECT_GT(pixelsProches(clair, QColor(0x00, 0x20, 0x60), 0), 100);
  EXPECT_GT(pixelsProches(clair, QColor(Qt::white), 24), 4);

  QMenu menu;
  QAction* a = itemCommentCaMarche(&menu);
  EXPECT_EQ(a->text(), QStringLiteral("Comment ça marche"));
  EXPECT_EQ(a->data().toString(), QStringLiteral("comment_ca_marche"));
  // The action was created under the light theme and its icon is requested after the switch, so
  // the icon must follow the current theme. A colour fixed at creation would fail here.
  theme::appliquer(true);
  EXPECT_GT(pixelsProches(a->icon().pixmap(19, 19).toImage(), QColor(0x8A, 0xB4, 0xF8), 30), 5);
}

TEST_F(FicheEtMenu, EntreesDecrites) {
  QMenu menu;
  menu.setObjectName(QStringLiteral("menuEssai"));
  // A description made only of spaces counts as none: the row gets no description label and keeps
  // a height of 48.
  QAction* vide = itemMenuDecrit(&menu, QStringLiteral("   "), QStringLiteral("⎋"),
                                 QStringLiteral("Déconnexion"), QStringLiteral("Déconnexion"));
  QAction* longue = itemMenuDecrit(
      &menu,
      QStringLiteral("Une description bien trop longue pour tenir sur deux lignes d'une entrée de menu, "
                     "qui continue encore et encore, puis encore un peu, et ne s'arrête toujours pas là."),
      QStringLiteral("✪"), QStringLiteral("Longue"), QStringLiteral("Longue"),
      {QColor(0xE4, 0x32, 0x2B), {}});
  QWidget* ligneVide = menu.findChild<QWidget*>(QStringLiteral("ligne_Déconnexion"));
  EXPECT_FALSE(ligneVide->findChild<QLabel*>(QStringLiteral("description")));
  EXPECT_EQ(ligneVide->height(), 48);
  EXPECT_EQ(vide->data().toString(), QStringLiteral("Déconnexion"));
  QWidget* ligneLongue = menu.findChild<QWidget*>(QStringLiteral("ligne_Longue"));
  auto* d = ligneLongue->findChild<QLabel*>(QStringLiteral("description"));
  ASSERT_TRUE(d);
  // Text too long for the row is cut and ends with an ellipsis, and the label may not grow beyond
  // three line spacings.
  EXPECT_TRUE(d->text().endsWith(QStringLiteral("…")));
  EXPECT_EQ(d->contentsMargins().left(), 33);
  EXPECT_LE(d->maximumHeight(), QFontMetrics(d->font()).lineSpacing() * 3);
  // The first colour of the pair given to the entry replaces the default on the icon. The other
  // entry passes no colours and gets the brand blue.
  EXPECT_EQ(
      ligneLongue->findChild<QLabel*>(QStringLiteral("iconeEntree"))->property("couleurIcone").toString(),
      QStringLiteral("#e4322b"));
  EXPECT_EQ(ligneVide->findChild<QLabel*>(QStringLiteral("iconeEntree"))->property("couleurIcone").toString(),
            QStringLiteral("#002060"));
  EXPECT_EQ(longue->text(), QStringLiteral("Longue"));
  theme::appliquer(true);
  EXPECT_EQ(couleurIconeMenu(), QColor(0x9E, 0x9E, 0x9E));
  EXPECT_EQ(couleurDescriptionMenu(), QColor(0xBD, 0xBD, 0xBD));
  theme::appliquer(false);
  EXPECT_EQ(couleurDescriptionMenu(), QColor(0x75, 0x75, 0x75));
}

TEST_F(FicheEtMenu, EntreesCommunesEtBasculeDuTheme) {
  theme::appliquer(true);
  int bascules = 0;
  // Each turn starts from the theme the previous one left and builds a new menu, since the label
  // depends on the theme at creation. Turn 0 is dark and offers "mode clair", turn 1 is light and
  // offers "mode sombre".
  for (int tour = 0; tour < 2; ++tour) {
    QMenu menu;
    const QList<QAction*> communes = itemsCommunsDashboard(&menu);
    QStringList valeurs;
    for (QAction* a : communes) valeurs << a->data().toString();
    EXPECT_EQ(valeurs, (QStringList{"BasculerTheme", "BoutiqueVorsa", "ManuelSecteur", "DemandeAssistance",
                                    "NotreEquipe"}));
    const bool sombre = theme::estSombre();
    EXPECT_EQ(communes[0]->text(),
              sombre ? QStringLiteral("Passer en mode clair") : QStringLiteral("Passer en mode sombre"));
    EXPECT_EQ(communes[3]->text(), QStringLiteral("Contacter l'assistance"));
    menu.resize(menu.sizeHint());
    capturerGuide(&menu, QStringLiteral("guide_menu_communs"));
    // The handler of a dashboard does nothing for this value: the entry switches once by itself.
    QObject::connect(&menu, &QMenu::triggered, &menu, [&](QAction* a) {
      if (a->data().toString() != QLatin1String("BasculerTheme")) ADD_FAILURE();
    });
    communes[0]->trigger();
    ++bascules;
    // Read straight after trigger(), so the switch has to happen during the call. A second switch
    // would bring back the value of `sombre` and fail.
    EXPECT_EQ(theme::estSombre(), !sombre);
  }
  EXPECT_TRUE(theme::estSombre());  // dark, light, dark again
  EXPECT_EQ(bascules, 2);
}

TEST_F(FicheEtMenu, ManuelAvecSecteurOuPreference) {
  QStringList secteurs;
  // Stands in for the manual page: it records the sector it receives and returns an empty widget.
  // It refers to the local `secteurs`, so it must be withdrawn before the test ends.
  Pages::enregistrer(QStringLiteral("GuideMeruva"), [&](const QVariantMap& a) {
    secteurs << a.value(QStringLiteral("secteur")).toString();
    return new QWidget;
  });
  Navigateur nav;
  nav.push(new QWidget);
  nav.show();
  QWidget* ecran = nav.courant();
  LiensMeruva::ouvrirManuel(ecran, QStringLiteral("HOTEL"));
  nav.back();
  // A sector made only of spaces falls back to the stored preference, here PHARMACIE. Once the
  // preference is removed, the page receives an empty string.
  PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("PHARMACIE"));
  LiensMeruva::ouvrirManuel(ecran, QStringLiteral("   "));
  nav.back();
  PreferencesStore::instance().remove(QStringLiteral("secteur"));
  LiensMeruva::ouvrirManuel(ecran);
  nav.back();
  EXPECT_EQ(secteurs, (QStringList{"HOTEL", "PHARMACIE", ""}));
  // The screen that asked is gone: nothing opens.
  QPointer<QWidget> disparu = new QWidget;
  delete disparu.data();
  LiensMeruva::ouvrirManuel(disparu.data(), QStringLiteral("HOTEL"));
  LiensMeruva::ouvrir(nullptr);
  EXPECT_EQ(secteurs.size(), 3);
  // Each opening was followed by back(), so only the first page remains, and the two calls without
  // a screen added nothing.
  EXPECT_EQ(nav.profondeur(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Pages::retirer(QStringLiteral("GuideMeruva"));
}

TEST_F(FicheEtMenu, VueWebProgressionEtErreur) {
  if (!MoteurWeb::disponible()) GTEST_SKIP() << "construit sans moteur web";
  QWidget cadre;
  cadre.resize(800, 600);
  auto* l = new QVBoxLayout(&cadre);
  auto* vue = new _VueWeb(aide().adresse() + QStringLiteral("/boutique/?site=meruva-appli"), &cadre);
  l->addWidget(vue);
  cadre.show();
  // Checked before any event is processed: the bar is already visible, and indeterminate because
  // no progress has arrived yet.
  EXPECT_TRUE(vue->barreVisible());
  EXPECT_TRUE(vue->barreIndeterminee());
  ASSERT_TRUE(attendreQue([&] { return vue->progression() >= 1; }, 30000));
  // Waited for separately, because the bar may disappear a little after progress reaches 1.
  ASSERT_TRUE(attendreQue([&] { return !vue->barreVisible(); }));
  EXPECT_FALSE(vue->barreVisible());
  EXPECT_FALSE(vue->erreur());
  capturerGuide(&cadre, QStringLiteral("guide_vue_web"));

  // A loopback port where nothing is expected to listen, so the load fails without needing an
  // outside network.
  vue->moteur()->charger(QUrl(QStringLiteral("http://127.0.0.1:9/ferme")));
  ASSERT_TRUE(attendreQue([&] { return vue->erreur(); }, 30000));
  EXPECT_FALSE(vue->barreVisible());
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    capturerGuide(&cadre, QStringLiteral("guide_vue_web_erreur"));
  }
  // The click must clear the error and bring back the indeterminate bar at once, as on a first
  // load, before the wait below lets the page progress.
  cadre.findChild<QPushButton*>(QStringLiteral("reessayerPage"))->click();
  EXPECT_FALSE(vue->erreur());
  EXPECT_TRUE(vue->barreVisible());
  EXPECT_TRUE(vue->barreIndeterminee());
  ASSERT_TRUE(attendreQue([&] { return vue->progression() >= 1; }, 30000));
  EXPECT_FALSE(vue->erreur());
}
