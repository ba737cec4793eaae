#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

#include "produits/catalogue_service.h"
#include "ui/declarations_widgets.h"

class ModeleLignes;
class QTimer;
class ReleveStockSheet;

// The catalogue: the live products of the branch twenty at a time, found by name or barcode, and
// the product operations (edit, stock sheet, deletion) started from it.
class ProduitsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ProduitsScreen(QWidget* parent = nullptr);
  ~ProduitsScreen() override;

  // From this width on, the rows show as a table rather than cards.
  static constexpr int kLargeurTable = 820;

  QCoro::Task<> chargerDonneesInitiales(bool reset = false);
  QCoro::Task<> chargerPlusDeDonnees();
  QCoro::Task<> rechercherMaintenant(QString texte);
  QCoro::Task<> _supprimerProduit(qint64 id, QString barcode);
  // Opens the stock sheet of a row and starts its first load.
  ReleveStockSheet* _afficherMouvementsStock(const Row& produit);
  void _surSignalStock();
  void rafraichirDonnees();

  // Catalogue tools: branch copy, category repair, stock report.
  void _showCopyProductsDialog();
  QCoro::Task<> _copyProductsBetweenSuccursals(QString source, QString cible);
  QCoro::Task<> updateCategoriesReferences();
  QCoro::Task<> _generateReport();
  QCoro::Task<bool> chargerSuccursales();
  // Lays the product list out off the UI thread and writes it to the temporary folder.
  QCoro::Task<QString> _generateProduitsPdf(Rows rows, QString nomSuccursale,
                                            std::function<void(const QString&)> progression);

  // State read by tests and by the operations.
  const Rows& produits() const { return _produits; }
  const Rows& produitsAffiches() const { return _produitsAffiches; }
  int page() const { return _page; }
  bool hasMore() const { return _hasMore; }
  bool isLoading() const { return _isLoading; }
  bool isSearching() const { return _isSearching; }
  bool occupe() const { return _occupe; }
  bool isCopying() const { return _isCopying; }
  int totalProduits() const { return _totalProduits; }
  int productCount() const { return _productCount; }
  const Rows& succursales() const { return _succursales; }
  const ContexteCatalogue& contexte() const { return _ctx; }
  bool vueTable() const { return _vueTable; }
  // The opening steps are done.
  bool ouvert() const { return _ouvert; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  QCoro::Task<> chargerReglagesEtDonnees();
  QCoro::Task<> _getProductCount();
  // The branch's live products, counted off the UI thread; nullopt when a later count superseded it.
  QCoro::Task<std::optional<int>> _compterSurFil();
  QCoro::Task<> ouvrirScanner();
  QCoro::Task<> ouvrirEtRecharger(QString page);
  Rows _retirerDejaAffiches(Rows lignes) const;
  void surRechercheModifiee();
  void _scrollListener();
  void _playClickSound10scan();
  void construireMenu();
  void _choixMenu(const QString& valeur);
  void _confirmerSuppressionProduit(const Row& produit, std::function<void()> avant = {});
  void glisser(const Row& produit);
  void ouvrirModification(const Row& produit);
  void ouvrirEtiquette(const Row& produit);

  QWidget* _buildSearchBar();
  void _buildProductList();
  QWidget* construireElementProduit(const Row& row);
  QTableView* _buildProductsTable();
  // A row's painted action, from a click or the keyboard.
  void _actionTableau(int ligne, const QString& action);
  QWidget* _buildLoadingIndicator();
  QToolButton* _miniActionButton(const QString& icone, const QString& genre, const QString& infobulle,
                                 std::function<void()> action, QWidget* parent);
  // The stock, label and delete actions of a row, as the user's role allows them.
  void _ajouterActionsLigne(QLayout* rangee, const Row& row, bool service, const QString& infoEtiquette,
                            QWidget* parent);
  void _buildPaginationIndicator();
  void rafraichir();
  void placerBoutonAjout();

  ContexteCatalogue _ctx;
  Rows _produits;
  Rows _produitsAffiches;
  int _page = 0;
  static constexpr int _pageSize = CatalogueService::kPageSize;
  int _totalProduits = 0;
  int _productCount = 0;
  bool _isLoading = true;
  bool _isLoadingMore = false;
  bool _hasMore = true;
  bool _isSearching = false;
  bool _occupe = false;
  bool _isCopying = false;
  bool _ouvert = false;
  bool _vueTable = false;
  Rows _succursales;
  QString _derniereRecherche;
  QDateTime _dernierRechargementSignal;
  int _defilementARestaurer = -1;
  // Only the latest first-page load, and the latest search, show their answer.
  int _demandePage = 0;
  int _demandeRecherche = 0;
  int _demandeCompte = 0;

  QLabel* _titre = nullptr;
  QLabel* _compte = nullptr;
  QLineEdit* _recherche = nullptr;
  QToolButton* _effacer = nullptr;
  QTimer* _debounce = nullptr;
  QStackedWidget* _corps = nullptr;
  QScrollArea* _defilement = nullptr;
  QWidget* _contenu = nullptr;
  QVBoxLayout* _contenuLayout = nullptr;
  QWidget* _pagination = nullptr;
  QToolButton* _precedent = nullptr;
  QToolButton* _suivant = nullptr;
  QLabel* _numeroPage = nullptr;
  QLabel* _nbAffiches = nullptr;
  QPushButton* _boutonAjout = nullptr;
  QMenu* _menu = nullptr;
  // What the list was last built from.
  struct CartesConstruites {
    bool table;
    bool indicateur;
    bool suiteEnCours;
    Rows lignes;
    bool operator==(const CartesConstruites&) const = default;
  };
  std::optional<CartesConstruites> _construites;
  // The wide list: built once, its rows replaced in place.
  QTableView* _table = nullptr;
  ModeleLignes* _modeleTable = nullptr;
};
