#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "core/ecrivain_json.h"

namespace {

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
    if (c.valeur.typeId() == QMetaType::Double && std::isfinite(c.valeur.toDouble())) {
      EXPECT_EQ(relu.toDouble(), c.valeur.toDouble()) << c.attendu;
    }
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
  e.valeur(QVariantMap{{"b", QVariantList{1, 1.5, "x"}}, {"a", QStringList{"p", "q"}}});
  EXPECT_EQ(e.texte(), R"({"a":["p","q"],"b":[1,1.5,"x"]})");
  relire(e.texte());
}

}  // namespace
