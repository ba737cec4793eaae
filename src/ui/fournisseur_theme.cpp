/*
 * Holds the dark mode flag, applies the theme and announces each change. Construction applies the
 * light theme at once and reads the stored choice from the event loop; that read and the toggle
 * both go through one setter.
 */
#include "ui/fournisseur_theme.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include "core/erreur.h"
#include "core/preferences_service.h"
#include "core/preferences_store.h"
#include "ui/theme.h"

namespace {
// The QPointer turns null when the object is destroyed, so instance() never returns a dangling
// pointer.
QPointer<FournisseurTheme>& themeProviderCourant() {
  static QPointer<FournisseurTheme> t;
  return t;
}
}  // namespace

FournisseurTheme::FournisseurTheme(QObject* parent) : QObject(parent) {
  themeProviderCourant() = this;
  theme::appliquer(false);
  QTimer::singleShot(0, this, &FournisseurTheme::lireModeEnregistre);
}

FournisseurTheme::~FournisseurTheme() = default;

FournisseurTheme* FournisseurTheme::instance() { return themeProviderCourant(); }

void FournisseurTheme::lireModeEnregistre() {
  try {
    const bool sombre =
        PreferencesService::instance().prefs().getBool(QStringLiteral("isDarkMode")).value_or(false);
    if (sombre != _sombre) definir(sombre);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ Thème : préférence isDarkMode illisible (") +
                                texteErreur(e) + QStringLiteral(")");
  }
}

void FournisseurTheme::basculerTheme() {
  const bool sombre = !_sombre;
  try {
    // A failed save is only logged: the mode still changes, but the choice isn't stored.
    PreferencesService::instance().prefs().setBool(QStringLiteral("isDarkMode"), sombre);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ Thème : préférence isDarkMode non enregistrée (") +
                                texteErreur(e) + QStringLiteral(")");
  }
  definir(sombre);
}

void FournisseurTheme::definir(bool sombre) {
  // Emitted before the flag and the palette change, so a directly connected slot still sees the
  // old mode.
  Q_EMIT modeVaChanger(sombre);
  _sombre = sombre;
  theme::appliquer(sombre);
  Q_EMIT modeChange(sombre);
}
