#pragma once

#include <QJsonObject>
#include <QString>

#include "support/serveur_essai_fixture.h"

// The stand-in server with a database migrated once per run, and a helper to create a user there.
class TestAuth : public TestServeurEssai {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A user of a new firm on the stand-in; gives the firm's idm.
  qint64 creerUtilisateurEssai(const QString& email, const QString& motDePasse,
                               const QString& role = "Admin");
};
