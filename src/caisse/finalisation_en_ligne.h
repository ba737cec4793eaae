#pragma once

#include "caisse/api_appercu_ventes.h"
#include "caisse/finalisation_vente.h"

#include <memory>

// The two finalisations on a device that works online only: the sale's writes go as one call to the
// checkout endpoint, in the order of the local finalisation, which the server does in one transaction
// and once (asked again after a cut, it says it had it); nothing is kept locally.
class FinalisationEnLigne {
 public:
  explicit FinalisationEnLigne(AppelApiAppercu api) : _api(std::move(api)) {}

  // `enregistre` false with `refus` set when the server does not know the client and
  // `clients_pre` is "oui". Errors reach the caller.
  QCoro::Task<ResultatVente> enregistrer(PreferencesVente p, Rows ventes, TotauxPanier totaux, SaisieVente s,
                                         std::shared_ptr<EtatFinalisation> etat);
  QCoro::Task<ResultatVente> ignorer(PreferencesVente p, TotauxPanier totaux, SaisieVente s,
                                     std::shared_ptr<EtatFinalisation> etat);

 private:
  AppelApiAppercu _api;  // the reads before the sale's call
};
