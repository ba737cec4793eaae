#include "core/cle_ligne.h"

#include "core/iu_util.h"
#include "core/proprietaires.h"
#include "core/registre_sync.h"

namespace cleLigne {
namespace {
const QString kIu = QStringLiteral("iu");

bool tableAvecCle(const QString& table, const AColonneCle& aCle) {
  return registreSync::contient(table) && aCle();
}

// Gives the key on the way through; the values are copied only for the rows that lack one, into one
// list kept from row to row: a bulk write keys a hundred thousand rows.
class InsertionAvecCle final : public InsertionEnBloc {
 public:
  InsertionAvecCle(std::unique_ptr<InsertionEnBloc> suite, qsizetype place, bool ajoutee)
      : _suite(std::move(suite)), _place(place), _ajoutee(ajoutee) {}
  qint64 ajouter(const QVariantList& valeurs) override {
    if (!_ajoutee && (_place >= valeurs.size() || reelle(valeurs.at(_place))))
      return _suite->ajouter(valeurs);
    const qsizetype n = valeurs.size() + (_ajoutee ? 1 : 0);
    if (_valeurs.size() != n) _valeurs.resize(n);
    for (qsizetype i = 0; i < valeurs.size(); ++i) _valeurs[i] = valeurs.at(i);
    _valeurs[_ajoutee ? n - 1 : _place] = newIu();
    return _suite->ajouter(_valeurs);
  }

 private:
  std::unique_ptr<InsertionEnBloc> _suite;
  qsizetype _place;
  bool _ajoutee;
  QVariantList _valeurs;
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
  // In a trigger each function call (length, unicode, GLOB) cost about 3 % of a light insert, and
  // SQLite builds the list's table again for every row: comparisons alone set aside a text that
  // cannot trim to a word of the list, which starts with a space (or lower), a '0', or an 'i' or 'n'
  // in either case; the keys this system makes start with none of these, and most (ZEV...) fall
  // between 'O' and 'i', two comparisons. A blob, above every text, goes to the list as before. The
  // unary plus keeps a numeric column's affinity off the literals ('1' would become a number).
  const QString x = QLatin1Char('+') + expression;
  return QStringLiteral(
             "(%1 IS NULL OR ((%2 < 'O' OR %2 >= 'i') AND ((%2 < 'J' AND (%2 < '1' OR %2 >= 'I')) OR "
             "(%2 >= 'N' AND %2 < 'O') OR (%2 >= 'i' AND (%2 < 'j' OR (%2 >= 'n' AND %2 < 'o'))) OR "
             "%2 >= X'') AND lower(trim(%1)) IN ('', 'no', '0', 'null', 'inconnu')))")
      .arg(expression, x);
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
  const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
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
