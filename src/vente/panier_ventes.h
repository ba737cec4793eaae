#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/comptage_ventes.h"
#include "core/serveur_client.h"
#include "core/types.h"
#include "stock/lot_service.h"

class Executor;

// What the sale screen read when it opened; every basket query and server call carries it.
struct ReglagesVentes {
  bool enLigne = false;  // internet_only "oui": everything goes through the server
  QString idm;
  QString idSuc;
  QString idUser;  // preference id: the key of the user's open basket (facture)
  static ReglagesVentes depuisPreferences();
};

// One product's share of the open basket: quantity in retail units, discount, tot_pv + tva.
struct FiguresVente {
  double totalCount = 0;
  double Remise = 0;
  double totalMontant = 0;
  // What the product's lines are due: their amount less their discount.
  double montantDu() const { return totalMontant - Remise; }
};

// One edit handed back by the line editor.
struct EditionLigne {
  qint64 idProduit = 0;
  QString nature;
  bool gros = false;
  double quantite = 0;  // in the chosen unit
  double remise = 0;    // per unit of that quantity
  double prix = 0;
  double stock = 0;
  double qteParGros = 0;  // the product's, so that the figures stay in retail units online too
  std::optional<QString> lotForce;
  QString lotForceDate;
};

// What a basket write did; `fait` is false when it was dropped because another one was running.
struct EcritureVente {
  bool fait = false;
  std::optional<double> nouveauStock;
};

// The open basket of the sale entry screen without widgets: its product list, its running figures
// and its writes, on the local database or through the sale endpoint of an online-only device.
// Writes move the figures in memory instead of reading them again. Failures are thrown as
// ErreurMeruva with the text the screen shows; the figure loaders log theirs and keep the figures.
// Held by shared pointer: a write under way keeps it alive after its screen has gone.
class PanierVentes : public std::enable_shared_from_this<PanierVentes> {
 public:
  static constexpr int kTaillePage = 20;
  static constexpr int kLimiteRecherche = 200;
  static constexpr int kDelaiApiMs = 15000;
  static const QString kCheminVentes;    // "/meruva/mob/api_ventes.php"
  static const QString kCheminProduits;  // "/meruva/mob/api_produits.php"
  static const QString kTexteDelai;

  explicit PanierVentes(ReglagesVentes reglages);
  const ReglagesVentes& reglages() const { return _r; }

  // The one road to the server: a JSON object whose status is "success", or a JSON array.
  // An idempotent call that times out goes once more with the same fields.
  QCoro::Task<QJsonValue> appelerLeServeur(QString action, ChampsFormulaire champs, bool idempotent = false);

  // Product list.
  struct Page {
    Rows lignes;
    bool resteAcharger = true;
  };
  QCoro::Task<Page> premierePage();
  QCoro::Task<Rows> page(int numero);
  QCoro::Task<Rows> rechercher(QString texte);
  // Fresh barcode, qte, pv, pa, produit and status of the listed products whose stock moved.
  static Rows lignesDelta(Executor& db, const QString& idm, const QString& idSuc,
                          const QStringList& barcodes);

  // Running figures.
  const QHash<qint64, FiguresVente>& statsVentes() const { return _stats; }
  const QMap<QString, double>& totauxParDevise() const { return _totaux; }
  int nbLignesPanier() const { return _nbLignes; }
  void viderStats() { _stats.clear(); }
  FiguresVente chiffresPour(qint64 idProduit) const { return _stats.value(idProduit); }
  void appliquerEcartTotauxLocaux(std::optional<bool> ligneEnPlus, const QString& devise, double montant,
                                  double remise);
  QCoro::Task<> chargerTotalVentes();
  // What the basket shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes = comptage();
  QCoro::Task<> chargerStatsVentesPourIds(QList<qint64> ids);
  // The three loaders of a first page, one after the other.
  QCoro::Task<> chargerFigures(QList<qint64> ids);
  static QMap<QString, double> chercherTotauxParDevise(Executor& db, const ReglagesVentes& r);
  // The open basket's lines, numbers read as numbers.
  QCoro::Task<Rows> lignesPanier();

  // Writes. One at a time: a request while one runs is dropped.
  bool occupe() const { return _occupe; }
  // Empty when the tap may add the product, else the reason shown to the cashier.
  static QString refusTape(const Row& produit);
  QCoro::Task<EcritureVente> ajouter(Row produit, std::optional<double> quantite = std::nullopt);
  QCoro::Task<QList<LotRestant>> lotsRestantsEnLigne(QString barcode, double stock);
  // The named lots the editor may offer (empty when lots do not apply or cannot be read).
  QCoro::Task<QList<LotRestant>> lotsPourEditeur(QString barcode, QString nature, double stock);
  QCoro::Task<EcritureVente> enregistrerProduitModifie(EditionLigne e);
  QCoro::Task<EcritureVente> supprimerArticle(Row ligne);

  static bool lotsActifs(const QString& nature);
  static double quantiteDuPas();

 private:
  QCoro::Task<std::optional<double>> ajouterEnLigne(Row produit, Row ligne, double q, bool lots);
  std::optional<double> ajouterLocal(const Row& produit, const Row& ligne, double q, bool lots);
  std::optional<double> editerLocal(const EditionLigne& e, double& montant, double& remise, double& retail,
                                    QString& devise);
  ChampsFormulaire champsBasket() const;
  class Occupation;

  ReglagesVentes _r;
  QHash<qint64, FiguresVente> _stats;
  QMap<QString, double> _totaux;
  int _nbLignes = 0;
  bool _occupe = false;
};

namespace nombresVente {
// Row values, settings and answers: absent or unreadable is 0.
double toDouble(const QVariant& v);
// A product's numbers as a server sends them: one that is no number refuses the answer
// (`nombresRecus::exigerLigne`), never a product sold at 0 or counted out of stock.
const QStringList& colonnesProduit();
// The same for a basket's sale line.
const QStringList& colonnesLigne();
}  // namespace nombresVente
