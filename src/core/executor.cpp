#include "core/executor.h"

#include "core/erreur.h"

bool identifiantSqlValide(const QString& nom) {
  // [A-Za-z_][A-Za-z0-9_]*, checked by hand: it runs for every column of every write.
  if (nom.isEmpty()) return false;
  for (qsizetype i = 0; i < nom.size(); ++i) {
    const char16_t c = nom.at(i).unicode();
    const bool lettre = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    if (!lettre && (i == 0 || c < u'0' || c > u'9')) return false;
  }
  return true;
}

const QString& verifierIdentifiant(const QString& nom) {
  if (!identifiantSqlValide(nom))
    throw ErreurMeruva(QStringLiteral("Nom de table ou de colonne invalide : %1").arg(nom));
  return nom;
}

Row LignesBrutes::ligne(qsizetype i) const {
  Row r;
  if (i < 0 || i >= lignes.size()) return r;
  const QVariantList& v = lignes.at(i);
  for (qsizetype c = 0; c < colonnes.size() && c < v.size(); ++c) r.insert(colonnes.at(c), v.at(c));
  return r;
}

LignesBrutes Executor::rawQueryListes(const QString& sql, const QVariantList& args) {
  const Rows rows = rawQuery(sql, args);
  LignesBrutes brut;
  if (rows.isEmpty()) return brut;
  brut.colonnes = rows.first().keys();
  brut.lignes.reserve(rows.size());
  for (const Row& r : rows) brut.lignes.append(r.values());
  return brut;
}

Rows Executor::query(const QString& table, const Requete& r) {
  QString sql = QStringLiteral("SELECT ");
  if (r.columns.isEmpty()) {
    sql += QLatin1Char('*');
  } else {
    QStringList cols;
    for (const auto& c : r.columns) cols << verifierIdentifiant(c);
    sql += cols.join(QStringLiteral(", "));
  }
  sql += QStringLiteral(" FROM ") + verifierIdentifiant(table);
  if (!r.where.isEmpty()) sql += QStringLiteral(" WHERE ") + r.where;
  if (!r.orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + r.orderBy;
  if (r.limit >= 0) sql += QStringLiteral(" LIMIT %1").arg(r.limit);
  if (r.offset >= 0) {
    if (r.limit < 0) sql += QStringLiteral(" LIMIT -1");
    sql += QStringLiteral(" OFFSET %1").arg(r.offset);
  }
  return rawQuery(sql, r.whereArgs);
}

namespace {
// The text of a write depends only on the table, the columns and the conflict rule: built once.
QString executorCleTexte(const QString& table, const Row& values, int sorte) {
  QString cle;
  cle.reserve(table.size() + values.size() * 12 + 4);
  cle += QChar(u'0' + sorte);
  cle += table;
  for (auto it = values.keyBegin(); it != values.keyEnd(); ++it) {
    cle += QChar(u'\x1f');
    cle += *it;
  }
  return cle;
}
}  // namespace

const QString& Executor::texteEnCache(const QString& cle, const std::function<QString()>& construire) {
  auto it = _textes.constFind(cle);
  if (it != _textes.constEnd()) return *it;
  if (_textes.size() > 512) _textes.clear();
  return *_textes.insert(cle, construire());
}

qint64 Executor::insert(const QString& table, const Row& values, Conflit conflit) {
  if (values.isEmpty())
    return rawInsert(QStringLiteral("INSERT INTO ") + verifierIdentifiant(table) +
                     QStringLiteral(" DEFAULT VALUES"));
  QVariantList args;
  args.reserve(values.size());
  for (auto it = values.cbegin(); it != values.cend(); ++it) args << it.value();
  const QString& sql = texteEnCache(executorCleTexte(table, values, int(conflit)),
                                    [&] { return texteInsert(table, values, conflit); });
  return rawInsert(sql, args);
}

QString Executor::texteInsert(const QString& table, const Row& values, Conflit conflit) {
  return texteInsertColonnes(table, values.keys(), conflit);
}

QString Executor::texteInsertColonnes(const QString& table, const QStringList& colonnes, Conflit conflit) {
  QString sql = QStringLiteral("INSERT ");
  if (conflit == Conflit::Replace) sql += QStringLiteral("OR REPLACE ");
  if (conflit == Conflit::Ignore) sql += QStringLiteral("OR IGNORE ");
  sql += QStringLiteral("INTO ") + verifierIdentifiant(table);
  if (colonnes.isEmpty()) return sql + QStringLiteral(" DEFAULT VALUES");
  QStringList cols, marques;
  for (const QString& c : colonnes) {
    cols << verifierIdentifiant(c);
    marques << QStringLiteral("?");
  }
  return sql + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
         marques.join(QStringLiteral(", ")) + QLatin1Char(')');
}

namespace {
class InsertionParTexte final : public InsertionEnBloc {
 public:
  InsertionParTexte(Executor& e, QString sql, int colonnes)
      : _e(e), _sql(std::move(sql)), _colonnes(colonnes) {}
  qint64 ajouter(const QVariantList& valeurs) override {
    if (valeurs.size() != _colonnes)
      throw ErreurMeruva(QStringLiteral("Nombre d'arguments SQL incorrect : %1 attendu(s), %2 reçu(s)")
                             .arg(_colonnes)
                             .arg(valeurs.size()));
    return _e.rawInsert(_sql, valeurs);
  }

 private:
  Executor& _e;
  QString _sql;
  int _colonnes;
};
}  // namespace

std::unique_ptr<InsertionEnBloc> Executor::insertionEnBloc(const QString& table, const QStringList& colonnes,
                                                           Conflit conflit) {
  return std::make_unique<InsertionParTexte>(*this, texteInsertColonnes(table, colonnes, conflit),
                                             int(colonnes.size()));
}

int Executor::update(const QString& table, const Row& values, const QString& where,
                     const QVariantList& whereArgs) {
  if (values.isEmpty()) return 0;
  QVariantList args;
  args.reserve(values.size() + whereArgs.size());
  for (auto it = values.cbegin(); it != values.cend(); ++it) args << it.value();
  args += whereArgs;
  const QString& sql = texteEnCache(executorCleTexte(table, values, 9) + QChar(u'\x1e') + where, [&] {
    QStringList sets;
    for (auto it = values.keyBegin(); it != values.keyEnd(); ++it)
      sets << verifierIdentifiant(*it) + QStringLiteral(" = ?");
    QString texte = QStringLiteral("UPDATE ") + verifierIdentifiant(table) + QStringLiteral(" SET ") +
                    sets.join(QStringLiteral(", "));
    if (!where.isEmpty()) texte += QStringLiteral(" WHERE ") + where;
    return texte;
  });
  return rawUpdate(sql, args);
}

int Executor::supprimerLignes(const QString& table, const QString& where, const QVariantList& whereArgs) {
  QString sql = QStringLiteral("DELETE FROM ") + verifierIdentifiant(table);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return rawUpdate(sql, whereArgs);
}
