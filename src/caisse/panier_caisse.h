#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/taux_change.h"
#include "core/types.h"

class DatabaseService;
class Executor;
struct SaisieVente;

// Totals of an open basket, per currency in the order they came, and converted into the working
// currency.
struct TotauxPanier {
  QList<QPair<QString, double>> totalsByCurrency;
  double convertedTotal = 0;
  QString defaultCurrency = QStringLiteral("FC");

  double totalDe(const QString& devise) const;
  bool contient(const QString& devise) const;
};

// The row under the per-currency totals that gives the basket in the other of USD and FC.
struct LigneTotalConverti {
  QString libelle;
  double valeur = 0;
  QString devise;
};

// Who owns the basket and where it lives: the signed-in context read once by the checkout.
struct ContextePanier {
  QString idm;
  QString idSuc;
  QString secteur;
  QString idUtilisateur;
  QString tableIu;
  QString devise;
  double taux = tauxChange::kDefaut;

  static ContextePanier depuisPreferences();
  bool parTable() const;
};

// What the checkout shows when it opens.
struct OuverturePanier {
  Rows lignes;
  TotauxPanier totaux;
  QString numeroFacture;
};

// The checkout's reading of the open basket, its totals and the proposed invoice number, without
// widgets, so that the till and the tests share it.
namespace panierCaisse {
bool secteurParTable(const QString& secteur);

double totalLigne(const Row& ligne);
// The line as shown: its quantity is the sold quantity when that is above 0.
Row ligneAffichee(const Row& ligne);
Rows chargerLignes(Executor& db, const ContextePanier& c);
// Rows of (currency, total) as SQL or the server gave them, folded into the totals.
TotauxPanier convertir(const QList<QPair<QString, QVariant>>& lignes, const QString& deviseTravail,
                       double taux);
TotauxPanier chargerTotaux(Executor& db, const ContextePanier& c, const QString& deviseTravail);

double totalGeneral(const Rows& lignes);
double montantAPayer(const Rows& lignes, const TotauxPanier& t);
QString deviseAffichage(const TotauxPanier& t, const QString& devise);
// A basket of dollars and francs: it is booked in the one currency the money came in.
bool panierMixte(const TotauxPanier& t);
// The basket's total in `devise` (USD or FC), every currency converted at the rate.
double totalEn(const TotauxPanier& t, const QString& devise, double taux);
// The currency the sale is booked in, whatever closes it: the display currency, or for a basket of dollars
// and francs the one the money came in, the currency chosen beside the amount where the sector offers that
// choice, else the one the cashier answered. None when that still has to be asked.
std::optional<QString> deviseReglement(const TotauxPanier& t, const QString& affichage,
                                       const QString& secteur, const SaisieVente& s);
// No row when the basket holds neither USD nor FC.
std::optional<LigneTotalConverti> ligneTotalConverti(const TotauxPanier& t, double taux);

QString numeroFacture(const QString& prefixe, int dejaUtilisees, const QDateTime& moment);
// The branch's invoices so far: distinct numbers over every line that is not an open basket line.
int compteFactures(Executor& db, const QString& idm, const QString& idSuc);
// Proposal from the branch's count of used numbers; any failure gives the date form.
QString genererNumeroFacture(Executor& db, const QString& prefixe, const QString& idm, const QString& idSuc,
                             const QDateTime& moment);
// The number another invoice of the branch already carries gives way to the next free one of its form.
QString numeroFactureLibre(Executor& db, const QString& numero, const QString& prefixe, const QString& idm,
                           const QString& idSuc);
// The open basket's lines in the other of USD and FC converted into `devise` at the rate, all their
// amounts with them: a sale is paid in one currency, and the drawer counts what the lines say. `parTable`
// chooses the table's basket (`cle` its iu) over the user's (`cle` the user id). Gives the lines changed.
int ramenerLignesALaDevise(Executor& t, const QString& idm, const QString& idSuc, bool parTable,
                           const QString& cle, const QString& devise, double taux);
// The local opening (e: the open database of db). Rows without a currency take the firm's first, so that none
// forms a currency of its own in the totals; then the lines, the totals and the invoice number.
OuverturePanier ouvrir(DatabaseService& db, Executor& e, const ContextePanier& c,
                       const QString& deviseTravail, const QString& prefixeFacture, const QDateTime& moment);
}  // namespace panierCaisse
