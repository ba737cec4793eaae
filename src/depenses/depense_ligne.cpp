#include "depenses/depense_ligne.h"

#include <QDebug>
#include <QSet>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"

namespace depenseLigne {

QString numeroBon() { return horloge::maintenant().toString(formatsDate::kHorodatage) + queueIu(); }

Rows valeursPrecedentes(const QString& colonne, const QString& texte, const QString& idm,
                        const QString& idSuc) {
  if (colonne != QLatin1String("beneficiaire") && colonne != QLatin1String("motif")) return {};
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT ") + colonne + QStringLiteral(" AS v FROM depenses WHERE ") + colonne +
          QStringLiteral(" LIKE ? AND idm = ? AND id_suc = ? LIMIT 5"),
      {QString(QLatin1Char('%') + texte + QLatin1Char('%')), idm, idSuc});
}

Row _colonnesConnues(Executor& executor, const Row& ligne) {
  try {
    QSet<QString> noms;
    for (const Row& c : executor.rawQuery(QStringLiteral("PRAGMA table_info(depenses)")))
      noms.insert(c.value(QStringLiteral("name")).toString());
    if (noms.isEmpty()) return ligne;
    Row connue;
    for (auto it = ligne.cbegin(); it != ligne.cend(); ++it)
      if (noms.contains(it.key())) connue.insert(it.key(), it.value());
    return connue.isEmpty() ? ligne : connue;
  } catch (...) {
    return ligne;
  }
}

qint64 inserer(Executor& executor, const Row& ligne) {
  return executor.insert(
      kTable, DatabaseService::filtrerColonnes(executor, kTable, _colonnesConnues(executor, ligne)),
      Conflit::Replace);
}

qint64 inserer(const Row& ligne) {
  DatabaseService& db = DatabaseService::instance();
  Row connue;
  db.transaction([&](Executor& ex) { connue = _colonnesConnues(ex, ligne); });
  return db.insert(kTable, connue, Conflit::Replace);
}

void checkAnddepenses(Executor& executor) {
  try {
    if (!executor
             .rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                       {kTable})
             .isEmpty())
      return;
    executor.execute(QStringLiteral(
        "CREATE TABLE depenses (id INTEGER PRIMARY KEY AUTOINCREMENT, motif TEXT, categorie TEXT, montant "
        "REAL, "
        "mois TEXT, annee TEXT, date_operation TEXT, beneficiaire TEXT, user TEXT, status TEXT, "
        "delete_user TEXT NOT NULL DEFAULT 'no', delete_time TEXT NOT NULL DEFAULT 'no', id_user TEXT, "
        "idm TEXT DEFAULT NULL, etat TEXT DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, "
        "iu TEXT DEFAULT NULL, devise TEXT, type_depense TEXT, mode_paiement TEXT, id_suc TEXT DEFAULT "
        "NULL)"));
    DatabaseService::viderCacheColonnes();
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur création table: ") + texteErreur(e);
  }
}

namespace {
// Runs the statements in order; the first that fails ends the step. Gives whether all ran.
bool suite(Executor& executor, std::initializer_list<const char*> sql) {
  try {
    for (const char* s : sql) {
      executor.execute(QString::fromLatin1(s));
      DatabaseService::viderCacheColonnes();
    }
    return true;
  } catch (...) {
    return false;
  }
}
}  // namespace

void modifierTableSoins(Executor& executor) {
  suite(executor, {"ALTER TABLE depenses ADD COLUMN delete_user TEXT DEFAULT 'no';",
                   "ALTER TABLE depenses ADD COLUMN delete_time TEXT DEFAULT 'no';"});
}

void modifierTableSoins10(Executor& executor) {
  suite(executor, {"ALTER TABLE depenses ADD COLUMN devise TEXT DEFAULT '';"});
}

void modifierTablDep() {
  DatabaseService& db = DatabaseService::instance();
  bool ajoutees = false;
  db.transaction([&](Executor& ex) {
    ajoutees = suite(ex, {"ALTER TABLE depenses ADD COLUMN type_depense TEXT;",
                          "ALTER TABLE depenses ADD COLUMN mode_paiement TEXT;"});
  });
  if (!ajoutees) return;
  try {
    db.update(kTable, {{QStringLiteral("mode_paiement"), QStringLiteral("Cash")}},
              QStringLiteral("mode_paiement IS NULL OR mode_paiement = ''"));
    db.update(kTable, {{QStringLiteral("type_depense"), QStringLiteral("Charge")}},
              QStringLiteral("type_depense IS NULL OR type_depense = ''"));
  } catch (...) {
  }
}

void entretenir() {
  DatabaseService& db = DatabaseService::instance();
  db.transaction([](Executor& ex) {
    checkAnddepenses(ex);
    modifierTableSoins(ex);
    modifierTableSoins10(ex);
  });
  modifierTablDep();
}

}  // namespace depenseLigne
