#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/types.h"
#include "proforma/panier_proforma.h"
#include "proforma/totaux_proforma.h"

// What the validation sheet hands over, each text already trimmed.
struct SaisieValidation {
  QString client;
  QString tel;
  QString detail;
  QString numero;
  QString devise = QStringLiteral("FC");
};

// Why a validation did not go through, with the dialog the screen shows.
struct RefusValidation {
  QString titre;
  QString texte;
};

// The review side of a pro-forma: the open lines, the customer suggestions and the validation that
// turns the basket into a numbered pro-forma, locally or through the pro-forma endpoint.
namespace validationProforma {
// Starts with the declaration's refusal: the number is decided for the whole firm.
inline const QString kNumeroExistant =
    QStringLiteral("Numéro de pro forma déjà validé dans cette succursale. Veuillez en générer un nouveau.");
inline const QString kNumeroVide = QStringLiteral("Veuillez saisir le numéro de facture");

// The open lines (numbers as numbers); throws on failure.
QCoro::Task<Rows> chercherVentes(ReglagesProforma r);
// Up to 5 customers whose name contains the text; throws on failure.
QCoro::Task<Rows> rechercherClients(ReglagesProforma r, QString texte);
// pv × qte − remise + tva over the lines.
double totalLigne(const Row& l);
// The general total in `devise` at the firm's rate, or per currency when a line cannot convert or no
// currency is given: never two currencies added as they stand.
TotauxProforma _calculateTotalGeneral(const Rows& lignes, const QString& devise = {});
// Nothing when validated (the hand-over keys then hold the pro-forma), else the dialog to show.
QCoro::Task<std::optional<RefusValidation>> traiterEnregistrement(ReglagesProforma r, SaisieValidation s);
}  // namespace validationProforma
