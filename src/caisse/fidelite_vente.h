#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "caisse/api_appercu_ventes.h"
#include "caisse/points_panier.h"
#include "core/erreur.h"
#include "fidelite/fidelite_recompense.h"
#include "fidelite/fidelite_types.h"

class QDateTime;
struct PreferencesVente;
struct ResultatVente;
struct SaisieVente;

// The client's loyalty as a paying screen holds it: balance, settings of the network, the points of
// this purchase and how the current sale uses them.
struct EtatFidelite {
  bool fideliteClient = false;
  bool fideliteReseau = false;
  bool paiementPointsReseau = false;
  double totalPoint = 0;
  PointsParRole pointsParRole;
  double soldePoints = 0;
  double valeurArgent = 0;
  QString compteFidelite;
  QString devisePoints;  // the till's deviseValeur
  double valeurDuPoint = 1;
  bool plafondActif = false;
  double plafondPourcent = 50;
  double seuilMinimum = 0;
  bool soldeClientCharge = false;
  bool nomAmbigu = false;
  ResultatRecompense recompense;
  bool remiseParPoints = false;
  double pointsUtilises = 0;  // the money the points pay, in their currency
  bool monnaieEnPoints = false;
  double montantMonnaieEnPoints = 0;
  QString pointFacture = QStringLiteral("0");
};

// A message the screen shows for a loyalty step: orange, or red for a failure.
struct AvisFidelite {
  QString texte;
  int dureeMs = 4000;
  bool erreur = false;
};

// One balance load (calculerSoldeClient) as it came back.
struct SoldeCharge {
  double entree = 0;
  double sortie = 0;
  double soldePoints = 0;
  double valeurArgent = 0;
  QString devise;
  QString compteIu;
  bool reseau = false;
  bool ambigu = false;
  double valeurDuPoint = 1;
  bool plafondActif = false;
  double plafondPourcent = 50;
  double seuilMinimum = 0;
  ResultatRecompense recompense;
};

struct DemandeSolde {
  CopiePoints copie = CopiePoints::Appercu;
  QString client;
  QString telephone;
  bool fideliteClient = false;
  // The checkout's reward rule needs the amount to pay in its currency.
  QString deviseTotal;
  double total = 0;
};

// The sale the ledger steps follow, once recorded.
struct VenteFidelite {
  QString client;
  QString telephone;
  QString jour;  // yyyy-MM-dd
  QString facture;
  QString cleVente;
  QString nomUtilisateur;  // preference nom
  double remiseTypee = 0;  // checkout: the discount as typed, in its currency
  double totalAPayer = 0;  // till
  bool enLigne = false;
};

// What the ledger steps leave for the receipt, and what the screen must show.
struct IssueFidelite {
  QString pointFacture = QStringLiteral("0");
  QString validitePoints;
  QString soldePointsRestant = QStringLiteral("0");
  bool clesEcrites = false;  // loyalty off: the hand-over's own values stand
  bool paiementEchoue = false;
  QString motifEchec;  // why the points payment was refused, when the firm's rule said so
  QList<AvisFidelite> avis;
  EtatFidelite etat;
};

// The proposal of paying with points, before anything changes.
struct PaiementPoints {
  bool applique = false;
  QString message;  // why not
  double remise = 0;
  QString deviseRemise;
  double valeurAffichee = 0;  // checkout: V, in the display currency
  double totalApresRemise = 0;
  double pointsUtilises = 0;  // the money the points pay, in their currency
};

namespace fideliteVente {
inline const QString kEchecPaiement = QStringLiteral(
    "Paiement en points non enregistré : la vente est enregistrée avec sa remise, mais les points du "
    "client n'ont pas été débités.");

QCoro::Task<SoldeCharge> calculerSoldeClient(DemandeSolde d);
void appliquer(EtatFidelite& e, const SoldeCharge& s, CopiePoints copie);

// The checkout's paying with points; `versAffichage` converts an amount of a currency into the
// display currency `deviseAffichage`, in which the discount is given.
PaiementPoints payerAppercu(const EtatFidelite& e, double total, const QString& deviseParDefaut,
                            const QString& deviseAffichage,
                            const std::function<double(const QString&, double)>& versAffichage);
// The till's: amounts of the till currency `devise`; the points valued in `e.devisePoints`.
double pointVersTotal(const EtatFidelite& e, const QString& devise, double taux, double montant);
double totalVersPoint(const EtatFidelite& e, const QString& devise, double taux, double montant);
PaiementPoints payerCaisse(const EtatFidelite& e, double totalAPayer, const QString& devise, double taux);

// The checkout's "Il faut au moins..." or "...ne peuvent pas être utilisés...".
QString refusPaiement(const EtatFidelite& e, CopiePoints copie);
// The points this purchase puts on the buyer's account, as the crediting after the sale counts them:
// the buyer's own share where the products give points per role, else the basket's points.
double pointsDeLAchat(const EtatFidelite& e);

// The reward a sale gives: its verdict granted and a discount typed that points do not pay. The thing
// given is the client's rewarded rank in the rule's currency ("Mwamba/FC/10"); empty for none.
QString recompenseDonnee(const EtatFidelite& e, const SaisieVente& s);
// The server's refusal of a reward another device gave: nothing is written, and the sheet drops the
// discount that stood for it.
class RecompenseRefusee : public ErreurMeruva {
 public:
  using ErreurMeruva::ErreurMeruva;
};

// Writes the sale through `ecrire`. A sale that gives a reward takes it from the server first (another
// device may be giving the same one) and names it on its discount line; the server's refusal is thrown
// as RecompenseRefusee with nothing written, and a take whose sale is not written is given back.
QCoro::Task<ResultatVente> avecRecompense(EtatFidelite e, SaisieVente s,
                                          std::function<QCoro::Task<ResultatVente>(SaisieVente)> ecrire);

// The sale the writer recorded, as the ledger steps read it; the caller adds what only its screen
// knows (the typed discount, the total to pay).
VenteFidelite venteEnregistree(const ResultatVente& r, const PreferencesVente& p, const QString& client,
                               const QString& telephone, const QDateTime& quand, bool enLigne);

// The validity of points earned on `jour` after `jours` days; empty when none.
QString validite(const QString& jour, const QString& jours);

// The ledger steps after the sale's commit, in their order. Every failure is logged and kept from
// the sale; a failed points payment is also returned as a red message.
QCoro::Task<IssueFidelite> apresVente(CopiePoints copie, EtatFidelite e, VenteFidelite v,
                                      AppelApiAppercu api);
// Writes the three receipt keys in one save.
void ecrireCles(const IssueFidelite& i);

// Loyalty accounts among the client suggestions.
QVariantMap suggestionDeCompte(const CompteFidelite& c);
QString sousTitreSuggestion(const QVariantMap& s);
// Accounts first, then the rows whose trimmed, lower-case name no account bears.
QList<QVariantMap> fusionner(const QList<QVariantMap>& comptes, const QList<QVariantMap>& suggestions);
QCoro::Task<QList<QVariantMap>> comptesFidelite(QString texte, bool fideliteClient);
}  // namespace fideliteVente
