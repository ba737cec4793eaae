#include "auth/position_service.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

const QString LocationService::kChemin = QStringLiteral("/meruva/mob/api_geolocation.php");

namespace {
// Kept out of the coroutines: GCC 12 chokes on string literals in braced lists there.
ChampsFormulaire champsPosition(const QString& idm, const QString& email, const QString& lat,
                                const QString& lon, const QString& dateMaj) {
  return {{QStringLiteral("action"), QStringLiteral("update_location")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("email"), email},
          {QStringLiteral("latitude"), lat},
          {QStringLiteral("longitude"), lon},
          {QStringLiteral("table"), QStringLiteral("utilisateurs")},
          {QStringLiteral("date_maj"), dateMaj}};
}

void enregistrerLieuPosition(const QJsonObject& j, const QString& lat, const QString& lon,
                             const QString& dateMaj) {
  auto& prefs = PreferencesStore::instance();
  for (const char* cle : {"pays", "ville", "etat", "commune", "quartier", "avenue"})
    prefs.setString(QString::fromLatin1(cle), serveur::texte(j.value(QLatin1String(cle))));
  auto ouSinon = [&j](const QString& cle, const QString& defaut) {
    return j.contains(cle) && !j.value(cle).isNull() ? serveur::texte(j.value(cle)) : defaut;
  };
  prefs.setString(QStringLiteral("date_derniere_localisation"),
                  ouSinon(QStringLiteral("date_derniere_localisation"), dateMaj));
  prefs.setString(QStringLiteral("latitude"), ouSinon(QStringLiteral("latitude"), lat));
  prefs.setString(QStringLiteral("longitude"), ouSinon(QStringLiteral("longitude"), lon));
}
}  // namespace

LocationService& LocationService::instance() {
  static LocationService service;
  return service;
}

void LocationService::setSource(Source source) { _source = std::move(source); }

LecturePosition LocationService::sourceParDefaut() {
  LecturePosition l;
  const QStringList morceaux = qEnvironmentVariable("MERUVA_POSITION").split(QLatin1Char(','));
  if (morceaux.size() != 2) return l;
  bool okLat = false, okLon = false;
  const double lat = morceaux[0].trimmed().toDouble(&okLat);
  const double lon = morceaux[1].trimmed().toDouble(&okLon);
  if (!okLat || !okLon) return l;
  l.serviceActif = true;
  l.latitude = lat;
  l.longitude = lon;
  return l;
}

LecturePosition LocationService::lire() const { return _source ? _source() : sourceParDefaut(); }

bool LocationService::isLocationServiceEnabled() const { return lire().serviceActif; }
LecturePosition::Permission LocationService::checkPermission() const { return lire().permission; }
LecturePosition::Permission LocationService::requestPermission() const {
  return lire().permissionApresDemande;
}

void LocationService::oublier() {
  _latitude.reset();
  _longitude.reset();
}

QString LocationService::texteCoordonnee(std::optional<double> v) {
  return v ? QString::number(*v, 'g', 15) : QString();
}

QCoro::Task<bool> LocationService::getCurrentLocation() {
  using P = LecturePosition::Permission;
  const LecturePosition l = lire();
  if (!l.serviceActif) {
    qInfo().noquote() << QStringLiteral("Localisation désactivée.");
    co_return false;
  }
  if (l.permission == P::RefuseeDefinitivement) {
    qInfo().noquote() << QStringLiteral("Permission refusée définitivement.");
    co_return false;
  }
  if (l.permission == P::Refusee) {
    if (l.permissionApresDemande == P::Refusee) {
      qInfo().noquote() << QStringLiteral("Permission refusée.");
      co_return false;
    }
    if (l.permissionApresDemande == P::RefuseeDefinitivement) {
      qInfo().noquote() << QStringLiteral("Permission refusée définitivement.");
      co_return false;
    }
  }
  if (!l.erreur.isEmpty() || !l.latitude || !l.longitude) {
    qInfo().noquote() << QStringLiteral("Erreur position: ") +
                             (l.erreur.isEmpty() ? QStringLiteral("position indisponible") : l.erreur);
    co_return false;
  }
  _latitude = l.latitude;
  _longitude = l.longitude;
  qInfo().noquote() << QStringLiteral("📍 Position: ") + texteCoordonnee(_latitude) + QStringLiteral(", ") +
                           texteCoordonnee(_longitude);
  co_return true;
}

QCoro::Task<bool> LocationService::pushLocationToServer(bool capture) {
  auto& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString email = prefs.texte(QStringLiteral("email"));
  if (idm.isEmpty() && email.isEmpty()) co_return false;
  QString lat = prefs.texte(QStringLiteral("latitude"));
  QString lon = prefs.texte(QStringLiteral("longitude"));
  if (capture || lat.isEmpty() || lon.isEmpty()) {
    const bool lu = co_await getCurrentLocation();
    if (lu) {
      lat = texteCoordonnee(_latitude);
      lon = texteCoordonnee(_longitude);
      prefs.setString(QStringLiteral("latitude"), lat);
      prefs.setString(QStringLiteral("longitude"), lon);
    }
  }
  if (lat.isEmpty() || lon.isEmpty()) co_return false;

  const QString dateMaj = horloge::maintenant().toString(formatsDate::kMomentStocke);
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      kChemin, champsPosition(idm, email, lat, lon, dateMaj), horloge::delaiMs(kDelaiRequeteMs));
  if (r.statutHttp != 200 || !r.lireJson() || !serveur::status(r.json)) co_return false;
  enregistrerLieuPosition(r.json, lat, lon, dateMaj);
  co_return true;
}
