#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/types.h"

class DatabaseService;
class Executor;
struct FormatPdf;

// The four amounts of one currency of an order.
struct MontantsDevise {
  double ht = 0;
  double tva = 0;
  double remise = 0;
  double ttc = 0;
};

// An order's totals in the desk's currency, and per currency in the order the lines first name them.
struct TotauxRestaurant {
  double ht = 0;
  double tva = 0;
  double remise = 0;
  double ttc = 0;
  QList<QPair<QString, MontantsDevise>> parDevise;
};

// What the product rows show of the current table's lines of one product.
struct StatsProduit {
  double totalCount = 0;
  double totalMontant = 0;
  double remise = 0;
  // What the product's lines are due: their amount less their discount.
  double montantDu() const { return totalMontant - remise; }
};
using StatsPanier = QHash<QString, StatsProduit>;

// Amounts per currency in the order met: amounts of two currencies are never added.
using SommesDevises = QList<QPair<QString, double>>;

// Per table id, its open lines as (produit, qte) texts, tables in their order.
using CommandesParTable = QList<QPair<QString, QList<QPair<QString, QString>>>>;

// The desk's figures over the open orders (status 3 lines carrying a table's iu): pure computations
// and the local reads; the screen picks the server's answers instead on an online-only device.
namespace chiffresRestaurant {
// A row value as a number: numbers as they are, text holding a number read, anything else 0.
double nombre(const QVariant& valeur);
// The desk's currency: "FC" when the preference is empty.
QString deviseBureau(const QString& preference);

// An amount of `devise` in the desk's currency; only USD and FC convert, and not at rate 0.
double versDevisePrincipale(const QString& devise, double montant, const QString& bureau, double taux);
TotauxRestaurant calculerTotaux(const Rows& lignes, const QString& bureau, double taux);

// An amount of a product as its card shows it, in the product's currency (the desk's when it names
// none): "2,50 USD".
QString montantProduit(const Row& produit, double montant, const QString& bureau);
// The lines under a product's name on the desk's list: what the order holds of it, its price and,
// for goods, its stock.
QStringList detailsProduit(const Row& produit, const StatsProduit& commande, const QString& bureau);

// Product keys: the barcode, else "id:" and the product's id (a line's id_produit).
QString cleLigne(const Row& ligne);
QString cleProduit(const Row& produit);
// The figures keyed from rows holding barcode, id_produit, totalCount, totalMontant and Remise; a
// key met twice keeps the last row.
StatsPanier statsDepuis(const Rows& lignes);

// Local reads, all on the firm and branch.
Rows lignesTable(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
Rows statsLocales(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
// The sum `somme` (an SQL expression over a line) of a table's open lines per currency, in the order
// the currencies were first met; a line without currency counts in `bureau`.
SommesDevises sommesTable(Executor& db, const QString& somme, const QString& idm, const QString& idSuc,
                          const QString& iu, const QString& bureau);
// What sommesTable asks of the database.
QString requeteSommesTable(const QString& somme);
// The open lines' total (with VAT, less the discount) per currency; a line without currency
// counts in `bureau`.
SommesDevises totalTable(Executor& db, const QString& idm, const QString& idSuc, const QString& iu,
                         const QString& bureau);
// Rows holding `devise` and `t` (a GROUP BY devise) as sums; a blank currency counts in `bureau`.
SommesDevises sommesDepuis(const Rows& rows, const QString& bureau);
// "46 000,00 FC" then each other currency after `separateur`; "0,00 FC" in `bureau`'s currency when
// there is none.
QString texteSommes(const SommesDevises& sommes, const QString& separateur, const QString& bureau);
// Whether some currency holds more than zero cents.
bool sommesPositives(const SommesDevises& sommes);
CommandesParTable commandesLocales(Executor& db, const QString& idm, const QString& idSuc);
// The server's rows grouped by their tableid, tables in the order of their first row.
CommandesParTable grouperCommandes(const Rows& lignes);

// "Rapport des ventes par table" laid out on the page given.
QByteArray pdfCommandes(const CommandesParTable& commandes, const FormatPdf& format);
// The list through the receipt usage, on an A4 portrait page with 20-point margins; nothing and a
// console line when no table has an open line. Gives whether it was printed.
QCoro::Task<bool> imprimerCommandes(CommandesParTable commandes);
}  // namespace chiffresRestaurant
