#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

#include "core/types.h"

class Executor;

// Reads and marks of the bank's operations, shared by the member detail, the history and the
// report.
namespace operationsCoopec {
// The member's accounts of the firm, deleted ones and every branch included, in the table's order.
Rows comptesMembre(Executor& db, const QString& idm, const QString& tmp);
// Every live deposit of the member in that currency, whatever the firm, branch or product.
double totalDepots(Executor& db, const QString& tmp, const QString& devise);
// The days from `debut` to `fin`, both whole: a date stored with its time on the last day is in,
// which a text BETWEEN on the two days would leave out.
QString conditionPeriode();
QVariantList argumentsPeriode(QDate debut, QDate fin);
// The live operations of the firm and branch between the two days (both included), latest first,
// with the columns the list and a reprint read.
Rows operationsPeriode(Executor& db, QDate debut, QDate fin, const QString& idm, const QString& idsuc);
// Marks the operation and its journal lines deleted, together; gives the rows marked.
int supprimer(Executor& db, const QString& idtrans, const QString& idm);
// The receipt map of a reprint: the member's name and telephone from membres, the account number
// from solde_epargne, else "Inconnu", empty and empty; firm details from the preferences.
QVariantMap transactionDuplicata(Executor& db, const Row& operation);
// "dd/MM/yyyy HH:mm" of a stored date, with or without its time.
QString dateHeure(const QVariant& dateOperation);
}  // namespace operationsCoopec
