#pragma once

#include <qcoro/qcorotask.h>
#include <functional>

// The operating-system permissions the application asks for.
enum class Permission { Camera, Stockage, Photos };

// A permission's status as the system gives it.
enum class StatutAutorisation { Refusee, Accordee, Restreinte, Limitee, RefuseeDefinitivement, Provisoire };

// What the system offers for permissions. Reading or asking may throw; Autorisations turns that
// into a status. A desktop has none of these permissions: the default grants them all.
struct PlateformeAutorisations {
  std::function<QCoro::Task<StatutAutorisation>(Permission)> lire;
  std::function<QCoro::Task<StatutAutorisation>(Permission)> demander;
  std::function<void()> ouvrirReglages;  // the application's page of the system settings
};

// Reads one permission and, when it is not granted, asks the system for it. Requests are made one
// at a time, so two screens asking together never show two system dialogs; a permission already
// granted answers at once, without waiting. Nothing here fails.
//
//   if (!co_await Autorisations::accordee(Permission::Stockage)) ...
//   if (co_await Autorisations::demander(Permission::Camera) == StatutAutorisation::RefuseeDefinitivement)
//     Autorisations::ouvrirReglagesApplication();
class Autorisations {
 public:
  Autorisations() = delete;

  // The status, after asking the system when it was not granted. An unreadable status counts as
  // refused (and nothing is asked); a failed request gives the status read again.
  static QCoro::Task<StatutAutorisation> demander(Permission permission);
  // demander() gives granted.
  static QCoro::Task<bool> accordee(Permission permission);
  // Where the user can grant a permission the system no longer asks for.
  static void ouvrirReglagesApplication();
  // The storage, else the photos: when neither is granted, both are asked again (the status the system
  // now holds) and a permanent refusal of either opens the settings. True when one is granted.
  static QCoro::Task<bool> accesFichiers();

  // Platform layers and tests; an empty member keeps the desktop's behaviour for it.
  static void setPlateforme(PlateformeAutorisations plateforme);
};
