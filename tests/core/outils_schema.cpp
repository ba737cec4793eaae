#include "outils_schema.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/executor.h"
#include "core/migration.h"
#include "core/schema/etapes.h"
#include "core/tables_ordinaires.h"

namespace outils_schema {
// Both bounds are included, and `de` above `a` gives an empty list. The sort frees callers from
// the registration order; steps sharing a version come in no guaranteed order, since std::sort is
// not stable.
MigrationService::ListeEtapes etapesEntre(int de, int a) {
  MigrationService::ListeEtapes l;
  for (const auto& e : etapesSchema())
    if (e->version() >= de && e->version() <= a) l.append(e);
  std::sort(l.begin(), l.end(), [](const auto& x, const auto& y) { return x->version() < y->version(); });
  return l;
}

// Keeps NULL apart from an empty string, which toString() alone would merge.
QString valeurTexte(const QVariant& v) { return v.isNull() ? QStringLiteral("<NULL>") : v.toString(); }

QString colonne(const QString& nom, const QString& type, bool nonNul, const QString& defaut) {
  return QStringList{nom, type, nonNul ? QStringLiteral("1") : QStringLiteral("0"), defaut}.join(
      QLatin1Char('|'));
}

// For example "`a`, `b` (each INTEGER NOT NULL DEFAULT 0)" gives a|INTEGER|1|0 and b|INTEGER|1|0.
QStringList colonnesDeclarees(const QString& texte, const QHash<QString, QString>& blocs, bool avecId) {
  QStringList out;
  // SQLite reports notnull as 0 for an INTEGER PRIMARY KEY that is not also declared NOT NULL.
  if (avecId) out << colonne(QStringLiteral("id"), QStringLiteral("INTEGER"), false, QStringLiteral("-"));
  static const QRegularExpression nomRe(QStringLiteral("`(\\w+)`"));
  static const QRegularExpression commentaireRe(QStringLiteral("\\(commented \"[^\"]*\"\\)"));
  QString complet = texte;
  // QHash has no fixed iteration order, so no block's value may rely on another block's key being
  // replaced after it.
  for (auto it = blocs.cbegin(); it != blocs.cend(); ++it) complet.replace(it.key(), it.value());
  for (QString seg : complet.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    seg = seg.trimmed();
    seg.remove(commentaireRe);
    QString noms = seg, decl;
    const int each = seg.indexOf(QStringLiteral("(each "));
    if (each >= 0) {
      noms = seg.left(each);
      decl = seg.mid(each + 6).chopped(1);
    } else {
      // With a name alone nothing follows the last backtick, so the declaration is empty and the
      // type falls back to TEXT below.
      decl = seg.mid(seg.lastIndexOf(QLatin1Char('`')) + 1);
    }
    decl = decl.trimmed();
    // The earliest constraint ends the type, whatever the order of the list: in "REAL NOT NULL
    // DEFAULT 0" the hits are 5 and 14, and the first 5 characters trim to REAL.
    int finType = int(decl.size());
    for (const char* mot : {"NOT NULL", "DEFAULT", "UNIQUE", "PRIMARY", "CHECK", "REFERENCES", "COLLATE"}) {
      const int i = int(decl.indexOf(QLatin1String(mot)));
      if (i >= 0) finType = std::min(finType, i);
    }
    QString type = decl.left(finType).trimmed();
    if (type.isEmpty()) type = QStringLiteral("TEXT");
    // The default runs to the end of the segment, so DEFAULT has to be the last constraint
    // written.
    const int d = int(decl.indexOf(QStringLiteral("DEFAULT ")));
    const QString defaut = d < 0 ? QStringLiteral("-") : decl.mid(d + 8).trimmed();
    for (auto it = nomRe.globalMatch(noms); it.hasNext();)
      out << colonne(it.next().captured(1), type, decl.contains(QStringLiteral("NOT NULL")), defaut);
  }
  return out;
}

QStringList colonnesReelles(Executor& db, const QString& table) {
  QStringList out;
  for (const Row& r : db.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'))) {
    // Null here means no default clause; an explicit DEFAULT NULL arrives as the text "NULL" and
    // stays distinct from "-".
    const QVariant d = r.value(QStringLiteral("dflt_value"));
    out << colonne(r.value(QStringLiteral("name")).toString(), r.value(QStringLiteral("type")).toString(),
                   r.value(QStringLiteral("notnull")).toInt() != 0,
                   d.isNull() ? QStringLiteral("-") : d.toString());
  }
  return out;
}

QStringList indexReels(Executor& db) {
  QStringList out;
  for (const Row& i :
       db.rawQuery(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type='index' "
                                  "AND name NOT LIKE 'sqlite_autoindex%' ORDER BY name"))) {
    const QString nom = i.value(QStringLiteral("name")).toString();
    QStringList cols;
    for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA index_info(") + nom + QLatin1Char(')')))
      cols << c.value(QStringLiteral("name")).toString();
    out << nom + QLatin1Char(' ') + i.value(QStringLiteral("tbl_name")).toString() + QLatin1Char(' ') +
               cols.join(QLatin1Char(','));
  }
  return out;
}

QStringList instantane(Executor& db) {
  QStringList out;
  const QStringList ordinaires = tablesOrdinaires::liste(db);
  for (const Row& o :
       db.rawQuery(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))) {
    // SQLite stores no SQL text for its automatic indexes, so those lines end in <NULL>.
    out << o.value(QStringLiteral("type")).toString() + QLatin1Char(' ') +
               o.value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
               valeurTexte(o.value(QStringLiteral("sql")));
    const QString table = o.value(QStringLiteral("name")).toString();
    // A virtual table's rows follow from the table it indexes.
    if (o.value(QStringLiteral("type")).toString() != QStringLiteral("table") || !ordinaires.contains(table))
      continue;
    QStringList colonnes;
    for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(\"") + table + QStringLiteral("\")")))
      colonnes << QLatin1Char('"') + c.value(QStringLiteral("name")).toString() + QLatin1Char('"');
    // Ordering by rowid makes two snapshots of unchanged data identical; it needs tables that have
    // a rowid.
    for (const Row& r :
         db.rawQuery(QStringLiteral("SELECT ") + colonnes.join(QLatin1Char(',')) +
                     QStringLiteral(" FROM \"") + table + QStringLiteral("\" ORDER BY rowid"))) {
      QStringList champs;
      for (auto it = r.cbegin(); it != r.cend(); ++it)
        champs << it.key() + QLatin1Char('=') + valeurTexte(it.value());
      out << table + QStringLiteral(": ") + champs.join(QLatin1Char(','));
    }
  }
  return out;
}

// Tests membership only: {a, b} against {a, c} gives "- b" then "+ c", while a change of order or
// of repeat count gives an empty string.
QString differences(const QStringList& avant, const QStringList& apres) {
  QStringList d;
  for (const QString& l : avant)
    if (!apres.contains(l)) d << QStringLiteral("- ") + l;
  for (const QString& l : apres)
    if (!avant.contains(l)) d << QStringLiteral("+ ") + l;
  return d.join(QLatin1Char('\n'));
}
}  // namespace outils_schema
