#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "core/erreur.h"

// An invoice found from the QR code of its receipt.
struct FactureTrouvee {
  QString facture;
  QString idSuc;  // the branch it was found in; empty online
  QString client;
  QString dateOperation;
  QList<QPair<QString, double>> totaux;  // currency and amount, in the order given
};

// The server's answer that it has no such invoice; its text is shown as is.
class FactureRefusee : public ErreurMeruva {
 public:
  using ErreurMeruva::ErreurMeruva;
};

namespace chercherFacture {
inline constexpr int kDelaiMs = 15000;

// The invoice number a scanned code holds: the text before " -- " (A4 receipts add the client's
// name after it), else the whole text, trimmed.
QString numeroDepuisScan(const QString& scan);
// Paid lines only, the device's branch first; nothing when none is left.
std::optional<FactureTrouvee> chercherLocal(QString facture, QString idm, QString idSucCourant);
// Throws FactureRefusee for a refusal, another exception for any other failure.
QCoro::Task<FactureTrouvee> chercherEnLigne(QString facture, QString idm);
}  // namespace chercherFacture
