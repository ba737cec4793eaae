#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/fixtures.h"

class ServeurEssai;

// The stand-in server started in-process on a free loopback port, with its database in a
// temporary folder of its own. While it lives MERUVA_SERVEUR holds its address; the former value
// (or its absence) comes back when it ends, after the server has stopped.
class ServeurEssaiLocal {
 public:
  ServeurEssaiLocal();
  ~ServeurEssaiLocal();
  ServeurEssaiLocal(const ServeurEssaiLocal&) = delete;
  ServeurEssaiLocal& operator=(const ServeurEssaiLocal&) = delete;

  ServeurEssai& serveur() { return *_serveur; }
  QString adresse() const;  // "http://127.0.0.1:<port>"

 private:
  QTemporaryDir _dossier;
  std::unique_ptr<ServeurEssai> _serveur;
  QByteArray _ancienneValeur;
  bool _avaitValeur = false;
};

// A TestDonnees (fresh data folder, preference store) with the stand-in server running.
class TestServeurEssai : public TestDonnees {
 protected:
  void SetUp() override;
  void TearDown() override;
  ServeurEssai& serveurEssai() { return _serveurEssai->serveur(); }

  std::unique_ptr<ServeurEssaiLocal> _serveurEssai;
};
