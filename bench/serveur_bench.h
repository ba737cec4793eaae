#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include "core/taches.h"
#include "serveur_essai/serveur_essai.h"

// Starts the stand-in server on a free loopback port and points the client at it (MERUVA_SERVEUR).
// Its request log stays off unless `journal`: a line a request would weigh on the figures.
inline void demarrerServeurBench(ServeurEssai& serveur, bool journal = false) {
  serveur.http().setJournal(journal);
  serveur.demarrer();
  qputenv("MERUVA_SERVEUR", serveur.adresse().toUtf8());
}

using MesureServeurBench = QCoro::Task<> (*)(ServeurEssai&, int&);

// Runs the measure against the stand-in in the event loop, then stops the stand-in; gives the code the
// measure set (1 when it never did).
inline int executerAvecServeurBench(QCoreApplication& app, ServeurEssai& serveur, MesureServeurBench mesure,
                                    const QString& nom) {
  int code = 1;
  QTimer::singleShot(0, [&] {
    auto tache = [](MesureServeurBench m, ServeurEssai& s, int& c) -> QCoro::Task<> {
      co_await m(s, c);
      QCoreApplication::quit();
    };
    lancerTache(tache(mesure, serveur, code), nom);
  });
  app.exec();
  serveur.arreter();
  return code;
}
