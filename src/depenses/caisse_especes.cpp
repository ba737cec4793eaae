/*
 * Holds the one till in use for the whole process: poser() replaces it, retirer() empties it,
 * active() lends a pointer into it.
 */
#include "depenses/caisse_especes.h"

#include <optional>

namespace {
std::optional<CaisseEspeces>& caisseEspecesPosee() {
  static std::optional<CaisseEspeces> c;
  return c;
}
}  // namespace

void CaisseEspeces::poser(CaisseEspeces caisse) { caisseEspecesPosee() = std::move(caisse); }

void CaisseEspeces::retirer() { caisseEspecesPosee().reset(); }

const CaisseEspeces* CaisseEspeces::active() {
  const auto& c = caisseEspecesPosee();
  return c ? &*c : nullptr;
}
