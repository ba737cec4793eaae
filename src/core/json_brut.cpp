#include "core/json_brut.h"

namespace jsonBrut {

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

qsizetype sauterBlancs(QByteArrayView t, qsizetype i) {
  while (i < t.size() && blanc(t[i])) ++i;
  return i;
}

qsizetype finValeur(QByteArrayView t, qsizetype i) {
  if (i >= t.size()) return -1;
  if (t[i] == '"') {
    for (++i; i < t.size(); ++i) {
      if (t[i] == '\\')
        ++i;
      else if (t[i] == '"')
        return i + 1;
    }
    return -1;
  }
  if (t[i] == '{' || t[i] == '[') {
    int profondeur = 0;
    for (; i < t.size(); ++i) {
      const char c = t[i];
      if (c == '"') {
        const qsizetype fin = finValeur(t, i);
        if (fin < 0) return -1;
        i = fin - 1;
      } else if (c == '{' || c == '[') {
        ++profondeur;
      } else if ((c == '}' || c == ']') && --profondeur == 0) {
        return i + 1;
      }
    }
    return -1;
  }
  const qsizetype debut = i;
  while (i < t.size() && !blanc(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}') ++i;
  return i > debut ? i : -1;
}

}  // namespace jsonBrut
