#pragma once

#include <QDateTime>
#include <QString>

#include "vente/ecriture_vente.h"
#include "core/types.h"

class Executor;

// The line a transport sale leaves — a ticket or one of its services, a bus hire, a rental's payment —
// as the sale writer takes it: one service sold once at the amount paid, keyed by its own key.
namespace ligneVenteTransport {

struct Ligne {
  ecritureVente::Regles regles;
  PreferencesVente preferences;  // the firm, the branch and who records it
  SaisieVente saisie;            // the client, his phone, the payment mode
  MontantsVente montants;        // the currency, the amount paid
  ecritureVente::Article article;
  QString facture;
  QString cle;
  QDateTime quand;

  // The line as it is written and sent.
  Row colonnes() const;
  // Written inside the sale's transaction.
  void ecrire(Executor& t) const;
};

// `produit` sold once at `montant` in `devise`, keyed by `cle`, recorded at `quand` by `nom` (`email`)
// for the firm's branch; paid in cash, by no named client.
Ligne service(const QString& idm, const QString& idSuc, const QString& nom, const QString& email,
              const QString& produit, double montant, const QString& devise, const QString& facture,
              const QString& cle, const QDateTime& quand);

}  // namespace ligneVenteTransport
