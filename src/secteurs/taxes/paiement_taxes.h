#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/erreur.h"
#include "core/types.h"
#include "secteurs/taxes/taxes_donnees.h"

// Who collects, read from the preferences when the labels screen opens.
struct Collecteur {
  QString email, nom;
};

// The taxpayer attached to a payment; all empty when none was chosen.
struct ContribuableChoisi {
  QString code, nom, telephone;
};

// A tax payment: its row, its recording on either path, and the lookups around it. No widgets.
namespace paiementTaxes {
// The payment row's keys, in the order the endpoint receives them.
const QStringList& cles();
// The modes offered when the payment modes cannot be read.
const QStringList& modesDeSecours();

// A mode whose lower-case name holds "mpesa", "orange", "airtel", "afrimoney" or "mobile money".
bool estModeMobile(const QString& mode);

// The row of one payment of a label, dated `moment`.
Row ligne(const Row& libelle, double montant, const QString& devise, const QString& mode,
          const ContribuableChoisi& contribuable, const QString& iu, const ContexteTaxes& c,
          const Collecteur& qui, const QDateTime& moment);
// The fields of "save_operation": the row's keys in order, each as text ("5000.0", status "0").
ChampsFormulaire champs(const Row& ligne);

// Inserts the row (replacing one with the same iu) or sends it; online the HTTP status is not
// looked at, a refusal throws its message or "Erreur", a silence of 20 s throws the time-out.
QCoro::Task<> enregistrer(ContexteTaxes c, Row ligne);

// At most ten live taxpayers of the firm whose name, code or telephone holds the text; online the
// server's "data" whatever its status. Never fails: any failure gives nothing.
QCoro::Task<Rows> chercherContribuables(ContexteTaxes c, QString texte);

// The live payment of the firm with this iu, its service's name read from the services; nothing
// when there is none. Online the server's "data"; a refusal throws its message as it stands
// (RefusRecu), any other failure an ErreurMeruva.
class RefusRecu : public ErreurMeruva {
 public:
  using ErreurMeruva::ErreurMeruva;
};
QCoro::Task<std::optional<Row>> chercherRecu(ContexteTaxes c, QString iu);
// The local statement of that search; its arguments are the iu and the firm.
QString sqlRecu();
}  // namespace paiementTaxes
