#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "serveur_essai/serveur_essai.h"

// The stand-in keeps accounts and password hashes: its folder and file are its owner's only, as the
// application's own data.
TEST(ServeurEssaiDroits, DossierEtBasePrives) {
  QTemporaryDir racine;
  const QString dossier = racine.filePath(QStringLiteral("essai/donnees"));
  { ServeurEssai s(dossier); }
  const auto autres = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  const QFileDevice::Permissions droitsDossier = QFile::permissions(dossier);
  EXPECT_TRUE(
      droitsDossier.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  EXPECT_FALSE(droitsDossier & autres);
  const QFileDevice::Permissions droitsBase =
      QFile::permissions(dossier + QStringLiteral("/serveur_essai.db"));
  EXPECT_TRUE(droitsBase.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_FALSE(droitsBase & autres);
}
