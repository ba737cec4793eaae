#pragma once

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/theme.h"

// Saves the widget in both themes when MERUVA_CAPTURES names a folder.
inline void capturerSuccursales(const QString& nom, QWidget* w) {
  capturerDeuxThemes(w, QStringLiteral("succursales_") + nom, 30);
}
