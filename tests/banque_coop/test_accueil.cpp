/*
 * Checks the bank's home screen: the figures of the day, the menu by role, the reload after a
 * branch change, the resending of waiting deposits, the logo and the sign-in that leads there. A
 * test sets its rows and preferences before the screen is built, waits for `chargements` to move,
 * then reads the labels by object name. The counter is what tells one load from the next, so a
 * reload is awaited as the value 2. The clock is fixed to the day that the seeded operations carry
 * by default.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "accueil/dashboard.h"
#include "auth/connexion_service.h"
#include "banque_coop_support.h"
#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "secteurs/banque_coop/dashboard_coopec_screen.h"
#include "secteurs/banque_coop/depot_coopec.h"
#include "secteurs/banque_coop/envoi_coopec.h"
#include "secteurs/banque_coop/membres_coopec_screen.h"
#include "secteurs/banque_coop/produit_coopec_screen.h"
#include "secteurs/banque_coop/raccordement_banque_coop.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"
#include "succursales/succursale_switcher.h"
#include "support/etapes_accueil.h"
#include "ui/barre_message.h"

namespace accueilTest {

namespace {
// Must stay on the same day as the default `date` of `ajouterOperation`, or the home would show no
// operation.
const QDateTime kMoment(QDate(2026, 9, 14), QTime(11, 0));

// The civility is a QVariant so that a null one can be stored, which differs from an empty text.
void ajouterMembre(const QVariant& civilite, const QString& idsuc = "S1", int supprime = 0) {
  DatabaseService::instance().insert("membres", Row{{"nom", "N"},
                                                    {"civilite", civilite},
                                                    {"idm", "M1"},
                                                    {"idsuc", idsuc},
                                                    {"delete_status", supprime}});
}

void ajouterOperation(const QString& devise, const QString& operation, double montant,
                      const QString& date = "2026-09-14", const QString& idsuc = "S1", int supprime = 0) {
  DatabaseService::instance().insert("operationsCoopec", Row{{"devise", devise},
                                                             {"operation", operation},
                                                             {"montant", montant},
                                                             {"idm", "M1"},
                                                             {"idsuc", idsuc},
                                                             {"date_operation", date},
                                                             {"delete_status", supprime}});
}

// Gives one "USD=130.00" per currency, in the order the row widgets are found; sort the list
// before comparing it when that order does not matter.
QStringList lignesDevises(QWidget* accueil) {
  QStringList l;
  for (QWidget* w : accueil->findChildren<QWidget*>("ligneDevise"))
    l << w->findChild<QLabel*>("devise")->text() + "=" + w->findChild<QLabel*>("somme")->text();
  return l;
}
}  // namespace

class AccueilCoopec : public TestBanqueCoop {
 protected:
  void SetUp() override {
    TestBanqueCoop::SetUp();
    raccorderBanqueCoop();
    horloge::fixer(kMoment);
    PreferencesStore::instance().setString("email", "caisse@banque.cd");
    PreferencesStore::instance().setString("entreprise", "Banque du Kasaï");
    // The base fixture has put a member in; the counts here must start from zero.
    DatabaseService::instance().execute("DELETE FROM membres");
    DatabaseService::instance().execute("DELETE FROM operationsCoopec");
    // The hooks outlive the fixture, so TearDown sets them back to an empty value.
    SuccursaleSwitcher::crochets() = {[] {}, [] {}};
  }
  void TearDown() override {
    SuccursaleSwitcher::crochets() = {};
    TestBanqueCoop::TearDown();
  }
  // Waits for the first load, whatever its outcome: one that ends in an error counts too, which is
  // why the retry after a missing session is awaited as the second. The result of the wait is not
  // asserted, so a home that never loads shows up in the label checks of the caller.
  DashboardCoopecScreen* ouvrir() {
    auto* a = new DashboardCoopecScreen;
    nav()->push(a);
    attendreQue([a] { return a->chargements() > 0; });
    return a;
  }
};

// "M", "Mr" and "Mr." count as men in any case; deposits and withdrawals of a currency add up, the
// deleted, other branch, other day and other kinds of operations stay out.
TEST_F(AccueilCoopec, ChiffresDuJour) {
  // "M", "Mr.", " mr " and "m" make the four men. The other three, the null civility among them,
  // count as women, so men and women add up to the total of 7.
  for (const QVariant& c : {QVariant("M"), QVariant("Mr."), QVariant(" mr "), QVariant("m"), QVariant("Mme"),
                            QVariant("Mlle"), QVariant()})
    ajouterMembre(c);
  ajouterMembre("M", "S1", 1);
  ajouterMembre("M", "S2");
  // The withdrawal is added and not taken off: 100 + 30 shows as 130.00.
  ajouterOperation("USD", "depot", 100);
  ajouterOperation("USD", "retrait", 30);
  // Three decimals show that the sum is rounded to two for display: 2500.01.
  ajouterOperation("FC", "depot", 2500.005);
  // Each row of 999 breaks one condition alone: deleted, branch, day, then kind. If one slipped
  // in, the dollars would read 1129.00, so the total also tells that a filter is gone.
  ajouterOperation("USD", "depot", 999, "2026-09-14", "S1", 1);
  ajouterOperation("USD", "depot", 999, "2026-09-14", "S2");
  ajouterOperation("USD", "depot", 999, "2026-09-13");
  ajouterOperation("USD", "frais", 999);
  // The loader is checked apart from the screen first, so a wrong label below points to the
  // display and not to the query.
  const auto c = DashboardCoopecScreen::loadDashboardData("2026-09-14");
  EXPECT_EQ(c.totalMembres, 7);
  EXPECT_EQ(c.hommes, 4);
  EXPECT_EQ(c.femmes, 3);

  DashboardCoopecScreen* a = ouvrir();
  EXPECT_EQ(a->findChild<QLabel*>("nomEntreprise")->text(), "Banque du Kasaï");
  EXPECT_EQ(a->findChild<QLabel*>("totalMembres")->text(), "7");
  EXPECT_EQ(a->findChild<QLabel*>("hommes")->text(), "Hommes: 4");
  EXPECT_EQ(a->findChild<QLabel*>("femmes")->text(), "Femmes: 3");
  EXPECT_EQ(a->findChild<QLabel*>("titreOperations")->text(), "Opérations du 2026-09-14");
  QStringList l = lignesDevises(a);
  l.sort();
  EXPECT_EQ(l, (QStringList{"FC=2500.01", "USD=130.00"}));
  EXPECT_FALSE(a->findChild<QLabel*>("aucuneOperation")->isVisible());
  capturerDeuxThemes(a, "accueil");

  // The day stays the one of the opening.
  horloge::fixer(kMoment.addDays(1));
  a->refresh();
  ASSERT_TRUE(attendreQue([a] { return a->chargements() == 2; }));
  EXPECT_EQ(a->dateJour(), "2026-09-14");
  // No operation is dated the 15th, so two lines show that the reload still queries the day of the
  // opening, beyond keeping its label.
  EXPECT_EQ(lignesDevises(a).size(), 2);
  // The members card opens the register over the home.
  QTest::mouseClick(a->findChild<QWidget*>("carteMembres"), Qt::LeftButton);
  EXPECT_NE(qobject_cast<MembresCoopecScreen*>(nav()->courant()), nullptr);
}

TEST_F(AccueilCoopec, AucuneOperationEtSessionManquante) {
  // An empty email is enough for the load to stop with the session error, though the other
  // preferences are in place.
  PreferencesStore::instance().setString("email", "");
  DashboardCoopecScreen* a = ouvrir();
  EXPECT_EQ(a->findChild<QLabel*>("erreurAccueil")->text(),
            "Erreur: Exception: Informations de session manquantes");
  EXPECT_TRUE(a->findChild<QPushButton*>("reessayer")->isVisible());
  capturerDeuxThemes(a, "accueil_erreur");
  PreferencesStore::instance().setString("email", "caisse@banque.cd");
  // The retry reads the preferences again, so the restored email lets the same screen load without
  // being reopened.
  QTest::mouseClick(a->findChild<QPushButton*>("reessayer"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([a] { return a->chargements() == 2; }));
  // SetUp has emptied both tables: the notice takes the place of the currency lines, and the
  // member count reads 0, not blank.
  EXPECT_TRUE(a->findChild<QLabel*>("aucuneOperation")->isVisible());
  EXPECT_EQ(a->findChild<QLabel*>("aucuneOperation")->text(), "Aucune opération aujourd'hui");
  EXPECT_EQ(a->findChild<QLabel*>("totalMembres")->text(), "0");
}

// The administrators' entries follow the role in any case; the credit products have their entry.
TEST_F(AccueilCoopec, MenuSelonLeRole) {
  const QStringList admin = DashboardCoopecScreen::clesMenu("ADMIN");
  for (const char* c : {"Succursales", "Travailleurs", "Transactions Mobile Money"}) {
    EXPECT_TRUE(admin.contains(c)) << c;
    EXPECT_FALSE(DashboardCoopecScreen::clesMenu("User").contains(c)) << c;
  }
  // `indexOf` gives -1 for an absent entry; with both absent the sides would be -1 and 0, so the
  // check does not pass on a menu that lacks the two products.
  EXPECT_EQ(admin.indexOf("Produit Crédit"), admin.indexOf("Produit Epargne") + 1);
  EXPECT_EQ(admin.last(), "Déconnexion");

  PreferencesStore::instance().setString("role", "User");
  DashboardCoopecScreen* a = ouvrir();
  QMenu* m = a->ouvrirMenu();
  QStringList vues;
  // Only the actions that carry a key are compared; those without data are passed over.
  for (QAction* act : m->actions())
    if (!act->data().toString().isEmpty()) vues << act->data().toString();
  EXPECT_EQ(vues, DashboardCoopecScreen::clesMenu("User"));
  m->close();
  // The role is read at each opening of the menu: the same screen, with no reload, now lists the
  // administrators' entries.
  PreferencesStore::instance().setString("role", "ADMIN");
  m = a->ouvrirMenu();
  vues.clear();
  for (QAction* act : m->actions())
    if (!act->data().toString().isEmpty()) vues << act->data().toString();
  EXPECT_EQ(vues, admin);
  m->close();
  epuiserEvenements();
  // A theme switch closes a popup: each theme gets its own opening.
  if (const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES"); !dossier.isEmpty()) {
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      // The popup may be destroyed while events are handled, so it is held by a QPointer and
      // tested before each use.
      QPointer<QMenu> ouvert = a->ouvrirMenu();
      epuiserEvenements();
      if (ouvert)
        ouvert->grab().save(dossier + "/banque_coop_accueil_menu" + (sombre ? "_sombre" : "_clair") + ".png");
      if (ouvert) ouvert->close();
      epuiserEvenements();
    }
    theme::appliquer(false);
  }

  // A product screen replaces the home; its back arrow lands on a fresh one.
  const int profondeur = nav()->profondeur();
  attendre(a->onMenu("Produit Crédit"));
  auto* credit = qobject_cast<ProduitCreditCoopecScreen*>(nav()->courant());
  ASSERT_NE(credit, nullptr);
  EXPECT_EQ(nav()->profondeur(), profondeur);
  QTest::mouseClick(credit->findChild<QToolButton*>("retour"), Qt::LeftButton);
  attendreQue([&] { return qobject_cast<DashboardCoopecScreen*>(nav()->courant()); });
  // The first home was replaced when the product screen opened, so `a` must not be used from here
  // on; the test goes on with the screen now current.
  auto* neuf = qobject_cast<DashboardCoopecScreen*>(nav()->courant());
  ASSERT_NE(neuf, nullptr);
  attendre(neuf->onMenu("Produit Epargne"));
  EXPECT_NE(qobject_cast<ProduitEpargneCoopecScreen*>(nav()->courant()), nullptr);
  EXPECT_EQ(nav()->profondeur(), profondeur);
}

TEST_F(AccueilCoopec, RechargeApresUnChangementDeSuccursale) {
  ajouterMembre("M");
  // The branches have different totals, one member in S1 and two in S2, so the figure itself shows
  // which branch was loaded.
  ajouterMembre("Mme", "S2");
  ajouterMembre("Mr.", "S2");
  // Not shown: the switcher would rebuild the whole home.
  auto a = std::make_unique<DashboardCoopecScreen>();
  ASSERT_TRUE(attendreQue([&] { return a->chargements() == 1; }));
  EXPECT_EQ(a->findChild<QLabel*>("totalMembres")->text(), "1");
  // Hands the switcher the chosen branch as a row, without going through its list; the home must
  // then reload by itself.
  a->findChild<SuccursaleSwitcher*>()->_appliquer(Row{{"id_suc", "S2"}, {"nom_succursal", "Gombe"}});
  ASSERT_TRUE(attendreQue([&] { return a->chargements() == 2; }));
  EXPECT_EQ(a->findChild<QLabel*>("totalMembres")->text(), "2");
  EXPECT_EQ(a->findChild<QLabel*>("hommes")->text(), "Hommes: 1");
}

// A deposit whose sends failed goes again when the home opens.
TEST_F(AccueilCoopec, EnvoisEnAttenteALOuverture) {
  // AccueilCoopec has cleared the members, so this one is put back; its `tmp` matches the
  // accounts, which were left in place.
  DatabaseService::instance().insert(
      "membres",
      Row{{"nom", "Mukendi"}, {"tmp", "345"}, {"idm", "M1"}, {"idsuc", "S1"}, {"delete_status", 0}});
  // Only the operations path answers 503. That is enough for the whole transaction to be kept in
  // the waiting list.
  serveurEssai().setComportement("/meruva/mob/sync_operations_coopec.php", {.statut = 503});
  const QString id = depotCoopec::enregistrer(membre(), compteDe("1001"), 40, horloge::maintenant()).idtrans;
  attendre(envoiCoopec::envoyerTransaction(nullptr, id));
  ASSERT_EQ(envoiCoopec::enAttente(), QStringList{id});
  serveurEssai().effacerComportements();
  // The failed sends are forgotten, so the counts below cover the resend alone: one request for
  // each of the two tables, though the deposit has two ledger lines.
  serveurEssai().oublierRequetes();
  ouvrir();
  ASSERT_TRUE(attendreQue([] { return envoiCoopec::enAttente().isEmpty(); }));
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_operations_coopec.php").size(), 1);
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_livre_compta.php").size(), 1);
}

// Adds to the home tests the page a successful sign-in moves to. The page list and the entry steps
// are global, so both are undone before the base TearDown runs.
class ConnexionBanque : public AccueilCoopec {
 protected:
  void SetUp() override {
    AccueilCoopec::SetUp();
    remplacerEtapesAccueil();
    // The name must be the one `reussite` passes to `replaceAll`.
    Pages::enregistrer("Dashboard", [](const QVariantMap&) { return new Dashboard; });
  }
  void TearDown() override {
    Pages::retirer("Dashboard");
    DashboardEntryHook::setEtapes({});
    AccueilCoopec::TearDown();
  }
};

// The stand-in keeps the firm's sector as the sign-in brings it, in capitals: the firm still lands on
// the bank's own home, not on the trading one.
TEST_F(ConnexionBanque, LeSecteurEnCapitalesOuvreLAccueilDeLaBanque) {
  // The account is written straight into the server's base; its email and password must match
  // those given to `connecterEtAttendre` below.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    UtilisateurEssai u;
    u.email = "agent@banque.cd";
    u.motDePasse = "Secret 1";
    u.entreprise = "Banque du Kasaï";
    u.secteur = "DorvelBank";
    utilisateurs_essai::creerUtilisateur(b, u);
  });
  // Bars and toasts go into one list, printed if the sector check fails, so that the reason for a
  // refused sign-in can be read in the test output.
  QStringList barres;
  RetoursConnexion r;
  r.chargement = [](bool) {};
  r.barre = [&barres](const QString& t, int) { barres << t; };
  r.toast = [&barres](const QString& t) { barres << t; };
  r.listesReference = [] {};
  r.son = [] {};
  // Clears the stack down to the entry page, which is why a depth of 1 is expected at the end.
  r.reussite = [this] { nav()->replaceAll("Dashboard"); };
  attendre(ConnexionService::connecterEtAttendre("agent@banque.cd", "Secret 1", VarianteLogin::Portrait, r));
  ASSERT_EQ(PreferencesStore::instance().texte("secteur"), "DORVELBANK") << barres.join(";").toStdString();
  // The entry page gives way to the bank's home after a delay, so the current screen is awaited.
  // The depth check then shows that the home took its place and was not pushed over it.
  ASSERT_TRUE(attendreQue([this] { return qobject_cast<DashboardCoopecScreen*>(nav()->courant()); }));
  EXPECT_EQ(nav()->profondeur(), 1);
}

TEST_F(AccueilCoopec, TelechargementDuLogo) {
  DashboardCoopecScreen* a = ouvrir();
  // The fixture sets no logo address, and the call must then say nothing. The last message may
  // come from an earlier step, so it is compared with itself and not with an empty text.
  const QString avant = BarreMessage::dernier();
  attendre(a->checkAndDownloadLogo());
  EXPECT_EQ(BarreMessage::dernier(), avant);

  PreferencesStore::instance().setString("logo", serveurEssai().adresse() + "/absent/logo.png");
  attendre(a->checkAndDownloadLogo());
  EXPECT_EQ(BarreMessage::dernier(), "Erreur: Échec du téléchargement: 404");

  const QString dossier = chemins::dossierDocuments("img");
  // An older logo with another extension must not stay beside the new one: the folder has to end
  // with a single file.
  QFile ancien(QDir(dossier).filePath("logo.png"));
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  ancien.write("ancien");
  // Closing writes the content out and releases the file, which some platforms refuse to delete
  // while it is open.
  ancien.close();
  repondrePng("ping.php");
  // The path ends in .php, so the extension can only come from the `f` value, and it is stored in
  // lower case: LOGO.JPEG gives logo.jpeg.
  PreferencesStore::instance().setString("logo",
                                         serveurEssai().adresse() + "/meruva/mob/ping.php?f=LOGO.JPEG");
  attendre(a->checkAndDownloadLogo());
  EXPECT_EQ(BarreMessage::dernier(), "Logo mis à jour avec succès");
  EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{"logo.jpeg"});
}

}  // namespace accueilTest
