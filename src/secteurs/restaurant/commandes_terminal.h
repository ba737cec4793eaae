#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "core/types.h"
#include "secteurs/restaurant/table_rired.h"

class Executor;

// Who writes a line on a network terminal, read once per recording from the preferences.
struct ContexteTerminal {
  QString table;  // the table's iu
  QString serveur;
  QString userId;  // preference id, "no" when absent
  QString nom;
  QString email;
  QString idm;
  QString idSuc;
  bool vendreSansStock = false;        // preference vendre_sans_stock "oui"
  bool venteStockInsuffisant = false;  // preference vente_stock_insuffisant "oui"
  QDateTime quand;

  static ContexteTerminal depuisPreferences(const QString& table, const QString& serveur);
};

// What the line editor answered: quantity in sale units (packs with the wholesale price), discount
// per unit, price per sale unit.
struct SaisieTerminal {
  qint64 idProduit = 0;
  bool gros = false;
  double quantite = 0;
  double remise = 0;
  double prix = 0;
};

// The order lines of the two local-network table screens, without widgets. The serving terminal
// keeps the stock in its own journal; the client terminal writes only its lines, the serving
// terminal recomputing the stock on its routes. A printed line (print_rired "ok") is frozen: new
// units go to a line still to print.
namespace commandesTerminal {

// The serving terminal's category of a product: "no" without one.
QString categorieServeur(Executor& db, const QVariant& idCategorie);
// The client terminal's: empty without one.
QString categorieClient(Executor& db, const QVariant& idCategorie);

// Serving terminal: one unit more on the product's line still to print, with the opening report and
// the stock recomputation, on the caller's transaction. The recomputed stock of a "Produit".
std::optional<double> tapServeur(Executor& t, const Row& produit, const ContexteTerminal& c,
                                 const QString& iu);
// The editor's quantity set on the order: the part not yet printed goes on one line to print; a
// reduction below what was printed rewrites the printed lines as one printed line. Throws
// "Produit non trouvé." when the product row is gone.
std::optional<double> editionServeur(Executor& t, const SaisieTerminal& s, const ContexteTerminal& c,
                                     const QString& iu);
// Removes one line and rebuilds its product's stock, firm and branch taken from the product row.
void retirerLigneServeur(Executor& t, const Row& ligne);
// Every open line of the device whose quantity is 0 or below (a line without a quantity stays).
int purgerZeroOuNegatif(Executor& db);

// Live products of the branch, as the serving terminal lists them: the columns its cards and taps read.
Rows produitsServeur(Executor& db, const QString& idm, const QString& idSuc);
// Open lines of the table not yet printed: their currencies and their total with tax.
int nombreDevises(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
// The currency of one of those lines (the only one when nombreDevises is 1); empty when none names one.
QString deviseNonImprimee(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
double totalNonImprime(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
// One product's open lines on the table, printed or not.
StatsTable statsProduit(Executor& db, const QString& table, qint64 idProduit);
// The same for every product with open lines on the table, by product id.
QHash<qint64, StatsTable> statsTable(Executor& db, const QString& table);

// Client terminal: one unit more on the unprinted line of the product as last received, or a new
// line. A decimal quantity is cut to its whole part first (2.5 gives 3).
void tapClient(Executor& t, const Row& produit, const ContexteTerminal& c, const QString& iu);
// The line that tap will leave, as its stock notice names it: key (iu for a new line) and quantity.
QPair<QString, double> ligneApresTape(Executor& db, qint64 idProduit, const QString& table,
                                      const QString& iu);
// Every open line of the product on the table, key and quantity in retail units, for the notices.
QList<QPair<QString, double>> lignesNotifiees(Executor& db, qint64 idProduit, const QString& table);
// The editor's answer on the product record the serving terminal has just sent. The lines still to
// print take what was not printed, as on the serving terminal.
void editionClient(Executor& t, const Row& produit, const SaisieTerminal& s, const ContexteTerminal& c,
                   const QString& iu);
// Every open line of the table in this device's database (quantity 0 included) and their total.
int nombreLignesClient(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
QList<QPair<QString, double>> totalClient(Executor& db, const QString& idm, const QString& idSuc,
                                          const QString& table, const QString& bureau);

// What a list holds, to tell a read that changed nothing without comparing it row by row.
QByteArray empreinte(const Rows& lignes);
// Gives each row equal to the previous list's row of the same id that row's own copy, so that the
// screen's model finds it unchanged at once (shared rows compare equal without reading them).
void partagerInchangees(Rows& lignes, const Rows& precedentes);

// The JSON texts of the elements of the "produits" array of an answer `{"produits": [...], ...}`, in
// order, without parsing them; false when the body is not so made (the caller then parses it whole).
bool decouperProduits(const QByteArray& corps, QList<QByteArrayView>& elements);

}  // namespace commandesTerminal
