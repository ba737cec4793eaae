#include "support/serveur_essai_fixture.h"

#include "core/serveur_client.h"
#include "serveur_essai/serveur_essai.h"

ServeurEssaiLocal::ServeurEssaiLocal() {
  _avaitValeur = qEnvironmentVariableIsSet("MERUVA_SERVEUR");
  _ancienneValeur = qgetenv("MERUVA_SERVEUR");
  _serveur = std::make_unique<ServeurEssai>(_dossier.path());
  _serveur->demarrer(QStringLiteral("127.0.0.1"), 0);
  qputenv("MERUVA_SERVEUR", _serveur->adresse().toUtf8());
}

ServeurEssaiLocal::~ServeurEssaiLocal() {
  _serveur.reset();
  if (_avaitValeur)
    qputenv("MERUVA_SERVEUR", _ancienneValeur);
  else
    qunsetenv("MERUVA_SERVEUR");
  ServeurClient::instance().reinitialiser();
}

QString ServeurEssaiLocal::adresse() const { return _serveur->adresse(); }

void TestServeurEssai::SetUp() {
  TestDonnees::SetUp();
  if (HasFatalFailure()) return;
  _serveurEssai = std::make_unique<ServeurEssaiLocal>();
}

void TestServeurEssai::TearDown() {
  _serveurEssai.reset();
  TestDonnees::TearDown();
}
