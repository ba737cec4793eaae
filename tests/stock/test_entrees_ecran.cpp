/*
 * Drives the stock-entry screen through its widgets, over the fixture's database or a local test
 * server, and checks what it lists, saves and sends. A test seeds its rows first, then opens the
 * screen with ouvrir(), because preferences and products are picked up at loading. Loading and
 * saving are asynchronous, so a test acts on a child found by object name and waits for a counter,
 * label or dialog to change before it compares anything. The period push is tested without a
 * screen, by reading back what the server received. Role, clock and delay factor are shared by the
 * whole process, so they have to be put back between tests.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/signal_stock.h"
#include "ecrans_stock_fixture.h"
#include "guide/fiche_aide.h"
#include "serveur_essai/endpoint_entrees.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/entrees_screen.h"
#include "stock/envoi_periode.h"
#include "stock/mouvement_stock.h"
#include "stock/mouvement_stock_sheet.h"
#include "support/delai_depasse.h"
#include "support/lignes_poussees_semees.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/modele_lignes.h"

class EntreesEcran : public EcranStock {
 protected:
  // The base comes first, then the role: Admin is what puts the purchase price in the table's
  // fourth column, where User gets the selling price. Tests that need another role change it
  // before ouvrir().
  void SetUp() override {
    EcranStock::SetUp();
    PreferencesStore::instance().setString("role", "Admin");
    local = std::make_unique<ServeurEssaiLocal>();
  }
  // Runs even when an ASSERT has cut the test short, so a fixed date or a shortened delay cannot
  // leak into the next one. The server goes before the base fixture is torn down.
  void TearDown() override {
    local.reset();
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    EcranStock::TearDown();
  }
  // Fills the table with one recursive INSERT. Product i has barcode "C" followed by i and a stock
  // of i: the second is "Article 002", "C2", quantity 2. Padding the number to three digits makes
  // order by name agree with order by number. The recursion's first row is made without testing
  // the limit, so n must be at least 1.
  void produits(int n, const QString& prefixe = QStringLiteral("Article")) {
    db->rawUpdate(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO produits (produit, barcode, pa, pv, qte, nature, idm, id_suc, status, "
                       "devise) SELECT ? || ' ' || printf('%03d', i), 'C' || i, 2, 3, i, 'Produit', 'M1', "
                       "'S1', 0, 'USD' FROM n"),
        {n, prefixe});
  }
  EntreesScreen* ouvrir() {
    auto* e = new EntreesScreen;
    nav->push(e);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a timeout
    // the test therefore goes on with a screen that has not loaded.
    EXPECT_TRUE(attendreQue([e] { return e->estCharge(); }));
    epuiserEvenements();
    return e;
  }
  std::unique_ptr<ServeurEssaiLocal> local;
};

// A page holds 30. With exactly 30 products the first page is full, so the screen still believes
// more may follow, and the empty second page settles it. With 31 the second page brings the last
// one.
TEST_F(EntreesEcran, PagesDeTrenteEtServicesExclus) {
  for (int n : {30, 31}) {
    SCOPED_TRACE(n);
    // Clears the previous round's products, the service included, so that the counts start from
    // nothing.
    db->execute("DELETE FROM produits");
    produits(n);
    // Were this service listed, the label and the final size would be n + 1.
    produit("SERV", 0, "Service");
    auto* e = ouvrir();
    EXPECT_EQ(e->produits().size(), 30);
    EXPECT_TRUE(e->plusDePages());
    // The header counts the products listed, whatever came in today.
    auto* compte = e->findChild<QLabel*>("compteEntrees");
    ASSERT_TRUE(attendreQue([&] { return compte->text() == QString::number(n) + " Produits"; }))
        << compte->text().toStdString();
    attendre(e->chargerSuiteProduits());
    EXPECT_EQ(e->produits().size(), n);
    EXPECT_FALSE(e->plusDePages());
    for (const Row& p : e->produits()) EXPECT_NE(p.value("barcode").toString(), "SERV");
    nav->back();
  }
}

// A saved entry says so in its own dialog; the push that follows is silent, and the movement keeps
// the currency its prices are in.
TEST_F(EntreesEcran, UneEntreeEnregistreeNAnnonceAucunExport) {
  produits(1);
  EntreesScreen* e = ouvrir();
  ASSERT_EQ(e->produits().size(), 1);
  e->_showAddQuantityModal(e->produits().first());
  epuiserEvenements();
  MouvementStockSheet* f = nullptr;
  // The sheet is found by type among all widgets. Hidden ones are skipped, since a closed sheet
  // may still exist.
  for (QWidget* w : QApplication::allWidgets())
    if (auto* s = qobject_cast<MouvementStockSheet*>(w); s && s->isVisible()) f = s;
  ASSERT_NE(f, nullptr);
  enfant<QLineEdit>(f, "quantite")->setText("2");
  auto* op = enfant<QComboBox>(f, "operation");
  // Chosen by the item's stored value, so the test does not depend on the label shown or on the
  // order of the operations.
  op->setCurrentIndex(op->findData("Entree"));
  enfant<QPushButton>(f, "enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("dialogueResultat") != nullptr; }));
  EXPECT_EQ(enfant<QLabel>(essaiStock::dialogue("dialogueResultat"), "messageResultat")->text(),
            "✅ Quantité ajoutée avec succès !");
  // Read as soon as the dialog is there, without another wait: the push has already marked the row
  // by the time the result is announced.
  const Rows m = db->rawQuery("SELECT devise, etat FROM entre_sorties WHERE operation = 'Entree'");
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m[0].value("etat").toString(), "ok");  // the push ran
  EXPECT_EQ(m[0].value("devise").toString(), "USD");
  EXPECT_NE(Avis::dernier(), "Export réussi");
  // Closes the dialog so that it is not left open when the test ends.
  essaiStock::dialogue("dialogueResultat")->accept();
}

TEST_F(EntreesEcran, RechercheUneSeuleFoisPourLeMemeMot) {
  // Shortens the screen's delays to a tenth, which keeps the fixed waits below longer than the
  // pause before a search.
  horloge::setFacteurDelais(0.1);
  produits(3);
  db->insert("produits", {{"produit", "EAU MINÉRALE"},
                          {"barcode", "X1"},
                          {"idm", "M1"},
                          {"id_suc", "S1"},
                          {"status", 0},
                          {"qte", 4}});
  db->insert("produits", {{"produit", "Savon"},
                          {"barcode", "EAU-77"},
                          {"idm", "M1"},
                          {"id_suc", "S1"},
                          {"status", 0},
                          {"qte", 4}});
  auto* e = ouvrir();
  const int avant = e->rechargements();
  auto* champ = enfant<QLineEdit>(e, "recherche");
  champ->setText("eau");
  epuiserEvenements();
  // Typed before the first search has started. Trimmed and without regard to case, it is the same
  // word "eau", so the two edits must end in one reload.
  champ->setText("  EAU ");
  ASSERT_TRUE(attendreQue([&] { return e->rechargements() == avant + 1; }));
  laisserPasserTempsReel(100);  // a second reload, were one started, would be counted meanwhile
  EXPECT_EQ(e->rechargements(), avant + 1);
  EXPECT_EQ(e->recherche(), "eau");
  EXPECT_EQ(e->produits().size(), 2) << "name or barcode, any case";
  // Only a trailing space is added. The trimmed word is unchanged, so nothing is read again.
  champ->setText("eau ");
  laisserPasserTempsReel(150);  // a reload, were one started, would be counted meanwhile
  EXPECT_EQ(e->rechargements(), avant + 1);
}

TEST_F(EntreesEcran, SignalStockTroisRegles) {
  // The clock is fixed so that the spacing between signals depends on avancer() alone and not on
  // how fast the test runs.
  horloge::fixer(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
  produits(60);
  // Under 820 pixels the cards are shown, and the low window gives their scroll bar a range.
  // Without one, setValue(250) would be clamped to 0 and the scrolling rule would go untested.
  nav->resize(700, 500);
  auto* e = ouvrir();
  const int base = e->rechargements();
  SignalStock::instance().lever();
  ASSERT_TRUE(attendreQue([&] { return e->rechargements() == base + 1; }));
  horloge::avancer(5000);
  SignalStock::instance().lever();
  epuiserEvenements();
  EXPECT_EQ(e->rechargements(), base + 1) << "two signals 5 s apart: one reload";
  // Now 11 s after the one reload, so spacing no longer holds a signal back and the search text is
  // the sole reason left to refuse it.
  horloge::avancer(6000);
  enfant<QLineEdit>(e, "recherche")->setText("x");
  SignalStock::instance().lever();
  epuiserEvenements();
  EXPECT_EQ(e->rechargements(), base + 1) << "while searching";
  // With signals blocked, emptying the field does not announce a new search, whose reload would
  // blur the count.
  enfant<QLineEdit>(e, "recherche")->blockSignals(true);
  enfant<QLineEdit>(e, "recherche")->clear();
  auto* barre = enfant<QAbstractScrollArea>(e, "cartesEntrees")->verticalScrollBar();
  // Blocked so that the move triggers nothing by itself, such as fetching the next page. The
  // screen can still read the bar's value when the signal comes.
  barre->blockSignals(true);
  barre->setValue(250);
  SignalStock::instance().lever();
  epuiserEvenements();
  EXPECT_EQ(e->rechargements(), base + 1) << "scrolled down";
  // Back at the top with an empty search and 11 s gone by, all three conditions are met. The
  // signals refused meanwhile did not restart the spacing.
  barre->setValue(0);
  SignalStock::instance().lever();
  ASSERT_TRUE(attendreQue([&] { return e->rechargements() == base + 2; }));
  EXPECT_EQ(e->produits().size(), 30) << "the first page again";
}

// The layout changes at 820 pixels: the table at 820, the cards at 819. Both themes are tried
// because the colour of the day's entries comes from the current one.
TEST_F(EntreesEcran, TableOuCartesSelonLaLargeur) {
  produits(4);
  {
    // Lives for this insert alone; the closing brace ends it before the screen opens.
    const proprietaires::PorteeEssai essai;
    // Dated by horloge, as the screen counts the entries of the current day. The product's id is
    // read back by barcode since the database assigned it.
    db->insert("entre_sorties", {{"produit", "Article 002"},
                                 {"id_produit", db->rawQuery("SELECT id FROM produits "
                                                             "WHERE barcode = 'C2'")
                                                    .first()
                                                    .value("id")},
                                 {"operation", "Entree"},
                                 {"qte", 2.5},
                                 {"date_operation", horloge::maintenant().date().toString(Qt::ISODate)},
                                 {"status", "0"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"barcode", "C2"}});
  }
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    nav->resize(1000, 640);
    auto* e = ouvrir();
    EXPECT_TRUE(e->vueTable());
    auto* table = enfant<QTableView>(e, "tableEntrees");
    ASSERT_TRUE(table->isVisible());
    const auto cellule = [table](int r, int c) { return table->model()->index(r, c).data().toString(); };
    EXPECT_EQ(table->model()->headerData(3, Qt::Horizontal).toString(), "Prix d'achat");
    // Row 1 is "Article 002": the day's entry of 2.5 shows with a decimal comma, while its stock
    // in column 4 stays 2. A product without an entry gets a dash.
    EXPECT_EQ(cellule(1, 5), "2,5");
    EXPECT_EQ(cellule(0, 5), "—");
    EXPECT_EQ(cellule(1, 4), "2");
    EXPECT_EQ(table->model()->index(1, 5).data(Qt::ForegroundRole).value<QBrush>().color(),
              theme::couleurs().succes);
    EXPECT_FALSE(table->model()->index(0, 5).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(e->compteur(), 4);  // the products listed, not the one entry of the day
    essaiStock::capturer(nav.get(), "entrees_table");
    nav->resize(820, 640);
    epuiserEvenements();
    EXPECT_TRUE(table->isVisible());
    nav->resize(819, 640);
    epuiserEvenements();
    EXPECT_FALSE(table->isVisible());
    EXPECT_TRUE(enfant<QListView>(e, "cartesEntrees")->isVisible());
    const QModelIndex carte = e->modele()->index(1, 0);
    // The cards read the same rows through roles. This one gives the raw number, where the table
    // cell gives formatted text.
    EXPECT_DOUBLE_EQ(carte.data(EntreesScreen::EntreRole).toDouble(), 2.5);
    EXPECT_EQ(carte.data(EntreesScreen::PrixRole).toString(), "P.A: 2,00\u00a0USD");
    EXPECT_EQ(carte.data(EntreesScreen::CodeRole).toString(), "C2");
    nav->resize(700, 640);
    essaiStock::capturer(nav.get(), "entrees_cartes");
    nav->back();
  }
}

TEST_F(EntreesEcran, SecondeOuvertureSilencieuseEtFiche) {
  PreferencesStore::instance().setString("role", "User");
  produits(2);
  nav->back();
  ouvrir();
  nav->back();
  // Built after the first opening has come and gone, so it records what the second one alone
  // writes to the log.
  CaptureJournal journal;
  auto* e = ouvrir();
  EXPECT_TRUE(journal.lignes().isEmpty()) << journal.lignes().join('\n').toStdString();
  EXPECT_EQ(enfant<QTableView>(e, "tableEntrees")->model()->headerData(3, Qt::Horizontal).toString(),
            "Prix de vente");
  const FicheAide f = e->_construireFiche();
  // These counts and the title at index 8 are fixed here: adding, removing or moving a help entry
  // means changing them too.
  EXPECT_EQ(f.commentFaire.size(), 7);
  EXPECT_EQ(f.aSavoir.size(), 10);
  EXPECT_EQ(f.aSavoir.at(8).titre, "Transférer vers une autre succursale");
}

TEST_F(EntreesEcran, CodeAZerosDevantDuServeur) {
  // Set before opening: the screen then takes its products from the server. The local table gets
  // none, so the one product listed can only have come from there.
  PreferencesStore::instance().setString("internet_only", "oui");
  local->serveur().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::produit(b, "M1", "S1", "Eau 50 cl", "0012345", 10,
                                  {{"pa", 1}, {"pv", 2}, {"_base", 10}});
  });
  auto* e = ouvrir();
  ASSERT_EQ(e->produits().size(), 1);
  // The code has to stay text all the way from server to table and back. Passing through a number
  // would turn "0012345" into 12345.
  EXPECT_EQ(enfant<QTableView>(e, "tableEntrees")->model()->index(0, 2).data().toString(), "0012345");
  e->_showAddQuantityModal(e->produits().first());
  epuiserEvenements();
  auto* f = essaiStock::dialogue("mouvementStock");
  ASSERT_TRUE(f);
  f->findChild<QLineEdit*>("quantite")->setText("5");
  auto* op = f->findChild<QComboBox*>("operation");
  op->setCurrentIndex(op->findData("Entree"));
  f->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("dialogueResultat") != nullptr; }));
  EXPECT_EQ(entrees_essai::journal(local->serveur()).first().value("barcode").toString(), "0012345");
  // The 10 in stock plus the 5 just entered. The day's entries are kept apart, keyed by the
  // product's id as text.
  EXPECT_DOUBLE_EQ(e->produits().first().value("qte").toDouble(), 15);
  EXPECT_DOUBLE_EQ(e->entreesJour().value(e->produits().first().value("id").toString()), 5);
  EXPECT_TRUE(attendreQue([e] { return e->compteur() == 1; }));
  essaiStock::dialogue("dialogueResultat")->accept();
}

TEST_F(EntreesEcran, EnvoiDUnePeriode) {
  // Of these five, A and B should go: neither having been sent already nor being deleted keeps a
  // movement back. C is left out by its operation, D by its date and E by its branch.
  mouvement({.barcode = "A", .date = "2024-06-01", .etat = "ok"});
  mouvement({.barcode = "B", .date = "2024-06-02", .status = "1", .etat = "no"});
  mouvement({.barcode = "C", .operation = "Report initial", .date = "2024-06-02", .etat = "no"});
  mouvement({.barcode = "D", .date = "2024-07-01", .etat = "no"});
  mouvement({.barcode = "E", .date = "2024-06-02", .etat = "no", .idSuc = "S2"});
  EXPECT_EQ(attendre(envoiPeriode::envoyer("2024-06-01", "2024-06-30")),
            "Opérations stock synchronisées en ligne avec succès !");
  const auto posts = local->serveur().requetesRecues("/meruva/mob/sync_entrees.php");
  ASSERT_EQ(posts.size(), 1);
  QStringList codes;
  for (const QJsonValue& v : QJsonDocument::fromJson(posts.first().valeur("entrees").toUtf8()).array())
    codes << v.toObject().value("barcode").toString();
  // Sorted because the order within the push is not part of what is checked.
  codes.sort();
  EXPECT_EQ(codes, (QStringList{"A", "B"}));
  // B is now marked as sent, which leaves C, D and E.
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE etat = 'no'"), 3);
  EXPECT_EQ(attendre(envoiPeriode::envoyer("2025-01-01", "2025-01-31")),
            "Aucune donnée à synchroniser pour la période sélectionnée !");
  // A and B are both marked by now but are picked up again. Otherwise the answer would be that
  // there is nothing to send, not the server error.
  local->serveur().setComportement("/meruva/mob/sync_entrees.php", {0, 500, "x"});
  EXPECT_EQ(attendre(envoiPeriode::envoyer("2024-06-01", "2024-06-30")), "Erreur serveur");
  // Takes over from the error 500 set above on the same path. As a local it is gone before
  // TearDown drops the server it was given.
  DelaiDepasse pendu(local->serveur(), QStringLiteral("/meruva/mob/sync_entrees.php"), 0.001);
  EXPECT_TRUE(attendre(envoiPeriode::envoyer("2024-06-01", "2024-06-30")).contains("Délai"));
}

TEST_F(EntreesEcran, TableDeNeufCentsPixelsEtRafraichir) {
  produits(4);
  // Wide enough for the table, which needs 820, yet narrower than its 900 pixels of columns.
  nav->resize(860, 640);
  auto* e = ouvrir();
  auto* table = enfant<QTableView>(e, "tableEntrees");
  ASSERT_TRUE(table->isVisible());
  epuiserEvenements();
  EXPECT_GT(table->horizontalScrollBar()->maximum(), 0) << "narrower than 900: it scrolls sideways";
  nav->resize(1100, 640);
  epuiserEvenements();
  EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
  const int avant = e->rechargements();
  enfant<QToolButton>(e, "recharger")->click();
  EXPECT_TRUE(attendreQue([&] { return e->rechargements() == avant + 1; }));
  // Still 4: a refresh replaces the rows and does not append to them.
  EXPECT_EQ(e->produits().size(), 4);
}

// The table and the cards are one model: a search that keeps the shown products keeps the chosen
// card selected and the scroll where it was.
TEST_F(EntreesEcran, RechercheGardeDefilementEtSelection) {
  horloge::setFacteurDelais(0.1);
  produits(30);
  nav->resize(700, 500);
  auto* e = ouvrir();
  auto* cartes = enfant<QListView>(e, "cartesEntrees");
  ASSERT_TRUE(cartes->isVisible());
  // Rows count from 0 and products from 1, so row 12 is "C13".
  cartes->setCurrentIndex(e->modele()->index(12, 0));
  cartes->scrollTo(cartes->currentIndex());
  const int defilement = cartes->verticalScrollBar()->value();
  // At 0 the comparison after the search would hold even if the position had been lost.
  ASSERT_GT(defilement, 0);
  const int avant = e->rechargements();
  // Matches all 30 products whatever the case, so the rows are read again but the list stays the
  // same.
  enfant<QLineEdit>(e, "recherche")->setText("article");
  ASSERT_TRUE(attendreQue([&] { return e->rechargements() == avant + 1; }));
  epuiserEvenements();
  EXPECT_EQ(cartes->verticalScrollBar()->value(), defilement);
  EXPECT_EQ(e->modele()->ligne(cartes->currentIndex().row()).value("barcode"), "C13");
  EXPECT_TRUE(cartes->selectionModel()->isSelected(cartes->currentIndex()));
  // Keeps "Article 010" to "Article 019", ten products. "C13" moves from row 12 to row 3, so the
  // selection has to follow the product and not the row number.
  enfant<QLineEdit>(e, "recherche")->setText("article 01");
  ASSERT_TRUE(attendreQue([&] { return e->rechargements() == avant + 2; }));
  epuiserEvenements();
  EXPECT_EQ(e->produits().size(), 10);
  EXPECT_EQ(e->modele()->ligne(cartes->currentIndex().row()).value("barcode"), "C13");
  essaiStock::capturer(nav.get(), "entrees_cartes_recherche");
}
