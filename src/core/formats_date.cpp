/*
 * Turns dates into text for people and reads stored text back. The functions that take a stored
 * value go through lireStocke, which trims the text and splits on its length: up to 10 characters
 * is a day, more is a moment. Unreadable text gives an invalid QDateTime, and the callers then
 * fall back.
 */
#include "core/formats_date.h"

#include <QDateTime>
#include <QLocale>

namespace formatsDate {

QString jour(const QDate& d) { return d.toString(kJour); }

QString heure(const QTime& t) { return t.toString(kHeure); }

QString moment(const QDateTime& m) { return m.toString(kMoment); }

QString jourNomme(const QDate& d) {
  return QLocale(QLocale::French, QLocale::France).toString(d, kJourNomme);
}

QDateTime lireStocke(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.size() <= 10) {
    const QDate d = QDate::fromString(t, kJourStocke);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
  }
  QString iso = t;
  // Index 10 exists here; "2026-12-30 09:05" becomes "2026-12-30T09:05" for the ISO reading.
  if (iso.at(10) == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
  return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

QString jourLisible(const QVariant& stocke, const QString& sinon) {
  const QDateTime m = lireStocke(stocke.toString());
  return m.isValid() ? m.date().toString(kJour) : sinon;
}

QString jourLisible(const QVariant& stocke) { return jourLisible(stocke, stocke.toString()); }

QString momentLisible(const QVariant& stocke, const QString& format) {
  const QString t = stocke.toString();
  const QDateTime m = lireStocke(t);
  if (!m.isValid()) return t;
  return t.trimmed().size() <= 10 ? m.date().toString(kJour) : m.toString(format);
}

}  // namespace formatsDate
