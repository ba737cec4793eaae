#include "support/serveur_essai_fixture.h"

#include <QCoreApplication>

#include "core/serveur_client.h"
#include "core/serveur_client_suivi.h"
#include "serveur_essai/serveur_essai.h"

ServeurEssaiLocal::ServeurEssaiLocal() {
  _avaitValeur = qEnvironmentVariableIsSet("MERUVA_SERVEUR");
  _ancienneValeur = qgetenv("MERUVA_SERVEUR");
  _serveur = std::make_unique<ServeurEssai>(_dossier.path());
  _serveur->demarrer(QStringLiteral("127.0.0.1"), 0);
  qputenv("MERUVA_SERVEUR", _serveur->adresse().toUtf8());
}

ServeurEssaiLocal::~ServeurEssaiLocal() {
  // The client's connections go while the server still answers: a request left under way on a
  // connection the server closes is sent again, and its body is then asked of this thread while it
  // waits for the network thread to stop, which Qt gives up only after 5 s.
  serveurClientSuivi::abandonnerTout();
  QCoreApplication::processEvents();
  ServeurClient::instance().reinitialiser();
  _serveur.reset();
  if (_avaitValeur)
    qputenv("MERUVA_SERVEUR", _ancienneValeur);
  else
    qunsetenv("MERUVA_SERVEUR");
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
