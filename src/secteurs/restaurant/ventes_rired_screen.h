#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/comptage_ventes.h"
#include "core/types.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/table_rired.h"
#include "secteurs/restaurant/tuile_terminal.h"
#include "ui/declarations_widgets.h"
#include "vente/elements_ventes.h"

class Minuterie;
class ModeleLignes;

// What the line editor opens with for one product: its row's figures and what the order holds.
struct EntreeEditeurRired {
  qint64 idProduit = 0;
  QString nom;
  QString nature;
  double stock = 0;
  double quantite = 0;
  double pv = 0;
  double remise = 0;
  double prixGros = 0;
  double remiseProduit = 0;
  double qteParGros = 0;
};

// The order of one restaurant table on a standalone device: the branch's products as tiles, paged and
// searchable, each tap one unit more on the table; the order panel, the line editor, the kitchen, bar
// and miscellaneous tickets and the bill; the way to the checkout. Local database, or the table order
// endpoint on an online-only device.
class VentesRiredScreen : public QWidget {
  Q_OBJECT
 public:
  VentesRiredScreen(QString idTable, QString nomTable, QString serveur, QWidget* parent = nullptr);
  ~VentesRiredScreen() override;

  // State the tests read.
  const Rows& produits() const { return _produits; }
  const Rows& produitsFiltres() const { return _produitsFiltres; }
  const QMap<QString, double>& totalVentesParDevise() const { return _totalVentesParDevise; }
  int salesCount() const { return _salesCount; }
  int currentPage() const { return _currentPage; }
  bool hasMoreData() const { return _hasMoreData; }
  bool isLoading() const { return _isLoading; }
  bool isLoadingMore() const { return _isLoadingMore; }
  bool isSearching() const { return _isSearching; }
  bool isSaving() const { return _isSaving; }
  bool demarre() const { return _demarre; }
  int recherches() const { return _recherches; }
  QString iuEnAttente(qint64 id) const { return _iuEnAttente.value(id); }
  QMenu* menu() const { return _barre.menu; }
  QListView* liste() const { return _liste; }
  StatsTable chiffresPour(qint64 id) const { return _ventesStats.value(id); }

  QCoro::Task<> chargerDonneesInitiales();
  QCoro::Task<> chargerPlusDeDonnees();
  QCoro::Task<> rechercherMaintenant(QString texte);
  // Enter in the search: the search at once, then the only product found added (or, with `quantite`,
  // its line editor opened on the quantity).
  QCoro::Task<> rechercherEtAjouter(bool quantite);
  QCoro::Task<> ouvrirScanner();
  QCoro::Task<std::optional<Row>> _rechercherProduit(QString code);
  QCoro::Task<> appliquerDeltaProduits(bool force = false);
  void patcherListes(const Rows& fraiches);
  QCoro::Task<> chargerStatsVentesPourIds(QList<qint64> ids);
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  QCoro::Task<> chargerTotalVentes();

  // A tap on a tile, and its button or swipe.
  QCoro::Task<> toucherProduit(Row produit);
  void ouvrirEditeurProduit(const Row& produit);
  QCoro::Task<> _enregistrerVente(Row produit);
  void appliquerEcartTotauxLocaux(std::optional<bool> compte, const QString& devise, double plus,
                                  double moins);
  void montrerMessageErreur(const QString& message);

  QCoro::Task<> afficherArticlesVentes();
  QCoro::Task<> supprimerArticle(QPointer<QDialog> panneau, Row ligne);
  QCoro::Task<> montrerFenetreModification(EntreeEditeurRired e);
  bool traiterFermeture(const EntreeEditeurRired& e);
  QCoro::Task<> enregistrerProduitModifie(EditionTable e);
  QCoro::Task<> _refreshAfterOperation();
  QCoro::Task<> _relireChiffres();
  QCoro::Task<> deleteZeroOrNegativeQte();

  QCoro::Task<> _openPrintDialogAddition();
  QCoro::Task<> _printCommande(QString categorie, QString titre);
  void choixMenu(const QString& valeur);

 Q_SIGNALS:
  void demarrageTermine();
  void panneauOuvert(QDialog* panneau);
  void editeurOuvert(QDialog* editeur);
  void operationTerminee();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void construire();
  QCoro::Task<> _demarrer();
  QCoro::Task<> _loadSettings();
  void chargerNomEntreprise();
  QCoro::Task<> _initData();
  QCoro::Task<Rows> chargerPage(int numero);
  void surRechercheModifiee();
  void _surSignalStock();
  void publier();
  void dessinerTotaux();
  void remplirMenu();
  void retour();
  void valider();
  QCoro::Task<> ouvrirApercu();
  void appliquerStock(qint64 id, double stock);
  EntreeEditeurRired entreeEditeur(const Row& produit) const;
  ContexteCommande contexte() const;
  Row produitA(const QModelIndex& index) const;
  void _showStockError();
  void message(const QString& texte, int dureeMs, bool erreur = false);
  void jouerSonClic();
  void jouerSonClic10();
  void _playClickSound10scan();
  void jouer(const QString& son);

  const QString _idTable;
  const QString _nomTable;
  const QString _serveur;

  QString _internetOnly = QStringLiteral("non");
  QString _idm;
  QString _idSuc;
  QString _secteur;
  QString _conditionnerSuppression;
  QString _dateDuJour;
  Rows _produits;
  Rows _produitsFiltres;
  int _currentPage = 0;
  bool _hasMoreData = true;
  bool _isLoadingMore = false;
  bool _isLoading = false;
  bool _isSearching = false;
  bool _isSaving = false;
  bool _erreurFlux = false;
  bool _demarre = false;
  QString _lastQuery;
  QHash<qint64, StatsTable> _ventesStats;
  QMap<QString, double> _totalVentesParDevise;
  int _salesCount = 0;
  QHash<qint64, QString> _iuEnAttente;
  int _demandeListe = 0;  // an older page or search answer is dropped
  int _recherches = 0;

  elementsVentes::Barre _barre;
  QLineEdit* _searchController = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _messageListe = nullptr;
  QListView* _liste = nullptr;
  ModeleLignes* _modele = nullptr;
  QPushButton* _valider = nullptr;
  Minuterie* _debounce = nullptr;
  Minuterie* _refreshTimer = nullptr;
  GlissementTuile _glissement;
};
