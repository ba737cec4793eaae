/*
 * Types into the subscriber code dialog as a scanner would, ending with Return, then looks the
 * accepted code up in a list of rows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "secteurs/abonnements/dialogue_code_abonne.h"
#include "support/fixtures.h"
#include "ui/theme.h"

namespace {
TEST(DialogueCodeAbonne, UneDouchetteTermineParEntree) {
  DialogueCodeAbonne d;
  d.show();
  auto* champ = d.findChild<QLineEdit*>("codeAbonne");
  ASSERT_TRUE(champ);
  if (const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES"); !dossier.isEmpty()) {
    QDir().mkpath(dossier);
    for (const bool s : {false, true}) {
      theme::appliquer(s);
      laisserPasserTempsReel(80);  // an image for review: fades and slides end, which no event marks
      epuiserEvenements();
      d.grab().save(dossier + "/abonnements_code_" + (s ? "sombre" : "clair") + ".png");
    }
    // The theme is global, so the light one is put back after the dark capture.
    theme::appliquer(false);
  }
  QTest::keyClicks(champ, " 123456789012AB7Q ");
  QTest::keyClick(champ, Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The codes differ in case alone and the wrong row comes first, so a search that ignored case
  // would return Autre.
  const Rows abonnes{{{"iu", "123456789012ab7q"}, {"nom", "Autre"}},
                     {{"iu", "123456789012AB7Q"}, {"nom", "Zoé"}}};
  EXPECT_EQ(DialogueCodeAbonne::trouver(abonnes, d.code()).value("nom").toString(),
            "Zoé");  // trimmed, case kept
  // One character short: a prefix is no match.
  EXPECT_TRUE(DialogueCodeAbonne::trouver(abonnes, "123456789012ab7").isEmpty());
  EXPECT_TRUE(DialogueCodeAbonne::trouver(abonnes, "   ").isEmpty());
}
}  // namespace
