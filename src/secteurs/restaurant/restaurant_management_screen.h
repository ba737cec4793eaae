#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QPersistentModelIndex>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "recus/envois_ouverture.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/fidelite_restaurant.h"
#include "secteurs/restaurant/montants_tuiles.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "ui/declarations_widgets.h"

class QKeyEvent;
class GrilleTuiles;
class Minuterie;
enum class SorteTicket;
class ModeleLignes;
class ProduitsRestaurant;
class FiltreProduitsRestaurant;

// The restaurant desk: the branch's tables, the products and the current table's order side by side,
// on one page without arguments. While it is the top page, an application key filter gives Ctrl+A,
// Ctrl+Z and Ctrl+Espace, whatever holds the focus.
class RestaurantManagementScreen : public QWidget {
  Q_OBJECT
 public:
  explicit RestaurantManagementScreen(QWidget* parent = nullptr);
  ~RestaurantManagementScreen() override;

  // Menu entries and buttons whose services live elsewhere; absent, the entry says it is unavailable.
  using Action = std::function<void(QWidget*)>;
  struct Actions {
    Action importerVentes;
    Action exporterVentes;
    Action rapportVentes;
    Action rapportServeur;
  };
  static void setActions(Actions actions);

  // State the other parts of the desk and the tests read.
  const Rows& tables() const { return _tables; }
  const Rows& tablesAffichees() const { return _tablesAffichees; }
  const Rows& lignesTable() const { return _lignesTable; }
  const TotauxRestaurant& totaux() const { return _totaux; }
  const StatsPanier& statsPanier() const { return _statsPanier; }
  SommesDevises montantTable(const QString& iu) const {
    return _montantsTables->montant(iu).value_or(SommesDevises{});
  }
  int montantsConnus() const { return _montantsTables->connus(); }
  QString tableId() const { return _tableId; }
  QString nomTable() const { return _nomTable; }
  QString serveur() const { return _serveur; }
  bool enCours() const { return _enCours; }
  double tauxUSD() const { return _tauxUSD; }
  double renduClient() const { return _rendu; }
  int colonnesTables() const;
  ProduitsRestaurant* produits() const { return _produits; }
  // The reload in flight or last run (tests wait for it).
  bool rechargement() const { return _rechargements > 0; }

  bool _estEnLigne() const;
  QCoro::Task<> _initializeRealTimeUpdates();
  QCoro::Task<> _refreshPanier();
  QCoro::Task<> _fetchTables();
  QCoro::Task<Rows> _getServeurs();
  QCoro::Task<> _fetchSalesRecords();
  QCoro::Task<> _chargerStatsPanier();
  QCoro::Task<std::optional<SommesDevises>> _getTotalAmount(QString iu);
  QCoro::Task<> generateReportByTable();
  QCoro::Task<> envoiTables();
  QCoro::Task<> envoiServeurs();
  QCoro::Task<> recevoirTables();
  QCoro::Task<> recevoirServeurs();
  QCoro::Task<> _addTable(QString nom);
  QCoro::Task<> _updateTable(QString id, QString nom);
  QCoro::Task<> _deleteTable(QString id);
  // A tap on a tile: its waiter first when it has none, then the desk reloads for it.
  QCoro::Task<> _ouvrirTable(Row table);
  // A swipe on a tile: to the right renames, to the left deletes (Admin, nothing open).
  QCoro::Task<> _glisserTable(Row table, bool versLaDroite);
  void _ouvrirAjout();
  double _versDevisePrincipale(const QString& devise, double montant) const;
  void calculerRendu();
  void _valider();
  void _snackErreurConnexion();
  void jouerSonClic();
  void jouerSonClic10();
  void _playClickSoundvnt();

  // Order lines, the closing, loyalty at the desk, the tickets and the bill.
  QCoro::Task<> _handleProductAdd(Row produit);
  QCoro::Task<> _enregistrerVente(Row produit);
  QCoro::Task<StatsProduit> lireMontantEtNombreVentes(QString idProduit);
  // "Modifier" (with the product's figures on the order) and "Ajouter" (zeros).
  QCoro::Task<> montrerFenetreModification(Row produit, bool avecCommande);
  QCoro::Task<> enregistrerVente2(EditionLigneTable edition);
  void _appliquerNewStock(const QString& barcode, double qte);
  double _recuFrancs() const;
  double _recuBureau() const;
  double _totalTTCEnFC() const;
  QCoro::Task<> rechercherClients(QString texte);
  void selectionnerClient(const Row& client);
  QCoro::Task<> traiterEnregistrement(QString client, QString telephone);
  void _planifierSoldeFidelite(const QString& texte);
  QCoro::Task<> calculerSoldeClient(QString nom);
  QCoro::Task<> _payerTableAvecPoints();
  QCoro::Task<> _imprimerTicket(SorteTicket sorte);
  QCoro::Task<> _openPrintDialogAddition();
  const EtatFideliteTable& fidelite() const { return _fidelite; }
  const Rows& suggestionsClients() const { return _suggestions; }
  CommandesRestaurant& commandes() { return _commandes; }
  bool validationEnCours() const { return _validationEnCours; }

 Q_SIGNALS:
  // "Valider la Vente" passed its checks: the closing starts with the name and telephone as typed.
  void validationDemandee(const QString& client, const QString& telephone);
  void tablesChargees();
  void panierCharge();
  // The waiter sheet opened (tests choose in it).
  void feuilleServeursOuverte(QDialog* feuille);
  // The add, rename or delete dialog of a table opened.
  void dialogueTableOuvert(QDialog* dialogue);
  // The line editor opened; a closing ended (closed or not); a ticket or the bill went through.
  void editeurOuvert(QDialog* editeur);
  void clotureTerminee(bool close);
  void impressionTerminee(bool imprime);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _demarrer();
  void chargerNomEntreprise();
  void _loadRole();
  void _chargerTauxUSD();
  QCoro::Task<> supprimerVentesQuantiteZero();
  bool traiterTouche(QKeyEvent* e);
  void _filterTables();
  void _montrerTables();
  void _chargerMontants();
  void _afficherPanier();
  void _afficherEntete();
  void _afficherDollars();
  void _setEnCours(bool v);
  void _barre(const QString& texte, bool rouge = false);
  void _direIssue(const IssueCommande& r);
  void _dire(const MessageRestaurant& m);
  void _choixMenu(const QString& valeur);
  void _proportions();
  void _dimensionnerTuiles();
  QWidget* _construireBarre();
  QWidget* _construireTables();
  QWidget* _construireProduits();
  QWidget* _construireCommande();
  QMenu* _construireMenu();
  QDialog* _feuilleServeurs(const Rows& serveurs, std::shared_ptr<std::optional<QString>> choix);
  QCoro::Task<std::optional<QString>> _choisirServeur(Rows serveurs);
  bool estPageDuDessus() const;
  // The busy flag and the message bar of the desk, for the pushes of tables and waiters.
  SuiviEnvois _suiviEnvois();

  // State.
  Rows _tables;
  Rows _tablesAffichees;
  Rows _lignesTable;
  TotauxRestaurant _totaux;
  StatsPanier _statsPanier;
  MontantsTuiles* _montantsTables = nullptr;
  bool _fideliteActive = false;
  QString _role;
  QString _nomSuccursale;
  QString _secteur;
  QString _nomUtilisateur;
  QString _voirRapportVente;
  QString _conditionSuppression;
  QString _tableId;
  QString _nomTable;
  QString _serveur;
  bool _enCours = false;
  int _occupations = 0;
  bool _payerEnUSD = false;
  bool _emporter = false;
  double _tauxUSD = 0;
  QString _devise;
  QString _modePaiement = QStringLiteral("Cash");
  double _rendu = 0;
  double _renduUsd = 0;
  std::shared_ptr<CacheServeurs> _cacheServeurs = std::make_shared<CacheServeurs>();
  int _rechargements = 1;  // the start counts as one until its reload is under way
  quint64 _numeroLignes = 0;
  quint64 _numeroStats = 0;
  quint64 _numeroTables = 0;
  ProduitsRestaurant* _produits = nullptr;
  CommandesRestaurant _commandes;
  EtatFideliteTable _fidelite;
  Rows _suggestions;
  quint64 _numeroClients = 0;
  quint64 _numeroPoints = 0;
  bool _validationEnCours = false;
  bool _selectionClient = false;  // selectionnerClient fills the fields without a search
  Minuterie* _minuterieSolde = nullptr;
  QString _nomSolde;
  QListWidget* _listeSuggestions = nullptr;
  QWidget* _blocPoints = nullptr;
  QPushButton* _boutonPoints = nullptr;
  QWidget* _reglePoints = nullptr;
  QLabel* _texteReglePoints = nullptr;
  QPoint _departProduit;
  QPersistentModelIndex _appuiProduit;
  void _brancherCommandes(QWidget* contenu, QLayout* section);
  bool _filtreLignesProduits(QEvent* e);
  void _afficherFidelite();
  Row _produitA(const QModelIndex& index) const;
  void _surChangementClient();

  // Widgets.
  QLabel* _titre = nullptr;
  QLabel* _sousTitre = nullptr;
  QToolButton* _theme = nullptr;
  QWidget* _colTables = nullptr;
  QWidget* _colProduits = nullptr;
  QWidget* _colCommande = nullptr;
  QLineEdit* _rechercheTable = nullptr;
  GrilleTuiles* _grilleTables = nullptr;
  ModeleLignes* _modeleTables = nullptr;
  QLineEdit* _rechercheProduit = nullptr;
  QStackedWidget* _pileProduits = nullptr;
  QListView* _listeProduits = nullptr;
  ModeleLignes* _modeleProduits = nullptr;
  FiltreProduitsRestaurant* _filtreProduits = nullptr;
  QLabel* _nomTableLabel = nullptr;
  QLabel* _serveurLabel = nullptr;
  QWidget* _rangeeTickets = nullptr;
  QTableWidget* _tableLignes = nullptr;
  QWidget* _blocDevises = nullptr;
  QLabel* _libellesDevises = nullptr;
  QLabel* _valeursDevises = nullptr;
  QLabel* _valeurHT = nullptr;
  QLabel* _valeurTVA = nullptr;
  QLabel* _valeurRemise = nullptr;
  QLabel* _valeurTTC = nullptr;
  // The four totals' labels, which say so when the order's other currencies are converted.
  QList<QPair<QLabel*, QString>> _libellesTotaux;
  QLineEdit* _montantController = nullptr;
  QCheckBox* _usd = nullptr;
  QWidget* _blocFc = nullptr;
  QLineEdit* _montantFcController = nullptr;
  QLineEdit* _clientController = nullptr;
  QLineEdit* _telController = nullptr;
  QLabel* _ligneFidelite = nullptr;
  QComboBox* _paiement = nullptr;
  QLabel* _renduLabel = nullptr;
  QLabel* _renduUsdLabel = nullptr;
  QPushButton* _boutonValider = nullptr;
  QWidget* _voile = nullptr;
};
