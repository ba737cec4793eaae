/*
 * Pins the formatsDate patterns in both directions: the text a moment is written as, and the
 * moment a stored text is read back as. The first test checks the printed forms of one moment, the
 * second the stored patterns, the third the functions that turn a stored value into display text.
 * The last two walk a table and name the current row with SCOPED_TRACE, so a failure tells which
 * case broke.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/formats_date.h"

namespace fd = formatsDate;

// Documents print the moment padded: a reader never sees "9:5:3".
TEST(FormatsDate, MomentDesDocumentsAvecSesZeros) {
  const QDateTime matin(QDate(2026, 12, 30), QTime(9, 5, 3));
  EXPECT_EQ(matin.toString(fd::kMomentDocument), "2026-12-30 09:05:03");
  EXPECT_EQ(matin.time().toString(fd::kHeureSecondes), "09:05:03");
  EXPECT_EQ(fd::heure(matin.time()), "09:05");
  EXPECT_EQ(fd::jour(matin.date()), "30/12/2026");
  EXPECT_EQ(fd::moment(matin), "30/12/2026 09:05");
  EXPECT_EQ(fd::jourNomme(QDate(2025, 3, 10)), "lundi 10 mars 2025");
}

// What the database, the server and the files hold is read back as it was written, to the unit
// each form keeps.
TEST(FormatsDate, FormesStockeesRelues) {
  // Month, day, hour, minute and second are all single digits and the milliseconds are 6, so a
  // pattern that forgot its padding would show at once.
  const QDateTime m(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
  struct Cas {
    const QString& format;
    const char* ecrit;
    QDateTime relu;
  };
  // A unit the pattern leaves out is read back as zero: "2026-01-02 03:04" gives 03:04:00.000, not
  // the 03:04:05.006 it was written from.
  const QDateTime seconde(m.date(), QTime(3, 4, 5));
  const QDateTime minute(m.date(), QTime(3, 4));
  const Cas cas[] = {
      {fd::kJourStocke, "2026-01-02", m.date().startOfDay()},
      {fd::kMomentStocke, "2026-01-02 03:04:05", seconde},
      {fd::kMomentStockeMinute, "2026-01-02 03:04", minute},
      {fd::kMomentStockeMs, "2026-01-02 03:04:05.006", m},
      {fd::kMomentIso, "2026-01-02T03:04:05", seconde},
      {fd::kMomentIsoMinute, "2026-01-02T03:04", minute},
      {fd::kMomentIsoMs, "2026-01-02T03:04:05.006", m},
      {fd::kHorodatage, "20260102030405", seconde},
      {fd::kHorodatageMs, "20260102030405006", m},
      {fd::kMoisCle, "2026-01", QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.format.toStdString());
    EXPECT_EQ(m.toString(c.format), c.ecrit);
    // The month key has no day, so "2026-01" is read as the first of the month at midnight, not as
    // the 2nd.
    EXPECT_EQ(QDateTime::fromString(QString::fromLatin1(c.ecrit), c.format), c.relu);
  }
}

// A stored value, whatever form it was kept in, as people read it; a text that is no date is left
// as it is.
TEST(FormatsDate, ValeursStockeesLisibles) {
  struct Cas {
    QVariant stocke;
    const char* jour;
    const char* moment;
    const char* momentA;
  };
  // A date alone gets no invented 00:00. "2025-02-30" has the right shape but is no day of the
  // calendar, so it comes back unchanged, like "2026-3-5" without its zeros.
  const Cas cas[] = {
      {"2025-03-01", "01/03/2025", "01/03/2025", "01/03/2025"},
      {" 2025-03-01 ", "01/03/2025", "01/03/2025", "01/03/2025"},
      {"2025-03-01 14:05:09", "01/03/2025", "01/03/2025 14:05", "01/03/2025 à 14:05"},
      {"2025-03-01T14:05", "01/03/2025", "01/03/2025 14:05", "01/03/2025 à 14:05"},
      {"2025-03-01T14:05:09.250", "01/03/2025", "01/03/2025 14:05", "01/03/2025 à 14:05"},
      {QDateTime(QDate(2025, 3, 1), QTime(14, 5)), "01/03/2025", "01/03/2025 14:05", "01/03/2025 à 14:05"},
      {"2025-02-30", "2025-02-30", "2025-02-30", "2025-02-30"},
      {"2026-03-05X14:30", "2026-03-05X14:30", "2026-03-05X14:30", "2026-03-05X14:30"},
      {"05/03/2026", "05/03/2026", "05/03/2026", "05/03/2026"},
      {"2026-3-5", "2026-3-5", "2026-3-5", "2026-3-5"},
      {"—", "—", "—", "—"},
      {QVariant(), "", "", ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.stocke.toString().toStdString());
    EXPECT_EQ(fd::jourLisible(c.stocke), QString::fromUtf8(c.jour));
    EXPECT_EQ(fd::momentLisible(c.stocke), QString::fromUtf8(c.moment));
    EXPECT_EQ(fd::momentLisible(c.stocke, fd::kMomentA), QString::fromUtf8(c.momentA));
  }
  // The second argument replaces the text that is no date: "hier" gives "?" instead of itself.
  EXPECT_EQ(fd::jourLisible(QStringLiteral("hier"), QStringLiteral("?")), "?");
}
