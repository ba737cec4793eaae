#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <optional>

// What the platform says about the device's position. This machine has no location hardware:
// the default source reads MERUVA_POSITION ("latitude,longitude") and reports the service as off
// without it.
struct LecturePosition {
  enum class Permission { Accordee, Refusee, RefuseeDefinitivement };
  bool serviceActif = false;
  Permission permission = Permission::Accordee;
  Permission permissionApresDemande = Permission::Accordee;
  std::optional<double> latitude;
  std::optional<double> longitude;
  QString erreur;  // a failed reading
};

// Reads the device position and reports it to the account server, which answers with the place it
// found (country, city...). One instance; last reading kept in memory and in the preferences.
class LocationService {
 public:
  static LocationService& instance();
  static const QString kChemin;  // "/meruva/mob/api_geolocation.php"
  static constexpr int kDelaiRequeteMs = 18000;

  using Source = std::function<LecturePosition()>;
  void setSource(Source source);  // tests; empty restores the default
  static LecturePosition sourceParDefaut();

  bool isLocationServiceEnabled() const;
  LecturePosition::Permission checkPermission() const;
  LecturePosition::Permission requestPermission() const;

  QCoro::Task<bool> getCurrentLocation();
  QCoro::Task<bool> pushLocationToServer(bool capture = false);

  std::optional<double> latitude() const { return _latitude; }
  std::optional<double> longitude() const { return _longitude; }
  void oublier();  // tests

  // Decimal text of a coordinate, empty when absent.
  static QString texteCoordonnee(std::optional<double> v);

 private:
  LocationService() = default;
  LecturePosition lire() const;
  Source _source;
  std::optional<double> _latitude;
  std::optional<double> _longitude;
};
