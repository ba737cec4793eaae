#pragma once

#include <QDateTime>
#include <QString>

#include "caisse/caisse_panier.h"
#include "core/serveur_client.h"

class DatabaseService;

// The payment panel's fields as typed when the cashier confirmed.
struct SaisieCaisse {
  QString client;
  QString telephone;
  QString montant;
  QString montantFc;
  QString remise;
  QString modePaiement = QStringLiteral("Cash");
  bool payerEnUSD = false;
};

// The preferences a finalisation of the till reads when it starts.
struct PreferencesCaisse {
  QString idm;
  QString idSuc;
  QString secteur;  // trimmed, upper case
  QString secteurBrut;
  QString id;
  QString nom;
  QString email;
  QString clientsPre;
  QString devise;

  static PreferencesCaisse depuisStore();
};

struct MontantsCaisse {
  QString devise;  // of the basket's totals, which every amount below is in
  double total = 0;
  double remise = 0;
  double net = 0;
  double saisi = 0;     // the amount field alone
  double recu = 0;      // with the francs of a dollar payment
  double encaisse = 0;  // what the sale keeps of it: the change handed back is no payment
  bool sousPaye = false;
  bool credit = false;
  double reste = 0;
};

struct ResultatCaisse {
  bool enregistre = false;
  QString refus;
  QString facture;
  QString cleVente;
  QString iup;
};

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
// Throws ErreurMeruva with the field message when a filled amount is no number.
MontantsCaisse montants(double totalTTC, const SaisieCaisse& s, const ReglagesCaisse& r,
                        const QString& secteur);
// Why the sale may not be recorded on credit: a debt needs the client it belongs to. Empty when it may.
QString refusCredit(const MontantsCaisse& m, const SaisieCaisse& s);
// "FS" + yyyyMMddHHmmss, followed by "-2", "-3"... when this device already used it.
QString numeroFacture(Executor& db, const QString& idm, const QString& idSuc, const QDateTime& quand);

ResultatCaisse enregistrerLocal(DatabaseService& db, const ReglagesCaisse& r, const PreferencesCaisse& p,
                                double totalTTC, const SaisieCaisse& s, const QDateTime& quand);

// The fields of "valider_vente", in the order they are sent.
ChampsFormulaire champsValiderVente(const PreferencesCaisse& p, const SaisieCaisse& s, const QString& facture,
                                    const QString& cleVente);
// "C" + user id + time stamp, with a random tail: the merge key of one sale.
QString cleVente(const QString& id, const QDateTime& quand);
}  // namespace finalisationCaisse
