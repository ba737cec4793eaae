#pragma once

#include <QDateTime>
#include <QString>

#include "core/types.h"
#include "vente/ecriture_vente.h"

class Executor;

// The line a transport sale leaves — a ticket or one of its services, a bus hire, a rental's payment —
// as the sale writer takes it: one service sold once at the amount paid, keyed by its own key.
namespace ligneVenteTransport {

using Ligne = ecritureVente::LigneDirecte;

// A ticket or one of its services; names the writer's preset.
struct Billet;

// `produit` sold once at `montant` in `devise`, keyed by `cle`, recorded at `quand` by `nom` (`email`)
// for the firm's branch; paid in cash, by no named client, under a ticket's rules unless the sale
// takes its own preset.
Ligne service(const QString& idm, const QString& idSuc, const QString& nom, const QString& email,
              const QString& produit, double montant, const QString& devise, const QString& facture,
              const QString& cle, const QDateTime& quand);

}  // namespace ligneVenteTransport

// Each line has its own key, apart from the invoice a ticket's services share.
template <>
struct ecritureVente::Prereglage<ligneVenteTransport::Billet> {
  static ecritureVente::Regles regles();
};
