/*
 * Runs the share function through three cases: a file that opens, an empty path, and a share that
 * is refused, with a recording action installed by setAction. A success must hand the action one
 * share and leave the message bar alone. A failure must show its prefixed text in the bar, and the
 * throwing variant must raise the same text without the prefix.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWidget>

#include "core/erreur.h"
#include "ui/barre_message.h"
#include "ui/partage.h"

namespace {

// A working copy that could not be written, or a share that did not open, is said, never passed over.
TEST(Partage, CopieEcriteOuEchecDit) {
  const QString chemin = QDir::temp().filePath(QStringLiteral("partage_essai_kit.txt"));
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("reçu");
  f.close();
  QList<Partage> partages;
  bool ouvre = true;
  partage::setAction([&](const Partage& p) {
    partages << p;
    return ouvre;
  });
  QWidget ecran;
  const struct {
    QString chemin;
    bool ouvre;
    const char* erreur;  // nullptr: shared
  } cas[] = {{chemin, true, nullptr},
             {QString(), true, "écriture impossible dans le dossier des documents"},
             {chemin, false, "partage impossible"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.erreur ? c.erreur : "partagé");
    ouvre = c.ouvre;
    partages.clear();
    // A known message goes up first, so that the success case can show that nothing replaced it.
    BarreMessage::montrer(&ecran, QStringLiteral("avant"));
    EXPECT_EQ(partage::partagerOuSignaler(&ecran, c.chemin, QStringLiteral("Reçu"), QStringLiteral("texte")),
              c.erreur == nullptr);
    if (c.erreur) {
      EXPECT_EQ(BarreMessage::dernier(),
                QStringLiteral("Erreur lors du partage: ") + QString::fromUtf8(c.erreur));
      try {
        partage::partagerCopie(c.chemin, QStringLiteral("Reçu"), QStringLiteral("texte"));
        ADD_FAILURE() << "no error thrown";
      } catch (const ErreurMeruva& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.erreur));
      }
    } else {
      EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("avant"));
      ASSERT_EQ(partages.size(), 1);
      EXPECT_EQ(partages[0].fichier, chemin);
      EXPECT_EQ(partages[0].sujet, QStringLiteral("Reçu"));
      EXPECT_EQ(partages[0].texte, QStringLiteral("texte"));
    }
  }
  // The action refers to locals of this test, so it is taken out before they go.
  partage::setAction({});
  QFile::remove(chemin);
}

}  // namespace
