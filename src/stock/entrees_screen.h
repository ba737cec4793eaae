#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/types.h"
#include "stock/mouvement_stock.h"
#include "stock/mouvement_stock_sheet.h"

class Anneau;
class QLabel;
class QLineEdit;
class QListView;
class ModeleLignes;
class QStackedWidget;
class QTableView;
class QTimer;
struct FicheAide;
namespace rapportOperations {
struct Portee;
}

// The stock screen of the trading sectors: the branch's products with their stock and what entered
// today, searched and paged by 30, each opening the movement form.
class EntreesScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTaillePage = 30;
  static constexpr int kLargeurTable = 820;
  // Under this width the table keeps it and scrolls sideways.
  static constexpr int kLargeurMinTable = 900;

  // The firm's branches of online-only mode (`id_suc`, `nom_succursal`), installed by the application.
  using ChargeurSuccursales = std::function<QCoro::Task<Rows>(QString idm)>;
  static void definirChargeurSuccursales(ChargeurSuccursales c);

  explicit EntreesScreen(QWidget* parent = nullptr);
  ~EntreesScreen() override;

  // The first page of the opening has come.
  bool estCharge() const { return _charge; }
  QCoro::Task<> _loadFirstPage();
  QCoro::Task<> chargerSuiteProduits();
  QCoro::Task<> _resetAndReload();
  QCoro::Task<> _loadEntreesAujourdhui(QStringList idsProduits);
  QCoro::Task<> _getProductCount();
  // The immediate push of local mode behind the busy layer.
  QCoro::Task<> envoiEntrees();
  void _showAddQuantityModal(const Row& produit);
  void _surSignalStock();
  FicheAide _construireFiche() const;

  const Rows& produits() const { return _produits; }
  const QHash<QString, double>& entreesJour() const { return _entreesJour; }
  int compteur() const { return _compteur; }
  bool plusDePages() const { return _plusDePages; }
  bool occupe() const { return _occupe; }
  bool vueTable() const;
  QString recherche() const { return _recherche; }
  int rechargements() const { return _rechargements; }
  ModeleLignes* modele() const { return _modele; }
  // Roles of the cards beside the table's columns.
  enum Role { EntreRole = Qt::UserRole + 1, PrixRole, StockRole, CodeRole };

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _loadSettings();
  QCoro::Task<Rows> _fetchProduitsPage(int offset);
  QCoro::Task<> fetchFournisseur();
  QCoro::Task<> _fetchSuccursales();
  void surRechercheModifiee();
  void _onScroll();
  void rafraichir();
  void ajusterLargeurTable();
  QVariant donnees(const Row& p, int colonne, int role) const;
  void setOccupe(bool occupe);
  void apresEcriture(const Row& produit, const ResultatMouvement& r);
  void ouvrirMenu(const QString& valeur);
  ContexteMouvement contexte();
  int positionDefilement() const;

  ReglagesMouvement _reglages;
  QString _nomSuccursale;
  // The report's branch, kept from one report to the next.
  std::shared_ptr<rapportOperations::Portee> _portee;
  Rows _produits;
  QHash<QString, double> _entreesJour;
  Rows _fournisseurs;
  Rows _succursales;
  int _compteur = 0;
  bool _chargementPage = true;
  bool _chargementSuite = false;
  bool _plusDePages = true;
  bool _occupe = false;
  QString _recherche;
  QDateTime _dernierSignal = QDateTime::fromMSecsSinceEpoch(0);
  int _demandePage = 0;
  int _rechargements = 0;
  bool _charge = false;

  QLabel* _compte = nullptr;
  QLineEdit* _champRecherche = nullptr;
  QTimer* _minuterieRecherche = nullptr;
  QStackedWidget* _corps = nullptr;
  // One model for the table and the cards: the page's products, replaced in place.
  ModeleLignes* _modele = nullptr;
  QTableView* _table = nullptr;
  QListView* _cartes = nullptr;
  Anneau* _suite = nullptr;  // under the cards while the next page loads
  QWidget* _voile = nullptr;
  QMetaObject::Connection _signal;
};
