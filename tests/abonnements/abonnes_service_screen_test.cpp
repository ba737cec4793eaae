/*
 * Drives the subscriber screen through its real widgets, then checks both what it shows and what
 * the local database holds. The fixture opens the database, signs in as M1/S1 and gives the screen
 * a Navigateur. Pages the screen opens can be replaced by blank ones that record their arguments.
 * Loads, dialogs and saves finish later, so the tests wait with attendreQue before reading a
 * result. Within a test the steps build on each other: rows and filters left by one are used by
 * the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "paiements/action_paiement_mobile.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "secteurs/abonnements/abonnes_service_screen.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// Gives null until the dialog is on screen, so it can be polled with attendreQue. The visibility
// test matters when the same dialog is opened twice: the first one may still exist after it was
// closed.
QDialog* dialogueAST(const QString& nom) {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) return d;
  return nullptr;
}

// Does nothing unless MERUVA_CAPTURES names a folder, so ordinary runs write no pictures. The name
// "liste" gives abonnements_registre_liste_clair.png and abonnements_registre_liste_sombre.png.
void capturerAST(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  for (const bool s : {false, true}) {
    theme::appliquer(s);
    pomper(80);
    w->grab().save(dossier + "/abonnements_registre_" + nom + (s ? "_sombre" : "_clair") + ".png");
  }
  // Back to the light theme, so the steps after a capture run under the same theme as without one.
  theme::appliquer(false);
}

// The fixed figures are relied on below: 2 services at 1500.5 make the monthly total of 3001.
// `etat` starts as "ok" so that a later "no" shows that an edit marked the row. idm and id_suc
// must match the preferences set in SetUp.
void abonneAST(const QString& iu, const QString& nom, const QString& categorie, const QString& zone,
               const QString& devise = QStringLiteral("USD"), const QString& status = QStringLiteral("0")) {
  DatabaseService::instance().insert("abonnes_service", {{"nom", nom},
                                                         {"categorie", categorie},
                                                         {"idm", "M1"},
                                                         {"id_suc", "S1"},
                                                         {"iu", iu},
                                                         {"zone", zone},
                                                         {"devise", devise},
                                                         {"nombre_prestation", 2},
                                                         {"cout_unit_prestation", 1500.5},
                                                         {"status", status},
                                                         {"etat", "ok"}});
}
}  // namespace

// Common ground of the tests below: it owns the navigator and keeps what the card designer was
// opened with.
class AbonnesServiceScreenTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("nom", "Awa");
    raccorderAbonnements();
    // A blank page stands for the card designer and records its arguments. It captures the
    // fixture, so it may be opened only while the test is alive.
    Pages::enregistrer("CarteAbonneScreen", [this](const QVariantMap& a) -> QWidget* {
      cartes << a;
      return new QWidget;
    });
    nav = std::make_unique<Navigateur>();
    nav->resize(900, 700);
    // A plain first page, so the screen under test is pushed on top of another one.
    nav->push(new QWidget);
    nav->show();
  }
  void TearDown() override {
    // Requests are left to finish and pending events are run before the navigator goes, so that a
    // late reply does not find its screen destroyed.
    attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
    nav.reset();
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
  // Returns once the first load is over, so a test must put its rows and preferences in place
  // before calling it. EXPECT is used because ASSERT cannot be used in a function that returns a
  // value.
  AbonnesServiceScreen* ouvrir() {
    nav->push(QStringLiteral("AbonnesServiceScreen"));
    auto* e = qobject_cast<AbonnesServiceScreen*>(nav->courant());
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // Keeps the order of the rows, so comparing with a list also checks the sorting.
  static QStringList noms(const Rows& r) {
    QStringList n;
    for (const Row& a : r) n << a.value("nom").toString();
    return n;
  }
  // Reads the local table directly, whatever the status, so a deleted subscriber is still found.
  // No match gives an empty Row.
  static Row ligne(const QString& nom) {
    return DatabaseService::instance()
        .rawQuery("SELECT * FROM abonnes_service WHERE nom = ?", {nom})
        .value(0);
  }
  // Fills the form's fields given by objectName and presses its button.
  static void remplir(QDialog* d, const QMap<QString, QString>& champs) {
    // Fields not named keep what they hold, so a refused form can be corrected and sent again. The
    // click runs the button's handler at once, but the save may end later: callers wait for its
    // effect.
    for (auto it = champs.begin(); it != champs.end(); ++it)
      d->findChild<QLineEdit*>(it.key())->setText(it.value());
    d->findChild<QPushButton*>("enregistrerAbonne")->click();
  }
  // One entry for each opening of the card designer, in order.
  QList<QVariantMap> cartes;
  std::unique_ptr<Navigateur> nav;
};

TEST_F(AbonnesServiceScreenTest, FormesParDefautDuFormulaire) {
  const QString pref = "devise";
  // Each case is stored currency, firm currency, expected result. The stored one comes first, then
  // the firm's, then USD; CDF shows as USD from either source, even when the firm uses FC.
  for (const auto& [stockee, firme, attendue] :
       {std::tuple{"", "", "USD"}, std::tuple{"", "FC", "FC"}, std::tuple{"", "CDF", "USD"},
        std::tuple{"CDF", "FC", "USD"}, std::tuple{"EURO", "FC", "EURO"}})
    EXPECT_EQ(AbonnesServiceScreen::deviseAffichee(stockee, firme), attendue) << stockee << "/" << firme;
  EXPECT_EQ(AbonnesServiceScreen::categorieAffichee("Client"), "Société");
  EXPECT_EQ(AbonnesServiceScreen::categorieAffichee("Mme"), "Mme");
  EXPECT_EQ(AbonnesServiceScreen::categorieAffichee(""), "Société");

  // No currency preference: the firm's currency is FC, and the new form proposes it.
  auto* e = ouvrir();
  EXPECT_EQ(e->contexte().devise, "FC");
  QDialog* d = e->_showAbonneForm();
  EXPECT_EQ(d->findChild<QComboBox*>("deviseAbonne")->currentText(), "FC");
  EXPECT_FALSE(d->findChild<QComboBox*>("zoneAbonne"));  // zones not managed
  d->reject();
}

// One long scenario on four subscribers. The order counts: Bob's password is set, then checked
// again after another edit, and awa is deleted last because earlier steps need her.
TEST_F(AbonnesServiceScreenTest, ZonesRechercheEtFormulaire) {
  // Set before the screen opens, together with the zone, since the chooser appears only when both
  // are there.
  PreferencesStore::instance().setString("gerer_par_zone", "oui");
  DatabaseService::instance().insert(
      "zones_abonnes", {{"nom", "Nord"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "ZN"}});
  // The old category and currency are there for the form check further down, where they show as
  // Société and USD.
  abonneAST("A1", "Zoé Mmeka", "Client", "ZN", "CDF");
  abonneAST("A2", "awa", "Mme", "ZN");
  abonneAST("A3", "Bob", "Mme", "ZDEL");  // his zone was deleted
  // Status 1 marks a deleted subscriber: he must be missing from the list, hence the count of 3.
  abonneAST("A4", "Mort", "Mme", "ZN", "USD", "1");
  // The one unpaid service of awa, from which her card's 10,00 USD comes.
  DatabaseService::instance().insert("prestation_abonnes", {{"iu_client", "A2"},
                                                            {"montant", 10},
                                                            {"devise", "USD"},
                                                            {"idm", "M1"},
                                                            {"id_suc", "S1"},
                                                            {"status", "0"},
                                                            {"status_paie", "pending"},
                                                            {"iu", "L1"}});
  auto* e = ouvrir();
  EXPECT_EQ(noms(e->tous()), (QStringList{"awa", "Bob", "Zoé Mmeka"}));  // by name, any case
  EXPECT_EQ(e->findChild<QLabel*>("nombreAbonnes")->text(), "3 enregistré·s");
  // Zones managed and one loaded: the chooser opens by itself.
  QDialog* choix = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (choix = dialogueAST("choixZone")) != nullptr; }));
  capturerAST(choix, "choix_zone");
  // Zone buttons are named after the zone's iu, not its name.
  choix->findChild<QPushButton*>("zone_ZN")->click();
  EXPECT_EQ(noms(e->affiches()), (QStringList{"awa", "Zoé Mmeka"}));
  EXPECT_EQ(e->findChild<QLabel*>("zoneChoisie")->text(), "Zone : Nord");
  // Search and zone combine; the category and the name both match, the phone is not searched.
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("  MME ");
  EXPECT_EQ(noms(e->affiches()), (QStringList{"awa", "Zoé Mmeka"}));
  // An empty value lifts the zone filter, and Bob comes back.
  e->setZoneChoisie({});
  EXPECT_EQ(noms(e->affiches()), (QStringList{"awa", "Bob", "Zoé Mmeka"}));
  // The search also matches the subscriber's iu, here in lower case, which the scan below refuses.
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("a2");
  EXPECT_EQ(noms(e->affiches()), (QStringList{"awa"}));
  // The card path: the code trimmed and case-sensitive; another zone warns and still records.
  e->setZoneChoisie("ZN");
  e->_scanPrestation(" a3 ");
  EXPECT_EQ(Avis::dernier(), "Aucun abonné ne correspond au code : a3");
  // Bob is in ZDEL while ZN is chosen, and his service is recorded all the same.
  e->_scanPrestation(" A3 ");
  ASSERT_TRUE(attendreQue([&] { return nav->courant() != e; }));
  EXPECT_EQ(nav->courant()->objectName(), "ImprimerPrestationAbonne");
  const Row scan = DatabaseService::instance()
                       .rawQuery("SELECT * FROM prestation_abonnes WHERE iu_client = ?", {"A3"})
                       .value(0);
  // A scan records one service at its unit cost, not the monthly 3001.
  EXPECT_DOUBLE_EQ(scan.value("montant").toDouble(), 1500.5);
  EXPECT_EQ(scan.value("observation"), "Prestation enregistrée par scan QR");
  nav->back();
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  e->setZoneChoisie({});
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("a2");
  // The card's figures.
  QWidget* carte = e->findChild<QWidget*>("abonne_A2");
  ASSERT_TRUE(carte);
  // 2 × 1500.5, with a narrow no-break space between the thousands; an ordinary space would not
  // match.
  EXPECT_EQ(carte->findChild<QLabel*>("totalMensuel")->text(), QStringLiteral("3\u202F001,00 USD"));
  EXPECT_EQ(carte->findChild<QLabel*>("totalFacture")->text(), "10,00 USD");
  e->findChild<QLineEdit*>("rechercheAbonnes")->clear();
  capturerAST(e, "liste");

  // Nobody matches: no cards to generate; otherwise the shown list goes to the card designer.
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("personne");
  EXPECT_TRUE(e->findChild<QLabel*>("aucunAbonne")->isVisibleTo(e));
  e->_genererCartes();
  EXPECT_EQ(Avis::dernier(), "Aucun abonné à imprimer.");
  EXPECT_TRUE(cartes.isEmpty());
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("mme");
  e->_genererCartes();
  ASSERT_EQ(cartes.size(), 1);
  // The first subscriber shown, awa, is passed alone, and the whole filtered list goes beside her.
  EXPECT_EQ(cartes[0].value("abonne").toMap().value("iu"), "A2");
  EXPECT_EQ(cartes[0].value("abonnes").toList().size(), 3);
  nav->back();
  e->findChild<QLineEdit*>("rechercheAbonnes")->clear();

  // Editing Bob: his deleted zone shows as none and, untouched, stays; Client and CDF are replaced.
  QDialog* d = e->_showAbonneForm(ligne("Bob"));
  // The zone is not among the zones loaded, so the form has nothing to select. The save must still
  // not overwrite the stored ZDEL with an empty value.
  EXPECT_EQ(d->findChild<QComboBox*>("zoneAbonne")->currentText(), "— Aucune zone —");
  remplir(d, {{"motDePasseAbonne", "1234"}});
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Modification effectuée."; }));
  EXPECT_EQ(ligne("Bob").value("zone"), "ZDEL");
  EXPECT_EQ(ligne("Bob").value("etat"), "no");
  // Kept to compare after the next edit, which leaves the password field empty.
  const QString hash = ligne("Bob").value("password").toString();
  EXPECT_NE(hash, "1234");
  EXPECT_TRUE(AbonnesService::verifierMotDePasse("1234", hash));
  d = e->_showAbonneForm(ligne("Zoé Mmeka"));
  EXPECT_EQ(d->findChild<QComboBox*>("categorieAbonne")->currentText(), "Société");
  EXPECT_EQ(d->findChild<QComboBox*>("deviseAbonne")->currentText(), "USD");
  d->reject();
  // An empty password field keeps the stored hash, never shows it.
  d = e->_showAbonneForm(ligne("Bob"));
  EXPECT_TRUE(d->findChild<QLineEdit*>("motDePasseAbonne")->text().isEmpty());
  remplir(d, {{"adresseAbonne", " Gombe "}});
  ASSERT_TRUE(attendreQue([&] { return ligne("Bob").value("adresse") == "Gombe"; }));
  EXPECT_EQ(ligne("Bob").value("password").toString(), hash);

  // New subscriber under Nord: proposed Nord; a name of spaces refused; a decimal comma read.
  e->setZoneChoisie("ZN");
  d = e->_showAbonneForm();
  EXPECT_EQ(d->findChild<QComboBox*>("zoneAbonne")->currentText(), "Nord");
  capturerAST(d, "formulaire");
  // A refusal leaves the dialog open, so the same `d` is filled again in the next steps.
  remplir(d, {{"nomAbonne", "   "}});
  EXPECT_EQ(Avis::dernier(), "Le nom est obligatoire.");
  EXPECT_TRUE(d->isVisible());
  // Text that is not a number must stop the save: the form stays open and no row is created.
  remplir(d, {{"nomAbonne", "Lumière"}, {"nombrePrestations", "dix"}});
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(ligne("Lumière").isEmpty());
  // 2,5 is read as 2.5, and 2.5 × 4 gives the 10,00 FC expected on the card. The name is stored
  // without its spaces, which is why it is then found as "Lumière".
  remplir(d, {{"nomAbonne", " Lumière "}, {"nombrePrestations", "2,5"}, {"coutUnitaire", "4"}});
  ASSERT_TRUE(attendreQue([&] { return noms(e->tous()).contains("Lumière"); }));
  const Row l = ligne("Lumière");
  EXPECT_DOUBLE_EQ(l.value("nombre_prestation").toDouble(), 2.5);
  EXPECT_EQ(l.value("zone"), "ZN");
  EXPECT_EQ(l.value("devise"), "FC");
  EXPECT_EQ(l.value("status_sync"), "no");
  EXPECT_TRUE(l.value("password").toString().isEmpty());
  // The iu is created with the subscriber, so the card's name has to be built from the stored row.
  EXPECT_EQ(e->findChild<QWidget*>("abonne_" + l.value("iu").toString())
                ->findChild<QLabel*>("totalMensuel")
                ->text(),
            "10,00 FC");

  // The detail shows "-" for what is empty; deleting leaves the services.
  QDialog* detail = e->_showDetail(ligne("awa"));
  QStringList textes;
  for (QLabel* x : detail->findChildren<QLabel*>()) textes << x->text();
  EXPECT_GE(textes.count("-"), 3) << textes.join('|').toStdString();
  EXPECT_TRUE(textes.contains("10,00 USD"));
  capturerAST(detail, "detail");
  detail->accept();
  bool fini = false;
  // The lambda captures nothing and takes its data as parameters: these are copied into the
  // coroutine, while captures would vanish with the temporary lambda as soon as it is suspended.
  auto t = [](AbonnesServiceScreen* s, Row a, bool* f) -> QCoro::Task<> {
    co_await s->_confirmDelete(a);
    *f = true;
  }(e, ligne("awa"), &fini);
  QDialog* q = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (q = dialogueAST("confirmationSuppressionAbonne")) != nullptr; }));
  QStringList qt;
  for (QLabel* x : q->findChildren<QLabel*>()) qt << x->text();
  EXPECT_TRUE(qt.contains("Supprimer l'abonné \"awa\" ?")) << qt.join('|').toStdString();
  q->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(noms(e->tous()).contains("awa"));
  // Deleting only changes the status; the row stays in the table.
  EXPECT_EQ(ligne("awa").value("status"), "1");
  EXPECT_EQ(
      DatabaseService::instance().rawQuery("SELECT status FROM prestation_abonnes").value(0).value("status"),
      "0");
}

// With internet_only the list comes from the server, so a created subscriber appears on screen
// while the local table stays empty.
TEST_F(AbonnesServiceScreenTest, EnLigneCreationRefusee) {
  PreferencesStore::instance().setString("internet_only", "oui");
  auto* e = ouvrir();
  EXPECT_TRUE(e->tous().isEmpty());
  QDialog* d = e->_showAbonneForm();
  remplir(d, {{"nomAbonne", "Zoé"}});
  ASSERT_TRUE(attendreQue([&] { return noms(e->tous()) == QStringList{"Zoé"}; }));
  EXPECT_TRUE(ligne("Zoé").isEmpty());  // online, nothing local
  // Set after the first creation, so only what follows is refused. The HTTP status is 200: the
  // refusal is read from the body.
  serveurEssai().setComportement("/meruva/mob/api_abonnes.php",
                                 {.statut = 200, .corps = R"({"status":"error","message":"Doublon"})"});
  d = e->_showAbonneForm();
  remplir(d, {{"nomAbonne", "Bis"}});
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Erreur ajout"); }));
  EXPECT_EQ(Avis::dernier(), "Erreur ajout: Exception: Doublon");
  EXPECT_EQ(noms(e->tous()), QStringList{"Zoé"});
  // A failed reload keeps the cards.
  attendre(e->_fetchData());
  // The reload meets the same error answer as the refused creation.
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur chargement: ")) << Avis::dernier().toStdString();
  EXPECT_EQ(noms(e->tous()), QStringList{"Zoé"});
}

// Follows one debt of 60 USD through two payments: 25 in cash leaves 35, which mobile money then
// settles.
TEST_F(AbonnesServiceScreenTest, PaiementEspecesPuisMobileMoney) {
  QList<QVariantMap> recus, mobiles;
  // Both pages write to lists local to this test, so they may be opened only while it runs.
  Pages::enregistrer("ImprimerPrestationAbonne", [&recus](const QVariantMap& a) -> QWidget* {
    recus << a;
    return new QWidget;
  });
  Pages::enregistrer("PaiementMobileAbonne", [&mobiles](const QVariantMap& a) -> QWidget* {
    mobiles << a;
    return new QWidget;
  });
  abonneAST("A1", "Zoé", "Mme", "");
  int n = 0;
  // Three unpaid lines L1, L2 and L3 of 10, 20 and 30, all of the same date.
  for (const double m : {10.0, 20.0, 30.0})
    DatabaseService::instance().insert("prestation_abonnes", {{"iu_client", "A1"},
                                                              {"montant", m},
                                                              {"devise", "USD"},
                                                              {"idm", "M1"},
                                                              {"id_suc", "S1"},
                                                              {"status", "0"},
                                                              {"status_paie", "pending"},
                                                              {"iu", QStringLiteral("L%1").arg(++n)},
                                                              {"date_operation", "2026-12-01"},
                                                              {"etat", "ok"}});
  auto* e = ouvrir();
  // Asks the database on each call, so it shows the state at that moment.
  auto statut = [](const QString& iu) {
    return DatabaseService::instance()
        .rawQuery("SELECT status_paie FROM prestation_abonnes WHERE iu = ?", {iu})
        .value(0)
        .value("status_paie")
        .toString();
  };

  // Cash: 25 settles the 10 line, lowers the 20 one; the receipt gets what was paid.
  e->_onCardMenu(ligne("Zoé"), "Payer");
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogueAST("dialoguePayerAbonne")) != nullptr; }));
  capturerAST(d, "payer");
  // 10 pays L1 in full and the other 15 go to L2, which stays pending with 5 left. L3 is not
  // touched, so the receipt has two lines and the card shows 5 + 30.
  d->findChild<QLineEdit*>("montant_USD")->setText("25");
  d->findChild<QPushButton*>("payer")->click();
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1; })) << Avis::dernier().toStdString();
  EXPECT_EQ(recus[0].value("modePaiement"), "Cash");
  EXPECT_EQ(recus[0].value("lignes").toList().size(), 2);
  EXPECT_EQ(statut("L1"), "paid");
  EXPECT_EQ(statut("L2"), "pending");
  EXPECT_TRUE(mobiles.isEmpty());
  nav->back();
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  EXPECT_EQ(e->findChild<QWidget*>("abonne_A1")->findChild<QLabel*>("totalFacture")->text(), "35,00 USD");

  // Mobile money: nothing recorded before the gateway confirms; its amount then recorded.
  e->_onCardMenu(ligne("Zoé"), "Payer");
  ASSERT_TRUE(attendreQue([&] { return (d = dialogueAST("dialoguePayerAbonne")) != nullptr; }));
  d->findChild<QComboBox*>("modePaiement")->setCurrentText("MPESA");
  // The amount is left as the dialog proposes it, so the 35 expected below is the full remaining
  // debt.
  d->findChild<QPushButton*>("payer")->click();
  ASSERT_TRUE(attendreQue([&] { return mobiles.size() == 1; }));
  EXPECT_EQ(mobiles[0].value("libelle"), "Paiement abonnement");
  EXPECT_EQ(mobiles[0].value("devise"), "USD");
  EXPECT_DOUBLE_EQ(mobiles[0].value("montant").toDouble(), 35);
  EXPECT_EQ(statut("L2"), "pending");
  // The mobile page receives the recording step as a callable. The blank page never runs it, so
  // the test calls it in place of a confirmed payment.
  const auto action = mobiles[0].value("onFinalize").value<ActionPaiementMobile>();
  ASSERT_TRUE(action);
  // 35 covers the 5 left on L2 and the 30 of L3, so both become paid.
  EXPECT_TRUE(attendre(action(35, "USD")));
  EXPECT_EQ(statut("L2"), "paid");
  EXPECT_EQ(statut("L3"), "paid");
}
