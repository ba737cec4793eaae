#include "secteurs/salon/raccordement_salon.h"

#include "secteurs/salon/coiffeurs_screen.h"
#include "secteurs/salon/impression_vente_salon.h"
#include "secteurs/salon/revenu_salon_screen.h"
#include "secteurs/salon/services_salon_screen.h"
#include "secteurs/salon/situation_coiffeurs_screen.h"
#include "secteurs/salon/vente_service_salon_screen.h"
#include "ui/navigateur.h"

void raccorderSalon() {
  Pages::enregistrer(QStringLiteral("CoiffeursScreen"),
                     [](const QVariantMap&) { return new CoiffeursScreen; });
  Pages::enregistrer(QStringLiteral("ServicesSalonScreen"),
                     [](const QVariantMap&) { return new ServicesSalonScreen; });
  Pages::enregistrer(QStringLiteral("VenteServiceSalonScreen"),
                     [](const QVariantMap&) { return new VenteServiceSalonScreen; });
  Pages::enregistrer(QStringLiteral("RevenuSalonScreen"),
                     [](const QVariantMap&) { return new RevenuSalonScreen; });
  Pages::enregistrer(QStringLiteral("SituationCoiffeursScreen"),
                     [](const QVariantMap&) { return new SituationCoiffeursScreen; });
  Pages::enregistrer(QStringLiteral("ImpressionVenteSalon"), [](const QVariantMap& a) {
    return new ImpressionVenteSalon(a.value(QStringLiteral("ligne")).toMap());
  });
}
