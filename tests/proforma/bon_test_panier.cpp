/*
 * Exercises the purchase-order basket through its screen: choosing a product, filling the sheet,
 * reading the totals and validating. The helpers ouvrir, taper and remplir drive the real widgets
 * with mouse clicks, and the tests then compare what is displayed with the rows in bons_commandes.
 * A basket is the set of open lines for one user number, firm and branch, so several tests add
 * neighbouring lines that differ in one of these and must be left alone. Amounts are grouped by
 * the currency of each line's product.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "bon_base.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "proforma/bon_appercu.h"
#include "proforma/bon_commandes.h"
#include "proforma/bon_entrees_screen.h"
#include "proforma/bon_historique_screen.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"

namespace {

class PanierBons : public BaseBons {
 protected:
  BonEntreesScreen* ouvrir(Navigateur& nav) {
    nav.resize(900, 680);
    nav.show();
    auto* e = qobject_cast<BonEntreesScreen*>(nav.push(QStringLiteral("BonEntreesScreen")));
    EXPECT_NE(e, nullptr);
    // The products arrive after the page is shown; a click sent earlier would find no row. The
    // events still pending are then run so that the layout is settled.
    EXPECT_TRUE(attendreQue([&] { return e->produitsPublies(); }));
    epuiserEvenements();
    return e;
  }
  static void taper(BonEntreesScreen* e, int rang) {
    // A row is clicked at the centre of its visible rectangle, so it has to be within the
    // viewport.
    QTest::mouseClick(e->liste()->viewport(), Qt::LeftButton, {},
                      e->liste()->visualRect(e->modele().index(rang)).center());
  }
  // Fills the open sheet and presses "Ajouter"; gives whether it closed.
  static bool remplir(BonEntreesScreen* e, const QString& pa, const QString& qte) {
    FeuilleAjoutBon* f = e->feuille();
    // False means either that no sheet was open or that it stayed open after the click, so tests
    // open it with taper first.
    if (!f) return false;
    f->prixAchat()->setText(pa);
    f->quantite()->setText(qte);
    QTest::mouseClick(f->ajouter(), Qt::LeftButton);
    epuiserEvenements();
    // The sheet closing is the sign of an accepted entry; the figures are refreshed later and must
    // be waited for separately.
    return e->feuille() == nullptr;
  }
};

TEST_F(PanierBons, QuantitesFractionnaires) {
  ligneBon("Ciment", 2.5, 4);
  ligneBon("Ciment", 3, 4);
  // typeof shows how SQLite really stored the value: an integer column keeps 2.5 as a real and
  // turns 3.0 into an integer. The state "no" is not written by ligneBon, so it is the column's
  // default.
  const Rows t = db->rawQuery("SELECT typeof(qte) AS t, etat FROM bons_commandes ORDER BY id");
  EXPECT_EQ(t[0]["t"], "real");  // a fractional quantity survives the integer column
  EXPECT_EQ(t[1]["t"], "integer");
  EXPECT_EQ(t[0]["etat"], "no");
}

TEST_F(PanierBons, AjoutsChiffresEtFiltre) {
  PreferencesStore::instance().setString("devise", "USD");
  const qint64 ciment = produit("Ciment", 10);  // pa 5, pv 10, stock 7
  produit("Fer à béton", 4);
  // Other baskets and orders stay out of this user's figures.
  ligneBon("Autre", 1, 1000, "99");
  // Together with the line above and the two below, this varies one thing at a time: user number,
  // branch, firm, then an order already validated. At 1000 each, one leaking into the totals would
  // be plain to see.
  ligneBon("Autre", 1, 1000, "42", QVariant(), "M1", "S2");
  ligneBon("Autre", 1, 1000, "42", QVariant(), "M2", "S1");
  ligneBon("Autre", 1, 1000, "20261201090000", "Kalala");
  // Frozen before the first addition, because the date and the merge key checked further down are
  // built from this moment.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 3)));

  Navigateur nav;
  BonEntreesScreen* e = ouvrir(nav);
  ASSERT_EQ(e->modele().rowCount(), 2);
  EXPECT_EQ(e->sousTitre()->text(), "0,00\u00a0USD (0)");
  EXPECT_EQ(e->boutonValider()->text(), "Valider Total : 0,00\u00a0USD");
  // The list's prices carry the product's currency; its stock reads as every quantity does.
  const QString liste = texteDessine(e->liste()->viewport());
  EXPECT_TRUE(liste.contains("Prix:10,00USD")) << liste.toStdString();
  EXPECT_TRUE(liste.contains("Qté:7") && !liste.contains("Qté:7.0")) << liste.toStdString();

  taper(e, 0);
  ASSERT_NE(e->feuille(), nullptr);
  // The sheet starts with the product's own prices. remplir changes the purchase price and the
  // quantity but not the selling price, so the lines written below keep pv 10.
  EXPECT_EQ(e->feuille()->prixAchat()->text(), "5.0");
  EXPECT_EQ(e->feuille()->prixVente()->text(), "10.0");
  EXPECT_EQ(e->feuille()->quantite()->text(), "");
  capturerBon(&nav, "panier_feuille");

  // Refused: nothing written, the sheet stays with its message.
  for (const char* qte : {"0", "-2", "deux", ""}) {
    EXPECT_FALSE(remplir(e, "40", qte)) << qte;
    EXPECT_EQ(BarreMessage::dernier(), "Veuillez remplir les champs correctement.");
  }
  EXPECT_FALSE(remplir(e, "", "1"));
  // A price refused says why under its field, besides the message.
  for (const auto& [pa, raison] : {std::pair{"abc", "Prix d'achat : « abc » n'est pas un nombre."},
                                   std::pair{"40,001", "Prix d'achat : deux décimales au plus."}}) {
    EXPECT_FALSE(remplir(e, pa, "1")) << pa;
    EXPECT_EQ(BarreMessage::dernier(), "Veuillez remplir les champs correctement.");
    const QLabel* l = erreurChamp::etiquette(e->feuille()->prixAchat());
    ASSERT_NE(l, nullptr) << pa;
    EXPECT_EQ(l->text(), QString::fromUtf8(raison));
  }
  // Looks at this basket alone, since the neighbouring lines written at the start are still in the
  // table.
  EXPECT_TRUE(bons("num = '42' AND idm = 'M1' AND id_suc = 'S1'").isEmpty());

  // A decimal comma is read; the same product twice makes two lines; a negative price is taken.
  ASSERT_TRUE(remplir(e, "40", "1,5"));
  ASSERT_TRUE(attendreQue([&] { return e->figures().nbLignes == 1; }));
  taper(e, 0);
  ASSERT_TRUE(remplir(e, "45", "2"));
  ASSERT_TRUE(attendreQue([&] { return e->figures().nbLignes == 2; }));
  // 1.5 × 40 = 60 and 2 × 45 = 90, which makes 150,00 for two lines.
  EXPECT_EQ(e->sousTitre()->text(), "150,00\u00a0USD (2)");
  EXPECT_EQ(e->boutonValider()->text(), "Valider Total : 150,00\u00a0USD");
  taper(e, 1);
  ASSERT_TRUE(remplir(e, "-5", "1"));
  ASSERT_TRUE(attendreQue([&] { return e->figures().nbLignes == 3; }));
  // The third line takes 5 off: 150 − 5 = 145.
  EXPECT_EQ(e->sousTitre()->text(), "145,00\u00a0USD (3)");

  const Rows l = bons("num = '42' AND idm = 'M1' AND id_suc = 'S1'");
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0]["produit"], "Ciment");
  EXPECT_EQ(l[0]["id_produit"], QString::number(ciment));
  EXPECT_EQ(l[0]["barcode"], "B-Ciment");
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(l[0]["pv"].toDouble(), 10);
  for (const char* c : {"operation", "user", "id_user", "destination", "status", "etat", "date_operation"})
    EXPECT_FALSE(l[0][c].toString().isEmpty()) << c;
  EXPECT_EQ(l[0]["operation"], "Entree");
  EXPECT_EQ(l[0]["user"], "Amani");
  EXPECT_EQ(l[0]["id_user"], "amani@exemple.cd");
  EXPECT_EQ(l[0]["destination"], "S1");
  EXPECT_EQ(l[0]["status"], "0");
  EXPECT_EQ(l[0]["date_operation"], "2026-12-17");
  // A null supplier is what marks a line as still open; validation fills it in.
  EXPECT_TRUE(l[0]["fournisseur"].isNull());
  // Lines of one second still differ in their merge key.
  EXPECT_TRUE(l[0]["iu"].toString().startsWith("20261217090503"));
  EXPECT_NE(l[0]["iu"], l[1]["iu"]);

  // The record keeps its own prices: the next sheet shows them again.
  const Row p = db->rawQuery("SELECT pa, pv FROM produits WHERE id = ?", {ciment})[0];
  EXPECT_DOUBLE_EQ(p["pa"].toDouble(), 5);
  EXPECT_DOUBLE_EQ(p["pv"].toDouble(), 10);
  taper(e, 0);
  ASSERT_NE(e->feuille(), nullptr);
  // Still 5.0 although the lines were bought at 40 and 45.
  EXPECT_EQ(e->feuille()->prixAchat()->text(), "5.0");
  e->feuille()->fermer();
  epuiserEvenements();
  horloge::reinitialiser();

  auto* recherche = e->findChild<QLineEdit*>("rechercheBonEntrees");
  recherche->setText("CIM");
  EXPECT_EQ(e->modele().rowCount(), 1);
  // "b-fer" does not occur in the name "Fer à béton", so this match comes from the barcode,
  // whatever its case.
  recherche->setText("b-fer");
  ASSERT_EQ(e->modele().rowCount(), 1);
  EXPECT_EQ(e->modele().produitA(0)->p.produit, "Fer à béton");
  recherche->setText("introuvable");
  EXPECT_EQ(e->modele().rowCount(), 0);
  recherche->clear();
  capturerBon(&nav, "panier");

  QStringList entrees;
  // Pairs the visible label with the action's data, so a change to either one, or to the order, is
  // noticed.
  for (QAction* a : e->menu()->actions()) entrees << a->text() + "=" + a->data().toString();
  EXPECT_EQ(entrees, (QStringList{"Importer les Bons=Importer", "Exporter les Bons=Exporter",
                                  "Historique des Bons=Historique"}));
  e->menu()->actions()[2]->trigger();
  EXPECT_NE(courant<HistoriqueBonScreen>(nav), nullptr);
}

// An empty basket counts in the firm's working currency, written as every form writes it.
TEST_F(PanierBons, PanierVideDansLaDeviseDeLaFirme) {
  // "fc" has to come out in capitals, and the text "null" has to be read as no choice and fall
  // back on francs.
  for (const char* devise : {"fc", "null", ""}) {
    PreferencesStore::instance().setString("devise", devise);
    Navigateur nav;
    BonEntreesScreen* e = ouvrir(nav);
    EXPECT_EQ(e->sousTitre()->text(), "0,00\u00a0FC (0)") << devise;
    EXPECT_EQ(e->boutonValider()->text(), "Valider Total : 0,00\u00a0FC") << devise;
  }
}

// Francs and dollars in one basket are never added; a line whose product is gone counts in the firm's.
TEST_F(PanierBons, TotauxParDevise) {
  PreferencesStore::instance().setString("devise", "USD");
  // ligneBon gives its lines product id 1, so Ciment must be the first product created for its
  // line to count in dollars.
  ASSERT_EQ(produit("Ciment", 10), 1);
  const qint64 sable = produit("Sable", 10, 0, "FC");
  ligneBon("Ciment", 2, 50);
  // The inner ligneBon call runs first, as an argument, and its returned id picks the row to move
  // to the other product.
  db->rawUpdate("UPDATE bons_commandes SET id_produit = ? WHERE id = ?",
                {QString::number(sable), ligneBon("Sable", 1, 30)});
  db->rawUpdate("UPDATE bons_commandes SET id_produit = '99' WHERE id = ?", {ligneBon("Perdu", 1, 5)});
  Navigateur nav;
  BonEntreesScreen* e = ouvrir(nav);
  // Sable gives 30 in francs. Ciment gives 2 × 50 = 100 dollars, and the line pointing to the
  // absent product 99 adds 5 in the firm's currency, hence 105,00.
  EXPECT_EQ(e->sousTitre()->text(), "30,00\u00a0FC · 105,00\u00a0USD (3)");
  EXPECT_EQ(e->boutonValider()->text(), "Valider Total : 30,00\u00a0FC · 105,00\u00a0USD");
}

TEST_F(PanierBons, ValiderRetireLesLignesNullesDeCePanierSeulement) {
  produit("Ciment", 10);
  ligneBon("Zéro", 0, 4);
  ligneBon("Bon", 2, 4);
  ligneBon("Zéro autre", 0, 4, "99");
  ligneBon("Zéro autre succursale", 0, 4, "42", QVariant(), "M1", "S2");
  ligneBon("Zéro commandé", 0, 4, "20261201090000", "Kalala");
  Navigateur nav;
  BonEntreesScreen* e = ouvrir(nav);
  // Pressing the button first deletes this basket's lines with quantity zero, then opens the
  // preview.
  QTest::mouseClick(e->boutonValider(), Qt::LeftButton);
  auto* ap = courant<AppercuBonVentes>(nav);
  ASSERT_NE(ap, nullptr);
  ASSERT_TRUE(attendreQue([&] { return !ap->chargement(); }));
  ASSERT_EQ(ap->lignes().size(), 1);
  EXPECT_EQ(ap->lignes()[0]["produit"], "Bon");
  // Four zero lines were written and one is gone; those of user 99, of branch S2 and of the
  // validated order remain.
  EXPECT_EQ(bons("qte = 0").size(), 3);
  EXPECT_TRUE(bons("produit = 'Zéro'").isEmpty());
}

TEST_F(PanierBons, SansSuccursaleLaListeNeSeChargeJamais) {
  produit("Ciment", 10);
  PreferencesStore::instance().remove("idsuc");
  Navigateur nav;
  nav.show();
  auto* e = qobject_cast<BonEntreesScreen*>(nav.push(QStringLiteral("BonEntreesScreen")));
  // ouvrir is not used here because it waits for published products, which never come without a
  // branch. Waiting for a load attempt instead shows that the screen did try.
  ASSERT_TRUE(attendreQue([&] { return e->chargements() > 0; }));
  EXPECT_FALSE(e->produitsPublies());
  EXPECT_EQ(e->modele().rowCount(), 0);
}

TEST_F(PanierBons, SuccursaleSansProduit) {
  Navigateur nav;
  BonEntreesScreen* e = ouvrir(nav);
  auto* vide = e->findChild<QLabel*>("videBonEntrees");
  EXPECT_TRUE(vide->isVisible());
  EXPECT_EQ(vide->text(), "Aucun produit trouvé.");
}

TEST_F(PanierBons, EchecDEcritureGardeLaFeuille) {
  produit("Ciment", 10);
  Navigateur nav;
  BonEntreesScreen* e = ouvrir(nav);
  // Dropped after the screen has loaded, so that the write fails and not the opening.
  semis(db).execute("DROP TABLE bons_commandes");
  taper(e, 0);
  // Must exist before the click, as it catches what is logged while it is alive.
  CaptureJournal journal;
  EXPECT_FALSE(remplir(e, "4", "2"));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur lors de l'ajout.");
  EXPECT_TRUE(journal.contient("Erreur : "));
  EXPECT_EQ(e->figures().nbLignes, 0);
}

}  // namespace
