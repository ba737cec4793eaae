/*
 * Plugs the rental sector into the shared registries: the send callback into BiensService, a
 * receipt hook under "location" and the goods board under its screen name.
 */
#include "secteurs/location/raccordement_location.h"

#include "recus/contexte_secteurs.h"
#include "recus/donnees_facture.h"
#include "secteurs/location/biens_location_screen.h"
#include "ui/navigateur.h"

void raccorderLocation(std::function<QCoro::Task<bool>()> envoiBiens) {
  BiensService::setEnvoi(std::move(envoiBiens));
  // A rental not paid in full writes no sale: its receipt's line comes from the rental itself.
  contexteSecteurs::enregistrer(
      QStringLiteral("location"), &DonneesFacture::estSecteurLocation,
      [](DonneesFacture& c, const QString& facture, const QString& idm,
         const QString& idSuc) -> std::optional<FraisPaye> {
        // A ticket that already has lines keeps them; only an empty one gets the rental's, so no
        // good is listed twice.
        if (c.produits.isEmpty())
          if (const std::optional<Row> l = BiensService::ligneRecu(facture, idm, idSuc)) c.produits << *l;
        return std::nullopt;
      });
  Pages::enregistrer(QStringLiteral("BiensLocationScreen"),
                     [](const QVariantMap&) { return new BiensLocationScreen; });
}
