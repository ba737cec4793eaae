#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QVariant>

#include "core/types.h"

class Executor;

// One cost line of a product's cost price.
struct ChargeRevient {
  QString iu;  // empty until stored
  QString libelle;
  double montant = 0;

  static ChargeRevient depuis(const QVariantMap& m);
  // A number as is; other values as text with commas read as points; 0 when it does not read.
  static double _d(const QVariant& v);
};

// The cost lines of a product (by barcode) in the current branch: the local table, or the account
// server in online-only mode.
class CoutRevientService {
 public:
  static constexpr int kDelaiLectureMs = 20000;
  static constexpr int kDelaiEnregistrementMs = 30000;

  // The live lines, oldest first; empty on any problem.
  static QCoro::Task<QList<ChargeRevient>> lire(QVariant barcode);
  // Replaces the live lines by `lignes`. Locally one transaction; a database failure reaches the
  // caller. Online, a failure is ignored.
  static QCoro::Task<> enregistrer(QVariant barcode, QList<ChargeRevient> lignes);
  // The same, inside a transaction a caller holds (the product's creation); no notice.
  static void enregistrerDans(Executor& t, const QVariant& barcode, const QList<ChargeRevient>& lignes);
  // The lines as sent and stored; blank lines left out, missing iu made.
  static Rows enregistrements(const QString& barcode, const QList<ChargeRevient>& lignes);
  // Sum rounded to 4 decimals, halves away from zero.
  static double total(const QList<ChargeRevient>& lignes);
  static bool enLigne();
};
