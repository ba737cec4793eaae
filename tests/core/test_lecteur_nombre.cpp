#include <gtest/gtest.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include "core/erreur.h"
#include "core/lecteur_nombre.h"

TEST(LecteurNombre, LitCeQuUnePersonneTape) {
  struct Cas {
    const char* texte;
    std::optional<double> attendu;
  };
  const Cas cas[] = {
      {"12", 12.0},
      {"12,5", 12.5},
      {"12.5", 12.5},
      {"  7,25 ", 7.25},
      {",5", 0.5},
      {"5,", 5.0},
      {"-3,5", -3.5},
      {"+3", 3.0},
      {"\u22123", -3.0},
      {"1 234,50", 1234.5},
      {"1\u00a0234\u00a0567,8", 1234567.8},
      {"1\u202f000", 1000.0},
      {"-0", 0.0},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1.234,5", std::nullopt},
      {"1 23", std::nullopt},
      {"12 3456", std::nullopt},
      {"1  000", std::nullopt},
      {"1 000 ", 1000.0},  // trailing blank trimmed
      {"1 000,5 0", std::nullopt},
      {",", std::nullopt},
      {"-", std::nullopt},
      {"1e5", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    const auto v = lecteurNombre::lire(QString::fromUtf8(c.texte));
    ASSERT_EQ(v.has_value(), c.attendu.has_value());
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.attendu);
    }
  }
}

TEST(LecteurNombre, EntiersRefusentUnePartieFractionnaire) {
  EXPECT_EQ(lecteurNombre::lireEntier(QStringLiteral("3,0")), 3);
  EXPECT_EQ(lecteurNombre::lireEntier(QStringLiteral("1 200")), 1200);
  EXPECT_EQ(lecteurNombre::lireEntier(QStringLiteral("-4")), -4);
  EXPECT_FALSE(lecteurNombre::lireEntier(QStringLiteral("3,5")).has_value());
  EXPECT_FALSE(lecteurNombre::lireEntier(QStringLiteral("trois")).has_value());
}

// Stored and received values: a text written with a decimal comma is the number it says, and
// what is no number is refused with the field's name where a number is required.
TEST(LecteurNombre, ValeursStockeesOuRecues) {
  EXPECT_EQ(lecteurNombre::valeur(QVariant(12.5)), 12.5);
  EXPECT_EQ(lecteurNombre::valeur(QVariant(qint64(7))), 7.0);
  EXPECT_EQ(lecteurNombre::valeur(QVariant(QStringLiteral("1000,5"))), 1000.5);
  EXPECT_EQ(lecteurNombre::valeur(QVariant(QStringLiteral(" 2.5 "))), 2.5);
  for (const QVariant& rien : {QVariant(), QVariant(QStringLiteral("")), QVariant(QStringLiteral("abc")),
                               QVariant(QVariantMap{{"a", 1}}), QVariant(qQNaN())})
    EXPECT_FALSE(lecteurNombre::valeur(rien).has_value()) << rien.toString().toStdString();

  // A received JSON value reads as itself, not as a QVariant holding a JSON value (which reads as nothing).
  const QJsonObject recu{{"n", 12.5}, {"t", "3,25"}, {"vide", ""}, {"liste", QJsonObject{{"a", 1}}}};
  EXPECT_EQ(lecteurNombre::valeur(recu.value(u"n")), 12.5);
  EXPECT_EQ(lecteurNombre::valeur(recu.value(u"t")), 3.25);
  for (const char* cle : {"vide", "liste", "absente"})
    EXPECT_FALSE(lecteurNombre::valeur(recu.value(QLatin1String(cle))).has_value()) << cle;

  EXPECT_EQ(lecteurNombre::exiger(QVariant(QStringLiteral("2,5")), "taux"), 2.5);
  EXPECT_EQ(lecteurNombre::exiger(QVariant(), "taux"), 0);
  EXPECT_EQ(lecteurNombre::exiger(QVariant(QStringLiteral("  ")), "taux"), 0);
  try {
    lecteurNombre::exiger(QVariant(QStringLiteral("deux")), "taux");
    ADD_FAILURE() << "no refusal";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("« taux » n'est pas un nombre : « deux »"));
  }
  EXPECT_THROW(lecteurNombre::exiger(QVariant(QVariantMap{{"a", 1}}), "solde"), ErreurMeruva);
}
