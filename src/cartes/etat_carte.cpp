/*
 * Holds what a card screen remembers for one kind of card and moves it to and from the
 * preferences. charger picks the kind's profile, whose keys the later saves use, and reads every
 * value defensively. A custom template, when selected, takes precedence over the preset style and
 * its tweak. Setters such as setTweak change memory alone, while selectPreset, selectCustom and
 * supprimerModele also write.
 */
#include "cartes/etat_carte.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/ecrivain_json.h"
#include "core/json_brut.h"
#include "core/preferences_store.h"

namespace {
// A missing value reads as 0. Clamping happens in 64 bits before the cast: with 4294967297 stored,
// casting first would give 1, whereas this gives max.
int entierBorneCarte(const PreferencesStore& prefs, const char* cle, int max) {
  return int(std::clamp<qint64>(prefs.getInt(QString::fromLatin1(cle)).value_or(0), 0, max));
}
}  // namespace

EtatCarte EtatCarte::charger(GenreCarte genre, const PreferencesStore& prefs) {
  EtatCarte e;
  e.profil = &ProfilCarte::de(genre);
  e.entreprise = prefs.texte(QStringLiteral("entreprise"));
  e.mention = prefs.texte(QString::fromLatin1(e.profil->cleMention));
  e.model = entierBorneCarte(prefs, e.profil->cleModele, cartes::kNombreStyles - 1);
  e.palette = entierBorneCarte(prefs, e.profil->clePalette, cartes::kNombrePalettes - 1);
  // For the other kinds the two flags keep their defaults; saveChoice applies the same test and so
  // doesn't write them.
  if (e.profil->datesCommutables) {
    e.showNaissance = prefs.getBool(QStringLiteral("service_card_show_naissance")).value_or(true);
    e.showEntree = prefs.getBool(QStringLiteral("service_card_show_entree")).value_or(true);
  }
  e.templates = lireTemplates(prefs.texte(QString::fromLatin1(e.profil->cleModeles)));
  const QString choisi = prefs.texte(QString::fromLatin1(e.profil->cleSelection));
  // Needs the templates loaded above. An id that matches none is dropped, so the screen falls back
  // to the preset style.
  if (!choisi.isEmpty() && std::any_of(e.templates.begin(), e.templates.end(),
                                       [&](const CustomTemplate& t) { return t.id == choisi; }))
    e.selectedCustomId = choisi;
  e.tweaks = lireTweaks(prefs.texte(QString::fromLatin1(e.profil->cleReglages)));
  return e;
}

// Text that is empty or no JSON array gives an empty list; an element that is no object is skipped
// without losing its neighbours.
QList<CustomTemplate> EtatCarte::lireTemplates(const QString& texte) {
  QList<CustomTemplate> liste;
  if (texte.isEmpty()) return liste;
  const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8());
  if (!doc.isArray()) return liste;
  for (const QJsonValue& v : doc.array())
    if (v.isObject()) liste.append(CustomTemplate::fromJson(v.toObject()));
  return liste;
}

QList<QPair<int, PresetTweak>> EtatCarte::lireTweaks(const QString& texte) {
  QList<QPair<int, PresetTweak>> liste;
  if (texte.isEmpty()) return liste;
  const QByteArray utf8 = texte.toUtf8();
  // A text that is no JSON object reads as none; the members then come in their stored order.
  if (!QJsonDocument::fromJson(utf8).isObject()) return liste;
  for (const auto& [nom, brut] : jsonBrut::membres(utf8)) {
    bool ok = false;
    const int style = nom.toInt(&ok, 10);
    // Members whose name is no decimal integer are skipped: "3" is style 3, "abc" is ignored.
    if (!ok) continue;
    // QJsonDocument takes an array or object at the top level, so the raw value is wrapped: 5
    // becomes [5], parses, and is then rejected as no object.
    const QJsonValue v = QJsonDocument::fromJson("[" + brut + "]").array().at(0);
    if (!v.isObject()) continue;
    const PresetTweak t = PresetTweak::fromJson(v.toObject());
    // Keeps one entry per style. For keys 2, 5, 2 the last value wins but stays in the first one's
    // place, giving 2 then 5.
    auto it = std::find_if(liste.begin(), liste.end(), [&](const auto& p) { return p.first == style; });
    if (it != liste.end())
      it->second = t;
    else
      liste.append({style, t});
  }
  return liste;
}

// The pointer leads into templates, so it is valid until that list changes. Null when nothing is
// selected or the id is no longer listed.
const CustomTemplate* EtatCarte::customSel() const {
  if (!selectedCustomId) return nullptr;
  for (const CustomTemplate& t : templates)
    if (t.id == *selectedCustomId) return &t;
  return nullptr;
}

std::optional<PresetTweak> EtatCarte::tweak(int style) const {
  for (const auto& [s, t] : tweaks)
    if (s == style) return t;
  return std::nullopt;
}

// A custom template hides the preset's tweak without deleting it; it applies again once a preset
// is selected.
PresetTweak EtatCarte::activeTweak() const {
  if (selectedCustomId) return {};
  return tweak(model).value_or(PresetTweak{});
}

// A neutral tweak is expressed by having no entry, so it erases the existing one or does nothing.
void EtatCarte::setTweak(int style, const PresetTweak& t) {
  auto it = std::find_if(tweaks.begin(), tweaks.end(), [&](const auto& p) { return p.first == style; });
  if (t.neutre()) {
    if (it != tweaks.end()) tweaks.erase(it);
  } else if (it != tweaks.end()) {
    it->second = t;
  } else {
    tweaks.append({style, t});
  }
}

QByteArray EtatCarte::templatesJson() const {
  EcrivainJson w;
  w.debutTableau();
  for (const CustomTemplate& t : templates) t.ecrire(w);
  w.finTableau();
  return w.texte();
}

QByteArray EtatCarte::tweaksJson() const {
  EcrivainJson w;
  w.debutObjet();
  for (const auto& [style, t] : tweaks) {
    // Needed although setTweak stores no neutral entry: lireTweaks can load one from older text,
    // and this drops it at the next save.
    if (t.neutre()) continue;
    w.cle(QString::number(style));
    t.ecrire(w);
  }
  w.finObjet();
  return w.texte();
}

void EtatCarte::saveChoice(PreferencesStore& prefs) const {
  prefs.ecrireEnLot([&] {
    prefs.setInt(QString::fromLatin1(profil->cleModele), model);
    prefs.setInt(QString::fromLatin1(profil->clePalette), palette);
    if (profil->datesCommutables) {
      prefs.setBool(QStringLiteral("service_card_show_naissance"), showNaissance);
      prefs.setBool(QStringLiteral("service_card_show_entree"), showEntree);
    }
  });
}

void EtatCarte::persistSelection(PreferencesStore& prefs) const {
  // No selection is written as an empty string, which charger reads back as none.
  prefs.setString(QString::fromLatin1(profil->cleSelection), selectedCustomId.value_or(QString()));
}

void EtatCarte::saveTemplates(PreferencesStore& prefs) const {
  prefs.setString(QString::fromLatin1(profil->cleModeles), QString::fromUtf8(templatesJson()));
}

void EtatCarte::savePresetTweaks(PreferencesStore& prefs) const {
  prefs.setString(QString::fromLatin1(profil->cleReglages), QString::fromUtf8(tweaksJson()));
}

void EtatCarte::supprimerModele(const QString& id, PreferencesStore& prefs) {
  templates.removeIf([&](const CustomTemplate& t) { return t.id == id; });
  // An unset selection equals no id, so deleting another template leaves the choice alone.
  if (selectedCustomId == id) selectedCustomId.reset();
  saveTemplates(prefs);
  persistSelection(prefs);
}

void EtatCarte::selectPreset(int style, PreferencesStore& prefs) {
  // An out-of-range style is brought to the nearest valid one, -1 to 0, so model stays usable as a
  // style index.
  model = std::clamp(style, 0, cartes::kNombreStyles - 1);
  selectedCustomId.reset();
  saveChoice(prefs);
  persistSelection(prefs);
}

// model is left as it is and returns to use when the selection ends. The id should belong to a
// listed template: for another, customSel gives null.
void EtatCarte::selectCustom(const QString& id, PreferencesStore& prefs) {
  selectedCustomId = id;
  persistSelection(prefs);
}
