#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <stdexcept>

#include "core/database_service.h"
#include "core/erreur.h"

// What the hospital tests read back: local rows and refusals.
namespace essaiHopital {

// The rows of a local table that match, in the order they were written.
inline Rows lignes(const QString& table, const QString& where = "1", const QVariantList& args = {}) {
  return DatabaseService::instance().query(table, {{}, where, args, "id"});
}

// The first of them, or an empty row.
inline Row ligne(const QString& table, const QString& where, const QVariantList& args = {}) {
  const Rows r = lignes(table, where, args);
  return r.isEmpty() ? Row{} : r.first();
}

// Each column of the rows of `table` that match, as SQLite quotes it (NULL, '' and 0 apart), the row
// id and the time stamps the table stamps itself left out.
using Stockee = QMap<QString, QString>;
inline QList<Stockee> stockees(const QString& table, const QString& where = "1") {
  auto& db = DatabaseService::instance();
  QStringList cols;
  for (const Row& c : db.rawQuery("PRAGMA table_info(\"" + table + "\")")) {
    const QString n = c.value("name").toString();
    if (n != "id" && !c.value("dflt_value").toString().contains("CURRENT_TIMESTAMP", Qt::CaseInsensitive))
      cols << QString("quote(\"%1\") AS \"%1\"").arg(n);
  }
  QList<Stockee> l;
  for (const Row& r :
       db.rawQuery("SELECT " + cols.join(", ") + " FROM \"" + table + "\" WHERE " + where + " ORDER BY id")) {
    Stockee m;
    for (auto it = r.begin(); it != r.end(); ++it) m.insert(it.key(), it.value().toString());
    l << m;
  }
  return l;
}

// The row a bare insert leaves, thrown away.
inline Stockee parDefaut(const QString& table) {
  Stockee r;
  try {
    DatabaseService::instance().transaction([&](Executor& t) {
      const qint64 id = t.rawInsert("INSERT INTO \"" + table + "\" DEFAULT VALUES");
      r = stockees(table, "id = " + QString::number(id)).value(0);
      throw std::runtime_error("annulée");
    });
  } catch (const std::runtime_error&) {
  }
  return r;
}

// `vu` is `avant` with the columns of `ecrit` over it, every column compared; `avant` empty: the
// table's bare row.
inline void attendreStockee(const Stockee& vu, const QString& table, const Stockee& ecrit,
                            Stockee avant = {}) {
  if (avant.isEmpty()) avant = parDefaut(table);
  ASSERT_FALSE(avant.isEmpty()) << table.toStdString();
  for (auto it = ecrit.begin(); it != ecrit.end(); ++it) {
    ASSERT_TRUE(avant.contains(it.key())) << table.toStdString() << "." << it.key().toStdString();
    avant.insert(it.key(), it.value());
  }
  for (auto it = avant.begin(); it != avant.end(); ++it)
    EXPECT_EQ(vu.value(it.key()).toStdString(), it.value().toStdString())
        << table.toStdString() << "." << it.key().toStdString();
}

// A sale line written without its hour takes the table's own stamp, from the wall clock unless told:
// the test's fixed clock.
inline void heureDesLignes(const QDateTime& moment) {
  DatabaseService::instance().rawUpdate(
      "INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES ('jc_horloge_test', ?)",
      {moment.toString("yyyy-MM-dd HH:mm:ss")});
}

inline int nombre(const QString& table) {
  return DatabaseService::instance()
      .rawQuery("SELECT COUNT(*) AS n FROM " + table)
      .value(0)
      .value("n")
      .toInt();
}

// The message of the refusal `f` meets, or "" when it goes through.
template <class Refus = ErreurMeruva>
QString refus(const std::function<void()>& f) {
  try {
    f();
  } catch (const Refus& e) {
    return e.message();
  }
  return {};
}

// Marie Kabila (P1, phone 0990), a patient of firm M1 in branch S1, with the other columns given.
inline void marie(Row autres = {}) {
  autres.insert(Row{{"iu", "P1"},
                    {"nom", "Kabila"},
                    {"prenom", "Marie"},
                    {"telephone", "0990"},
                    {"idm", "M1"},
                    {"id_suc", "S1"}});
  DatabaseService::instance().insert("patients", autres);
}

// A row of firm M1 in branch S1, in use, with the columns given over those.
inline void insererActif(const QString& table, const Row& colonnes) {
  Row r{{"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}};
  r.insert(colonnes);
  DatabaseService::instance().insert(table, r);
}

// Room `code`, with the other columns given.
inline void chambre(const QString& code, const QString& description, double tarif) {
  insererActif("chambresHopital", {{"code", code}, {"description", description}, {"tarif", tarif}});
}

// Bed `code` of room `chambreLit`, held by `occupant` ("no": free), with the other columns given.
inline void lit(const QString& code, const QString& chambreLit, const QString& occupant, Row autres = {}) {
  autres.insert(Row{{"code", code}, {"codechambre", chambreLit}, {"codepatient", occupant}});
  insererActif("admissionHopital", autres);
}

}  // namespace essaiHopital
