#include <gtest/gtest.h>

#include <QDir>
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

// A folder and base left open by an older version are taken back at start.
TEST(ServeurEssaiDroits, DroitsOuvertsResserres) {
  QTemporaryDir racine;
  const QString dossier = racine.filePath(QStringLiteral("ancien"));
  ASSERT_TRUE(QDir().mkpath(dossier));
  const QString base = dossier + QStringLiteral("/serveur_essai.db");
  for (const QString& f : {base, base + QStringLiteral("-wal")}) {
    QFile fichier(f);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  }
  const auto lecture = QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  const auto proprietaire = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  ASSERT_TRUE(QFile::setPermissions(dossier, proprietaire | QFileDevice::ExeOwner | lecture |
                                                 QFileDevice::ExeGroup | QFileDevice::ExeOther));
  for (const QString& f : {base, base + QStringLiteral("-wal")})
    ASSERT_TRUE(QFile::setPermissions(f, proprietaire | lecture));
  const auto droits = [](const QString& f) {
    return QFile::permissions(f) & ~QFileDevice::Permissions(0x0F00);
  };
  ServeurEssai s(dossier);  // the journal is read, then removed, at the base's closing
  EXPECT_EQ(droits(dossier), proprietaire | QFileDevice::ExeOwner);
  for (const QString& f : {base, base + QStringLiteral("-wal")})
    EXPECT_EQ(droits(f), proprietaire) << f.toStdString();
}
