#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/restaurant/table_rired.h"
#include "vente/elements_ventes.h"

class Executor;
class GestesTuiles;
class Minuterie;
class ModeleLignes;
class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
struct SaisieTerminal;

// The order of one table on the terminal that serves the local network: the branch's products read
// whole from this device's database every 3 s, a tap one unit more on the line still to print, the
// editor setting the product's quantity around what the kitchen already has, the order panel with
// removal, the tickets and the bill, and the way to the checkout.
class VentesRiredServeurScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRafraichissementMs = 3000;

  VentesRiredServeurScreen(QString idTable, QString nomTable, QString serveur, QWidget* parent = nullptr);
  ~VentesRiredServeurScreen() override;

  // State the tests read.
  const Rows& produits() const { return _produits; }
  bool listeRecue() const { return _listeRecue; }
  bool isLoading() const { return _isLoading; }
  int salesCount() const { return _salesCount; }
  double totalVentes() const { return _totalVentes; }
  int nombreDevises() const { return _nombreDevises; }
  int lectures() const { return _lectures; }
  int lecturesSimultaneesMax() const { return _lecturesMax; }
  QListView* liste() const { return _liste; }
  QMenu* menu() const { return _barre.menu; }
  QPushButton* boutonValider() const { return _valider; }

  QCoro::Task<> fetchProduits();
  QCoro::Task<> _getSalesCount();
  QCoro::Task<> _loadTotalVentes();
  QCoro::Task<> deleteZeroOrNegativeQte();
  QCoro::Task<> _refreshData();
  QCoro::Task<> _refreshAfterOperation();
  std::optional<StatsTable> _getMontantEtNombreVentes(qint64 idProduit);

  QCoro::Task<> toucherProduit(Row produit);
  QCoro::Task<> _enregistrerVente(Row produit);
  void ouvrirEditeur(const Row& produit, bool avecCommande);
  QCoro::Task<> handleDismiss(Row produit, double quantite, double remise);
  QCoro::Task<> _showModifyModal(Row produit, double quantite, double remise);
  QCoro::Task<> enregistrerVente2(SaisieTerminal s);
  QCoro::Task<> afficherArticlesVentes();
  QCoro::Task<> _supprimerArticle(QPointer<QDialog> panneau, Row ligne);
  QCoro::Task<> _printCommande(QString categorie);
  QCoro::Task<> _openPrintDialogAddition();
  void choixMenu(const QString& valeur);
  void valider();

 Q_SIGNALS:
  void listePubliee();
  void operationTerminee();
  void panneauOuvert(QDialog* panneau);
  void editeurOuvert(QDialog* editeur);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void construire();
  void remplirMenu();
  void _loadBusinessName();
  QCoro::Task<> initti();
  void planifier();
  QCoro::Task<> tick();
  void publier();
  void dessinerFigures();
  void retour();
  void message(const QString& texte, int dureeMs, bool erreur = false);
  void erreurRouge(const QString& texte);
  void jouer(const QString& son);

  const QString _idTable;
  const QString _nomTable;
  const QString _serveur;

  QString _idm;
  QString _idSuc;
  QString _secteur;
  QString _conditionnerSuppression;
  QString _dateDuJour;
  bool _isLoading = false;
  int _salesCount = 0;
  double _totalVentes = 0;
  int _nombreDevises = 0;
  Executor* _db = nullptr;
  Rows _produits;
  QByteArray _empreinte;
  bool _listeRecue = false;
  bool _lectureEnCours = false;
  bool _relire = false;
  int _lectures = 0;
  int _lecturesEnCoursN = 0;
  int _lecturesMax = 0;

  elementsVentes::Barre _barre;
  QLineEdit* _searchController = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _messageListe = nullptr;
  QListView* _liste = nullptr;
  ModeleLignes* _modele = nullptr;
  GestesTuiles* _gestes = nullptr;
  QWidget* _voile = nullptr;
  QPushButton* _valider = nullptr;
  Minuterie* _minuterie = nullptr;
};
