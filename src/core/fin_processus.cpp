#include "core/fin_processus.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& arretsFinProcessus() {
  static std::vector<std::function<void()>> arrets;
  return arrets;
}
}  // namespace

void finProcessus::surArret(std::function<void()> arret) { arretsFinProcessus().push_back(std::move(arret)); }

void finProcessus::arreter() {
  const auto arrets = std::move(arretsFinProcessus());
  arretsFinProcessus().clear();
  for (const auto& a : arrets)
    if (a) a();
}
