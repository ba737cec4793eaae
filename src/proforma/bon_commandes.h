#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

#include "core/types.h"
#include "proforma/panier_proforma.h"

class Executor;

// What the purchase-order screens read when they open. They always work on the local table.
struct ReglagesBon {
  QString idm;
  QString idSuc;
  QString idUser;  // preference id: the open basket's `num`
  QString nom;
  QString email;
  QString devise;  // the firm's: that of a line whose product has none
  static ReglagesBon depuisPreferences();
};

// One product of the basket's list, with what its record leaves empty (the sheet then shows an
// empty field rather than a made-up 0).
struct ProduitBon {
  ProduitProforma p;
  QVariant paStocke, pvStocke, qteStocke;
};

struct FiguresBon {
  int nbLignes = 0;
  // The total per currency of the lines' products, by currency name: two are never added.
  QList<QPair<QString, double>> parDevise;
};

// The numbers an add sheet hands over, already read.
struct SaisieBon {
  double pa = 0;
  double pv = 0;
  double qte = 0;
};

// What a validation did: the order's number and the supplier register's message (empty when a
// supplier row was added).
struct ResultatValidationBon {
  QString numero;
  QString message;
};

struct EntreeHistoriqueBon {
  QString num;
  QString fournisseur;
  QString date_operation;
  QList<QPair<QString, double>> totaux;  // the whole order's, per currency
};

struct LigneDocumentBon {
  QString produit;  // "Inconnu" when missing
  QString qte;      // as stored: 3, 2.5
  QString pu;       // two decimals
  QString total;
  double montant = 0;  // what the line adds to its currency's total
  QString devise;      // its product's, else the firm's
};

// The purchase-order lines of `bons_commandes`: the open basket of the signed-in user, its
// validation into a numbered order for a supplier, the orders' lines and their history.
namespace bonsCommandes {
inline constexpr const char* kTable = "bons_commandes";
inline const QString kMessageTel = QStringLiteral("Ce numéro de téléphone est déjà enregistré.");
inline const QString kMessageNom = QStringLiteral("Ce nom de fournisseur est déjà enregistré.");

// A number as the table stores it: a whole real with one decimal (12.0), an integer as is.
QString commeStocke(const QVariant& v, const QString& siVide = QStringLiteral("0"));
// An amount of the table as shown: "#,##0.00" in French, 0 when it holds no number, then its
// currency when one is given.
QString montantAffiche(const QVariant& v, const QString& devise = {});

// Count and total of the user's open basket; throws on failure.
FiguresBon _getProductCount(Executor& db, const ReglagesBon& r);
// The branch's products in table order; throws on failure.
std::vector<ProduitBon> fetchProduits(Executor& db, const QString& idm, const QString& idSuc);
// One more open line; through the database service so that the sync engine hears of it.
qint64 ajouterLigne(const ReglagesBon& r, const ProduitBon& produit, const SaisieBon& s,
                    const QDateTime& moment);
// This user's open zero-quantity lines; gives how many went.
int supprimerVentesQuantiteZero(const ReglagesBon& r);

// The user's open lines in table order, each with its product's currency (`devise`, the firm's when
// the product has none or is gone): the table keeps none.
Rows lignesOuvertes(Executor& db, const ReglagesBon& r);
double totalLigne(const Row& l);
double _calculateTotalGeneral(const Rows& lignes);
// Suppliers of the firm and branch whose name contains the text.
Rows rechercherClients(Executor& db, const ReglagesBon& r, const QString& texte);
// The order's number: the moment to the second, moved on while the firm and branch already have it.
QString numeroLibre(Executor& db, const ReglagesBon& r, QDateTime moment);
// Turns the open basket into an order in one transaction, then writes the hand-over keys. Throws,
// leaving nothing written, on failure.
ResultatValidationBon traiterEnregistrement(const ReglagesBon& r, const QString& nom, const QString& tel,
                                            const QString& email, const QDateTime& moment);

// The order's lines in table order, whatever their status.
QList<LigneDocumentBon> lignesDocument(Executor& db, const QString& num, const QString& idm,
                                       const QString& idSuc);
// One entry per supplier, number and date, each with its order's whole total; one query.
QList<EntreeHistoriqueBon> _loadBons(Executor& db, const QString& idm, const QString& idSuc);
QList<EntreeHistoriqueBon> filtrer(const QList<EntreeHistoriqueBon>& entrees, const QString& texte);
// The order of that number in this firm and branch; gives the rows removed.
int _deleteBon(Executor& db, const QString& num, const QString& idm, const QString& idSuc);
}  // namespace bonsCommandes
