#pragma once

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "support/fixtures.h"
#include "ui/theme.h"

// Saves the widget in both themes when MERUVA_CAPTURES names a folder.
inline void capturerSuccursales(const QString& nom, QWidget* w) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    pomper(30);
    w->grab().save(dossier + QStringLiteral("/succursales_") + nom +
                   (sombre ? QStringLiteral("_sombre") : QStringLiteral("_clair")) + QStringLiteral(".png"));
  }
  theme::appliquer(false);
}
