#pragma once

#include <QString>
#include <QVariantList>

#include "core/executor.h"
#include "core/proprietaires.h"

// A fixture's own writes, rows or a bent schema (a failing trigger, a dropped table): each statement
// under the test scope alone, so the code under test never writes under it. `Base` is the database
// service or a connection (anything with the executor's write calls).
template <typename Base>
class Semis {
 public:
  explicit Semis(Base& base) : _base(base) {}

  qint64 insert(const QString& table, const Row& valeurs, Conflit conflit = Conflit::Aucun) {
    const proprietaires::PorteeEssai essai;
    return _base.insert(table, valeurs, conflit);
  }
  int update(const QString& table, const Row& valeurs, const QString& where = {},
             const QVariantList& args = {}) {
    const proprietaires::PorteeEssai essai;
    return _base.update(table, valeurs, where, args);
  }
  int supprimerLignes(const QString& table, const QString& where, const QVariantList& args = {}) {
    const proprietaires::PorteeEssai essai;
    return _base.supprimerLignes(table, where, args);
  }
  int rawUpdate(const QString& sql, const QVariantList& args = {}) {
    const proprietaires::PorteeEssai essai;
    return _base.rawUpdate(sql, args);
  }
  qint64 rawInsert(const QString& sql, const QVariantList& args = {}) {
    const proprietaires::PorteeEssai essai;
    return _base.rawInsert(sql, args);
  }
  void execute(const QString& sql, const QVariantList& args = {}) {
    const proprietaires::PorteeEssai essai;
    _base.execute(sql, args);
  }

 private:
  Base& _base;
};

template <typename Base>
Semis<Base> semis(Base& base) {
  return Semis<Base>(base);
}
template <typename Base>
Semis<Base> semis(Base* base) {
  return Semis<Base>(*base);
}

// A schema step run by itself, in the scope the schema runner gives its steps.
template <typename Etape, typename Base, typename Preferences>
void etapeSeule(Etape&& etape, Base&& base, Preferences&& preferences) {
  const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
  etape.upgrade(base, preferences);
}
