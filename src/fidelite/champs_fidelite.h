#pragma once

#include <QStringList>
#include <QVariant>

#include "core/ecrivain_json.h"
#include "core/serveur_client.h"
#include "core/types.h"

// Forms and rows built from name/value pairs without a braced list, which GCC 12 cannot keep in a
// coroutine frame.
namespace fideliteChamps {
inline void ajouter(ChampsFormulaire&) {}
template <typename V, typename... R>
void ajouter(ChampsFormulaire& c, const char* nom, const V& valeur, const R&... reste) {
  c.append(qMakePair(QString::fromUtf8(nom), QString(valeur)));
  ajouter(c, reste...);
}
template <typename... A>
ChampsFormulaire champs(const A&... a) {
  ChampsFormulaire c;
  ajouter(c, a...);
  return c;
}

inline void poser(Row&) {}
template <typename V, typename... R>
void poser(Row& r, const char* nom, const V& valeur, const R&... reste) {
  r.insert(QString::fromUtf8(nom), QVariant(valeur));
  poser(r, reste...);
}
template <typename... A>
Row rangee(const A&... a) {
  Row r;
  poser(r, a...);
  return r;
}

// A row as the server reads it: its columns of `ordre` that it holds, in that order, reals with their
// fraction.
inline QString json(const Row& ligne, const QStringList& ordre) {
  EcrivainJson e;
  e.debutObjet();
  for (const QString& c : ordre)
    if (ligne.contains(c)) e.membre(c, ligne.value(c));
  e.finObjet();
  return QString::fromUtf8(e.texte());
}
}  // namespace fideliteChamps
