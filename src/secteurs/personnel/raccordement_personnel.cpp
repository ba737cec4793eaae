/*
 * Fills the page registry with one factory per staff screen, keyed by a name. A factory builds a
 * new widget each time it is called, so registering creates no screen. Four of them ignore the
 * argument map, and the two branch-aware ones read id_suc and nomSuccursale from it.
 */
#include "secteurs/personnel/raccordement_personnel.h"

#include "secteurs/personnel/gestion_personnel.h"
#include "secteurs/personnel/horaires_service_screen.h"
#include "secteurs/personnel/presence_qr_screen.h"
#include "secteurs/personnel/presence_scan_travailleur_screen.h"
#include "secteurs/personnel/presences_travailleur_screen.h"
#include "secteurs/personnel/sorties_travailleur_screen.h"
#include "ui/navigateur.h"

void raccorderPersonnel() {
  Pages::enregistrer(QStringLiteral("GestionPersonnel"),
                     [](const QVariantMap&) { return new GestionPersonnel; });
  Pages::enregistrer(QStringLiteral("HorairesServiceScreen"),
                     [](const QVariantMap&) { return new HorairesServiceScreen; });
  Pages::enregistrer(QStringLiteral("PresenceScanTravailleurScreen"),
                     [](const QVariantMap&) { return new PresenceScanTravailleurScreen; });
  Pages::enregistrer(QStringLiteral("PresenceQrScreen"),
                     [](const QVariantMap&) { return new PresenceQrScreen; });
  // The QVariants pass through unconverted, so a missing key stays an invalid QVariant, which the
  // constructor accepts as "none given".
  Pages::enregistrer(QStringLiteral("PresencesTravailleurScreen"), [](const QVariantMap& a) {
    return new PresencesTravailleurScreen(a.value(QStringLiteral("id_suc")),
                                          a.value(QStringLiteral("nomSuccursale")));
  });
  // Here toString() turns a missing key into an empty string.
  Pages::enregistrer(QStringLiteral("SortiesTravailleurScreen"), [](const QVariantMap& a) {
    return new SortiesTravailleurScreen(a.value(QStringLiteral("id_suc")).toString(),
                                        a.value(QStringLiteral("nomSuccursale")).toString());
  });
}
