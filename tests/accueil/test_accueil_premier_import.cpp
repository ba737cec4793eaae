/*
 * Opens the home screen against a test server while a branch's import fills the local database,
 * and checks that the figures follow. The fixture deposits rows on the server, sets the device's
 * preferences and registers the home page. The tests then show that page in a navigator, run the
 * import through the shared sync engine, and poll until the cards read the expected amounts. The
 * engine, the entry steps and the page registry are process-wide, so the teardown puts them back
 * for whatever test comes next.
 */
#include <QDialog>

#include "accueil/carte_chiffre.h"
#include "accueil/dashboard.h"
#include "accueil/dashboard_entry_hook.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/reglages_entreprise.h"
#include "core/signal_stock.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "sync/dashboard_import_service.h"
#include "ui/navigateur.h"

namespace {

// A second device of a firm that already sells: its first sign-in opens the home on an empty
// database, and the branch's products and categories arrive while it is shown.
class PremierImportAccueil : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A fatal failure in the base SetUp ends that function alone; without this test the lines
    // below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    ouvrirBasePrete();
    AutoSyncService::instance().reinitialiser();
    // The six entry steps become empty functions, so opening the home runs none of their work. The
    // category invitation is not among them and still appears on an empty database.
    DashboardEntryHook::setEtapes(
        {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, [](QPointer<QWidget>) {}});
    Pages::enregistrer(QStringLiteral("Dashboard"), [](const QVariantMap&) { return new Dashboard; });
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Awa Lunda", "nomsuccursale=Goma Centre", "role=Admin",
                       "secteur=VENTE EN GROS ET DETAIL", "voir_rapport_vente=oui", "devise=FC",
                       "internet_only=non"});
    // These two products make the 2 000 FC that both tests expect after the import, and the two
    // categories below make the count of 2. Changing a quantity or a price here changes those
    // expectations.
    import_essai::deposer(serveurEssai(), QStringLiteral("produits"),
                          {produit("111", "Riz", 10, 100), produit("222", "Huile", 5, 200)});
    import_essai::deposer(serveurEssai(), QStringLiteral("categories"),
                          {{{"categorie", "Vivres"}, {"idm", "M1"}, {"status", "0"}, {"id", 7}},
                           {{"categorie", "Boissons"}, {"idm", "M1"}, {"status", "0"}, {"id", 8}}});
  }
  void TearDown() override {
    auto& moteur = AutoSyncService::instance();
    // The import must be over before the resets: one still running would keep working while its
    // state and the base fixture are taken down under it.
    EXPECT_TRUE(attendreQue([&] { return !moteur.importEnCours(); }, 60000));
    moteur.masquerBadgeImport();
    moteur._retirerBandeauImport();
    moteur.setImportProgress(std::nullopt);
    moteur.reinitialiser();
    DashboardEntryHook::setEtapes({});
    Pages::retirer(QStringLiteral("Dashboard"));
    TestServeurEssai::TearDown();
  }
  // The purchase price is derived as half the selling price: 100 gives 50.
  static QJsonObject produit(const char* barcode, const char* nom, double qte, double pv) {
    return {{"barcode", barcode},  {"produit", nom}, {"qte", qte},  {"pv", pv},       {"pa", pv / 2},
            {"nature", "Produit"}, {"devise", "FC"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}};
  }
  // A card is found by the title the user reads. A missing card gives a marker text, which matches
  // no expected figure and shows plainly in the failure message.
  static QString chiffre(Dashboard* d, const QString& titre) {
    for (auto* c : d->findChildren<CarteChiffre*>())
      if (c->carte().titre == titre) return c->carte().chiffre;
    return QStringLiteral("<pas de carte>");
  }
  // The dialog can exist while hidden, so finding it is not enough; no dialog at all also counts
  // as closed.
  static bool inviteOuverte(QWidget* fenetre) {
    auto* i = fenetre->findChild<QDialog*>(QStringLiteral("DialogueCategories"));
    return i && i->isVisible();
  }
};

TEST_F(PremierImportAccueil, LesChiffresSuiventLImportQuiArriveEtL_InviteSeRetire) {
  Navigateur nav;
  nav.resize(1000, 700);
  nav.show();
  auto* d = qobject_cast<Dashboard*>(nav.push(QStringLiteral("Dashboard")));
  // Waits for both effects of the empty database at once: the figures are loaded and the
  // invitation is on screen.
  ASSERT_TRUE(attendreQue([&] { return !d->chiffresEnAttente() && inviteOuverte(&nav); }));
  EXPECT_EQ(chiffre(d, QStringLiteral("Produits")), QStringLiteral("0,00\u00a0FC"));
  EXPECT_EQ(chiffre(d, QStringLiteral("Catégories")), QStringLiteral("0"));

  ASSERT_TRUE(attendre(AutoSyncService::instance().lancerImportInitial()));
  // Produits is read below without a wait of its own, so its new value must be there by the time
  // the categories show 2. The expected text uses a narrow no-break space between thousands and a
  // no-break space before the currency.
  ASSERT_TRUE(attendreQue([&] { return chiffre(d, QStringLiteral("Catégories")) == QStringLiteral("2"); }));
  EXPECT_EQ(chiffre(d, QStringLiteral("Produits")),
            QStringLiteral("2\u202F000,00\u00a0FC"));  // 10 x 100 + 5 x 200
  EXPECT_TRUE(attendreQue([&] { return !inviteOuverte(&nav); }));
  EXPECT_EQ(nav.courant(), d);

  // A product another device added, brought in later by the background pull.
  DatabaseService::instance().execute(
      QStringLiteral("INSERT INTO produits (barcode, produit, qte, pv, devise, nature, idm, id_suc, status, "
                     "etat) VALUES ('333', 'Sucre', 4, 250, 'FC', 'Produit', 'M1', 'S1', '0', 'ok')"));
  // The row above went in by plain SQL, so the signal is raised by hand to make the home read
  // again: 2 000 + 4 x 250 = 3 000.
  SignalStock::instance().lever();
  EXPECT_TRUE(attendreQue(
      [&] { return chiffre(d, QStringLiteral("Produits")) == QStringLiteral("3\u202F000,00\u00a0FC"); }));

  // Another device moved the firm to dollars, brought in by the pull: the empty figures follow.
  QString titreVide;
  // Keeps the title of the last card found at zero. Such an amount has no row to give it a
  // currency and takes the firm's, whereas Produits has rows in FC. The assertion after the loop
  // stops the test if no card was at zero.
  for (auto* c : d->findChildren<CarteChiffre*>())
    if (c->carte().chiffre == QStringLiteral("0,00\u00a0FC")) titreVide = c->carte().titre;
  ASSERT_FALSE(titreVide.isEmpty());
  // The currency is given in lower case on purpose of the check below, which expects it in
  // capitals.
  ReglagesEntreprise::appliquer(PreferencesStore::instance(),
                                {{QStringLiteral("devise"), QStringLiteral("usd")}});
  EXPECT_TRUE(attendreQue([&] { return chiffre(d, titreVide) == QStringLiteral("0,00\u00a0USD"); }))
      << titreVide.toStdString();
}

// An Admin moves the device to a second branch from the home: the branch is offered its own import,
// which brings that branch's rows beside the first one's, and the new home shows that branch alone.
TEST_F(PremierImportAccueil, UneSecondeSuccursaleChoisieEstImporteeEtMontreeSeule) {
  auto& moteur = AutoSyncService::instance();
  // The first branch is imported before the home opens, so its figures are in place from the
  // start.
  ASSERT_TRUE(attendre(moteur.lancerImportInitial()));
  // Deposited after the first import and under S2, so this row can reach the device through the
  // second import alone.
  import_essai::deposer(serveurEssai(), QStringLiteral("produits"), {produit("444", "Ciment", 3, 1000)},
                        QStringLiteral("M1"), QStringLiteral("S2"));
  Navigateur nav;
  nav.resize(1000, 700);
  nav.show();
  auto* d = qobject_cast<Dashboard*>(nav.push(QStringLiteral("Dashboard")));
  ASSERT_TRUE(attendreQue([&] { return !d->chiffresEnAttente(); }));
  EXPECT_EQ(chiffre(d, QStringLiteral("Produits")), QStringLiteral("2\u202F000,00\u00a0FC"));

  // The switch replaces the home. From here on d serves as an address to compare with and is not
  // read through again.
  attendre(d->_applySuccursaleView(QStringLiteral("S2"), QStringLiteral("Bukavu"),
                                   QStringLiteral("VENTE EN GROS ET DETAIL")));
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("idsuc")), QStringLiteral("S2"));
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("nomsuccursale")), QStringLiteral("Bukavu"));
  ASSERT_TRUE(attendreQue([&] { return moteur.badgeImport(); }));  // the new branch has nothing yet
  Dashboard* s2 = nullptr;
  // Pages change over several turns of the event loop, so the current page is fetched again at
  // each try, until it is another home with its figures loaded.
  ASSERT_TRUE(attendreQue([&] {
    s2 = qobject_cast<Dashboard*>(nav.courant());
    return s2 && s2 != d && !s2->chiffresEnAttente();
  }));
  // The first branch's products are still in the database; zero here proves that the new home
  // filters on its own branch.
  EXPECT_EQ(chiffre(s2, QStringLiteral("Produits")), QStringLiteral("0,00\u00a0FC"));

  ASSERT_TRUE(attendre(moteur.lancerImportInitial()));
  ASSERT_TRUE(attendreQue(
      [&] { return chiffre(s2, QStringLiteral("Produits")) == QStringLiteral("3\u202F000,00\u00a0FC"); }));
  // The key holds both firm and branch, so the mark left by importing one branch does not stand
  // for another.
  EXPECT_TRUE(PreferencesStore::instance().valeur(QStringLiteral("import_suc_M1|S2")).toBool());
  // The sort by branch is what makes index 0 mean S1 and index 1 mean S2 below.
  const Rows parBranche = DatabaseService::instance().rawQuery(QStringLiteral(
      "SELECT id_suc, COUNT(*) AS n FROM produits WHERE idm = 'M1' GROUP BY id_suc ORDER BY id_suc"));
  ASSERT_EQ(parBranche.size(), 2);
  EXPECT_EQ(parBranche[0].value(QStringLiteral("n")).toInt(), 2);  // the first branch's rows stay
  EXPECT_EQ(parBranche[1].value(QStringLiteral("n")).toInt(), 1);
}

}  // namespace
