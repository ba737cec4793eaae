#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "mesure_bench.h"
#include "serveur_essai/serveur_essai.h"

// Starts the stand-in server on a free loopback port and points the client at it (MERUVA_SERVEUR).
// Its request log stays off unless `journal`: a line a request would weigh on the figures.
inline void demarrerServeurBench(ServeurEssai& serveur, bool journal = false) {
  serveur.http().setJournal(journal);
  serveur.demarrer();
  qputenv("MERUVA_SERVEUR", serveur.adresse().toUtf8());
}

// A benchmark's data folder with its preferences, and the stand-in server started in a folder of its own.
// Made after the application and before the base is opened or the client called.
struct DonneesServeurBench {
  explicit DonneesServeurBench(PreferencesBench preferences, bool journal = false)
      : serveur(dossierServeur.path()) {
    demarrerServeurBench(serveur, journal);
    donneesBench(donnees, preferences);
  }

  QTemporaryDir donnees;
  QTemporaryDir dossierServeur;
  ServeurEssai serveur;  // last: it stops before its folder is removed
};
