#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>

#include "core/plafonds.h"
#include "core/types.h"
#include "vente/ecriture_vente.h"

class Executor;

// A sale's goods taken from the firm's stock, where the firm does not sell beyond it: each basket line
// that the stock ceiling counts draws its quantity on its product in its branch.
namespace stockVente {

// The draws of the basket lines `lignes` once sold; none for a line the firm sells without stock.
QList<plafonds::Demande> demandes(const Rows& lignes);
// What this device's base refuses of those draws, all lines of one product together; empty when all fit.
QString refusLocal(Executor& db, const QString& idm, const QList<plafonds::Demande>& demandes);
// Checked on this device, then drawn from the server in one request (all lines or none), then `ecrire`;
// a refusal writes nothing and comes back as the result's `refus`. Offline the device decides alone.
QCoro::Task<ResultatVente> vendre(Rows lignes, QString idm, std::function<ResultatVente()> ecrire);

}  // namespace stockVente
