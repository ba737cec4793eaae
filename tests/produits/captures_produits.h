#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/theme.h"

// Saves the widget's window under MERUVA_CAPTURES as produits_<nom>_<clair|sombre>.png.
inline void capturerProduits(QWidget* w, const QString& nom) {
  capturerWidget(w, QStringLiteral("produits_") + nom);
}
