#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <tuple>

#include "core/types.h"

class Executor;

// What a table's order holds of one product.
struct StatsTable {
  double totalCount = 0;
  double remise = 0;
  double totalMontant = 0;
  // What the product's lines are due: their amount less their discount.
  double montantDu() const { return totalMontant - remise; }
};

// The reads of the standalone table order screen, on the local database or through the table order
// endpoint of an online-only device. No widgets: the screen and the benchmarks share them.
namespace tableRired {
inline constexpr int kTaillePage = 20;
inline constexpr int kMaxRecherche = 200;
inline constexpr int kDelaiApiMs = 15000;

using Champs = QList<QPair<QString, QVariant>>;

// What a table's order screen reads of the preferences when it opens, in this order: the firm (idm,
// "Entreprise" when unset), the sector ("secteur"), the branch, the removal condition, and today as
// yyyy-MM-dd.
std::tuple<QString, QString, QString, QString, QString> preferencesEcran();

// Copies of the rows whose amounts are reals and whose id is an integer.
Rows normaliser(const Rows& lignes);

// One post to the table order endpoint, every value as text (none as "null"). The decoded answer when
// its status is "success"; otherwise throws ErreurMeruva "Exception: " and why ("HTTP 500", the
// server's message or "Erreur API", a time-out, a body that is no JSON).
QCoro::Task<QJsonObject> appeler(QString action, Champs champs);
// The rows of an answer's list (none gives an empty list).
Rows lignes(const QJsonObject& reponse, const QString& cle = QStringLiteral("data"));

// Live products of the branch, largest stock first, a page of 20 from `page` * 20.
Rows page(Executor& db, const QString& idm, const QString& idSuc, int page);
// Names or barcodes containing the text, names beginning with it first, then barcodes; at most 200.
Rows rechercher(Executor& db, const QString& idm, const QString& idSuc, const QString& texte);
// The product of that barcode as stored, whatever its status.
std::optional<Row> produitParCode(Executor& db, const QString& code, const QString& idm,
                                  const QString& idSuc);
Rows lignesDelta(Executor& db, const QString& idm, const QString& idSuc, const QStringList& barcodes);

// What the table's open lines hold of each product asked (printed or not), in one query.
QHash<qint64, StatsTable> stats(Executor& db, const QString& table, const QList<qint64>& ids);
// Per currency: lines plus tax, less discounts.
QMap<QString, double> totaux(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
// The signed-in user's lines of the table with a quantity.
int compte(Executor& db, const QString& userId, const QString& idm, const QString& idSuc,
           const QString& table);
// Every user's lines of the table with a quantity: what its preview would show.
int lignesOuvertes(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
// Only this table's lines whose quantity is 0 or less.
void purger(Executor& db, const QString& table);
Rows lignesTable(Executor& db, const QString& idm, const QString& idSuc, const QString& table);

}  // namespace tableRired
