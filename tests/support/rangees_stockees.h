#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "core/database_service.h"
#include "core/executor.h"

// Rows compared as SQLite stores them: quote() tells NULL from '' from 0 from 0.0.
namespace rangeesStockees {

using Rangee = QMap<QString, QString>;

// Each column of the rows of `table` matching `ou`, the key and time stamps left out, in row order.
inline QList<Rangee> lire(const QString& table, const QString& ou, const QVariantList& args = {}) {
  auto& db = DatabaseService::instance();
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

// The row a bare insert leaves, thrown away.
inline Rangee parDefaut(const QString& table) {
  Rangee r;
  try {
    DatabaseService::instance().transaction([&](Executor& t) {
      const qint64 id = t.rawInsert("INSERT INTO " + table + " DEFAULT VALUES");
      r = lire(table, "id = " + QString::number(id)).value(0);
      throw std::runtime_error("annulée");
    });
  } catch (const std::runtime_error&) {
  }
  return r;
}

// `vu` holds what `ecrit` names and the table's defaults everywhere else.
inline void attendre(const Rangee& vu, const QString& table, const Rangee& ecrit) {
  Rangee attendu = parDefaut(table);
  ASSERT_FALSE(attendu.isEmpty()) << table.toStdString();
  for (auto it = ecrit.begin(); it != ecrit.end(); ++it) {
    ASSERT_TRUE(attendu.contains(it.key())) << table.toStdString() << "." << it.key().toStdString();
    attendu.insert(it.key(), it.value());
  }
  for (auto it = attendu.begin(); it != attendu.end(); ++it)
    EXPECT_EQ(vu.value(it.key()).toStdString(), it.value().toStdString())
        << table.toStdString() << "." << it.key().toStdString();
}

// A text as quote() gives it.
inline QString texte(const QString& t) { return "'" + QString(t).replace("'", "''") + "'"; }

}  // namespace rangeesStockees
