/*
 * Drives the product catalogue, its deletion dialogs, its stock statement and the screen of
 * deleted data through their real widgets, then checks labels, models, notices and database rows.
 * A test seeds rows first, opens the screen in a navigator at a chosen width, acts on it and polls
 * with attendreQue, because loads and dialogs arrive asynchronously. Width decides between cards
 * and a table, and the role preference decides which actions exist. Preferences, clock, theme,
 * page registry and exporter are shared by the whole process, so what a test changes there has to
 * be put back. The last two tests use a fixture of their own, seeded with deleted sales, expenses
 * and stock movements.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "captures_produits.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "guide/fiche_aide.h"
#include "produits/delete_screen.h"
#include "produits/fiche_catalogue.h"
#include "produits/produits_screen.h"
#include "produits/releve_stock_sheet.h"
#include "produits/suppression_produit.h"
#include "produits/tableau_produits.h"
#include "scanner_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// Reads the display text from the model, which works for cells that are painted and have no widget
// of their own.
QString texteCellule(QTableView* t, int ligne, int colonne) {
  return t->model()->index(ligne, colonne).data().toString();
}

// Looks a dialog up by object name among the top-level windows. Hidden ones are skipped, so a
// dialog that is closed but not yet destroyed does not count as open. The null result makes the
// function usable as a condition for attendreQue.
QDialog* dialogueCat(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(nom)) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// Closes dialogs as a refusal, so a deletion waiting for an answer does not go ahead. The inner
// loop repeats for each name because two dialogs may share it, and events run after each close so
// that the waiting code can react before the next search.
void fermerDialoguesCat() {
  for (const char* d :
       {"confirmation", "confirmationDetaillee", "suppressionImpossible", "releveStock", "ficheAide"})
    while (QDialog* v = dialogueCat(d)) v->done(QDialog::Rejected), epuiserEvenements();
}

// Pages the navigator let go of are deleted later, by an event loop the tests do not run.
void detruireReportes() {
  // A null receiver means the deferred deletions of all objects are delivered, not those of one
  // page. The events that these deletions cause are handled next.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  epuiserEvenements();
}

// Starts a deletion and waits for its second dialog.
void lancerTacheCatalogueEssai(ProduitsScreen* e, qint64 id) {
  // The task is started without waiting for its end, since it stops on a dialog that the caller
  // has to answer. Calling _supprimerProduit directly skips the first confirmation. Which dialog
  // comes depends on the data: suppressionImpossible when the product is in an open cart,
  // confirmationDetaillee otherwise. The result of the wait is dropped, so callers look for the
  // dialog themselves.
  lancerTache(e->_supprimerProduit(id, QStringLiteral("L9")), QStringLiteral("essai"));
  attendreQue([] { return dialogueCat("suppressionImpossible") || dialogueCat("confirmationDetaillee"); });
}

// Gives each test a ready database, the test server, an Admin role and delays cut to a twentieth.
// Screens are opened through ouvrir(), which keeps them in _nav until the next call or the
// teardown.
class Catalogue : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // With this factor a pause of 500 ms takes 25 ms. A test that depends on the real length of a
    // delay sets the factor back to 1 itself.
    horloge::setFacteurDelais(0.05);
    role(QStringLiteral("Admin"));
    // The values 7 and S1 are the ones produit() writes in its rows; with others, the seeded
    // products would not belong to the branch shown. The currency differs on purpose from the USD
    // of the products, so a price shown in the wrong one is noticed.
    reglerPreferences({"idm=7", "idsuc=S1", "devise=FC"});
    // The scanner page is replaced by one that a test can answer with a code of its choice, so no
    // camera is needed.
    Pages::enregistrer(QStringLiteral("ScannerScreen"), [](const QVariantMap&) { return new ScannerEssai; });
  }
  // Undoes SetUp from the outside in: dialogs close while their screen still exists, then the
  // navigator goes, and the base class comes last. The drained events let work queued by the
  // closing finish before the shared settings change.
  void TearDown() override {
    fermerDialoguesCat();
    _nav.reset();
    epuiserEvenements();
    Pages::retirer(QStringLiteral("ScannerScreen"));
    // An exporter set by a test may hold references to that test's local variables, so it must not
    // outlive the test.
    ReleveStockSheet::definirExporteur({});
    theme::appliquer(false);
    horloge::setFacteurDelais(1.0);
    TestServeurEssai::TearDown();
  }
  // Called before ouvrir(), so that the screen is built with the role under test.
  static void role(const QString& r) { PreferencesStore::instance().setString(QStringLiteral("role"), r); }
  // Inserts one live product of branch S1 and returns its row id, which is also the number in the
  // name of its card, as in carte_12. The price and currency are the same for all products, which
  // keeps the expected labels simple.
  qint64 produit(const QString& nom, const QString& code, double qte,
                 const QString& nature = QStringLiteral("Produit")) {
    return DatabaseService::instance().insert(QStringLiteral("produits"), {{"produit", nom},
                                                                           {"barcode", code},
                                                                           {"qte", qte},
                                                                           {"pv", 12.5},
                                                                           {"devise", "USD"},
                                                                           {"idm", "7"},
                                                                           {"id_suc", "S1"},
                                                                           {"status", 0},
                                                                           {"nature", nature}});
  }
  // Names are padded to three digits so that a search can pick an exact group: among 60 articles,
  // "Article 05" matches 050 to 059 and nothing else. Quantities fall from n to 1, so no article
  // is out of stock, and the codes from 1000 upwards are distinct.
  void produits(int n) {
    for (int i = 0; i < n; ++i)
      produit(QStringLiteral("Article %1").arg(i, 3, 10, QLatin1Char('0')), QString::number(1000 + i), n - i);
  }
  // Each call replaces the navigator and destroys the former one, so a screen pointer from an
  // earlier call must not be used afterwards. The default of 700 is below the table threshold and
  // gives cards.
  ProduitsScreen* ouvrir(int largeur = 700) {
    _nav = std::make_unique<Navigateur>();
    _nav->resize(largeur, 800);
    _nav->show();
    auto* e = new ProduitsScreen;
    _nav->push(e);
    // isLoading() is also false before the first load has begun, hence the test of ouvert() beside
    // it. EXPECT is used because ASSERT would need a function that returns void.
    EXPECT_TRUE(attendreQue([&] { return e->ouvert() && !e->isLoading(); }));
    epuiserEvenements();
    return e;
  }
  template <typename T = QWidget>
  static T* enfant(QWidget* e, const QString& nom) {
    return e->findChild<T*>(nom);
  }
  // isVisibleTo(e) tells whether the widget would show if e did, so the answer does not depend on
  // the state of the window above. A missing widget counts as not visible.
  static bool visible(QWidget* e, const QString& nom) {
    QWidget* w = e->findChild<QWidget*>(nom);
    return w && w->isVisibleTo(e);
  }
  // Cards reuse the same object names for their parts, so this gives the number of cards that show
  // a given button or label.
  static int nbVisibles(QWidget* e, const QString& nom) {
    int n = 0;
    for (QWidget* w : e->findChildren<QWidget*>(nom)) n += w->isVisibleTo(e) ? 1 : 0;
    return n;
  }

  // Holds the window with the screen under test; resetting it is how a test closes the catalogue.
  std::unique_ptr<Navigateur> _nav;
};

TEST_F(Catalogue, BrancheVide) {
  ProduitsScreen* e = ouvrir();
  EXPECT_TRUE(visible(e, "aucunProduit"));
  EXPECT_FALSE(visible(e, "numeroPage"));
  // findChildren also returns hidden widgets, so zero means that no indicator exists, not merely
  // that none is shown.
  EXPECT_EQ(e->findChildren<QWidget*>("indicateurChargement").size(), 0);
  EXPECT_EQ(enfant<QLabel>(e, "compte")->text(), QStringLiteral("0 enregistré·s"));
  EXPECT_EQ(enfant<QLabel>(e, "titre")->text(), QStringLiteral("Produits"));
}

// A complete list ends there: no "Chargement..." under it, whether it fills a page or not.
TEST_F(Catalogue, ListeCompleteSansChargementSousElle) {
  // A page holds 20 products. With 3 the page is partly filled; with 20 it is exactly full, which
  // must not be taken as a sign that more follow.
  for (const int n : {3, 20}) {
    SCOPED_TRACE(n);
    // The second pass would otherwise start with the rows of the first and show more than 20.
    DatabaseService::instance().execute(QStringLiteral("DELETE FROM produits"));
    produits(n);
    // This row belongs to another branch once updated below. The table then holds n + 1 products
    // while the count and the list must still say n.
    produit(QStringLiteral("Ailleurs"), QStringLiteral("X"), 1);
    DatabaseService::instance().execute(
        QStringLiteral("UPDATE produits SET id_suc = 'S2' WHERE barcode = 'X'"));
    ProduitsScreen* e = ouvrir();
    if (n == 20) capturerProduits(_nav.get(), QStringLiteral("catalogue_cartes"));
    EXPECT_EQ(e->produitsAffiches().size(), n);
    EXPECT_FALSE(e->hasMore());
    EXPECT_EQ(e->page(), 1);
    EXPECT_EQ(enfant<QLabel>(e, "compte")->text(), QString::number(n) + QStringLiteral(" enregistré·s"));
    // Both %1 are replaced by the same argument, giving "20 sur 20" for the full page.
    EXPECT_EQ(enfant<QLabel>(e, "nbAffiches")->text(), QStringLiteral("%1 sur %1").arg(n));
    EXPECT_EQ(e->findChildren<QWidget*>("indicateurChargement").size(), 0);
    EXPECT_FALSE(enfant<QToolButton>(e, "pagePrecedente")->isEnabled());
    _nav->back();
    epuiserEvenements();
  }
}

TEST_F(Catalogue, PagesSuivantesEtRetourALaPremiere) {
  // 45 products make two full pages and a third of 5, so there is still something left to load
  // after page 2.
  produits(45);
  ProduitsScreen* e = ouvrir();
  EXPECT_TRUE(e->hasMore());
  EXPECT_EQ(enfant<QLabel>(e, "texteChargement")->text(), QStringLiteral("Chargement..."));
  // Scrolling to the end asks the next page.
  auto* barre = enfant<QScrollArea>(e, "liste")->verticalScrollBar();
  // The list must already be laid out for maximum() to be meaningful; ouvrir() drained the events
  // for that.
  barre->setValue(barre->maximum());
  ASSERT_TRUE(attendreQue([&] { return e->page() == 2; }));
  // The page number alone does not prove that the rows have arrived, so the row count is awaited
  // separately.
  ASSERT_TRUE(attendreQue([&] { return !e->isLoading() && e->produitsAffiches().size() == 40; }));
  EXPECT_EQ(e->produitsAffiches().size(), 40);
  EXPECT_EQ(enfant<QLabel>(e, "numeroPage")->text(), QStringLiteral("Page 2"));
  // Pages add up in the list: after the second one it holds 20 + 20 rows out of 45.
  EXPECT_EQ(enfant<QLabel>(e, "nbAffiches")->text(), QStringLiteral("40 sur 45"));
  EXPECT_TRUE(enfant<QToolButton>(e, "pagePrecedente")->isEnabled());
  // Going back reloads the first page alone, so the list shrinks from 40 rows to 20 and starts
  // again at its first article.
  enfant<QToolButton>(e, "pagePrecedente")->click();
  ASSERT_TRUE(attendreQue([&] { return !e->isLoading() && e->page() == 1; }));
  EXPECT_EQ(e->produitsAffiches().size(), 20);
  EXPECT_EQ(e->produitsAffiches().first().value("produit").toString(), QStringLiteral("Article 000"));
}

TEST_F(Catalogue, EnLigneSeulementParLeServeur) {
  horloge::setFacteurDelais(1);  // no timer is awaited here; a scaled-down request limit only invites misses
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  // Dropped before the screen opens, so that finding it still absent at the end proves the opening
  // did not create it again.
  semis(DatabaseService::instance()).execute(QStringLiteral("DROP TABLE gestion_fidelite"));
  // The products are put in the server's own database and none in the local one, so whatever the
  // list shows was fetched. With 25 rows, the second page brings the last 5.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    for (int i = 0; i < 25; ++i)
      lignesPousseesSemees::produit(b, "7", "S1",
                                    QStringLiteral("Article %1").arg(i, 2, 10, QLatin1Char('0')),
                                    QString::number(500 + i), 1);
  });
  ProduitsScreen* e = ouvrir();
  EXPECT_EQ(e->produitsAffiches().size(), 20);
  // The total is 25 while 20 rows are held, so it cannot come from counting the loaded ones.
  EXPECT_EQ(e->totalProduits(), 25);
  EXPECT_EQ(e->productCount(), 25);
  attendre(e->chargerPlusDeDonnees());
  EXPECT_EQ(e->produitsAffiches().size(), 25);
  attendre(e->rechercherMaintenant(QStringLiteral("Article 07")));
  ASSERT_EQ(e->produitsAffiches().size(), 1);
  // Looking at the last request received shows that the text went to the server, rather than being
  // used to filter rows already loaded.
  EXPECT_EQ(serveurEssai().requetesRecues(CatalogueService::kChemin).last().valeur(QStringLiteral("query")),
            QStringLiteral("Article 07"));
  // No table upgrade on an online-only device.
  EXPECT_TRUE(DatabaseService::instance()
                  .rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'gestion_fidelite'"))
                  .isEmpty());
  // A failing first page: the message, and the list stays empty.
  serveurEssai().setComportement(CatalogueService::kChemin, {0, 500, {}});
  // The search above left one product on screen, so the empty list checked below also shows that a
  // reload does not keep former rows when its request fails.
  attendre(e->chargerDonneesInitiales(true));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Erreur: HTTP 500"));
  EXPECT_TRUE(e->produitsAffiches().isEmpty());
  EXPECT_TRUE(visible(e, "aucunProduit"));
}

TEST_F(Catalogue, LargeurDuTableau) {
  // The quantity needs both a thousands separator and a decimal, which 1250.5 provides.
  produit(QStringLiteral("Riz"), QStringLiteral("R1"), 1250.5);
  // A service without a code: its stock and code cells must show a dash, not 0 or a blank, while
  // its price is shown as usual.
  produit(QStringLiteral("Coupe"), QString(), 0, QStringLiteral("Service"));
  // The two widths on either side of the switch: 819 still gives cards, 820 gives the table.
  for (const int largeur : {819, 820}) {
    ProduitsScreen* e = ouvrir(largeur);
    EXPECT_EQ(e->vueTable(), largeur == 820) << largeur;
    auto* t = e->findChild<QTableView*>("tableProduits");
    EXPECT_EQ(t && t->isVisibleTo(e), largeur == 820);
    if (largeur == 819) {
      // A card: the stock as a number, the price with its currency.
      EXPECT_EQ(enfant<QLabel>(e, "stock")->text(), "Stock: 1\u202F250,5");
      // The price has two decimals and a no-break space before the currency, so 12.5 becomes
      // "12,50 USD" and cannot be split at a line end. The stock keeps just the decimals it has
      // and groups thousands with a narrow no-break space.
      EXPECT_EQ(enfant<QLabel>(e, "prix")->text(), "12,50\u00a0USD");
    }
  }
  ProduitsScreen* e = ouvrir(1100);
  capturerProduits(_nav.get(), QStringLiteral("catalogue_tableau"));
  auto* t = e->findChild<QTableView*>("tableProduits");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Produit"));
  QStringList stock;
  // Each row is joined as stock, code and price, so that a single comparison covers three columns
  // and the order of the rows.
  for (int i = 0; i < t->model()->rowCount(); ++i)
    stock << texteCellule(t, i, 3) + "|" + texteCellule(t, i, 2) + "|" + texteCellule(t, i, 4);
  EXPECT_EQ(stock, (QStringList{"1\u202F250,5|R1|12,50\u00a0USD", "—|—|12,50\u00a0USD"}));
  // The rows are painted: no widget per row.
  EXPECT_TRUE(t->findChildren<QToolButton*>().isEmpty());
  EXPECT_TRUE(t->findChildren<QPushButton*>().isEmpty());
  // Going narrow and back shows the same table, not a second one.
  _nav->resize(700, 800);
  epuiserEvenements();
  // t was taken before the window was resized and is still used here: the table is hidden in the
  // narrow view, not destroyed.
  EXPECT_FALSE(t->isVisibleTo(e));
  _nav->resize(1100, 800);
  epuiserEvenements();
  EXPECT_TRUE(t->isVisibleTo(e));
  EXPECT_EQ(e->findChildren<QTableView*>("tableProduits").size(), 1);
  EXPECT_EQ(t->model()->rowCount(), 2);
}

TEST_F(Catalogue, ActionsSelonLeRole) {
  produit(QStringLiteral("Riz"), QStringLiteral("R1"), 4);
  produit(QStringLiteral("Coupe"), QStringLiteral("C1"), 0, QStringLiteral("Service"));
  // The three numbers count visible buttons over the two cards. The lists are what the table
  // offers in the product's row and in the service's row, and nomCliquable says whether the name
  // acts as a link.
  struct Cas {
    QString role;
    int inventorier, supprimer, etiquette;
    QStringList actionsProduit, actionsService;
    bool nomCliquable;
  };
  // For Admin, inventorier is 1 because the service has no stock to count, while supprimer and
  // etiquette are 2, one per card. Appro loses the stock sheet and deletion; User keeps the label
  // alone, and the name is then no link.
  const Cas cas[] = {{"Admin",
                      1,
                      2,
                      2,
                      {"modifier", "inventorier", "etiquette", "supprimer"},
                      {"modifier", "etiquette", "supprimer"},
                      true},
                     {"Appro", 0, 0, 2, {"modifier", "etiquette"}, {"modifier", "etiquette"}, true},
                     {"User", 0, 0, 2, {"etiquette"}, {"etiquette"}, false}};
  for (const Cas& c : cas) {
    role(c.role);
    ProduitsScreen* e = ouvrir();
    EXPECT_EQ(nbVisibles(e, "inventorier"), c.inventorier) << c.role.toStdString();
    EXPECT_EQ(nbVisibles(e, "supprimer"), c.supprimer) << c.role.toStdString();
    EXPECT_EQ(nbVisibles(e, "etiquette"), c.etiquette) << c.role.toStdString();
    // A service card has no stock line.
    EXPECT_EQ(nbVisibles(e, "stock"), 1);
    // This second opening destroys the narrow screen, so e is not used below this point.
    ProduitsScreen* t = ouvrir(1000);
    QAbstractItemModel* m = t->findChild<QTableView*>("tableProduits")->model();
    // The table paints its actions, so there are no buttons to count: the model role gives the
    // names. Their order matters too, since an action's rank decides where it is drawn and
    // clicked.
    EXPECT_EQ(m->index(0, tableauProduits::kActions).data(tableauProduits::kActionsRole).toStringList(),
              c.actionsProduit)
        << c.role.toStdString();
    EXPECT_EQ(m->index(1, tableauProduits::kActions).data(tableauProduits::kActionsRole).toStringList(),
              c.actionsService)
        << c.role.toStdString();
    EXPECT_EQ(m->index(0, tableauProduits::kNom).data(tableauProduits::kLienRole).toBool(), c.nomCliquable);
  }
  // Set after the loop, so the last role tried is still in force. The sector changes the wording
  // of the title and of the name column, not the data listed.
  PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("CLINIQUE"));
  ProduitsScreen* e = ouvrir(1000);
  EXPECT_EQ(enfant<QLabel>(e, "titre")->text(), QStringLiteral("Services"));
  EXPECT_EQ(e->findChild<QTableView*>("tableProduits")->model()->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("Service"));
}

// The painted actions answer a click where they are drawn, and the keyboard on the current row.
TEST_F(Catalogue, ActionsPeintesAuClicEtAuClavier) {
  namespace tp = tableauProduits;
  produit(QStringLiteral("Riz"), QStringLiteral("R1"), 4);
  produit(QStringLiteral("Coupe"), QStringLiteral("C1"), 0, QStringLiteral("Service"));
  QStringList ouverts;
  // Stands in for the edit page and notes which product it was opened for. The function refers to
  // a local list, so the page is withdrawn at the end of the test; the common teardown removes the
  // scanner page alone.
  Pages::enregistrer(QStringLiteral("ModifierProduitScreen"), [&](const QVariantMap& p) {
    ouverts << p.value(QStringLiteral("produit")).toString();
    return new QWidget;
  });
  ProduitsScreen* e = ouvrir(1000);
  auto* t = e->findChild<QTableView*>("tableProduits");
  ASSERT_TRUE(t);
  // Clicks the middle of a cell, or the middle of the action with the given rank when one is
  // passed. visualRect works in viewport coordinates, so the click has to go to the viewport and
  // not to the table.
  const auto cliquer = [&](int ligne, int colonne, int rang = -1) {
    const QRect cellule = t->visualRect(t->model()->index(ligne, colonne));
    const QPoint ici = rang < 0 ? cellule.center() : tp::zoneAction(cellule, rang).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, ici);
    epuiserEvenements();
  };
  // Riz: modifier, inventorier, etiquette, supprimer; Coupe: modifier, etiquette, supprimer.
  cliquer(0, tp::kActions, 1);
  ASSERT_TRUE(attendreQue([&] { return dialogueCat("releveStock"); }));
  fermerDialoguesCat();
  // The service has no inventorier, so the later actions move up by one: supprimer has rank 2 here
  // but rank 3 in the row of Riz.
  cliquer(1, tp::kActions, 2);
  ASSERT_TRUE(attendreQue([&] { return dialogueCat("confirmation"); }));
  fermerDialoguesCat();
  // A click on the name opens the same page as the modifier action, which is tried next on the
  // other row.
  cliquer(1, tp::kNom);
  cliquer(0, tp::kActions, 0);
  EXPECT_EQ(ouverts, (QStringList{"Coupe", "Riz"}));
  _nav->back();
  epuiserEvenements();
  // Past the last action of a row, or on a plain cell: nothing.
  cliquer(1, tp::kActions, 3);
  cliquer(0, tp::kCode);
  EXPECT_FALSE(dialogueCat("confirmation"));
  EXPECT_FALSE(dialogueCat("releveStock"));
  // Still two openings: the clicks just made reached no page either.
  EXPECT_EQ(ouverts.size(), 2);

  // The keyboard acts on the current row, within what that row offers.
  t->setFocus();
  // Row 1 is the service. It is tried first because the shared action exists for the whole table
  // and has to check what the current row allows.
  t->setCurrentIndex(t->model()->index(1, 0));
  t->findChild<QAction*>("inventorier")->trigger();
  laisserPasserTempsReel(30);  // the sheet opens after a query: one opened for a service would show meanwhile
  EXPECT_FALSE(dialogueCat("releveStock"));  // a service has no stock
  // Deletion is offered for a service, so the key works on the same row where the inventory did
  // nothing.
  QTest::keyClick(t, Qt::Key_Delete);
  ASSERT_TRUE(attendreQue([&] { return dialogueCat("confirmation"); }));
  fermerDialoguesCat();
  t->setCurrentIndex(t->model()->index(0, 0));
  t->findChild<QAction*>("inventorier")->trigger();
  ASSERT_TRUE(attendreQue([&] { return dialogueCat("releveStock"); }));
  fermerDialoguesCat();
  // The dialogs may have taken the focus, and the table needs it back for its keys.
  t->setFocus();
  QTest::keyClick(t, Qt::Key_Return);
  epuiserEvenements();
  EXPECT_EQ(ouverts, (QStringList{"Coupe", "Riz", "Riz"}));
  Pages::retirer(QStringLiteral("ModifierProduitScreen"));
}

// A search updates the wide list in place: the selected row stays selected, the page stays where it was.
TEST_F(Catalogue, RechercheGardeDefilementEtSelection) {
  // Three pages of 20, so the search below brings rows that the list did not hold before.
  produits(60);
  ProduitsScreen* e = ouvrir(1000);
  auto* t = e->findChild<QTableView*>("tableProduits");
  ASSERT_TRUE(t);
  auto* barre = enfant<QScrollArea>(e, "liste")->verticalScrollBar();
  // The bar must be able to go beyond 150, or the position set next would be cut down to the
  // maximum and the later comparisons would prove nothing.
  ASSERT_GT(barre->maximum(), 200);
  t->selectRow(10);
  barre->setValue(150);
  epuiserEvenements();
  // Scrolling must not have loaded page 2, as the checks below count on a list of 20 rows.
  ASSERT_EQ(e->page(), 1);
  // Returns the name of the selected row, or an empty string when none or several are selected.
  const auto choisie = [&] {
    const QModelIndexList l = t->selectionModel()->selectedRows(tableauProduits::kNom);
    return l.size() == 1 ? l.first().data().toString() : QString();
  };
  ASSERT_EQ(choisie(), QStringLiteral("Article 010"));
  // This text matches all 60 articles. A search result is not cut into pages of 20, so the table
  // grows from 20 rows to 60 around the selected one.
  enfant<QLineEdit>(e, "recherche")->setText(QStringLiteral("Article 0"));
  ASSERT_TRUE(attendreQue([&] { return e->isSearching() && !e->isLoading(); }));
  epuiserEvenements();
  EXPECT_EQ(e->produitsAffiches().size(), 60);
  EXPECT_EQ(choisie(), QStringLiteral("Article 010"));
  EXPECT_EQ(barre->value(), 150);
  // Back to the list: the same row and place.
  enfant<QToolButton>(e, "effacer")->click();
  // The scroll position is part of the condition because it may settle after the rows have been
  // replaced.
  ASSERT_TRUE(attendreQue(
      [&] { return !e->isLoading() && e->produitsAffiches().size() == 20 && barre->value() == 150; }));
  EXPECT_EQ(e->produitsAffiches().size(), 20);
  EXPECT_EQ(choisie(), QStringLiteral("Article 010"));
  EXPECT_EQ(barre->value(), 150);
  // A search that leaves the row out drops the selection, and the rows shown are the answer's.
  enfant<QLineEdit>(e, "recherche")->setText(QStringLiteral("Article 05"));
  ASSERT_TRUE(
      attendreQue([&] { return e->isSearching() && !e->isLoading() && e->produitsAffiches().size() == 10; }));
  epuiserEvenements();
  // Article 010 is not among 050 to 059. The selection must not pass to whichever article now
  // stands in the eleventh row or any other.
  EXPECT_EQ(choisie(), QString());
  EXPECT_EQ(t->model()->index(0, tableauProduits::kNom).data().toString(), QStringLiteral("Article 050"));
}

TEST_F(Catalogue, SignalDeStock) {
  // With the clock fixed, time between two signals passes through avancer() alone, so the limits
  // can be tested to the millisecond.
  horloge::fixer(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
  produits(30);
  ProduitsScreen* e = ouvrir();
  // Each call adds a product; a reload shows the new count.
  const auto rechargeApres = [&](qint64 ms) {
    horloge::avancer(ms);
    // The code is taken from the current time, which differs from call to call because the clock
    // is moved between them.
    produit(QStringLiteral("Zz nouveau"), QStringLiteral("N%1").arg(horloge::epochMs()), 999);
    SignalStock::instance().lever();
    epuiserEvenements();
    attendreQue([&] { return !e->isLoading(); });
    // The table is counted directly and compared with the total on screen. Without a reload the
    // screen is behind: after the second call the table holds 32 products and the screen still
    // says 31, so the function returns false.
    const int total = DatabaseService::instance()
                          .rawQuery(QStringLiteral("SELECT COUNT(*) FROM produits"))
                          .first()
                          .first()
                          .toInt();
    return e->totalProduits() == total;
  };
  EXPECT_TRUE(rechargeApres(0));  // the first one finds the screen idle
  // 9.9 s after the last reload is too early. This refused signal does not start the interval
  // again, since 100 ms more are enough for the next one to be accepted.
  EXPECT_FALSE(rechargeApres(9900));
  EXPECT_TRUE(rechargeApres(100));  // 10 s after the last reload
  // Scrolled 250 points down.
  epuiserEvenements();
  enfant<QScrollArea>(e, "liste")->verticalScrollBar()->setValue(250);
  epuiserEvenements();
  // Makes sure the list is long enough to reach 250; a shorter one would stop earlier and test
  // another case.
  ASSERT_EQ(enfant<QScrollArea>(e, "liste")->verticalScrollBar()->value(), 250);
  // 20 s is well past the interval, so the scroll position is what holds the reload back.
  EXPECT_FALSE(rechargeApres(20000));
  // Returning to the top may start a load, so it is left to finish before the search begins.
  enfant<QScrollArea>(e, "liste")->verticalScrollBar()->setValue(0);
  attendreQue([&] { return !e->isLoading(); });
  // While a search is shown.
  enfant<QLineEdit>(e, "recherche")->setText(QStringLiteral("Article 001"));
  ASSERT_TRUE(attendreQue([&] { return e->isSearching() && !e->isLoading(); }));
  EXPECT_EQ(e->produitsAffiches().size(), 1);
  // The interval has passed and the list is at the top, so the search is the one reason left not
  // to reload. A reload would replace the single result with a page of 20.
  horloge::avancer(20000);
  SignalStock::instance().lever();
  epuiserEvenements();  // a reload, were one started, would be loading now
  ASSERT_TRUE(attendreQue([&] { return !e->isLoading(); }));
  EXPECT_EQ(e->produitsAffiches().size(), 1);
  // A closed catalogue no longer listens.
  _nav.reset();
  // The signal object is shared and outlives the screen. A connection left behind would call into
  // a destroyed object, so getting through these two lines is what the test asks for.
  SignalStock::instance().lever();
  epuiserEvenements();
}

TEST_F(Catalogue, RechercheTapeeEtEffacee) {
  produit(QStringLiteral("Eau minérale"), QStringLiteral("111"), 3);
  produit(QStringLiteral("Riz"), QStringLiteral("222"), 2);
  // Back to full-length delays, so that the two changes below surely fall within one typing pause.
  horloge::setFacteurDelais(1.0);
  ProduitsScreen* e = ouvrir();
  auto* champ = enfant<QLineEdit>(e, "recherche");
  // Typed and deleted within 500 ms: no search.
  champ->setText(QStringLiteral("ri"));
  champ->setText(QString());
  // The pause after typing is a real timer, which no event marks: past it, a search would have begun.
  laisserPasserTempsReel(650);
  EXPECT_FALSE(e->isSearching());
  champ->setText(QStringLiteral("eau"));
  // The clear button follows the text itself: it is there at once, before the search has started.
  EXPECT_TRUE(visible(e, "effacer"));
  ASSERT_TRUE(attendreQue([&] { return e->isSearching() && !e->isLoading(); }));
  EXPECT_EQ(e->produitsAffiches().size(), 1);
  // Results come in one piece, so no page number is shown while a search is active.
  EXPECT_FALSE(visible(e, "numeroPage"));
  enfant<QToolButton>(e, "effacer")->click();
  ASSERT_TRUE(attendreQue([&] { return !e->isSearching() && !e->isLoading(); }));
  EXPECT_FALSE(e->isSearching());
  EXPECT_EQ(e->produitsAffiches().size(), 2);
  EXPECT_FALSE(visible(e, "effacer"));
}

TEST_F(Catalogue, CodeScanneChercheAussitotAvecLeBip) {
  produit(QStringLiteral("Savon"), QStringLiteral("6001234"), 3);
  produit(QStringLiteral("Riz"), QStringLiteral("222"), 2);
  ProduitsScreen* e = ouvrir();
  EnregistreurSons sons;
  sons.refuser(QStringLiteral("pas de sortie audio"));  // a machine without sound still searches
  enfant<QToolButton>(e, "scanner")->click();
  ASSERT_TRUE(attendreQue([&] { return qobject_cast<ScannerEssai*>(_nav->courant()); }));
  qobject_cast<ScannerEssai*>(_nav->courant())->repondre(QStringLiteral("6001234"));
  // Destroys the scanner page now, as a running event loop would, so that what follows does not
  // depend on a page that is already closed.
  detruireReportes();
  ASSERT_TRUE(attendreQue([&] { return e->isSearching() && !e->isLoading(); }));
  EXPECT_EQ(enfant<QLineEdit>(e, "recherche")->text(), QStringLiteral("6001234"));
  EXPECT_EQ(e->produitsAffiches().size(), 1);
  EXPECT_EQ(sons.sons(), (QStringList{sons::kBip}));
  const int recherches = int(e->produitsAffiches().size());
  laisserPasserTempsReel(100);  // the typing timer (a real one) does not search it a second time  // the
                                // typing timer does not search it a second time
  EXPECT_EQ(e->produitsAffiches().size(), recherches);
  // Leaving the scanner without a code changes nothing.
  enfant<QToolButton>(e, "scanner")->click();
  ASSERT_TRUE(attendreQue([&] { return qobject_cast<ScannerEssai*>(_nav->courant()); }));
  _nav->back();
  detruireReportes();
  epuiserEvenements();
  EXPECT_EQ(enfant<QLineEdit>(e, "recherche")->text(), QStringLiteral("6001234"));
  EXPECT_EQ(sons.sons().size(), 1);
}

TEST_F(Catalogue, GlissementEtSuppressionComplete) {
  const qint64 id = produit(QStringLiteral("Lait"), QStringLiteral("L1"), 12);
  {
    // This movement of 12 matches the quantity of the product and is the one counted as "1
    // mouvement(s)" in the detailed confirmation. The inner block ends the scope object right
    // after the insertion.
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().execute(
        QStringLiteral("INSERT INTO entre_sorties (barcode, operation, qte, status, idm, id_suc, "
                       "date_operation) VALUES ('L1', "
                       "'Entree', 12, '0', '7', 'S1', '2026-01-01')"));
  }
  produit(QStringLiteral("Riz"), QStringLiteral("R1"), 2);
  // Presses near the right edge of the card and releases near the left one, which the screen takes
  // as a swipe to delete. The card is looked up by id at each call, since every opening builds new
  // ones.
  const auto glisser = [&](ProduitsScreen* e) {
    QWidget* carte = e->findChild<QWidget*>(QStringLiteral("carte_%1").arg(id));
    QTest::mousePress(carte, Qt::LeftButton, {}, QPoint(carte->width() - 10, 20));
    QTest::mouseRelease(carte, Qt::LeftButton, {}, QPoint(20, 20));
    epuiserEvenements();
  };
  role(QStringLiteral("Appro"));
  ProduitsScreen* e = ouvrir();
  glisser(e);
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Vous n'êtes pas autorisé à supprimer."));
  EXPECT_EQ(e->produitsAffiches().size(), 2);
  EXPECT_FALSE(dialogueCat("confirmation"));
  // Goes past the buttons and the swipe to show that the deletion checks the role by itself. The
  // different message tells which of the two checks refused.
  attendre(e->_supprimerProduit(id, QStringLiteral("L1")));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Seul un administrateur peut supprimer"));

  role(QStringLiteral("Admin"));
  // The screen is opened again so that it is built with the new role.
  e = ouvrir();
  glisser(e);
  QDialog* c = dialogueCat("confirmation");
  ASSERT_TRUE(c);
  capturerProduits(c, QStringLiteral("confirmation"));
  c->findChild<QPushButton*>("supprimer")->click();
  ASSERT_TRUE(attendreQue([&] { return dialogueCat("confirmationDetaillee"); }));
  // The swiped card left the list before the detailed confirmation.
  EXPECT_EQ(e->produitsAffiches().size(), 1);
  QDialog* d = dialogueCat("confirmationDetaillee");
  // The quantity in the sentence comes from the product's own stock, here 12.
  EXPECT_EQ(
      d->findChild<QLabel*>("ligne2")->text(),
      QStringLiteral("• Son stock actuel de 12 sera SORTI du stock par un mouvement tracé « Suppression du "
                     "produit » (la valeur de votre inventaire baisse d'autant)."));
  // Both counts come from the database: no sale was seeded for this product, and one stock entry
  // was.
  EXPECT_EQ(d->findChild<QLabel*>("ligne3")->text(),
            QStringLiteral("• Le produit disparaît des listes et de la caisse, mais son historique reste "
                           "consultable (0 vente(s), 1 mouvement(s))."));
  capturerProduits(d, QStringLiteral("confirmation_detaillee"));
  // A second request while the first waits for its answer is not blocked by the busy flag, which is off.
  EXPECT_FALSE(e->occupe());
  d->findChild<QPushButton*>("supprimer")->click();
  ASSERT_TRUE(attendreQue([&] {
    return Avis::dernier() == QStringLiteral("Produit supprimé (stock sorti, historique conservé)");
  }));
  // The notice appears before the list has been refreshed, so the end of the load is awaited
  // before counting.
  ASSERT_TRUE(attendreQue([&] { return !e->isLoading() && !e->occupe(); }));
  EXPECT_EQ(e->produitsAffiches().size(), 1);
  EXPECT_EQ(e->productCount(), 1);
  // The row is still there after the deletion: status goes from 0 to 1 and the quantity falls to
  // zero. That is what hides the product while its history can still be read.
  const Rows p = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT status, qte FROM produits WHERE id = ?"), {id});
  EXPECT_EQ(p.first().value("status").toInt(), 1);
  EXPECT_EQ(p.first().value("qte").toDouble(), 0.0);
}

TEST_F(Catalogue, PanierOuvertEtAnnulation) {
  const qint64 id = produit(QStringLiteral("Lait"), QStringLiteral("L1"), 3);
  {
    const proprietaires::PorteeEssai essai;
    // A sale line with status 3 is what the deletion finds as an open cart. Its code is left empty
    // and the product's id is given instead, so the link has to be made through the id.
    semis(DatabaseService::instance())
        .execute(QStringLiteral("INSERT INTO ventes (barcode, id_produit, status, idm, id_suc) VALUES ('', "
                                "'%1', '3', '7', 'S1')")
                     .arg(id));
  }
  ProduitsScreen* e = ouvrir();
  // The button is searched for inside the card, because each card has one with the same name.
  e->findChild<QWidget*>(QStringLiteral("carte_%1").arg(id))->findChild<QToolButton*>("supprimer")->click();
  ASSERT_TRUE(attendreQue([&] { return dialogueCat("confirmation"); }));
  dialogueCat("confirmation")->findChild<QPushButton*>("supprimer")->click();
  ASSERT_TRUE(attendreQue([&] { return dialogueCat("suppressionImpossible"); }));
  EXPECT_EQ(dialogueCat("suppressionImpossible")->findChild<QLabel*>("texte")->text(),
            QStringLiteral(
                "« Lait » est encore dans un panier ouvert (vente en cours). Terminez ou videz ce panier "
                "avant de supprimer le produit."));
  dialogueCat("suppressionImpossible")->findChild<QPushButton*>("ok")->click();
  epuiserEvenements();
  // A card's own button keeps the card; the product stays live.
  EXPECT_EQ(e->produitsAffiches().size(), 1);
  // The refusal came before anything was written, so the product keeps status 0.
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT status FROM produits"))
                .first()
                .first()
                .toInt(),
            0);
}

TEST_F(Catalogue, FicheDAideSelonLeRole) {
  // gestion is true for Admin and Appro. It accounts for the seventh how-to line, the one that
  // mentions "Inventorier", and for the absence of the reserved-function sentence in the note on
  // physical inventory.
  for (const char* r : {"User", "Admin", "Appro"}) {
    const FicheAide f = construireFicheCatalogue(QLatin1String(r));
    const bool gestion = QLatin1String(r) != QLatin1String("User");
    EXPECT_EQ(f.commentFaire.size(), gestion ? 7 : 6) << r;
    EXPECT_EQ(f.aSavoir.size(), 14);
    EXPECT_EQ(f.aSavoir[11].titre, QStringLiteral("Inventaire physique"));
    EXPECT_EQ(f.aSavoir[11].texte.startsWith(QStringLiteral("Cette fonction est réservée")), !gestion) << r;
    EXPECT_EQ(f.commentFaire.join('\n').contains(QStringLiteral("Inventorier")), gestion) << r;
  }
  // The help sheets above received their role as an argument and the preference was left alone, so
  // this screen opens as Admin.
  ProduitsScreen* e = ouvrir();
  QMenu* menu = e->findChild<QMenu*>("menuProduits");
  const QList<QAction*> actions = menu->actions();
  ASSERT_FALSE(actions.isEmpty());
  EXPECT_EQ(actions.first()->data().toString(), QStringLiteral("comment_ca_marche"));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), QStringLiteral("Inventaire physique"));
  EXPECT_EQ(actions.last()->data().toString(), QStringLiteral("Actualiser Categorie"));
  actions.first()->trigger();
  ASSERT_TRUE(attendreQue([&] { return dialogueCat("ficheAide"); }));
  capturerProduits(dialogueCat("ficheAide"), QStringLiteral("fiche_aide"));
}

TEST_F(Catalogue, ReleveStockGardeSesLignesSurEchecEtExporteSaPeriode) {
  // The fixed date is also the default end of the statement's period, which is checked in the
  // export below.
  horloge::fixer(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
  produit(QStringLiteral("Farine de maïs 25 kg"), QStringLiteral("F1"), 12);
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().execute(QStringLiteral(
        "INSERT INTO entre_sorties (barcode, operation, qte, status, idm, id_suc, date_operation, motif) "
        "VALUES "
        "('F1', 'Entree', 10, '0', '7', 'S1', '2019-05-01', ''), ('F1', 'Report initial', 2, '0', '7', 'S1', "
        "'2026-01-01', ''), ('F1', 'Entree', 5, '0', '7', 'S1', '2026-01-03', ''), ('F1', 'Inventaire', -2, "
        "'0', '7', "
        "'S1', '2026-01-09', 'Casse au rayon')"));
    // The sale counts as an outgoing movement of 3. Together the rows give 10 + 2 + 5 - 3 - 2 =
    // 12, the quantity of the product, so the statement and the stock agree.
    semis(DatabaseService::instance())
        .execute(
            QStringLiteral("INSERT INTO ventes (barcode, qte, status, nature, idm, id_suc, date_operation) "
                           "VALUES ('F1', 3, '0', "
                           "'Produit', '7', 'S1', '2026-01-05')"));
  }
  QList<ExportReleve> exports;
  // Keeps what would be exported in a list instead of producing a document.
  ReleveStockSheet::definirExporteur([&](QWidget*, const ExportReleve& x) { exports << x; });
  ProduitsScreen* e = ouvrir();
  e->findChild<QToolButton*>("inventorier")->click();
  ASSERT_TRUE(attendreQue([&] { return dialogueCat("releveStock"); }));
  auto* feuille = qobject_cast<ReleveStockSheet*>(dialogueCat("releveStock"));
  // The sheet shows before its lines are loaded, so finding the dialog is not enough.
  ASSERT_TRUE(attendreQue([&] { return !feuille->chargement(); }));
  // The default period starts on 2020-01-01, so the entry of 2019 becomes the line carried over.
  // The opening report, the entry, the sale and the inventory make the other four.
  EXPECT_EQ(feuille->lignes().size(), 5);
  EXPECT_EQ(feuille->findChild<QLabel*>("nbMouvements")->text(), QStringLiteral("Mouvements: 5"));
  // The net of the period, not the last balance (12).
  EXPECT_EQ(feuille->findChild<QLabel*>("soldeFinal")->text(), QStringLiteral("Solde final: 2"));
  auto* table = feuille->findChild<QTableWidget*>("tableMouvements");
  // The five movements fill rows 0 to 4, and the total comes right after them.
  EXPECT_EQ(table->item(5, 0)->text(), QStringLiteral("TOTAL"));
  // Incoming quantities of the period are 2 + 5 = 7 and outgoing ones 3 + 2 = 5, which leaves the
  // final balance of 2. The 10 carried over is in neither sum.
  EXPECT_EQ(table->item(5, 2)->text(), QStringLiteral("7"));
  EXPECT_EQ(table->item(5, 3)->text(), QStringLiteral("5"));
  // Row 4 is the inventory, the latest movement by date; the reason typed for it is shown in the
  // tooltip.
  EXPECT_TRUE(table->item(4, 1)->toolTip().endsWith(QStringLiteral("Détail : Casse au rayon")));
  capturerProduits(feuille, QStringLiteral("releve_stock"));
  theme::appliquer(true);
  epuiserEvenements();
  capturerProduits(feuille, QStringLiteral("releve_stock"));
  theme::appliquer(false);

  // A date changed without "Actualiser": the export keeps the period of the lines shown.
  feuille->findChild<QLineEdit*>("dateDebut")->setText(QStringLiteral("2026-01-04"));
  feuille->findChild<QToolButton*>("exporterPdf")->click();
  // Stops the test here if nothing was exported, since the first element is read next.
  ASSERT_EQ(exports.size(), 1);
  EXPECT_EQ(exports[0].debut, QStringLiteral("2020-01-01"));
  EXPECT_EQ(exports[0].fin, QStringLiteral("2026-02-10"));
  EXPECT_EQ(exports[0].lignes.size(), 5);

  // A failing load keeps the former lines.
  semis(DatabaseService::instance())
      .execute(QStringLiteral("ALTER TABLE entre_sorties RENAME TO entre_sorties_cachee"));
  // Starts capturing the log just before the failing load, so the single message counted below
  // belongs to it.
  CaptureJournal journal;
  attendre(feuille->chargerMouvements());
  EXPECT_EQ(feuille->lignes().size(), 5);
  // The loading flag must fall after a failure too, or the sheet would look busy for good.
  EXPECT_FALSE(feuille->chargement());
  EXPECT_EQ(journal.compte(QStringLiteral("Erreur chargement mouvements stock: ")), 1);
  semis(DatabaseService::instance())
      .execute(QStringLiteral("ALTER TABLE entre_sorties_cachee RENAME TO entre_sorties"));
  // With the table back, this load reads the date typed earlier. The lines and the exported period
  // then change together.
  attendre(feuille->chargerMouvements());
  EXPECT_EQ(feuille->lignes().size(), 3);  // from 2026-01-04: carried over, sale, inventory
  feuille->findChild<QToolButton*>("exporterPdf")->click();
  EXPECT_EQ(exports.last().debut, QStringLiteral("2026-01-04"));
}

TEST_F(Catalogue, CapturesDesDeuxThemes) {
  // Pictures for review only: nothing here is checked.
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES non défini";
  produits(6);
  produit(QStringLiteral("Coupe homme"), QString(), 0, QStringLiteral("Service"));
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    ouvrir();
    capturerProduits(_nav.get(), QStringLiteral("catalogue_cartes"));
    ouvrir(1100);
    capturerProduits(_nav.get(), QStringLiteral("catalogue_tableau"));
    // Added after the two catalogue pictures, so these show the same seven products under both
    // themes.
    const qint64 id = produit(QStringLiteral("Lait"), QStringLiteral("L9"), 4.5);
    {
      const proprietaires::PorteeEssai essai;
      // Here the sale line carries the product's code and no id, the other way in which an open
      // cart is linked to a product.
      semis(DatabaseService::instance())
          .execute(QStringLiteral("INSERT INTO ventes (barcode, id_produit, status, idm, id_suc) VALUES "
                                  "('L9', '', '3', '7', 'S1')"));
    }
    auto* e = ouvrir();
    lancerTacheCatalogueEssai(e, id);
    if (QDialog* d = dialogueCat("suppressionImpossible"))
      capturerProduits(d, QStringLiteral("suppression_impossible"));
    fermerDialoguesCat();
    {
      // With the cart line gone, the next attempt reaches the detailed confirmation instead of
      // being refused.
      const proprietaires::PorteeEssai essai;
      semis(DatabaseService::instance()).execute(QStringLiteral("DELETE FROM ventes"));
    }
    e = ouvrir();
    lancerTacheCatalogueEssai(e, id);
    if (QDialog* d = dialogueCat("confirmationDetaillee"))
      capturerProduits(d, QStringLiteral("confirmation_detaillee"));
    // Closing counts as a refusal, so the product is still there for the pictures that follow.
    fermerDialoguesCat();
    e->findChildren<QToolButton*>("supprimer").first()->click();
    if (attendreQue([&] { return dialogueCat("confirmation"); }))
      capturerProduits(dialogueCat("confirmation"), QStringLiteral("confirmation"));
    fermerDialoguesCat();
    e->findChild<QMenu*>("menuProduits")->actions().first()->trigger();
    if (attendreQue([&] { return dialogueCat("ficheAide"); }))
      capturerProduits(dialogueCat("ficheAide"), QStringLiteral("fiche_aide"));
    fermerDialoguesCat();
    // Leaves the table as it was at the start of the pass, ready for the second theme.
    DatabaseService::instance().execute(QStringLiteral("DELETE FROM produits WHERE barcode = 'L9'"));
  }
}

// ---------------------------------------------------------------------------------------------

class DonneesSupprimees : public TestDonnees {
 protected:
  // Needs the database but not the test server. The seeded rows differ in deletion state, branch
  // and operation date, so each one tests a separate condition of the query.
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    // This date is what the screen takes as today when its fields are empty.
    horloge::fixer(QDateTime(QDate(2026, 4, 2), QTime(15, 0)));
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("idm"), QStringLiteral("7"));
    p.setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
    auto& d = DatabaseService::instance();
    {
      const proprietaires::PorteeEssai essai;
      // Riz was sold and deleted on the same day. Sel was deleted that day but sold the day
      // before, which separates the operation date from the deletion time. Thé has "no" in both
      // deletion columns and counts as not deleted, and Sucre belongs to branch S2.
      semis(d).execute(QStringLiteral(
          "INSERT INTO ventes (produit, qte, tot_pv, delete_user, delete_time, date_operation, "
          "idm, id_suc) VALUES "
          "('Riz', 2, 30, 'Awa', '2026-04-02 10:00', '2026-04-02', '7', 'S1'), "
          "('Sel', 1, 5, 'Awa', '2026-04-02 11:00', '2026-04-01', '7', 'S1'), "
          "('Thé', 1, 5, 'no', 'no', '2026-04-02', '7', 'S1'), "
          "('Sucre', 1, 5, 'Jo', '2026-04-02 11:00', '2026-04-02', '7', 'S2')"));
    }
    // An expense has a motif and no produit, so it must be named differently in lists and on
    // cards.
    semis(d).execute(QStringLiteral(
        "INSERT INTO depenses (motif, montant, delete_user, delete_time, date_operation, idm, id_suc) VALUES "
        "('Transport', 12.5, 'Jo', '2026-04-02 12:00', '2026-04-02', '7', 'S1')"));
    {
      const proprietaires::PorteeEssai essai;
      // Deleted on the fixed day but dated 20 March, this movement appears when the period has no
      // lower limit.
      d.execute(
          QStringLiteral("INSERT INTO entre_sorties (produit, qte, operation, delete_user, delete_time, "
                         "date_operation, idm, id_suc) "
                         "VALUES ('Riz', 4, 'Entree', 'Awa', '2026-04-02 13:00', '2026-03-20', '7', 'S1')"));
    }
  }
  static QStringList trie(QStringList l) {
    l.sort();
    return l;
  }
  // Gives one name per row: produit where the column exists, motif for an expense. The test is on
  // the presence of the column, so an empty produit would not fall back to motif.
  static QStringList produitsDe(const Rows& rows) {
    QStringList l;
    for (const Row& r : rows)
      l << (r.contains("produit") ? r.value("produit").toString() : r.value("motif").toString());
    return l;
  }
};

TEST_F(DonneesSupprimees, Periodes) {
  // The query function is static and takes the connection, so periods can be tested without
  // building a screen.
  Executor& db = *attendre(DatabaseService::instance().database());
  struct Cas {
    QString premier, dernier;
    QStringList attendu;
  };
  // Periods apply to the operation date and include both ends. An empty first date sets no lower
  // limit and brings in the movement of March, hence the second Riz. An empty last date gives
  // nothing, and so does a range whose first day comes after its last.
  const Cas cas[] = {
      {"2026-04-02", "2026-04-02", {"Riz", "Transport"}},
      {"2026-04-01", "2026-04-02", {"Riz", "Sel", "Transport"}},
      {"", "2026-04-02", {"Riz", "Sel", "Transport", "Riz"}},
      {"2026-01-01", "", {}},
      {"2026-04-03", "2026-04-01", {}},
  };
  for (const Cas& c : cas)
    // The database is asked no order within a table.
    EXPECT_EQ(trie(produitsDe(DeleteScreen::lignesSupprimees(db, "7", "S1", c.premier, c.dernier))),
              trie(c.attendu))
        << c.premier.toStdString() << " " << c.dernier.toStdString();
}

TEST_F(DonneesSupprimees, EcranEtCartes) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // Created anew for each theme and destroyed at the end of the pass, so the second screen
    // starts with empty fields.
    Navigateur nav;
    nav.resize(700, 700);
    nav.show();
    auto* e = new DeleteScreen;
    nav.push(e);
    ASSERT_TRUE(attendreQue([&] { return e->findChildren<QFrame*>("carteSupprimee").size() == 2; }));
    // Today's operations only, both fields empty.
    EXPECT_EQ(produitsDe(e->lignes()), (QStringList{"Riz", "Transport"}));
    EXPECT_TRUE(e->findChild<QLineEdit*>("dateDebut")->text().isEmpty());
    EXPECT_EQ(e->findChildren<QFrame*>("carteSupprimee").size(), 2);
    capturerProduits(&nav, QStringLiteral("donnees_supprimees"));
    // The end field stays empty, and a start date without an end gives no rows, as in the fourth
    // case of the periods test. The screen must then show its empty message.
    e->findChild<QLineEdit*>("dateDebut")->setText(QStringLiteral("2026-01-01"));
    e->findChild<QToolButton*>("chercher")->click();
    ASSERT_TRUE(attendreQue([&] { return e->findChild<QLabel*>("vide")->isVisibleTo(e); }));
    EXPECT_TRUE(e->findChild<QLabel*>("vide")->isVisibleTo(e));
  }
  // SetUp and the helpers of this fixture do not touch the theme, so the test puts the light one
  // back itself.
  theme::appliquer(false);
  // The user and time of deletion are left out of these lines. The amount is written with a point,
  // 12.5, unlike the prices of the catalogue.
  const Row depense{{"delete_user", "Jo"}, {"delete_time", "t"}, {"motif", "Transport"}, {"montant", 12.5}};
  EXPECT_EQ(DeleteScreen::lignesCarte(depense), (QStringList{"Montant: 12.5", "Motif: Transport"}));
  // A row with produit gets the sale wording: name, quantity and total, in that order.
  const Row vente{{"delete_user", "A"}, {"delete_time", "t"}, {"produit", "Riz"}, {"qte", 2}, {"tot_pv", 30}};
  EXPECT_EQ(DeleteScreen::lignesCarte(vente), (QStringList{"Produit: Riz", "Quantité: 2", "Total PV: 30"}));
}

}  // namespace
