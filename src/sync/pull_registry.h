#pragma once

#include <QList>
#include <QString>

#include "core/registre_sync.h"

// One table the device pulls from the server.
struct PullSpec {
  QString cle;  // the table's code in requests and in the server's cursor
  QString table;
  QString label;
  FicheSync::Condition secteur = nullptr;  // none: every sector
  QString etatCol;
  // Its id_suc is the branch that wrote the row, so the device's own; false where it is the row's
  // own key (the branches table).
  bool brancheDuPoste = true;

  bool applicable(const QString& secteurCourant) const {
    return secteur == nullptr || secteur(secteurCourant);
  }
};

namespace PullRegistry {
// Sales, stock movements and products, in that order.
QList<PullSpec> journalPour(const QString& secteur);
// The synchronised tables less the journal and the inventories, one entry per table, then the
// tables only the server writes (the firm's branches).
const QList<PullSpec>& _references();
QList<PullSpec> referencesPour(const QString& secteur);
}  // namespace PullRegistry
