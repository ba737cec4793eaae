#include "secteurs/location/raccordement_location.h"

#include "secteurs/location/biens_location_screen.h"
#include "ui/navigateur.h"

void raccorderLocation(std::function<QCoro::Task<bool>()> envoiBiens) {
  BiensService::setEnvoi(std::move(envoiBiens));
  Pages::enregistrer(QStringLiteral("BiensLocationScreen"),
                     [](const QVariantMap&) { return new BiensLocationScreen; });
}
