#pragma once

#include <QVariant>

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
}  // namespace fideliteChamps
