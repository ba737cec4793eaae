#pragma once

#include <QStringList>
#include <QVariantList>

#include "core/serveur_client.h"
#include "core/types.h"

// Fields as name, value, name, value...: built outside the coroutines, whose frames cannot hold nested
// brace lists.
namespace pairesChamps {
inline ChampsFormulaire champs(const QStringList& kv) {
  ChampsFormulaire c;
  for (qsizetype i = 0; i + 1 < kv.size(); i += 2) c.append({kv[i], kv[i + 1]});
  return c;
}
inline Row rangee(const QVariantList& kv) {
  Row c;
  for (qsizetype i = 0; i + 1 < kv.size(); i += 2) c.insert(kv[i].toString(), kv[i + 1]);
  return c;
}
}  // namespace pairesChamps
