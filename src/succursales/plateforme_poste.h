#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the branch, anti-theft and update services ask of the operating system. Tests replace the
// functions with recorders; reinitialiser() brings the desktop's own back.
namespace plateformePoste {

enum class Permission { Refusee, RefuseeDefinitivement, EnUtilisation, Toujours };

struct Position {
  double latitude = 0;
  double longitude = 0;
  double precisionM = 0;  // metres; 0 when the provider gives none
};

struct Fonctions {
  // The device's Wi-Fi IPv4 address; none without a Wi-Fi interface that has one.
  std::function<std::optional<QString>()> adresseWifi;
  std::function<bool()> localisationActive;
  // None when the platform cannot say (the desktop knows nothing of "always").
  std::function<std::optional<Permission>()> permission;
  std::function<Permission()> demanderPermission;
  // Whether the position may be read always, in the background too; none when unknown.
  std::function<std::optional<bool>()> toujours;
  std::function<QCoro::Task<std::optional<Position>>(bool hautePrecision, int delaiMs)> position;
  std::function<void()> ouvrirReglagesApplication;
  // The push service's device token; empty when there is none.
  std::function<QString()> jetonPush;
  // Starts a program that outlives us; false with the reason when it cannot.
  std::function<bool(const QString& programme, const QStringList& arguments, QString* erreur)> lancerDetache;
  // Runs a system command to its end; false when it cannot be run.
  std::function<bool(const QString& commande, const QStringList& arguments)> executer;
  std::function<void(int code)> quitter;
};

Fonctions& courantes();
void reinitialiser();

}  // namespace plateformePoste
