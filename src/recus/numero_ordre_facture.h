#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

// The daily order number of an invoice: its rank among the invoices of the same business day and
// branch. Computed at each print, never stored; every failure gives 0 (no order line).
class NumeroOrdreFacture {
 public:
  NumeroOrdreFacture() = delete;
  static constexpr int kDelaiEnLigneMs = 20000;

  static QCoro::Task<bool> actif();
  static QCoro::Task<int> rang(QString facture);
  // "N° Ord : " and the rank, or empty.
  static QCoro::Task<QString> libelle(QString facture);
  static QCoro::Task<int> rangLocal(QString facture, QString idSuc, QString idm);
  static QCoro::Task<int> rangEnLigne(QString facture, QString idSuc, QString idm);
};
