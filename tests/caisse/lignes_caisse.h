#pragma once

#include "core/types.h"

namespace essaiCaisse {

// A line waiting at till U1 of firm M1, branch S1, in dollars, with the columns given over those.
inline Row enAttente(const Row& colonnes) {
  Row r{{"devise", "USD"}, {"status", "3"}, {"idm", "M1"}, {"id_suc", "S1"}, {"facture", "U1"}};
  r.insert(colonnes);
  return r;
}

}  // namespace essaiCaisse
