#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One published build of the application, as the update endpoint or the manifest describe it.
struct VersionDistante {
  QString version;
  qint64 build = 0;
  QString url;
  std::optional<QString> sha256;  // 64 lower-case hexadecimal digits, else none
  qint64 taille = 0;              // bytes; 0 or less: no size published
  QString notes;
  bool obligatoire = false;
  qint64 build_min = 0;
  QString date;
  QString canal = QStringLiteral("stable");

  static VersionDistante fromJson(const QJsonObject& o);
  static bool _bool(const QJsonValue& v);
  // "30 Mo", "5.5 Mo"; empty without a size.
  QString tailleLisible() const;
  bool utilisable() const { return build >= 1 && !url.isEmpty(); }
};

enum class MajPhase { proposition, telechargement, verification, pret, info };

// What the floating update banner shows.
struct MajBandeau {
  MajPhase phase = MajPhase::info;
  std::optional<VersionDistante> distante;
  bool obligatoire = false;
  QString message;
  std::optional<double> progression;  // none: indeterminate
  bool play = false;
};

enum class EtatMaj { aJour, disponible, injoignable };
