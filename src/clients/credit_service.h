#pragma once

#include <qcoro/qcorotask.h>

#include "core/types.h"

// A client's open credit: the invoices sold on credit that are not paid off yet.
class CreditService {
 public:
  static const QString kCheminCredit;  // "/meruva/mob/api_credit.php"
  static constexpr int kDelaiMs = 25000;

  CreditService() = default;

  // Each: facture, total, paye, reste, date, devise; oldest first, amounts in the reference
  // currency (preference `devise`, "FC" when empty). Throws on a database or server failure.
  QCoro::Task<Rows> facturesNonSoldees(QString client);

 private:
  Rows localement(const QString& client, const QString& idm, const QString& reference, double taux);
  QCoro::Task<Rows> enLigne(QString client, QString idm, QString reference, double taux);
};
