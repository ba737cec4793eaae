#include "support/serveur_essai_fixture.h"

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
  // The client's network thread stops first, while the server still holds its connections: a
  // connection the server closes under a request has the request sent again, which needs this
  // thread to rewind the body while this thread waits for the network thread (Qt gives up after 5 s).
  ServeurClient::instance().reinitialiser();
  _serveur.reset();
  // Requests left under way lost their thread: they end now, against the stopped server, rather
  // than staying under way into the next test. No event-loop turn here: a pass of the previous
  // test's work would run and write to the next test's server.
  serveurClientSuivi::abandonnerTout();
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
