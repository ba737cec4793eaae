/*
 * Exercises the sawing calculator and the screen that sells by amount, where the cashier types a
 * sum and the quantity is that sum divided by the unit price. The screen is opened on a navigator
 * above a blank page, driven by keys, clicks or direct calls, then judged by its labels, the lines
 * in the database and the page shown next. Dialogs and page changes arrive through the event loop,
 * so the tests wait for them before looking. The checks of the screen and those of the stored
 * stock are tested apart, as the displayed stock may be out of date.
 */
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "auth/admin_guard.h"
#include "auth/admin_guard_dialog.h"
#include "auth/preferences_protegees.h"
#include "base_panier.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "support/ecran_essai.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "vente/calculateur_sciage.h"
#include "vente/ventes_par_total_screen.h"
#include "vente/ventes_serveur_service.h"

namespace {

void capturerMontant(QWidget* w, const QString& nom) {
  capturerWidget(w, QStringLiteral("ventes_") + nom, 100);
}

// The expected values follow a cylinder whose diameter is the mean of the two sides less 5,
// rounded up, in centimetres. For 30 and 40 over 2 m: 35 - 5 = 30, so pi x 0.15² x 2 = 0.141, and
// at 200 that makes 28.27. Fuel adds a flat 5, even when the length is 0. For 30.2 and 40, 30.1 is
// rounded up to 31 and gives 0.151. For 4 and 4 the diameter would be -1, which must count as 0,
// since squaring it would yield a volume of 0.001.
TEST(CalculateurSciage, ValeursCalculees) {
  const struct {
    double a, b, l, pv;
    bool carburant;
    const char* volume;
    const char* total;
  } cas[] = {{30, 40, 2, 200, false, "0.141", "28.27"},  {30, 40, 2, 200, true, "0.141", "33.27"},
             {30.2, 40, 2, 0, false, "0.151", "0.00"},   {50, 50, 3.5, 120, false, "0.557", "66.80"},
             {30, 40, 0, 200, false, "0.000", "0.00"},   {30, 40, 0, 200, true, "0.000", "5.00"},
             {30.1, 29.9, 1, 0, false, "0.049", "0.00"},  // mean less 5 is 25, not a hair above
             {4, 4, 10, 100, false, "0.000", "0.00"}};    // too thin for any wood
  for (const auto& c : cas) {
    const auto t = CalculateurSciage::calculer(c.a, c.b, c.l, c.pv, c.carburant);
    EXPECT_EQ(QString::number(t.volume, 'f', 3), c.volume) << c.a << " " << c.b << " " << c.l;
    EXPECT_EQ(QString::number(t.total, 'f', 2), c.total) << c.a << " " << c.b << " " << c.l;
  }
  EXPECT_EQ(CalculateurSciage::arrondirValeurIntermediaire(30.1), 31);
}

// The labels follow each change of a field, with no button to press, and show a decimal comma. The
// figures are those of the 50 by 50 by 3.5 case above at 120: 66.80, then 71.80 with fuel.
TEST(CalculateurSciage, SaisieAuClavier) {
  CalculateurSciage d("Madrier", 120);
  EXPECT_EQ(d.findChild<QLabel*>("volumeSciage")->text(), "Volume: 0 m3");
  EXPECT_EQ(d.findChild<QLabel*>("totalSciage")->text(), "Total: 0,00");
  d.findChild<QLineEdit*>("cote1")->setText("50");
  d.findChild<QLineEdit*>("cote2")->setText("50");
  d.findChild<QLineEdit*>("metre")->setText("3,5");  // a decimal comma is read
  EXPECT_EQ(d.findChild<QLabel*>("volumeSciage")->text(), "Volume: 0,557 m3");
  EXPECT_EQ(d.findChild<QLabel*>("totalSciage")->text(), "Total: 66,80");
  d.findChild<QCheckBox*>("carburantSciage")->setChecked(true);
  EXPECT_EQ(d.findChild<QLabel*>("totalSciage")->text(), "Total: 71,80");
  // Text that is no number is refused with a message and counts for nothing.
  d.findChild<QLineEdit*>("metre")->setText("abc");
  // The fuel box is still ticked, so its 5 remains while the unreadable length brings the wood to
  // 0.
  EXPECT_EQ(d.findChild<QLabel*>("totalSciage")->text(), "Total: 5,00");
  EXPECT_TRUE(d.findChild<QLineEdit*>("metre")->property("erreur").toBool());
}

class EcranParTotal : public BasePanier {
 protected:
  // The page registry outlives a test, so what is registered here is taken out again in TearDown.
  // The marked object name lets a test recognise that the screen has moved on.
  void SetUp() override {
    BasePanier::SetUp();
    // The sale screen that follows an add is someone else's: a marked page stands in for it.
    Pages::enregistrer("VentesScreen", [](const QVariantMap&) {
      auto* w = new QWidget;
      w->setObjectName("VentesScreenSuivant");
      return w;
    });
  }
  void TearDown() override {
    Pages::retirer("VentesScreen");
    // One test leaves the dark theme on, and the theme is global, so the light one is put back for
    // the tests that follow.
    theme::appliquer(false);
    BasePanier::TearDown();
  }
  // The price, the stock and the quantity already in the basket are passed by the test and may
  // differ from the stored product. This is how a zero price or an outdated stock is brought to
  // the screen.
  VentesParTotalScreen* ouvrir(Navigateur& nav, qint64 id, double pv, double stock, double panier = 0,
                               const QString& nature = "Produit") {
    nav.resize(1000, 700);
    nav.show();
    nav.push(new QWidget);  // the sale screen it came from
    const Row p = ligneProduit(id);
    auto* e = new VentesParTotalScreen({{"barcode", p.value("barcode", "ABSENT")},
                                        {"id_categorie", "C1"},
                                        {"id", id},
                                        {"nature", nature},
                                        {"produit", p.value("produit", "Article absent")},
                                        {"pa", 60.0},
                                        {"pv", pv},
                                        {"qte", stock},
                                        {"tva", 16.0},
                                        {"quantite_panier", panier}});
    nav.push(e);
    return e;
  }
  // Sends the keys one by one through the keypad's entry point, so the amount is checked again
  // after each character. It adds to what is already typed; clear the amount first for a fresh
  // entry.
  static void taper(VentesParTotalScreen* e, const QString& touches) {
    for (const QChar c : touches) e->surTouche(QString(c));
  }
};

// The amount is kept as text and is never empty: a first digit replaces the 0, a point after 0
// gives "0.", a second point is ignored, and erasing the last digit brings 0 back.
TEST_F(EcranParTotal, Clavier) {
  const qint64 a = produit("K1", 100);
  Navigateur nav;
  VentesParTotalScreen* e = ouvrir(nav, a, 100, 100);
  const struct {
    const char* depart;
    const char* touche;  // "<" erases
    const char* attendu;
  } cas[] = {{"0", "5", "5"}, {"0", ".", "0."}, {"0", "0", "0"},     {"12.5", ".", "12.5"},
             {"7", "<", "0"}, {"0", "<", "0"},  {"12.5", "<", "12."}};
  for (const auto& c : cas) {
    while (e->montantTexte() != "0") e->surSupprimer();
    // The loop has already brought the amount to 0, so a case that starts from 0 needs no typing.
    if (QString(c.depart) != "0") taper(e, c.depart);
    if (QString(c.touche) == "<")
      e->surSupprimer();
    else
      e->surTouche(c.touche);
    EXPECT_EQ(e->montantTexte(), c.attendu) << c.depart << " + " << c.touche;
  }
  auto* ajouter = e->findChild<QPushButton*>("ajouterParTotal");
  while (e->montantTexte() != "0") e->surSupprimer();
  EXPECT_FALSE(ajouter->isEnabled());  // nothing to add for 0
  e->findChild<QAbstractButton*>("touche_2")->click();
  EXPECT_TRUE(ajouter->isEnabled());
  // An amount of 2 at a price of 100 is 0.02 of a unit.
  EXPECT_DOUBLE_EQ(e->quantite(), 0.02);
  e->findChild<QAbstractButton*>("touche_point")->click();
  e->findChild<QAbstractButton*>("toucheEffacer")->click();
  EXPECT_EQ(e->montantTexte(), "2");
  EXPECT_EQ(e->findChild<QLabel*>("montantParTotal")->text(), "2");
  // The keyboard types as the keypad does.
  QTest::keyClicks(e, "5,5");
  // From 2, the keys give 25, then "25." as the comma is taken for a point, then 25.5, and
  // Backspace removes the last 5.
  QTest::keyClick(e, Qt::Key_Backspace);
  EXPECT_EQ(e->montantTexte(), "25.");
}

// A shortage can be permitted by preference, an invalid price cannot. At a price of 100, an amount
// of 300 asks for 3 units where 2 are available.
TEST_F(EcranParTotal, ManqueEtPrixInvalide) {
  const qint64 a = produit("M1", 2);
  Navigateur nav;
  VentesParTotalScreen* e = ouvrir(nav, a, 100, 2);
  taper(e, "300");
  auto* ligne = e->findChild<QLabel*>("manqueParTotal");
  auto* ajouter = e->findChild<QPushButton*>("ajouterParTotal");
  EXPECT_TRUE(e->manque());
  EXPECT_EQ(ligne->text(), "Stock insuffisant (2 disponible)");
  EXPECT_FALSE(ajouter->isEnabled());
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerMontant(&nav, "par_total_manque");
  }
  // A permitted shortage lets it through.
  PreferencesStore::instance().setString("vente_stock_insuffisant", "oui");
  // One more key makes the screen read the preference again. The amount is now 3000, or 30 units
  // for a stock of 2, and it is still allowed.
  e->surTouche("0");
  EXPECT_TRUE(ligne->text().isEmpty());
  EXPECT_TRUE(ajouter->isEnabled());

  Navigateur nav2;
  VentesParTotalScreen* z = ouvrir(nav2, a, 0, 2);
  taper(z, "50");
  // With a price of 0 no quantity can be worked out. The shortage preference is still "oui" from
  // above, so this refusal does not depend on it.
  EXPECT_TRUE(z->manque());
  EXPECT_EQ(z->findChild<QLabel*>("manqueParTotal")->text(), "Prix unitaire invalide : vente impossible.");
  EXPECT_FALSE(z->findChild<QPushButton*>("ajouterParTotal")->isEnabled());
  // Calls the add directly, past the disabled button, to prove that the method makes the same
  // check itself and writes nothing.
  attendre(z->surAjouter());
  EXPECT_TRUE(lignes(a).isEmpty());
}

// The keypad's amount is money: a third decimal or an absurd sum is said and sells nothing.
TEST_F(EcranParTotal, MontantRefuseParLeLecteur) {
  const qint64 a = produit("M1", 100);
  Navigateur nav;
  VentesParTotalScreen* e = ouvrir(nav, a, 100, 100);
  // The first amount is only about 0.025 of a unit, well within the stock of 100, so its refusal
  // can come only from the decimals. The second would also exceed the stock, and the message about
  // the amount must win over the one about the shortage.
  for (const auto& [touches, refus] : {std::pair{"2.505", "Montant : deux décimales au plus."},
                                       std::pair{"9999999999999", "Montant : le montant est trop élevé."}}) {
    while (e->montantTexte() != "0") e->surSupprimer();
    taper(e, touches);
    EXPECT_EQ(e->findChild<QLabel*>("manqueParTotal")->text(), QString::fromUtf8(refus)) << touches;
    EXPECT_FALSE(e->findChild<QPushButton*>("ajouterParTotal")->isEnabled()) << touches;
    attendre(e->surAjouter());
    EXPECT_TRUE(lignes(a).isEmpty()) << touches;
  }
}

// The quantity worked out replaces the one in the basket: 1000 / 300 = 3.33, not 4.33 with the
// unit tapped before. The stock available is the 9 shown plus the 1 already in the basket, hence
// the 10.0 in the journal.
TEST_F(EcranParTotal, AjoutEcritPuisCedeLaPlace) {
  const qint64 a = produit("A1", 10, "Produit", 300);
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  Navigateur nav;
  VentesParTotalScreen* e = ouvrir(nav, a, 300, 9, 1);
  // The screen loads its lines after it opens, so the badge is worth reading only once the count
  // has arrived.
  ASSERT_TRUE(attendreQue([&] { return e->nombreLignes() == 1; }));
  EXPECT_EQ(e->findChild<QLabel*>("badgeParTotal")->text(), "1");
  taper(e, "1000");
  CaptureJournal journal;
  const int profondeur = nav.profondeur();
  e->findChild<QPushButton*>("ajouterParTotal")->click();
  ASSERT_TRUE(attendreQue([&] { return nav.courant()->objectName() == "VentesScreenSuivant"; }));
  // An unchanged depth means that the sale screen took the place of this one and was not stacked
  // on top, so going back does not return to a finished entry.
  EXPECT_EQ(nav.profondeur(), profondeur);
  const Rows l = lignes(a);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]["qte"].toDouble(), 1000.0 / 300.0);
  EXPECT_TRUE(journal.contient("Valeur saisie: 1000.0"));
  EXPECT_TRUE(journal.contient("Quantité calculée: 3.3333333333333335"));
  EXPECT_TRUE(journal.contient("Quantité stock : 10.0"));

  // Refused by the stored stock: the bar and the toast, the screen stays.
  Navigateur nav2;
  // The screen believes in 100 units and lets the 10 units asked for (3000 / 300) through. About
  // 6.67 are stored after the first sale, so the refusal has to come from the write. The typed
  // amount is kept for the cashier to correct.
  VentesParTotalScreen* r = ouvrir(nav2, a, 300, 100);  // the stock shown was stale
  taper(r, "3000");
  attendre(r->surAjouter());
  EXPECT_EQ(Avis::dernier(), "Stock insuffisant pour cette vente.");
  EXPECT_EQ(BarreMessage::dernier(), "Stock insuffisant pour cette vente.");
  EXPECT_EQ(nav2.courant(), r);
  EXPECT_EQ(r->montantTexte(), "3000");
}

// Follows the article sheet from its totals to a removal, first with the administrator's check
// refused, then with the check switched off. Two taps on the first product have merged, so three
// taps give two rows.
TEST_F(EcranParTotal, FeuilleEtRetraitGarde) {
  PreferencesStore::instance().setString(AdminGuard::kCleCondition, "oui");
  PreferencesProtegees::ecrire("mdpadmin", "adm");
  const qint64 a = produit("S1", 10, "Produit", 10, "USD");
  const qint64 b = produit("S2", 10, "Produit", 5000, "CDF");
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  VentesServeurService::ajouterParTape(ligneProduit(b), 1);
  Navigateur nav;
  VentesParTotalScreen* e = ouvrir(nav, a, 10, 8);
  e->findChild<QToolButton*>("panierParTotal")->click();
  QDialog* feuille = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (feuille = e->findChild<QDialog*>("feuilleArticles")) != nullptr; }));
  auto* table = feuille->findChild<QTableWidget*>("tableArticles");
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 2)->text(), "2");
  EXPECT_EQ(table->item(0, 4)->text(), "20,00");  // qte x pv, without tax and discount
  auto montant = [&](const char* devise) {
    // Each currency has its own total, found by its code; an absent one gives an empty text, and
    // the comparison fails without a crash.
    auto* l = feuille->findChild<QWidget*>(QStringLiteral("totalArticles_") + devise);
    return l ? l->findChild<QLabel*>("montantTotal")->text() : QString();
  };
  EXPECT_EQ(montant("USD"), "20,00 USD");
  // The thousands are separated by a narrow no-break space, so an ordinary space would not compare
  // equal.
  EXPECT_EQ(montant("CDF"), "5\u202F000,00 CDF");

  // The admin password is asked first; refused, the line stays.
  feuille->findChild<QToolButton*>("supprimerLigne_" + lignes(a).first()["id"].toString())->click();
  ASSERT_TRUE(attendreQue([] { return DialogueAdminGuard::ouvert() != nullptr; }));
  DialogueAdminGuard::ouvert()->reject();
  // Lets pending events run first; otherwise a confirmation about to open would be missed and the
  // check below would pass too early.
  epuiserEvenements();
  EXPECT_EQ(e->findChild<QDialog*>("confirmerSuppression"), nullptr);
  EXPECT_EQ(lignes(a).size(), 1u);

  // Without the gate: confirmed, deleted with its stock steps, and the sale screen comes back.
  PreferencesStore::instance().setString(AdminGuard::kCleCondition, "non");
  feuille->findChild<QToolButton*>("supprimerLigne_" + lignes(a).first()["id"].toString())->click();
  QDialog* confirmer = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (confirmer = e->findChild<QDialog*>("confirmerSuppression")) != nullptr; }));
  confirmer->findChild<QPushButton*>("confirmerSuppressionBouton")->click();
  ASSERT_TRUE(attendreQue([&] { return nav.courant()->objectName() == "VentesScreenSuivant"; }));
  EXPECT_TRUE(lignes(a).isEmpty());
  // The 2 units sold go back to the stock, from 8 to 10.
  EXPECT_DOUBLE_EQ(ligneProduit(a)["qte"].toDouble(), 10);
  EXPECT_EQ(BarreMessage::dernier(), "Article supprimé avec succès");
}

TEST_F(EcranParTotal, NomTouche) {
  const qint64 a = produit("N1", 10);
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  Navigateur nav;
  VentesParTotalScreen* e = ouvrir(nav, a, 100, 9);
  // The wait ends once the sheet is on screen and not when it is closed, which is why it can be
  // looked up straight away.
  attendre(e->afficherArticlesVentes());
  auto* feuille = e->findChild<QDialog*>("feuilleArticles");
  ASSERT_NE(feuille, nullptr);
  feuille->findChild<QPushButton*>("article_" + lignes(a).first()["id"].toString())->click();
  EXPECT_EQ(BarreMessage::dernier(), "Code-barres: N1");
  // The sheet goes away through the event loop after the click, so its absence has to be waited
  // for.
  ASSERT_TRUE(attendreQue([&] { return e->findChild<QDialog*>("feuilleArticles") == nullptr; }));
  EXPECT_EQ(e->findChild<QDialog*>("feuilleArticles"), nullptr);

  CaptureJournal journal;
  // The "id" preference supplies the invoice whose articles are listed. Without it there is
  // nothing to look up, and the screen logs the fact and opens no empty sheet.
  PreferencesStore::instance().remove("id");
  attendre(e->afficherArticlesVentes());
  EXPECT_TRUE(journal.contient("ID de facture vide"));
  EXPECT_EQ(e->findChild<QDialog*>("feuilleArticles"), nullptr);
}

}  // namespace
