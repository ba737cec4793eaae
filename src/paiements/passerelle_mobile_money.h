#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>

#include "core/serveur_client.h"

// The mobile-money payment gateway: a payment request that the customer validates with the PIN
// on the telephone, then the transaction's status.
namespace passerelleMobileMoney {
inline const QString kCheminPaiement = QStringLiteral("/prelk/mob/process_payment_brivexpos.php");
inline const QString kCheminStatut = QStringLiteral("/prelk/mob/transactionid_brivexpos.php");
constexpr int kDelaiMs = 20000;

struct DemandePaiement {
  double montant = 0;  // taken now
  QString telephone;   // national number, without "243"
  QString codeDevise;  // "CDF" for francs
  QString nom;
  QString modePaiement;
  QString reference;        // "FS" + yyyyMMddHHmmss
  double montantTotal = 0;  // due
};

// The request body, members in the gateway's order; email, firm, branch and user from the
// preference store.
QByteArray corpsDemande(const DemandePaiement& d);
QCoro::Task<ReponseServeur> demander(DemandePaiement d);
QCoro::Task<ReponseServeur> statut(QString transactionId);
// A body its caller wrote, and a status request, with the caller's time limit (0: none of their own).
QCoro::Task<ReponseServeur> demanderCorps(QByteArray corps, int delaiMs);
QCoro::Task<ReponseServeur> statut(QString transactionId, int delaiMs);
}  // namespace passerelleMobileMoney
