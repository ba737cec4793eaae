/*
 * Exercises the branch switcher from a home page: who sees it, what a choice changes, and where
 * its list comes from. The fixture signs in an administrator through the preferences and replaces
 * the switcher's shared hooks with counters. A test puts its preferences and branches in place
 * first, then calls accueil(), which builds the widget and waits for its load to end. The
 * assertions then read the widget, the preferences and the counters.
 */
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include "captures_succursales.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_succursales.h"
#include "serveur_essai/serveur_essai.h"
#include "succursales/succursale_switcher.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"

namespace {

class Switcher : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"role=Admin", "idm=M1", "idsuc=1", "nomsuccursale=Centre", "secteur=PHARMACIE"});
    // The hooks are shared by every switcher and outlast the test. The new ones capture this
    // fixture, so TearDown has to put the former ones back before it is destroyed.
    ancien = SuccursaleSwitcher::crochets();
    SuccursaleSwitcher::crochets() = {[this] { ++evaluations; }, [this] { ++kicks; }};
  }
  void TearDown() override {
    SuccursaleSwitcher::crochets() = ancien;
    TestServeurEssai::TearDown();
  }
  void succursale(const QString& id, const QString& nom, const QString& secteur) {
    DatabaseService::instance().insert(
        "succursal", {{"id_suc", id}, {"nom_succursal", nom}, {"secteur", secteur}, {"idm", "M1"}});
  }
  // A home page holding the switcher in its bar.
  SuccursaleSwitcher* accueil() {
    nav.resize(800, 600);
    nav.show();
    auto* page = new QWidget;
    auto* s = new SuccursaleSwitcher(
        [this](const QString& id, const QString& nom) { changes << id + "|" + nom; }, page);
    nav.push(page);
    // EXPECT, since a gtest ASSERT cannot stand in a function that returns a value: after a
    // timeout the caller still gets the widget.
    EXPECT_TRUE(attendreQue([&] { return s->charge(); }));
    return s;
  }
  Navigateur nav;
  SuccursaleSwitcher::Crochets ancien;
  int evaluations = 0;
  int kicks = 0;
  QStringList changes;
};

TEST_F(Switcher, MontreAUnAdminDeDeuxSuccursalesOuPlus) {
  succursale("1", "Centre", "PHARMACIE");
  struct Cas {
    const char* role;
    bool deuxieme;
    bool visible;
  };
  // The cases build on one another: branch 2 arrives with the second and stays for the third. The
  // first hides for want of a second branch, the second because of the role.
  for (const Cas& c : {Cas{"Admin", false, false}, Cas{"User", true, false}, Cas{"Admin", true, true}}) {
    SCOPED_TRACE(std::string(c.role) + (c.deuxieme ? " 2" : " 1"));
    PreferencesStore::instance().setString("role", c.role);
    // Keeps the third case from inserting branch 2 again.
    if (c.deuxieme &&
        DatabaseService::instance().rawQuery("SELECT 1 FROM succursal WHERE id_suc = '2'").isEmpty())
      succursale("2", "Gare", "");
    auto* s = accueil();
    EXPECT_EQ(s->isVisibleTo(nav.courant()), c.visible);
    // A hidden switcher must also take no room in the bar: QSize::isEmpty() holds once the width
    // or the height is 0.
    EXPECT_EQ(s->size().isEmpty(), !c.visible);
  }
}

TEST_F(Switcher, UnChoixEcritLesPreferencesEvalueRelanceEtRevientALAccueil) {
  succursale("1", "Centre", "PHARMACIE");
  succursale("2", "Gare", "");
  auto* s = accueil();
  ASSERT_TRUE(s->isVisible());
  s->findChild<QToolButton*>("boutonChangerSuccursale")->click();
  QDialog* feuille = nullptr;
  // The lambda assigns as it tests, so the sheet found by the wait is the one used below.
  ASSERT_TRUE(attendreQue([&] { return (feuille = nav.window()->findChild<QDialog*>("feuilleSwitcher")); }));
  auto* liste = feuille->findChild<QListWidget*>("listeSwitcher");
  ASSERT_EQ(liste->count(), 2);
  // The current branch carries the check mark; a branch without sector has no second line.
  EXPECT_NE(liste->itemWidget(liste->item(0))->findChild<QLabel*>("coche"), nullptr);
  EXPECT_EQ(liste->itemWidget(liste->item(1))->findChild<QLabel*>("secteur"), nullptr);
  epuiserEvenements();
  capturerSuccursales("switcher_feuille", feuille);

  // The signal is emitted directly, with no mouse event; row 1 is branch 2, "Gare".
  Q_EMIT liste->itemClicked(liste->item(1));
  ASSERT_TRUE(attendreQue([&] { return nav.courant()->objectName() == "Dashboard"; }));
  const auto& p = PreferencesStore::instance();
  EXPECT_EQ(p.texte("idsuc"), "2");
  EXPECT_EQ(p.texte("nomsuccursale"), "Gare");
  EXPECT_EQ(p.texte("secteur"), "PHARMACIE");  // an empty sector leaves the former one
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(kicks, 1);
  EXPECT_EQ(changes, QStringList{"2|Gare"});
}

TEST_F(Switcher, EnLigneSeulementLaListeVientDuServeur) {
  // No local branch is inserted here, so both lines can only come from the server, under the same
  // firm "9".
  PreferencesStore::instance().setString("internet_only", "oui");
  PreferencesStore::instance().setString("idm", "9");
  const qint64 a = succursalesEssai::ajouter(serveurEssai(), "9", "Agence A", "HOTEL");
  succursalesEssai::ajouter(serveurEssai(), "9", "Agence B", "");
  auto* s = accueil();
  ASSERT_EQ(s->succursales().size(), 2);
  EXPECT_EQ(s->succursales().first().value("id_suc").toString(), QString::number(a));
  EXPECT_EQ(s->succursales().first().value("secteur").toString(), "HOTEL");
  EXPECT_TRUE(s->isVisible());

  // A refusal hides it.
  serveurEssai().setComportement("/meruva/mob/api_succursal.php", {.statut = 500, .corps = "x"});
  // accueil() builds a second switcher and waits on charge(), so a load must end on a refusal too.
  EXPECT_FALSE(accueil()->isVisibleTo(nav.courant()));
}

}  // namespace
