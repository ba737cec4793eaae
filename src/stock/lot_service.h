#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Executor;

// One lot's remaining stock; numeroLot empty for the stock no lot covers.
struct LotRestant {
  QString numeroLot;
  QString dateExpiration;  // "yyyy-MM-dd" or empty
  double quantite = 0;
};

// The part of a sold quantity taken from one lot; numeroLot empty for the part outside any lot.
struct AllocationLot {
  QString numeroLot;
  QString dateExpiration;
  double quantite = 0;
};

// What is left of each lot of a product, and the split of a sale over the lots, oldest expiry
// first (or newest first when the firm chose "decroissant").
class LotService {
 public:
  // stockTotal is the product's current stock as the caller knows it; what the lots do not
  // cover is listed last as stock without lot.
  static QList<LotRestant> lotsRestants(Executor& executor, const QVariant& barcode, const QString& idSuc,
                                        const QString& idm, double stockTotal);
  static QList<LotRestant> trier(const QList<LotRestant>& lots, const QString& ordre);
  static QList<AllocationLot> allouer(const QList<LotRestant>& lots, const QString& ordre, double quantite);
};
