#include "core/cle_ligne.h"

#include "core/iu_util.h"
#include "core/sync_registry.h"

namespace cleLigne {
namespace {
const QString kIu = QStringLiteral("iu");

bool tableAvecCle(const QString& table, const AColonneCle& aCle) {
  return SyncRegistry::contient(table) && aCle();
}

// Gives the key on the way through; the values are copied only for the rows that lack one.
class InsertionAvecCle final : public InsertionEnBloc {
 public:
  InsertionAvecCle(std::unique_ptr<InsertionEnBloc> suite, qsizetype place, bool ajoutee)
      : _suite(std::move(suite)), _place(place), _ajoutee(ajoutee) {}
  qint64 ajouter(const QVariantList& valeurs) override {
    if (_ajoutee) {
      QVariantList v = valeurs;
      v.append(newIu());
      return _suite->ajouter(v);
    }
    if (_place < valeurs.size() && !reelle(valeurs.at(_place))) {
      QVariantList v = valeurs;
      v[_place] = newIu();
      return _suite->ajouter(v);
    }
    return _suite->ajouter(valeurs);
  }

 private:
  std::unique_ptr<InsertionEnBloc> _suite;
  qsizetype _place;
  bool _ajoutee;
};
}  // namespace

bool reelle(const QVariant& iu) {
  if (iu.isNull()) return false;
  const QString t = iu.toString().trimmed();
  if (t.isEmpty()) return false;
  for (const char* vide : {"no", "0", "null", "inconnu"})
    if (t.compare(QLatin1String(vide), Qt::CaseInsensitive) == 0) return false;
  return true;
}

QString sansCleSql(const QString& expression) {
  // Only a text as short as the longest word, or with a space at an end, is trimmed and looked up in
  // the list: in a trigger SQLite builds the list's table again for every row, and each trim makes a
  // copy; together they made an insert of a light row twice as long.
  return QStringLiteral(
             "(%1 IS NULL OR ((length(%1) <= 7 OR unicode(%1) = 32 OR %1 GLOB '* ') AND lower(trim(%1)) IN "
             "('', 'no', '0', 'null', 'inconnu')))")
      .arg(expression);
}

QString nouvelleCleSql(const QString& rowid) {
  QString queue;
  for (int i = 0; i < 4; ++i)
    queue += QStringLiteral(" || substr('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789', 1 + abs(random() % 36), 1)");
  return QStringLiteral("'ZEV' || CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER) || 'L' || ") +
         rowid + queue;
}

Row avecCle(const QString& table, const Row& valeurs, const AColonneCle& aCle) {
  if (reelle(valeurs.value(kIu)) || !tableAvecCle(table, aCle)) return valeurs;
  Row r = valeurs;
  r.insert(kIu, newIu());
  return r;
}

std::unique_ptr<InsertionEnBloc> enBlocAvecCle(
    const QString& table, const QStringList& colonnes, const AColonneCle& aCle,
    const std::function<std::unique_ptr<InsertionEnBloc>(const QStringList&)>& faire) {
  if (!tableAvecCle(table, aCle)) return faire(colonnes);
  const qsizetype place = colonnes.indexOf(kIu);
  if (place >= 0) return std::make_unique<InsertionAvecCle>(faire(colonnes), place, false);
  QStringList avec = colonnes;
  avec << kIu;
  return std::make_unique<InsertionAvecCle>(faire(avec), avec.size() - 1, true);
}

void tenirDeclencheur(Executor& db, const QString& table, bool present) {
  if (present) {
    // The file keeps the text without its IF NOT EXISTS.
    QString attendu = texteDeclencheur(table);
    attendu.remove(QStringLiteral("IF NOT EXISTS "));
    const Rows r =
        db.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"),
                    {nomDeclencheur(table)});
    if (!r.isEmpty() && r.first().value(QStringLiteral("sql")).toString() == attendu) return;
    // One of an earlier text gives way to the current one.
    db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + nomDeclencheur(table));
  }
  db.execute(texteDeclencheur(table));
}

QString nomDeclencheur(const QString& table) {
  return QStringLiteral("trg_") + table + QStringLiteral("_cle");
}

// OR IGNORE: a trigger that may abort makes SQLite keep a statement journal for every row written.
QString texteDeclencheur(const QString& table) {
  const QString& t = table;
  return QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + nomDeclencheur(t) +
         QStringLiteral(" AFTER INSERT ON ") + t + QStringLiteral(" FOR EACH ROW WHEN ") +
         sansCleSql(QStringLiteral("NEW.iu")) + QStringLiteral(" BEGIN UPDATE OR IGNORE ") + t +
         QStringLiteral(" SET iu = ") + nouvelleCleSql(QStringLiteral("NEW.rowid")) +
         QStringLiteral(" WHERE rowid = NEW.rowid; END");
}

}  // namespace cleLigne
