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
#include "support/lignes_stockees.h"
#include "support/semis_essai.h"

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

// A sale line written without its hour takes the table's own stamp, from the wall clock unless told:
// the test's fixed clock.
inline void heureDesLignes(const QDateTime& moment) {
  semis(DatabaseService::instance())
      .rawUpdate("INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES ('jc_horloge_test', ?)",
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
  semis(DatabaseService::instance()).insert("patients", autres);
}

// A row of firm M1 in branch S1, in use, with the columns given over those.
inline void insererActif(const QString& table, const Row& colonnes) {
  Row r{{"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}};
  r.insert(colonnes);
  semis(DatabaseService::instance()).insert(table, r);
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
