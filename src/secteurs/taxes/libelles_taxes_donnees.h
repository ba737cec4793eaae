#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"
#include "secteurs/taxes/taxes_donnees.h"

// What the label form saves.
struct FicheLibelle {
  QString libelle;
  QString iuService;  // empty: no service
  double montant = 0;
  QString devise;
};

// The tax labels on the local tables or through the tax endpoint, and the lists the labels screen
// offers beside them. Failures throw ErreurMeruva, "Exception: " and the failure's text.
namespace libellesTaxes {
// The currencies offered when the firm has none of its own.
const QStringList& devisesParDefaut();

// The firm's live labels of every branch with their service's name, by label; online the
// server's list for the branch, in its order.
QCoro::Task<Rows> chargerLibelles(ContexteTaxes c);
// The firm's live services by name.
QCoro::Task<Rows> chargerServices(ContexteTaxes c);
// The firm's currencies (table devises); the defaults online, or when it has none or they cannot be
// read.
QCoro::Task<QStringList> chargerDevises(ContexteTaxes c);

// A stored amount: a number as it is, a text read as typed, else 0.
double montantDe(const QVariant& v);
// The currency of a row, "FC" when it has none.
QString deviseDe(const QVariant& v);
// "5 000,00 FC", as every amount is shown.
QString montantAffiche(const QVariant& montant, const QVariant& devise);

// Adds (no iu: a new one) or edits a label; an edit keeps the label's branch.
QCoro::Task<> enregistrer(ContexteTaxes c, std::optional<QString> iu, FicheLibelle f);
}  // namespace libellesTaxes
