#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

class DatabaseService;

// Register of the keys (barcode, customer name, pupil code) touched on a day in a firm's branch.
class ServiceProduitEnAttente {
 public:
  explicit ServiceProduitEnAttente(DatabaseService& db) : _db(db) {}

  // Records that the key was touched today; true when this is the first time today. Never
  // throws: a failure is logged and answers false.
  QCoro::Task<bool> fonctionVerification(QString cle);

 private:
  DatabaseService& _db;
};

// The process-wide instance, made on first use.
ServiceProduitEnAttente& serviceProduitEnAttente();
