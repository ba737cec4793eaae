#pragma once

#include <QDateTime>
#include <QString>

#include "caisse/caisse_panier.h"
#include "core/serveur_client.h"
#include "vente/ecriture_vente.h"

class DatabaseService;

namespace secteursTill {
// The 18 sectors that keep a client record (the first 14) or a consultation (the last 4).
bool listeT(const QString& secteur);
bool clientele(const QString& secteur);
bool medical(const QString& secteur);
}  // namespace secteursTill

// The till's closing of the open basket into an invoice, without widgets. Locally everything is one
// transaction whose first step is the client check, so a refusal or an error leaves nothing written;
// the receipt hand-over keys are written only once the sale is recorded.
namespace finalisationCaisse {
// The currency the money came in: at a dollar till, the dollar field alone or the francs field alone;
// otherwise the totals' currency. The sale is booked in it, its lines converted, as the checkout does.
QString deviseRecue(const SaisieVente& s, const ReglagesCaisse& r);
// Throws ErreurMeruva with the field message when a filled amount is no number.
MontantsVente montants(double totalTTC, const SaisieVente& s, const ReglagesCaisse& r,
                       const QString& secteur);
// Why the sale may not be recorded on credit: a debt needs the client it belongs to. Empty when it may.
QString refusCredit(const MontantsVente& m, const SaisieVente& s);
// "FS" + yyyyMMddHHmmss, followed by "-2", "-3"... when this device already used it.
QString numeroFacture(Executor& db, const QString& idm, const QString& idSuc, const QDateTime& quand);

ResultatVente enregistrerLocal(DatabaseService& db, const ReglagesCaisse& r, const PreferencesVente& p,
                               double totalTTC, const SaisieVente& s, const QDateTime& quand);

// The fields of "valider_vente", in the order they are sent.
ChampsFormulaire champsValiderVente(const PreferencesVente& p, const SaisieVente& s, const QString& facture,
                                    const QString& cleVente);
// "C" + user id + time stamp, with a random tail: the merge key of one sale.
QString cleVente(const QString& id, const QDateTime& quand);
}  // namespace finalisationCaisse
