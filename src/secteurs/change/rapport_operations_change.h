#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// The landscape report of the exchange operations of some days, with totals per currency.
namespace rapportOperationsChange {
// Amounts summed per currency, in the order the currencies first appear.
using Totaux = QList<QPair<QString, double>>;
struct Synthese {
  Totaux recu, remis, profit;
};
Synthese synthese(const QList<QVariantMap>& operations);

struct Entete {
  QString entreprise, succursale, adresse, telephone, nom;
  bool admin = false;
};
QByteArray pdf(const QList<QVariantMap>& operations, const Entete& e, QDate debut, QDate fin,
               const QDateTime& moment);
}  // namespace rapportOperationsChange
