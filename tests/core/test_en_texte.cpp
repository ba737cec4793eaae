#include <gtest/gtest.h>

#include <QVariantMap>

#include "core/en_texte.h"

// A row's text: null and missing read as "", and the default stands only where the text is empty.
TEST(EnTexte, ChampEtDefaut) {
  const QVariantMap ligne{{QStringLiteral("nom"), QStringLiteral("Chambre 4")},
                          {QStringLiteral("vide"), QString()},
                          {QStringLiteral("nul"), QVariant()},
                          {QStringLiteral("prix"), 1500.5},
                          {QStringLiteral("zero"), 0}};
  struct Cas {
    const char* cle;
    QString champ;
    QString champOu;
  };
  const Cas cas[] = {
      {"nom", QStringLiteral("Chambre 4"), QStringLiteral("Chambre 4")},
      {"vide", QString(), QStringLiteral("FC")},
      {"nul", QString(), QStringLiteral("FC")},
      {"absent", QString(), QStringLiteral("FC")},
      {"prix", QStringLiteral("1500.5"), QStringLiteral("1500.5")},
      {"zero", QStringLiteral("0"), QStringLiteral("0")},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(enTexte::champ(ligne, c.cle), c.champ) << c.cle;
    EXPECT_EQ(enTexte::champOu(ligne, c.cle, QStringLiteral("FC")), c.champOu) << c.cle;
  }
}

// What a field shows of a stored value: a computed real loses its binary tail, a whole real its ".0",
// and the default stands where the text is empty.
TEST(EnTexte, Lisible) {
  const QVariantMap ligne{{QStringLiteral("somme"), 0.1 + 0.2},
                          {QStringLiteral("prix"), 1500.0},
                          {QStringLiteral("code"), QStringLiteral("P-01")},
                          {QStringLiteral("vide"), QString()},
                          {QStringLiteral("nul"), QVariant()},
                          {QStringLiteral("places"), qint64(40)}};
  struct Cas {
    const char* cle;
    QString attendu;
  };
  const Cas cas[] = {{"somme", QStringLiteral("0.3")}, {"prix", QStringLiteral("1500")},
                     {"code", QStringLiteral("P-01")}, {"vide", QStringLiteral("—")},
                     {"nul", QStringLiteral("—")},     {"absent", QStringLiteral("—")},
                     {"places", QStringLiteral("40")}};
  for (const Cas& c : cas) EXPECT_EQ(enTexte::lisible(ligne, c.cle, QStringLiteral("—")), c.attendu) << c.cle;
  EXPECT_EQ(enTexte::lisible(QVariant()), QString());
}

// A value posted in a form, and a stored real in the server's writing: the texts the server has
// always received, whichever screen sends them.
TEST(EnTexte, FormulaireEtReel) {
  struct Cas {
    QVariant valeur;
    const char* formulaire;
    const char* reel;
  };
  const Cas cas[] = {
      {12, "12", "12.0"},
      {12.5, "12.5", "12.5"},
      {0.0, "0.0", "0.0"},
      {15000.0, "15000.0", "15000.0"},
      {true, "true", "true"},
      {QStringLiteral("2,75"), "2,75", "2.75"},
      {QStringLiteral("P-01"), "P-01", "P-01"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(enTexte::formulaire(c.valeur), QString::fromUtf8(c.formulaire)) << c.formulaire;
    EXPECT_EQ(enTexte::reel(c.valeur), QString::fromUtf8(c.reel)) << c.reel;
  }
  EXPECT_EQ(enTexte::formulaire(QVariant()), QStringLiteral("null"));
  EXPECT_EQ(enTexte::formulaire(QVariant(), QString()), QString());
  EXPECT_EQ(enTexte::reel(QVariant()), QString());
  EXPECT_EQ(enTexte::reel(QVariant(), QStringLiteral("0.0")), QStringLiteral("0.0"));
}
