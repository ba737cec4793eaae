#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"

namespace {

// The list form gives the same rows as rawQuery, columns in the statement's order.
TEST(LignesBrutesTest, MemesLignesQueRawQueryDansLOrdreDeLaRequete) {
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  c.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, z TEXT, a REAL, b BLOB, n TEXT)"));
  c.rawInsert(QStringLiteral("INSERT INTO t (z, a, b, n) VALUES (?, ?, ?, NULL)"),
              {QStringLiteral("é"), 2.5, QByteArray("\x00\x01", 2)});
  c.rawInsert(QStringLiteral("INSERT INTO t (z, a, b, n) VALUES ('y', 3, NULL, 'x')"));
  const QString sql = QStringLiteral("SELECT * FROM t WHERE id > ? ORDER BY id");
  const LignesBrutes brut = c.rawQueryListes(sql, {0});
  const Rows rows = c.rawQuery(sql, {0});
  EXPECT_EQ(brut.colonnes, QStringList({"id", "z", "a", "b", "n"}));
  ASSERT_EQ(brut.lignes.size(), rows.size());
  for (qsizetype i = 0; i < rows.size(); ++i)
    for (qsizetype c2 = 0; c2 < brut.colonnes.size(); ++c2) {
      const QVariant& v = brut.lignes[i][c2];
      const QVariant& attendu = rows[i].value(brut.colonnes[c2]);
      EXPECT_EQ(v.typeId(), attendu.typeId()) << i << c2;
      EXPECT_EQ(v, attendu) << i << c2;
    }
  EXPECT_TRUE(brut.lignes[0][4].isNull());

  // The default of the interface, through rawQuery, gives the same values by name.
  const LignesBrutes parDefaut = c.Executor::rawQueryListes(sql, {0});
  ASSERT_EQ(parDefaut.lignes.size(), 2);
  EXPECT_EQ(parDefaut.lignes[1][parDefaut.colonnes.indexOf(QStringLiteral("z"))],
            QVariant(QStringLiteral("y")));

  const LignesBrutes vide = c.rawQueryListes(sql, {99});
  EXPECT_TRUE(vide.lignes.isEmpty());
  EXPECT_THROW(c.rawQueryListes(QStringLiteral("SELECT * FROM absente")), ErreurMeruva);
}

}  // namespace
