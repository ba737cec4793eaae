#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "support/semis_essai.h"

// What a sector's fixture reads and sets around what it tests: the database, the first value a query
// gives, a preference, whether the firm works online. A fixture takes it as a second base.
struct AccesBase {
  static void pref(const char* cle, const QString& valeur) {
    PreferencesStore::instance().setString(QString::fromLatin1(cle), valeur);
  }
  static void enLigne(bool oui) {
    pref("internet_only", oui ? QStringLiteral("oui") : QStringLiteral("non"));
  }
  static DatabaseService& base() { return DatabaseService::instance(); }
  // The database for the fixture's own writes (support/semis_essai.h).
  static Semis<DatabaseService> semis() { return Semis<DatabaseService>(base()); }
  template <typename Base>
  static Semis<Base> semis(Base& b) {
    return Semis<Base>(b);
  }
  template <typename Base>
  static Semis<Base> semis(Base* b) {
    return Semis<Base>(*b);
  }
  // The first row that matches, or an empty row.
  static Row ligne(const QString& table, const QString& where, const QVariantList& args = {}) {
    return base().rawQuery("SELECT * FROM " + table + " WHERE " + where, args).value(0);
  }
  static QVariant valeur(const QString& sql, const QVariantList& args = {}) {
    const Rows r = base().rawQuery(sql, args);
    return r.isEmpty() ? QVariant() : r.first().first();
  }
  // Every table, index and trigger of the file, "type name" one a line: what a step or a screen made.
  static QString objetsSchema() {
    QStringList objets;
    for (const Row& r : base().rawQuery(QStringLiteral("SELECT type, name FROM sqlite_master ORDER BY name")))
      objets << r.value(QStringLiteral("type")).toString() + QLatin1Char(' ') +
                    r.value(QStringLiteral("name")).toString();
    return objets.join(QLatin1Char('\n'));
  }
};
