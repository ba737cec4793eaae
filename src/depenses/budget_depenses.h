#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include "core/types.h"

class QVariant;

// What the firm spent per expense category and currency over a period: sums of the recorded
// expenses, never converted between currencies.
namespace budgetDepenses {

inline constexpr auto kChemin = "/meruva/mob/api_budget_depenses.php";
inline constexpr int kDelaiMs = 25000;

struct Budget {
  QHash<QString, QHash<QString, double>> figures;  // category -> currency -> amount
  QStringList categories;                          // sorted by code point
  QStringList devises;                             // sorted by code point
  QHash<QString, double> totaux;                   // per currency

  bool vide() const { return figures.isEmpty(); }
  double montant(const QString& categorie, const QString& devise) const {
    return figures.value(categorie).value(devise, 0.0);
  }
};

// "(Sans catégorie)" for an empty or missing category; "—" for a blank or missing currency.
QString cleCategorie(const QVariant& categorie);
QString cleDevise(const QVariant& devise);
// Plain code-point order: "(Sans catégorie)" before letters, capitals before small letters.
bool avantCodePoint(const QString& a, const QString& b);

// One grouped read of `depenses`: live rows of firm `idm` (branch `idSuc` unless empty) dated from
// `debut` to the whole of `fin` as text, whatever time follows the date.
Rows lireLocal(QDate debut, QDate fin, const QString& idm, const QString& idSuc);
// The same sums from the firm's server ("get_budget"); throws with the reason when the answer is
// missing, no JSON object, refused or without a list.
QCoro::Task<Rows> lireEnLigne(QDate debut, QDate fin, QString idm, QString idSuc);
// Rows of `categorie`, `devise` and `total` (a number, or text holding one; else 0).
Budget agreger(const Rows& lignes);

struct EnteteBudget {
  QString entreprise;
  QString succursale;  // "Toutes" for every branch
  QDate debut, fin;
  QDateTime edition;
};
// The A4 portrait document; "-" for a zero or absent amount.
QByteArray pdf(const Budget& b, const EnteteBudget& e, int* pages = nullptr);

}  // namespace budgetDepenses
