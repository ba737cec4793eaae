#pragma once

#include "core/autorisations.h"

// The system answers every permission read and request with what `statut` holds at that moment (the
// test may change it meanwhile).
inline void repondreAutorisations(const StatutAutorisation& statut) {
  PlateformeAutorisations p;
  p.lire = [&statut](Permission) -> QCoro::Task<StatutAutorisation> { co_return statut; };
  p.demander = p.lire;
  Autorisations::setPlateforme(p);
}

// The system refuses every permission.
inline void refuserAutorisations() {
  PlateformeAutorisations p;
  p.lire = [](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; };
  p.demander = p.lire;
  Autorisations::setPlateforme(p);
}
