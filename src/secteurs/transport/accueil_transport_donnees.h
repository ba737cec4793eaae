#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Executor;

// Today's figures of the transport home: the counts of four registers and, per currency, the sales,
// the expenses and their difference. Read on the device, or from the transport endpoint's
// "stats_dashboard" when the device works online only.
namespace accueilTransport {
// Currency to amount, in the order the currencies entered.
using MontantsDevises = QList<QPair<QString, double>>;

struct Chiffres {
  qint64 passagers = 0;
  qint64 sieges = 0;
  qint64 destinations = 0;
  qint64 locations = 0;
  QStringList devises;
  MontantsDevises ventes, depenses, solde;
};

// What a day without any currency shows.
const QStringList& devisesParDefaut();

// Sets a currency's amount: replaced in place when present, else appended.
void poser(MontantsDevises& m, const QString& devise, double montant);
double montant(const MontantsDevises& m, const QString& devise);

// The symbol, one blank and the amount in "#,##0.00" (fr_FR): "$ 0,00", "FC 0,00", "FCFA 0,00".
QString formatCurrency(double montant, const QString& code);

// The device's figures of the firm and branch for that day. Throws on a database error.
Chiffres chiffresLocaux(Executor& db, const QString& idm, const QString& idSuc, const QDate& jour);
// Preferences idm and idsuc, today on the clock; online through the server. Throws ErreurMeruva.
QCoro::Task<Chiffres> charger(bool enLigne, QString idm, QString idSuc, QDate jour);
}  // namespace accueilTransport
