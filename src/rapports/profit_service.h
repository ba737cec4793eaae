#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include "core/types.h"

class Executor;

// One day that had paid sales: its gross profit per currency.
struct JourBenefice {
  QString date;  // "yyyy-MM-dd"
  QMap<QString, double> totals;
};

// The figures of one period: days newest first, gross profit and charges per currency.
struct ChiffresBenefices {
  QList<JourBenefice> jours;
  QMap<QString, double> profits;
  QMap<QString, double> charges;
};

// What a load asks for.
struct FiltreBenefices {
  QString idm;
  QString idSuc;                           // empty: every branch
  QString devise = QStringLiteral("USD");  // given to rows without a currency
  QDate debut;
  QDate fin;  // inclusive
  bool enLigne = false;
};

// Gross profit of the paid sale lines and operating charges of a period, summed per currency and
// never converted; from the local database or the firm's server.
namespace profitService {
inline constexpr auto kChemin = "/meruva/mob/api_chartprofit.php";
inline constexpr int kDelaiMs = 20000;

// Local grouped rows {jour, devise, profit} of `ventes` over [debut, finExclue) on `axe`, newest
// day first; and {devise, total} of the "Charge" expenses. The stand-in runs the same statements.
Rows lignesProfit(Executor& db, const QString& axe, const QString& devise, const QString& idm,
                  const QString& idSuc, const QString& debut, const QString& finExclue);
Rows lignesCharges(Executor& db, const QString& axe, const QString& devise, const QString& idm,
                   const QString& idSuc, const QString& debut, const QString& finExclue);

// Folds grouped rows: days cut to 10 characters, rows without a day skipped, blank currencies to
// the default one, equal day and currency added up.
ChiffresBenefices plier(const QList<QPair<QString, QPair<QString, double>>>& lignes, const QString& devise);

// The whole load. Throws ErreurMeruva with the description a screen shows after
// "Erreur chargement bénéfices: " when the sales or the charges cannot be read.
QCoro::Task<ChiffresBenefices> charger(FiltreBenefices f);
}  // namespace profitService
