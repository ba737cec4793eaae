#pragma once

#include "caisse/api_appercu_ventes.h"
#include "caisse/finalisation_vente.h"

#include <exception>
#include <memory>

// The two finalisations on a device that works online only: each step posts its action to the
// checkout endpoint, in the order of the local finalisation, and nothing is kept locally. A
// request already answered is not undone; the guards of `etat` keep a second attempt from
// sending the discount line or the payment line again.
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
  // Posts every request at once and waits for all; which succeeded. The first error waits in
  // _erreurEnsemble for leverErreurEnsemble.
  QCoro::Task<QList<bool>> ensemble(QList<QPair<QString, ChampsAppercu>> requetes);
  void leverErreurEnsemble();

  AppelApiAppercu _api;
  std::exception_ptr _erreurEnsemble;
};
