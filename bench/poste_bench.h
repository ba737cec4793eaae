#pragma once

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QTimer>
#include <cstdio>

#include "core/database_service.h"
#include "core/taches.h"
#include "mesure_bench.h"
#include "sync/auto_sync_service.h"

// Another device of the branch, run as a child process of a benchmark: its engine on its real timers in a
// data folder of its own; "PRET" once it runs, then "VU <iu> <epoch ms>" for each row `requete` (which
// selects `iu`) finds in its base.
inline int posteGuetteurBench(QCoreApplication& app, const QString& dossier, const QString& numero,
                              PreferencesBench preferences, const QString& requete) {
  qputenv("MERUVA_DONNEES", dossier.toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  for (const auto& [cle, valeur] : preferences)
    p.setString(QString::fromUtf8(cle), QString::fromUtf8(valeur));
  p.setString(QStringLiteral("id"), numero);
  baseMigreeBench();
  QHash<QString, bool> vus;
  QTimer guet;
  auto demarrer = [&]() -> QCoro::Task<> {
    co_await DatabaseService::instance().init();
    AutoSyncService::instance().brancherTick();
    AutoSyncService::instance().start();
    QObject::connect(&guet, &QTimer::timeout, &app, [&] {
      for (const Row& r : DatabaseService::instance().rawQuery(requete)) {
        const QString iu = r.value(QStringLiteral("iu")).toString();
        if (vus.contains(iu)) continue;
        vus.insert(iu, true);
        std::printf("VU %s %lld\n", qUtf8Printable(iu), QDateTime::currentMSecsSinceEpoch());
      }
    });
    guet.start(10);
    std::printf("PRET\n");
  };
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QTimer::singleShot(0, [&] { lancerTache(demarrer(), QStringLiteral("poste ") + numero); });
  return app.exec();
}
