#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <limits>
#include <memory>
#include <vector>

#include "core/comptage_ventes.h"
#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// What the pro-forma screens read when they open; every basket query and server call carries it.
struct ReglagesProforma {
  bool enLigne = false;  // internet_only "oui": the server keeps the lines
  QString idm;
  QString idSuc;
  QString idUser;  // preference id: the open basket's `facture`
  QString devise;  // the firm's: that of an empty basket's total
  static ReglagesProforma depuisPreferences();
  // The firm, branch and user as the lines are written with them ("no" when absent).
  static QString prefOuNo(const char* cle);
};

// One product of the basket screen's list, kept flat so that a large branch loads and filters fast.
struct ProduitProforma {
  // An id that could not be read. The server's ids of the products the devices pushed are negative.
  static constexpr qint64 kSansId = std::numeric_limits<qint64>::min();
  qint64 id = 0;
  QString produit;
  QString barcode;
  QString nature;
  QString devise;
  QString idCategorie;
  double pa = 0;
  double pv = 0;
  double tva = 0;  // rate in percent
  double qte = 0;  // stock, only shown
  QString cle;     // name and barcode in lower case, what the search matches
  static ProduitProforma depuis(const Row& r);
};

// One product's share of the open basket.
struct FiguresProforma {
  double totalCount = 0;
  double Remise = 0;
  double totalMontant = 0;  // tot_pv + tva
  QString nature;
  bool dansPanier() const { return totalCount > 0; }
};

// What the modify dialog hands back, numbers already read.
struct SaisieProforma {
  qint64 idProduit = 0;
  QString produit;  // the name typed
  QString nature;   // the detail typed
  double quantite = 0;
  double remise = 0;  // per unit
  double prix = 0;
};

namespace proformaApi {
inline constexpr int kDelaiMs = 15000;
const QString& chemin();  // "/meruva/mob/api_proforma.php"
// One call: a JSON object whose status is "success", or a JSON list. Throws ErreurMeruva with
// "HTTP <code>", the answer's message, "Erreur API", or the transport's failure.
QCoro::Task<QJsonValue> appelerLeServeur(QString action, ChampsFormulaire champs);
// The peer's text form of a value: a whole real with one decimal (2.0), nothing as "null".
QString texte(const QVariant& v);
// The records of an answer: its `data`, or the answer itself when it is a bare list.
Rows lignesReponse(const QJsonValue& reponse);
// The discount and VAT totals of the invoice's lines on the device; 0 when it has none.
QPair<double, double> remiseEtTva(Executor& db, const QString& facture, const QString& idm,
                                  const QString& idSuc);
}  // namespace proformaApi

// The open pro-forma basket of the signed-in user without widgets: the product list, the
// per-product figures, the line count and total, and the writes of a tap and of the modify dialog,
// on the local table or through the pro-forma endpoint. Failures of the loads are logged and keep
// the values; failures of the writes are thrown as ErreurMeruva with the text the screen shows.
// Held by shared pointer: a write under way keeps it alive after its screen has gone.
class PanierProforma : public std::enable_shared_from_this<PanierProforma> {
 public:
  explicit PanierProforma(ReglagesProforma reglages);
  const ReglagesProforma& reglages() const { return _r; }

  const std::vector<ProduitProforma>& produits() const { return _produits; }
  const QHash<qint64, FiguresProforma>& figures() const { return _figures; }
  FiguresProforma chiffresPour(qint64 idProduit) const { return _figures.value(idProduit); }
  int nbLignes() const { return _nbLignes; }
  double total() const { return _total; }
  // The basket's total per currency of its products, by currency name: two are never added. One
  // currency (or none: the firm's) carries the basket's own total.
  QList<QPair<QString, double>> totauxParDevise() const;
  const ProduitProforma* produit(qint64 id) const;

  // What the basket shows the count of.

  ComptageVentes comptage();

  ComptageVentes lireNombreVentes = comptage();
  QCoro::Task<> fetchProduits();
  QCoro::Task<> _loadProformaStatsForIds(QList<qint64> ids);
  QCoro::Task<> chargerTotalVentes();
  static double getTotalVentes(Executor& db, const ReglagesProforma& r);

  // One unit more of the product (a tap).
  QCoro::Task<> _enregistrerVente(qint64 idProduit);
  // The modify dialog's save.
  QCoro::Task<> enregistrerVente2(SaisieProforma s);
  void _applyProformaActionResult(qint64 idProduit, const QJsonValue& reponse, const QString& nature);
  // The zero-quantity lines of this basket only; gives how many went.
  int supprimerVentesQuantiteZero();

 private:
  ChampsFormulaire champsBase() const;
  ChampsFormulaire champsPanier() const;
  ChampsFormulaire champsAuteur() const;
  QString conditionPanier() const;
  QVariantList argsPanier() const;
  QCoro::Task<> rafraichirApresEcriture(qint64 idProduit);

  ReglagesProforma _r;
  std::vector<ProduitProforma> _produits;
  QHash<qint64, qsizetype> _index;  // product id -> position in _produits
  QHash<qint64, FiguresProforma> _figures;
  int _nbLignes = 0;
  double _total = 0;
};
