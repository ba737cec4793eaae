/*
 * Decides whether a JSON value may stand in a numeric column and words the reason when it may not.
 * refus() turns the value into a double, then tests the ceiling and lastly the sign, so the first
 * failed test gives the message. typeNumerique() is for the caller to pick the columns, since
 * refus() does not look at the declared type.
 */
#include "core/bornes_colonnes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace bornesColonnes {
namespace {
// QJsonDocument takes only an array or an object, so the value is wrapped and the brackets cut
// off: [true] gives true.
QString texteBrutDeLaValeur(const QJsonValue& v) {
  const QString t =
      v.isString()
          ? v.toString()
          : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
  return t.left(40);
}
}  // namespace

// Matches fragments anywhere, so BIGINT passes through INT and FLOAT through FLOA.
bool typeNumerique(const QString& declare) {
  const QString t = declare.toUpper();
  for (const char* motif : {"INT", "REAL", "FLOA", "DOUB", "NUMERIC", "DECIMAL"})
    if (t.contains(QLatin1String(motif))) return true;
  return false;
}

bool jamaisNegative(const QString& table, const QString& colonne) {
  if (colonne == QLatin1String("pa") || colonne == QLatin1String("pv") ||
      colonne == QLatin1String("pv_gros") || colonne.startsWith(QLatin1String("prix")) ||
      colonne == QLatin1String("tva") || colonne == QLatin1String("remise") ||
      colonne == QLatin1String("taux") || colonne == QLatin1String("montant"))
    return true;
  return table == QLatin1String("ventes") &&
         (colonne == QLatin1String("qte") || colonne.startsWith(QLatin1String("tot_")));
}

QString refus(const QString& table, const QString& colonne, const QJsonValue& v) {
  double d = 0;
  if (v.isNull() || v.isUndefined()) return {};
  if (v.isDouble()) {
    d = v.toDouble();
  } else if (v.isString()) {
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    bool lu = false;
    d = t.toDouble(&lu);
    if (!lu)
      return colonne + QStringLiteral(" : valeur non numérique (") + texteBrutDeLaValeur(v) +
             QLatin1Char(')');
  } else {
    // A boolean is no number: SQLite would keep it as 1 or 0 where a quantity or an amount is meant.
    return colonne + QStringLiteral(" : valeur non numérique (") + texteBrutDeLaValeur(v) + QLatin1Char(')');
  }
  // Text such as "nan" or "inf" parses as a double, and NaN would pass the ceiling comparison,
  // hence isfinite. Exactly 1e12 is accepted.
  if (!std::isfinite(d) || std::fabs(d) > kPlafond)
    return colonne + QStringLiteral(" : valeur hors bornes (") + texteBrutDeLaValeur(v) + QLatin1Char(')');
  if (d < 0 && jamaisNegative(table, colonne))
    return colonne + QStringLiteral(" : valeur négative (") + texteBrutDeLaValeur(v) + QLatin1Char(')');
  return {};
}
}  // namespace bornesColonnes
