#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRgb>
#include <QString>
#include <array>

class EcrivainJson;

// A card template the firm composes, the same record on the pupil, worker and subscriber cards. Any value
// is kept: each user of a field clamps where it must.
struct CustomTemplate {
  QString id = QStringLiteral("tpl_0");
  QString name = QStringLiteral("Mon modèle");
  QString rectoBg;
  QString versoBg;
  QString font;
  double fontScale = 1.0;
  double qrScale = 1.0;
  double photoScale = 1.0;
  int paletteIndex = 0;
  bool lightText = false;
  bool showHeader = true;
  bool showBottomMatricule = false;
  double vTop = 0.0;
  double vRight = 0.0;
  double vBottom = 0.0;
  double vLeft = 0.0;
  double rectoNameScale = 1.0;
  double rectoInfoScale = 1.0;
  double versoNameScale = 1.0;
  double versoMatriculeScale = 1.0;
  double versoScanScale = 1.0;
  int nameCase = 0;

  // A new template: "tpl_" and the microseconds of the clock, the screen's palette.
  static CustomTemplate blank(int paletteIndex);
  CustomTemplate copy() const { return *this; }
  // The 22 members in the order above, reals written "1.0".
  void ecrire(EcrivainJson& w) const;
  QByteArray toJson() const;
  // Never fails: a missing or wrongly typed member gives its default.
  static CustomTemplate fromJson(const QJsonObject& objet);
  // A JSON number (integer or real) as a real, anything else the default.
  static double d(const QJsonValue& valeur, double defaut);

  bool operator==(const CustomTemplate&) const = default;
};

// The size factors of one preset style; 1.0 leaves a size as it is.
struct PresetTweak {
  double fs = 1.0;   // every text
  double qs = 1.0;   // verso QR code
  double ps = 1.0;   // recto photo
  double rns = 1.0;  // recto name
  double ris = 1.0;  // recto information lines
  double vns = 1.0;  // verso name
  double vms = 1.0;  // verso number line

  bool neutre() const {
    return fs == 1 && qs == 1 && ps == 1 && rns == 1 && ris == 1 && vns == 1 && vms == 1;
  }
  void ecrire(EcrivainJson& w) const;
  QByteArray toJson() const;
  static PresetTweak fromJson(const QJsonObject& objet);
  bool operator==(const PresetTweak&) const = default;
};

struct CardStyle {
  const char* name;  // UTF-8
  int headerAlign;   // 1 centres the header
  bool roundPhoto;
  int kind;  // the recto's arrangement; 2 and 6 are dark
  bool sombre() const { return kind == 2 || kind == 6; }
};

struct Palette {
  const char* name;  // UTF-8
  QRgb primary;
  QRgb accent;
  QRgb light;
  QRgb onPrimary;
};

namespace cartes {
inline constexpr int kNombreStyles = 10;
inline constexpr int kNombrePalettes = 6;
// The index clamped into the table.
const CardStyle& style(int index);
const Palette& palette(int index);
const std::array<CardStyle, kNombreStyles>& styles();
const std::array<Palette, kNombrePalettes>& palettes();
}  // namespace cartes
