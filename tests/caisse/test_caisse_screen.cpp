/*
 * Drives the till page through its real widgets, by typed codes, shortcuts and clicks, and checks
 * what reaches the labels, the database, the test server, the sounds and the receipt hand-off. One
 * fixture opens the page over the local database; a second, built on it, switches the page to the
 * test server and puts its product there. A usual test sets preferences and rows first, opens the
 * page, acts, then waits on a condition before it compares, because searches, additions and
 * reloads finish later. In the server tests, interceptors replace or hold single answers, so that
 * refusals, timeouts and late replies come when the test wants them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <memory>

#include "caisse/api_caisse.h"
#include "caisse/caisse_panier.h"
#include "caisse/caisse_screen.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client_suivi.h"
#include "core/transmission_recu.h"
#include "ecran_caisse_fixture.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// The path under which the test server files the till's requests; requetes reads them back by it
// and ValiderVente attaches its prepared answers to it.
const QString kApiTill = QStringLiteral("/meruva/mob/api_caisse.php");

// The window as the user sees it: the page and the dialogs over it.
void capturerTill(QWidget* fenetre, const QString& nom) {
  // A lambda is passed rather than a picture, so the open dialogs are listed when the image is
  // drawn. The name ends with the window width: "menu" at 1024 becomes till_menu_1024.
  capturerImage([fenetre] { return imageAvec(fenetre, dialoguesOuverts(fenetre, true)); },
                QStringLiteral("till_") + nom + QLatin1Char('_') + QString::number(fenetre->width()), 120);
}

// Ground shared by the till tests: a signed-in user, an open navigator, and helpers to stock
// products, open the page, scan a code and read back results. The server fixture further down
// inherits them all.
class EcranTill : public EcranCaisseEssai {
 protected:
  void SetUp() override {
    EcranCaisseEssai::SetUp();
    // Later checks rest on these values: M1 and S1 match the rows written by produit, "Awa" shows
    // in the subtitle, "U1" is sent as the basket's name, and tva=oui makes the discount field
    // visible.
    reglerPreferences({"idm=M1", "idsuc=S1", "tva=oui", "id=U1", "nom=Awa", "email=awa@x.cd", "devise=FC",
                       "entreprise=Pharmacie du Fleuve", "secteur=PHARMACIE"});
    // The navigator builds pages by name from these factories. The four other names are registered
    // as empty pages, so that leaving the till, as a finished sale does towards ImprimerScreen,
    // has somewhere to land.
    Pages::enregistrer("CaisseScreen", [](const QVariantMap&) { return new CaisseScreen; });
    enregistrerPagesVides({"ImprimerScreen", "Dashboard", "VentesScreen", "HistoriqueVentes"});
    nav = ouvrirNavigateur(1024, 600);
  }
  // Writes one local product with a stock of qte. An empty nom gives a name made from the barcode,
  // so "61234567" becomes "Article 61234567".
  Row produit(const QString& barcode, double qte, double pv = 1500, const QString& nom = {}) {
    Row p{{"produit", nom.isEmpty() ? "Article " + barcode : nom},
          {"barcode", barcode},
          {"pv", pv},
          {"pa", 900},
          {"qte", qte},
          {"nature", "Produit"},
          {"tva", 0},
          {"devise", "FC"},
          {"idm", "M1"},
          {"id_suc", "S1"},
          {"status", 0}};
    // The generated id is put in the row after the insert, so the returned row can be matched with
    // the stored one.
    p.insert("id", db->insert("produits", p));
    return p;
  }
  // Opens the till as the sole page and returns once its basket has loaded and it is visible. The
  // registered factory makes a new screen, so after a second call a test must use the returned
  // pointer and look its fields up again. Preferences and rows meant for the page have to be
  // written before the call.
  CaisseScreen* ouvrir() {
    auto* c = qobject_cast<CaisseScreen*>(nav->replaceAll(QStringLiteral("CaisseScreen")));
    attendreQue([c] { return !c->chargementVentes() && c->isVisible(); });
    epuiserEvenements();
    return c;
  }
  // Finds a widget by object name and type together. It gives null when either differs, and the
  // tests use the result directly, so renaming a widget in the page means renaming it here too.
  template <typename T>
  T* w(CaisseScreen* c, const char* nom) {
    return c->findChild<T*>(QLatin1String(nom));
  }
  // Types a code and ends it with Return, then waits until the search, the addition and the basket
  // reload are all idle; waiting on one of them alone could return between two stages. The keys
  // add to whatever the field already holds, so clear it first after a code that stayed there.
  void scanner(CaisseScreen* c, const QString& code) {
    auto* r = w<QLineEdit>(c, "rechercheCaisse");
    r->setFocus();
    QTest::keyClicks(r, code);
    QTest::keyClick(r, Qt::Key_Return);
    attendreQue([c] { return !c->rechercheEnCours() && !c->ajoutEnCours() && !c->chargementVentes(); });
    epuiserEvenements();
  }
  // Reads the first column of the first row, so the query must return at least one row. COUNT(*)
  // without grouping does so even on an empty table.
  int n(const QString& sql, const QVariantList& args = {}) {
    return db->rawQuery(sql, args).first().first().toInt();
  }
  // Keeps the till requests with this action, in the order the server lists them. They pile up
  // during a test: call oublierRequetes first when an exact count matters.
  QList<RequeteHttp> requetes(const QString& action) {
    QList<RequeteHttp> l;
    for (const auto& r : serveurEssai().requetesRecues(kApiTill))
      if (r.valeur("action") == action) l << r;
    return l;
  }

  // As a fixture member it exists before SetUp runs and lasts the whole test, so the last sound
  // can be compared at any point.
  EnregistreurSons sons;
};

// Without "Accorder des remises" the till offers no discount field.
TEST_F(EcranTill, RemiseSelonLeDroit) {
  for (const auto& [tva, visible] : {std::pair{"non", false}, {"oui", true}}) {
    PreferencesStore::instance().setString("tva", tva);
    auto* c = ouvrir();
    // isVisibleTo asks whether the field would show if the page did, so the answer depends on the
    // preference and not on the state of the window.
    EXPECT_EQ(w<QLineEdit>(c, "remiseCaisse")->isVisibleTo(c), visible) << tva;
  }
}

// Runs the same five shortcuts twice, on the bare page and then with the confirmation open, where
// the keys are sent to the dialog and must still act on the page beneath.
TEST_F(EcranTill, RaccourcisPartoutMemeAvecLaConfirmation) {
  auto* c = ouvrir();
  auto* recherche = w<QLineEdit>(c, "rechercheCaisse");
  auto* montant = w<QLineEdit>(c, "montantCaisse");
  auto* client = w<QLineEdit>(c, "clientCaisse");
  for (const bool confirmation : {false, true}) {
    if (confirmation) {
      // The basket is empty here: an amount received is enough for the confirmation to open.
      montant->setText("10");
      c->valider();
      ASSERT_TRUE(attendreQue([c] { return c->confirmation() && c->confirmation()->isVisible(); }));
    }
    const QString quand = confirmation ? " (confirmation ouverte)" : "";
    struct Cas {
      const char* nom;
      Qt::Key touche;
      Qt::KeyboardModifiers mods;
      QString recherche;  // what the field holds afterwards
      QLineEdit* focus;
    };
    // Shift decides before Ctrl: Ctrl+Shift+Space must clear the search like Shift+Space. Were it
    // taken for Ctrl+Space, "123" would stay and the focus would go to the amount.
    const QList<Cas> cas = {
        {"Maj+Espace", Qt::Key_Space, Qt::ShiftModifier, "", recherche},
        {"Ctrl+Maj+Espace", Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier, "", recherche},
        {"Ctrl+Espace", Qt::Key_Space, Qt::ControlModifier, "123", montant},
        {"Meta+Espace", Qt::Key_Space, Qt::MetaModifier, "123", montant},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "123", recherche}};
    for (const Cas& k : cas) {
      recherche->setText("123");
      // The focus starts in a field that is none of the expected targets, so finding it on the
      // search or the amount proves that the shortcut moved it.
      client->setFocus();
      epuiserEvenements();
      // The key reaches whatever holds the focus, a text field included.
      QWidget* cible = confirmation ? static_cast<QWidget*>(c->confirmation()) : client;
      QTest::keyClick(cible, k.touche, k.mods);
      epuiserEvenements();
      EXPECT_EQ(recherche->text(), k.recherche) << k.nom << quand.toStdString();
      EXPECT_EQ(client->text(), "") << k.nom;  // the key acted, it typed nothing
      if (!confirmation) {
        EXPECT_EQ(QApplication::focusWidget(), k.focus) << k.nom;
      }
    }
    if (confirmation) {
      // Space without a modifier belongs to the dialog and closes it, unlike the combinations
      // above.
      QTest::keyClick(c->confirmation(), Qt::Key_Space);
      epuiserEvenements();
      EXPECT_FALSE(c->confirmation());
    }
  }
}

// Takes one line at 1500 through the refusals, then a cancelled confirmation, then the sale. The
// order matters: the amount typed for the cancelled attempt also serves the final one.
TEST_F(EcranTill, ValidationEtConfirmation) {
  produit("61234567", 10);
  auto* c = ouvrir();
  scanner(c, "61234567");
  auto* montant = w<QLineEdit>(c, "montantCaisse");

  QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier | Qt::KeypadModifier);
  epuiserEvenements();
  EXPECT_FALSE(c->confirmation()) << "the keypad's Enter does not validate";
  QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier);
  epuiserEvenements();
  EXPECT_FALSE(c->confirmation());
  EXPECT_EQ(BarreMessage::dernier(), "Veuillez renseigner le montant reçu!");

  // Text that is no number is refused differently from an empty field: the error is attached to
  // the field itself.
  montant->setText("abc");
  QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier);
  epuiserEvenements();
  EXPECT_FALSE(c->confirmation());
  EXPECT_FALSE(erreurChamp::etiquette(montant) == nullptr);

  montant->setText("2000");
  QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(attendreQue([c] { return c->confirmation() != nullptr; }));
  // Space closes the confirmation without completing the sale. The line is then at status 3, and
  // the Return further down takes that same line to status 0 with its client.
  QTest::keyClick(c->confirmation(), Qt::Key_Space);
  ASSERT_TRUE(attendreQue(
      [&] { return !c->confirmation() && n("SELECT COUNT(*) FROM ventes WHERE status = 3") == 1; }));
  EXPECT_FALSE(c->confirmation());
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = 3"), 1);

  // The amount is not typed again: the 2000 entered before the cancelled confirmation is still in
  // its field, otherwise this validation would be refused like the empty one above.
  w<QLineEdit>(c, "clientCaisse")->setText("Ali");
  QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(attendreQue([c] { return c->confirmation() != nullptr; }));
  // The spy must exist before the key is pressed, or a signal sent at once would be missed and the
  // wait would run out.
  QSignalSpy fin(c, &CaisseScreen::finalisationTerminee);
  QTest::keyClick(c->confirmation(), Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return fin.count() == 1; }));
  EXPECT_TRUE(fin.first().first().toBool());
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = 0 AND client = 'Ali'"), 1);
  // The receipt page gets its data through TransmissionRecu, so both the stored client and invoice
  // number and the page now on top are checked.
  EXPECT_EQ(TransmissionRecu::lire().client, "Ali");
  EXPECT_TRUE(TransmissionRecu::lire().facture.startsWith("FS"));
  EXPECT_EQ(nav->courant()->objectName(), "ImprimerScreen");
  EXPECT_EQ(sons.sons().last(), sons::kClic);
}

TEST_F(EcranTill, ScanAVitesseDeLecteur) {
  // The first code is exactly the first eight digits of the second. A search started in the middle
  // of the scan, after 54490000, would add "Préfixe" in place of "Eau minérale".
  produit("54490000", 10, 100, "Préfixe");
  produit("5449000000996", 10, 1500, "Eau minérale");
  produit("70000001", 2, 500, "Rare");
  auto* c = ouvrir();
  auto* r = w<QLineEdit>(c, "rechercheCaisse");
  r->setFocus();
  // No Enter: the pause after the last digit ends the code.
  QTest::keyClicks(r, "5449000000996", Qt::NoModifier, 5);
  ASSERT_TRUE(attendreQue([c] { return c->ventes().size() == 1 && !c->ajoutEnCours(); }));
  // Real time has to pass here, because proving that nothing more happens leaves no condition to
  // wait for.
  laisserPasserTempsReel(500);  // the pause after a scan is a real timer: a second search would have begun
  ASSERT_EQ(c->ventes().size(), 1);
  EXPECT_EQ(c->ventes().first().value("produit").toString(), "Eau minérale");
  EXPECT_EQ(r->text(), "");
  EXPECT_EQ(c->nombreArticles(), 1);

  // Asked 3 of a stock of 2: refused, the field emptied.
  w<QLineEdit>(c, "qteCaisse")->setText("3");
  // The stock row says 2, so the quantity 3 typed beforehand is refused before a line exists; the
  // basket keeps its single earlier line.
  scanner(c, "70000001");
  EXPECT_EQ(BarreMessage::dernier(), "Quantité insuffisante!");
  EXPECT_EQ(c->ventes().size(), 1);
  EXPECT_EQ(r->text(), "");
  // Unknown code: silent, it stays in the field.
  scanner(c, "99999999");
  EXPECT_EQ(r->text(), "99999999");
  // Tab from the scanner ends the code too; the quantity field comes back to 1.
  r->clear();
  w<QLineEdit>(c, "qteCaisse")->setText("2");
  QTest::keyClicks(r, "54490000");
  QTest::keyClick(r, Qt::Key_Tab);
  ASSERT_TRUE(attendreQue([c] { return c->ventes().size() == 2 && !c->ajoutEnCours(); }));
  // The quantity counts for one scan. Without the return to 1, the next customer's article would
  // also be taken twice.
  EXPECT_EQ(w<QLineEdit>(c, "qteCaisse")->text(), "1");
  // One water at 1500 and two "Préfixe" at 100 make 1700.
  EXPECT_DOUBLE_EQ(c->totalAPayer(), 1700);
  // The subtitle counts lines, not units: three units were sold here on two lines.
  EXPECT_EQ(w<QLabel>(c, "sousTitreCaisse")->text(), "2 article·s - Awa");
}

TEST_F(EcranTill, FonctionsDollarSeulementPourUneFirmeEnDollarsAvecUnTaux) {
  struct Cas {
    const char* devise;
    const char* taux;
    bool dollars;
  };
  // The dollar controls need both a USD firm and a rate that reads as a number above zero. The
  // rates "0", "" and "abc" each count as no rate, and a rate of 2500 does nothing for a firm in
  // FC.
  for (const Cas& k : QList<Cas>{{"FC", "2500", false},
                                 {"USD", "0", false},
                                 {"USD", "", false},
                                 {"USD", "abc", false},
                                 {"USD", "2500", true}}) {
    reglerPreferences(
        {QStringLiteral("devise=") + k.devise, QStringLiteral("taux=") + k.taux, "convertir_enfc=oui"});
    auto* c = ouvrir();
    auto* usd = w<QCheckBox>(c, "usdCaisse");
    EXPECT_EQ(usd->isVisible(), k.dollars) << k.devise << k.taux;
    // The box is ticked even where it is hidden, to show that its state alone cannot bring out the
    // francs field or the dollar change.
    usd->setChecked(true);
    epuiserEvenements();
    EXPECT_EQ(w<QLineEdit>(c, "montantFcCaisse")->isVisible(), k.dollars) << k.devise << k.taux;
    EXPECT_EQ(w<QLabel>(c, "renduUsdCaisse")->isVisible(), k.dollars) << k.devise << k.taux;
    // A dollar firm's totals are shown in francs.
    EXPECT_EQ(w<QLabel>(c, "totalApresRemiseCaisse")->text(),
              QStringLiteral("Total après remise : 0,00\u00a0") + (k.dollars ? "FC" : k.devise));
  }
}

// A dollar firm that does not convert: the totals say their currency, the francs field counts, and a
// sale left unpaid without a client goes no further than the till.
TEST_F(EcranTill, FrancsDansUneFirmeEnDollars) {
  reglerPreferences({"devise=USD", "taux=2800", "convertir_enfc=non"});
  produit("61234567", 10, 600);
  auto* c = ouvrir();
  scanner(c, "61234567");
  // 600 FC at a rate of 2800 is 0,2142… dollars, shown as 0,21.
  EXPECT_EQ(w<QLabel>(c, "totalTTC")->text(), "0,21\u00a0USD");
  w<QCheckBox>(c, "usdCaisse")->setChecked(true);
  // Zero is a valid amount but leaves the whole sale owed, and a debt needs a name: this is why
  // the client is asked for here and not once the francs below cover the price.
  w<QLineEdit>(c, "montantCaisse")->setText("0");
  c->valider();
  epuiserEvenements();
  EXPECT_FALSE(c->confirmation());
  EXPECT_EQ(BarreMessage::dernier(), "Le nom du client est obligatoire.");
  w<QLineEdit>(c, "montantFcCaisse")->setText("600");
  // The exact zero shows that the comparison uses the franc price of 600. Converting the displayed
  // 0,21 back would give 588 and leave a difference of 12.
  EXPECT_EQ(w<QLabel>(c, "differenceCaisse")->text(), "0,00\u00a0FC");  // in the francs received
  c->valider();
  ASSERT_TRUE(attendreQue([c] { return c->confirmation() != nullptr; }));
}

// One currency received at the till of a dollar firm: francs alone, or dollars alone where the totals
// are shown in francs. The sale goes through, is booked in the currency received (a franc product at
// its franc price, or its price in dollars), the difference reads in it, and the client owes nothing.
TEST_F(EcranTill, UneSeuleDeviseRecueDansUneFirmeEnDollars) {
  struct Cas {
    QString convertirEnFc;
    const char* champ;
    QString montant;
    QString devise;
    double total;
  };
  // 14500 FC at 2800 is 5,1785… dollars, so the second case types the rounded 5,18 while its
  // expected total keeps the full quotient.
  for (const Cas& c : {Cas{"non", "montantFcCaisse", "14500", "FC", 14500},
                       Cas{"oui", "montantCaisse", "5,18", "USD", 14500.0 / 2800}}) {
    SCOPED_TRACE(c.devise.toStdString());
    {
      // The scope object ends with this block, before the page opens. Emptying the tables keeps
      // the first round's FC line, its product and its client out of the second round, where they
      // would add another currency to the grouped result.
      const proprietaires::PorteeEssai essai;
      for (const QString t : {"ventes", "produits", "clients"}) db->execute("DELETE FROM " + t);
    }
    reglerPreferences({"devise=USD", "taux=2800", "convertir_enfc=" + c.convertirEnFc});
    produit("61234567", 10, 14500);
    auto* ecran = ouvrir();
    scanner(ecran, "61234567");
    w<QCheckBox>(ecran, "usdCaisse")->setChecked(true);
    w<QLineEdit>(ecran, c.champ)->setText(c.montant);
    EXPECT_EQ(w<QLabel>(ecran, "differenceCaisse")->text(), "0,00\u00a0" + c.devise);
    w<QLineEdit>(ecran, "clientCaisse")->setText("Ali");
    ecran->valider();
    ASSERT_TRUE(attendreQue([ecran] { return ecran->confirmation() != nullptr; }));
    QSignalSpy fin(ecran, &CaisseScreen::finalisationTerminee);
    QTest::keyClick(ecran->confirmation(), Qt::Key_Return);
    ASSERT_TRUE(attendreQue([&] { return fin.count() == 1; }));
    ASSERT_TRUE(fin.first().first().toBool());

    // What the drawer reads: the sale's lines per currency.
    const Rows parDevise = db->rawQuery(
        "SELECT devise, SUM(tot_pv + tva - remise) AS total FROM ventes WHERE status = 0 GROUP BY devise");
    // A single group means that the whole sale was booked in the currency received, with no part
    // left in the other one.
    ASSERT_EQ(parDevise.size(), 1);
    EXPECT_EQ(parDevise[0]["devise"].toString(), c.devise);
    // Comparing in centimes absorbs what is left between a typed 5,18 and the unrounded 14500 /
    // 2800, which a comparison of doubles would reject.
    EXPECT_EQ(montants::centimes(parDevise[0]["total"].toDouble()), montants::centimes(c.total));
    const Rows client =
        db->rawQuery("SELECT montant, montant_paye, montant_restant FROM clients WHERE client = 'Ali'");
    ASSERT_EQ(client.size(), 1);
    // The client owes nothing in two ways: the amount less what was paid is zero, and so is the
    // stored remainder. Checking one alone would let the two columns drift apart.
    EXPECT_EQ(montants::centimes(client[0]["montant"].toDouble() - client[0]["montant_paye"].toDouble()), 0);
    EXPECT_EQ(montants::centimes(client[0]["montant_restant"].toDouble()), 0);
    EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers"), 0);
  }
}

// Checks the menu and the title first, then captures the page in both themes at two window sizes.
TEST_F(EcranTill, MenuTitreEtCaptures) {
  for (const bool rapports : {false, true}) {
    pref("voir_rapport_vente", rapports ? "oui" : "non");
    auto* c = ouvrir();
    QStringList entrees;
    for (QAction* a : w<QToolButton>(c, "menuCaisse")->menu()->actions()) entrees << a->text();
    const QStringList attendues =
        rapports ? QStringList{"Importer les ventes",
                               "Exporter les ventes",
                               "Historique des Ventes - Recettes",
                               "Rapport des Ventes - Recettes",
                               "Factures",
                               "Ventes Manuelles"}
                 : QStringList{"Importer les ventes", "Exporter les ventes", "Ventes Manuelles"};
    // The lists are compared whole, so the order counts too: the right to see reports inserts
    // three entries between the export and the manual sales.
    EXPECT_EQ(entrees, attendues);
    EXPECT_EQ(w<QLabel>(c, "titreCaisse")->text(), "Pharmacie du Fleuve");
  }
  // Until here the title was the firm's name; once a branch name is set it takes its place, as the
  // check after the next opening shows.
  pref("nomsuccursale", "Succursale Gombe");
  produit("61234567", 10, 1500, "Paracétamol 500 mg");
  produit("61234568", 10, 2500, "Sirop contre la toux");
  produit("61234569", 10, 12000, "Amoxicilline 1 g");
  {
    const proprietaires::PorteeEssai essai;
    db->insert("clients", {{"client", "Ali Mbuyi"}, {"tel", "0990000000"}, {"status", 0}, {"idm", "M1"}});
  }

  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    for (const QSize taille : {QSize(1024, 600), QSize(1366, 768)}) {
      nav->resize(taille);
      {
        const proprietaires::PorteeEssai essai;
        // The end of a round turns the basket into dollar lines. Without this deletion the next
        // round would start with them beside its franc scans.
        semis(db).rawUpdate("DELETE FROM ventes");
      }
      // Puts back the currency that the dollar part of the previous round changed; it must come
      // before the page opens.
      pref("devise", "FC");
      auto* c = ouvrir();
      EXPECT_EQ(w<QLabel>(c, "titreCaisse")->text(), "Succursale Gombe");
      for (const char* code : {"61234567", "61234568", "61234569"}) scanner(c, code);
      w<QLineEdit>(c, "montantCaisse")->setText("20000");
      w<QLineEdit>(c, "remiseCaisse")->setText("500");
      capturerTill(nav, "panier_francs");
      auto* menu = w<QToolButton>(c, "menuCaisse")->menu();
      // popup returns at once, whereas exec would block the test until the menu closed and no
      // capture could be taken.
      menu->popup(c->mapToGlobal(QPoint(c->width() - 240, 40)));
      capturerTill(nav, "menu");
      menu->close();
      c->valider();
      capturerTill(nav, "confirmation");
      // Space puts the confirmation away and keeps the basket, so there is still a line whose
      // pencil can be clicked.
      QTest::keyClick(c->confirmation(), Qt::Key_Space);
      w<QToolButton>(c, "modifierLigne_0")->click();
      // The editor is a window of its own, hence the search among the top-level widgets.
      // Visibility is tested as well because a closed dialog may still be in that list.
      ASSERT_TRUE(attendreQue([] {
        for (QWidget* t : QApplication::topLevelWidgets())
          if (t->objectName() == "DialogueModifierProduit" && t->isVisible()) return true;
        return false;
      }));
      capturerTill(nav, "editeur_ligne");
      // Captures include the dialogs over the page, so an editor left open would show in the
      // dollar picture.
      for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == "DialogueModifierProduit") t->close();

      reglerPreferences({"devise=USD", "taux=2500", "convertir_enfc=oui"});
      {
        const proprietaires::PorteeEssai essai;
        // Reuses the scanned lines as dollar lines with plausible prices: 12000 becomes 12. The
        // divisor is a plain 1000 and has nothing to do with the rate of 2500 set above.
        semis(db).rawUpdate("UPDATE ventes SET devise = 'USD', tot_pv = tot_pv / 1000, pv = pv / 1000");
      }
      // The currency and the rows were changed behind the page's back, so a new page is opened to
      // read them.
      c = ouvrir();
      w<QCheckBox>(c, "usdCaisse")->setChecked(true);
      w<QLineEdit>(c, "montantCaisse")->setText("10");
      w<QLineEdit>(c, "montantFcCaisse")->setText("15000");
      w<QLineEdit>(c, "clientCaisse")->setText("Ali");
      epuiserEvenements();
      capturerTill(nav, "dollars_usd_coche");
    }
  }
}

TEST_F(EcranTill, EditeurDeLigneEtSuggestionsDeClients) {
  produit("61234567", 10);
  produit("61234568", 10);
  {
    const proprietaires::PorteeEssai essai;
    // Two of these four must never be offered: Zed has status 1 and Yan belongs to firm M2. That
    // leaves Ali and Béa, and Béa has no phone number on purpose.
    for (const auto& [nom, tel, statut, idm] :
         QList<std::tuple<QString, QVariant, int, QString>>{{"Ali", "0990000000", 0, "M1"},
                                                            {"Béa", "", 0, "M1"},
                                                            {"Zed", "1", 1, "M1"},
                                                            {"Yan", "2", 0, "M2"}})
      db->insert("clients", {{"client", nom}, {"tel", tel}, {"status", statut}, {"idm", idm}});
  }
  auto* c = ouvrir();
  scanner(c, "61234567");
  scanner(c, "61234568");
  ASSERT_EQ(c->nombreArticles(), 2);

  // Returns the visible editor, or null when there is none. The cast on the last return gives both
  // returns the same type, which a lambda without a declared type requires.
  const auto editeur = [] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->objectName() == "DialogueModifierProduit" && t->isVisible()) return t;
    return static_cast<QWidget*>(nullptr);
  };
  // Changes the quantity of the first line through the dialog and returns once the change and the
  // reload are over, so callers can compare the basket straight away.
  const auto editer = [&](const QString& quantite) {
    w<QToolButton>(c, "modifierLigne_0")->click();
    EXPECT_TRUE(attendreQue([&] { return editeur() != nullptr; }));
    QWidget* d = editeur();
    d->findChild<QLineEdit*>("champQuantite")->setText(quantite);
    d->findChild<QPushButton*>("validerEditeur")->click();
    attendreQue([c] { return !c->ajoutEnCours() && !c->chargementVentes(); });
    epuiserEvenements();
  };
  editer("3");
  EXPECT_DOUBLE_EQ(c->ventes().first().value("qte").toDouble(), 3);
  // Three units of the edited line and one of the other, at 1500 each: 4500 + 1500 = 6000.
  EXPECT_DOUBLE_EQ(c->totalAPayer(), 6000);
  // A quantity of zero removes the line rather than keeping it at nothing.
  editer("0");
  EXPECT_EQ(c->nombreArticles(), 1);
  EXPECT_EQ(c->ventes().size(), 1);

  // With the guard on removals the pencil still opens the editor, with the tap sound.
  pref("conditionner_suppression_commande", "oui");
  c = ouvrir();
  w<QToolButton>(c, "modifierLigne_0")->click();
  EXPECT_TRUE(attendreQue([&] { return editeur() != nullptr; }));
  EXPECT_EQ(sons.sons().last(), sons::kTape);
  editeur()->close();

  // An emptied client field offers every live client of the firm.
  auto* client = w<QLineEdit>(c, "clientCaisse");
  // QLineEdit signals a change only when the text differs. Setting "" on a field that is already
  // empty would start no search, hence the letter first.
  client->setText("A");
  client->setText("");
  ASSERT_TRUE(attendreQue([c] { return c->suggestionsClients().size() == 2; }));
  // Finds Béa's row instead of assuming an order; the rows of the list follow those of
  // suggestionsClients.
  const int bea = c->suggestionsClients().first().value("client").toString() == "Béa" ? 0 : 1;
  // Béa's phone is empty, so choosing her must wipe this old number; otherwise the sale would
  // carry the number of someone else.
  w<QLineEdit>(c, "telCaisse")->setText("ancien");
  auto* liste = w<QListView>(c, "suggestionsCaisse");
  Q_EMIT liste->clicked(liste->model()->index(bea, 0));
  epuiserEvenements();
  EXPECT_EQ(client->text(), "Béa");
  EXPECT_EQ(w<QLineEdit>(c, "telCaisse")->text(), "");
  EXPECT_TRUE(c->suggestionsClients().isEmpty());
  EXPECT_FALSE(liste->isVisible());
}

// The suggestions are a model: a narrower search keeps the chosen row selected and in view.
TEST_F(EcranTill, RechercheDeClientsGardeDefilementEtSelection) {
  {
    const proprietaires::PorteeEssai essai;
    // The two-digit numbers make the order of names the order of numbers, so row 31 is "Kabamba
    // 31".
    for (int i = 0; i < 40; ++i)
      db->insert("clients", {{"client", QStringLiteral("Kabamba %1").arg(i, 2, 10, QLatin1Char('0'))},
                             {"tel", QStringLiteral("09%1").arg(i)},
                             {"status", 0},
                             {"idm", "M1"}});
  }
  auto* c = ouvrir();
  auto* client = w<QLineEdit>(c, "clientCaisse");
  auto* liste = w<QListView>(c, "suggestionsCaisse");
  client->setText("Kabamba");
  ASSERT_TRUE(attendreQue([c] { return c->suggestionsClients().size() == 40; }));
  liste->setCurrentIndex(liste->model()->index(31, 0));
  liste->scrollTo(liste->currentIndex());
  const int defilement = liste->verticalScrollBar()->value();
  // Guards the test itself: if all the rows fitted in view, the scroll position would be 0 before
  // and after and prove nothing.
  ASSERT_GT(defilement, 0);
  // The text of a row has several parts separated by line breaks; the first one is the name.
  const auto choisi = [liste] { return liste->currentIndex().data().toString().section('\n', 0, 0); };

  // The trailing space changes the text, and so starts a new search, but still matches the same
  // forty names. The refresh must then leave the list as it was.
  client->setText("Kabamba ");
  // The pause after typing is a real timer here, which no event marks: past it the list is refreshed.
  laisserPasserTempsReel(200);
  EXPECT_EQ(liste->verticalScrollBar()->value(), defilement);
  EXPECT_EQ(choisi(), "Kabamba 31");
  client->setText("Kabamba 3");
  // "Kabamba 3" keeps 30 to 39, so the chosen client moves from row 31 to row 1. The selection has
  // to follow the client, not the row number.
  ASSERT_TRUE(attendreQue([c] { return c->suggestionsClients().size() == 10; }));
  EXPECT_EQ(choisi(), "Kabamba 31");
  EXPECT_TRUE(liste->selectionModel()->isSelected(liste->currentIndex()));
  EXPECT_TRUE(liste->viewport()->rect().intersects(liste->visualRect(liste->currentIndex())));
}

// A firm's whole register is reachable a page at a time; the query waits for a pause in the typing.
TEST_F(EcranTill, ClientsParPagesJusquAuDernier) {
  // One transaction for all the inserts avoids a commit per row, which would slow the test down.
  DatabaseService::instance().transaction([](Executor& t) {
    const proprietaires::PorteeEssai essai;
    for (int i = 0; i < 120; ++i)
      t.insert("clients", {{"client", QStringLiteral("Kabamba %1").arg(i, 3, 10, QLatin1Char('0'))},
                           {"tel", QStringLiteral("09%1").arg(i)},
                           {"status", 0},
                           {"idm", "M1"}});
    // Does not match "Kab": it keeps the expected end at 120, although the register holds 121
    // clients.
    t.insert("clients", {{"client", "Ilunga"}, {"tel", "081"}, {"status", 0}, {"idm", "M1"}});
  });
  // Set before the page opens, so the pause after typing waits for avancer and cannot end on its
  // own between two checks.
  horloge::simulerDelais(true);
  auto* c = ouvrir();
  auto* client = w<QLineEdit>(c, "clientCaisse");
  auto* liste = w<QListView>(c, "suggestionsCaisse");
  client->setText("K");
  client->setText("Kab");
  epuiserEvenements();
  EXPECT_TRUE(c->suggestionsClients().isEmpty());  // no pause yet
  horloge::avancer(30);
  ASSERT_TRUE(attendreQue([c] { return c->suggestionsClients().size() == caissePanier::kPageClients; }));
  EXPECT_EQ(c->suggestionsClients().first().value("client").toString(), "Kabamba 000");
  // Scrolls to the end, which is what makes the page ask for more, then waits for the total
  // expected. It returns false when that total is not reached in time, and the last call relies on
  // this.
  const auto jusquAuBout = [&](int attendu, int msMax = 5000) {
    liste->scrollToBottom();
    return attendreQue([&] { return c->suggestionsClients().size() == attendu; }, msMax);
  };
  ASSERT_TRUE(jusquAuBout(100));
  ASSERT_TRUE(jusquAuBout(120));
  // Going back up first makes the next scroll to the bottom a real movement; a bar already at its
  // end would report no change and ask for nothing.
  liste->scrollToTop();
  // A further page would be asked at once and read locally: a second is many times what one takes.
  EXPECT_FALSE(jusquAuBout(121, 1000));
  EXPECT_EQ(c->suggestionsClients().last().value("client").toString(), "Kabamba 119");
  // Another text starts again from its own first page.
  client->setText("Kabamba 11");
  horloge::avancer(30);
  // "Kabamba 11" matches 110 to 119, ten names. "Kabamba 011" is not among them, because a zero
  // follows the space.
  ASSERT_TRUE(attendreQue([c] { return c->suggestionsClients().size() == 10; }));
  EXPECT_EQ(c->suggestionsClients().first().value("client").toString(), "Kabamba 110");
}

// ---------------------------------------------------------------------------------------------
// Server flavour

class EcranTillServeur : public EcranTill {
 protected:
  // The inherited SetUp comes first, since it sets the base preferences and the navigator. The
  // product then goes into the server's database and not the local one, with a stock of 5; the
  // tests open the page afterwards, when internet_only is already set.
  void SetUp() override {
    EcranTill::SetUp();
    pref("internet_only", "oui");
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      lignesPousseesSemees::produit(b, "M1", "S1", "Paracétamol", "61234567", 5,
                                    {{"pv", 1500}, {"pa", 900}, {"devise", "FC"}});
    });
  }
};

TEST_F(EcranTillServeur, ScanEnregistreEtSecondEssaiMemeIdentifiant) {
  auto* c = ouvrir();
  CaptureJournal journal;
  // This first scan is answered normally and gives the line a quantity of 1, the base for the
  // count at the end.
  scanner(c, "61234567");
  ASSERT_EQ(c->ventes().size(), 1);

  serveurEssai().oublierRequetes();
  // The first post outlives its limit and is lost; the second carries the same line. The first
  // answer is held until the test has seen the second try, and the limit runs on the fake clock.
  horloge::simulerDelais(true);
  // Shared by the test and the server's handler, which waits while the test goes on, hence the
  // atomics. The shared pointer keeps it alive for as long as the interceptor holds a copy.
  struct Porte {
    ServeurEssai* serveur;
    std::atomic<bool> ouverte{false};
    std::atomic<int> vus{0};
  };
  const auto porte = std::make_shared<Porte>();
  porte->serveur = &serveurEssai();
  serveurEssai().setIntercepteur([porte](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // The counter moves only for sale posts, because other actions leave the test at its first
    // half. The first post reads 0 and is held; the second reads 1 and goes to the normal
    // handling.
    if (r.valeur("action") != "enregistrer_vente" || porte->vus++ > 0) return std::nullopt;
    // The wait also ends when patienter returns false, so a test that stops early does not leave
    // the handler looping.
    while (!porte->ouverte && porte->serveur->http().patienter(5)) {
    }
    return ReponseHttp::json(QJsonObject{{"status", "success"}});
  });
  auto* recherche = w<QLineEdit>(c, "rechercheCaisse");
  recherche->setFocus();
  QTest::keyClicks(recherche, "61234567");
  QTest::keyClick(recherche, Qt::Key_Return);
  // The clock may move only once the post has arrived. Advanced earlier, it could pass the limit
  // before the request the test means to lose was under way.
  ASSERT_TRUE(attendreQue([&] { return porte->vus == 1; }));
  avancerHorloge(horloge::delaiMs(apiCaisse::kDelaiMs));
  ASSERT_TRUE(attendreQue([&] { return porte->vus == 2; }));
  ASSERT_TRUE(attendreQue([c] { return !c->ajoutEnCours(); }));
  // Opened only after the second try has finished, so the late answer to the first one comes when
  // the till has stopped waiting for it.
  porte->ouverte = true;
  const auto envois = requetes("enregistrer_vente");
  ASSERT_EQ(envois.size(), 2);
  // The two posts carry identical data, identifier included, which lets the same sale be
  // recognised when it arrives again.
  EXPECT_EQ(envois[0].valeur("data"), envois[1].valeur("data"));
  EXPECT_TRUE(journal.contient("[CAISSE] délai dépassé → second essai, même identifiant"));
  attendreQue([c] { return c->ventes().size() == 1 && c->ventes().first().value("qte").toDouble() == 2; });
  // The held post was answered by the interceptor and recorded nothing, so the total is 1 from the
  // first scan and 1 from the second try.
  EXPECT_DOUBLE_EQ(c->ventes().first().value("qte").toDouble(), 2);

  // The members in the order the server reads them.
  QStringList membres;
  // The names are read from the raw text because QJsonObject sorts its keys, and parsing would
  // lose the order under test.
  auto it = QRegularExpression(R"re("([a-z_]+)":)re").globalMatch(envois[0].valeur("data"));
  while (it.hasNext()) membres << it.next().captured(1);
  EXPECT_EQ(membres, (QStringList{"id_produit",
                                  "produit",
                                  "qte",
                                  "pa",
                                  "pv",
                                  "mois",
                                  "annee",
                                  "id_categorie",
                                  "facture",
                                  "date_operation",
                                  "tva",
                                  "user",
                                  "id_user",
                                  "barcode",
                                  "nature",
                                  "devise",
                                  "qte_par_gros",
                                  "pv_gros",
                                  "iu",
                                  "vendresansstock",
                                  "vente_stock_insuffisant"}));
}

TEST_F(EcranTillServeur, RefusEtPannesDuServeur) {
  auto* c = ouvrir();
  struct Cas {
    const char* nom;
    int statut;
    QByteArray corps;
    QString message;  // shown; empty: nothing shown
  };
  // A refusal is a readable answer with status "error": its message is shown, or a default text
  // when it has none. A 500 or a body that is not JSON shows nothing in the message bar. The
  // basket stays empty in all four cases.
  const QList<Cas> cas = {
      {"refus avec message", 200, R"({"status":"error","message":"Stock épuisé"})", "Stock épuisé"},
      {"refus sans message", 200, R"({"status":"error"})", "Vente refusée par le serveur"},
      {"erreur 500", 500, "panne", ""},
      {"pas du JSON", 200, "<html>", ""}};
  for (const Cas& k : cas) {
    // A known message goes up first. Where nothing should be shown, finding "rien" still there
    // proves it, and a message from the previous case cannot pass for a new one.
    BarreMessage::montrer(c, "rien", 10);
    serveurEssai().setIntercepteur([k](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.valeur("action") != "enregistrer_vente") return std::nullopt;
      ReponseHttp rep = ReponseHttp::texte(QString::fromUtf8(k.corps), k.statut);
      return rep;
    });
    scanner(c, "61234567");
    EXPECT_EQ(BarreMessage::dernier(), k.message.isEmpty() ? QStringLiteral("rien") : k.message) << k.nom;
    EXPECT_TRUE(c->ventes().isEmpty()) << k.nom;
  }
}

// A price the server sent that is no number never reaches the basket as 0: the scan is refused, nothing sent.
TEST_F(EcranTillServeur, PrixIllisibleDuProduitScanne) {
  auto* c = ouvrir();
  // Null is read as 0 and a decimal comma is accepted, so "1500,5" is sent as 1500.5. Letters, an
  // object or two commas as in "1,2,3" are refused, and the message quotes the value, with "?" for
  // an object.
  const struct {
    const char* champ;
    const char* valeur;
    const char* erreur;  // nullptr: the sale goes with `envoye` as that member
    double envoye;
  } cas[] = {
      {"pv", R"("abc")", "Erreur: « pv » n'est pas un nombre : « abc »", 0},
      {"tva", R"({"v":1})", "Erreur: « tva » n'est pas un nombre : « ? »", 0},
      {"pa", R"("1,2,3")", "Erreur: « pa » n'est pas un nombre : « 1,2,3 »", 0},
      {"tva", "null", nullptr, 0},
      {"pv", R"("1500,5")", nullptr, 1500.5},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(std::string(k.champ) + " = " + k.valeur);
    serveurEssai().oublierRequetes();
    Avis::info(QStringLiteral("rien"), 10);
    // The object ends with the field under test, after a good value for the same name. The later
    // one must win, so a single template serves all the cases.
    const QString produit = QStringLiteral(R"({"id":"1","produit":"Paracétamol","barcode":"61234567",)"
                                           R"("nature":"Produit","devise":"FC","pa":900,"pv":1500,"tva":0,)"
                                           R"("qte":5,"%1":%2})")
                                .arg(k.champ, k.valeur);
    serveurEssai().setIntercepteur([produit](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.valeur("action") != "rechercher_produit") return std::nullopt;
      return ReponseHttp::texte(QStringLiteral(R"({"status":"success","produit":%1})").arg(produit), 200);
    });
    scanner(c, "61234567");
    const auto envois = requetes("enregistrer_vente");
    if (k.erreur) {
      EXPECT_EQ(Avis::dernier(), QString::fromUtf8(k.erreur));
      // The refusal comes before anything is posted, so the server has no line to undo.
      EXPECT_TRUE(envois.isEmpty());
      continue;
    }
    ASSERT_EQ(envois.size(), 1);
    const QJsonObject data = QJsonDocument::fromJson(envois[0].valeur("data").toUtf8()).object();
    // The comparison is with a JSON number: the text "1500.5" would fail, even though the product
    // arrived with its price as text.
    EXPECT_EQ(data.value(QLatin1String(k.champ)), QJsonValue(k.envoye));
  }
}

// A basket line with an unreadable amount leaves the last basket and its total on screen, with the reason.
TEST_F(EcranTillServeur, LigneIllisibleDuPanier) {
  auto* c = ouvrir();
  scanner(c, "61234567");
  ASSERT_EQ(c->ventes().size(), 1);
  // Kept as the reference: a refused reload must leave this exact total, not zero.
  const double total = c->totalAPayer();
  ASSERT_GT(total, 0);
  // The readable case has to stay last, since it replaces the basket and its total while the two
  // before it are compared with the total of the first scan.
  const struct {
    const char* membres;
    const char* erreur;  // nullptr: the basket follows with `attendu` to pay
    double attendu;
  } cas[] = {
      {R"("tot_pv":"abc","tva":0,"remise":0)", "« tot_pv » n'est pas un nombre : « abc »", 0},
      {R"("tot_pv":100,"tva":0,"remise":"x")", "« remise » n'est pas un nombre : « x »", 0},
      {R"("tot_pv":"100,5","tva":null,"remise":null)", nullptr, 100.5},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.membres);
    BarreMessage::montrer(c, "rien", 10);
    const QString corps = QStringLiteral(R"({"status":"success","ventes":[{"id":"1","id_produit":"1",)"
                                         R"("produit":"Paracétamol","qte":1,"pv":100,"devise":"FC",%1}]})")
                              .arg(QLatin1String(k.membres));
    serveurEssai().setIntercepteur([corps](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.valeur("action") != "get_ventes") return std::nullopt;
      return ReponseHttp::texte(corps, 200);
    });
    attendre(c->rechargerVentes());
    EXPECT_EQ(BarreMessage::dernier(), k.erreur ? QString::fromUtf8(k.erreur) : QStringLiteral("rien"));
    // With null read as zero, the last case pays 100,5 + 0 − 0.
    EXPECT_DOUBLE_EQ(c->totalAPayer(), k.erreur ? total : k.attendu);
  }
}

TEST_F(EcranTillServeur, CompteDuPanierQuiNEstPasEntier) {
  auto* c = ouvrir();
  scanner(c, "61234567");
  ASSERT_EQ(c->nombreArticles(), 1);
  // Neither a fraction nor a number in quotes is taken as a count, so the article count keeps its
  // former 1 instead of becoming 2.
  for (const char* compte : {"2.5", R"("2")"}) {
    serveurEssai().setIntercepteur([compte](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      // The count travels in its own request, apart from the lines. Only that one is altered,
      // which is why the basket can load while its count fails.
      if (r.valeur("action") != "get_ventes_count") return std::nullopt;
      return ReponseHttp::texte(QStringLiteral(R"({"status":"success","count":%1})").arg(compte), 200);
    });
    // A new capture per round, so the line logged for the first value cannot satisfy the second.
    CaptureJournal journal;
    attendre(c->rechargerVentes());
    EXPECT_EQ(c->nombreArticles(), 1) << compte;
    EXPECT_EQ(c->ventes().size(), 1) << compte;  // the basket itself still loads
    EXPECT_TRUE(journal.contient("Erreur lors du comptage des ventes : Le nombre reçu n'est pas un entier"))
        << compte;
  }
}

TEST_F(EcranTillServeur, ValiderVente) {
  auto* c = ouvrir();
  scanner(c, "61234567");
  ASSERT_EQ(c->ventes().size(), 1);
  TransmissionRecu avant;
  // A receipt left from before. A failed validation must not touch it, or the printing page could
  // present a sale that was never closed.
  avant.facture = "ANCIENNE";
  avant.ecrire();
  struct Cas {
    const char* nom;
    int statut;
    QByteArray corps;
    int delaiMs;
    QString message;
  };
  // Messages are compared by their beginning, because network errors go on with details. In the
  // last case the body says success but is delayed by 2500 ms: the till has given up by then, and
  // must report a failure.
  const QList<Cas> cas = {
      {"refus", 200, R"({"status":"error","message":"Client inconnu"})", 0, "Client inconnu"},
      {"refus muet", 200, R"({"status":"error"})", 0, "Erreur serveur"},
      {"500", 500, "panne", 0, "rien"},
      {"illisible", 200, "<html>", 0, "Erreur réseau : "},
      {"délai", 200, R"({"status":"success"})", 2500, "Erreur réseau : "}};
  w<QLineEdit>(c, "montantCaisse")->setText("1500");
  for (const Cas& k : cas) {
    BarreMessage::montrer(c, "rien", 10);
    // Prepared for one request only, so a case leaves nothing over for the next.
    serveurEssai().setComportement(kApiTill, {.delaiMs = k.delaiMs,
                                              .statut = k.statut,
                                              .corps = k.corps,
                                              .typeContenu = "application/json",
                                              .fois = 1});
    QSignalSpy fin(c, &CaisseScreen::finalisationTerminee);
    attendre(c->traiterEnregistrement("Ali", "099"));
    EXPECT_FALSE(fin.first().first().toBool()) << k.nom;
    EXPECT_TRUE(BarreMessage::dernier().startsWith(k.message))
        << k.nom << BarreMessage::dernier().toStdString();
    EXPECT_EQ(TransmissionRecu::lire().facture, "ANCIENNE") << k.nom;
  }
  serveurEssai().effacerComportements();
  // The same basket is validated again without a new scan: the five failures above must have left
  // it ready to be sold.
  attendre(c->traiterEnregistrement("Ali", "099"));
  // The list also holds the failed attempts, hence the last entry in the checks below.
  const auto v = requetes("valider_vente");
  ASSERT_FALSE(v.isEmpty());
  EXPECT_EQ(v.last().valeur("panier"), "U1");
  EXPECT_EQ(v.last().valeur("montant_recu"), "1500.0");
  EXPECT_TRUE(v.last().valeur("iu").startsWith("CU120250314093005"));
  // The receipt carries the invoice number sent to the server, so the printed paper and the
  // recorded sale can be matched.
  EXPECT_EQ(TransmissionRecu::lire().facture, v.last().valeur("facture"));
  EXPECT_EQ(TransmissionRecu::lire().client, "Ali");
  EXPECT_EQ(nav->courant()->objectName(), "ImprimerScreen");
  // The closed line is a sale row the normal devices receive, and only that: the basket keeps no copy.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // The status is compared with the text '0' because SQLite does not treat the number 0 and the
    // text '0' as equal here: the line's values are expected as strings.
    EXPECT_EQ(
        b.rawQuery("SELECT COUNT(*) AS n FROM auto_sync_lignes WHERE tbl = 'ventes' AND "
                   "json_extract(donnees, '$.status') = '0' AND json_extract(donnees, '$.client') = 'Ali'")
            .first()
            .value("n")
            .toInt(),
        1);
    EXPECT_TRUE(b.rawQuery("SELECT 1 FROM caisse_ventes").isEmpty());
  });
  // Counts the sale rows whatever their status or client, so a second copy that the filtered query
  // above would miss is caught here.
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), "ventes"), 1);
}

TEST_F(EcranTillServeur, SeuleLaDerniereRechercheDeClientsCompte) {
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    for (const char* nom : {"Ali", "Alain", "Béa"})
      lignesPousseesSemees::pousser(b, "clients", "M1", "S1",
                                    {{"client", nom},
                                     {"tel", "099"},
                                     {"status", "0"},
                                     {"iu", QStringLiteral("CL") + QString::fromUtf8(nom)}});
  });
  // The answer to "A" is held until the one to "Al" has been shown.
  struct Porte {
    ServeurEssai* serveur;
    std::atomic<bool> ouverte{false};
  };
  const auto porte = std::make_shared<Porte>();
  porte->serveur = &serveurEssai();
  // Holds only the search for exactly "A", and then lets it be answered normally. The reply is
  // therefore a valid one that merely comes too late.
  serveurEssai().setIntercepteur([porte](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") == "search_clients" && r.valeur("query") == "A")
      while (!porte->ouverte && porte->serveur->http().patienter(5)) {
      }
    return std::nullopt;
  });
  auto* c = ouvrir();
  auto* client = w<QLineEdit>(c, "clientCaisse");
  // Keys typed without a pause make one query.
  client->setText("B");
  client->setText("Bé");
  ASSERT_TRUE(attendreQue([&] { return !requetes("search_clients").isEmpty(); }));
  EXPECT_EQ(requetes("search_clients").size(), 1);
  client->setText("A");
  // The search for "A" must have left before the next letter is typed; otherwise the two would
  // merge into one query, as "B" and "Bé" did.
  ASSERT_TRUE(attendreQue([&] { return requetes("search_clients").size() == 2; }));
  client->setText("Al");
  ASSERT_TRUE(attendreQue([&] { return c->suggestionsClients().size() == 2; }));
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);  // "A" still waits
  porte->ouverte = true;
  // Waits until the late answer has been received, then lets its events run. Comparing sooner
  // would pass without the old answer having had its chance to replace the list.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  ASSERT_EQ(c->suggestionsClients().size(), 2);
  // One query each for "Bé", "A" and "Al".
  EXPECT_EQ(requetes("search_clients").size(), 3);

  // A product the server does not know: the field is emptied, nothing added.
  scanner(c, "12121212");
  // This differs from the local till, where an unknown code stays in the field.
  EXPECT_EQ(w<QLineEdit>(c, "rechercheCaisse")->text(), "");
  EXPECT_TRUE(c->ventes().isEmpty());
  EXPECT_TRUE(requetes("enregistrer_vente").isEmpty());
}

}  // namespace
