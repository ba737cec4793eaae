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
