#pragma once

#include <QStringList>

#include "core/types.h"

namespace essaiCaisse {

// A line waiting at till U1 of firm M1, branch S1, in dollars, with the columns given over those.
inline Row enAttente(const Row& colonnes) {
  Row r{{"devise", "USD"}, {"status", "3"}, {"idm", "M1"}, {"id_suc", "S1"}, {"facture", "U1"}};
  r.insert(colonnes);
  return r;
}

// The sale rows the stand-in's online routes wrote (pushed rows no device sent), as a relation of the
// columns the checkout's tests read: a closed line is one of them, the basket keeping no copy.
inline QString ventesPoussees() {
  QStringList c{QStringLiteral("iu"),
                QStringLiteral("CAST(json_extract(donnees, '$.status') AS TEXT) AS status")};
  for (const char* n : {"facture", "num_bordereau", "produit", "client", "barcode", "devise", "qte", "tot_pv",
                        "tva", "remise"})
    c << QStringLiteral("json_extract(donnees, '$.%1') AS %1").arg(QLatin1String(n));
  return QStringLiteral("(SELECT %1 FROM auto_sync_lignes WHERE tbl = 'ventes' AND poste IS NULL)")
      .arg(c.join(QStringLiteral(", ")));
}

}  // namespace essaiCaisse
