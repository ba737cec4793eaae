/*
 * Puts basket rows straight into `ventes`, then runs the checkout's own loading and recording code
 * over them, so a test gets an invoice without a screen. The rows and the basket context take
 * firm, branch and user from the same preferences, which must therefore be set before the call.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

// A sale the checkout records for `client`: one basket line per product and total, in `devise`, with
// the amount received and the discount typed in it. The invoice's number.
inline QString vendreAuComptoir(const QString& client, const QList<QPair<QString, double>>& lignes,
                                const QString& devise, const QString& montant, const QString& remise = {}) {
  const PreferencesVente p = PreferencesVente::depuisStore();
  {
    // The guard covers the direct writes only: it ends with this block, before the checkout code
    // runs.
    const proprietaires::PorteeEssai essai;
    // The quantity is 1, so a price of 12.5 is both `pv` and `tot_pv`. `facture` holds the user's
    // id here, the same value the context gets as `idUtilisateur`.
    for (const auto& [produit, prix] : lignes)
      semis(DatabaseService::instance())
          .insert("ventes", {{"produit", produit},
                             {"qte", 1},
                             {"pv", prix},
                             {"tot_pv", prix},
                             {"tva", 0},
                             {"remise", 0},
                             {"devise", devise},
                             {"status", "3"},
                             {"idm", p.idm},
                             {"id_suc", p.idSuc},
                             {"facture", p.id},
                             {"etat", "ok"}});
  }
  ContextePanier c;
  c.idm = p.idm;
  c.idSuc = p.idSuc;
  c.secteur = p.secteur;
  c.idUtilisateur = p.id;
  Executor& db = *attendre(DatabaseService::instance().database());
  EtatFinalisation etat;
  // Built from the client's name: "Bora" proposes "FBora", and a second sale to Bora proposes it
  // again.
  etat.numeroFacture = "F" + client;
  SaisieVente s;
  s.client = client;
  s.telephone = "0810";
  s.montant = montant;
  s.deviseMontant = devise;
  s.remise = remise;
  s.deviseRemise = devise;
  return FinalisationVente(DatabaseService::instance())
      .enregistrer(p, panierCaisse::chargerLignes(db, c), panierCaisse::chargerTotaux(db, c, p.devise), s,
                   etat, "FAC")
      .facture;
}
