/*
 * Drives the sales screen in process: a Navigateur shows it over a seeded base, widgets are found
 * by object name, and both the shown texts and the stored rows are checked. A test seeds its
 * products first, opens the screen, acts on it, then waits with attendreQue, because reads and
 * writes finish in a later turn of the event loop. Where a delay matters, the test moves a
 * simulated clock instead of sleeping. Page registrations, preferences and the theme are shared by
 * the whole process, so what one test sets can reach the next unless it is put back. The last
 * fixture replaces the local base with a test server, to control the order in which answers
 * arrive.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "auth/admin_guard.h"
#include "auth/admin_guard_dialog.h"
#include "auth/preferences_protegees.h"
#include "base_panier.h"
#include "clavier_ventes.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/feuille_vente_par_total.h"
#include "vente/ventes_screen.h"

namespace {

void capturerVentes(QWidget* w, const QString& nom) {
  capturerWidget(w, QStringLiteral("ventes_") + nom, 100);
}

// Local-base fixture. The page is registered by name because the tests push "VentesScreen" as a
// string and let the navigator build it.
class EcranVentes : public BasePanier {
 protected:
  void SetUp() override {
    BasePanier::SetUp();
    // The factory builds a new screen at each push, so two navigators in one test never share a
    // widget. The push arguments are ignored.
    Pages::enregistrer("VentesScreen", [](const QVariantMap&) { return new VentesScreen; });
  }
  void TearDown() override {
    Pages::retirer("VentesScreen");
    // Several tests end their light and dark loop on dark; without this line the next test would
    // start with that theme.
    theme::appliquer(false);
    BasePanier::TearDown();
  }
  // Shows the navigator at a fixed size, pushes the page and returns once the first load has
  // ended, so callers can read the product list at once. The checks are EXPECT because a gtest
  // ASSERT cannot return from a function that has a result. Seed products before the call, or the
  // first page will not hold them.
  VentesScreen* ouvrir(Navigateur& nav) {
    nav.resize(1000, 700);
    nav.show();
    auto* e = qobject_cast<VentesScreen*>(nav.push(QStringLiteral("VentesScreen")));
    EXPECT_NE(e, nullptr);
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    return e;
  }
  static bool finDeListe(VentesScreen* e, const QString& texte) {
    auto* fin = e->findChild<QWidget*>("finListeVentes");
    // A row flagged "deleted" counts as absent, although findChild can still return it while its
    // deletion is pending.
    if (!fin || fin->property("deleted").toBool()) return false;
    for (QLabel* l : fin->findChildren<QLabel*>())
      if (l->text() == texte) return true;
    return false;
  }
  // Keeps the order of the rows, so a comparison checks the rank as well as the content.
  static QStringList noms(const Rows& r) {
    QStringList n;
    for (const Row& p : r) n << p["produit"].toString();
    return n;
  }
};

// Paging by 20: 25 sellable products give a first page of 20, then 5 more on reaching the bottom,
// after which the closing row has to go.
TEST_F(EcranVentes, PagesEtPlusDeDonnees) {
  // Stock falls as the number rises: P00 holds 100, P24 holds 76. The first tile therefore tells
  // whether the list is sorted by stock, highest first.
  for (int i = 0; i < 25; ++i) produit(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), 100 - i);
  // With 500 here and 900 on the next product, both would stand ahead of P00 if the list let them
  // in, so the check on the first tile would fail as well as the count.
  produit("C1", 500, "Consommable");
  db->insert("produits", {{"produit", "Sans nature"},
                          {"barcode", "N1"},
                          {"idm", "M1"},
                          {"id_suc", "S1"},
                          {"status", "0"},
                          {"qte", 900.0}});
  Navigateur nav;
  VentesScreen* e = ouvrir(nav);
  ASSERT_EQ(e->produitsAffiches().size(), 20);
  EXPECT_EQ(e->produitsAffiches().first()["produit"].toString(), "Article P00");  // most stock first
  ASSERT_TRUE(attendreQue([&] { return finDeListe(e, "Plus de données"); }));
  EXPECT_TRUE(finDeListe(e, "Plus de données"));
  auto* barre = e->findChild<QScrollArea*>("listeVentes")->verticalScrollBar();
  // Reaching the end of the scroll bar is what asks for the second page; no load method is called
  // at this point.
  barre->setValue(barre->maximum());
  ASSERT_TRUE(attendreQue([&] { return e->produits().size() == 25 && !e->chargementSuite(); }));
  // Asked once more with everything shown, the screen must settle on nothing left to load and keep
  // its 25 rows, without duplicates.
  e->chargerPlusDeDonnees();
  ASSERT_TRUE(attendreQue([&] { return !e->resteAcharger(); }));
  EXPECT_EQ(e->produits().size(), 25);  // neither the consumable nor the product without nature
  ASSERT_TRUE(attendreQue([&] { return e->findChild<QWidget*>("finListeVentes") == nullptr; }));
  EXPECT_EQ(e->findChild<QWidget*>("finListeVentes"), nullptr);
}

// Checks the pause before a search, then what "ab" finds: Abricot by the start of its name, Zèbre
// by its barcode ab77, Tabac by letters inside its name.
TEST_F(EcranVentes, RechercheDiffereeEtRang) {
  produit("ZZ1", 1);
  db->execute("UPDATE produits SET produit = 'Tabac' WHERE barcode = 'ZZ1'");
  produit("ab77", 2);
  db->execute("UPDATE produits SET produit = 'Zèbre' WHERE barcode = 'ab77'");
  produit("QQ", 3);
  db->execute("UPDATE produits SET produit = 'Abricot' WHERE barcode = 'QQ'");
  horloge::simulerDelais(true);  // the 500 ms pause after typing ends when the test moves the clock
  Navigateur nav;
  VentesScreen* e = ouvrir(nav);
  auto* champ = e->findChild<QLineEdit*>("rechercheVentes");
  // "x" is typed at 0 ms and erased at 300 ms. The clock then goes to 799 ms, past the 500 ms at
  // which the search for "x" would have run, and to 800 ms, where the pause counted from the
  // erasing ends. Neither may start a search.
  QTest::keyClicks(champ, "x");
  avancerHorloge(300);
  champ->clear();
  avancerHorloge(499);
  EXPECT_EQ(e->recherchesLancees(), 0);  // typed and erased within the delay
  avancerHorloge(1);
  EXPECT_EQ(e->recherchesLancees(), 0);
  // Two key presses must give a single search, counted from the last one: none at 499 ms, one at
  // 500 ms.
  QTest::keyClicks(champ, "ab");
  avancerHorloge(499);
  EXPECT_EQ(e->recherchesLancees(), 0);
  avancerHorloge(1);
  // The counter rises when the search is launched, so the end of loading is awaited too before the
  // rows are read.
  ASSERT_TRUE(attendreQue([&] { return e->recherchesLancees() == 1 && !e->chargement(); }));
  EXPECT_EQ(noms(e->produitsAffiches()), QStringList({"Abricot", "Zèbre", "Tabac"}));
  champ->setText("ab");  // the same text again runs nothing
  avancerHorloge(500);
  EXPECT_EQ(e->recherchesLancees(), 1);
  // Clearing brings back the loaded pages without a query.
  e->findChild<QToolButton*>("effacerRechercheVentes")->click();
  // The three products are back at once: nothing is awaited between the click and these checks.
  EXPECT_FALSE(e->enRecherche());
  EXPECT_EQ(e->produitsAffiches().size(), 3);
}

// Changes the base behind the screen's back, then hands it only the rows of the barcodes
// concerned. The screen must drop one product and update the other without reloading its list.
TEST_F(EcranVentes, DeltaRetireUnProduitSupprime) {
  const qint64 a = produit("D1", 5);
  produit("D2", 4);
  Navigateur nav;
  VentesScreen* e = ouvrir(nav);
  ASSERT_EQ(e->produitsAffiches().size(), 2);
  ASSERT_NE(e->findChild<QWidget*>(QStringLiteral("tuile_%1").arg(a)), nullptr);
  db->execute("UPDATE produits SET status = '1' WHERE id = ?", {a});
  db->execute("UPDATE produits SET qte = 42, pv = 7 WHERE barcode = 'D2'");
  // D1 is now marked as removed, D2 has a new stock and price, and AUTRE matches no seeded
  // product: an unknown barcode must neither fail nor add a tile.
  e->patcherListes(PanierVentes::lignesDelta(*db, "M1", "S1", {"D1", "D2", "AUTRE"}));
  ASSERT_TRUE(attendreQue([&] { return e->produits().size() == 1; }));
  ASSERT_EQ(e->produits().size(), 1);
  EXPECT_DOUBLE_EQ(e->produitsAffiches().first()["qte"].toDouble(), 42);
  EXPECT_DOUBLE_EQ(e->produitsAffiches().first()["pv"].toDouble(), 7);
  // A removed tile may still exist while its deletion is pending, so being hidden is accepted as
  // well as being gone.
  const QWidget* tuile = e->findChild<QWidget*>(QStringLiteral("tuile_%1").arg(a));
  EXPECT_TRUE(tuile == nullptr || !tuile->isVisible());
}

// The sales page gives way to another one according to two settings. The first case has both on
// and shows that the server setting wins over the client one.
TEST_F(EcranVentes, RedirectionDesTerminauxDuReseau) {
  const struct {
    const char* serveur;
    const char* client;
    const char* attendu;
  } cas[] = {{"oui", "oui", "VentesServeurScreen"},
             {"non", "oui", "VentesClientScreen"},
             {"non", "non", "VentesScreen"}};
  for (const auto& c : cas) {
    PreferencesStore::instance().setString("reseau_local_serveur", c.serveur);
    PreferencesStore::instance().setString("reseau_local", c.client);
    // Pushed without ouvrir(), which expects to stay on a VentesScreen, while here the page may be
    // replaced as soon as it starts. The object name tells which page ended on top.
    Navigateur nav;
    nav.show();
    nav.push(QStringLiteral("VentesScreen"));
    ASSERT_TRUE(attendreQue([&] { return nav.courant()->objectName() == QString::fromLatin1(c.attendu); }));
    EXPECT_EQ(nav.courant()->objectName(), QString::fromLatin1(c.attendu));
  }
}

// The report setting adds three entries to the nine others, which makes twelve, and leaves the
// invoice search last in both cases.
TEST_F(EcranVentes, MenuSelonVoirRapportVente) {
  for (const bool voir : {false, true}) {
    PreferencesStore::instance().setString("voir_rapport_vente", voir ? "oui" : "non");
    Navigateur nav;
    VentesScreen* e = ouvrir(nav);
    // Emitting the signal by hand stands for opening the menu, so that its entries can be read
    // without a popup holding the event loop.
    Q_EMIT e->menu()->aboutToShow();
    QStringList valeurs;
    for (QAction* a : e->menu()->actions()) valeurs << a->data().toString();
    EXPECT_EQ(valeurs.contains("Rapport des Ventes"), voir);
    EXPECT_EQ(valeurs.contains("rapport_client"), voir);
    EXPECT_EQ(valeurs.contains("Historique des Ventes"), voir);
    EXPECT_EQ(valeurs.size(), voir ? 12 : 9);
    EXPECT_EQ(valeurs.last(), "chercher_facture");
  }
}

TEST_F(EcranVentes, ToucherAjouteOuRefuse) {
  const qint64 vide = produit("V0", 0);
  const qint64 plein = produit("V1", 6);
  Navigateur nav;
  VentesScreen* e = ouvrir(nav);
  EnregistreurSons sons;
  sons.refuser("Aucune sortie audio");  // without audio nothing plays and nothing fails
  e->findChild<QToolButton*>(QStringLiteral("ajouter_%1").arg(vide))->click();
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Quantité insuffisante dans le stock"; }));
  EXPECT_EQ(BarreMessage::dernier(), "Quantité insuffisante dans le stock");
  // A refusal must leave no row behind, not even one with a zero quantity.
  EXPECT_EQ(lignes(vide).size(), 0u);
  e->findChild<QToolButton*>(QStringLiteral("ajouter_%1").arg(plein))->click();
  // The row can be in the base before the basket has finished its own work, so both are awaited.
  // Reading the labels earlier could show the former figures.
  ASSERT_TRUE(attendreQue([&] { return lignes(plein).size() == 1 && !e->panier().occupe(); }));
  epuiserEvenements();
  auto* vendu = e->findChild<QLabel*>(QStringLiteral("vendu_%1").arg(plein));
  ASSERT_NE(vendu, nullptr);
  EXPECT_EQ(vendu->text(), "Vendu: 1");
  EXPECT_EQ(e->findChild<QLabel*>("badgePanier")->text(), "1");
  // The shown stock is what remains after the sale: 6 in stock less the 1 in the basket gives 5.
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("stock_%1").arg(plein))->text(), "Stock: 5");
  EXPECT_TRUE(e->findChild<QPushButton*>("validerTotal")->text().contains("USD"));
  EXPECT_EQ(sons.sons(), QStringList({sons::kClic}));
}

// The basket saved on the screen opened over this one (the preview, the till): back here, no tile says
// "Vendu" any more and the basket is empty, as stored.
TEST_F(EcranVentes, VenduSuitLePanierEnregistreAuRetour) {
  const qint64 riz = produit("R1", 6);
  const qint64 sel = produit("S2", 6);
  // A bare widget is enough as the preview, since the test is about leaving the sales screen and
  // coming back. TearDown does not know this page, so the test removes it itself at the end.
  Pages::enregistrer("AppercuVentes", [](const QVariantMap&) { return new QWidget; });
  Navigateur nav;
  VentesScreen* e = ouvrir(nav);
  EnregistreurSons sons;
  sons.refuser("Aucune sortie audio");
  for (const qint64 id : {riz, sel}) {
    e->findChild<QToolButton*>(QStringLiteral("ajouter_%1").arg(id))->click();
    // Waiting for the basket to be idle before the next tap keeps the second add from meeting a
    // write still in progress.
    ASSERT_TRUE(attendreQue([&] { return lignes(id).size() == 1 && !e->panier().occupe(); }));
  }
  epuiserEvenements();
  ASSERT_NE(e->findChild<QLabel*>(QStringLiteral("vendu_%1").arg(riz)), nullptr);
  e->ouvrirApercu();
  // The sales screen is covered but still alive underneath, which is why e can be used again after
  // the return.
  ASSERT_NE(nav.courant(), e);
  // What the checkout does to the basket: the rice's line becomes the invoice's; the salt stays.
  {
    const proprietaires::PorteeEssai essai;
    semis(db).rawUpdate(
        "UPDATE ventes SET status = 0, facture = 'FAC-1' WHERE status = '3' AND id_produit = ?", {riz});
  }
  ASSERT_TRUE(nav.back());
  // Nothing told the screen about the change in the base, so a count of zero here means it read
  // the basket again on coming back.
  ASSERT_TRUE(attendreQue([&] { return e->panier().chiffresPour(riz).totalCount == 0; }));
  epuiserEvenements();
  // Collects the sold labels that are not hidden, since a tile may keep its label and merely hide
  // it. isHidden() looks at the label's own state, so a tile scrolled out of view does not distort
  // the result.
  const auto vendu = [&](qint64 id) {
    QStringList textes;
    for (const QLabel* l : e->findChildren<QLabel*>(QStringLiteral("vendu_%1").arg(id)))
      if (!l->isHidden()) textes << l->text();
    return textes;
  };
  EXPECT_TRUE(vendu(riz).isEmpty()) << vendu(riz).join(',').toStdString();
  EXPECT_EQ(vendu(sel), QStringList{"Vendu: 1"});
  EXPECT_EQ(e->panier().nbLignesPanier(), 1);
  Pages::retirer("AppercuVentes");
}

// A sale by keyboard alone: Enter in the search finds at once and adds the only product found, the
// preview has its own key and never opens on an empty basket, Shift+Enter reaches the quantity.
TEST_F(EcranVentes, VenteAuClavier) {
  const qint64 riz = produit("6001", 6);
  produit("7002", 6);
  Pages::enregistrer("AppercuVentes", [](const QVariantMap&) { return new QWidget; });
  Navigateur nav;
  VentesScreen* e = ouvrir(nav);
  auto* champ = e->findChild<QLineEdit*>("rechercheVentes");
  champ->setFocus();

  QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
  epuiserEvenements();
  EXPECT_EQ(nav.courant(), e) << "an empty basket has no preview";
  // The refusal is told to the user; staying on the page without a word would not be enough.
  EXPECT_EQ(Avis::dernier(), "Le panier est vide.");

  QTest::keyClicks(champ, "6001");
  QTest::keyClick(champ, Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return lignes(riz).size() == 1 && !e->panier().occupe(); }));
  // The field is emptied after an add, so the next code typed starts from nothing instead of being
  // appended to this one.
  EXPECT_EQ(champ->text(), "");
  EXPECT_EQ(nav.courant(), e) << "Enter in the search adds, it opens no preview";

  // Two products found: Enter adds neither.
  QTest::keyClicks(champ, "Article");
  QTest::keyClick(champ, Qt::Key_Return);
  // Both seeded names begin with "Article", so the search finds two products and there is no
  // single one to choose.
  ASSERT_TRUE(attendreQue([&] { return e->produitsAffiches().size() == 2 && !e->chargement(); }));
  epuiserEvenements();
  EXPECT_EQ(e->panier().nbLignesPanier(), 1);

  // An undecided search leaves its text in the field. Without this line the next keys would give
  // "Article6001".
  champ->clear();
  QTest::keyClicks(champ, "6001");
  // An ASSERT that fails inside a helper leaves the helper alone; this wrapper makes the test stop
  // there as well.
  ASSERT_NO_FATAL_FAILURE(editeurAuClavierFerme(e, champ));

  // Comes last because the preview needs a basket that is not empty: the rice added above is still
  // in it.
  ASSERT_NO_FATAL_FAILURE(apercuAuClavier(e, champ, nav));
  Pages::retirer("AppercuVentes");
}

// Refusing the password must stop both protected actions: no editor opens, and the removal leaves
// the stored row untouched.
TEST_F(EcranVentes, GardeRefuseeN_EcritRien) {
  PreferencesStore::instance().setString(AdminGuard::kCleCondition, "oui");
  PreferencesProtegees::ecrire("mdpadmin", "adm");
  const qint64 a = produit("G1", 6);
  Navigateur nav;
  VentesScreen* e = ouvrir(nav);
  attendre(e->panier().ajouter(ligneProduit(a)));
  e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(a))->click();
  ASSERT_TRUE(attendreQue([] { return DialogueAdminGuard::ouvert() != nullptr; }));
  DialogueAdminGuard::ouvert()->reject();
  epuiserEvenements();
  EXPECT_EQ(e->findChild<DialogueModifierProduit*>(), nullptr);
  // The whole rows are kept, so the final comparison would also reveal a changed quantity, price
  // or status, not just a missing line.
  const Rows avant = lignes(a);
  const Rows l = attendre(e->panier().lignesPanier());
  // "retire" starts at true so that the false expected later can only come from the removal
  // itself, not from the initial value.
  bool fini = false, retire = true;
  // The lambda reads its captures through the closure object, so "suppression" has to outlive the
  // coroutine, and so do the locals it refers to. Waiting for "fini" before the test ends ensures
  // it.
  auto suppression = [&]() -> QCoro::Task<> {
    retire = co_await e->supprimerArticle(l.first());
    fini = true;
  };
  auto t = suppression();
  ASSERT_TRUE(attendreQue([] { return DialogueAdminGuard::ouvert() != nullptr; }));
  DialogueAdminGuard::ouvert()->reject();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(retire);
  EXPECT_EQ(lignes(a), avant);
  EXPECT_EQ(e->panier().nbLignesPanier(), 1);
}

// Two currencies in one basket: the sheet keeps a total for each, and removing the dollar line
// must take the dollar total away while the francs stay.
TEST_F(EcranVentes, FeuillePanierEtRetrait) {
  const qint64 a = produit("F1", 6, "Produit", 100, "USD");
  const qint64 b = produit("F2", 6, "Produit", 2500, "CDF");
  Navigateur nav;
  VentesScreen* e = ouvrir(nav);
  attendre(e->panier().ajouter(ligneProduit(a), 2.0));
  attendre(e->panier().ajouter(ligneProduit(b)));
  // Launched without waiting for its end, because the test has to act on the sheet while it is
  // open.
  lancerTache(e->afficherArticlesVentes(), "test");
  QDialog* feuille = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (feuille = e->findChild<QDialog*>("feuilleArticles")) != nullptr; }));
  auto* table = feuille->findChild<QTableWidget*>("tableArticles");
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 2)->text(), "2");
  // Two pieces at 100 give 200,00.
  EXPECT_EQ(table->item(0, 4)->text(), "200,00");  // retail Total: qte x pv, without tva and discount
  ASSERT_NE(feuille->findChild<QWidget*>("totalGeneral_USD"), nullptr);
  ASSERT_NE(feuille->findChild<QWidget*>("totalGeneral_CDF"), nullptr);
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerVentes(feuille, "panier");
  }
  const Rows l = attendre(e->panier().lignesPanier());
  feuille->findChild<QToolButton*>(QStringLiteral("supprimerLigne_%1").arg(l.first()["id"].toString()))
      ->click();
  QDialog* confirmer = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (confirmer = e->findChild<QDialog*>("confirmerSuppression")) != nullptr; }));
  // Removal takes two steps: the click on the line only brings up this question, and the row goes
  // after the confirmation.
  confirmer->findChild<QPushButton*>("confirmerSuppressionBouton")->click();
  ASSERT_TRUE(attendreQue([&] { return table->rowCount() == 1; }));
  EXPECT_EQ(lignes(a).size(), 0u);
  EXPECT_EQ(e->panier().nbLignesPanier(), 1);
  // Written as "not above a tiny amount" so that a missing currency, which value() gives as 0, and
  // a rounding remainder both pass.
  EXPECT_FALSE(e->panier().totauxParDevise().value("USD") > 1e-9);
  epuiserEvenements();
  EXPECT_EQ(feuille->findChild<QWidget*>("totalGeneral_USD"), nullptr);
}

// Produces pictures and is skipped unless the environment variable is set. Each view is taken in
// light and in dark.
TEST_F(EcranVentes, Captures) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES non défini";
  reglerPreferences({"colonne_emplacement_produit=oui", "gerer_les_produits_avec_date_expiration=oui",
                     "modifier_vente=oui"});
  // Runs before any product is seeded: later on, the empty grid could no longer be shown.
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    ouvrir(nav);
    capturerVentes(&nav, "grille_vide");
  }
  const qint64 a = produit("CA", 12, "Produit", 2500, "CDF");
  produit("CB", 0, "Produit", 4.5, "USD");
  produit("CC", 0, "Service", 15, "USD");
  // The two lots add up to the product's stock: 8 + 4 = 12.
  lot("CA", "L24-01", "2025-03-01", 8);
  lot("CA", "L24-07", "2025-09-30", 4);
  db->execute("UPDATE produits SET emplacement = 'Rayon 3' WHERE id = ?", {a});
  {
    // This first screen exists to fill the basket and is destroyed with the block. The screens
    // opened below must find the line again from the base, which their count of 1 confirms.
    Navigateur nav;
    VentesScreen* e = ouvrir(nav);
    attendre(e->panier().ajouter(ligneProduit(a), 3.0));
  }
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    VentesScreen* e = ouvrir(nav);
    ASSERT_EQ(e->panier().nbLignesPanier(), 1);
    capturerVentes(&nav, "grille_panier");

    for (const auto& [devise, pv] : {std::pair<QString, double>{"CDF", 2500}, {"USD", 4.5}}) {
      FeuilleVenteParTotal f({"Savon de Marseille", pv, 0, 16, 12, "Produit", devise, false}, &nav);
      // The amount is entered one digit at a time, as on the sheet's own keypad.
      for (const QChar c : QStringLiteral("10000")) f._tape(QString(c));
      f.ouvrir(nav.window());
      capturerVentes(&f, "montant_" + devise);
      f.reject();
    }
    e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(a))->click();
    DialogueModifierProduit* d = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (d = e->findChild<DialogueModifierProduit*>()) != nullptr; }));
    d->adjustSize();
    capturerVentes(d, "editeur_lots");
    d->reject();
  }
}

// Same screen with the online setting on: its products come from the test server's base, and the
// delay of an answer can be controlled.
class EcranVentesEnLigne : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    reglerPreferences({"idm=M1", "idsuc=S1", "id=42", "internet_only=oui"});
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      for (const char* n : {"Riz", "Savon", "Sucre"})
        lignesPousseesSemees::produit(b, QStringLiteral("M1"), QStringLiteral("S1"), QString::fromLatin1(n),
                                      QString::fromLatin1(n).toUpper(), 5, {{"pv", 10}});
    });
  }
};

// Two searches overlap and the older one answers last. Its rows must not replace those of the
// newer search.
TEST_F(EcranVentesEnLigne, UneReponseDeRechercheDepasseeEstIgnoree) {
  Navigateur nav;
  nav.resize(1000, 700);
  nav.show();
  // Built by hand and pushed as a widget, since this fixture registers no page under a name.
  auto* e = new VentesScreen;
  nav.push(e);
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && e->produits().size() == 3; }));
  EXPECT_FALSE(e->resteAcharger());  // fewer than 20 rows online: no closing row
  ComportementEssai lent;
  // The flag is shared through a pointer, so clearing it later in the test also releases the copy
  // handed to the server.
  lent.retenue = std::make_shared<std::atomic<bool>>(true);  // until the later answer is in
  // Holds a single request; the second search must go through at once, or the wait for its end
  // would never succeed.
  lent.fois = 1;
  serveurEssai().setComportement("/meruva/mob/api_ventes.php", lent);
  // Counted before the first search, so that the wait below proves the held request has reached
  // the server. Otherwise the second search could be the one held.
  const qsizetype recuesLent = serveurEssai().requetesRecues("/meruva/mob/api_ventes.php").size();
  e->rechercherMaintenant("riz");
  ASSERT_TRUE(attendreQue([&] {
    return serveurEssai().requetesRecues("/meruva/mob/api_ventes.php").size() > recuesLent;
  }));  // held
  e->rechercherMaintenant("sav");
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  lent.retenue->store(false);  // the slow answer comes back now, after the later one
  // Without waiting until no request is pending, the checks could run before the late answer
  // arrives and would prove nothing.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();  // the slow answer comes back meanwhile
  ASSERT_EQ(e->produitsAffiches().size(), 1);
  EXPECT_EQ(e->produitsAffiches().first()["produit"].toString(), "Savon");
}

}  // namespace
