/*
 * Tests the serving terminal's sales screen against a seeded base, from the tap on a tile to the
 * stored line, the stock and the totals. Taps and edits write in the background; the ids being
 * written sit in VentesServeurCaches, a single instance shared by the process, and a test waits
 * for an id to leave it before reading the tiles. Searches and refreshes run on timers, which a
 * simulated clock moves by exact amounts. The fixture therefore empties the caches before each
 * test and puts the delay factor and the theme back after it.
 */
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "auth/admin_guard.h"
#include "auth/admin_guard_dialog.h"
#include "auth/preferences_protegees.h"
#include "base_panier.h"
#include "clavier_ventes.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "vente/calculateur_sciage.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/ventes_par_total_screen.h"
#include "vente/ventes_serveur_caches.h"
#include "vente/ventes_serveur_screen.h"

namespace {

void capturerServeur(QWidget* w, const QString& nom) {
  capturerWidget(w, QStringLiteral("ventes_serveur_") + nom, 100);
}

// Registers both the screen and the sell-by-amount page it can open, so a tap that leads there
// pushes the real page.
class EcranServeur : public BasePanier {
 protected:
  void SetUp() override {
    BasePanier::SetUp();
    // The caches outlive a screen, so ids or rows left by the preceding test would otherwise be
    // seen by this one.
    VentesServeurCaches::viderCaches();
    Pages::enregistrer("VentesServeurScreen", [](const QVariantMap&) { return new VentesServeurScreen; });
    // The amount page receives the push arguments, unlike the sales screen: they carry the product
    // that was tapped.
    Pages::enregistrer("VentesParTotalScreen",
                       [](const QVariantMap& a) { return new VentesParTotalScreen(a); });
    // Playback is refused for the whole fixture, yet the recorder still lists the sounds asked
    // for, which lets tests check them without an audio device.
    _sons.refuser("Aucune sortie audio");
  }
  void TearDown() override {
    Pages::retirer("VentesServeurScreen");
    Pages::retirer("VentesParTotalScreen");
    // One test shortens the delays; left so, the factor would change the timing of those that
    // follow.
    horloge::setFacteurDelais(1);
    theme::appliquer(false);
    BasePanier::TearDown();
  }
  // Returns once the screen says it is initialised, so the products are loaded and the tiles can
  // be looked up by id. Products seeded after this call are not awaited.
  VentesServeurScreen* ouvrir(Navigateur& nav) {
    nav.resize(1000, 700);
    nav.show();
    auto* e = qobject_cast<VentesServeurScreen*>(nav.push(QStringLiteral("VentesServeurScreen")));
    EXPECT_NE(e, nullptr);
    EXPECT_TRUE(attendreQue([&] { return e->initialise(); }));
    return e;
  }
  static QString texte(QWidget* e, const QString& nom) {
    auto* l = e->findChild<QLabel*>(nom);
    // A missing label gives a visible marker, so a failed comparison tells a label that does not
    // exist from one that is empty.
    return l ? l->text() : QStringLiteral("<absent>");
  }
  // Goes through the tile's own button, so the product must be among those shown.
  static void taper(VentesServeurScreen* e, qint64 id) {
    e->findChild<QToolButton*>(QStringLiteral("ajouter_%1").arg(id))->click();
  }
  EnregistreurSons _sons;
};

// Follows one product from its untouched tile to a first sale, with a line of another user already
// open, to separate what is counted for the tile from what is counted for the whole screen.
TEST_F(EcranServeur, ListeTuilesEtFigures) {
  PreferencesStore::instance().setString("colonne_emplacement_produit", "oui");
  const qint64 a = produit("A1", 1);
  produit("A2", 0, "Consommable");
  db->execute("UPDATE produits SET emplacement = 'Rayon 2', pv = 12.5 WHERE id = ?", {a});
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  // One product out of two: the consumable is not listed.
  ASSERT_EQ(e->produits().size(), 1);
  // The amount and its currency are joined by a no-break space, so the same text typed with an
  // ordinary space would not match.
  EXPECT_EQ(texte(e, QStringLiteral("prix_%1").arg(a)), "12,50\u00a0USD");
  EXPECT_EQ(texte(e, QStringLiteral("stock_%1").arg(a)), "Stock: 1");
  EXPECT_EQ(texte(e, QStringLiteral("qteTuile_%1").arg(a)), "Qté: 0");
  // The button reads "Vendre" as long as this user has no line for the product, and "Modifier"
  // afterwards.
  EXPECT_EQ(e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(a))->text(), "Vendre");
  EXPECT_FALSE(e->findChild<QLabel*>("badgePanierServeur")->isVisible());

  // Another user's open line: badge and totals only.
  {
    const proprietaires::PorteeEssai essai;
    semis(db).insert("ventes", {{"produit", "x"},
                                {"id_produit", QString::number(a)},
                                {"qte", 2.0},
                                {"tot_pv", 25.0},
                                {"tva", 0.0},
                                {"remise", 0.0},
                                {"status", "3"},
                                {"facture", "77"},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"devise", "USD"}});
  }
  taper(e, a);
  ASSERT_TRUE(attendreQue([&] { return lignes(a).size() == 2; }));
  // The id leaves the set when the tap has been dealt with. The stored row alone is not enough, as
  // the labels may still show the former figures.
  ASSERT_TRUE(attendreQue([&] { return !VentesServeurCaches::instance()._loadingProductIds.contains(a); }));
  EXPECT_EQ(texte(e, QStringLiteral("qteTuile_%1").arg(a)), "Qté: 1");
  // The tile says what its line is due, discount taken off, as the basket's total counts it.
  EXPECT_EQ(texte(e, QStringLiteral("totalTuile_%1").arg(a)), "Total: 12,50\u00a0USD");
  EXPECT_EQ(e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(a))->text(), "Modifier");
  EXPECT_EQ(texte(e, "badgePanierServeur"), "2");
  // Both users' lines count here, while the tile above says 1, which is this user's quantity
  // alone.
  EXPECT_EQ(e->nombreLignes(), 2);
  // 12.50 + 2.00 tax - 2.00 discount, then the other user's 25.00.
  EXPECT_DOUBLE_EQ(e->totaux().value("USD"), 37.5);
  // The button carries the same sum as the totals: 12.50 + 25.00 = 37.50.
  EXPECT_TRUE(e->findChild<QPushButton*>("validerVentesServeur")->text().contains("37,50\u00a0USD"));
  // The shown stock follows the write.
  EXPECT_EQ(texte(e, QStringLiteral("stock_%1").arg(a)), "Stock: 0");
  EXPECT_EQ(_sons.sons(), QStringList({sons::kClic}));
}

// The sector setting changes the title and the report setting adds two entries after the three
// common ones. Both are switched together, so the loop covers two combinations.
TEST_F(EcranServeur, TitreEtMenu) {
  for (const bool voir : {false, true}) {
    PreferencesStore::instance().setString("secteur", voir ? "CLINIQUE" : "COMMERCE");
    PreferencesStore::instance().setString("voir_rapport_vente", voir ? "oui" : "non");
    Navigateur nav;
    VentesServeurScreen* e = ouvrir(nav);
    EXPECT_EQ(texte(e, "titreVentesServeur"), voir ? "Réception" : "Ventes");
    QStringList entrees;
    for (QAction* a : e->menu()->actions()) entrees << a->text();
    QStringList attendu{"Importer les ventes", "Exporter les ventes", "Ventes avec Codes-barres"};
    if (voir)
      attendu << "Historique des Ventes"
              << "Factures";
    EXPECT_EQ(entrees, attendu);
  }
  // The import entry runs what the synchronisation side installed.
  int recus = 0;
  // The handlers belong to the class, not to one screen, so they can be set before any screen is
  // opened.
  VentesServeurScreen::setImportExport([&](QWidget*) { ++recus; }, {});
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  e->menu()->actions().first()->trigger();
  // The handler refers to the local counter; left in place it would point to a variable that is
  // gone once the test ends.
  VentesServeurScreen::setImportExport({}, {});
  EXPECT_EQ(recus, 1);
}

// The same tap has four outcomes according to stock and settings: refused, added by one or by
// half, sent to the sawing calculator, or sent to the amount page.
TEST_F(EcranServeur, TapesSelonStockEtReglages) {
  // Half a unit is chosen to fall between the two steps: too little for a tap of 1, just enough
  // for a tap of 0.5.
  const qint64 demi = produit("H1", 0.5);
  const qint64 service = produit("H2", 0, "Service");
  const qint64 plein = produit("H3", 4);
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  taper(e, demi);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Stock insuffisant pour cette vente."; }));
  EXPECT_EQ(Avis::dernier(), "Stock insuffisant pour cette vente.");
  EXPECT_TRUE(lignes(demi).isEmpty());
  EXPECT_TRUE(_sons.sons().isEmpty());

  // Changed while the screen is open, and the next tap follows it, so the step is read at the
  // moment of the tap.
  PreferencesStore::instance().setString("quantite_vente", "zero5");
  taper(e, demi);
  ASSERT_TRUE(attendreQue([&] { return lignes(demi).size() == 1; }));
  EXPECT_DOUBLE_EQ(lignes(demi)[0]["qte"].toDouble(), 0.5);
  PreferencesStore::instance().setString("quantite_vente", "one");

  // Sawing on: a service opens the calculator and writes nothing; a stocked product is added.
  PreferencesStore::instance().setString("scillage_bois", "oui");
  // The sawing setting is checked on a screen opened after it was set, in a navigator of its own.
  Navigateur nav2;
  nav2.resize(1000, 700);
  nav2.show();
  auto* s = qobject_cast<VentesServeurScreen*>(nav2.push("VentesServeurScreen"));
  ASSERT_TRUE(attendreQue([&] { return s->initialise(); }));
  taper(s, service);
  CalculateurSciage* calc = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (calc = s->findChild<CalculateurSciage*>()) != nullptr; }));
  // Confirmed with its fields left untouched, the calculator has nothing to sell, so no line may
  // be written.
  calc->findChild<QPushButton*>("validerSciage")->click();
  epuiserEvenements();
  // Clicked from outside any event, the calculator is deleted only at a flush.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(s->findChild<CalculateurSciage*>(), nullptr) << "the screen's wait ends with the calculator";
  EXPECT_TRUE(lignes(service).isEmpty());
  // Checks that the sawing setting does not divert a product that has stock: it follows the
  // ordinary path.
  taper(s, plein);
  ASSERT_TRUE(attendreQue([&] { return lignes(plein).size() == 1; }));

  // Sell by amount on: every tap opens its screen, a product without stock included.
  PreferencesStore::instance().setString("vente_par_total", "oui");
  const int avant = nav2.profondeur();
  // The 0.5 in stock was sold above, so this product has none left; the amount page opens all the
  // same.
  taper(s, demi);
  ASSERT_EQ(nav2.profondeur(), avant + 1);
  auto* montant = qobject_cast<VentesParTotalScreen*>(nav2.courant());
  ASSERT_NE(montant, nullptr);
  // The title proves that the tapped product reached the page through the push arguments.
  EXPECT_EQ(montant->findChild<QLabel*>("titreParTotal")->text(), "Article H1");
}

// Covers the time between a tap and the end of its write: a second tap must be ignored, and
// emptying the caches meanwhile must neither lose the sale nor leave the tile blocked.
TEST_F(EcranServeur, TapePendantUneEcritureEtRemiseAZero) {
  const qint64 a = produit("W1", 5);
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  const Row p = e->produits().first();
  // Called directly instead of clicking and waiting, so that no turn of the event loop comes in
  // between and the pending state can be observed.
  e->traiterToucheProduit(p, 0);
  // The write has not run yet: its id is held, the spinner shows, a second tap is dropped.
  EXPECT_TRUE(VentesServeurCaches::instance()._loadingProductIds.contains(a));
  auto* anneau = e->findChild<QWidget*>(QStringLiteral("anneau_%1").arg(a));
  // The spinner shares a stacked widget with the button's normal face, so being the current page
  // is what makes it the one displayed.
  EXPECT_EQ(qobject_cast<QStackedWidget*>(anneau->parentWidget())->currentWidget(), anneau);
  e->traiterToucheProduit(p, 0);
  // Emptied while the write is pending: the id goes at once, but the write carries on.
  VentesServeurCaches::viderCaches();
  EXPECT_TRUE(VentesServeurCaches::instance()._loadingProductIds.isEmpty());
  ASSERT_TRUE(attendreQue([&] { return lignes(a).size() == 1; }));
  epuiserEvenements();
  // A quantity of 1 and not 2 shows that the second tap was dropped, not merely delayed.
  EXPECT_DOUBLE_EQ(lignes(a)[0]["qte"].toDouble(), 1);
  // The finished write must not put its id back after the caches were emptied, or the product
  // would refuse later taps.
  EXPECT_TRUE(VentesServeurCaches::instance()._loadingProductIds.isEmpty());
}

// Checks when the two timed jobs act and when they must stay quiet: the search after a pause in
// typing, and the refresh of the list. The number of publications tells whether the tiles were
// rebuilt from a refresh.
TEST_F(EcranServeur, RechercheRafraichissementEtMinuteries) {
  horloge::simulerDelais(true);  // the search pause and the refreshes wait for the test to move the clock
  for (int i = 0; i < 3; ++i) produit(QStringLiteral("abc%1").arg(i), 5);
  const qint64 b = produit("zz", 5);
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  ASSERT_EQ(e->produits().size(), 4);
  // QPointer turns null when its object is destroyed, which the end of the test uses to see the
  // timers go.
  QPointer<Minuterie> minuterie = e->findChild<Minuterie*>("minuterieListe");
  ASSERT_TRUE(attendreQue([&] { return minuterie && minuterie->active(); }));

  // One search 300 ms after the last change; a change of spaces only runs none.
  auto* champ = e->findChild<QLineEdit*>("rechercheVentesServeur");
  champ->setText("ab");
  avancerHorloge(200);
  // The second change comes at 200 ms and restarts the pause: still nothing at 499 ms, one search
  // at 500 ms.
  champ->setText("abc");
  avancerHorloge(299);
  EXPECT_EQ(e->recherchesLancees(), 0);
  avancerHorloge(1);
  ASSERT_TRUE(attendreQue([&] { return e->recherchesLancees() == 1 && e->produits().size() == 3; }));
  EXPECT_EQ(e->rechercheAppliquee(), "abc");
  // The text differs but is the same once its outer space is removed, so the counter stays at 1.
  champ->setText("abc ");
  avancerHorloge(300);
  EXPECT_EQ(e->recherchesLancees(), 1);

  // While a search applies the refresh does nothing; emptied, the plain list comes back.
  db->execute("UPDATE produits SET qte = 1 WHERE id = ?", {b});
  avancerHorloge(VentesServeurScreen::kRafraichissementListeMs);
  laisserPasserTempsReel(
      50);  // a refresh reads the base on its own thread: a publication would come meanwhile
  // Three rows remain: a refresh that ignored the search would have brought the fourth product
  // back.
  EXPECT_EQ(e->produits().size(), 3);
  // Emptying the field counts as a search of its own, hence the 2, and it waits for the same
  // pause.
  champ->setText("");
  avancerHorloge(300);
  ASSERT_TRUE(attendreQue([&] { return e->recherchesLancees() == 2; }));
  ASSERT_TRUE(attendreQue([&] { return e->produits().size() == 4; }));
  EXPECT_TRUE(e->rechercheAppliquee().isEmpty());

  // The 3 s refresh publishes only when an id or a stock moved.
  ASSERT_TRUE(minuterie->active());
  // Taken as a starting point because the number reached so far depends on the loading and
  // searches above.
  const int publications = e->publications();
  // A new price alone moves neither an id nor a stock, so the refresh reads it and publishes
  // nothing.
  db->execute("UPDATE produits SET pv = 999 WHERE id = ?", {b});
  avancerHorloge(VentesServeurScreen::kRafraichissementListeMs);
  laisserPasserTempsReel(
      50);  // a refresh reads the base on its own thread: a publication would come meanwhile
  EXPECT_EQ(e->publications(), publications);
  db->execute("UPDATE produits SET qte = 7 WHERE id = ?", {b});
  // The period is played in two parts: one millisecond short of it nothing is published, and the
  // last millisecond brings the change.
  avancerHorloge(VentesServeurScreen::kRafraichissementListeMs - 1);
  laisserPasserTempsReel(
      50);  // a refresh reads the base on its own thread: a publication would come meanwhile
  EXPECT_EQ(e->publications(), publications);
  avancerHorloge(1);
  ASSERT_TRUE(attendreQue([&] { return e->publications() == publications + 1; }));
  avancerHorloge(VentesServeurScreen::kRafraichissementListeMs);
  laisserPasserTempsReel(
      50);  // a refresh reads the base on its own thread: a publication would come meanwhile
  // A further refresh finds the stock of 7 already shown and must not publish it a second time.
  EXPECT_EQ(e->publications(), publications + 1);

  // Closing the screen ends its timers.
  QPointer<Minuterie> figures = e->findChild<Minuterie*>("minuterieFigures");
  ASSERT_TRUE(figures && figures->active());
  QPointer<VentesServeurScreen> ecran(e);
  nav.replace(new QWidget);
  // Deletion is posted as an event and would otherwise wait for the event loop; sending it here
  // makes the pointers below tell the truth at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ecran.isNull());
  EXPECT_TRUE(minuterie.isNull() && figures.isNull());
}

// Pages of 50: 55 products give a full page, then 5 rows, which ends the paging.
TEST_F(EcranServeur, PagesDeCinquante) {
  QList<qint64> ids;
  for (int i = 0; i < 55; ++i) ids << produit(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), 3);
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  ASSERT_EQ(e->produits().size(), 50);
  EXPECT_TRUE(e->resteAcharger());
  attendre(e->chargerSuiteProduits());
  EXPECT_EQ(e->produits().size(), 55);
  EXPECT_FALSE(e->resteAcharger());
  // Called again after the end, it must add no row and leave the page number at 1.
  attendre(e->chargerSuiteProduits());  // paging ended: nothing read
  EXPECT_EQ(e->page(), 1);
  // The refresh reads as many rows as are shown: a product of the second page follows its stock too.
  db->execute("UPDATE produits SET qte = 9 WHERE id = ?", {ids[53]});
  // Awaited directly, without the timer, so that the result can be checked as soon as the refresh
  // has ended.
  attendre(e->rafraichirEnSilence());
  ASSERT_EQ(e->produits().size(), 55);
  // Index 53 lies beyond the first 50 rows. A refresh limited to one page would miss this change
  // or cut the list back to 50.
  EXPECT_DOUBLE_EQ(e->produits()[53]["qte"].toDouble(), 9);
  EXPECT_EQ(e->page(), 1);
}

// Checks the refusals along the editor's path: the password first, then the stock when the
// quantity is confirmed, and the stock once more when the line is replaced.
TEST_F(EcranServeur, EditeurGardeEtRefus) {
  PreferencesStore::instance().setString(AdminGuard::kCleCondition, "oui");
  PreferencesProtegees::ecrire("mdpadmin", "adm");
  const qint64 a = produit("E1", 3);
  // One package is worth half a retail unit, so a number of packages is halved before it is
  // compared with the stock.
  db->execute("UPDATE produits SET qte_par_gros = 0.5 WHERE id = ?", {a});
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(a))->click();
  ASSERT_TRUE(attendreQue([] { return DialogueAdminGuard::ouvert() != nullptr; }));
  // The editor must not exist behind the password question, not just be covered by it.
  EXPECT_EQ(e->findChild<DialogueModifierProduit*>(), nullptr);
  DialogueAdminGuard::ouvert()->reject();
  epuiserEvenements();
  EXPECT_EQ(e->findChild<DialogueModifierProduit*>(), nullptr);

  // 3 in stock and 2 in the basket: 10 packages of 0.5 pass the editor but not this check.
  Row p = e->produits().first();
  e->surValiderEditeur(p, 2, 10, 0, 900, true);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Quantité dépasse le stock disponible (3)"; }));
  EXPECT_EQ(Avis::dernier(), "Quantité dépasse le stock disponible (3)");
  // The refused quantity is written neither in full nor cut down to the stock.
  EXPECT_TRUE(lignes(a).isEmpty());
  // With the last argument false, the 2 is taken as retail units and not as packages: 3 in stock
  // less 2 leaves 1.
  e->surValiderEditeur(p, 0, 2, 0, 100, false);
  ASSERT_TRUE(attendreQue([&] { return lignes(a).size() == 1; }));
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Vente enregistrée avec succès"; }));
  EXPECT_EQ(e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(a))->text(), "Modifier");
  // The replacement's own check: the product has 1 left now, the basket 2, so 4 is refused.
  e->surValiderEditeur(e->produits().first(), 2, 2.5, 0, 100, true);  // 1.25 retail: passes
  // The row already exists, so its count would say nothing. The wait is on the quantity, 2.5
  // packages x 0.5 = 1.25.
  ASSERT_TRUE(attendreQue([&] { return lignes(a).first()["qte"].toDouble() == 1.25; }));
  // The product started with 3 in all, so 4 cannot be met even if the 1.25 already held is given
  // back first.
  attendre(e->enregistrerVente2(a, false, 4, 0, 100, 1.25));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: Exception: Quantité dépasse le stock disponible"));
  // The former line is still there with its quantity: a replacement that fails must not have
  // removed it.
  EXPECT_DOUBLE_EQ(lignes(a).first()["qte"].toDouble(), 1.25);
}

// Without the right to change a sale the editor still opens, to enter a quantity, but its price is
// locked.
TEST_F(EcranServeur, EditeurOuvertSansGarde) {
  PreferencesStore::instance().setString("modifier_vente", "non");
  const qint64 a = produit("E2", 9);
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(a))->click();
  DialogueModifierProduit* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = e->findChild<DialogueModifierProduit*>()) != nullptr; }));
  // The price follows the right to change a sale.
  auto* prix = d->findChild<QLineEdit*>("champPrix");
  ASSERT_NE(prix, nullptr);
  // Accepts either way of locking the field, disabled or read-only.
  EXPECT_FALSE(prix->isEnabled() && !prix->isReadOnly());
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerServeur(d, "editeur");
  }
  d->reject();
  epuiserEvenements();
  // Opening the editor plays the typing sound, not the click of an add.
  EXPECT_EQ(_sons.sons(), QStringList({sons::kTape}));
}

// Shows the basket sheet with one total per currency, then its two ways out: removing a line, and
// tapping a name to search for that product.
TEST_F(EcranServeur, FeuilleParDeviseEtRetrait) {
  const qint64 a = produit("D1", 20, "Produit", 10, "USD");
  const qint64 b = produit("D2", 20, "Produit", 5000, "CDF");
  // Tax and discount are cleared so that each total equals the price of its single piece.
  db->execute("UPDATE produits SET tva = 0, remise = 0 WHERE id IN (?, ?)", {a, b});
  // Written through the service before the screen exists, so the sheet shows what was read from
  // the base and not what the screen remembers.
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  VentesServeurService::ajouterParTape(ligneProduit(b), 1);
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  e->findChild<QToolButton*>("panierVentesServeur")->click();
  QDialog* feuille = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (feuille = e->findChild<QDialog*>("feuilleArticles")) != nullptr; }));
  auto* table = feuille->findChild<QTableWidget*>("tableArticles");
  ASSERT_EQ(table->rowCount(), 2);
  // Finds the total of one currency by its object name; an absent total gives an empty text, which
  // fails the comparison instead of crashing.
  auto montant = [&](const char* devise) {
    auto* l = feuille->findChild<QWidget*>(QStringLiteral("totalArticles_") + devise);
    return l ? l->findChild<QLabel*>("montantTotal")->text() : QString();
  };
  EXPECT_EQ(montant("USD"), "10,00 USD");
  // Thousands are separated by a narrow no-break space, written as an escape because it looks like
  // an ordinary space.
  EXPECT_EQ(montant("CDF"), QStringLiteral("5\u202F000,00 CDF"));
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerServeur(feuille, "panier");
  }

  // Removal of the dollar line: confirmed, deleted with its stock steps; the tile reads zero again.
  const QString idLigne = lignes(a).first()["id"].toString();
  feuille->findChild<QToolButton*>("supprimerLigne_" + idLigne)->click();
  QDialog* confirmer = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (confirmer = e->findChild<QDialog*>("confirmerSuppression")) != nullptr; }));
  confirmer->findChild<QPushButton*>("confirmerSuppressionBouton")->click();
  ASSERT_TRUE(attendreQue([&] { return lignes(a).isEmpty(); }));
  // The sheet goes away after a removal although the franc line remains, so the old pointer must
  // not be used again; it is looked up anew when the sheet is reopened.
  ASSERT_TRUE(attendreQue([&] { return e->findChild<QDialog*>("feuilleArticles") == nullptr; }));
  EXPECT_EQ(BarreMessage::dernier(), "Article supprimé");
  // The piece taken by the line has returned to stock: 19 after the sale, 20 again.
  EXPECT_DOUBLE_EQ(ligneProduit(a)["qte"].toDouble(), 20);
  // The tile is refreshed after the sheet has closed, so its text is awaited, not read at once.
  ASSERT_TRUE(attendreQue([&] { return texte(e, QStringLiteral("qteTuile_%1").arg(a)) == "Qté: 0"; }));

  // A tap on a name closes the sheet and searches its barcode.
  horloge::setFacteurDelais(0.1);
  e->findChild<QToolButton*>("panierVentesServeur")->click();
  ASSERT_TRUE(attendreQue([&] { return (feuille = e->findChild<QDialog*>("feuilleArticles")) != nullptr; }));
  feuille->findChild<QPushButton*>("article_" + lignes(b).first()["id"].toString())->click();
  ASSERT_TRUE(attendreQue([&] { return e->rechercheAppliquee() == "D2"; }));
  // The barcode D2 belongs to one product, so the search leaves a single tile.
  EXPECT_EQ(e->produits().size(), 1);
}

// The serving terminal's sale by keyboard alone: Enter in the search adds the only product found, several
// found add nothing, Shift+Enter reaches the quantity, Ctrl+Enter the preview, refused on an empty basket.
// The search is blind to accents.
TEST_F(EcranServeur, VenteAuClavier) {
  const qint64 usb = produit("C1", 5);
  const qint64 secteur = produit("C2", 5);
  const qint64 creme = produit("C3", 5);
  db->execute("UPDATE produits SET produit = 'Câble USB' WHERE id = ?", {usb});
  db->execute("UPDATE produits SET produit = 'CÂBLE secteur' WHERE id = ?", {secteur});
  db->execute("UPDATE produits SET produit = 'Crème glacée' WHERE id = ?", {creme});
  Pages::enregistrer("AppercuVentes", [](const QVariantMap&) { return new QWidget; });
  Navigateur nav;
  VentesServeurScreen* e = ouvrir(nav);
  auto* champ = e->findChild<QLineEdit*>("rechercheVentesServeur");
  champ->setFocus();
  // At rest means that no list is being read and no tap is being written. Both are needed, since
  // Enter may first search and then add.
  const auto auRepos = [&] {
    return !e->chargement() && VentesServeurCaches::instance()._loadingProductIds.isEmpty();
  };

  QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
  epuiserEvenements();
  EXPECT_EQ(nav.courant(), e) << "an empty basket has no preview";
  EXPECT_EQ(Avis::dernier(), "Le panier est vide.");

  // Without accent and in small letters, this matches both "Câble USB" and "CÂBLE secteur".
  QTest::keyClicks(champ, "cable");
  QTest::keyClick(champ, Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return e->recherchesLancees() == 1 && auRepos(); }));
  EXPECT_EQ(e->produits().size(), 2) << "Enter searches at once, accents aside";
  // Leaves time for a wrong add to show itself before the absence of lines is checked.
  epuiserEvenements();
  EXPECT_TRUE(lignes(usb).isEmpty() && lignes(secteur).isEmpty()) << "two found: Enter adds neither";

  // The undecided search kept its text, so these keys complete it to "cable usb", which leaves one
  // product.
  QTest::keyClicks(champ, " usb");
  QTest::keyClick(champ, Qt::Key_Return);
  // The three products are listed again: after the add the search is cleared and the full list
  // comes back by itself.
  ASSERT_TRUE(attendreQue([&] { return lignes(usb).size() == 1 && e->produits().size() == 3 && auRepos(); }));
  EXPECT_EQ(champ->text(), "");
  EXPECT_TRUE(e->rechercheAppliquee().isEmpty());
  EXPECT_EQ(nav.courant(), e) << "Enter in the search adds, it opens no preview";

  // Capitals without an accent must find "Crème glacée", which checks the other direction of case.
  QTest::keyClicks(champ, "CREME");
  ASSERT_NO_FATAL_FAILURE(editeurAuClavierFerme(e, champ));
  // Closing the editor without confirming must leave no line.
  EXPECT_TRUE(lignes(creme).isEmpty());

  // The USB cable added above is what allows the preview to open now.
  ASSERT_NO_FATAL_FAILURE(apercuAuClavier(e, champ, nav));
  Pages::retirer("AppercuVentes");
}

TEST(TotalLigneServeur, ValeursLues) {
  // Without tot_pv the line is worth qte x pv; texts are read as numbers, anything else as 0.
  EXPECT_DOUBLE_EQ(
      VentesServeurScreen::totalLigne({{"qte", 2.0}, {"pv", 3.0}, {"tva", 1.0}, {"remise", 0.5}}), 6.5);
  // The text "12.5" is read as a number, the tax "x" counts as 0 and the discount is taken off:
  // 12.5 + 0 - 2 = 10.5.
  EXPECT_DOUBLE_EQ(VentesServeurScreen::totalLigne({{"tot_pv", "12.5"}, {"tva", "x"}, {"remise", 2}}), 10.5);
}

// Takes pictures of the screen and of the calculator in both themes, and runs only when the
// environment variable is set.
TEST_F(EcranServeur, Captures) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES non défini";
  PreferencesStore::instance().setString("colonne_emplacement_produit", "oui");
  const qint64 a = produit("CA", 12, "Produit", 2500, "CDF");
  db->execute("UPDATE produits SET produit = 'Planche de teck 4 m', emplacement = 'Hangar 2' WHERE id = ?",
              {a});
  const qint64 b = produit("CB", 40, "Produit", 4.5, "USD");
  db->execute("UPDATE produits SET produit = 'Clous 10 cm (boîte)' WHERE id = ?", {b});
  const qint64 c = produit("CC", 0, "Service", 15, "USD");
  db->execute("UPDATE produits SET produit = 'Sciage à façon' WHERE id = ?", {c});
  // The basket is filled before a screen opens, so each of the two opened below shows the same
  // sold quantity.
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    VentesServeurScreen* e = ouvrir(nav);
    epuiserEvenements();
    capturerServeur(&nav, "ecran");
    // Built directly, without a tap on the service, so its picture does not depend on the sawing
    // setting.
    CalculateurSciage calc("Sciage à façon", 200, &nav);
    calc.findChild<QLineEdit*>("cote1")->setText("30");
    calc.findChild<QLineEdit*>("cote2")->setText("40");
    calc.findChild<QLineEdit*>("metre")->setText("2");
    calc.findChild<QCheckBox*>("carburantSciage")->setChecked(true);
    calc.show();
    capturerServeur(&calc, "sciage");
    Q_UNUSED(e);
  }
}

}  // namespace
