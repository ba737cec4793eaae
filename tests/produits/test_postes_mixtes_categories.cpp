// One device of the firm 100 % internet, the other normal: the product categories either adds are on the
// other after one reception, and the way back from all-online keeps them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "core/categories_produits.h"
#include "core/database_service.h"
#include "core/iu_util.h"
#include "produits/creation_produit.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesCategoriesTest {

class PostesMixtesCategories : public DeuxPostesCles {
 protected:
  static QStringList sorted(QStringList l) {
    l.sort();
    return l;
  }
  // What the add-product screen lists online.
  static QStringList enLigne() {
    QStringList l;
    for (const QJsonValue& v :
         attendre(CreationProduit::appelerLeServeur(QStringLiteral("get_categories"),
                                                    {{QStringLiteral("idm"), QStringLiteral("M1")}}))
             .value(QStringLiteral("data"))
             .toArray())
      l << v.toObject().value(QStringLiteral("categorie")).toString();
    return sorted(l);
  }
  // Added as the add-product screen adds one, in either mode.
  static void ajouter(const QString& nom, bool enLigne) {
    const QString iu = newIu();
    if (enLigne)
      attendre(CreationProduit::appelerLeServeur(QStringLiteral("add_categorie"),
                                                 {{QStringLiteral("idm"), QStringLiteral("M1")},
                                                  {QStringLiteral("categorie"), nom},
                                                  {QStringLiteral("iu"), iu}}));
    else
      DatabaseService::instance().insert(QStringLiteral("categories"),
                                         categoriesProduits::ligne(nom, iu, QStringLiteral("M1")),
                                         Conflit::Replace);
  }
};

TEST_F(PostesMixtesCategories, UneCategorieAjouteeSurUnPosteArriveALAutreDansLesDeuxModes) {
  poste(false, false);
  ajouter(QStringLiteral("Boissons"), false);
  synchroniser();

  poste(true, true);
  EXPECT_EQ(enLigne(), QStringList{"Boissons"});
  ajouter(QStringLiteral("Savons"), true);

  poste(false, false);
  recevoir();
  EXPECT_EQ(sorted(categoriesProduits::noms(QStringLiteral("M1"))), (QStringList{"Boissons", "Savons"}));

  poste(true, true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(sorted(categoriesProduits::noms(QStringLiteral("M1"))), (QStringList{"Boissons", "Savons"}));
}

// An older device online sends a category without a key, then a device sends the same name again under a
// key of its own: one category, which B receives.
TEST_F(PostesMixtesCategories, UneCategorieSansCleOuDejaNommeeArriveUneSeuleFois) {
  poste(true, true);
  attendre(CreationProduit::appelerLeServeur(QStringLiteral("add_categorie"),
                                             {{QStringLiteral("idm"), QStringLiteral("M1")},
                                              {QStringLiteral("categorie"), QStringLiteral("Boissons")}}));
  ajouter(QStringLiteral("BOISSONS"), true);
  EXPECT_EQ(enLigne(), QStringList{"Boissons"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(categoriesProduits::noms(QStringLiteral("M1")), QStringList{"Boissons"});
}

}  // namespace postesMixtesCategoriesTest
