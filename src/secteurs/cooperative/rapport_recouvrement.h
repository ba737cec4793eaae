#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QString>

#include "core/types.h"

class Executor;

// The members' situation in one currency: per member deposits and withdrawals (savings) or grants
// and repayments (credit), for one product or all, with the totals.
namespace rapportRecouvrement {
inline const QString kEpargne = QStringLiteral("Épargne");
inline const QString kCredit = QStringLiteral("Crédit");

struct Donnees {
  Rows membres;
  QString produitIu;  // empty for all products
  bool estCotisation = false;
  QMap<QString, double> totaux;  // always the eleven keys
};

// One line per live member of the branch, ordered by name, from one aggregate statement.
Rows lignesLocales(Executor& base, const QString& type, const QString& devise, const QString& iuProduit,
                   const QString& idm, const QString& idSuc, double montantCotisation);
// The per-member figures and the totals, from the unrounded sums.
Donnees calculer(const Rows& lignes, const QString& type, const QString& iuProduit, bool estCotisation,
                 double montantCotisation);
// The local path of the gathering, off the UI thread.
QCoro::Task<Donnees> donneesLocales(QString type, QString devise, QString iuProduit, QString idm, QString idSuc);
}  // namespace rapportRecouvrement
