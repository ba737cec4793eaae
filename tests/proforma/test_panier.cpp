#include <gtest/gtest.h>

#include "base_proforma.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/schema/etapes_120_a_124.h"
#include "proforma/panier_proforma.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/semis_essai.h"

namespace {

class PanierProformaTest : public BaseProforma {
 protected:
  // The settings are read from the preferences at this moment, so a test has to choose its mode
  // and seed its products before the call. A second call gives an independent basket, which is how
  // reloading is checked.
  std::shared_ptr<PanierProforma> panier() {
    auto p = std::make_shared<PanierProforma>(ReglagesProforma::depuisPreferences());
    attendre(p->fetchProduits());
    return p;
  }
  bool reel(const QString& table) {
    for (const Row& c : db->rawQuery("PRAGMA table_info(" + table + ")"))
      if (c["name"] == "qte") return c["type"].toString() == "REAL";
    return false;
  }
};

TEST_F(PanierProformaTest, AncienneTableReconstruiteParLeSchema) {
  // An old table with whole quantities and a leftover proforma_new: rebuilt by column names.
  semis(db).execute("DROP TABLE proforma");
  // The table has qte as INTEGER and no etat column, so the REAL type and the "no" expected below
  // can come from the rebuild alone.
  semis(db).execute(
      "CREATE TABLE proforma (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, qte INTEGER, "
      "facture TEXT, status TEXT, idm TEXT, id_suc TEXT)");
  // While this table exists, a plain CREATE TABLE proforma_new fails in SQLite, so the migration
  // has to cope with the leftover.
  semis(db).execute("CREATE TABLE proforma_new (x TEXT)");
  semis(db).execute(
      "INSERT INTO proforma (produit, qte, facture, status, idm, id_suc) VALUES ('Vieux', 3, 'F1', '0', "
      "'M1', 'S1')");
  etapeSeule(MigrationV122(), *db, PreferencesStore::instance());
  EXPECT_TRUE(reel("proforma"));
  const Rows r = lignes();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0]["produit"], "Vieux");
  EXPECT_EQ(r[0]["facture"], "F1");
  EXPECT_EQ(r[0]["etat"], "no");
  // The working name must be gone afterwards, whether it was the leftover or the rebuilt table
  // before its renaming.
  EXPECT_TRUE(db->rawQuery("SELECT name FROM sqlite_master WHERE name = 'proforma_new'").isEmpty());
}

TEST_F(PanierProformaTest, TapeEtDialogueEnLocal) {
  const qint64 a = produit("Ciment", 10, 16, "USD", "Sac");
  const qint64 b = produit("Fer", 4);
  // Another user's and another branch's lines of the same product.
  ligne(a, 5, "77");
  ligne(a, 6, "42", "S2");
  auto p = panier();
  EXPECT_EQ(p->produits().size(), 2u);
  // Quantities 5 and 6 of this product are already stored, yet its card is unselected: the figures
  // take the current user and branch together, not the product alone.
  EXPECT_FALSE(p->chiffresPour(a).dansPanier());

  attendre(p->_enregistrerVente(a));
  // An open basket carries the user's id, 42, in the facture column, with status 3. Validation
  // later puts the real number there.
  Rows l = lignes("facture = '42' AND id_suc = 'S1'");
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0]["qte"].toDouble(), 1);
  EXPECT_EQ(l[0]["status"], "3");
  // Tax is an amount, not the rate: 1 × 10 × 16 % = 1.6, which makes the basket total 11.6.
  EXPECT_EQ(l[0]["tva"].toDouble(), 1.6);
  EXPECT_EQ(l[0]["devise"], "USD");
  // The first tap stores an empty nature although the product has "Sac"; a tap on an existing line
  // writes the product's nature, as checked further down.
  EXPECT_EQ(l[0]["nature"], "");
  EXPECT_EQ(l[0]["user"], "Amani");
  EXPECT_EQ(l[0]["id_user"], "amani@exemple.cd");
  EXPECT_TRUE(l[0]["iu"].toString().startsWith("ZEV"));
  EXPECT_EQ(p->nbLignes(), 1);
  EXPECT_DOUBLE_EQ(p->total(), 11.6);

  // A dialog save: the typed price, a discount per unit, a quantity with decimals.
  attendre(p->enregistrerVente2({a, "Ciment gris", "Livré", 2.5, 1, 12}));
  l = lignes("facture = '42' AND id_suc = 'S1'");
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0]["produit"], "Ciment gris");
  // The discount is stored for the whole line: 2.5 × 1 = 2.5. It lowers neither tot_pv, 2.5 × 12 =
  // 30, nor the tax, 30 × 0.16 = 4.8.
  EXPECT_DOUBLE_EQ(l[0]["remise"].toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 30);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 4.8);
  EXPECT_EQ(l[0]["nature"], "Livré");

  // A tap: 2.5 becomes 3, totals from the line's own price, the product's nature.
  attendre(p->_enregistrerVente(a));
  l = lignes("facture = '42' AND id_suc = 'S1'");
  // The fraction is dropped: one more than 2.5 is stored as 3, not 3.5.
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 3);
  EXPECT_DOUBLE_EQ(l[0]["pv"].toDouble(), 12);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 36);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 3 * 12 * 0.16);
  EXPECT_EQ(l[0]["nature"], "Sac");
  EXPECT_DOUBLE_EQ(p->chiffresPour(a).totalCount, 3);
  EXPECT_DOUBLE_EQ(p->chiffresPour(a).totalMontant, 36 + 5.76);
  EXPECT_DOUBLE_EQ(p->total(), 36 + 5.76);

  // The count is of lines: two products at 3 each give 2.
  attendre(p->enregistrerVente2({b, "Fer", "", 3, 0, 4}));
  EXPECT_EQ(p->nbLignes(), 2);

  // A zero quantity keeps the line, unselects the card; "Valider" removes this basket's zero lines only.
  attendre(p->enregistrerVente2({b, "Fer", "", 0, 0, 4}));
  EXPECT_EQ(p->nbLignes(), 2);
  // Selection follows the quantity, not the existence of a line, so nbLignes still counts this
  // one.
  EXPECT_FALSE(p->chiffresPour(b).dansPanier());
  ligne(b, 0, "77");
  ligne(b, 0, "42", "S2");
  // Three zero lines of the product exist: this basket's, user 77's and branch S2's. The return
  // value is the number removed, so 1, and two remain.
  EXPECT_EQ(p->supprimerVentesQuantiteZero(), 1);
  EXPECT_EQ(lignes("qte = 0").size(), 2);

  // The other lines were never counted nor touched.
  EXPECT_EQ(lignes("facture = '77'")[0]["qte"].toDouble(), 5);
  EXPECT_EQ(lignes("id_suc = 'S2' AND qte > 0")[0]["qte"].toDouble(), 6);
  // A basket built afresh finds the same 3, so the figure comes from the stored lines and not just
  // from the memory of p.
  auto autre = panier();
  EXPECT_DOUBLE_EQ(autre->chiffresPour(a).totalCount, 3);

  // A product gone from the table.
  db->execute("DELETE FROM produits WHERE id = ?", {b});
  // The basket p still has the product from its earlier load, but the save fails because the row
  // is gone.
  EXPECT_THROW(attendre(p->enregistrerVente2({b, "Fer", "", 1, 0, 4})), std::exception);
}

// Doubles keep a decimal part even when whole, so 2.0 is written "2.0" and not "2"; a null variant
// becomes the word null. The online test finds this form in the request fields.
TEST_F(PanierProformaTest, TexteDesChampsEnLigne) {
  struct Cas {
    QVariant v;
    const char* attendu;
  };
  for (const Cas& c :
       {Cas{2.0, "2.0"}, Cas{2.5, "2.5"}, Cas{QVariant(), "null"}, Cas{QString("x"), "x"}, Cas{0.0, "0.0"}})
    EXPECT_EQ(proformaApi::texte(c.v), c.attendu);
}

TEST_F(PanierProformaTest, PanierEnLigne) {
  // This has to come before panier(), which fixes the basket's settings when it is built.
  enLigne();
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO proforma_produits_essai (id, idm, id_suc, produit, pa, pv, tva, nature, devise, qte) "
        "VALUES (5, 'M1', 'S1', 'Tôle', 2, 8, 0, 'Pièce', 'USD', 40)");
  });
  auto p = panier();
  ASSERT_EQ(p->produits().size(), 1u);
  attendre(p->_enregistrerVente(5));
  attendre(p->_enregistrerVente(5));
  // Two taps add up on one line: quantity 2, line count 1, and 2 × 8 without tax gives 16.
  EXPECT_DOUBLE_EQ(p->chiffresPour(5).totalCount, 2);
  EXPECT_EQ(p->chiffresPour(5).nature, "Pièce");
  EXPECT_EQ(p->nbLignes(), 1);
  EXPECT_DOUBLE_EQ(p->total(), 16);
  const auto add = serveurEssai().requetesRecues("/meruva/mob/api_proforma.php");
  const RequeteHttp& r = add.last();
  EXPECT_EQ(r.valeur("action"), "add_proforma");
  // A tap sends the change, 1, and leaves the sum to the server; the dialog save below sends the
  // new quantity itself.
  EXPECT_EQ(r.valeur("qte_delta"), "1");
  EXPECT_EQ(r.valeur("facture"), "42");
  EXPECT_TRUE(r.valeur("iu").startsWith("ZEV"));

  attendre(p->enregistrerVente2({5, "Tôle bac", "Bleue", 2, 0.5, 9}));
  // Taken by value because the list returned here is a temporary; a reference to its last element
  // would dangle after this statement.
  const RequeteHttp u = serveurEssai().requetesRecues("/meruva/mob/api_proforma.php").last();
  EXPECT_EQ(u.valeur("new_qte"), "2.0");
  EXPECT_EQ(u.valeur("new_remise"), "0.5");
  EXPECT_EQ(u.valeur("new_pv"), "9.0");
  // Half a unit of money off each of 2 units makes 1 for the line, while the total stays 2 × 9 =
  // 18.
  EXPECT_DOUBLE_EQ(p->chiffresPour(5).Remise, 1);
  EXPECT_EQ(p->chiffresPour(5).nature, "Bleue");

  // A fresh load reads the figures and the text total back.
  auto q = panier();
  attendre(q->chargerTotalVentes());
  attendre(q->lireNombreVentes());
  EXPECT_DOUBLE_EQ(q->total(), 18);
  EXPECT_EQ(q->nbLignes(), 1);
  EXPECT_DOUBLE_EQ(q->chiffresPour(5).totalCount, 2);

  // Failures reach the caller with their text; an answer without total gives 0.
  struct Cas {
    int statut;
    QByteArray corps;
    QString texte;
  };
  // The three cases are an HTTP failure, whose body is ignored, an error without a message, which
  // gets a fixed text, and an error whose own message is passed on.
  for (const Cas& c : {Cas{500, "boom", "HTTP 500"}, Cas{200, R"({"status":"error"})", "Erreur API"},
                       Cas{200, R"({"status":"error","message":"Refusé"})", "Refusé"}}) {
    ComportementEssai k;
    k.statut = c.statut;
    k.corps = c.corps;
    k.typeContenu = "application/json";
    serveurEssai().setComportement("/meruva/mob/api_proforma.php", k);
    try {
      attendre(p->_enregistrerVente(5));
      // Without this line a tap that wrongly succeeded would leave the loop with nothing checked.
      ADD_FAILURE() << "aucune erreur";
    } catch (const std::exception& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), c.texte);
    }
  }
  ComportementEssai k;
  k.statut = 200;
  k.corps = R"({"status":"success","count":3})";
  k.typeContenu = "application/json";
  serveurEssai().setComportement("/meruva/mob/api_proforma.php", k);
  attendre(p->_enregistrerVente(5));
  EXPECT_EQ(p->nbLignes(), 3);
  EXPECT_DOUBLE_EQ(p->total(), 0);
  // A count that is no whole number is refused, by the count and by an action's answer alike.
  for (const QByteArray& compte : {QByteArray("2.5"), QByteArray(R"("abc")")}) {
    // The total is valid while the count is not: the total moves to 5 and the count stays at the
    // earlier 3, so one bad field does not discard the other.
    k.corps = R"({"status":"success","total":5,"count":)" + compte + "}";
    serveurEssai().setComportement("/meruva/mob/api_proforma.php", k);
    CaptureJournal journal;
    attendre(p->lireNombreVentes());
    attendre(p->_enregistrerVente(5));
    EXPECT_EQ(p->nbLignes(), 3) << compte.constData();
    EXPECT_DOUBLE_EQ(p->total(), 5);
    EXPECT_TRUE(journal.contient("Erreur lors du comptage des ventes : Le nombre reçu n'est pas un entier"));
    EXPECT_TRUE(journal.contient("Nombre de lignes non mis à jour : Le nombre reçu n'est pas un entier"));
  }

  // A server that hangs: the call gives up after its time-out; a load keeps what it had.
  serveurEssai().effacerComportements();
  attendre(p->chargerTotalVentes());
  ASSERT_DOUBLE_EQ(p->total(), 18);
  {
    DelaiDepasse pendu(serveurEssai(), "/meruva/mob/api_proforma.php", 0.02);
    // The two calls treat the same time-out differently: an action throws, whereas loading the
    // total returns normally and leaves 18 in place.
    EXPECT_THROW(attendre(p->_enregistrerVente(5)), std::exception);
    attendre(p->chargerTotalVentes());
  }
  EXPECT_DOUBLE_EQ(p->total(), 18);
  serveurEssai().effacerComportements();
}

}  // namespace
