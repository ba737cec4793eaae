#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

// Reading a JSON text in place, for the few answers whose parts must be kept byte for byte (a
// cursor sent back as received, rows stored as sent).
namespace jsonBrut {

bool blanc(char c);
// The first position from i that is not JSON white space.
qsizetype sauterBlancs(QByteArrayView t, qsizetype i);
// Where the JSON value starting at i ends, or -1 when it is cut short or badly formed.
qsizetype finValeur(QByteArrayView t, qsizetype i);
// The members of the object text in the order written, each value as its raw JSON text; reading
// stops at the first fault, keeping the members before it. Not an object: none.
QList<QPair<QString, QByteArray>> membres(QByteArrayView objet);

}  // namespace jsonBrut
