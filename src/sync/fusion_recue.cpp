/*
 * Writes received rows into one table, deciding for each between inserting, updating and keeping
 * what is there. ecrire looks the key up through chercher, which queries the table or, once
 * lireDAvance has run, searches the rows held in memory; pull::copieAEcrire then judges each row
 * found. The memory is updated along with the table, so repeated keys in one fetch see the earlier
 * writes. No transaction is opened here.
 */
#include "sync/fusion_recue.h"

#include <algorithm>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/registre_sync.h"
#include "sync/pull_commun.h"

// The state column is looked up from the member `_table`, as the parameter has been moved from by
// then; this relies on `_table` being declared before `_etatCol`. An empty `_etatCol` means the
// table has no known state column.
FusionRecue::FusionRecue(Executor& ex, QString table, QStringList colonnesCle, std::optional<quint64> depuis)
    : _ex(ex),
      _table(std::move(table)),
      _colonnesCle(std::move(colonnesCle)),
      _depuis(depuis),
      _etatCol(registreSync::etatColDe(_table).value_or(QString())) {
  // These names are joined into the SQL text, where values could be bound but names cannot, so
  // they are checked before any query is built.
  verifierIdentifiant(_table);
  for (const QString& c : _colonnesCle) verifierIdentifiant(c);
  if (!_etatCol.isEmpty()) verifierIdentifiant(_etatCol);
}

namespace fusionRecue {
namespace {
// A row without its key is no row a received one names: the write layer gives it one of its own.
bool cleEntiere(const QVariantList& cle) {
  return std::none_of(cle.cbegin(), cle.cend(), [](const QVariant& v) { return v.toString().isEmpty(); });
}
}  // namespace

QString texteGardees(int gardees) {
  if (gardees <= 0) return {};
  return QStringLiteral(", %1 ligne(s) modifiée(s) sur ce poste gardée(s) jusqu'à leur envoi").arg(gardees);
}

void compter(FusionRecue::Issue issue, int& inserees, int& ecrites, int& gardees) {
  switch (issue) {
    case FusionRecue::Issue::Inseree:
      ++inserees;
      break;
    case FusionRecue::Issue::Ecrite:
      ++ecrites;
      break;
    case FusionRecue::Issue::Gardee:
      ++gardees;
      break;
  }
}
}  // namespace fusionRecue

QString FusionRecue::cleTexte(const QVariantList& cle) const {
  QStringList morceaux;
  for (const QVariant& v : cle) morceaux << v.toString();
  // The separator keeps column limits apart: ("ab", "c") and ("a", "bc") give different texts.
  return morceaux.join(QChar(0x1f));
}

void FusionRecue::lireDAvance(const QString& ou, const QVariantList& arguments) {
  // With no state column, NULL takes its place under the same alias, so the rows are read the same
  // way in both cases.
  QString sql = QStringLiteral("SELECT id, ") + (_etatCol.isEmpty() ? QStringLiteral("NULL") : _etatCol) +
                QStringLiteral(" AS etat_envoi");
  for (const QString& c : _colonnesCle) sql += QStringLiteral(", ") + c;
  sql += QStringLiteral(" FROM ") + _table + QStringLiteral(" WHERE ") + ou;
  _locales.clear();
  for (const Row& l : _ex.rawQuery(sql, arguments)) {
    QVariantList cle;
    for (const QString& c : _colonnesCle) cle << l.value(c);
    if (!fusionRecue::cleEntiere(cle)) continue;
    _locales[cleTexte(cle)] << Locale{l.value(QStringLiteral("id")).toLongLong(),
                                      l.value(QStringLiteral("etat_envoi")).toString()};
  }
  // From here on chercher no longer queries the table. A local row that `ou` left out counts as
  // unknown and its key would be inserted again, so `ou` must cover every key about to be written.
  _enMemoire = true;
}

QList<FusionRecue::Locale> FusionRecue::chercher(const QVariantList& cle) {
  if (_enMemoire) return _locales.value(cleTexte(cle));
  QString sql = QStringLiteral("SELECT id, ") + (_etatCol.isEmpty() ? QStringLiteral("NULL") : _etatCol) +
                QStringLiteral(" AS etat_envoi FROM ") + _table + QStringLiteral(" WHERE ");
  // The conditions follow the order of `_colonnesCle`, which is why `cle` must too: columns a and
  // b give "a = ? AND b = ?". A null value finds nothing, as "=" is never true for NULL in SQL.
  for (qsizetype i = 0; i < _colonnesCle.size(); ++i)
    sql += (i ? QStringLiteral(" AND ") : QString()) + _colonnesCle[i] + QStringLiteral(" = ?");
  QList<Locale> trouvees;
  for (const Row& l : _ex.rawQuery(sql, cle))
    trouvees << Locale{l.value(QStringLiteral("id")).toLongLong(),
                       l.value(QStringLiteral("etat_envoi")).toString()};
  return trouvees;
}

FusionRecue::Issue FusionRecue::ecrire(const QVariantList& cle, const Row& valeurs, const Row& enPlus) {
  if (cle.size() != _colonnesCle.size())
    throw ErreurMeruva(QStringLiteral("clé de fusion incomplète pour ") + _table);
  Row copie = valeurs;
  // The received id is dropped: rows are matched by key, and a local row keeps its own id.
  copie.remove(QStringLiteral("id"));
  if (!_etatCol.isEmpty()) copie.insert(_etatCol, QStringLiteral("ok"));
  copie = DatabaseService::filtrerColonnes(_ex, _table, copie);
  QList<Locale> trouvees = chercher(cle);
  if (_premiere && trouvees.size() > 1) {
    // Neither look-up sorts its rows, so the lowest id has to be brought to the front here.
    std::sort(trouvees.begin(), trouvees.end(), [](const Locale& a, const Locale& b) { return a.id < b.id; });
    trouvees = trouvees.mid(0, 1);
  }
  if (trouvees.isEmpty()) {
    Row nouvelle = copie;
    nouvelle.insert(enPlus);
    // `enPlus` may have brought back an id or a state, so both are settled again after the merge,
    // and the key goes in last to win over everything.
    nouvelle.remove(QStringLiteral("id"));
    if (!_etatCol.isEmpty()) nouvelle.insert(_etatCol, QStringLiteral("ok"));
    for (qsizetype i = 0; i < _colonnesCle.size(); ++i) nouvelle.insert(_colonnesCle[i], cle[i]);
    const qint64 id = _ex.insert(_table, DatabaseService::filtrerColonnes(_ex, _table, nouvelle));
    // A later row under the same key finds this one, as a fresh look-up would.
    if (_enMemoire && fusionRecue::cleEntiere(cle))
      _locales[cleTexte(cle)] << Locale{id, QStringLiteral("ok")};
    ++_inserees;
    return Issue::Inseree;
  }
  bool ecrite = false;
  QList<Locale> apres;
  // Each row is judged alone. If two share the key and one is kept while the other is updated, the
  // result is Ecrite and `_ecrites` rises by one: the counters count calls, not local rows.
  for (const Locale& l : trouvees) {
    if (!pull::copieAEcrire(_ex, _table, _etatCol, l.id, l.etat, _depuis)) {
      // Kept rows all wait to be sent now, an acknowledged one included.
      apres << Locale{l.id, QStringLiteral("no")};
      continue;
    }
    _ex.update(_table, copie, QStringLiteral("id = ?"), {l.id});
    apres << Locale{l.id, QStringLiteral("ok")};
    ecrite = true;
  }
  // Matched by id, since `apres` may hold only the first row; the others under the key keep the
  // state they had.
  if (_enMemoire)
    for (Locale& l : _locales[cleTexte(cle)])
      for (const Locale& a : apres)
        if (a.id == l.id) l.etat = a.etat;
  if (!ecrite) {
    ++_gardees;
    return Issue::Gardee;
  }
  ++_ecrites;
  return Issue::Ecrite;
}
