/*
 * Converts card templates and preset tweaks to JSON and back, numbers new templates, and holds the
 * tables of styles and palettes. Writing and reading are mirror images: a key spelled differently
 * in ecrire and fromJson raises no error, the value just comes back as its default. Both records
 * read their reals through CustomTemplate::d, so they follow one rule on types. The last id given
 * out is the only state that changes between calls; the two tables are constant and are looked up
 * with a clamped index.
 */
#include "cartes/modeles_carte.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/ecrivain_json.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"

namespace {
// Handed out by reference so that blank can both compare with the last id and replace it. It
// starts again at 0 with the process, and the clock then provides the first id.
qint64& dernierIdModele() {
  static qint64 dernier = 0;
  return dernier;
}

// Only a JSON true counts: 1 or "true" gives false.
bool vraiJson(const QJsonValue& v) { return v.isBool() && v.toBool(); }

// Truncated as before; past the int range the cast is undefined, so such a value keeps the default.
int entierJson(const QJsonValue& v) {
  // A number held in a string, such as "3", is not converted and gives 0.
  const std::optional<double> x = v.isDouble() ? lecteurNombre::nombreNatif(v.toVariant()) : std::nullopt;
  // The bounds lie one beyond the int range because the fraction is dropped afterwards:
  // 2147483647.9 passes and becomes 2147483647, while 2147483648.0 gives 0.
  if (!x || !std::isfinite(*x) || *x <= double(INT_MIN) - 1.0 || *x >= double(INT_MAX) + 1.0) return 0;
  return int(*x);
}

}  // namespace

CustomTemplate CustomTemplate::blank(int paletteIndex) {
  // Microseconds of the clock, kept unique on the device when two templates come in the same tick.
  qint64 us = horloge::epochMs() * 1000;
  qint64& dernier = dernierIdModele();
  // The clock counts in milliseconds, so two calls in the same one get equal values: 5000 twice
  // becomes 5000, then 5001. The same test keeps ids rising when the clock is set back.
  if (us <= dernier) us = dernier + 1;
  dernier = us;
  CustomTemplate t;
  t.id = QStringLiteral("tpl_") + QString::number(us);
  // Stored unclamped; cartes::palette clamps it when the colours are looked up.
  t.paletteIndex = paletteIndex;
  return t;
}

// Writes into the caller's writer, so the record can also stand inside a larger JSON text; toJson
// is the standalone form.
void CustomTemplate::ecrire(EcrivainJson& w) const {
  w.debutObjet();
  w.cle(u"id").chaine(id);
  w.cle(u"name").chaine(name);
  w.cle(u"rectoBg").chaine(rectoBg);
  w.cle(u"versoBg").chaine(versoBg);
  w.cle(u"font").chaine(font);
  w.cle(u"fontScale").reel(fontScale);
  w.cle(u"qrScale").reel(qrScale);
  w.cle(u"photoScale").reel(photoScale);
  w.cle(u"paletteIndex").entier(paletteIndex);
  w.cle(u"lightText").booleen(lightText);
  w.cle(u"showHeader").booleen(showHeader);
  w.cle(u"showBottomMatricule").booleen(showBottomMatricule);
  w.cle(u"vTop").reel(vTop);
  w.cle(u"vRight").reel(vRight);
  w.cle(u"vBottom").reel(vBottom);
  w.cle(u"vLeft").reel(vLeft);
  w.cle(u"rectoNameScale").reel(rectoNameScale);
  w.cle(u"rectoInfoScale").reel(rectoInfoScale);
  w.cle(u"versoNameScale").reel(versoNameScale);
  w.cle(u"versoMatriculeScale").reel(versoMatriculeScale);
  w.cle(u"versoScanScale").reel(versoScanScale);
  w.cle(u"nameCase").entier(nameCase);
  w.finObjet();
}

QByteArray CustomTemplate::toJson() const {
  EcrivainJson w;
  ecrire(w);
  return w.texte();
}

// Checks the type but not the range: a negative or huge factor passes through unchanged.
double CustomTemplate::d(const QJsonValue& valeur, double defaut) {
  return valeur.isDouble() ? valeur.toDouble() : defaut;
}

CustomTemplate CustomTemplate::fromJson(const QJsonObject& o) {
  CustomTemplate t;
  // The id and name fall back to the values t was built with, "tpl_0" and "Mon modèle"; the other
  // texts fall back to empty.
  t.id = serveur::texteOu(o.value(u"id"), t.id);
  t.name = serveur::texteOu(o.value(u"name"), t.name);
  t.rectoBg = serveur::texteOu(o.value(u"rectoBg"), {});
  t.versoBg = serveur::texteOu(o.value(u"versoBg"), {});
  t.font = serveur::texteOu(o.value(u"font"), {});
  t.fontScale = d(o.value(u"fontScale"), 1.0);
  t.qrScale = d(o.value(u"qrScale"), 1.0);
  t.photoScale = d(o.value(u"photoScale"), 1.0);
  t.paletteIndex = entierJson(o.value(u"paletteIndex"));
  t.lightText = vraiJson(o.value(u"lightText"));
  const QJsonValue entete = o.value(u"showHeader");
  // The one flag that defaults to true, so a missing or null member must be told apart from false.
  // A value of another type, such as 1, gives false.
  t.showHeader = entete.isUndefined() || entete.isNull() || vraiJson(entete);
  t.showBottomMatricule = vraiJson(o.value(u"showBottomMatricule"));
  t.vTop = d(o.value(u"vTop"), 0.0);
  t.vRight = d(o.value(u"vRight"), 0.0);
  t.vBottom = d(o.value(u"vBottom"), 0.0);
  t.vLeft = d(o.value(u"vLeft"), 0.0);
  t.rectoNameScale = d(o.value(u"rectoNameScale"), 1.0);
  t.rectoInfoScale = d(o.value(u"rectoInfoScale"), 1.0);
  t.versoNameScale = d(o.value(u"versoNameScale"), 1.0);
  t.versoMatriculeScale = d(o.value(u"versoMatriculeScale"), 1.0);
  t.versoScanScale = d(o.value(u"versoScanScale"), 1.0);
  t.nameCase = entierJson(o.value(u"nameCase"));
  return t;
}

void PresetTweak::ecrire(EcrivainJson& w) const {
  w.debutObjet();
  w.cle(u"fs").reel(fs);
  w.cle(u"qs").reel(qs);
  w.cle(u"ps").reel(ps);
  w.cle(u"rns").reel(rns);
  w.cle(u"ris").reel(ris);
  w.cle(u"vns").reel(vns);
  w.cle(u"vms").reel(vms);
  w.finObjet();
}

QByteArray PresetTweak::toJson() const {
  EcrivainJson w;
  ecrire(w);
  return w.texte();
}

// An empty object gives a tweak whose factors are all 1.0, for which neutre() is true.
PresetTweak PresetTweak::fromJson(const QJsonObject& o) {
  PresetTweak t;
  t.fs = CustomTemplate::d(o.value(u"fs"), 1.0);
  t.qs = CustomTemplate::d(o.value(u"qs"), 1.0);
  t.ps = CustomTemplate::d(o.value(u"ps"), 1.0);
  t.rns = CustomTemplate::d(o.value(u"rns"), 1.0);
  t.ris = CustomTemplate::d(o.value(u"ris"), 1.0);
  t.vns = CustomTemplate::d(o.value(u"vns"), 1.0);
  t.vms = CustomTemplate::d(o.value(u"vms"), 1.0);
  return t;
}

namespace cartes {
// Built on the first call and kept until the program ends, so references given by style() stay
// valid. Callers choose a style by its row, so a new one belongs at the end, with kNombreStyles
// raised to match.
const std::array<CardStyle, kNombreStyles>& styles() {
  static const std::array<CardStyle, kNombreStyles> table{{{"Classique", 0, false, 0},
                                                           {"Latéral", 0, true, 1},
                                                           {"Dégradé", 1, true, 2},
                                                           {"Bandeaux", 1, false, 3},
                                                           {"Épuré", 0, false, 4},
                                                           {"Latéral D.", 0, true, 5},
                                                           {"Premium", 1, true, 6},
                                                           {"Bas dégradé", 0, false, 7},
                                                           {"Cadre doux", 1, false, 8},
                                                           {"Filets", 0, true, 9}}};
  return table;
}

// Colours are written 0xAARRGGBB, all opaque here. Templates save the row number as paletteIndex,
// so changing the order of rows would recolour saved templates.
const std::array<Palette, kNombrePalettes>& palettes() {
  static const std::array<Palette, kNombrePalettes> table{{
      {"Bleu nuit", 0xFF002060, 0xFFFFC107, 0xFFEAF0FB, 0xFFFFFFFF},
      {"Émeraude", 0xFF0B6E4F, 0xFF8BD3B0, 0xFFE6F4EE, 0xFFFFFFFF},
      {"Bordeaux", 0xFF7B1E2B, 0xFFD9A441, 0xFFF7E9E9, 0xFFFFFFFF},
      {"Indigo", 0xFF3F3D9C, 0xFF9C97F0, 0xFFECEBFB, 0xFFFFFFFF},
      {"Ardoise", 0xFF22252B, 0xFF00B8A9, 0xFFEDEEF0, 0xFFFFFFFF},
      {"Océan", 0xFF0277BD, 0xFF7FD3FF, 0xFFE3F4FD, 0xFFFFFFFF},
  }};
  return table;
}

// An index of -1 gives the first style and 12 the last, row 9.
const CardStyle& style(int index) { return styles()[size_t(std::clamp(index, 0, kNombreStyles - 1))]; }
const Palette& palette(int index) { return palettes()[size_t(std::clamp(index, 0, kNombrePalettes - 1))]; }
}  // namespace cartes
