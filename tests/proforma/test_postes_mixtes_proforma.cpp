// One device of the firm 100 % internet, the other normal: a pro forma either writes is on the other
// after one reception, each can delete the other's, and the way back from all-online keeps it.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "core/en_texte.h"
#include "core/montants.h"
#include "proforma/facture_proforma.h"
#include "proforma/historique_proforma_service.h"
#include "proforma/panier_proforma.h"
#include "proforma/validation_proforma.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesProformaTest {

class PostesMixtesProforma : public DeuxPostesCles {
 protected:
  // The device's products, as the normal one makes them; tva in percent.
  static qint64 produit(const char* nom, double pv, double tva) {
    return base().insert(QStringLiteral("produits"), {{"produit", nom},
                                                      {"barcode", QStringLiteral("B-") + QLatin1String(nom)},
                                                      {"pa", pv / 2},
                                                      {"pv", pv},
                                                      {"qte", 20.0},
                                                      {"tva", tva},
                                                      {"nature", "Pièce"},
                                                      {"devise", "USD"},
                                                      {"idm", "M1"},
                                                      {"id_suc", "S1"},
                                                      {"status", "0"},
                                                      {"etat", "no"}});
  }
  static std::shared_ptr<PanierProforma> panier() {
    auto p = std::make_shared<PanierProforma>(ReglagesProforma::depuisPreferences());
    attendre(p->fetchProduits());
    attendre(p->chargerTotalVentes());
    attendre(p->lireNombreVentes());
    return p;
  }
  static qint64 idDe(const PanierProforma& p, const QString& nom) {
    for (const ProduitProforma& x : p.produits())
      if (x.produit == nom) return x.id;
    ADD_FAILURE() << "produit absent : " << nom.toStdString();
    return 0;
  }
  static void valider(const QString& numero) {
    const auto refus = attendre(validationProforma::traiterEnregistrement(
        ReglagesProforma::depuisPreferences(), {"Mbuyi", "0990", "mbuyi@x.cd", numero, "USD"}));
    ASSERT_FALSE(refus.has_value()) << refus->texte.toStdString();
  }
  static QStringList historique(bool enLigne) {
    QStringList l;
    for (const EntreeHistoriqueProforma& e :
         attendre(historiqueProforma::_loadBons(enLigne, QStringLiteral("M1"), QStringLiteral("S1"))))
      // The amount as shown; a server entry's comes without its currency.
      l << QStringLiteral("%1|%2|%3")
               .arg(e.facture, e.client,
                    e.totalTexte().section(QRegularExpression(QStringLiteral("[^0-9,]")), 0, 0));
    return l;
  }
  static QStringList document(const QString& numero, bool enLigne) {
    QStringList l;
    for (const LigneDocumentProforma& d :
         attendre(factureProforma::_loadProformaFacture(numero, QStringLiteral("M1"), QStringLiteral("S1"),
                                                        enLigne))
             .lignes)
      l << QStringLiteral("%1|%2|%3").arg(d.produit).arg(d.qte).arg(d.pv);
    l.sort();
    return l;
  }
  // The device's lines: name, the local product it names ("?" when none), quantity, number, status.
  static QStringList lignes(bool produitLocal = true) {
    QStringList l;
    for (const Row& r : base().rawQuery(
             QStringLiteral(
                 "SELECT p.produit || '|' || %1 || '|' || CAST(p.qte AS INTEGER) || '|' || p.facture "
                 "|| '|' || p.status AS l FROM proforma p LEFT JOIN produits d ON CAST(d.id AS TEXT) = "
                 "p.id_produit")
                 .arg(produitLocal ? QStringLiteral("COALESCE(d.produit, '?')") : QStringLiteral("'-'"))))
      l << enTexte::champ(r, "l");
    l.sort();
    return l;
  }
};

// B, normal, has the products and an open basket of its own user; A, 100 % internet, composes a basket
// from B's products (a tap twice, the dialog once) and validates it. One reception later B holds the
// pro forma on its own products, its basket still open, and lists and prints it as A does; B deletes it,
// A no longer lists it, and back to normal A keeps it deleted.
TEST_F(PostesMixtesProforma, UnProformaEcritEnLigneArriveAuPosteNormal) {
  poste(false, false);
  const qint64 cimentB = produit("Ciment", 10, 0);
  produit("Fer", 4, 10);
  auto b = panier();
  attendre(b->_enregistrerVente(cimentB));
  synchroniser();

  poste(true, true);
  auto a = panier();
  ASSERT_EQ(a->produits().size(), 2u);
  // B's open basket is its user's, not this one's.
  EXPECT_EQ(a->nbLignes(), 0);
  const qint64 ciment = idDe(*a, "Ciment"), fer = idDe(*a, "Fer");
  attendre(a->_enregistrerVente(ciment));
  attendre(a->_enregistrerVente(ciment));
  attendre(a->enregistrerVente2({fer, "Fer rond", "8 mm", 3, 0.5, 5}));
  EXPECT_DOUBLE_EQ(a->chiffresPour(ciment).totalCount, 2);
  EXPECT_DOUBLE_EQ(a->chiffresPour(fer).totalCount, 3);
  EXPECT_EQ(a->nbLignes(), 2);
  // 2 × 10 + 3 × 5 × 1.10
  EXPECT_EQ(montants::centimes(a->total()), 3650);
  valider(QStringLiteral("P-7"));
  // 20 + 15 − 1.5 + 1.5
  EXPECT_EQ(historique(true), QStringList{"P-7|Mbuyi|35,00"});
  const QStringList imprime = document(QStringLiteral("P-7"), true);
  EXPECT_EQ(imprime, (QStringList{"Ciment|2|10", "Fer rond|3|5"}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(lignes(), (QStringList{"Ciment|Ciment|1|2|3", "Ciment|Ciment|2|P-7|0", "Fer rond|Fer|3|P-7|0"}));
  EXPECT_EQ(historique(false), QStringList{"P-7|Mbuyi|35,00"});
  EXPECT_EQ(document(QStringLiteral("P-7"), false), imprime);
  EXPECT_EQ(base().rawQuery("SELECT 1 FROM clients WHERE client = 'Mbuyi'").size(), 1);
  EXPECT_EQ(attendre(historiqueProforma::supprimerLocal("P-7", "M1", "S1")), 2);
  synchroniser();

  poste(true, true);
  EXPECT_TRUE(historique(true).isEmpty());
  // A never held the products: what its lines name is B's.
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(lignes(false), (QStringList{"Ciment|-|1|2|3", "Ciment|-|2|P-7|1", "Fer rond|-|3|P-7|1"}));
}

// The reverse: B, normal, validates a pro forma; A, 100 % internet, lists it, prints it and deletes it;
// B holds it deleted after one reception. A's own number may not take B's.
TEST_F(PostesMixtesProforma, UnProformaDuPosteNormalSeLitEtSeSupprimeEnLigne) {
  poste(false, false);
  const qint64 ciment = produit("Ciment", 10, 0);
  auto b = panier();
  attendre(b->_enregistrerVente(ciment));
  attendre(b->_enregistrerVente(ciment));
  valider(QStringLiteral("P-8"));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(historique(true), QStringList{"P-8|Mbuyi|20,00"});
  EXPECT_EQ(document(QStringLiteral("P-8"), true), QStringList{"Ciment|2|10"});
  auto a = panier();
  attendre(a->_enregistrerVente(idDe(*a, "Ciment")));
  const auto refus = attendre(validationProforma::traiterEnregistrement(ReglagesProforma::depuisPreferences(),
                                                                        {"Kalala", "081", "", "P-8", "USD"}));
  ASSERT_TRUE(refus.has_value());
  // Where and by whom: B's user validated it.
  EXPECT_TRUE(
      refus->texte.startsWith(QStringLiteral("Numéro de pro forma déjà validé sur un autre poste à ")))
      << refus->texte.toStdString();
  EXPECT_TRUE(refus->texte.endsWith(QStringLiteral("(Caissier 2).")));
  attendre(historiqueProforma::supprimerEnLigne("P-8", "M1", "S1"));
  EXPECT_TRUE(historique(true).isEmpty());

  poste(false, false);
  recevoir();
  EXPECT_TRUE(historique(false).isEmpty());
  EXPECT_EQ(lignes(), (QStringList{"Ciment|Ciment|1|1|3", "Ciment|Ciment|2|P-8|1"}));
}

// A, 100 % internet, validates a number; B, normal and before its pull, is refused it by the server saying
// by whom, and its basket stays open.
TEST_F(PostesMixtesProforma, UnNumeroValideEnLigneEstRefuseAuPosteNormal) {
  poste(false, false);
  const qint64 ciment = produit("Ciment", 10, 0);
  synchroniser();
  poste(true, true);
  auto a = panier();
  attendre(a->_enregistrerVente(idDe(*a, "Ciment")));
  valider(QStringLiteral("P-5"));

  poste(false, false);
  auto b = panier();
  attendre(b->_enregistrerVente(ciment));
  const auto refus = attendre(validationProforma::traiterEnregistrement(ReglagesProforma::depuisPreferences(),
                                                                        {"Kalala", "081", "", "P-5", "USD"}));
  ASSERT_TRUE(refus.has_value());
  EXPECT_TRUE(
      refus->texte.startsWith(QStringLiteral("Numéro de pro forma déjà validé sur un autre poste à ")))
      << refus->texte.toStdString();
  EXPECT_TRUE(refus->texte.endsWith(QStringLiteral("(Caissier 1).")));
  EXPECT_EQ(lignes(), QStringList{"Ciment|Ciment|1|2|3"});
}

// One user's open basket, whichever device they sign in on: begun online on A, one more unit on B (the
// same line, on B's product) and validated there; begun on B, one more unit online on A and validated
// online, which the way back keeps.
TEST_F(PostesMixtesProforma, LePanierSuitSonUtilisateurDUnModeALAutre) {
  poste(false, false);
  const qint64 cimentB = produit("Ciment", 10, 0), ferB = produit("Fer", 4, 0);
  synchroniser();

  poste(true, true);
  auto a = panier();
  attendre(a->_enregistrerVente(idDe(*a, "Ciment")));

  poste(false, false);
  PreferencesStore::instance().setString(QStringLiteral("id"), QStringLiteral("1"));
  recevoir();
  auto b = panier();
  EXPECT_EQ(b->nbLignes(), 1);
  attendre(b->_enregistrerVente(cimentB));
  EXPECT_DOUBLE_EQ(b->chiffresPour(cimentB).totalCount, 2);
  valider(QStringLiteral("P-9"));
  b = panier();
  attendre(b->_enregistrerVente(ferB));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(historique(true), QStringList{"P-9|Mbuyi|20,00"});
  a = panier();
  EXPECT_EQ(a->nbLignes(), 1);
  const qint64 fer = idDe(*a, "Fer");
  EXPECT_DOUBLE_EQ(a->chiffresPour(fer).totalCount, 1);
  attendre(a->_enregistrerVente(fer));
  EXPECT_EQ(a->nbLignes(), 1);
  EXPECT_DOUBLE_EQ(a->chiffresPour(fer).totalCount, 2);
  valider(QStringLiteral("P-10"));
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(lignes(false), (QStringList{"Ciment|-|2|P-9|0", "Fer|-|2|P-10|0"}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(lignes(), (QStringList{"Ciment|Ciment|2|P-9|0", "Fer|Fer|2|P-10|0"}));
}

}  // namespace postesMixtesProformaTest
