#include "tableur/cellule_classeur.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "core/formats_date.h"
#include "core/lecteur_nombre.h"

namespace celluleClasseur {
namespace {
// The spreadsheet's day 0, as its day numbers count from 1 March 1900 on (it holds 1900 a leap year).
const QDate kJourZero(1899, 12, 30);
// 9999-12-31, the last day a date cell can hold.
constexpr double kDernierJour = 2958465;

QString entre(const QString& texte) { return texte.left(40); }

std::optional<QDate> jourDuTableur(double n) {
  // Before 1 March 1900 the day numbers are off by the spreadsheet's 29 February 1900: no expiry lies there.
  if (!(n >= 61) || n > kDernierJour) return std::nullopt;
  return kJourZero.addDays(qint64(std::floor(n)));
}

std::optional<QDate> dateEcrite(const QString& t) {
  static const QRegularExpression iso(
      QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})([T ][0-9:.]*(Z|[+-]\\d{2}:?\\d{2})?)?$"));
  static const QRegularExpression compacte(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
  static const QRegularExpression francaise(QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4})$"));
  QDate d;
  if (const auto m = iso.match(t); m.hasMatch())
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  else if (const auto c = compacte.match(t); c.hasMatch())
    d = QDate(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt());
  else if (const auto f = francaise.match(t); f.hasMatch())
    d = QDate(f.captured(4).toInt(), f.captured(3).toInt(), f.captured(1).toInt());
  else
    return std::nullopt;
  if (!d.isValid()) return std::nullopt;
  return d;
}
}  // namespace

NombreLu nombre(const QString& texte, int ligne, const QString& colonne, const BornesNombre& bornes) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) return {0.0, {}};
  // "1,000" or "1.000": a thousand written with its group separator, or one with three decimals?
  // Refused rather than guessed (a number cell never reads so: the reader writes it unambiguously).
  if (lecteurNombre::ambigu(t))
    return {std::nullopt,
            QStringLiteral("Ligne %1 : « %2 » est ambigu (« %3 ») : ").arg(ligne).arg(colonne, entre(t)) +
                lecteurNombre::conseilAmbigu()};
  const std::optional<double> v = lecteurNombre::lireCellule(t);
  if (v && *v >= 0 && (!bornes.entier || std::trunc(*v) == *v)) {
    if (*v <= bornes.plafond) return {v, {}};
    return {std::nullopt,
            QStringLiteral("Ligne %1 : « %2 » dépasse %3 (« %4 »).")
                .arg(ligne)
                .arg(colonne, QLocale(QLocale::French).toString(qint64(bornes.plafond)), entre(t))};
  }
  return {std::nullopt,
          QStringLiteral("Ligne %1 : « %2 » doit être un nombre %3 (« %4 »).")
              .arg(ligne)
              .arg(colonne,
                   bornes.entier ? QStringLiteral("entier positif ou nul") : QStringLiteral("positif ou nul"),
                   entre(t))};
}

DateLue date(const QString& texte, int ligne, const QString& colonne) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) return {QString(), {}};
  std::optional<QDate> d;
  // Eight digits are a written date, never a day number (those end in 9999 at seven).
  if (t.size() != 8 || t.contains(QLatin1Char('.')))
    if (const std::optional<double> n = lecteurNombre::lireCellule(t)) d = jourDuTableur(*n);
  if (!d) d = dateEcrite(t);
  if (d) return {d->toString(formatsDate::kJourStocke), {}};
  return {std::nullopt,
          QStringLiteral("Ligne %1 : « %2 » doit être une date, 31/12/2026 ou 2026-12-31 (« %3 »).")
              .arg(ligne)
              .arg(colonne, entre(t))};
}

}  // namespace celluleClasseur
