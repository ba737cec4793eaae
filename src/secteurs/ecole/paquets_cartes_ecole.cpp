#include "secteurs/ecole/paquets_cartes_ecole.h"

#include "secteurs/ecole/ecole_data_service.h"

namespace {
// Free coroutines taking their arguments by value: a capturing lambda would die before its frame.
QCoro::Task<QString> telechargerPaquetEcole(QString kind) {
  EcoleDataService ecole;
  co_return co_await ecole.downloadCardTemplates(std::move(kind));
}

QCoro::Task<> envoyerPaquetEcole(QString bundle, QString kind) {
  EcoleDataService ecole;
  co_await ecole.uploadCardTemplates(std::move(bundle), std::move(kind));
}
}  // namespace

cartes::ServeurPaquets serveurPaquetsCartes() {
  return {
      [](QString kind) { return telechargerPaquetEcole(std::move(kind)); },
      [](QString bundle, QString kind) { return envoyerPaquetEcole(std::move(bundle), std::move(kind)); }};
}
