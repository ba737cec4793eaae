/*
 * Supplies the desktop's answers to the operating-system questions held in
 * plateformePoste::Fonctions. fonctionsParDefautPoste() fills one table with the functions above
 * it, and courantes() hands out that single table by reference, so replacing a member changes what
 * later callers get. Position and permission go through LocationService, while processes go
 * through QProcess and run on Windows alone.
 */
#include "succursales/plateforme_poste.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>

#include "auth/position_service.h"

namespace {

std::optional<QString> adresseWifiPoste() {
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    // Both flags are required: IsUp says the interface is enabled, IsRunning that its resources
    // are allocated. The first IPv4 address that is not loopback wins.
    if (i.type() != QNetworkInterface::Wifi || !(i.flags() & QNetworkInterface::IsUp) ||
        !(i.flags() & QNetworkInterface::IsRunning))
      continue;
    for (const QNetworkAddressEntry& e : i.addressEntries())
      if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
        return e.ip().toString();
  }
  return std::nullopt;
}

plateformePoste::Permission depuisLocation(LecturePosition::Permission p) {
  switch (p) {
    case LecturePosition::Permission::Accordee:
      return plateformePoste::Permission::EnUtilisation;
    case LecturePosition::Permission::Refusee:
      return plateformePoste::Permission::Refusee;
    case LecturePosition::Permission::RefuseeDefinitivement:
      break;
  }
  // Reached through the break above, and also for a value outside the enum, so an unknown state
  // counts as a final refusal.
  return plateformePoste::Permission::RefuseeDefinitivement;
}

// Both parameters, precision and delay, are ignored here. A failed reading or one missing
// coordinate gives none, and the precision stays 0.
QCoro::Task<std::optional<plateformePoste::Position>> positionPoste(bool, int) {
  auto& l = LocationService::instance();
  const bool lu = co_await l.getCurrentLocation();
  if (!lu || !l.latitude() || !l.longitude()) co_return std::nullopt;
  co_return plateformePoste::Position{*l.latitude(), *l.longitude(), 0};
}

bool lancerDetachePoste(const QString& programme, const QStringList& arguments, QString* erreur) {
#ifdef Q_OS_WIN
  if (QProcess::startDetached(programme, arguments)) return true;
  if (erreur) *erreur = QStringLiteral("le programme n'a pas pu être lancé");
  return false;
#else
  Q_UNUSED(programme);
  Q_UNUSED(arguments);
  // The installer is a Windows program: nothing downloaded is run elsewhere.
  if (erreur) *erreur = QStringLiteral("installation possible uniquement sous Windows");
  return false;
#endif
}

// The result tells whether the command started within 5 s; its exit code is not looked at.
bool executerPoste(const QString& commande, const QStringList& arguments) {
#ifdef Q_OS_WIN
  QProcess p;
  p.start(commande, arguments);
  if (!p.waitForStarted(5000)) return false;
  p.waitForFinished(30000);
  return true;
#else
  Q_UNUSED(commande);
  Q_UNUSED(arguments);
  return false;
#endif
}

plateformePoste::Fonctions fonctionsParDefautPoste() {
  plateformePoste::Fonctions f;
  f.adresseWifi = adresseWifiPoste;
  f.localisationActive = [] { return LocationService::instance().isLocationServiceEnabled(); };
  f.permission = [] { return std::optional(depuisLocation(LocationService::instance().checkPermission())); };
  f.demanderPermission = [] { return depuisLocation(LocationService::instance().requestPermission()); };
  f.toujours = [] { return std::optional<bool>(); };
  f.position = positionPoste;
  f.ouvrirReglagesApplication = [] {};
  f.jetonPush = [] { return QString(); };
  f.lancerDetache = lancerDetachePoste;
  f.executer = executerPoste;
  f.quitter = [](int code) { QCoreApplication::exit(code); };
  return f;
}

}  // namespace

namespace plateformePoste {

Fonctions& courantes() {
  static Fonctions f = fonctionsParDefautPoste();
  return f;
}

// Assigns into the existing table, so references obtained from courantes() stay valid.
void reinitialiser() { courantes() = fonctionsParDefautPoste(); }

}  // namespace plateformePoste
