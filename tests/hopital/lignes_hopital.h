#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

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

}  // namespace essaiHopital
