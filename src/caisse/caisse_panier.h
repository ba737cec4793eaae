#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

class DatabaseService;
class Executor;

// What the desktop till reads from the preference store when it opens.
struct ReglagesCaisse {
  QString internetOnly = QStringLiteral("non");
  bool fideliteClient = false;
  QString idm = QStringLiteral("Entreprise");
  QString idSuc;
  QString idUser;  // preference id: the key of the user's open basket (facture)
  QString nomSuccursale;
  QString entreprise;
  QString nomUtilisateur;
  QString email;
  QString voirRapportVente;
  QString conditionnerSuppression;
  QString devise;
  QString deviseTaux;
  double taux = 0;  // tauxChange::caisse()
  QString convertirEnFc = QStringLiteral("0");
  QString vendreSansStock = QStringLiteral("0");
  QString vendreSansStockPref;  // the preference itself, written on the lines
  QString venteStockInsuffisant;
  double tauxUSD = 0;

  static ReglagesCaisse depuisPreferences();
  bool enLigne() const { return internetOnly == QLatin1String("oui"); }
  QString mode() const { return enLigne() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"); }
  // The dollar features of the till need a dollar firm with a usable rate.
  bool dollars() const { return tauxUSD > 0; }
  // The basket of a dollar firm shown and paid in francs.
  bool totauxEnFc() const { return tauxUSD > 0 && convertirEnFc == QLatin1String("oui"); }
  // The currency the basket's totals are in.
  QString deviseTotaux() const { return totauxEnFc() ? QStringLiteral("FC") : devise; }
};

// Francs per dollar: above 0 only for the working currency "USD" with a rate that reads as a number.

struct TotauxCaisse {
  double totalHT = 0;
  double totalTVA = 0;
  double totalRemise = 0;
  double totalTTC = 0;
};

// What the change computation of the payment panel gives.
struct RenduCaisse {
  QString devise;  // the currency the money came in: the difference is counted in it
  double montantRecu = 0;
  double remise = 0;
  double montantRecuFC = 0;
  double difference = 0;
  double totalApresRemise = 0;
  double renduUSD = 0;
};

// A write of the basket: refused with the text the till shows, or done.
struct EcritureCaisse {
  bool fait = false;
  QString refus;
};

// One save of the line editor.
struct EditionCaisse {
  QString idProduit;
  bool gros = false;
  double quantite = 0;
  double remise = 0;  // per unit, as the editor gives it
  double prix = 0;
  double stock = 0;
  double quantitePrecedente = 0;
};

// The desktop till's basket on the local database, without widgets: the signed-in user's open lines
// (status 3, facture = user id), the scan and the line edit, each in one transaction with the stock
// engine, and the lookups of the scan row and the client field.
namespace caissePanier {
// The "Qté" field: a number above 0, else 1.
double quantiteDemandee(const QString& texte);
// The scan row only looks up complete barcodes: at least 8 digits and nothing else.
bool codeBarreComplet(const QString& texte);
// The payment modes a till's sale offers, in the order the choice lists them (the till's and the
// restaurant desk's).
QStringList modesPaiement();

Rows chargerVentes(Executor& db, const ReglagesCaisse& r);
int compterVentes(Executor& db, const ReglagesCaisse& r);
// Lines of the other of USD and FC enter converted into the working currency; a dollar firm that
// converts gets them all in francs.
TotauxCaisse totaux(const Rows& ventes, const ReglagesCaisse& r);
// What the payment fields received, in the currency of the basket's totals: with the USD box ticked on
// a dollar firm, the amount field holds dollars and the francs field is added to it.
double recuEnDeviseTotaux(double montant, double montantFc, bool payerEnUSD, const ReglagesCaisse& r);
// The currency the money came in: at a dollar till with the USD box ticked, the dollar field alone or the
// francs field alone; otherwise the totals' currency.
QString deviseRecue(double montant, double montantFc, bool payerEnUSD, const ReglagesCaisse& r);
// What the fields received, in that currency.
double recuEnDevise(const QString& devise, double montant, double montantFc, bool payerEnUSD,
                    const ReglagesCaisse& r);
// Throws nothing: text that is no number counts as 0 here, validation refuses it.
RenduCaisse rendu(double totalAPayer, const QString& montant, const QString& montantFc, const QString& remise,
                  bool payerEnUSD, const ReglagesCaisse& r);

std::optional<Row> chercherProduit(Executor& db, const QString& code, const QString& idm,
                                   const QString& idSuc);
// The customers whose name or telephone holds the text, in the order they were written, a page at a
// time: at most `limite` of them after the customer `apresId` (0 for the first page).
constexpr int kPageClients = 50;
Rows chercherClients(Executor& db, const QString& texte, const QString& idm, qint64 apresId = 0,
                     int limite = kPageClients);
// The stock of a product row by id, for the line editor; the fallback when it cannot be read.
double stockProduit(Executor& db, const QString& idProduit, double repli);

// A scanned product into the basket: a new line or more on its line, the opening balance and the
// stock recomputation in one transaction. The stock check reads before it.
EcritureCaisse ajouterProduit(DatabaseService& db, const ReglagesCaisse& r, const Row& produit,
                              double quantite, const QDateTime& quand);
// The line editor's save: the line, its opening balance and the recomputation in one transaction,
// then the user's lines of no quantity leave the basket.
EcritureCaisse modifierLigne(DatabaseService& db, const ReglagesCaisse& r, const EditionCaisse& e,
                             const QDateTime& quand);
int supprimerQuantitesNulles(Executor& db, const ReglagesCaisse& r);
}  // namespace caissePanier
