/*
 * Loads the label settings from the preferences, keeps them as the panel edits them, and turns
 * them into the millimetre values the PDF is built from. ReglagesEtiquette holds the size, margins
 * and copies, while TexteEtiquette handles the lines under the code. ReglagesEtiquette::lire
 * leaves lignes empty; TexteEtiquette::tous builds them, and they must be set before miseEnPage or
 * enregistrer is to carry them. A non-empty prefix gives a second set of keys.
 */
#include "etiquettes/reglages_etiquette.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/chemins.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"

namespace reglagesEtiquette {
namespace {
// The typed number, comma or point; nothing when it is no number.
std::optional<double> lireNombre(const QString& t) { return lecteurNombre::lire(t); }

// The prefix "brx_", the line "nom" and the suffix "taille" give "brx_etq_nom_taille". Reading and
// writing both go through here, so a change of pattern loses the stored settings.
QString cle(const QString& prefixe, const QString& cle, const char* suffixe) {
  return prefixe + QStringLiteral("etq_") + cle + QLatin1Char('_') + QString::fromLatin1(suffixe);
}

// Tests whether a value is present, not what it is: a stored 0 or false under the prefix still
// wins over the plain key.
template <typename T>
std::optional<T> lire(const PreferencesStore& p, const QString& prefixe, const QString& cle,
                      std::optional<T> (PreferencesStore::*get)(const QString&) const) {
  if (!prefixe.isEmpty())
    if (auto v = (p.*get)(prefixe + cle)) return v;
  return (p.*get)(cle);
}
}  // namespace
}  // namespace reglagesEtiquette

// Starts from the defaults, adapts them to the prefix, then lets stored values override both. Line
// settings are read under their own prefix alone, with no fallback to the plain keys. The
// adjustments below address the lines by position, so the order of this list matters.
QList<TexteEtiquette> TexteEtiquette::tous(const PreferencesStore& p, const QString& barcode,
                                           const QString& entreprise, const QString& nom, const QString& prix,
                                           const QString& prefixe) {
  QList<TexteEtiquette> l{
      {QStringLiteral("code"), QStringLiteral("Code-barres (chiffres)"), barcode, 1, true, 10, 0xFF000000,
       true},
      {QStringLiteral("nom"), QStringLiteral("Nom du produit"), nom, 2, true, 9, 0xFF000000, false},
      {QStringLiteral("prix"), QStringLiteral("Prix de vente"), prix, 1, !prix.isEmpty(), 11, 0xFF000000,
       true},
      {QStringLiteral("entreprise"), QStringLiteral("Nom de l'entreprise"), entreprise, 1, false, 8,
       0xFF616161, false}};
  if (!prefixe.isEmpty()) {
    // The label tool prints in black and shows the firm only when it has one.
    l[0].libelle = QStringLiteral("Code (chiffres sous le code)");
    l[2].libelle = QStringLiteral("Prix");
    l[3].visible = !entreprise.trimmed().isEmpty();
    l[3].couleur = 0xFF000000;
  }
  for (TexteEtiquette& t : l) {
    t.visible = p.getBool(reglagesEtiquette::cle(prefixe, t.cle, "visible")).value_or(t.visible);
    t.taille = p.getDouble(reglagesEtiquette::cle(prefixe, t.cle, "taille")).value_or(t.taille);
    // With a prefix no colour is read or saved, which keeps those lines black.
    if (prefixe.isEmpty())
      t.couleur = quint32(p.getInt(reglagesEtiquette::cle(prefixe, t.cle, "couleur")).value_or(t.couleur));
    t.gras = p.getBool(reglagesEtiquette::cle(prefixe, t.cle, "gras")).value_or(t.gras);
  }
  return l;
}

void TexteEtiquette::enregistrer(PreferencesStore& p, const QList<TexteEtiquette>& lignes, double partCode,
                                 double marge, const QString& prefixe) {
  p.ecrireEnLot([&] {
    for (const TexteEtiquette& t : lignes) {
      p.setBool(reglagesEtiquette::cle(prefixe, t.cle, "visible"), t.visible);
      p.setDouble(reglagesEtiquette::cle(prefixe, t.cle, "taille"), t.taille);
      // Opaque colours exceed a signed 32-bit integer (0xFF000000 is 4278190080), hence the 64-bit
      // value.
      if (prefixe.isEmpty()) p.setInt(reglagesEtiquette::cle(prefixe, t.cle, "couleur"), qint64(t.couleur));
      p.setBool(reglagesEtiquette::cle(prefixe, t.cle, "gras"), t.gras);
    }
    p.setDouble(prefixe + QStringLiteral("etiquette_marge_mm"), marge);
    p.setDouble(prefixe + QStringLiteral("etiquette_codebarres"), partCode);
  });
}

// The barcode's height and the drawing both rely on this same filter, so a visible line holding
// only spaces neither takes room nor lowers the code's cap.
QList<TexteEtiquette> TexteEtiquette::imprimees(const QList<TexteEtiquette>& lignes) {
  QList<TexteEtiquette> r;
  for (const TexteEtiquette& t : lignes)
    if (t.visible && !t.texte.trimmed().isEmpty()) r.append(t);
  return r;
}

// ReglagesEtiquette::format is an index into this list, and its default 0 matches the default
// fields "70" and "50"; keep that size first.
const QList<FormatEtiquette>& ReglagesEtiquette::formats() {
  static const QList<FormatEtiquette> f{
      {"70 × 50 mm", 70, 50}, {"50 × 30 mm", 50, 30}, {"40 × 30 mm", 40, 30}, {"40 × 50 mm", 40, 50}};
  return f;
}

// The leading FF is the alpha byte, which the PDF honours: without it a text would be transparent.
const QList<quint32>& ReglagesEtiquette::couleurs() {
  static const QList<quint32> c{0xFF000000, 0xFF616161, 0xFFC62828, 0xFF1565C0, 0xFF2E7D32, 0xFFEF6C00};
  return c;
}

const QList<double>& ReglagesEtiquette::marges() {
  static const QList<double> m{0, 0.5, 1, 1.5, 2, 3};
  return m;
}

// A printer size of 50 x 30 selects position 1; 60 x 40 matches no format, so format becomes -1
// and the fields hold "60" and "40". Without a size the 70 x 50 defaults stay.
ReglagesEtiquette ReglagesEtiquette::lire(const PreferencesStore& p,
                                          const std::optional<std::pair<double, double>>& taille,
                                          const QString& prefixe) {
  ReglagesEtiquette r;
  r.prefixe = prefixe;
  const auto nombre = [&](const char* cle, double defaut) {
    return reglagesEtiquette::lire(p, prefixe, QString::fromLatin1(cle), &PreferencesStore::getDouble)
        .value_or(defaut);
  };
  if (taille) {
    const auto& f = formats();
    const auto it = std::find_if(f.begin(), f.end(), [&](const FormatEtiquette& x) {
      return x.w == taille->first && x.h == taille->second;
    });
    r.format = it == f.end() ? -1 : int(it - f.begin());
    // Typed fields of the panel: the plain writing their reader takes back.
    r.largeur = QString::number(taille->first, 'f', 0);
    r.hauteur = QString::number(taille->second, 'f', 0);
  }
  r.marge = nombre("etiquette_marge_mm", 0.5);
  r.margeHaut = nombre("etiquette_marge_haut_mm", 0.5);
  r.centrer = reglagesEtiquette::lire(p, prefixe, QStringLiteral("etiquette_centrer_vertical"),
                                      &PreferencesStore::getBool)
                  .value_or(false);
  const double utile = nombre("etiquette_largeur_utile_mm", 0);
  // A stored 0 stands for the full width and leaves the field empty, which curUtile reads back as
  // the label's width.
  r.utile = utile > 0 ? QString::number(utile, 'f', 1) : QString();
  r.partCode = nombre("etiquette_codebarres", 0.55);
  return r;
}

// With -1 the two fields keep their text, so a custom size starts from the last one chosen.
void ReglagesEtiquette::choisirFormat(int position) {
  format = position;
  if (position >= 0 && position < formats().size()) {
    largeur = QString::number(formats()[position].w);
    hauteur = QString::number(formats()[position].h);
  }
}

// A listed format wins over the typed field, which counts only for a custom size; unreadable text
// gives 70.
double ReglagesEtiquette::curW() const {
  if (format >= 0 && format < formats().size()) return formats()[format].w;
  return reglagesEtiquette::lireNombre(largeur).value_or(70);
}

double ReglagesEtiquette::curH() const {
  if (format >= 0 && format < formats().size()) return formats()[format].h;
  return reglagesEtiquette::lireNombre(hauteur).value_or(50);
}

// On a 70 mm label, "35" gives 35, "90" gives 70 and "5" gives 8. Empty, unreadable, zero or
// negative input gives the full width.
double ReglagesEtiquette::curUtile() const {
  const auto u = reglagesEtiquette::lireNombre(utile);
  if (u && *u > 0) return etiquette::borner(*u, 8, curW());
  return curW();
}

// "0", "2.5" and a number too large for an int all give 1, while "500" gives 200.
int ReglagesEtiquette::nombreCopies() const {
  bool ok = false;
  const int n = copies.trimmed().toInt(&ok);
  return std::clamp(ok ? n : 1, 1, 200);
}

void ReglagesEtiquette::enregistrer(PreferencesStore& p) const {
  const double u = curUtile();
  TexteEtiquette::enregistrer(p, lignes, partCode, marge, prefixe);
  p.ecrireEnLot([&] {
    // Full width is saved as 0 rather than as its value: 70 saved from a 70 mm label would
    // otherwise limit a later 100 mm one.
    p.setDouble(prefixe + QStringLiteral("etiquette_largeur_utile_mm"), u < curW() ? u : 0);
    p.setDouble(prefixe + QStringLiteral("etiquette_marge_haut_mm"), margeHaut);
    p.setBool(prefixe + QStringLiteral("etiquette_centrer_vertical"), centrer);
    if (!prefixe.isEmpty()) p.setBool(prefixe + QStringLiteral("etq_qr"), qr);
  });
}

MiseEnPageEtiquette ReglagesEtiquette::miseEnPage(const QString& barcode) const {
  // These values follow the field order of MiseEnPageEtiquette. Several neighbours are doubles, so
  // a swap would still compile.
  MiseEnPageEtiquette m{centrer, lignes,     barcode, nombreCopies(), partCode,
                        curH(),  curUtile(), marge,   margeHaut,      curW()};
  m.qr = qr;
  return m;
}

namespace etiquette {

// The product's currency comes first, then the firm's, then "FC". An unreadable price counts as 0
// and gives an empty text, which TexteEtiquette::tous hides by default.
QString prixAffiche(const QString& pv, const QString& devise, const QString& deviseFirme) {
  const double prix = lecteurNombre::valeur(pv).value_or(0);
  if (!(prix > 0)) return {};
  QString d = devise.trimmed();
  if (d.isEmpty()) d = deviseFirme.trimmed();
  if (d.isEmpty()) d = QStringLiteral("FC");
  return montants::formatMontantDocument(prix, d);
}

// std::clamp is undefined when its low bound exceeds the high one. A 3 mm wide label asks for the
// bounds 4 and 3, which become 3 to 4.
double borner(double v, double a, double b) { return std::clamp(v, std::min(a, b), std::max(a, b)); }

// Path separators, reserved characters and control characters each become one underscore: "A/B:1"
// gives "etiquette_A_B_1" before the call to nomFichierSur.
QString prefixeFichier(const QString& barcode) {
  QString code = barcode;
  for (QChar& c : code)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*') ||
        c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
        c == QLatin1Char('|') || c.unicode() < 32)
      c = QLatin1Char('_');
  return chemins::nomFichierSur(QStringLiteral("etiquette_") + code);
}

}  // namespace etiquette
