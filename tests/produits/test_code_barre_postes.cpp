// A product's barcode changed on one device of the firm, in either mode: the other devices hold it once,
// under the new code, its stock and its sales with it, what they wrote meanwhile included.
#include <gtest/gtest.h>

#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "produits/catalogue_service.h"
#include "produits/creation_produit.h"
#include "produits/modification_produit.h"
#include "stock/inventaire_service.h"
#include "stock/mouvement_stock.h"
#include "stock/stock_service.h"
#include "sync/deux_postes_cles.h"
#include "vente/panier_ventes.h"

namespace codeBarrePostesTest {

const QString kAncien = QStringLiteral("61234567");
const QString kNouveau = QStringLiteral("69999999");

class CodeBarrePostes : public DeuxPostesCles {
 protected:
  void poste(bool a, bool enLigne) {
    DeuxPostesCles::poste(a, enLigne);
    PreferencesStore::instance().setString(QStringLiteral("devise"), QStringLiteral("FC"));
  }
  static bool enLigne() { return ContexteCreation::courant().enLigne; }

  // The soap, 10 of it, made on the device in use (normal).
  static void creerSavon() {
    SaisieProduit s;
    s.produit = QStringLiteral("Savon");
    s.barcode = kAncien;
    s.pv = 2.25;
    s.qte = 10;
    s.devise = QStringLiteral("FC");
    const ContexteCreation c = ContexteCreation::courant();
    CreationProduit::creerLocal(CreationProduit::ligneCreation(s, s.barcode, {}, c), c,
                                IdentifiantsEntree::nouveaux(c, horloge::maintenant()), {});
  }
  static Row produitLocal(const QString& barcode) {
    return base()
        .rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = ? AND status = '0'"), {barcode})
        .value(0);
  }
  // An entry through the stock entry form (normal mode).
  static void entrer(const QString& barcode, int qte) {
    const Row produit = produitLocal(barcode);
    ASSERT_FALSE(produit.isEmpty()) << barcode.toStdString();
    SaisieMouvement s;
    s.operation = QStringLiteral("Entree");
    s.quantite = QString::number(qte);
    s.pa = QStringLiteral("1,5");
    s.pv = QStringLiteral("2,25");
    attendre(mouvementStock::enregistrer(ReglagesMouvement::lire(), produit, s));
  }
  // `qte` of the product put in the basket by the sale screen and closed by the checkout (normal mode).
  static void vendre(const QString& barcode, int qte) {
    auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
    Row produit;
    for (const Row& p : attendre(panier->premierePage()).lignes)
      if (StockService::bcStr(p.value(QStringLiteral("barcode"))) == barcode) produit = p;
    ASSERT_FALSE(produit.isEmpty()) << barcode.toStdString();
    ASSERT_TRUE(attendre(panier->ajouter(produit, qte)).fait);
    const PreferencesVente p = PreferencesVente::depuisStore();
    const ContextePanier c = ContextePanier::depuisPreferences();
    SaisieVente s;
    s.client = QStringLiteral("Kabila");
    s.deviseMontant = QStringLiteral("FC");
    s.montant = QString::number(qte * 2.25);
    EtatFinalisation etat;
    etat.numeroFacture = QStringLiteral("F%1-%2").arg(p.id).arg(horloge::maintenant().toSecsSinceEpoch());
    const ResultatVente r =
        FinalisationVente(DatabaseService::instance())
            .enregistrer(p, panierCaisse::chargerLignes(ex(), c),
                         panierCaisse::chargerTotaux(ex(), c, p.devise), s, etat, QStringLiteral("FAC"));
    ASSERT_TRUE(r.enregistre) << r.refus.toStdString();
    horloge::avancer(60000);
  }
  // The edit form's save of the new code, in the device's mode.
  static void renommer() {
    DemandeModification d;
    d.idm = QStringLiteral("M1");
    d.idsuc = QStringLiteral("S1");
    d.ancienBarcode = kAncien;
    d.nouveauBarcode = kNouveau;
    d.data = {{QStringLiteral("barcode"), kNouveau}};
    if (enLigne()) {
      attendre(ModificationProduit::enregistrerEnLigne(d));
      return;
    }
    d.id = produitLocal(kAncien).value(QStringLiteral("id")).toLongLong();
    ASSERT_NE(d.id, 0);
    attendre(ModificationProduit::enregistrerLocal(d));
  }
  // The stock screen's list in the device's mode, "barcode=stock" sorted.
  static QStringList stocks() {
    Rows produits;
    if (enLigne())
      produits = CatalogueService::lignesJson(
          attendre(CatalogueService::appelerLeServeur(QStringLiteral("oui"), QStringLiteral("get_produits"),
                                                      {{QStringLiteral("idm"), QStringLiteral("M1")},
                                                       {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                       {QStringLiteral("page"), "0"},
                                                       {QStringLiteral("pageSize"), "20"}}))
              .value(QStringLiteral("data")));
    else
      produits = base().rawQuery(QStringLiteral("SELECT barcode, qte FROM produits WHERE status = '0'"));
    QStringList s;
    for (const Row& p : produits)
      s << StockService::bcStr(p.value(QStringLiteral("barcode"))) + QLatin1Char('=') +
               QString::number(p.value(QStringLiteral("qte")).toDouble());
    s.sort();
    return s;
  }
  // What this device holds of the product: its rows (one key each), then its journal and sales by code,
  // then the stock its journal gives under the new code.
  static QStringList tenuLocalement() {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT barcode, COUNT(*) AS n, COUNT(DISTINCT iu) AS cles FROM "
                                        "produits GROUP BY barcode ORDER BY barcode")))
      l << QStringLiteral("produit %1 x%2 (%3 clé)")
               .arg(r.value(QStringLiteral("barcode")).toString(), r.value(QStringLiteral("n")).toString(),
                    r.value(QStringLiteral("cles")).toString());
    for (const Row& r : base().rawQuery(QStringLiteral(
             "SELECT barcode, group_concat(operation || ' ' || CAST(qte AS INTEGER), ', ') AS l "
             "FROM (SELECT barcode, operation, qte FROM entre_sorties WHERE CAST(status AS "
             "TEXT) = '0' ORDER BY operation, qte) GROUP BY barcode ORDER BY barcode")))
      l << QStringLiteral("mouvements %1 : %2")
               .arg(r.value(QStringLiteral("barcode")).toString(), r.value(QStringLiteral("l")).toString());
    for (const Row& r : base().rawQuery(QStringLiteral(
             "SELECT barcode, group_concat(CAST(qte AS INTEGER), ', ') AS l FROM (SELECT "
             "barcode, qte FROM ventes WHERE CAST(status AS TEXT) = '0' ORDER BY qte) GROUP BY "
             "barcode ORDER BY barcode")))
      l << QStringLiteral("ventes %1 : %2")
               .arg(r.value(QStringLiteral("barcode")).toString(), r.value(QStringLiteral("l")).toString());
    l << QStringLiteral("stock %1")
             .arg(StockService::recomputeProduit(ex(), kNouveau, QStringLiteral("S1"), QStringLiteral("M1"))
                      .value_or(-1));
    return l;
  }
  static QString cleSavon() {
    return base()
        .rawQuery(QStringLiteral("SELECT iu FROM produits ORDER BY id LIMIT 1"))
        .value(0)
        .value(QStringLiteral("iu"))
        .toString();
  }
};

// B, normal, made the soap (10), entered 5 and sold 3; A changes its code, in normal mode or 100 %
// internet; meanwhile B, cut off, sells 2 more under the old code. B's one reception leaves it one soap
// under the new code, its journal and every sale with it; what B then sends reaches A under the new code.
class CodeBarreRenomme : public CodeBarrePostes, public ::testing::WithParamInterface<bool> {};

TEST_P(CodeBarreRenomme, LAutrePosteGardeUnSeulProduitSonStockEtSesVentes) {
  const bool aEnLigne = GetParam();
  poste(false, false);
  creerSavon();
  entrer(kAncien, 5);
  synchroniser();
  vendre(kAncien, 3);
  synchroniser();
  const QString cle = cleSavon();

  poste(true, aEnLigne);
  if (!aEnLigne) recevoir();
  renommer();
  if (!aEnLigne) synchroniser();
  EXPECT_EQ(stocks(), QStringList{kNouveau + "=12"});

  poste(false, false);
  horsLigne(true);
  vendre(kAncien, 2);
  horsLigne(false);
  recevoir();
  const QStringList attendu{"produit 69999999 x1 (1 clé)", "mouvements 69999999 : Entree 5, Entree 10",
                            "ventes 69999999 : 2, 3", "stock 10"};
  EXPECT_EQ(tenuLocalement(), attendu);
  EXPECT_EQ(cleSavon(), cle);
  EXPECT_EQ(stocks(), QStringList{kNouveau + "=10"});
  synchroniser();
  EXPECT_EQ(tenuLocalement(), attendu);

  poste(true, aEnLigne);
  if (!aEnLigne) {
    recevoir();
    EXPECT_EQ(tenuLocalement(), attendu);
  }
  EXPECT_EQ(stocks(), QStringList{kNouveau + "=10"});
}

INSTANTIATE_TEST_SUITE_P(DeuxModes, CodeBarreRenomme, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("ToutEnLigne") : std::string("Normal");
                         });

// A, normal, holds the soap, then goes 100 % internet while B changes its code; back to normal, A's import
// keeps one soap under the new code, with the stock A's own journal gives it.
TEST_F(CodeBarrePostes, LeRetourDuToutEnLigneSuitLeNouveauCode) {
  poste(false, false);
  creerSavon();
  entrer(kAncien, 5);
  synchroniser();

  poste(true, false);
  recevoir();
  vendre(kAncien, 3);
  synchroniser();
  synchroPostes::toutEnLigne(true);

  poste(false, false);
  recevoir();
  renommer();
  synchroniser();

  poste(true, true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(tenuLocalement(),
            (QStringList{"produit 69999999 x1 (1 clé)", "mouvements 69999999 : Entree 5, Entree 10",
                         "ventes 69999999 : 3", "stock 12"}));
  EXPECT_EQ(stocks(), QStringList{kNouveau + "=12"});
}

// The product's rows that no stock figure reads but name it by its code: a count through the inventory
// form, a pro forma line, an order line and a cost charge, made on B and pushed.
class CodeBarreDesLignes : public CodeBarrePostes, public ::testing::WithParamInterface<bool> {
 protected:
  static const QStringList& tables() {
    static const QStringList t{"bons_commandes", "charges_produit", "inventaire_lignes", "proforma"};
    return t;
  }
  static void lignesDuSavon() {
    InventaireService inventaire;
    const QString code = attendre(inventaire.creer(QStringLiteral("2026-12-10"), QStringLiteral("S1"), {}));
    attendre(
        inventaire.sauverLigne(code, kAncien, QStringLiteral("S1"), QStringLiteral("Savon"), 9, 1.5, 10));
    const Row firme{{"idm", "M1"}, {"id_suc", "S1"}};
    const auto avec = [&firme](Row r) {
      r.insert(firme);
      return r;
    };
    semis(DatabaseService::instance())
        .insert("proforma", avec({{"produit", "Savon"},
                                  {"barcode", kAncien},
                                  {"qte", 1},
                                  {"pv", 2.25},
                                  {"facture", "P1"},
                                  {"status", "0"},
                                  {"devise", "FC"}}));
    semis(DatabaseService::instance())
        .insert(
            "bons_commandes",
            avec({{"produit", "Savon"}, {"barcode", kAncien}, {"qte", 4}, {"num", "BC1"}, {"status", "0"}}));
    semis(DatabaseService::instance())
        .insert("charges_produit",
                avec({{"barcode", kAncien}, {"libelle", "Transport"}, {"montant", 1}, {"devise", "FC"}}));
  }
  // "table code" for each code those rows hold on the device in use.
  static QStringList codesLocaux() {
    QStringList l;
    for (const QString& t : tables())
      for (const Row& r : base().rawQuery(QStringLiteral("SELECT DISTINCT barcode FROM %1").arg(t)))
        l << t + QLatin1Char(' ') + r.value(QStringLiteral("barcode")).toString();
    return l;
  }
  // The same of the rows the server holds as pushed, which every device's reception carries.
  QStringList codesPousses() {
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      QStringList l;
      for (const Row& r :
           b.rawQuery(QStringLiteral("SELECT DISTINCT tbl, CAST(json_extract(donnees, '$.barcode') "
                                     "AS TEXT) AS c FROM auto_sync_lignes WHERE tbl IN ('") +
                      tables().join(QStringLiteral("', '")) + QStringLiteral("') ORDER BY tbl, c")))
        l << r.value(QStringLiteral("tbl")).toString() + QLatin1Char(' ') +
                 r.value(QStringLiteral("c")).toString();
      return l;
    });
  }
};

// A changes the code, normal or 100 % internet: A's own rows (normal), the server's pushed ones and B's
// after one reception all hold the new code.
TEST_P(CodeBarreDesLignes, LesLignesQuiNommentLeProduitSuiventLeNouveauCode) {
  const bool aEnLigne = GetParam();
  poste(false, false);
  creerSavon();
  lignesDuSavon();
  synchroniser();
  QStringList attendu;
  for (const QString& t : tables()) attendu << t + QLatin1Char(' ') + kAncien;
  ASSERT_EQ(codesPousses(), attendu);

  poste(true, aEnLigne);
  if (!aEnLigne) recevoir();
  renommer();
  attendu.replaceInStrings(kAncien, kNouveau);
  if (!aEnLigne) {
    EXPECT_EQ(codesLocaux(), attendu);
    synchroniser();
  }
  EXPECT_EQ(codesPousses(), attendu);

  poste(false, false);
  recevoir();
  EXPECT_EQ(codesLocaux(), attendu);
}

INSTANTIATE_TEST_SUITE_P(DeuxModes, CodeBarreDesLignes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("ToutEnLigne") : std::string("Normal");
                         });

}  // namespace codeBarrePostesTest
