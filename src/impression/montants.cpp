/*
 * Writes amounts and quantities as text. formatFr does the rounding, the grouping and the decimal
 * comma, and the amount functions choose its decimals; formatQuantite works apart and keeps a dot.
 * NaN and infinity come out as zero.
 */
#include "impression/montants.h"

#include <QLocale>
#include <cmath>

namespace montants {

QString formatFr(double valeur, int decimales) {
  if (!std::isfinite(valeur)) valeur = 0;
  const double facteur = std::pow(10.0, decimales);
  const double arrondi = std::round(std::abs(valeur) * facteur) / facteur;  // std::round: halves away from 0
  const QString brut = QString::number(arrondi, 'f', decimales);
  const qsizetype point = brut.indexOf(QLatin1Char('.'));
  const QString entier = point < 0 ? brut : brut.left(point);
  QString groupe;
  for (qsizetype i = 0; i < entier.size(); ++i) {
    // A narrow no-break space goes in wherever a multiple of three digits remains: 1234567 is cut
    // after 1 and after 4.
    if (i > 0 && (entier.size() - i) % 3 == 0) groupe += QChar(0x202F);
    groupe += entier.at(i);
  }
  // The sign depends on the rounded value, so -0.004 with two decimals gives "0,00" and not
  // "-0,00".
  QString r = (valeur < 0 && arrondi != 0) ? QStringLiteral("-") + groupe : groupe;
  if (point >= 0) r += QLatin1Char(',') + brut.mid(point + 1);
  return r;
}

QString formatSouple(double valeur) {
  return std::fmod(valeur, 1.0) == 0 ? formatFr(valeur, 0) : formatFr(valeur, 2);
}

QString formatMontant(double valeur, const QString& suffixe, const QString& separateur) {
  const QString n = formatFr(valeur, 2);
  return suffixe.isEmpty() ? n : n + separateur + suffixe;
}

QString suffixeDevise(const QString& devise) {
  // Any other currency, even an empty text, gives "FC".
  return devise.trimmed().toUpper() == QLatin1String("USD") ? QStringLiteral("$") : QStringLiteral("FC");
}

QString formatTableau(double valeur) {
  QString t = formatFr(valeur, std::fmod(valeur, 1.0) == 0 ? 0 : 2);
  // Grouping is taken out again: 1234.5 gives "1234,50".
  t.remove(QChar(0x202F));
  return t;
}

QString formatQuantite(double valeur) {
  if (!std::isfinite(valeur)) valeur = 0;
  if (std::fmod(valeur, 1.0) == 0) return QString::number(valeur, 'f', 0);
  const QString court = QString::number(valeur, 'f', QLocale::FloatingPointShortest);
  const qsizetype point = court.indexOf(QLatin1Char('.'));
  // More than two decimals in the shortest form means three are shown: 0.125 stays "0.125", while
  // 1.5 gives "1.50".
  const bool troisDecimales = point >= 0 && court.size() - point - 1 > 2;
  return QString::number(valeur, 'f', troisDecimales ? 3 : 2);
}

}  // namespace montants
