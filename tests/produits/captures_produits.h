#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include "support/fixtures.h"
#include "ui/theme.h"

// Saves the widget's window under MERUVA_CAPTURES as produits_<nom>_<clair|sombre>.png.
inline void capturerProduits(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  pomper(80);
  const QString suffixe = theme::estSombre() ? QStringLiteral("_sombre") : QStringLiteral("_clair");
  w->grab().save(
      QDir(dossier).filePath(QStringLiteral("produits_") + nom + suffixe + QStringLiteral(".png")));
}
