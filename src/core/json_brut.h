#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/executor.h"

// Reading a JSON text in place, for the few answers whose parts must be kept byte for byte (a
// cursor sent back as received, rows stored as sent).
namespace jsonBrut {

// Inline: the push's check calls them several times for each member of every row. The bytes are read
// through the view's pointer: unoptimised, each size() and [] is a call of its own.
inline bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The first position from i that is not JSON white space.
inline qsizetype sauterBlancs(QByteArrayView t, qsizetype i) {
  const char* d = t.data();
  const qsizetype n = t.size();
  while (i < n && (d[i] == ' ' || d[i] == '\t' || d[i] == '\n' || d[i] == '\r')) ++i;
  return i;
}
// Where the JSON value starting at i ends, or -1 when it is cut short or badly formed.
qsizetype finValeur(QByteArrayView t, qsizetype i);
// The members of the object text in the order written, each value as its raw JSON text; reading
// stops at the first fault, keeping the members before it. Not an object: none.
QList<QPair<QString, QByteArray>> membres(QByteArrayView objet);
// A successful answer of named columns and rows of values ({"status":"success","colonnes":[names],
// "lignes":[[values],...]}, members in any order) read without a JSON document, each value as
// QJsonValue::toVariant() gives it. Any other text, or a value that is no text, number, true, false or
// null: none, for the caller's whole reading. The numbers of the columns named in `reels` come as
// reals, the value toDouble() gives of Qt's.
std::optional<LignesBrutes> lignesReussies(QByteArrayView corps, const QStringList& reels = {});

}  // namespace jsonBrut
