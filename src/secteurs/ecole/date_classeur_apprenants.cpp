/*
 * Turns the text of one date cell into the stored day text by trying each accepted form in turn:
 * serial number, year first, day first, then ISO. Digit groups pass through formater, whose empty
 * result lire turns into a refusal, so an empty string from lire means only an empty cell.
 */
#include "secteurs/ecole/date_classeur_apprenants.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include "core/formats_date.h"

QString dateClasseurApprenants::formater(int annee, int mois, int jour) {
  if (!QDate(annee, mois, jour).isValid()) return {};
  return QStringLiteral("%1-%2-%3")
      .arg(annee, 4, 10, QLatin1Char('0'))
      .arg(mois, 2, 10, QLatin1Char('0'))
      .arg(jour, 2, 10, QLatin1Char('0'));
}

std::optional<QString> dateClasseurApprenants::lire(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) return QString();
  static const QRegularExpression entier(QStringLiteral("^\\d+$"));
  // Text made only of digits is settled here: 45292 gives 2024-01-01, while 20240115 is above the
  // range and is refused rather than tried as another form.
  if (entier.match(t).hasMatch()) {
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok && n >= 20000 && n <= 80000)
      return QDate(1899, 12, 30).addDays(n).toString(formatsDate::kJourStocke);
    return std::nullopt;
  }
  // A form read but no day of the calendar ("2026/13/45", "31/02/2020") is refused, never stored.
  const auto reelle = [](const QString& d) { return d.isEmpty() ? std::nullopt : std::optional<QString>(d); };
  // The pattern has no end anchor, so a time after the day is ignored.
  static const QRegularExpression amj(QStringLiteral("^(\\d{4})[/.-](\\d{1,2})[/.-](\\d{1,2})"));
  if (const auto m = amj.match(t); m.hasMatch())
    return reelle(formater(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
  static const QRegularExpression jma(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})"));
  if (const auto m = jma.match(t); m.hasMatch())
    return reelle(formater(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()));
  const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
  if (iso.isValid()) return iso.date().toString(formatsDate::kJourStocke);
  return std::nullopt;
}
