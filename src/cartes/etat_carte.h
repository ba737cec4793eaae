#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "cartes/modeles_carte.h"
#include "cartes/profil_carte.h"

class PreferencesStore;

// The card design of a card screen: style, palette, the firm's templates, the chosen one and the size
// tweaks, read from the preference store when the screen opens and written after each change. Stored
// values that cannot be read give the defaults, without a message.
struct EtatCarte {
  const ProfilCarte* profil = &ProfilCarte::de(GenreCarte::eleve);
  int model = 0;
  int palette = 0;
  QList<CustomTemplate> templates;
  std::optional<QString> selectedCustomId;
  QList<QPair<int, PresetTweak>> tweaks;  // in the order they were stored
  bool showNaissance = true;
  bool showEntree = true;
  QString entreprise;
  QString mention;

  static EtatCarte charger(GenreCarte genre, const PreferencesStore& prefs);

  // The chosen template, or none.
  const CustomTemplate* customSel() const;
  // The chosen style's tweak in preset mode; neutral otherwise.
  PresetTweak activeTweak() const;
  std::optional<PresetTweak> tweak(int style) const;
  // Stores a style's tweak in its place, or drops it when neutral.
  void setTweak(int style, const PresetTweak& t);

  void saveChoice(PreferencesStore& prefs) const;
  void persistSelection(PreferencesStore& prefs) const;
  void saveTemplates(PreferencesStore& prefs) const;
  void savePresetTweaks(PreferencesStore& prefs) const;
  // Removes every template of that id (the selection too when it was that one), then saves both.
  void supprimerModele(const QString& id, PreferencesStore& prefs);
  void selectPreset(int style, PreferencesStore& prefs);
  void selectCustom(const QString& id, PreferencesStore& prefs);

  // The stored forms.
  QByteArray templatesJson() const;
  QByteArray tweaksJson() const;
  static QList<CustomTemplate> lireTemplates(const QString& texte);
  static QList<QPair<int, PresetTweak>> lireTweaks(const QString& texte);
};
