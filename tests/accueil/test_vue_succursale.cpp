/*
 * Checks the choice of a branch from the home: loading the list locally or from the test server,
 * the sheet that returns a choice or nothing, and the effect on the page and the preferences. The
 * fixture gives the two sources different firms, M1 locally and 41 on the server, so a list read
 * from the wrong one shows at once. Choosing all branches changes only the view of the open
 * Dashboard, while choosing one stores it in the preferences and replaces the home. The helpers
 * find the visible sheet, read its lines and click one by rank, turning the event loop while they
 * wait.
 */
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include "accueil/dashboard.h"
#include "accueil/dashboard_entry_hook.h"
#include "accueil/vue_succursale.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/choix_succursale.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// A missing key reads as "<absent>", so it cannot pass for a key stored with an empty text.
QString prefVue(const char* cle) {
  return PreferencesStore::instance()
      .getString(QString::fromLatin1(cle))
      .value_or(QStringLiteral("<absent>"));
}

// Flattens each branch to "id|nom|detail", so one comparison checks content and order together.
// The detail depends on the loader: "3|bukavu|ID: 3" from succursales::charger, "3|bukavu|HOTEL"
// from _loadSuccursalesList.
QStringList nomsDe(const QList<LigneSuccursale>& l) {
  QStringList n;
  for (const auto& s : l) n << s.id + QStringLiteral("|") + s.nom + QStringLiteral("|") + s.detail;
  return n;
}

// The sheet shown now (closed ones wait for their deferred deletion).
QDialog* feuilleOuverte(QWidget* fenetre) {
  QDialog* d = nullptr;
  // If no sheet shows up before the wait runs out, d stays null, which is why callers assert on
  // the result before they use it.
  attendreQue([&] {
    for (auto* f : fenetre->findChildren<QDialog*>(QStringLiteral("feuilleSuccursales")))
      if (f->isVisible()) d = f;
    return d != nullptr;
  });
  return d;
}

// The lines of the open sheet: "name|tick" each, the divider left out.
QStringList lignesFeuille(QDialog* d) {
  QStringList l;
  auto* liste = d->findChild<QListWidget*>(QStringLiteral("listeSuccursales"));
  for (int i = 0; i < liste->count(); ++i) {
    QWidget* w = liste->itemWidget(liste->item(i));
    auto* nom = w ? w->findChild<QLabel*>(QStringLiteral("nom")) : nullptr;
    // An item without a widget, or whose widget has no "nom" label, is taken for the divider.
    if (!nom) continue;
    l << nom->text() + (w->findChild<QLabel*>(QStringLiteral("coche")) ? QStringLiteral("|✓") : QString());
  }
  return l;
}

// Here ligne counts enabled items from 0, so the divider takes no rank. In a sheet listing "Toutes
// les succursales", "Beni", "bukavu" and "Goma Centre", rank 2 is "bukavu" wherever the divider
// stands.
void choisirLigne(QDialog* d, int ligne) {
  auto* liste = d->findChild<QListWidget*>(QStringLiteral("listeSuccursales"));
  int vue = -1;
  for (int i = 0; i < liste->count(); ++i) {
    if (!(liste->item(i)->flags() & Qt::ItemIsEnabled)) continue;
    if (++vue == ligne) {
      // The click goes to the viewport because visualItemRect() gives its rectangle in viewport
      // coordinates.
      QTest::mouseClick(liste->viewport(), Qt::LeftButton, {},
                        liste->visualItemRect(liste->item(i)).center());
      return;
    }
  }
  ADD_FAILURE() << "no line " << ligne;
}

// Both pointers must stay valid until the task ends. The flag is needed beside the optional
// because an empty optional is a real answer, the sheet closed without a choice, and would
// otherwise look like no answer yet.
QCoro::Task<> recevoirChoix(QCoro::Task<std::optional<SuccursaleChoisie>> tache,
                            std::optional<SuccursaleChoisie>* choix, bool* fini) {
  *choix = co_await std::move(tache);
  *fini = true;
}

// The window with the sheet drawn over it where it stands.
void capturerVue(QWidget* w, QDialog* feuille, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  QPixmap image = w->grab();
  // The sheet's position is on the screen, so the window's own origin is taken off: a sheet at
  // (350, 200) over a window whose origin is (100, 50) is drawn at (250, 150).
  QPainter(&image).drawPixmap(feuille->geometry().topLeft() - w->mapToGlobal(QPoint(0, 0)), feuille->grab());
  image.save(dossier + QStringLiteral("/accueil_") + nom +
             (theme::estSombre() ? QStringLiteral("_sombre") : QStringLiteral("_clair")) +
             QStringLiteral(".png"));
}

class VueSuccursale : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // All six steps do nothing, so a Dashboard opened by a test shows no start-up prompt over the
    // sheet.
    DashboardEntryHook::setEtapes(
        {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, [](QPointer<QWidget>) {}});
    Pages::enregistrer(QStringLiteral("Dashboard"), [](const QVariantMap&) { return new Dashboard; });
    // A bare widget is enough for the hotel home: the tests only read its objectName to learn
    // which home the sector opened.
    Pages::enregistrer(QStringLiteral("HotelDashboard"), [](const QVariantMap&) {
      auto* w = new QWidget;
      w->setObjectName(QStringLiteral("HotelDashboard"));
      return w;
    });
    reglerPreferences({"idm=M1", "idsuc=2", "nomsuccursale=Goma Centre", "role=Admin", "secteur=BOUTIQUE"});
    // M1 gets three branches, inserted out of order and with "bukavu" in lower case, so that each
    // loader's sorting rule shows. Goma Centre has an empty sector, and "Ailleurs" belongs to M2,
    // so it must not appear in M1's lists.
    attendre(DatabaseService::instance().database())
        ->execute(QStringLiteral(
            "INSERT INTO categories (categorie, idm, status) VALUES ('Boissons', 'M1', '0');"
            "INSERT INTO succursal (id_suc, nom_succursal, secteur, idm) VALUES ('3', 'bukavu', 'HOTEL', "
            "'M1'), "
            "('2', 'Goma Centre', '', 'M1'), ('1', 'Beni', 'BOUTIQUE', 'M1'), ('9', 'Ailleurs', '', 'M2')"));
    // Firm 41 has branches 7 and 5, inserted in that order and expected back as 5 then 7; branch 6
    // belongs to firm 42 and must be filtered out. The sector stands on the firm, not on its
    // branches.
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.execute(QStringLiteral(
          "INSERT INTO entreprises (idm, entreprise, secteur) VALUES (41, 'Awa SARL', 'PHARMACIE');"
          "INSERT INTO succursales (idsuc, idm, nomsuccursale) VALUES (7, 41, 'Kindu'), "
          "(5, 41, 'Bunia'), (6, 42, 'Autre')"));
    });
  }
  void TearDown() override {
    DashboardEntryHook::setEtapes({});
    Pages::retirer(QStringLiteral("Dashboard"));
    Pages::retirer(QStringLiteral("HotelDashboard"));
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
};

TEST_F(VueSuccursale, ChargementDuSelecteurDeSuccursale) {
  DatabaseService* db = &DatabaseService::instance();
  // Local: the firm's rows ordered by name whatever the case.
  EXPECT_EQ(nomsDe(attendre(succursales::charger(db, QStringLiteral("M1"), false))),
            (QStringList{"1|Beni|ID: 1", "3|bukavu|ID: 3", "2|Goma Centre|ID: 2"}));
  // Online only: the older key names are read too.
  EXPECT_EQ(nomsDe(attendre(succursales::charger(db, QStringLiteral("41"), true))),
            (QStringList{"5|Bunia|ID: 5", "7|Kindu|ID: 7"}));
  // The first row has an id_suc and no name, so it becomes "Sans nom"; the second gives its id as
  // "id" and its name as "succursal".
  ComportementEssai sansNom;
  sansNom.statut = 200;
  sansNom.corps = R"({"status":"success","data":[{"id_suc":4},{"id":8,"succursal":"Uvira"}]})";
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_liste_succursale.php"), sansNom);
  EXPECT_EQ(nomsDe(attendre(succursales::charger(db, QStringLiteral("41"), true))),
            (QStringList{"4|Sans nom|ID: 4", "8|Uvira|ID: 8"}));
  // A 500 with unreadable text and a 200 that carries an error status must both end as an empty
  // list.
  for (const QByteArray& corps : {QByteArray("oups"), QByteArray(R"({"status":"error","message":"non"})")}) {
    ComportementEssai k;
    k.statut = corps == "oups" ? 500 : 200;
    k.corps = corps;
    serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_liste_succursale.php"), k);
    EXPECT_TRUE(attendre(succursales::charger(db, QStringLiteral("41"), true)).isEmpty())
        << corps.toStdString();
  }
}

TEST_F(VueSuccursale, SelecteurRendLeChoixOuRien) {
  QWidget ecran;
  ecran.resize(800, 600);
  ecran.show();
  struct Cas {
    int ligne;  // -1: Escape
    std::optional<SuccursaleChoisie> attendu;
  };
  // "Toutes les succursales" is a choice with an empty id, not the absence of one; nullopt is kept
  // for Escape.
  const Cas cas[] = {{0, SuccursaleChoisie{QString(), QStringLiteral("Toutes les succursales")}},
                     {2, SuccursaleChoisie{QStringLiteral("3"), QStringLiteral("bukavu")}},
                     {-1, std::nullopt}};
  for (const Cas& c : cas) {
    // Starts from a value that no branch has, so the Escape case passes only if the task really
    // wrote nullopt.
    std::optional<SuccursaleChoisie> choix{SuccursaleChoisie{QStringLiteral("?"), {}}};
    bool fini = false;
    // The task is held here unfinished while the test works the sheet; awaiting it at this point
    // would wait for a choice nobody has made.
    auto suite = recevoirChoix(
        montrerChoixSuccursale(&ecran, &DatabaseService::instance(), QStringLiteral("M1"), false), &choix,
        &fini);
    QDialog* d = feuilleOuverte(&ecran);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Choisir une succursale"));
    EXPECT_EQ(lignesFeuille(d), (QStringList{"Toutes les succursales", "Beni", "bukavu", "Goma Centre"}));
    if (c.ligne < 0)
      QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    else
      choisirLigne(d, c.ligne);
    ASSERT_TRUE(attendreQue([&] { return fini; })) << c.ligne;
    ASSERT_EQ(choix.has_value(), c.attendu.has_value()) << c.ligne;
    if (choix) {
      EXPECT_EQ(choix->id, c.attendu->id);
      EXPECT_EQ(choix->nom, c.attendu->nom);
    }
  }
  // A screen no longer shown gets no sheet.
  ecran.hide();
  // Can be awaited directly, since without a sheet there is no answer to wait for.
  EXPECT_FALSE(
      attendre(montrerChoixSuccursale(&ecran, &DatabaseService::instance(), QStringLiteral("M1"), false)));
}

TEST_F(VueSuccursale, ListeDeL_AccueilLocaleEtEnLigne) {
  DatabaseService* db = &DatabaseService::instance();
  const struct {
    const char* idm;
    const char* enLigne;
    QStringList attendu;
  } cas[] = {
      // Sorted by name as stored: capitals first.
      {"M1", "non", {"1|Beni|BOUTIQUE", "2|Goma Centre|", "3|bukavu|HOTEL"}},
      {"", "non", {}},
      {"41", "oui", {"5|Bunia|PHARMACIE", "7|Kindu|PHARMACIE"}},
      {"", "oui", {}},
  };
  // The detail is the sector here. Online, both branches of firm 41 show the firm's PHARMACIE;
  // locally each row shows its own, and Goma Centre's empty one leaves "2|Goma Centre|". An empty
  // firm id gives an empty list from either source.
  for (const auto& c : cas) {
    EXPECT_EQ(nomsDe(attendre(
                  _loadSuccursalesList(db, QString::fromLatin1(c.idm), QString::fromLatin1(c.enLigne)))),
              c.attendu)
        << c.idm;
  }
  // A row without a sector keeps its place in the list with an empty detail, hence the closing bar
  // in "12|Butembo|".
  ComportementEssai parId;
  parId.statut = 200;
  parId.corps = R"({"status":"success","data":[{"id":12,"nom_succursal":"Butembo"}]})";
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_succursal.php"), parId);
  EXPECT_EQ(nomsDe(attendre(_loadSuccursalesList(db, QStringLiteral("41"), QStringLiteral("oui")))),
            QStringList{"12|Butembo|"});
  ComportementEssai illisible;
  illisible.statut = 200;
  illisible.corps = "<html>panne</html>";
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_succursal.php"), illisible);
  // Created just before the call so that it counts only that call's log lines: an unreadable
  // answer gives an empty list and exactly one line.
  CaptureJournal journal;
  EXPECT_TRUE(attendre(_loadSuccursalesList(db, QStringLiteral("41"), QStringLiteral("oui"))).isEmpty());
  EXPECT_EQ(journal.compte(QStringLiteral("_loadSuccursalesList: ")), 1);
}

TEST_F(VueSuccursale, ToutesLesSuccursalesChangeSeulementLaVue) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    nav.resize(900, 640);
    nav.show();
    auto* d = qobject_cast<Dashboard*>(nav.push(QStringLiteral("Dashboard")));
    // Lets the page finish its first figures, so that this loading is over before the view
    // changes.
    ASSERT_TRUE(attendreQue([&] { return !d->chiffresEnAttente(); }));
    d->findChild<QToolButton*>(QStringLiteral("choixSuccursale"))->click();
    QDialog* f = feuilleOuverte(&nav);
    ASSERT_NE(f, nullptr);
    // No choice yet: the tick is on the device's branch.
    EXPECT_EQ(lignesFeuille(f), (QStringList{"Toutes les succursales", "Beni", "Goma Centre|✓", "bukavu"}));
    epuiserEvenements();
    capturerVue(&nav, f, QStringLiteral("feuille_succursales"));
    choisirLigne(f, 0);
    // An empty id in the view stands for all the branches.
    ASSERT_TRUE(attendreQue([&] { return d->vueIdSuc() == QString(); }));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("nomSuccursale"))->toolTip(),
              QStringLiteral("Toutes les succursales"));
    // The page is the same object and the three preferences keep the device's branch: the choice
    // lives only in the Dashboard's view.
    EXPECT_EQ(nav.courant(), d);
    EXPECT_EQ(prefVue("idsuc"), QStringLiteral("2"));
    EXPECT_EQ(prefVue("nomsuccursale"), QStringLiteral("Goma Centre"));
    EXPECT_EQ(prefVue("secteur"), QStringLiteral("BOUTIQUE"));
    // Opened again, the sheet must tick the current view and no longer the device's branch.
    d->findChild<QToolButton*>(QStringLiteral("choixSuccursale"))->click();
    f = feuilleOuverte(&nav);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lignesFeuille(f).first(), QStringLiteral("Toutes les succursales|✓"));
    // Closes the sheet and lets its pending events run while nav still exists, since both go at
    // the end of the pass.
    f->reject();
    epuiserEvenements();
  }
}

TEST_F(VueSuccursale, ChoisirUneSuccursaleRouvreL_Accueil) {
  // Ranks follow this sheet's order, capitals first: 0 is "Toutes les succursales", 1 Beni, 2 Goma
  // Centre, 3 bukavu. In the sheet that montrerChoixSuccursale builds from the database, case is
  // ignored and bukavu is 2.
  const struct {
    int ligne;
    const char* idsuc;
    const char* nom;
    const char* secteur;
    const char* ecran;
  } cas[] = {
      {2, "2", "Goma Centre", "BOUTIQUE", "Dashboard"},  // own branch, empty sector kept
      {3, "3", "bukavu", "HOTEL", "HotelDashboard"},
  };
  for (const auto& c : cas) {
    // Each case starts from BOUTIQUE: Goma Centre, with its empty sector, must leave it alone,
    // while bukavu must overwrite it with HOTEL.
    PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("BOUTIQUE"));
    Navigateur nav;
    nav.resize(900, 640);
    nav.show();
    auto* d = qobject_cast<Dashboard*>(nav.push(QStringLiteral("Dashboard")));
    QPointer<Dashboard> ancien(d);
    d->findChild<QToolButton*>(QStringLiteral("choixSuccursale"))->click();
    QDialog* f = feuilleOuverte(&nav);
    ASSERT_NE(f, nullptr);
    choisirLigne(f, c.ligne);
    // Comparing names is not enough: after choosing Goma Centre, the old and the new page are both
    // "Dashboard", and only the different pointer shows that the home was opened again.
    ASSERT_TRUE(attendreQue([&] {
      return nav.courant() && nav.courant()->objectName() == QString::fromLatin1(c.ecran) &&
             nav.courant() != ancien;
    })) << c.nom;
    // A depth of 1 shows that the new home took the old one's place, so going back cannot return
    // to the former branch.
    EXPECT_EQ(nav.profondeur(), 1);
    EXPECT_EQ(prefVue("idsuc"), QString::fromLatin1(c.idsuc));
    EXPECT_EQ(prefVue("nomsuccursale"), QString::fromLatin1(c.nom));
    EXPECT_EQ(prefVue("secteur"), QString::fromLatin1(c.secteur));
  }
}

TEST_F(VueSuccursale, SansIdmOuSansRoleAdmin) {
  // Without a firm there are no branches to list, yet the sheet must still open with its general
  // line.
  PreferencesStore::instance().remove(QStringLiteral("idm"));
  Navigateur nav;
  nav.resize(900, 640);
  nav.show();
  auto* d = qobject_cast<Dashboard*>(nav.push(QStringLiteral("Dashboard")));
  d->findChild<QToolButton*>(QStringLiteral("choixSuccursale"))->click();
  QDialog* f = feuilleOuverte(&nav);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(lignesFeuille(f), QStringList{"Toutes les succursales"});
  f->reject();
  epuiserEvenements();

  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  // The role changed after the first Dashboard was opened, so a new one is built to take it into
  // account.
  auto* u = qobject_cast<Dashboard*>(nav.replace(QStringLiteral("Dashboard")));
  epuiserEvenements();
  EXPECT_FALSE(u->findChild<QToolButton*>(QStringLiteral("choixSuccursale"))->isVisible());
  auto* titre = u->findChild<QLabel*>(QStringLiteral("nomSuccursale"));
  // The branch name is tried as well as the button: hiding the button would not be enough if a
  // click on the title still opened the sheet.
  QTest::mouseClick(titre, Qt::LeftButton);
  epuiserEvenements();
  // The sheet rejected above may still await its deletion, so the check is that none is visible,
  // not that none exists.
  for (auto* f : nav.findChildren<QDialog*>(QStringLiteral("feuilleSuccursales")))
    EXPECT_FALSE(f->isVisible());
}

}  // namespace
