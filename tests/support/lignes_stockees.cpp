/*
 * Reads table rows back as SQL literals and compares them, one row at a time or as the difference
 * between two images of the database. Both kinds of read take their columns from the same filtered
 * list, so a change confined to a left-out column shows in neither. Expected rows start from a
 * default row inserted and rolled back, over which the written columns are laid. Everything goes
 * through the one DatabaseService instance.
 */
#include "support/lignes_stockees.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/proprietaires.h"
#include "support/semis_essai.h"

namespace lignesStockees {
namespace {

// The columns of `table` a write decides, each quoted under its own name.
QString colonnes(const QString& table) {
  QStringList cols;
  for (const Row& c : DatabaseService::instance().rawQuery("PRAGMA table_info(\"" + table + "\")")) {
    const QString n = c.value("name").toString();
    if (n != "id" && !c.value("dflt_value").toString().contains("CURRENT_TIMESTAMP", Qt::CaseInsensitive))
      cols << QString("quote(\"%1\") AS \"%1\"").arg(n);
  }
  return cols.join(", ");
}

Rangee rangee(const Row& r) {
  Rangee m;
  // The rowid serves only as the key in an image; kept here, it would make otherwise equal rows
  // differ.
  for (auto it = r.begin(); it != r.end(); ++it)
    if (it.key() != "__rowid") m.insert(it.key(), it.value().toString());
  return m;
}

}  // namespace

// `ou` goes into the SQL as text and `args` fill its placeholders. The table needs an `id` column
// to sort by, whereas `image` relies on the rowid.
QList<Rangee> rangees(const QString& table, const QString& ou, const QVariantList& args) {
  QList<Rangee> l;
  for (const Row& r : DatabaseService::instance().rawQuery(
           "SELECT " + colonnes(table) + " FROM \"" + table + "\" WHERE " + ou + " ORDER BY id", args))
    l << rangee(r);
  return l;
}

Rangee parDefaut(const QString& table) {
  Rangee r;
  try {
    DatabaseService::instance().transaction([&](Executor& t) {
      const qint64 id = semis(t).rawInsert("INSERT INTO \"" + table + "\" DEFAULT VALUES");
      r = rangees(table, "id = " + QString::number(id)).value(0);
      // Thrown once the row is copied into `r`, which outlives the transaction. A runtime_error
      // from the insert ends in the same catch and leaves `r` empty.
      throw std::runtime_error("annulée");
    });
  } catch (const std::runtime_error&) {
  }
  return r;
}

Rangee surDefauts(const QString& table, const Rangee& ecrit) {
  Rangee r = parDefaut(table);
  for (auto it = ecrit.begin(); it != ecrit.end(); ++it) r.insert(it.key(), it.value());
  return r;
}

void attendre(const Rangee& vu, const QString& table, const Rangee& ecrit, Rangee avant) {
  if (avant.isEmpty()) avant = parDefaut(table);
  // With an empty row and an empty `ecrit`, the last loop would compare nothing and pass.
  ASSERT_FALSE(avant.isEmpty()) << table.toStdString();
  for (auto it = ecrit.begin(); it != ecrit.end(); ++it) {
    ASSERT_TRUE(avant.contains(it.key())) << table.toStdString() << "." << it.key().toStdString();
    avant.insert(it.key(), it.value());
  }
  // A column missing from `vu` reads as empty text, which differs even from a stored empty string,
  // quoted as ''.
  for (auto it = avant.begin(); it != avant.end(); ++it)
    EXPECT_EQ(vu.value(it.key()).toStdString(), it.value().toStdString())
        << table.toStdString() << "." << it.key().toStdString();
}

Image image() {
  auto& db = DatabaseService::instance();
  Image im;
  for (const Row& t : db.rawQuery("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                  "'sqlite_%' AND sql NOT LIKE '%WITHOUT ROWID%' AND sql NOT LIKE 'CREATE "
                                  "VIRTUAL%' ORDER BY name")) {
    const QString table = t.value("name").toString();
    const QString cols = colonnes(table);
    // The entry exists even for a table without rows: `ecrits` walks the later image's tables, and
    // so still sees one that was emptied.
    auto& lignes = im[table];
    for (const Row& r : db.rawQuery("SELECT rowid AS __rowid" + (cols.isEmpty() ? QString() : ", " + cols) +
                                    " FROM \"" + table + "\""))
      lignes.insert(r.value("__rowid").toLongLong(), rangee(r));
  }
  return im;
}

QMap<QString, QList<Rangee>> ecrits(const Image& avant, const Image& apres) {
  QMap<QString, QList<Rangee>> d;
  for (auto t = apres.begin(); t != apres.end(); ++t) {
    const auto a = avant.value(t.key());
    // With rows 1:A, 2:B before and 2:C, 3:D after, the table lists C and D, and its "-" entry
    // lists rowid 1.
    for (auto r = t->begin(); r != t->end(); ++r)
      if (!a.contains(r.key()) || a.value(r.key()) != r.value()) d[t.key()] << r.value();
    for (auto r = a.begin(); r != a.end(); ++r)
      if (!t->contains(r.key())) d[t.key() + "-"] << Rangee{{"rowid", QString::number(r.key())}};
  }
  return d;
}

void heureDesDeclencheurs(const QDateTime& moment) {
  DatabaseService::instance().execute(
      QStringLiteral("INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES ('jc_horloge_test', ?)"),
      {moment.toString(formatsDate::kMomentStocke)});
}

}  // namespace lignesStockees
