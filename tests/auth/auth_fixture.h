#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>

#include "support/serveur_essai_fixture.h"
#include "ui/lecteur_son.h"

// The stand-in server with a database migrated once per run, and a helper to create a user there.
// Sounds are recorded rather than played, and permissions are the desktop's.
class TestAuth : public TestServeurEssai {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A user of a new firm on the stand-in; gives the firm's idm.
  qint64 creerUtilisateurEssai(const QString& email, const QString& motDePasse,
                               const QString& role = "Admin");

  std::unique_ptr<EnregistreurSons> _sons;
};
