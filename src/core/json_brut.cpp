#include "core/json_brut.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace jsonBrut {

qsizetype finValeur(QByteArrayView t, qsizetype i) {
  const char* d = t.data();
  const qsizetype n = t.size();
  if (i >= n) return -1;
  if (d[i] == '"') {
    for (++i; i < n; ++i) {
      if (d[i] == '\\')
        ++i;
      else if (d[i] == '"')
        return i + 1;
    }
    return -1;
  }
  if (d[i] == '{' || d[i] == '[') {
    int profondeur = 0;
    for (; i < n; ++i) {
      const char c = d[i];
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
  while (i < n && !blanc(d[i]) && d[i] != ',' && d[i] != ']' && d[i] != '}') ++i;
  return i > debut ? i : -1;
}

QList<QPair<QString, QByteArray>> membres(QByteArrayView t) {
  QList<QPair<QString, QByteArray>> liste;
  qsizetype i = sauterBlancs(t, 0);
  if (i >= t.size() || t[i] != '{') return liste;
  i = sauterBlancs(t, i + 1);
  while (i < t.size() && t[i] == '"') {
    const qsizetype finCle = finValeur(t, i);
    if (finCle < 0) return liste;
    const QByteArrayView nom = t.sliced(i, finCle - i);
    i = sauterBlancs(t, finCle);
    if (i >= t.size() || t[i] != ':') return liste;
    i = sauterBlancs(t, i + 1);
    const qsizetype fin = finValeur(t, i);
    if (fin < 0) return liste;
    // The name through the JSON reader, for its escapes.
    const QJsonDocument d = QJsonDocument::fromJson("[" + nom.toByteArray() + "]");
    liste.append({d.array().at(0).toString(), t.sliced(i, fin - i).toByteArray()});
    i = sauterBlancs(t, fin);
    if (i >= t.size() || t[i] != ',') return liste;
    i = sauterBlancs(t, i + 1);
  }
  return liste;
}

}  // namespace jsonBrut
