/*
 * Turns amounts into whole cents and numbers into text. One rounding step on the absolute value
 * feeds the cent conversion, the French writing and the fixed-decimals writing, and each of these
 * puts the sign back itself. The currency formatters then choose a number form and how the
 * currency is joined to it. The ticket quantity, shortest and form-field writings print the double
 * without that step.
 */
#include "core/montants.h"

#include "core/en_texte.h"
#include "core/lecteur_nombre.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace montants {
namespace {
// |valeur| in units of 10^-decimales, halves away from zero. The binary noise of a typed decimal
// (29.995 is stored as 29.99499...) is rounded off first, so the half is decided as it was typed.
double unitesMontants(double valeur, int decimales) {
  // NaN and infinity count as zero, since converting them to an integer later would be undefined.
  if (!std::isfinite(valeur)) return 0;
  const double brut = std::abs(valeur) * std::pow(10.0, decimales);
  // The inner round keeps six decimals of a unit: 1.005 gives 100.49999999999999, brought back to
  // 100.5, which the outer round takes to 101.
  return std::round(std::round(brut * 1e6) / 1e6);
}
}  // namespace

qint64 centimes(double montant) {
  constexpr double kPlafondCentimes = 9e15;  // beyond it a double no longer holds whole cents
  // Capped before the cast, so that a huge amount still fits in a qint64.
  const double c = std::min(unitesMontants(montant, 2), kPlafondCentimes);
  return montant < 0 ? -qint64(c) : qint64(c);
}

double arrondi(double montant) { return double(centimes(montant)) / 100.0; }

QString formatFr(double valeur, int decimales) {
  if (!std::isfinite(valeur)) valeur = 0;
  const double absolu = unitesMontants(valeur, decimales) / std::pow(10.0, decimales);
  const QString brut = QString::number(absolu, 'f', decimales);
  const qsizetype point = brut.indexOf(QLatin1Char('.'));
  const QString entier = point < 0 ? brut : brut.left(point);
  QString groupe;
  for (qsizetype i = 0; i < entier.size(); ++i) {
    // A separator goes in wherever a multiple of three digits remains: "1234567" is cut before
    // indexes 1 and 4, and the first digit never gets one.
    if (i > 0 && (entier.size() - i) % 3 == 0) groupe += QChar(0x202F);
    groupe += entier.at(i);
  }
  // The sign depends on the rounded value, so -0.004 at two decimals gives "0,00" and not "-0,00".
  QString r = (valeur < 0 && absolu != 0) ? QStringLiteral("-") + groupe : groupe;
  if (point >= 0) r += QLatin1Char(',') + brut.mid(point + 1);
  return r;
}

namespace {
QString sansZerosInutiles(QString t) {
  // Without a comma the zeros are part of the whole number: stripping them would turn "1500" into
  // "15".
  if (!t.contains(QLatin1Char(','))) return t;
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  if (t.endsWith(QLatin1Char(','))) t.chop(1);
  return t;
}

QString avecDevise(const QString& nombre, const QString& devise) {
  return devise.isEmpty() ? nombre : nombre + QChar(0x00A0) + devise;
}

// The texts that ask for a plain space between the number and its currency.
QString avecDeviseEspace(const QString& nombre, const QString& devise) {
  return devise.isEmpty() ? nombre : nombre + QLatin1Char(' ') + devise;
}
}  // namespace
QString formatQuantiteFr(double valeur, int decimales) {
  return sansZerosInutiles(formatFr(valeur, decimales));
}

QString formatPourcent(double valeur) { return formatQuantiteFr(valeur) + QChar(0x00A0) + QLatin1Char('%'); }

QString formatMontant(double valeur, const QString& devise) {
  return avecDevise(formatFr(valeur, 2), devise);
}

QString formatMontantDocument(double valeur, const QString& devise) {
  // Wholeness is tested on the value before rounding: 15 gives "15" but 14.999 gives "15,00".
  return avecDevise(formatFr(valeur, std::fmod(valeur, 1.0) == 0 ? 0 : 2), devise);
}

QString parDevise(const QList<QPair<QString, double>>& sommes, const QString& separateur,
                  const QString& vide) {
  if (sommes.isEmpty()) return vide;
  QStringList parts;
  parts.reserve(sommes.size());
  for (const auto& [devise, somme] : sommes) parts << formatMontant(somme, devise);
  return parts.join(separateur);
}

QString suffixeDevise(const QString& devise) {
  return devise.trimmed().toUpper() == QLatin1String("USD") ? QStringLiteral("$") : QStringLiteral("FC");
}

QString formatTableau(double valeur, const QString& devise) {
  QString t = formatFr(valeur, std::fmod(valeur, 1.0) == 0 ? 0 : 2);
  // Only the grouping space goes; the U+00A0 before the currency is added afterwards and stays.
  t.remove(QChar(0x202F));
  return avecDevise(t, devise);
}

QString formatQuantite(double valeur) {
  if (!std::isfinite(valeur)) valeur = 0;
  if (std::fmod(valeur, 1.0) == 0) return QString::number(valeur, 'f', 0);
  const QString court = QString::number(valeur, 'f', QLocale::FloatingPointShortest);
  const qsizetype point = court.indexOf(QLatin1Char('.'));
  // Counts the digits after the point in the shortest writing: 0.125 has three and keeps them, 1.5
  // has one and is padded to "1.50".
  const bool troisDecimales = point >= 0 && court.size() - point - 1 > 2;
  return QString::number(valeur, 'f', troisDecimales ? 3 : 2);
}

QString formatSimple(double valeur) {
  if (!std::isfinite(valeur)) valeur = 0;
  QString t = QString::number(valeur, 'f', QLocale::FloatingPointShortest);
  if (!t.contains(QLatin1Char('.'))) t += QStringLiteral(".0");
  return t;
}

QString formatFixe(double valeur, int decimales) {
  const double unites = unitesMontants(valeur, decimales);
  const QString texte = QString::number(unites / std::pow(10.0, decimales), 'f', decimales);
  // As in formatFr, a negative value that rounds to zero loses its sign: -0.001 gives "0.00".
  return valeur < 0 && unites > 0 ? QLatin1Char('-') + texte : texte;
}

QString formatChamp(const QVariantMap& ligne, const char* cle) {
  return formatMontant(lecteurNombre::champ(ligne, cle), enTexte::champ(ligne, "devise"));
}

QString formatChampDocument(const QVariantMap& ligne, const char* cle) {
  return formatMontantDocument(lecteurNombre::champ(ligne, cle), enTexte::champ(ligne, "devise"));
}

QString formatEcole(double valeur, const QString& devise) {
  return avecDeviseEspace(formatFixe(valeur, 2), devise);
}

QString formatSms(double valeur, const QString& devise) {
  const qint64 c = centimes(valeur);
  // Wholeness is tested on the cents here, so 4.999 becomes 500 and is written "5", while 12.5
  // becomes 1250 and is written "12.50".
  return avecDeviseEspace(c % 100 == 0 ? QString::number(c / 100) : formatFixe(double(c) / 100, 2), devise);
}

QString formatConsole(double valeur, const QString& devise) {
  return avecDeviseEspace(formatFixe(valeur, 2), devise);
}

QString formatDeviseDevant(double valeur, const QString& devise) {
  return devise + QLatin1Char(' ') + formatFr(valeur, 2);
}

QString formatSaisi(double valeur, const QString& devise) {
  // The 1e15 bound keeps the integer cast in range. Other values get 15 significant digits, enough
  // to hide binary noise: 0.1 + 0.2 is written "0.3".
  const QString n = valeur == std::floor(valeur) && std::abs(valeur) < 1e15
                        ? QString::number(qint64(valeur))
                        : QString::number(valeur, 'g', 15);
  return avecDeviseEspace(n, devise);
}

QString formatAddition(double valeur, const QString& marque) {
  return avecDeviseEspace(formatFr(valeur, 2), marque);
}

QString formatAdditionDollars(double valeur) { return formatFr(valeur, 2) + QLatin1Char('$'); }

QString formatSimpleDevise(double valeur, const QString& devise) {
  return avecDeviseEspace(formatSimple(valeur), devise);
}

}  // namespace montants
