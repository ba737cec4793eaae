#pragma once

#include <QString>

// What the till's finalisation and the checkout's share.
namespace finalisations {
// A typed amount of the field named `champ`: empty is 0, anything else must be an amount
// (ErreurMeruva naming the field and the reason).
double montantSaisi(const QString& texte, const QString& champ);
// The keys the receipt screen reads once a sale is closed; no loyalty points are given here, and the
// table and server handed over before the sale are kept.
void remettreRecu(const QString& facture, const QString& client, const QString& telephone,
                  const QString& modePaiement, const QString& iup);
}  // namespace finalisations
