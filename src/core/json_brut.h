#pragma once

#include <QByteArrayView>

// Reading a JSON text in place, for the few answers whose parts must be kept byte for byte (a
// cursor sent back as received, rows stored as sent).
namespace jsonBrut {

bool blanc(char c);
// The first position from i that is not JSON white space.
qsizetype sauterBlancs(QByteArrayView t, qsizetype i);
// Where the JSON value starting at i ends, or -1 when it is cut short or badly formed.
qsizetype finValeur(QByteArrayView t, qsizetype i);

}  // namespace jsonBrut
