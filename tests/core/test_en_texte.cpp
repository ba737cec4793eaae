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
