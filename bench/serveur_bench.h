#pragma once

#include <QByteArray>
#include <QString>

#include "serveur_essai/serveur_essai.h"

// Starts the stand-in server on a free loopback port and points the client at it (MERUVA_SERVEUR).
// Its request log stays off unless `journal`: a line a request would weigh on the figures.
inline void demarrerServeurBench(ServeurEssai& serveur, bool journal = false) {
  serveur.http().setJournal(journal);
  serveur.demarrer();
  qputenv("MERUVA_SERVEUR", serveur.adresse().toUtf8());
}
