#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <vector>

#include "core/connexion_sqlite.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/insertion_groupee.h"
#include "core/json_brut.h"
#include "support/semis_essai.h"

namespace {

// The list form gives the same rows as rawQuery, columns in the statement's order.
TEST(LignesBrutesTest, MemesLignesQueRawQueryDansLOrdreDeLaRequete) {
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  semis(c).execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, z TEXT, a REAL, b BLOB, n TEXT)"));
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

// The in-place walk sees the rows rawQuery gives, in order; text only where the column holds text;
// a callback that throws leaves the statement ready for the next walk.
TEST(LignesBrutesTest, ParcoursEnPlace) {
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  semis(c).execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, z)"));
  const QVariantList valeurs{QStringLiteral("Kinshasa — 𝄞"), QString(), 930, 2.5, QVariant(),
                             QByteArray("\x00\x01", 2)};
  for (const QVariant& v : valeurs) c.rawInsert(QStringLiteral("INSERT INTO t (z) VALUES (?)"), {v});
  const QString sql = QStringLiteral("SELECT z, id FROM t WHERE id > ? ORDER BY id");
  const Rows attendus = c.rawQuery(sql, {0});
  QList<std::optional<QString>> textes;
  QVariantList lus;
  c.parcourir(sql, {0}, [&](const ColonnesLues& l) {
    const std::optional<QByteArrayView> t = l.texte(0);
    textes << (t ? std::optional<QString>(QString::fromUtf8(*t)) : std::nullopt);
    lus << l.valeur(0);
  });
  ASSERT_EQ(lus.size(), attendus.size());
  for (qsizetype i = 0; i < lus.size(); ++i) {
    EXPECT_EQ(lus[i].typeId(), attendus[i].value("z").typeId()) << i;
    EXPECT_EQ(lus[i], attendus[i].value("z")) << i;
  }
  EXPECT_EQ(textes, (QList<std::optional<QString>>{QStringLiteral("Kinshasa — 𝄞"), QString(), std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt}));

  int vues = 0;
  EXPECT_THROW(c.parcourir(sql, {0},
                           [&](const ColonnesLues&) {
                             if (++vues == 2) throw ErreurMeruva(QStringLiteral("arrêt"));
                           }),
               ErreurMeruva);
  EXPECT_EQ(vues, 2);
  int apres = 0;
  c.parcourir(sql, {3}, [&](const ColonnesLues&) { ++apres; });
  EXPECT_EQ(apres, 3);
  EXPECT_THROW(c.parcourir(QStringLiteral("SELECT * FROM absente"), {}, [](const ColonnesLues&) {}),
               ErreurMeruva);
}

// Bulk writes by position: the connection's own statement and the interface's default give the
// same rows, values of every kind, and refuse a row of the wrong width without writing it.
TEST(LignesBrutesTest, InsertionEnBlocParPosition) {
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  semis(c).execute(
      QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, z TEXT, a REAL, n INTEGER, b BLOB, "
                     "u TEXT UNIQUE)"));
  const QStringList colonnes = {"z", "a", "n", "b", "u"};
  const QString longue = QString(5000, QChar(u'é'));
  for (bool parDefaut : {false, true}) {
    c.execute(QStringLiteral("DELETE FROM t"));
    auto bloc = parDefaut ? c.Executor::insertionEnBloc(QStringLiteral("t"), colonnes)
                          : c.insertionEnBloc(QStringLiteral("t"), colonnes);
    c.commencer();
    const qint64 id1 = bloc->ajouter(
        {QStringLiteral("Kinshasa — 𝄞"), 2.5, 7, QByteArray("\x00\x01", 2), QStringLiteral("a")});
    // A long text after a short one, then values that are not texts where texts were.
    bloc->ajouter({longue, QVariant(), QStringLiteral("12"), QVariant(), QString()});
    bloc->ajouter({QString(), 1.0, qint64(1) << 40, QVariant(), QStringLiteral("c")});
    EXPECT_THROW(bloc->ajouter({QStringLiteral("x")}), ErreurMeruva);
    EXPECT_THROW(bloc->ajouter({QStringLiteral("x"), 0, 0, QVariant(), QStringLiteral("a")}), ErreurMeruva)
        << "a constraint broken";
    bloc->ajouter({QStringLiteral("apres"), 0, 0, QVariant(), QStringLiteral("d")});
    c.valider();

    const Rows r = c.rawQuery(QStringLiteral("SELECT * FROM t ORDER BY id"));
    ASSERT_EQ(r.size(), 4) << parDefaut;
    EXPECT_EQ(r[0]["id"].toLongLong(), id1);
    EXPECT_EQ(r[0]["z"], QVariant(QStringLiteral("Kinshasa — 𝄞")));
    EXPECT_EQ(r[0]["a"], QVariant(2.5));
    EXPECT_EQ(r[0]["n"], QVariant(qint64(7)));
    EXPECT_EQ(r[0]["b"], QVariant(QByteArray("\x00\x01", 2)));
    EXPECT_EQ(r[1]["z"].toString(), longue);
    EXPECT_TRUE(r[1]["a"].isNull());
    EXPECT_EQ(r[1]["n"], QVariant(qint64(12))) << "integer affinity of the column";
    EXPECT_EQ(r[1]["u"], QVariant(QString()));
    EXPECT_FALSE(r[1]["u"].isNull());
    EXPECT_EQ(r[2]["n"], QVariant(qint64(1) << 40));
    EXPECT_EQ(r[3]["z"], QVariant(QStringLiteral("apres")));
  }
  EXPECT_THROW(c.insertionEnBloc(QStringLiteral("t"), {"absente"}), ErreurMeruva);
  EXPECT_THROW(c.insertionEnBloc(QStringLiteral("t; DROP TABLE t"), {"z"}), ErreurMeruva);
}

// The JSON array written straight from SQLite gives the bytes EcrivainJson writes from the list form,
// for every kind of value: whole and fractional reals, escapes, texts beyond ASCII, blobs, nulls, a
// stored text that is no UTF-8, and texts long enough that the answer outgrows its room mid-value.
TEST(LignesBrutesTest, TableauJsonCommeLEcrivainSurLesListes) {
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  semis(c).execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, z)"));
  const QVariantList valeurs{QStringLiteral("Kinshasa — 𝄞"),
                             QStringLiteral("a\"b\\c\n\x01"),
                             QString(),
                             930,
                             -7,
                             2.5,
                             3.0,
                             1e20,
                             0.1,
                             QVariant(),
                             QByteArray("\x00\x01\"", 3),
                             QByteArray("é"),
                             QString(3000, QLatin1Char('"')) + QStringLiteral("é") + QString(3000, QChar(1)),
                             100000.0,
                             QString(9000, QLatin1Char('x'))};
  for (const QVariant& v : valeurs) c.rawInsert(QStringLiteral("INSERT INTO t (z) VALUES (?)"), {v});
  c.rawInsert(QStringLiteral("INSERT INTO t (z) VALUES (CAST(x'22c3ff61' AS TEXT))"));
  c.rawInsert(QStringLiteral("INSERT INTO t (z) VALUES ('apres')"));
  const QString sql = QStringLiteral("SELECT id, z, z AS \"é\" FROM t WHERE id > ? ORDER BY id");
  for (const int depuis : {0, 99}) {
    const LignesBrutes l = c.rawQueryListes(sql, {depuis});
    EcrivainJson j;
    j.debutTableau();
    for (const QVariantList& ligne : l.lignes) {
      j.debutObjet();
      for (qsizetype k = 0; k < ligne.size(); ++k) j.membre(l.colonnes[k], ligne[k]);
      j.finObjet();
    }
    j.finTableau();
    QByteArray sortie("{\"l\":");
    EXPECT_EQ(c.tableauJson(sql, {depuis}, sortie), l.lignes.size());
    EXPECT_EQ(sortie, "{\"l\":" + j.texte()) << depuis;
    // The same values as arrays, the names given apart even when no row comes.
    EcrivainJson a;
    a.debutTableau();
    for (const QVariantList& ligne : l.lignes) {
      a.debutTableau();
      for (const QVariant& v : ligne) a.valeur(v);
      a.finTableau();
    }
    a.finTableau();
    QByteArray listes("[");
    QStringList colonnes{QStringLiteral("ancienne")};
    EXPECT_EQ(c.listesJson(sql, {depuis}, listes, colonnes), l.lignes.size());
    EXPECT_EQ(listes, "[" + a.texte()) << depuis;
    EXPECT_EQ(colonnes, QStringList({"id", "z", "é"}));
  }
  for (const auto& ecrire : std::vector<std::function<void(QByteArray&)>>{
           [&](QByteArray& o) { c.tableauJson(QStringLiteral("SELECT * FROM absente"), {}, o); },
           [&](QByteArray& o) {
             QStringList n;
             c.listesJson(QStringLiteral("SELECT * FROM absente"), {}, o, n);
           }}) {
    QByteArray sortie;
    EXPECT_THROW(ecrire(sortie), ErreurMeruva);
  }
}

// A column's numbers written as an integer or a real column holds them give the bytes of SQLite's own
// casts, at the bounds of a 64-bit integer too; texts that read as numbers stay texts.
TEST(LignesBrutesTest, ListesJsonEcritLesNombresCommeLAffiniteDeLaColonne) {
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  semis(c).execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, z)"));
  const QVariantList valeurs{2.0,
                             2.5,
                             -0.0,
                             1e20,
                             -9223372036854775808.0,
                             9223372036854774784.0,
                             9223372036854775808.0,
                             qint64(7),
                             qint64(9007199254740993),
                             QStringLiteral("2"),
                             QStringLiteral("2,5"),
                             QVariant(),
                             QByteArray("\x01", 1)};
  for (const QVariant& v : valeurs) c.rawInsert(QStringLiteral("INSERT INTO t (z) VALUES (?)"), {v});
  using N = ConnexionSqlite::NombreJson;
  QByteArray parCas, parDrapeau;
  QStringList n1, n2;
  c.listesJson(
      QStringLiteral("SELECT z, CASE WHEN typeof(z) = 'real' AND z = CAST(z AS INTEGER) THEN CAST(z AS "
                     "INTEGER) ELSE z END, CASE WHEN typeof(z) = 'integer' THEN CAST(z AS REAL) ELSE z "
                     "END, z FROM t ORDER BY id"),
      {}, parCas, n1);
  // The last column has no flag: written as it comes.
  EXPECT_EQ(c.listesJson(QStringLiteral("SELECT z, z, z, z FROM t ORDER BY id"), {}, parDrapeau, n2,
                         {N::Tel, N::Entier, N::Reel}),
            valeurs.size());
  EXPECT_EQ(parDrapeau, parCas);
  EXPECT_TRUE(parDrapeau.startsWith("[[2.0,2,2.0,2.0],[2.5,2.5,2.5,2.5],")) << parDrapeau.constData();
}

// An answer of named columns and rows read without a document gives each value as Qt's reader gives
// it (types included: an integer, a real, text, true, null), a repeated value as well as a new one
// (one that begins with the one above it too), whether the names come before the rows or after;
// the numbers of a column asked as reals are Qt's toDouble(). Any other text is left to the whole
// reading.
TEST(LignesBrutesTest, ReponseEnListesLueCommeParQt) {
  const QByteArray valeurs[] = {
      R"("Savon de ménage")",
      R"("a\"b\\c\/d\n\t\b\f\r")",
      R"("\u00e9\uD834\uDD1E x")",
      R"("")",
      "0",
      "-0",
      "2",
      "25",
      "2.5",
      "-17",
      "2.0",
      "-0.0",
      "-1.5e3",
      "1E2",
      "0.1",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775809",
      "true",
      "false",
      "null",
  };
  QByteArray lignes = "[";
  for (std::size_t i = 0; i < std::size(valeurs); ++i) {
    // Each value twice down its column, once beside the one before.
    for (int fois = 0; fois < 2; ++fois)
      lignes += QByteArray(i || fois ? "," : "") + "[" + valeurs[i] + " , " +
                valeurs[(i + std::size(valeurs) - 1) % std::size(valeurs)] + "]";
  }
  lignes += "]";
  const QByteArray noms = R"("colonnes":["v","w"])";
  // The names before or after the rows; the numbers of v as Qt's, or as reals when v is named so.
  for (const bool nomsAvant : {true, false})
    for (const QStringList& reels : {QStringList(), QStringList{"v"}}) {
      const QByteArray corps =
          R"({"status":"success", )" +
          (nomsAvant ? noms + R"(, "lignes":)" + lignes : R"("lignes":)" + lignes + ", " + noms) + "}\n";
      const std::optional<LignesBrutes> lu = jsonBrut::lignesReussies(corps, reels);
      ASSERT_TRUE(lu.has_value()) << corps.toStdString();
      EXPECT_EQ(lu->colonnes, QStringList({"v", "w"}));
      const QJsonArray parQt = QJsonDocument::fromJson(corps).object().value("lignes").toArray();
      ASSERT_EQ(lu->lignes.size(), parQt.size());
      for (qsizetype i = 0; i < parQt.size(); ++i)
        for (qsizetype k = 0; k < 2; ++k) {
          QVariant attendu = parQt.at(i).toArray().at(k).toVariant();
          if (k == 0 && !reels.isEmpty() && parQt.at(i).toArray().at(k).isDouble())
            attendu = attendu.toDouble();
          const QVariant& v = lu->lignes.at(i).at(k);
          const std::string cas =
              QJsonDocument(parQt.at(i).toArray()).toJson(QJsonDocument::Compact).toStdString() + " " +
              std::to_string(k) + (reels.isEmpty() ? "" : " en reel");
          EXPECT_EQ(v.typeId(), attendu.typeId()) << cas;
          EXPECT_EQ(v, attendu) << cas;
          if (attendu.typeId() == QMetaType::Double) {
            EXPECT_EQ(std::signbit(v.toDouble()), std::signbit(attendu.toDouble())) << cas;
          }
        }
    }
  for (const char* autre : {
           R"({"status":"error","colonnes":["v"],"lignes":[]})",
           R"({"status":"success","colonnes":["v"]})",
           R"({"status":"success","colonnes":["v"],"lignes":[[1,2]]})",
           R"({"status":"success","colonnes":["v"],"lignes":[[[1]]]})",
           R"({"status":"success","colonnes":["v"],"lignes":[[{"a":1}]]})",
           R"({"status":"success","colonnes":["v"],"lignes":[[01]]})",
           R"({"status":"success","colonnes":["v"],"lignes":[["coupé]]})",
           R"({"status":"success","colonnes":["v"],"lignes":[[1]],"message":"x"})",
           R"({"status":"success","colonnes":["v"],"lignes":[[1]]} reste)",
           R"({"status":"success","colonnes":["v"],"lignes":[["\x"]]})",
           "<html>",
       })
    EXPECT_FALSE(jsonBrut::lignesReussies(QByteArray(autre)).has_value()) << autre;
  // Bytes that are no UTF-8 are left to Qt's mending.
  EXPECT_FALSE(jsonBrut::lignesReussies(QByteArray(R"({"status":"success","colonnes":["v"],"lignes":[["a)") +
                                        "\xff" + R"("]]})")
                   .has_value());
}

}  // namespace

// The connection's lower case is Qt's, on plain ASCII (folded in place) as beyond it.
TEST(ConnexionSqliteTest, MinusculeUnicodeCommeQt) {
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  const QString textes[] = {QStringLiteral("MiXeD 09_%@[`{"), QStringLiteral("ÉCOLE Kasa"),
                            QString::fromUtf8("\xE2\x84\xAA"
                                              "A"),
                            QStringLiteral("déjà"), QString()};
  for (const QString& t : textes)
    EXPECT_EQ(
        c.rawQuery(QStringLiteral("SELECT minuscule_unicode(?) AS m"), {t}).first().value("m").toString(),
        t.toLower())
        << t.toStdString();
  EXPECT_TRUE(c.rawQuery(QStringLiteral("SELECT minuscule_unicode(NULL) AS m")).first().value("m").isNull());
}

// Grouped rows: written in order at each full group and at vider(), each one through the insert
// trigger; a wrong count refused at once; an error of a group thrown to the call that writes it,
// and nothing written while an error unwinds.
TEST(InsertionGroupeeTest, GroupesOrdreDeclencheurEtErreurs) {
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  semis(c).execute(
      QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT, n REAL); CREATE TABLE vus (v TEXT); "
                     "CREATE TRIGGER t_vus AFTER INSERT ON t BEGIN INSERT INTO vus VALUES (NEW.v); "
                     "SELECT RAISE(ABORT, 'refus') WHERE NEW.v = 'mauvais'; END"));
  const auto compte = [&](const char* table) {
    return c.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table))
        .first()
        .value("n")
        .toInt();
  };
  {
    InsertionGroupee g(c, QStringLiteral("t"), {QStringLiteral("v"), QStringLiteral("n")}, Conflit::Replace,
                       3);
    for (int i = 0; i < 7; ++i) g.ajouter({QStringLiteral("r%1").arg(i), i * 1.5});
    EXPECT_EQ(compte("t"), 6);  // two full groups
    EXPECT_THROW(g.ajouter({QStringLiteral("seul")}), ErreurMeruva);
    g.vider();
    EXPECT_EQ(compte("t"), 7);
    g.vider();  // nothing left
  }
  const Rows lignes = c.rawQuery(QStringLiteral("SELECT v, n FROM t ORDER BY id"));
  ASSERT_EQ(lignes.size(), 7);
  EXPECT_EQ(lignes[6].value("v").toString(), "r6");
  EXPECT_EQ(lignes[6].value("n").toDouble(), 9.0);
  EXPECT_EQ(compte("vus"), 7);

  {
    InsertionGroupee g(c, QStringLiteral("t"), {QStringLiteral("v")}, Conflit::Aucun, 2);
    g.ajouter({QStringLiteral("a")});
    EXPECT_THROW(g.ajouter({QStringLiteral("mauvais")}), ErreurMeruva);
    EXPECT_EQ(compte("t"), 7);  // the whole group refused
  }
  try {
    InsertionGroupee g(c, QStringLiteral("t"), {QStringLiteral("v")}, Conflit::Aucun, 10);
    g.ajouter({QStringLiteral("b")});
    throw ErreurMeruva(QStringLiteral("arrêt"));
  } catch (const ErreurMeruva&) {
  }
  EXPECT_EQ(compte("t"), 7);
  EXPECT_THROW(InsertionGroupee(c, QStringLiteral("t; DROP"), {QStringLiteral("v")}, Conflit::Aucun),
               ErreurMeruva);
}
