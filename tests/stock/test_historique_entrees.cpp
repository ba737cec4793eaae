/*
 * Exercises the history of stock movements: the period and filters that decide what is listed, the
 * details dialog, and deletion with the stock recalculation and pushes that follow it. Tests write
 * rows with ligne(), open the screen with ouvrir(), and wrap whatever makes it read again in
 * recharger(), which waits for the load counter to move. Searching and choosing a currency work on
 * rows already loaded, so they are checked at once. The cards are painted by a list view, so
 * clicks are aimed at computed rectangles. The clock stands at 9 June 2024, and the default dates
 * and periods are chosen around it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "core/connexion_sqlite.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "ecrans_stock_fixture.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/historique_entrees.h"
#include "stock/historique_entrees_service.h"
#include "stock/stock_service.h"
#include "support/delai_depasse.h"
#include "support/lignes_poussees_semees.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/modele_lignes.h"

class HistoriqueEcran : public EcranStock {
 protected:
  // Fixes the date before any screen opens, since the opening period and the deletion time are
  // taken from the clock. The two branches give "S1" and "S2" the names the subtitle and the cards
  // show.
  void SetUp() override {
    EcranStock::SetUp();
    PreferencesStore::instance().setString("role", "Admin");
    horloge::fixer(QDateTime(QDate(2024, 6, 9), QTime(10, 0)));  // a Sunday
    db->insert("succursal", {{"id_suc", "S1"}, {"nom_succursal", "Gombe"}, {"idm", "M1"}});
    db->insert("succursal", {{"id_suc", "S2"}, {"nom_succursal", "Limete"}, {"idm", "M1"}});
    local = std::make_unique<ServeurEssaiLocal>();
  }
  // The clock and delay factor belong to the whole process, so they are put back here even when a
  // test stops on an ASSERT.
  void TearDown() override {
    local.reset();
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    EcranStock::TearDown();
  }
  // Inserts a movement made of defaults overlaid with the given values, and returns its id.
  // ligne({{"qte", 10}}) is an entry of 10 at price 3 on 5 June in S1. By default it is live
  // (status "0") and already sent (etat "ok"), so a row found at "no" later was changed by the
  // code under test. Product quantities are not touched here.
  qint64 ligne(const Row& valeurs) {
    Row l{{"produit", "Article"},
          {"operation", "Entree"},
          {"date_operation", "2024-06-05"},
          {"qte", 2},
          {"pa", 3},
          {"status", "0"},
          {"idm", "M1"},
          {"id_suc", "S1"},
          {"etat", "ok"},
          {"user", "Agent"}};
    // Insert replaces the value of an existing key, so a default gives way to what the caller
    // passed.
    for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) l.insert(it.key(), it.value());
    {
      const proprietaires::PorteeEssai essai;
      return db->insert("entre_sorties", l);
    }
  }
  // The card of the movement, brought into view; invalid when none shows it.
  static QModelIndex carte(HistoriqueEntrees* h, const QVariant& id) {
    // Ids are compared as text because callers pass either the number returned by the insert or
    // the value held in a listed row.
    for (int i = 0; i < h->modele()->rowCount(); ++i)
      if (h->modele()->ligne(i).value("id").toString() == id.toString()) {
        const QModelIndex index = h->modele()->index(i, 0);
        // visualRect() is relative to the viewport, so a click worked out from it reaches the card
        // only once the card has been scrolled into view.
        h->vue()->scrollTo(index);
        return index;
      }
    return {};
  }
  // Details and delete are areas of the painted card and not widgets, so the click goes to the
  // viewport at the centre of the rectangle boutonsCarte() gives. The index must be valid and in
  // view, as carte() leaves it.
  static void cliquer(HistoriqueEntrees* h, const QModelIndex& carte, bool supprimer) {
    const auto [details, suppr] = HistoriqueEntrees::boutonsCarte(h->vue()->visualRect(carte));
    QTest::mouseClick(h->vue()->viewport(), Qt::LeftButton, {}, (supprimer ? suppr : details).center());
  }
  HistoriqueEntrees* ouvrir() {
    auto* h = new HistoriqueEntrees;
    nav->push(h);
    EXPECT_TRUE(attendreQue([h] { return h->chargements() >= 1; }));
    epuiserEvenements();
    return h;
  }
  static void recharger(HistoriqueEntrees* h, const std::function<void()>& action) {
    // Read before the action: were a load to finish inside it, a count taken afterwards would
    // already include it and the wait would run out.
    const int avant = h->chargements();
    action();
    EXPECT_TRUE(attendreQue([h, avant] { return h->chargements() > avant; }));
  }
  static QStringList produits(const Rows& lignes) {
    QStringList p;
    for (const Row& l : lignes) p << l.value("produit").toString();
    return p;
  }
  std::unique_ptr<ServeurEssaiLocal> local;
};

// Quick periods end on the reference day and weeks begin on Monday. From Sunday 9 June the week
// goes back to the 3rd; on Monday the 10th it is that single day.
TEST_F(HistoriqueEcran, PucesUnDimancheEtUnLundi) {
  const QDate dimanche(2024, 6, 9), lundi(2024, 6, 10);
  const struct {
    QDate jour;
    const char* cle;
    QDate debut;
  } cas[] = {{dimanche, "today", dimanche},
             {dimanche, "week", QDate(2024, 6, 3)},
             {dimanche, "month", QDate(2024, 6, 1)},
             {dimanche, "year", QDate(2024, 1, 1)},
             {lundi, "week", lundi},
             {lundi, "today", lundi}};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.cle) + " " + c.jour.toString(Qt::ISODate).toStdString());
    const auto [debut, fin] = historiqueEntrees::periodeRapide(QString::fromLatin1(c.cle), c.jour);
    EXPECT_EQ(debut, c.debut);
    EXPECT_EQ(fin, c.jour);
  }

  // Dated after the clock's day but inside the month, so it shows up only if the opening period
  // runs to the 30th.
  ligne({{"produit", "Fin de mois"}, {"date_operation", "2024-06-30"}});
  auto* h = ouvrir();
  EXPECT_EQ(h->debut(), QDate(2024, 6, 1));
  EXPECT_EQ(h->fin(), QDate(2024, 6, 30));
  EXPECT_TRUE(h->findChild<QPushButton*>("puce_month")->isChecked());
  EXPECT_EQ(produits(h->affichees()), QStringList{"Fin de mois"}) << "the end date is included";
  // The chip is already checked, yet clicking it changes the period: on opening it covers the
  // whole month, while the quick choice stops at today, the 9th.
  recharger(h, [h] { h->findChild<QPushButton*>("puce_month")->click(); });
  EXPECT_EQ(h->fin(), QDate(2024, 6, 9));
  recharger(h, [h] { h->findChild<QPushButton*>("puce_week")->click(); });
  EXPECT_EQ(h->debut(), QDate(2024, 6, 3));
  EXPECT_TRUE(h->findChild<QPushButton*>("puce_week")->isChecked());
  EXPECT_FALSE(h->findChild<QPushButton*>("puce_month")->isChecked());
  // A period of one day. The row dated the 30th is still found, so both bounds are included.
  recharger(h, [h] { h->definirPeriode(QDate(2024, 6, 30), QDate(2024, 6, 30)); });
  EXPECT_EQ(h->cle(), "custom");
  // A period chosen by hand matches no chip, so none may stay checked.
  for (const char* c : {"puce_today", "puce_week", "puce_month", "puce_year"})
    EXPECT_FALSE(h->findChild<QPushButton*>(c)->isChecked()) << c;
  EXPECT_EQ(h->affichees().size(), 1);
}

TEST_F(HistoriqueEcran, ListeRechercheDevisesEtSuccursales) {
  // Gives barcode "A" a product in USD. The movement "EAU MINERALE" carries no currency of its own
  // and takes this one; "Sans devise" has barcode "Z", which matches no product here, and stays
  // without.
  produit({.barcode = QStringLiteral("A"), .qte = 0.0});
  db->rawUpdate("UPDATE produits SET devise = 'USD' WHERE barcode = 'A'");
  ligne({{"produit", "EAU MINERALE"},
         {"barcode", "A"},
         {"fournisseur", "Brasimba"},
         {"date_operation", "2024-06-07"}});
  ligne({{"produit", "Savon"}, {"barcode", "B"}, {"devise", "FC"}, {"numero_facture", "F-4471"}});
  ligne({{"produit", "Sans devise"}, {"barcode", "Z"}, {"date_operation", "2024-06-02"}});
  // This row and the next three must not appear at first: an opening balance, a deleted row,
  // another branch and another month.
  ligne({{"produit", "Ouverture"}, {"barcode", "A"}, {"operation", "Report initial"}});
  ligne({{"produit", "Effacé"}, {"barcode", "A"}, {"status", "1"}});
  ligne({{"produit", "Ailleurs"},
         {"barcode", "B"},
         {"devise", "FC"},
         {"id_suc", "S2"},
         {"date_operation", "2024-06-01"}});
  ligne({{"produit", "Juillet"}, {"barcode", "B"}, {"devise", "CDF"}, {"date_operation", "2024-07-02"}});
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* h = ouvrir();
    // Newest first: 7, 5 and 2 June.
    EXPECT_EQ(produits(h->affichees()), (QStringList{"EAU MINERALE", "Savon", "Sans devise"}));
    // Gathered from the listed rows, so July's CDF is absent and the row without a currency adds
    // no empty choice.
    EXPECT_EQ(h->devises(), (QStringList{"FC", "USD"}));
    const QModelIndex premiere = carte(h, h->affichees().first().value("id"));
    ASSERT_TRUE(premiere.isValid());
    // The default quantity 2 times the price 3, in the product's currency.
    EXPECT_EQ(premiere.data(HistoriqueEntrees::TotalRole).toString(), "Total: 6,00\u00a0USD");
    EXPECT_EQ(premiere.data(HistoriqueEntrees::PrixRole).toString(), "Prix: 3,00\u00a0USD");
    // Empty while a single branch is shown; the name appears on the cards once all branches are
    // listed.
    EXPECT_EQ(premiere.data(HistoriqueEntrees::SuccursaleRole).toString(), "");
    EXPECT_EQ(h->findChild<QLabel*>("sousTitre")->text(), "Gombe");
    essaiStock::capturer(nav.get(), "historique_entrees");

    auto* recherche = h->findChild<QLineEdit*>("recherche");
    const int chargements = h->chargements();
    // "eau" is found in the product, "BRASI" in the supplier and "4471" inside the invoice number.
    // The empty text brings the three rows back.
    for (const auto& [texte, attendu] :
         QList<QPair<QString, QStringList>>{{"eau", {"EAU MINERALE"}},
                                            {"BRASI", {"EAU MINERALE"}},
                                            {"4471", {"Savon"}},
                                            {"", {"EAU MINERALE", "Savon", "Sans devise"}}}) {
      recherche->setText(texte);
      EXPECT_EQ(produits(h->affichees()), attendu) << texte.toStdString();
    }
    EXPECT_EQ(h->chargements(), chargements) << "searching re-filters without reading again";

    auto* devise = h->findChild<QComboBox*>("devise");
    devise->setCurrentIndex(devise->findText("USD"));
    // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
    // test sends it itself.
    Q_EMIT devise->activated(devise->currentIndex());
    EXPECT_EQ(produits(h->affichees()), QStringList{"EAU MINERALE"}) << "the product's currency counts";
    recharger(h, [h] { h->definirPeriode(QDate(2024, 7, 1), QDate(2024, 7, 31)); });
    // A currency the new period does not offer has to be dropped, or July would look empty
    // although it holds a movement.
    EXPECT_EQ(h->filtreDevise(), "") << "USD is not in July";
    EXPECT_EQ(produits(h->affichees()), QStringList{"Juillet"});

    // Returns to 1 to 9 June, which covers the other branch's movement of the 1st.
    recharger(h, [h] { h->appliquerRapide("month"); });
    // An empty branch id stands for all branches.
    recharger(h, [h] { h->choisirSuccursale("", "Toutes les succursales"); });
    EXPECT_EQ(h->findChild<QLabel*>("sousTitre")->text(), "Toutes les succursales");
    EXPECT_TRUE(produits(h->affichees()).contains("Ailleurs"));
    // Dated the 1st, it is the oldest of the rows listed and therefore the last.
    const Row ailleurs = h->affichees().last();
    const QModelIndex c2 = carte(h, ailleurs.value("id"));
    ASSERT_TRUE(c2.isValid());
    EXPECT_EQ(c2.data(HistoriqueEntrees::SuccursaleRole).toString(), "🏪 Limete");
    essaiStock::capturer(nav.get(), "historique_entrees_toutes");
    nav->back();
  }
}

// Without the Admin role there is no branch button and the subtitle shows the period instead.
// Deleting is refused before any question is asked, while the details stay available.
TEST_F(HistoriqueEcran, NonAdminRefuseEtDetails) {
  PreferencesStore::instance().setString("role", "User");
  const qint64 id = ligne({{"produit", "Eau"}, {"barcode", "0012345"}, {"num", "EL7"}});
  auto* h = ouvrir();
  EXPECT_FALSE(h->findChild<QToolButton*>("choisirSuccursale"));
  EXPECT_EQ(h->findChild<QLabel*>("sousTitre")->text(), "01/06/2024 - 30/06/2024");
  const QModelIndex c = carte(h, id);
  ASSERT_TRUE(c.isValid());
  cliquer(h, c, true);
  epuiserEvenements();
  EXPECT_EQ(Avis::dernier(), "Seul un administrateur peut supprimer");
  EXPECT_FALSE(essaiStock::dialogue("confirmerSuppression"));
  // The row is still live, so the refusal came before anything was written.
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE status = '0'"), 1);

  cliquer(h, c, false);
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("detailsMouvement") != nullptr; }));
  auto* d = essaiStock::dialogue("detailsMouvement");
  EXPECT_EQ(d->findChild<QLabel*>("valeur_num")->text(), "EL7");
  EXPECT_EQ(d->findChild<QLabel*>("valeur_barcode")->text(), "0012345");
  // ligne() sets neither this column nor qte_par_gros: one is shown as "no", the other as "N/A".
  EXPECT_EQ(d->findChild<QLabel*>("valeur_delete_user")->text(), "no");
  EXPECT_EQ(d->findChild<QLabel*>("valeur_qte_par_gros")->text(), "N/A");
  EXPECT_LE(d->height(), 600);
  essaiStock::capturer(nav.get(), "historique_details", d);
  d->findChild<QPushButton*>("fermer")->click();
}

// Deleting the sending side of a transfer must delete the receiving side as well, bring back the
// stock of both branches, and push only what belongs to the branch signed in.
TEST_F(HistoriqueEcran, SuppressionDUnTransfertEtLesPoussees) {
  produit("T1", 0);
  produit({.barcode = QStringLiteral("T1"), .qte = 0.0, .idSuc = QStringLiteral("S2")});
  ligne({{"produit", "Tôle"}, {"barcode", "T1"}, {"qte", 10}, {"date_operation", "2024-06-01"}});
  // The two sides share barcode and quantity, and their num differs by a final "D". This one takes
  // 4 out of S1, the next brings 4 into S2.
  const qint64 transfert = ligne(
      {{"produit", "Tôle"}, {"barcode", "T1"}, {"qte", 4}, {"operation", "Transfert"}, {"num", "EL1N"}});
  const qint64 entree =
      ligne({{"produit", "Tôle"}, {"barcode", "T1"}, {"qte", 4}, {"num", "EL1ND"}, {"id_suc", "S2"}});
  // The rows were inserted directly, so the quantities are still the 0 given above. Recalculating
  // gives 10 - 4 = 6 in S1 and 4 in S2.
  StockService::recomputeProduit(*db, "T1", "S1", "M1");
  StockService::recomputeProduit(*db, "T1", "S2", "M1");
  ASSERT_DOUBLE_EQ(qteProduit("T1", "S1"), 6);
  auto* h = ouvrir();
  ASSERT_TRUE(carte(h, transfert).isValid());

  // Swiped: a first question, then the deletion's own; cancelling the second keeps the row.
  lancerTache(h->glisser(h->affichees().first()), "glisser");
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("confirmerGlisser") != nullptr; }));
  essaiStock::dialogue("confirmerGlisser")->findChild<QPushButton*>("confirmer")->click();
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("confirmerSuppression") != nullptr; }));
  essaiStock::dialogue("confirmerSuppression")->findChild<QPushButton*>("annuler")->click();
  laisserPasserTempsReel(30);  // a deletion, were one made, would be written meanwhile
  // The opening entry and both sides of the transfer are all still live.
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE status = '0'"), 3);

  // The card is looked up again to bring it into view. Its button leads straight to the deletion's
  // question, without the one asked after a swipe.
  cliquer(h, carte(h, transfert), true);
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("confirmerSuppression") != nullptr; }));
  essaiStock::dialogue("confirmerSuppression")->findChild<QPushButton*>("confirmer")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Supprimé avec succès"; }));
  EXPECT_FALSE(h->occupe());
  // One confirmation marks both sides, with the same user and the time of the fixed clock.
  for (qint64 id : {transfert, entree}) {
    const Row l = db->rawQuery("SELECT * FROM entre_sorties WHERE id = ?", {id}).first();
    EXPECT_EQ(l.value("status").toString(), "1");
    EXPECT_EQ(l.value("delete_user").toString(), "Agent");
    EXPECT_EQ(l.value("delete_time").toString(), "2024-06-09 à 10:00");
  }
  // Without the transfer, S1 has its full 10 again and S2 returns to 0.
  EXPECT_DOUBLE_EQ(qteProduit("T1", "S1"), 10);
  EXPECT_DOUBLE_EQ(qteProduit("T1", "S2"), 0);
  EXPECT_EQ(produits(h->affichees()), QStringList{"Tôle"});

  // The signed-in branch's unsent rows went and are marked; the other branch's side waits.
  const auto envois = local->serveur().requetesRecues("/meruva/mob/sync_entrees.php");
  // Sent in a single request. Both rows began as "ok" and the deletion set them back to unsent;
  // the push then marks the S1 side, while the S2 side keeps "no".
  ASSERT_EQ(envois.size(), 1);
  QStringList nums;
  for (const QJsonValue& v : QJsonDocument::fromJson(envois.first().valeur("entrees").toUtf8()).array())
    nums << v.toObject().value("num").toString();
  EXPECT_TRUE(nums.contains("EL1N"));
  EXPECT_FALSE(nums.contains("EL1ND"));
  EXPECT_EQ(db->rawQuery("SELECT etat FROM entre_sorties WHERE id = ?", {transfert})
                .first()
                .value("etat")
                .toString(),
            "ok");
  EXPECT_EQ(
      db->rawQuery("SELECT etat FROM entre_sorties WHERE id = ?", {entree}).first().value("etat").toString(),
      "no");
  const auto produitsEnvoyes = local->serveur().requetesRecues("/meruva/mob/sync_produits.php");
  ASSERT_EQ(produitsEnvoyes.size(), 1);
  const QJsonArray p = QJsonDocument::fromJson(produitsEnvoyes.first().valeur("produits").toUtf8()).array();
  // T1 exists in both branches and both quantities changed, yet the signed-in branch's product
  // alone is sent.
  ASSERT_EQ(p.size(), 1);
  EXPECT_EQ(p.first().toObject().value("id_suc").toString(), "S1");
  EXPECT_EQ(produitsEnvoyes.first().valeur("idsuc"), "S1");

  // A hung server lets the product push go after its limit.
  DelaiDepasse pendu(local->serveur(), QStringLiteral("/meruva/mob/sync_produits.php"), 0.001);
  EXPECT_FALSE(attendre(historiqueEntrees::envoiProduits("T1")));
}

TEST_F(HistoriqueEcran, EnLigneListeDetailsEtSuppression) {
  // Online, the list is read from the server and deletions are made there, so the rows below go
  // into the server's database and not the local one.
  PreferencesStore::instance().setString("internet_only", "oui");
  local->serveur().avecBase([](ConnexionSqlite& b) {
    for (const QJsonObject& l : {QJsonObject{{"produit", "Eau"},
                                             {"barcode", "0012345"},
                                             {"operation", "Entree"},
                                             {"date_operation", "2024-06-02"},
                                             {"qte", 3},
                                             {"pa", 2},
                                             {"pv", 4},
                                             {"num", "EL9"},
                                             {"iu", "IU9"}},
                                 QJsonObject{{"produit", "Sel"},
                                             {"barcode", "S"},
                                             {"operation", "Sortie"},
                                             {"date_operation", "2024-06-03"},
                                             {"qte", 1},
                                             {"pa", 1},
                                             {"pv", 2},
                                             {"num", "EL10"},
                                             {"iu", "IU10"}}}) {
      // The loop variable is constant, so a copy receives the fields the two rows have in common.
      QJsonObject ligne = l;
      ligne.insert("status", "0");
      ligne.insert("user", "Agent");
      lignesPousseesSemees::pousser(b, "entre_sorties", "M1", "S1", ligne);
    }
  });
  auto* h = ouvrir();
  ASSERT_EQ(h->affichees().size(), 2);
  // Sorted newest first, the entry of 2 June comes after the one of the 3rd. It is kept as a copy
  // because the list is emptied further down while this row is still needed.
  const Row eau = h->affichees().last();
  EXPECT_EQ(eau.value("barcode").toString(), "0012345");

  local->serveur().setComportement("/meruva/mob/api_historique_entree.php", {0, 500, "x"});
  // A failed load counts as a load too, which is what lets recharger() return here.
  recharger(h, [h] { h->findChild<QPushButton*>("puce_year")->click(); });
  EXPECT_EQ(h->erreur(), "Impossible de charger les données (API)");
  // The rows of the previous period are removed, so they cannot be taken for the result of the new
  // one.
  EXPECT_TRUE(h->affichees().isEmpty());
  EXPECT_TRUE(h->findChild<QPushButton*>("reessayer")->isVisible());
  essaiStock::capturer(nav.get(), "historique_erreur");

  // A refused deletion leaves the list as it was.
  lancerTache(h->_supprimerEnregistrement(eau), "suppression");
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("confirmerSuppression") != nullptr; }));
  essaiStock::dialogue("confirmerSuppression")->findChild<QPushButton*>("confirmer")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Erreur: "); }));
  EXPECT_EQ(Avis::dernier(), "Erreur: Erreur API suppression");

  // The simulated error has to go before the retry, or both the reload and the second deletion
  // would fail again.
  local->serveur().effacerComportements();
  recharger(h, [h] { h->findChild<QPushButton*>("reessayer")->click(); });
  ASSERT_EQ(h->affichees().size(), 2);
  lancerTache(h->_supprimerEnregistrement(eau), "suppression");
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("confirmerSuppression") != nullptr; }));
  essaiStock::dialogue("confirmerSuppression")->findChild<QPushButton*>("confirmer")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Supprimé avec succès"; }));
  EXPECT_EQ(produits(h->affichees()), QStringList{"Sel"});
  const auto posts = local->serveur().requetesRecues("/meruva/mob/api_historique_entree.php");
  // Searched from the end because the refused attempt may have posted a "delete" too, and the
  // accepted one came last.
  const auto del = *std::find_if(posts.crbegin(), posts.crend(),
                                 [](const auto& r) { return r.valeur("action") == "delete"; });
  // The quantity seeded as 3 is sent with one decimal.
  EXPECT_EQ(del.valeur("quantite"), "3.0");
  EXPECT_EQ(del.valeur("nomuser"), "Agent");
  // Online, the deletion goes through the history endpoint alone, with no push of local entries.
  EXPECT_TRUE(local->serveur().requetesRecues("/meruva/mob/sync_entrees.php").isEmpty());
}

// The cards are a model: a search that keeps the chosen movement keeps it selected and in view.
TEST_F(HistoriqueEcran, RechercheGardeDefilementEtSelection) {
  // Five movements on each of the first eight days of June, all inside the opening period. With
  // the newest first, row 25 is the first of 3 June, so its number is one of 02, 10, 18, 26 and
  // 34, not 25.
  for (int i = 0; i < 40; ++i)
    ligne({{"produit", QStringLiteral("Article %1").arg(i, 2, 10, QLatin1Char('0'))},
           {"barcode", QStringLiteral("B%1").arg(i)},
           {"date_operation", QStringLiteral("2024-06-%1").arg(1 + i % 8, 2, 10, QLatin1Char('0'))}});
  auto* h = ouvrir();
  ASSERT_EQ(h->modele()->rowCount(), 40);
  QListView* v = h->vue();
  v->setCurrentIndex(h->modele()->index(25, 0));
  v->scrollTo(v->currentIndex());
  // Remembered by its text, since the row number changes as soon as the list is filtered.
  const QString choisi = v->currentIndex().data().toString();
  const int defilement = v->verticalScrollBar()->value();
  // A position of 0 would make the comparison below hold even after a jump to the top.
  ASSERT_GT(defilement, 0);
  auto* recherche = h->findChild<QLineEdit*>("recherche");
  // Matches all the rows, so neither the position nor the selection has a reason to move.
  recherche->setText("article");
  epuiserEvenements();
  EXPECT_EQ(v->verticalScrollBar()->value(), defilement);
  EXPECT_EQ(v->currentIndex().data().toString(), choisi);
  // The last two characters are the chosen article's number. This narrows the list but is sure to
  // keep that article.
  recherche->setText(choisi.right(2));
  epuiserEvenements();
  ASSERT_LT(h->modele()->rowCount(), 40);
  EXPECT_EQ(v->currentIndex().data().toString(), choisi);
  EXPECT_TRUE(v->selectionModel()->isSelected(v->currentIndex()));
  // The list is shorter now, so the old scroll position may no longer exist; what counts is that
  // the card is still visible.
  EXPECT_TRUE(v->viewport()->rect().intersects(v->visualRect(v->currentIndex())));
  essaiStock::capturer(nav.get(), "historique_entrees_recherche");
}

// The period picker opens on the screen's period (not on its last selectable date) and confirms with
// "Confirmer".
TEST_F(HistoriqueEcran, LeSelecteurDePeriodePartDeLaPeriodeCourante) {
  auto* h = ouvrir();
  h->findChild<QToolButton*>("choisirPeriode")->click();
  QDialog* d = nullptr;
  // The dialog is looked for at each attempt, as it may open some time after the click. The
  // visibility test skips one that is hidden.
  ASSERT_TRUE(attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* x = qobject_cast<QDialog*>(w); x && x->objectName() == "selecteurPeriode" && x->isVisible())
        d = x;
    return d != nullptr;
  }));
  auto* cal = d->findChild<QCalendarWidget*>("calendrier");
  EXPECT_EQ(cal->yearShown(), 2024);
  EXPECT_EQ(cal->monthShown(), 6);
  // The month's end is shown although the clock stands at the 9th: the bounds come from the screen
  // and not from today.
  EXPECT_EQ(d->findChild<QLabel*>("bornesPeriode")->text(), "Du 01/06/2024 au 30/06/2024");
  auto* ok = d->findChild<QPushButton*>("okDate");
  EXPECT_EQ(ok->text(), "Confirmer");
  // The period handed over is already complete, so it can be confirmed without touching the
  // calendar.
  ASSERT_TRUE(ok->isEnabled());
  // Confirming the same dates still reloads and leaves the period as it was.
  recharger(h, [ok] { ok->click(); });
  EXPECT_EQ(h->debut(), QDate(2024, 6, 1));
  EXPECT_EQ(h->fin(), QDate(2024, 6, 30));
}
