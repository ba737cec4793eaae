/*
 * Drives the restaurant desk from a tap on a product row to the closed sale, using simulated mouse
 * clicks on the page and its dialogs. The fixture seeds a table, a waiter and five products, then
 * opens a navigator; a test adds its own rows and preferences and calls ouvrir() to get a desk.
 * Taps start work that ends later, so the tests wait on a condition before they read the lines,
 * the totals or the database. The last test repeats the path with the sale kept on the test server
 * instead of the local tables. The clock is set by the fixture, which makes the invoice number
 * predictable.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <memory>

#include "auth/admin_guard.h"
#include "auth/admin_guard_dialog.h"
#include "auth/preferences_protegees.h"
#include "bureau_restaurant_fixture.h"
#include "caisse/fidelite_vente.h"
#include "chez_mama.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "fidelite/fidelite_service.h"
#include "secteurs/restaurant/produits_restaurant.h"
#include "secteurs/restaurant/raccordement_restaurant.h"
#include "secteurs/restaurant/restaurant_management_screen.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testEcranCommandesRestaurant {

namespace {

// The window is drawn inside the lambda, so the dialogs open at the moment of the capture are the
// ones that appear over the page.
void capturerCommandes(QWidget* fenetre, const QString& nom) {
  capturerImage([fenetre] { return imageAvec(fenetre, dialoguesOuverts(fenetre)); },
                QStringLiteral("restaurant_") + nom, 150);
}

// Gives each test a desk whose table is already chosen: the preferences name table A1, "Terrasse",
// with the waiter Marc. A test that needs another starting state changes the preferences before it
// calls ouvrir().
class EcranCommandes : public EcranRestaurantEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // The closing test relies on this exact second: 4 March 2026 at 09:05:07 becomes the invoice
    // number FS20260304090507. Changing the date or the time means changing the expected numbers
    // too.
    demarrer(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    reglerPreferences({"idm=M1", "idsuc=S1", "id=12", "nom=Awa", "role=Admin",
                       "nomsuccursale=Chez Mama Gombe", "devise=FC", "secteur=RESTAURANT", "iutable=A1",
                       "nomtab=Terrasse", "serveur=Marc"});
    raccorderRestaurant({});
    enregistrerPagesVides({"Dashboard", "TablesScreen", "ImprimerScreen"});
    // The table carries the same iu, A1, as the iutable preference above, and lignes() filters on
    // it as well. The three have to agree.
    chezMama::terrasse(db, "A1");
    // The expected totals further down are worked out from these prices, so a changed price also
    // changes the sums in the tests.
    const QList<QPair<QString, double>> plats{{"Poulet braisé", 12000},
                                              {"Poisson salé", 9000},
                                              {"Fanta", 1500},
                                              {"Pondu", 4000},
                                              {"Chikwangue", 1000}};
    // Each product starts with 20 in stock and carries 2 points; the loyalty test finds those 2
    // points again as the gain on one dish. Barcodes run from 100 to 104.
    for (int i = 0; i < plats.size(); ++i)
      db->insert("produits", Row{{"produit", plats[i].first},
                                 {"barcode", QString::number(100 + i)},
                                 {"pv", plats[i].second},
                                 {"pa", plats[i].second / 2},
                                 {"qte", 20},
                                 {"nature", "Produit"},
                                 {"status", 0},
                                 {"devise", "FC"},
                                 {"point", 2},
                                 {"qte_par_gros", 12},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"}});
    nav = ouvrirNavigateur(1280, 760);
  }
  // Clicks the product row of `produit` at a point of its rectangle: the cart at the left, the
  // button at the right.
  void cliquerProduit(RestaurantManagementScreen* e, const QString& produit, bool panier) {
    auto* liste = w<QListView>(e, "listeProduits");
    for (int i = 0; i < liste->model()->rowCount(); ++i) {
      const QModelIndex idx = liste->model()->index(i, 0);
      // The row's text holds more than the name, hence the match on its beginning. The first row
      // that matches is clicked, so a product whose name begins another product's name would be
      // ambiguous here.
      if (!idx.data().toString().startsWith(produit)) continue;
      const QRect r = liste->visualRect(idx);
      // The offsets are in pixels from the edges of the row: 26 from the left falls on the cart,
      // 40 from the right on the button. They must follow the row's drawing if its layout moves.
      const QPoint pt =
          panier ? QPoint(r.left() + 26, r.center().y()) : QPoint(r.right() - 40, r.center().y());
      QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, pt);
      return;
    }
    // This marks the test as failed without stopping it; the caller's next wait then fails in its
    // turn.
    ADD_FAILURE() << "produit absent " << produit.toStdString();
  }
  // Returns the open order of table A1 as stored locally. Closing a sale takes its lines out of
  // this result, so an empty list means either nothing ordered or everything closed. Sorting by id
  // keeps the order of the taps, which lets a test address a line by its index.
  Rows lignes() const {
    return db->rawQuery("SELECT * FROM ventes WHERE tableid = 'A1' AND status = 3 ORDER BY id");
  }
  // As a member it lives as long as the test, so the sounds of successive desks add up in one
  // list.
  EnregistreurSons sons;
};

// Taps build the order, then the editor corrects a quantity, once in the light theme and once in
// the dark.
TEST_F(EcranCommandes, TapsEtEditeurDepuisLesLignesDeProduits) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // The second pass would otherwise open on the lines of the first, and the waits on one and two
    // lines would be wrong.
    semis(db).execute("DELETE FROM ventes");
    auto* e = ouvrir();
    cliquerProduit(e, "Poulet braisé", true);
    ASSERT_TRUE(attendreQue([&] { return e->lignesTable().size() == 1 && !e->enCours(); }));
    cliquerProduit(e, "Poulet braisé", true);
    // A second tap on the same product raises the quantity of its line to 2; it adds no second
    // line. The wait also covers the desk's busy state, so the next tap meets an idle desk.
    ASSERT_TRUE(
        attendreQue([&] { return !e->enCours() && e->lignesTable().value(0).value("qte").toDouble() == 2; }));
    cliquerProduit(e, "Fanta", true);
    ASSERT_TRUE(attendreQue([&] { return e->lignesTable().size() == 2; }));
    attendreQue([&] { return e->statsPanier().size() == 2; });
    // 2 × 12,000 + 1 × 1,500 = 25,500.
    EXPECT_EQ(e->totaux().ttc, 25500);

    // "Modifier" on an ordered row opens the editor on the order's quantity.
    QDialog* editeur = nullptr;
    // The editor is created by the screen, so the signal is how the test gets hold of it. The
    // connection has to exist before the click that opens the editor.
    QObject::connect(e, &RestaurantManagementScreen::editeurOuvert, e, [&](QDialog* d) { editeur = d; });
    cliquerProduit(e, "Fanta", false);
    ASSERT_TRUE(attendreQue([&] { return editeur != nullptr; }));
    auto* quantite = editeur->findChild<QLineEdit*>(QStringLiteral("champQuantite"));
    ASSERT_NE(quantite, nullptr);
    EXPECT_EQ(quantite->text().toDouble(), 1);
    capturerCommandes(nav, "editeur_ligne");
    quantite->setText("4");
    QTest::mouseClick(editeur->findChild<QPushButton*>(QStringLiteral("validerEditeur")), Qt::LeftButton);
    // Fanta was ordered second, so it is l[1]. The quantity is read back from the database: the
    // editor replaces the 1 by 4, it does not add 4 to it.
    ASSERT_TRUE(attendreQue([&] {
      const Rows l = lignes();
      return l.size() == 2 && l[1].value("qte").toDouble() == 4 && !e->enCours();
    }));
    // 2 × 12,000 + 4 × 1,500 = 30,000.
    attendreQue([&] { return e->totaux().ttc == 30000; });
    // The recorder still holds the first pass during the second, so the comparison takes just the
    // last four sounds: three cart taps, then the editor's confirmation.
    EXPECT_EQ(sons.sons().mid(sons.sons().size() - 4), (QStringList{"clic", "clic", "clic", "tape"}));
    w<QLineEdit>(e, "clientBureau")->setText("Mama Nzinga");
    capturerCommandes(nav, "lignes_commandees");
  }
  // The theme outlasts the desk, so the light one is put back for the tests that follow.
  theme::appliquer(false);
}

// The desk's line editor gives a discount only to a user with "Accorder des remises"; without it the
// line keeps the product's own.
TEST_F(EcranCommandes, RemiseDeLEditeurSelonLeDroit) {
  // The product's own discount is 100 per unit, which is what the line falls back on when the
  // editor's field is locked.
  db->execute("UPDATE produits SET remise = 100 WHERE produit = 'Fanta'");
  reglerPreferences({"role=User"});
  // The preference "tva" is the switch for the right here: "non" leaves the discount field
  // disabled, "oui" enables it. The role was set to User beforehand.
  for (const auto& [tva, accorde] : {std::pair{"non", false}, std::pair{"oui", true}}) {
    SCOPED_TRACE(tva);
    reglerPreferences({QStringLiteral("tva=") + tva});
    semis(db).execute("DELETE FROM ventes");
    auto* e = ouvrir();
    cliquerProduit(e, "Fanta", true);
    ASSERT_TRUE(attendreQue([&] { return e->lignesTable().size() == 1 && !e->enCours(); }));
    attendreQue([&] { return e->statsPanier().size() == 1; });
    QDialog* editeur = nullptr;
    QObject::connect(e, &RestaurantManagementScreen::editeurOuvert, e, [&](QDialog* d) { editeur = d; });
    cliquerProduit(e, "Fanta", false);
    ASSERT_TRUE(attendreQue([&] { return editeur != nullptr; }));
    auto* remise = editeur->findChild<QLineEdit*>(QStringLiteral("champRemise"));
    ASSERT_NE(remise, nullptr);
    EXPECT_EQ(remise->isEnabled(), accorde);
    if (accorde) remise->setText("250");
    editeur->findChild<QLineEdit*>(QStringLiteral("champQuantite"))->setText("2");
    QTest::mouseClick(editeur->findChild<QPushButton*>(QStringLiteral("validerEditeur")), Qt::LeftButton);
    ASSERT_TRUE(attendreQue([&] {
      const Rows l = lignes();
      return l.size() == 1 && l[0].value("qte").toDouble() == 2 && !e->enCours();
    }));
    // The line stores the discount for its whole quantity of 2. With the right, 2 × 250 = 500, or
    // 50,000 cents; without it, 2 × 100 = 200, or 20,000 cents.
    EXPECT_EQ(montants::centimes(lignes()[0].value("remise").toDouble()), accorde ? 50000 : 20000);
  }
}

TEST_F(EcranCommandes, SansTableUnTapEstRefuse) {
  // Both preferences are emptied before ouvrir(), since the desk takes its table from them when it
  // opens. The waiter's name stays in the preferences, yet the desk must not show it.
  pref("iutable", "");
  pref("nomtab", "");
  auto* e = ouvrir();
  EXPECT_TRUE(e->serveur().isEmpty());  // the waiter belongs to a chosen table only
  cliquerProduit(e, "Poulet braisé", true);
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Veuillez choisir une table!"; }));
  EXPECT_TRUE(lignes().isEmpty());
}

// With the condition on, the password dialog comes before the editor, and dismissing that dialog
// must leave the editor closed.
TEST_F(EcranCommandes, LeMotDePasseAdminAvantLEditeur) {
  pref(AdminGuard::kCleCondition, "oui");
  PreferencesProtegees::ecrire("mdpadmin", "adm");
  auto* e = ouvrir();
  QDialog* editeur = nullptr;
  QObject::connect(e, &RestaurantManagementScreen::editeurOuvert, e, [&](QDialog* d) { editeur = d; });
  cliquerProduit(e, "Pondu", false);
  ASSERT_TRUE(attendreQue([] { return DialogueAdminGuard::ouvert() != nullptr; }));
  DialogueAdminGuard::ouvert()->reject();
  laisserPasserTempsReel(100);  // an editor, were one opened, would show meanwhile
  EXPECT_EQ(editeur, nullptr);
  // Without the gate, "Ajouter" opens the editor at once on a quantity of 0.
  pref(AdminGuard::kCleCondition, "non");
  cliquerProduit(e, "Pondu", false);
  ASSERT_TRUE(attendreQue([&] { return editeur != nullptr; }));
  // Pondu was not ordered, so the editor starts from 0, where the row of an ordered product starts
  // from the ordered quantity.
  EXPECT_EQ(editeur->findChild<QLineEdit*>(QStringLiteral("champQuantite"))->text().toDouble(), 0);
}

TEST_F(EcranCommandes, FideliteSoldeApresLaPauseEtPaiementRetireAuChangementDeNom) {
  pref("fidelite_client", "oui");
  pref("fidelite_reseau_active", "oui");
  // With simulated delays the pause after typing runs on the test's clock and moves only through
  // horloge::avancer(), so its exact limit can be checked without real waiting.
  horloge::simulerDelais(true);
  const ResultatFidelite compte =
      attendre(FideliteService::creerCompte({}, {}, "Mama Nzinga", std::nullopt, "0811", true));
  ASSERT_TRUE(compte.ok());
  {
    // The direct write into the ledger is made while this object is alive; the braces end its
    // scope before a desk is opened.
    const proprietaires::PorteeEssai essai;
    db->rawUpdate(
        "INSERT INTO gestion_fidelite (iu, client, compte_iu, type, point, date_operation, status, idm, "
        "id_suc, etat) VALUES ('P1', 'Mama Nzinga', ?, 'Entree', 400, '2026-03-01', '0', 'M1', 'S1', 'no')",
        {compte.compte->iu});
  }
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    semis(db).execute("DELETE FROM ventes");
    auto* e = ouvrir();
    cliquerProduit(e, "Poulet braisé", true);
    ASSERT_TRUE(attendreQue([&] { return e->lignesTable().size() == 1 && !e->enCours(); }));
    // Created after the tap and afresh in each pass, so the counts below concern this pass's
    // typing alone.
    CaptureJournal journal;
    auto* client = w<QLineEdit>(e, "clientBureau");
    client->setText("Mama");
    client->setText("Mama Nzinga");
    // The balance is looked up 600 ms after the last keystroke: at 599 nothing has been asked, and
    // one more millisecond sets it off.
    horloge::avancer(599);
    epuiserEvenements();
    EXPECT_EQ(journal.compte("[FIDELITE] rired solde client="), 0);
    horloge::avancer(1);
    ASSERT_TRUE(attendreQue([&] { return e->fidelite().solde > 0; }));
    // Only the last keystroke of the burst looked the balance up.
    EXPECT_EQ(journal.compte("[FIDELITE] rired solde client="), 1);
    attendreQue([&] { return e->fidelite().pointsAGagner == 2; });
    auto* ligne = w<QLabel>(e, "fideliteBureau");
    EXPECT_TRUE(ligne->isVisible());
    EXPECT_TRUE(ligne->text().startsWith("Fidélité — gagne 2 pt(s) • Solde : 400 pt(s)"))
        << ligne->text().toStdString();
    auto* payer = w<QPushButton>(e, "payerPoints");
    ASSERT_TRUE(payer->isVisible());
    capturerCommandes(nav, "ligne_fidelite");
    QTest::mouseClick(payer, Qt::LeftButton);
    ASSERT_TRUE(attendreQue([&] { return e->fidelite().payeEnPoints; }));
    EXPECT_TRUE(w<QLabel>(e, "reglePoints")->text().startsWith("Reglee en points : "));
    // The points are not asked for in money.
    w<QLineEdit>(e, "montantBureau")->setText("11600");
    // The dish costs 12,000 and the 400 points cover 400 of it, so 11,600 in money settles the
    // sale with no change to give.
    EXPECT_EQ(montants::centimes(e->renduClient()), 0);
    w<QLineEdit>(e, "montantBureau")->clear();
    capturerCommandes(nav, "ligne_fidelite_reglee");
    // A change of the client's name withdraws the payment.
    client->setText("Mama Nzinga B");
    EXPECT_FALSE(e->fidelite().payeEnPoints);
    EXPECT_EQ(e->fidelite().montantPoints, 0);
    client->clear();
  }
  theme::appliquer(false);

  // Paid with points, the spend fails after the sale is recorded: the sale stays closed, red text.
  auto* e = ouvrir();
  auto* client = w<QLineEdit>(e, "clientBureau");
  client->setText("Mama Nzinga");
  horloge::avancer(600);
  // The line counted here is the one left by the dark pass, which was neither closed nor deleted.
  // The client's name is typed again because the balance belongs to this new desk.
  ASSERT_TRUE(attendreQue([&] { return e->fidelite().solde > 0 && e->lignesTable().size() == 1; }));
  QTest::mouseClick(w<QPushButton>(e, "payerPoints"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return e->fidelite().payeEnPoints; }));
  // Installed once the payment in points has been accepted, the trigger refuses any new ledger
  // row. The sale itself goes to another table and can still be recorded.
  semis(db).execute(
      "CREATE TRIGGER panne_points BEFORE INSERT ON gestion_fidelite "
      "BEGIN SELECT RAISE(ABORT, 'grand livre plein'); END");
  w<QLineEdit>(e, "montantBureau")->setText("12000");
  bool clos = false;
  QObject::connect(e, &RestaurantManagementScreen::clotureTerminee, e, [&](bool c) { clos = c; });
  QTest::mouseClick(w<QPushButton>(e, "validerBureau"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return clos; }));
  // The failure is announced with the text for a failed payment in points, while the empty list on
  // the next line shows that the order was closed all the same.
  EXPECT_EQ(Avis::dernier(), fideliteVente::kEchecPaiement);
  EXPECT_TRUE(lignes().isEmpty());
}

TEST_F(EcranCommandes, ValiderOuvreLeRecuGardeLeServeurEtLibereLaTable) {
  {
    const proprietaires::PorteeEssai essai;
    db->insert("clients", Row{{"client", "Mama Nzinga"},
                              {"tel", "0811"},
                              {"idm", "M1"},
                              {"id_suc", "S1"},
                              {"montant_restant", 0},
                              {"iu", "C0"}});
  }
  auto* e = ouvrir();
  cliquerProduit(e, "Pondu", true);
  ASSERT_TRUE(attendreQue([&] { return e->lignesTable().size() == 1 && !e->enCours(); }));
  // Part of the name is enough to bring up the suggestion. Clicking it fills in the phone number
  // and empties the list.
  w<QLineEdit>(e, "clientBureau")->setText("Mama");
  ASSERT_TRUE(attendreQue([&] { return e->suggestionsClients().size() == 1; }));
  auto* suggestions = w<QListWidget>(e, "suggestionsClients");
  QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {},
                    suggestions->visualItemRect(suggestions->item(0)).center());
  EXPECT_EQ(w<QLineEdit>(e, "telBureau")->text(), "0811");
  EXPECT_TRUE(e->suggestionsClients().isEmpty());
  w<QLineEdit>(e, "montantBureau")->setText("5000");
  // One Pondu at 4,000 against 5,000 received leaves 1,000.
  EXPECT_EQ(e->renduClient(), 1000);
  bool clos = false;
  QObject::connect(e, &RestaurantManagementScreen::clotureTerminee, e, [&](bool c) { clos = c; });
  QTest::mouseClick(w<QPushButton>(e, "validerBureau"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return clos; }));
  EXPECT_EQ(nav->courant()->objectName(), "ImprimerScreen");
  EXPECT_EQ(sons.sons().last(), "livechat");
  const auto& p = PreferencesStore::instance();
  // Closing frees the table by emptying its two preferences. The waiter stays in the preferences,
  // and "tab" holds the table's name once nomtab is empty.
  EXPECT_TRUE(p.texte("iutable").isEmpty());
  EXPECT_TRUE(p.texte("nomtab").isEmpty());
  EXPECT_EQ(p.texte("serveur"), "Marc");
  EXPECT_EQ(p.texte("facture"), "FS20260304090507");
  EXPECT_EQ(p.texte("tab"), "Terrasse");
  EXPECT_EQ(db->rawQuery("SELECT COUNT(DISTINCT facture) AS n FROM ventes WHERE facture LIKE 'FS%'")
                .first()
                .value("n")
                .toInt(),
            1);
  // The fresh desk starts without a table and without its waiter.
  auto* suivant = ouvrir();
  EXPECT_TRUE(suivant->tableId().isEmpty());
  EXPECT_TRUE(suivant->serveur().isEmpty());
}

TEST_F(EcranCommandes, EnLigneTapsEtClotureParLeServeur) {
  // Set before ouvrir(), so the desk opens in online mode and sends its sales to the server.
  pref("internet_only", "oui");
  db->execute("DELETE FROM produits");  // an empty mirror: the desk reads the server's products
  const QString chemin = QStringLiteral("/meruva/mob/api_caisse_rired.php");
  // The server's table has the iu already held in the preferences, so the desk opens on it without
  // a choice being made.
  restaurant_essai::ajouter(serveurEssai(), "restaurant_tables",
                            Row{{"nom_tbl", "Terrasse"}, {"idm", "M1"}, {"id_suc", "S1"}, {"iu", "A1"}});
  restaurant_essai::ajouterProduit(serveurEssai(), Row{{"produit", "Poulet braisé"},
                                                       {"barcode", "900"},
                                                       {"idm", "M1"},
                                                       {"id_suc", "S1"},
                                                       {"pv", 12000},
                                                       {"qte", 5},
                                                       {"nature", "Produit"}});
  auto* e = ouvrir();
  // The server's list comes after the local one.
  ASSERT_TRUE(attendreQue([e] { return e->produits()->courants().size() == 1; }));
  // No answer: the connection message, and nothing on the server.
  // Only the tap's own post fails: the screen's opening reads may still be on their way.
  auto panne = std::make_shared<std::atomic<bool>>(true);
  serveurEssai().setIntercepteur([panne](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // The action is tested first: exchange(false) runs only for a sale being recorded, so other
    // requests cannot use up the single failure. The first such post gets a 500, the later ones go
    // through.
    if (r.valeur("action") != "enregistrer_vente" || !panne->exchange(false)) return std::nullopt;
    return ReponseHttp::texte(QStringLiteral("panne"), 500);
  });
  cliquerProduit(e, "Poulet braisé", true);
  ASSERT_TRUE(attendreQue([] {
    return BarreMessage::dernier() == "Connexion au serveur impossible. Vérifiez votre connexion internet.";
  }));
  EXPECT_TRUE(restaurant_essai::lignes(serveurEssai(), "restaurant_ventes", "M1").isEmpty());
  ASSERT_TRUE(attendreQue([&] { return !e->enCours(); }));
  serveurEssai().setIntercepteur(nullptr);
  cliquerProduit(e, "Poulet braisé", true);
  // The failed tap left nothing behind, so this one gives a single line. The server had 5 in
  // stock; one sold leaves the 4 checked below.
  ASSERT_TRUE(attendreQue([&] { return e->lignesTable().size() == 1 && !e->enCours(); }));
  // The server's new stock reaches the product list.
  EXPECT_EQ(e->produits()->courants().first().value("qte").toDouble(), 4);
  w<QLineEdit>(e, "montantBureau")->setText("12000");
  bool clos = false;
  QObject::connect(e, &RestaurantManagementScreen::clotureTerminee, e, [&](bool c) { clos = c; });
  QTest::mouseClick(w<QPushButton>(e, "validerBureau"), Qt::LeftButton);
  // A second press while the server answers closes nothing more.
  EXPECT_TRUE(e->validationEnCours());
  QTest::mouseClick(w<QPushButton>(e, "validerBureau"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return clos; }));
  EXPECT_EQ(nav->courant()->objectName(), "ImprimerScreen");
  // The table's stats may be asked after the closing: only the closings are counted.
  int validations = 0;
  QString montant;
  for (const auto& q : serveurEssai().requetesRecues(chemin))
    if (q.valeur("action") == "valider_commande") {
      ++validations;
      montant = q.valeur("montant");
    }
  EXPECT_EQ(validations, 1);
  // The amount travels as text with a decimal part, so the comparison is with "12000.0" and not
  // "12000".
  EXPECT_EQ(montant, "12000.0");
  const Rows serveur = restaurant_essai::lignes(serveurEssai(), "restaurant_ventes", "M1");
  ASSERT_EQ(serveur.size(), 1);
  // Closing gives the server's line the invoice number from the fixed clock and status 0.
  EXPECT_EQ(serveur[0].value("facture").toString(), "FS20260304090507");
  EXPECT_EQ(serveur[0].value("status").toString(), "0");
}

}  // namespace

}  // namespace testEcranCommandesRestaurant
