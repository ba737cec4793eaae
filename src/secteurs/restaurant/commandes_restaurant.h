#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

#include "core/types.h"

class Executor;

// Who writes an order line, where and when: the preferences of the device and the current table.
struct ContexteCommande {
  QString idm;
  QString idSuc;
  QString table;                  // the current table's iu; empty: no table chosen
  QString serveur;                // the current table's waiter
  QString userId;                 // preference id ("no" when absent)
  QString nom;                    // preference nom ("no" when absent)
  QString email;                  // preference email ("no" when absent)
  QString vendreSansStock;        // preference, "no" when absent
  QString venteStockInsuffisant;  // preference, "non" when absent
  bool enLigne = false;
  QDateTime quand;

  static ContexteCommande depuisPreferences(const QString& table, const QString& serveur);
  bool sansStockPermis() const;
};

// What the editor answered for one product: the typed quantity, discount and price, and its switch.
struct EditionLigneTable {
  QString idProduit;
  bool gros = false;
  double quantite = 0;
  double remise = 0;
  double prix = 0;
};

// An edit of the standalone table screen: the editor's values and what the screen showed before.
struct EditionTable {
  qint64 idProduit = 0;
  QString nature;
  bool gros = false;
  double quantite = 0;
  double remise = 0;  // per unit
  double prix = 0;
  double stockAvant = 0;
  double quantiteAvant = 0;
};

// What an edit left: the product's stock, and its amount and discount on the order.
struct ResultatEditionTable {
  std::optional<double> stock;
  double montant = 0;
  double remise = 0;
  QString devise;
};

// The outcome of one write, for the desk to show.
struct IssueCommande {
  QString message;         // a refusal for the message bar, or the server's reason
  bool toast = false;      // a failure: "Erreur: " and the error, as a red toast
  bool connexion = false;  // no answer from the server
  bool ecrit = false;
  QString barcode;
  std::optional<double> nouveauStock;
};

// The open order lines of a table (ventes rows at status 3 carrying the table's iu): a tap adds one
// unit, the editor rewrites a product's line, zero lines are purged. Locally each write is one
// transaction, the stock engine running on it; online the desk's endpoint does the work. No widgets:
// the desk and the later table screens share it.
class CommandesRestaurant {
 public:
  static const QString kStockInsuffisant;  // the writer's own stock test
  static const QString kLigneEnGros;
  static const QString kProduitNonTrouve;
  static const QString kChoisirTable;

  // One unit of `produit` on the context's table. The product's pending iu is kept until the unit
  // is written, so that a retry after no answer sends the same one.
  QCoro::Task<IssueCommande> ajouter(Row produit, ContexteCommande c);
  QCoro::Task<IssueCommande> modifier(EditionLigneTable e, ContexteCommande c);

  // The local writes, each in one transaction of the database service (benchmarks and tests call
  // them directly). They throw on a database failure, having written nothing.
  static IssueCommande ajouterLocal(const Row& produit, const ContexteCommande& c, const QString& iu);
  static IssueCommande modifierLocal(const Row& produit, const EditionLigneTable& e,
                                     const ContexteCommande& c, const QString& iu);
  // The standalone table screen: one unit more of the product on the table, merged into its oldest
  // line, and its stock recomputed, on the caller's transaction; the recomputed stock of a "Produit".
  static std::optional<double> enregistrerTable(Executor& t, const Row& produit, const ContexteCommande& c,
                                                const QString& iu, const QString& categorie);
  // The line a first tap writes (and posts, online).
  static Row ligneTable(const Row& produit, const ContexteCommande& c, const QString& iu,
                        const QString& categorie);
  // The same in one transaction of the database service.
  static std::optional<double> enregistrerTableLocal(const Row& produit, const ContexteCommande& c,
                                                     const QString& iu);
  // The editor's values as the product's one line on the table (none at quantity 0), in one
  // transaction. Throws "Produit non trouvé" when the product row is gone.
  static ResultatEditionTable modifierTableLocal(const EditionTable& e, const ContexteCommande& c,
                                                 const QString& iu);
  // Removes one line and gives its units back; a line whose product is gone goes without stock steps.
  static void retirerLigneTableLocal(const Row& ligne, const ContexteCommande& c);
  // The kitchen category name of a category id: looked up when made of digits only, else the id.
  static QString getCategorie(Executor& db, const QString& idCategorie);
  // The editor's columns of a line, without the table, user or date columns.
  static Row ligneEditeur(const Row& produit, const EditionLigneTable& e);
  // Removes the table's lines whose quantity is not above 0.
  static void purgerLocal(Executor& db, const QString& idm, const QString& idSuc, const QString& table);

  QString enAttente(const QString& idProduit) const { return _enAttente.value(idProduit); }

 private:
  QCoro::Task<QString> categorieEnLigne(QString idCategorie);
  QHash<QString, QString> _enAttente;
  QHash<QString, QString> _categories;
};

namespace commandesRestaurant {
// A number of a row: numbers and numeric texts read, anything else 0.
double nombre(const QVariant& v);
}  // namespace commandesRestaurant
