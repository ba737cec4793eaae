/*
 * Reads rows back as SQL literals and compares them with the table's own defaults, overlaid with
 * what a test says it wrote. The defaults come from a real insert that is rolled back, so they
 * follow the schema without being repeated here.
 */
#include "support/colonnes_stockees.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/formats_date.h"

namespace colonnesStockees {
namespace {
// A template because it reads through the service and, in parDefaut, through the executor of the
// open transaction. Only `args` is bound; `table` and `ou` go into the SQL as they are.
template <class Base>
QList<Rangee> lire(Base& db, const QString& table, const QString& ou, const QVariantList& args) {
  QStringList cols;
  for (const Row& c : db.rawQuery("PRAGMA table_info(" + table + ")")) {
    const QString n = c.value("name").toString();
    if (n != "id" && !c.value("dflt_value").toString().contains("CURRENT_TIMESTAMP", Qt::CaseInsensitive))
      cols << QString("quote(\"%1\") AS \"%1\"").arg(n);
  }
  QList<Rangee> l;
  for (const Row& r :
       db.rawQuery("SELECT " + cols.join(", ") + " FROM " + table + " WHERE " + ou + " ORDER BY id", args)) {
    Rangee m;
    for (auto it = r.begin(); it != r.end(); ++it) m.insert(it.key(), it.value().toString());
    l << m;
  }
  return l;
}
}  // namespace

QList<Rangee> rangees(const QString& table, const QString& ou, const QVariantList& args) {
  return lire(DatabaseService::instance(), table, ou, args);
}

Rangee parDefaut(const QString& table) {
  Rangee r;
  try {
    DatabaseService::instance().transaction([&](Executor& t) {
      const qint64 id = t.rawInsert("INSERT INTO " + table + " DEFAULT VALUES");
      r = lire(t, table, "id = " + QString::number(id), {}).value(0);
      // Leaving by an exception undoes the insert; `r` is already filled. A runtime_error from the
      // insert itself is swallowed too and leaves `r` empty, which attendre() rejects.
      throw std::runtime_error("annulée");
    });
  } catch (const std::runtime_error&) {
  }
  return r;
}

void attendre(const Rangee& vu, const QString& table, const Rangee& ecrit) {
  Rangee attendu = parDefaut(table);
  ASSERT_FALSE(attendu.isEmpty()) << table.toStdString();
  for (auto it = ecrit.begin(); it != ecrit.end(); ++it) {
    // A misspelt column fails here instead of joining the expected row.
    ASSERT_TRUE(attendu.contains(it.key())) << table.toStdString() << "." << it.key().toStdString();
    attendu.insert(it.key(), it.value());
  }
  for (auto it = attendu.begin(); it != attendu.end(); ++it)
    EXPECT_EQ(vu.value(it.key()).toStdString(), it.value().toStdString())
        << table.toStdString() << "." << it.key().toStdString();
}

void heureDesDeclencheurs(const QDateTime& moment) {
  DatabaseService::instance().execute(
      QStringLiteral("INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES ('jc_horloge_test', ?)"),
      {moment.toString(formatsDate::kMomentStocke)});
}

// Inner quotes are doubled: l'eau becomes 'l''eau'.
QString texte(const QString& t) {
  return QLatin1Char('\'') + QString(t).replace("'", "''") + QLatin1Char('\'');
}

}  // namespace colonnesStockees
