#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>

#include "ui/modele_lignes.h"

namespace testModeleLignes {

namespace {

Rows lignes(const QList<int>& ids, const QString& suffixe = {}) {
  Rows r;
  for (int id : ids)
    r << Row{{QStringLiteral("id"), id},
             {QStringLiteral("nom"), QStringLiteral("N%1%2").arg(id).arg(suffixe)}};
  return r;
}

QList<int> idsDe(const ModeleLignes& m) {
  QList<int> ids;
  for (const Row& l : m.lignes()) ids << l.value(QStringLiteral("id")).toInt();
  return ids;
}

ModeleLignes* modele(QObject* parent) {
  return new ModeleLignes(
      QStringLiteral("id"),
      [](const Row& l, int, int role) {
        return role == Qt::DisplayRole ? l.value(QStringLiteral("nom")) : QVariant();
      },
      parent);
}

// Every case ends on the new rows; those that can keep the shared rows do so without a reset.
TEST(ModeleLignes, RemplacementSurPlaceOuRemiseAZero) {
  const struct {
    const char* nom;
    QList<int> avant, apres;
    bool remise;
  } cas[] = {
      {"narrowed", {1, 2, 3, 4, 5, 6}, {2, 4, 5}, false},
      {"widened", {2, 4}, {1, 2, 3, 4, 5}, false},
      {"both", {1, 2, 3, 7}, {2, 5, 6, 7, 8}, false},
      {"same", {1, 2, 3}, {1, 2, 3}, false},
      {"order changed", {1, 2, 3}, {3, 2, 1}, true},
      {"duplicate key", {1, 2}, {1, 1, 2}, true},
      {"from empty", {}, {1, 2}, true},
      {"to empty", {1, 2}, {}, true},
  };
  for (const auto& c : cas) {
    QObject parent;
    ModeleLignes* m = modele(&parent);
    m->remplacer(lignes(c.avant));
    QSignalSpy remises(m, &QAbstractItemModel::modelReset);
    m->remplacer(lignes(c.apres));
    EXPECT_EQ(idsDe(*m), c.apres) << c.nom;
    EXPECT_EQ(remises.count(), c.remise ? 1 : 0) << c.nom;
  }
}

TEST(ModeleLignes, LigneModifieeSignaleeSeule) {
  QObject parent;
  ModeleLignes* m = modele(&parent);
  m->remplacer(lignes({1, 2, 3}));
  QSignalSpy changes(m, &QAbstractItemModel::dataChanged);
  Rows nouvelles = lignes({1, 2, 3});
  nouvelles[1][QStringLiteral("nom")] = QStringLiteral("autre");
  m->remplacer(nouvelles);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.first().first().toModelIndex().row(), 1);
  EXPECT_EQ(m->data(m->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("autre"));
  EXPECT_TRUE(m->ligne(7).isEmpty());
}

// The view keeps its place and its selected row through a narrowing search.
TEST(ModeleLignes, VueGardeDefilementEtSelection) {
  QListView vue;
  vue.resize(200, 120);
  vue.setUniformItemSizes(true);
  ModeleLignes* m = modele(&vue);
  vue.setModel(m);
  QList<int> tous;
  for (int i = 0; i < 200; ++i) tous << i;
  m->remplacer(lignes(tous));
  vue.show();
  vue.setCurrentIndex(m->index(150, 0));
  vue.scrollTo(m->index(150, 0));
  const int defilement = vue.verticalScrollBar()->value();
  ASSERT_GT(defilement, 0);
  QList<int> pairs;
  for (int i = 0; i < 200; i += 2) pairs << i;
  m->remplacer(lignes(tous));  // the same answer again
  EXPECT_EQ(vue.verticalScrollBar()->value(), defilement);
  m->remplacer(lignes(pairs));
  ASSERT_TRUE(vue.currentIndex().isValid());
  EXPECT_EQ(vue.currentIndex().data().toString(), QStringLiteral("N150"));
  EXPECT_TRUE(vue.selectionModel()->isSelected(vue.currentIndex()));
}

}  // namespace

}  // namespace testModeleLignes
