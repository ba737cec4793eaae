/*
 * Checks the expense category service in both modes: local, where a default list is written to the
 * table on first use, and online, where the defaults stand in for a missing list without being
 * stored. Calls are asynchronous and are awaited one by one, because later checks rely on the rows
 * left by earlier ones.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "depenses/categories_depenses_service.h"
#include "depenses_fixture.h"
#include "support/fixtures.h"

namespace {

class CategoriesTest : public DepensesTest {
 protected:
  CategoriesDepensesService service;
  // Keeps the order of the rows, so it can also check sorting.
  static QStringList libelles(const Rows& r) {
    QStringList l;
    for (const Row& x : r) l << x.value(QStringLiteral("libelle")).toString();
    return l;
  }
};

TEST_F(CategoriesTest, DefaultsSeededOnceWithDistinctIusThenCrossBorderOnes) {
  pref("messagerie_financiere_active", QStringLiteral("oui"));
  const Rows r = attendre(service.getCategories());
  // 30 with the preference on, against the 27 plain defaults expected in the online test.
  ASSERT_EQ(r.size(), 30);
  QSet<QString> ius;
  for (const Row& x : base().rawQuery(QStringLiteral("SELECT iu FROM categories_depenses WHERE idm = 'M1'")))
    ius.insert(x.value(QStringLiteral("iu")).toString());
  EXPECT_EQ(ius.size(), 30);
  for (const QString& t : CategoriesDepensesService::transfrontalieres())
    EXPECT_TRUE(libelles(r).contains(t)) << t.toStdString();
  // Sorted by label whatever the case.
  QStringList tri = libelles(r);
  std::sort(tri.begin(), tri.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(libelles(r), tri);
  // Removed rows count: a firm whose categories were all removed is not seeded again.
  base().execute(QStringLiteral("UPDATE categories_depenses SET status = '1'"));
  // Clears the seeding mark too, so that the removed rows alone must prevent a second seeding.
  pref("cat_dep_seeded", QString());
  EXPECT_TRUE(attendre(service.getCategories()).isEmpty());
}

TEST_F(CategoriesTest, ADuplicateLabelIsRefusedUntilTheLiveOneIsRemoved) {
  attendre(service.getCategories());
  // "Loyer" is among the defaults, and the comparison ignores case.
  EXPECT_FALSE(attendre(service.ajouter(QStringLiteral("loyer"))));
  const QString iu =
      valeur(QStringLiteral("SELECT iu FROM categories_depenses WHERE libelle = 'Loyer'")).toString();
  attendre(service.supprimer(iu));
  EXPECT_TRUE(attendre(service.ajouter(QStringLiteral("  loyer "))));
  // The label is stored trimmed but with its case as typed. SQLite's = respects case, so the
  // removed "Loyer" is not counted.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM categories_depenses WHERE libelle = 'loyer' AND "
                                  "status = '0' AND etat = 'no' AND iu LIKE 'CDP%'")),
            1);
  EXPECT_FALSE(attendre(service.ajouter(QStringLiteral("   "))));
}

TEST_F(CategoriesTest, OnlineAFailedOrEmptyListGivesTheDefaultsWithoutIu) {
  enLigne(true);
  // 0 sets no failure, and the server simply has no categories yet; 500 makes the request fail.
  for (int statut : {0, 500}) {
    if (statut) {
      ComportementEssai c;
      c.statut = statut;
      serveurEssai().setComportement(CategoriesDepensesService::kChemin, c);
    }
    const Rows r = attendre(service.getCategories());
    ASSERT_EQ(r.size(), 27) << statut;
    EXPECT_EQ(libelles(r), CategoriesDepensesService::defauts());
    for (const Row& x : r) EXPECT_TRUE(x.value(QStringLiteral("iu")).toString().isEmpty());
  }
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM categories_depenses")), 0);
  serveurEssai().effacerComportements();
  EXPECT_TRUE(attendre(service.ajouter(QStringLiteral("Gardiennage"))));
  const Rows r = attendre(service.getCategories());
  // Once the server holds one category, the defaults are no longer shown.
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r.first().value(QStringLiteral("libelle")), QStringLiteral("Gardiennage"));
}

}  // namespace
