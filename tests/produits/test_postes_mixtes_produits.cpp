// One device of the firm 100 % internet, the other normal: a product either creates, imports, edits,
// deletes or restores, and the stock entries either makes, are on the other after one reception, what
// either tells of a product is the same, and the way back from all-online keeps them.
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/horloge.h"
#include "produits/catalogue_service.h"
#include "produits/creation_produit.h"
#include "produits/modification_produit.h"
#include "produits/produits_excel_service.h"
#include "produits/releve_stock.h"
#include "produits/suppression_produit.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "stock/mouvement_stock.h"
#include "stock/stock_service.h"
#include "sync/deux_postes_cles.h"
#include "sync/envoi_en_pause.h"
#include "vente/panier_ventes.h"

namespace postesMixtesProduitsTest {

class PostesMixtesProduits : public DeuxPostesCles {
 protected:
  static Row ligne(const QString& nom, const QString& barcode, double qte, double pv = 2.25) {
    SaisieProduit s;
    s.produit = nom;
    s.barcode = barcode;
    s.pa = 1.5;
    s.pv = pv;
    s.qte = qte;
    return CreationProduit::ligneCreation(s, barcode, {}, ContexteCreation::courant());
  }
  // The add-product form's save in the device's mode, under the ids it made.
  static QString creer(const Row& l, const IdentifiantsEntree& ids) {
    const ContexteCreation c = ContexteCreation::courant();
    if (c.enLigne) return attendre(CreationProduit::creerEnLigne(l, c, ids, {}));
    return QString::number(CreationProduit::creerLocal(l, c, ids, {}));
  }
  static QString creer(const QString& nom, const QString& barcode, double qte) {
    return creer(ligne(nom, barcode, qte),
                 IdentifiantsEntree::nouveaux(ContexteCreation::courant(), horloge::maintenant()));
  }
  // The stock screen's list in the device's mode, "barcode=stock" sorted.
  static QStringList stocks() {
    QStringList s;
    for (const Row& p : produitsCatalogue())
      s << StockService::bcStr(p.value(QStringLiteral("barcode"))) + QLatin1Char('=') +
               QString::number(p.value(QStringLiteral("qte")).toDouble());
    s.sort();
    return s;
  }
  static Rows produitsCatalogue() {
    if (!ContexteCreation::courant().enLigne)
      return base().rawQuery(QStringLiteral("SELECT * FROM produits WHERE status = '0'"));
    return CatalogueService::lignesJson(
        attendre(CatalogueService::appelerLeServeur(QStringLiteral("oui"), QStringLiteral("get_produits"),
                                                    {{QStringLiteral("idm"), QStringLiteral("M1")},
                                                     {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                     {QStringLiteral("page"), "0"},
                                                     {QStringLiteral("pageSize"), "20"}}))
            .value(QStringLiteral("data")));
  }
  // The stock screen's products in the device's mode, "barcode|name|price|stock" sorted.
  static QStringList fiches() {
    QStringList s;
    for (const Row& p : produitsCatalogue())
      s << QStringList{StockService::bcStr(p.value(QStringLiteral("barcode"))),
                       p.value(QStringLiteral("produit")).toString(),
                       QString::number(p.value(QStringLiteral("pv")).toDouble()),
                       QString::number(p.value(QStringLiteral("qte")).toDouble())}
               .join(QLatin1Char('|'));
    s.sort();
    return s;
  }
  // The sale screen's first page, "barcode=stock" sorted.
  static QStringList enVente() {
    auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
    QStringList s;
    for (const Row& p : attendre(panier->premierePage()).lignes)
      s << StockService::bcStr(p.value(QStringLiteral("barcode"))) + QLatin1Char('=') +
               QString::number(p.value(QStringLiteral("qte")).toDouble());
    s.sort();
    return s;
  }
  // An entry through the stock entry form, on the product as the device's list gives it.
  static void entrer(const QString& barcode, int qte) {
    Row produit;
    for (const Row& p : produitsCatalogue())
      if (StockService::bcStr(p.value(QStringLiteral("barcode"))) == barcode) produit = p;
    ASSERT_FALSE(produit.isEmpty()) << barcode.toStdString();
    SaisieMouvement s;
    s.operation = QStringLiteral("Entree");
    s.quantite = QString::number(qte);
    s.pa = QStringLiteral("1,5");
    s.pv = QStringLiteral("2,25");
    attendre(mouvementStock::enregistrer(ReglagesMouvement::lire(), produit, s));
  }
  // The product of that barcode as the device's stock list gives it (its id there).
  static Row fiche(const QString& barcode) {
    for (const Row& p : produitsCatalogue())
      if (StockService::bcStr(p.value(QStringLiteral("barcode"))) == barcode) return p;
    return {};
  }
  // The deletion screen's steps in the device's mode: what it will do, then the deletion.
  static void supprimer(const QString& barcode) {
    const Row p = fiche(barcode);
    ASSERT_FALSE(p.isEmpty()) << barcode.toStdString();
    const qint64 id = p.value(QStringLiteral("id")).toLongLong();
    const ContexteCatalogue c = ContexteCatalogue::lire();
    const InfosSuppression i = attendre(SuppressionProduit::infos(c, id, barcode));
    if (c.enLigne())
      attendre(SuppressionProduit::supprimerEnLigne(c, id));
    else
      SuppressionProduit::supprimerLocal(DatabaseService::instance(), id, barcode, i, c.idm, c.idSuc);
  }
  // What the deletion screen and the stock sheet tell of a product in the device's mode, one text.
  static QString renseignements(const QString& barcode) {
    const Row p = fiche(barcode);
    if (p.isEmpty()) return QStringLiteral("absent");
    const ContexteCatalogue c = ContexteCatalogue::lire();
    const InfosSuppression i =
        attendre(SuppressionProduit::infos(c, p.value(QStringLiteral("id")).toLongLong(), barcode));
    QStringList t{i.produit,
                  QString::number(i.qte),
                  i.nature,
                  QString::number(i.nbVentes),
                  QString::number(i.nbMouvements),
                  i.enPanier ? "panier" : "libre"};
    const QString jour = horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"));
    for (const LigneReleve& l : attendre(ReleveStock::charger(c, barcode, jour, jour)))
      t << l.libelle + QLatin1Char(' ') + QString::number(l.entree) + QLatin1Char('/') +
               QString::number(l.sortie) + QLatin1Char('=') + QString::number(l.solde);
    const QString veille = horloge::maintenant().date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    for (const LigneReleve& l : attendre(ReleveStock::charger(c, barcode, veille, veille)))
      t << QStringLiteral("ensuite ") + l.libelle + QLatin1Char('=') + QString::number(l.solde);
    return t.join(QLatin1Char('|'));
  }
  // The stock screen's products in the device's mode, "name=stock" sorted.
  static QStringList stocksParNom() {
    QStringList s;
    for (const Row& p : produitsCatalogue())
      s << p.value(QStringLiteral("produit")).toString() + QLatin1Char('=') +
               QString::number(p.value(QStringLiteral("qte")).toDouble());
    s.sort();
    return s;
  }
  // The edit form's save in the device's mode, on the product of that barcode as its list gives it.
  static void modifier(const QString& ancien, const QString& nouveau, const ValeursOrdonnees& data) {
    DemandeModification d;
    d.idm = QStringLiteral("M1");
    d.idsuc = QStringLiteral("S1");
    d.id = fiche(ancien).value(QStringLiteral("id")).toLongLong();
    d.ancienBarcode = ancien;
    d.nouveauBarcode = nouveau;
    d.data = data;
    if (ContexteCreation::courant().enLigne)
      attendre(ModificationProduit::enregistrerEnLigne(d));
    else
      attendre(ModificationProduit::enregistrerLocal(d));
  }
  static int sortiesDeSuppression(const QString& barcode) {
    return base()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = ? AND motif = ?"),
                  {barcode, SuppressionProduit::kMotif})
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
  }
};

// A, 100 % internet, creates a product with 24 and enters 6; B, normal, has 30 of it after one reception,
// creates one of its own with 5 and enters 3; A's stock and sale screens list both with their stock, and
// back to normal A holds both.
TEST_F(PostesMixtesProduits, UnProduitEtSesEntreesArriventALAutrePosteDansLesDeuxModes) {
  poste(true, true);
  creer(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  entrer(QStringLiteral("111"), 6);
  EXPECT_EQ(stocks(), QStringList{"111=30"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(stocks(), QStringList{"111=30"});
  creer(QStringLiteral("Sel"), QStringLiteral("222"), 5);
  entrer(QStringLiteral("222"), 3);
  synchroniser();

  poste(true, true);
  EXPECT_EQ(stocks(), (QStringList{"111=30", "222=8"}));
  EXPECT_EQ(enVente(), (QStringList{"111=30", "222=8"}));
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(stocks(), (QStringList{"111=30", "222=8"}));
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '111' AND "
                                         "operation = 'Entree'"))
                .value(0)
                .value(QStringLiteral("n"))
                .toInt(),
            2);
}

// The online creation sent again after a cut (same ids) is the same product, held once; another product
// under the barcode a normal device gave first is refused.
TEST_F(PostesMixtesProduits, UneCreationEnLigneRenvoyeeNeFaitQuUnProduit) {
  poste(false, false);
  creer(QStringLiteral("Sel"), QStringLiteral("222"), 5);
  synchroniser();

  poste(true, true);
  const Row savon = ligne(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  const IdentifiantsEntree ids =
      IdentifiantsEntree::nouveaux(ContexteCreation::courant(), horloge::maintenant());
  const QString id = creer(savon, ids);
  EXPECT_EQ(creer(savon, ids), id);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("produits")), 2);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("entre_sorties")), 2);
  EXPECT_EQ(stocks(), (QStringList{"111=24", "222=5"}));
  try {
    creer(QStringLiteral("Sel fin"), QStringLiteral("222"), 1);
    ADD_FAILURE() << "barcode taken twice";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Exception: Code-barres déjà utilisé"));
  }
  EXPECT_EQ(stocks(), (QStringList{"111=24", "222=5"}));
}

// B, normal, made a product; A, 100 % internet, renames it and changes its price: B has it so after one
// reception, its stock whole. B changes the price again; A lists it, then gives it a new barcode, which
// its stock follows.
TEST_F(PostesMixtesProduits, UneModificationDeProduitArriveALAutrePosteDansLesDeuxModes) {
  poste(false, false);
  creer(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  synchroniser();

  poste(true, true);
  DemandeModification d;
  d.idm = QStringLiteral("M1");
  d.idsuc = QStringLiteral("S1");
  d.ancienBarcode = d.nouveauBarcode = QStringLiteral("111");
  d.data = {{QStringLiteral("produit"), QStringLiteral("Savon noir")}, {QStringLiteral("pv"), 3.5}};
  attendre(ModificationProduit::enregistrerEnLigne(d));
  EXPECT_EQ(fiches(), QStringList{"111|Savon noir|3.5|24"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(fiches(), QStringList{"111|Savon noir|3.5|24"});
  d.id = base()
             .rawQuery(QStringLiteral("SELECT id FROM produits"))
             .value(0)
             .value(QStringLiteral("id"))
             .toLongLong();
  d.data = {{QStringLiteral("pv"), 4.0}};
  attendre(ModificationProduit::enregistrerLocal(d));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(fiches(), QStringList{"111|Savon noir|4|24"});
  d.nouveauBarcode = QStringLiteral("999");
  d.data = {};
  attendre(ModificationProduit::enregistrerEnLigne(d));
  EXPECT_EQ(fiches(), QStringList{"999|Savon noir|4|24"});
  EXPECT_EQ(attendre(ModificationProduit::stockReel(true, QStringLiteral("M1"), QStringLiteral("S1"),
                                                    QStringLiteral("999"))),
            std::optional<double>(24));
}

// A, 100 % internet, renames B's product, changes its price and gives it a new barcode, and the save is
// sent again after a lost answer: B has it so after one reception, its stock and journal on the new
// code. B's own change of code, whose first answer was lost after the server made it, goes through when
// tried again, and A lists it; a product B has not pushed yet cannot take a code A's product holds.
TEST_F(PostesMixtesProduits, UnChangementDeCodeBarresRenvoyeArriveEntierALAutrePoste) {
  poste(false, false);
  creer(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  entrer(QStringLiteral("111"), 6);
  synchroniser();

  poste(true, true);
  DemandeModification d;
  d.idm = QStringLiteral("M1");
  d.idsuc = QStringLiteral("S1");
  d.id = fiche(QStringLiteral("111")).value(QStringLiteral("id")).toLongLong();
  d.ancienBarcode = QStringLiteral("111");
  d.nouveauBarcode = QStringLiteral("999");
  d.data = {{QStringLiteral("produit"), QStringLiteral("Savon noir")}, {QStringLiteral("pv"), 3.5}};
  for (int envoi = 0; envoi < 2; ++envoi)
    EXPECT_EQ(attendre(ModificationProduit::enregistrerEnLigne(d)), QStringLiteral("update+barcode"))
        << envoi;
  EXPECT_EQ(fiches(), QStringList{"999|Savon noir|3.5|30"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(fiches(), QStringList{"999|Savon noir|3.5|30"});
  EXPECT_EQ(attendre(ModificationProduit::stockReel(false, QStringLiteral("M1"), QStringLiteral("S1"),
                                                    QStringLiteral("999"))),
            std::optional<double>(30));
  const QString iu = base()
                         .rawQuery(QStringLiteral("SELECT iu FROM produits WHERE barcode = '999'"))
                         .value(0)
                         .value(QStringLiteral("iu"))
                         .toString();
  attendre(ModificationProduit::_changerBarcodeServeur(QStringLiteral("M1"), QStringLiteral("999"),
                                                       QStringLiteral("777"), iu));
  modifier(QStringLiteral("999"), QStringLiteral("777"), {});
  EXPECT_EQ(fiches(), QStringList{"777|Savon noir|3.5|30"});
  synchroniser();
  {
    // Not pushed: the engine's own push would otherwise send it before A looks.
    const EnvoiEnPause pause;
    creer(QStringLiteral("Sel"), QStringLiteral("222"), 5);
  }
  poste(true, true);
  EXPECT_EQ(fiches(), QStringList{"777|Savon noir|3.5|30"});
  EXPECT_EQ(enVente(), QStringList{"777=30"});
  modifier(QStringLiteral("777"), QStringLiteral("555"), {});

  poste(false, false);
  try {
    modifier(QStringLiteral("222"), QStringLiteral("555"), {});
    ADD_FAILURE() << "555 taken twice";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Code-barres déjà utilisé"));
  }
  EXPECT_EQ(fiches(), (QStringList{"222|Sel|2.25|5", "777|Savon noir|3.5|30"}));
}

// B made a product, A, 100 % internet, deleted it; A adds it again under its barcode and restores it with
// the form's name, price and 5 in stock, twice as after a cut: B has it so after one reception, one
// restoring entry in its journal.
TEST_F(PostesMixtesProduits, UneRestaurationEnLigneArriveALAutrePosteAvecLeFormulaire) {
  poste(false, false);
  creer(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  synchroniser();

  poste(true, true);
  supprimer(QStringLiteral("111"));
  EXPECT_TRUE(stocks().isEmpty());
  const ContexteCreation c = ContexteCreation::courant();
  const Row l = ligne(QStringLiteral("Savon d'Alep"), QStringLiteral("111"), 5, 4.75);
  const std::optional<ProduitSupprime> supprime = attendre(CreationProduit::supprimeEnLigne(l, c));
  ASSERT_TRUE(supprime.has_value());
  EXPECT_EQ(supprime->produit, QStringLiteral("Savon"));
  const IdentifiantsEntree ids = IdentifiantsEntree::nouveaux(c, horloge::maintenant());
  attendre(CreationProduit::restaurerEnLigne(supprime->id, l, c, ids, {}));
  attendre(CreationProduit::restaurerEnLigne(supprime->id, l, c, ids, {}));
  EXPECT_EQ(fiches(), QStringList{"111|Savon d'Alep|4.75|5"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(fiches(), QStringList{"111|Savon d'Alep|4.75|5"});
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '111' AND "
                                         "motif = ? AND qte = 5"),
                          {CreationProduit::kMotifRestauration})
                .value(0)
                .value(QStringLiteral("n"))
                .toInt(),
            1);
}

// A, 100 % internet, deletes a product B made (sent twice, as after a cut): B no longer lists or sells
// it after one reception and has its stock left by one movement. B deletes another: A's lists lose it.
TEST_F(PostesMixtesProduits, UneSuppressionArriveALAutrePosteDansLesDeuxModes) {
  poste(false, false);
  creer(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  creer(QStringLiteral("Sel"), QStringLiteral("222"), 5);
  synchroniser();

  poste(true, true);
  const qint64 id = fiche(QStringLiteral("111")).value(QStringLiteral("id")).toLongLong();
  supprimer(QStringLiteral("111"));
  attendre(SuppressionProduit::supprimerEnLigne(ContexteCatalogue::lire(), id));
  EXPECT_EQ(stocks(), QStringList{"222=5"});
  EXPECT_EQ(enVente(), QStringList{"222=5"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(stocks(), QStringList{"222=5"});
  EXPECT_EQ(enVente(), QStringList{"222=5"});
  EXPECT_EQ(sortiesDeSuppression(QStringLiteral("111")), 1);
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT qte FROM produits WHERE barcode = '111'"))
                .value(0)
                .value(QStringLiteral("qte"))
                .toDouble(),
            0);
  supprimer(QStringLiteral("222"));
  synchroniser();

  poste(true, true);
  EXPECT_TRUE(stocks().isEmpty());
  EXPECT_TRUE(enVente().isEmpty());
}

// What the deletion screen and the stock sheet tell of a product (stock, sales, movements, the sheet's
// lines and the balance carried to the next day) is the same on A, 100 % internet, and on B, normal,
// whichever of them made the product and its entries.
TEST_F(PostesMixtesProduits, LesRenseignementsDUnProduitSontLesMemesDansLesDeuxModes) {
  poste(false, false);
  creer(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  entrer(QStringLiteral("111"), 6);
  synchroniser();
  const QString surB = renseignements(QStringLiteral("111"));
  EXPECT_EQ(surB, QStringLiteral("Savon|30|Produit|0|2|libre|Entrée 24/0=24|Entrée 6/0=30|ensuite Solde "
                                 "reporté=30"));

  poste(true, true);
  EXPECT_EQ(renseignements(QStringLiteral("111")), surB);
  creer(QStringLiteral("Sel"), QStringLiteral("222"), 5);
  entrer(QStringLiteral("222"), 3);
  const QString surA = renseignements(QStringLiteral("222"));
  EXPECT_EQ(surA,
            QStringLiteral("Sel|8|Produit|0|2|libre|Entrée 5/0=5|Entrée 3/0=8|ensuite Solde reporté=8"));

  poste(false, false);
  recevoir();
  EXPECT_EQ(renseignements(QStringLiteral("222")), surA);
}

// A, 100 % internet, imports a small workbook (a price typed with a comma, a name B already has, a
// service, a product without a code): B has the new products, their opening stock and their category
// after one reception, the known name is left out on both.
TEST_F(PostesMixtesProduits, UnImportEnLigneArriveALAutrePosteAvecSonStock) {
  poste(false, false);
  creer(QStringLiteral("Sel"), QStringLiteral("222"), 5);
  synchroniser();

  poste(true, true);
  const auto ligneClasseur = [](const char* nom, const char* qte, const char* nature, const char* code) {
    return QStringList{QLatin1String(nom),
                       "1,5",
                       "2,25",
                       QLatin1String(qte),
                       "Hygiène",
                       "0",
                       "",
                       QLatin1String(nature),
                       QLatin1String(code),
                       "FC",
                       "0",
                       "0",
                       "0"};
  };
  const LignesTableur classeur{
      ProduitsExcelService::entetes(), ligneClasseur("Savon", "24", "Produit", "111"),
      ligneClasseur("Sel", "9", "Produit", "333"), ligneClasseur("Consultation", "0", "Service", ""),
      ligneClasseur("Riz", "7", "Produit", "")};
  const ResultatImportProduits r =
      attendre(ProduitsExcelService::importer(ProduitsExcelService::parser(classeur)));
  EXPECT_EQ(r.imported, 3);
  EXPECT_EQ(r.ignored, 1);
  const QStringList attendus{"Consultation=0", "Riz=7", "Savon=24", "Sel=5"};
  EXPECT_EQ(stocksParNom(), attendus);
  EXPECT_EQ(fiche(QStringLiteral("111")).value(QStringLiteral("pv")).toDouble(), 2.25);

  poste(false, false);
  recevoir();
  EXPECT_EQ(stocksParNom(), attendus);
  EXPECT_EQ(
      base()
          .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties WHERE operation = 'Entree'"))
          .value(0)
          .value(QStringLiteral("n"))
          .toInt(),
      3);
  // The workbook's category is made once and names the imported products.
  const Rows categories =
      base().rawQuery(QStringLiteral("SELECT id_enligne FROM categories WHERE categorie = 'Hygiène'"));
  ASSERT_EQ(categories.size(), 1);
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits WHERE id_categorie = ?"),
                          {categories.first().value(QStringLiteral("id_enligne"))})
                .value(0)
                .value(QStringLiteral("n"))
                .toInt(),
            3);
}

}  // namespace postesMixtesProduitsTest
