// One device of the firm 100 % internet, the other normal: the expense categories either adds or removes
// are so on the other after one reception, and the way back from all-online keeps them.
#include <gtest/gtest.h>

#include "depenses/categories_depenses_service.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesCategoriesDepensesTest {

class PostesMixtesCategoriesDepenses : public DeuxPostesCles {
 protected:
  // Chooses the device first and sets its mode second, as the mode applies to the device in use.
  void poste(bool a, bool enLigne) {
    a ? posteA() : posteB();
    synchroPostes::toutEnLigne(enLigne);
  }
  // Reads the table of the device in use without going through the service, so it shows what the
  // device really holds. Removed categories have another status and are left out, and the sort
  // makes lists comparable.
  static QStringList locales() {
    QStringList l;
    for (const Row& r : base().rawQuery(
             "SELECT libelle FROM categories_depenses WHERE idm = 'M1' AND status = '0' ORDER BY libelle"))
      l << r.value("libelle").toString();
    return l;
  }
  // Asks the service instead, and maps each label to its key, which is what supprimer needs.
  static QHash<QString, QString> enLigne() {
    QHash<QString, QString> h;
    for (const Row& r : attendre(CategoriesDepensesService().getCategories()))
      h.insert(r.value("libelle").toString(), r.value("iu").toString());
    return h;
  }
};

// Two categories from B reach A online; A swaps "Carburant" for "Groupe électrogène", then B swaps
// "Gardiennage" for "Loyer dépôt". Two labels must remain on both sides.
TEST_F(PostesMixtesCategoriesDepenses, UneCategorieAjouteeOuRetireeSurUnPosteLEstSurLAutre) {
  poste(false, false);
  CategoriesDepensesService service;
  for (const char* l : {"Carburant", "Gardiennage"}) ASSERT_TRUE(attendre(service.ajouter(QLatin1String(l))));
  synchroniser();

  poste(true, true);
  QHash<QString, QString> vues = enLigne();
  ASSERT_EQ(vues.size(), 2);
  ASSERT_TRUE(vues.contains("Carburant"));
  attendre(service.supprimer(vues["Carburant"]));
  ASSERT_TRUE(attendre(service.ajouter(QStringLiteral("Groupe électrogène"))));
  // The label B wrote is taken online, whatever its case.
  EXPECT_FALSE(attendre(service.ajouter(QStringLiteral("gardiennage"))));

  poste(false, false);
  recevoir();
  EXPECT_EQ(locales(), (QStringList{"Gardiennage", "Groupe électrogène"}));
  EXPECT_FALSE(attendre(service.ajouter(QStringLiteral("Groupe électrogène"))));
  attendre(service.supprimer(base()
                                 .rawQuery("SELECT iu FROM categories_depenses WHERE libelle = 'Gardiennage'")
                                 .value(0)
                                 .value("iu")
                                 .toString()));
  ASSERT_TRUE(attendre(service.ajouter(QStringLiteral("Loyer dépôt"))));
  synchroniser();

  poste(true, true);
  vues = enLigne();
  // A QHash has no fixed order, so the labels are sorted before they are compared.
  QStringList noms = vues.keys();
  noms.sort();
  EXPECT_EQ(noms, (QStringList{"Groupe électrogène", "Loyer dépôt"}));

  synchroPostes::quitterToutEnLigne();
  // This reads A's own table, so leaving the all-online mode must have written the rows there.
  EXPECT_EQ(locales(), (QStringList{"Groupe électrogène", "Loyer dépôt"}));
}

}  // namespace postesMixtesCategoriesDepensesTest
