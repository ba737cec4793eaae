/*
 * Checks the JSON writer byte by byte, since the exact text matters and not only its meaning, and
 * reads much of it back through Qt's parser to prove that it is valid. The number and string
 * helpers are also compared with slower reference forms that must give the same bytes.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <vector>

#include "core/ecrivain_json.h"

namespace {

// A parse error is recorded without stopping the test; the caller then goes on with an empty
// document.
QJsonDocument relire(const QByteArray& texte) {
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson(texte, &e);
  EXPECT_EQ(e.error, QJsonParseError::NoError) << texte.toStdString();
  return d;
}

TEST(EcrivainJson, MembresDansLOrdreEcritEtImbriques) {
  EcrivainJson e;
  e.debutObjet()
      .membre(u"zeta", 1)
      .membre(u"alpha", QStringLiteral("a"))
      .cle(u"lignes")
      .debutTableau()
      .debutObjet()
      .membre(u"qte", 2.0)
      .finObjet()
      .debutObjet()
      .finObjet()
      .finTableau()
      .membre(u"vide", QVariantList{})
      .membre(u"rien", QVariant())
      .membre(u"oui", true)
      .finObjet();
  // The text is compared and not the parsed object, because QJsonObject sorts its keys and would
  // hide a change of order. It also shows that the real 2.0 keeps its ".0" while the integer 1 has
  // none.
  EXPECT_EQ(e.texte(),
            R"({"zeta":1,"alpha":"a","lignes":[{"qte":2.0},{}],"vide":[],"rien":null,"oui":true})");
  const QJsonObject o = relire(e.texte()).object();
  EXPECT_EQ(o.value("zeta").toInt(), 1);
  EXPECT_EQ(o.value("lignes").toArray().at(0).toObject().value("qte").toDouble(), 2.0);
  EXPECT_TRUE(o.value("rien").isNull());
}

TEST(EcrivainJson, NombresCommeLeServeurLesLit) {
  struct Cas {
    QVariant valeur;
    const char* attendu;
  };
  // A whole real keeps ".0" unless it is written with an exponent, as 1e+20 is. NaN and infinity
  // become null because JSON has no form for them. 9007199254740993 is 2^53 + 1, which a double
  // cannot hold, so its last digit shows that integers are not passed through one.
  const Cas cas[] = {
      {1.0, "1.0"},
      {0.0, "0.0"},
      {-3.0, "-3.0"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {1234567.0, "1234567.0"},
      {1e20, "1e+20"},
      {1.0 / 3.0, "0.3333333333333333"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {1, "1"},
      {qint64(9007199254740993), "9007199254740993"},
      {-7, "-7"},
      {false, "false"},
  };
  for (const auto& c : cas) {
    EcrivainJson e;
    e.debutTableau().valeur(c.valeur).finTableau();
    EXPECT_EQ(e.texte(), QByteArray("[") + c.attendu + "]") << c.attendu;
    const QJsonValue relu = relire(e.texte()).array().at(0);
    // Only finite reals are compared after reading back, and exactly: the short form must lose no
    // bit.
    if (c.valeur.typeId() == QMetaType::Double && std::isfinite(c.valeur.toDouble())) {
      EXPECT_EQ(relu.toDouble(), c.valeur.toDouble()) << c.attendu;
    }
  }
}

// A whole real is written from its integer without the search for the shortest form: the same bytes
// as that search, at the sizes where it turns to an exponent (100000 is "1e+05", 120000 "1.2e+05").
TEST(EcrivainJson, ReelsEntiersCommeLaFormeLaPlusCourte) {
  const auto parRecherche = [](double d) {
    QByteArray s = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    // The 'n' stands for "nan" and "inf", which must not be given a ".0" any more than an exponent
    // is.
    if (!s.contains('.') && !s.contains('e') && !s.contains('n')) s += ".0";
    return s;
  };
  std::vector<double> cas{-0.0, 1e15 - 1, 1e15, 1e15 + 2, 9007199254740993.0, 1e300};
  for (double d = -1500; d <= 1500; ++d) cas.push_back(d);
  // Each product is tried with its two neighbours and both signs, to land on either side of a
  // change of form: 1 * 1000 gives 999, 1000 and 1001.
  for (double p = 1; p < 1e16; p *= 10)
    for (const double m : {1.0, 2.0, 12.0, 99.0, 101.0, 120.0, 123456.0, 999999.0, 1000001.0})
      for (const double delta : {-1.0, 0.0, 1.0})
        for (const double signe : {1.0, -1.0}) cas.push_back(signe * (m * p + delta));
  for (const double d : cas) {
    QByteArray ecrit;
    json::ajouterReel(ecrit, d);
    ASSERT_EQ(ecrit, parRecherche(d)) << QByteArray::number(d, 'f', 0).toStdString();
  }
}

// A UTF-8 text is escaped from its bytes when it is valid, and mended as its QString when it is not:
// both as the text written through a QString.
TEST(EcrivainJson, ChainesUtf8CommeLeursQString) {
  // The invalid texts include a sequence cut short, bytes that UTF-8 never uses, an encoded
  // surrogate, and a bad byte after characters already escaped, where the direct path has to give
  // way midway. "a\xe9" and "b" are separate literals because the b would otherwise be read as
  // part of the hex escape.
  const QByteArray textes[] = {
      "Savon de m\xc3\xa9nage 400 g",
      "\xf0\x9d\x84\x9e \"\\\n\x01",
      "plain",
      "",
      "coup\xc3",
      "\xff\xfe",
      "a\xe9"
      "b",
      "\xed\xa0\x80 surrogate",
      "\"\n\xff after escapes",
      "\xc3\xa9\"\\ escapes after UTF-8",
  };
  for (const QByteArray& t : textes) {
    QByteArray direct, parQString;
    json::ajouterChaineUtf8(direct, t);
    json::ajouterChaine(parQString, QString::fromUtf8(t));
    EXPECT_EQ(direct, parQString) << t.toHex().toStdString();
  }
}

TEST(EcrivainJson, ChainesEchappeesEtRelues) {
  const QString textes[] = {
      QStringLiteral("guillemet \" et barre \\ et /"),
      QStringLiteral("ligne\nretour\rtab\tsaut\fretour\b"),
      QString(QChar(0)) + QChar(0x1f) + QChar(0x7f),
      QStringLiteral("Désiré Kabasele — 5 000 FC ✓ 𝄞"),
      QString(),
  };
  for (const QString& t : textes) {
    EcrivainJson e;
    // The same text serves as key and as value, so both paths must escape it alike.
    e.debutObjet().membre(t, t).finObjet();
    const QJsonObject o = relire(e.texte()).object();
    EXPECT_EQ(o.value(t).toString(), t);
    // Same bytes as Qt's own writer for a lone string.
    EXPECT_EQ(e.texte(), QJsonDocument(QJsonObject{{t, t}}).toJson(QJsonDocument::Compact));
  }
  EcrivainJson e;
  e.chaine(u"a\u0001\"");
  EXPECT_EQ(e.texte(), QByteArray(R"("a\u0001\"")"));
}

TEST(EcrivainJson, ListesEtCartesDeValeurs) {
  EcrivainJson e;
  // QVariantMap is sorted by key, so "a" comes out first although "b" is given first.
  e.valeur(QVariantMap{{"b", QVariantList{1, 1.5, "x"}}, {"a", QStringList{"p", "q"}}});
  EXPECT_EQ(e.texte(), R"({"a":["p","q"],"b":[1,1.5,"x"]})");
  relire(e.texte());
}

}  // namespace
