#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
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

// The order of one table on a client terminal of the restaurant's network: the serving terminal's
// products and stock read over HTTP every 3 s (from the end of the previous read), the table's lines
// kept in this device's database, each change told to the serving terminal so that it recomputes the
// product's stock; tickets and bill through the system print dialog.
class VentesRiredClientScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRafraichissementMs = 3000;

  VentesRiredClientScreen(QString idTable, QString nomTable, QString serveur, QWidget* parent = nullptr);
  ~VentesRiredClientScreen() override;

  // State the tests read.
  const Rows& produits() const { return _produits; }
  bool listeRecue() const { return _listeRecue; }
  bool adresseDefinie() const { return _isServerUrlSet; }
  const QString& adresse() const { return _serverUrl; }
  bool isLoading() const { return _isLoading; }
  int salesCount() const { return _salesCount; }
  double totalVentes() const { return _totalVentes; }
  int lectures() const { return _lectures; }
  QListView* liste() const { return _liste; }
  QMenu* menu() const { return _barre.menu; }
  QPushButton* boutonValider() const { return _valider; }
  QDialog* dialogueAdresse() const;

  QCoro::Task<> _showServerUrlDialog();
  QCoro::Task<> checkServer(QString url);
  QCoro::Task<> fetchProduits();
  QCoro::Task<> _getSalesCount();
  QCoro::Task<> _loadTotalVentes();
  std::optional<StatsTable> _getMontantEtNombreVentes(qint64 idProduit);

  QCoro::Task<> toucherProduit(Row produit);
  QCoro::Task<> _enregistrerVente(Row produit);
  void ouvrirEditeur(const Row& produit, bool avecCommande);
  // The admin password asked before the editor; true when it was the firm's.
  QCoro::Task<bool> handleDismiss();
  QCoro::Task<> _showModifyModal(Row produit, double quantite, double remise);
  QCoro::Task<> enregistrerVente2(SaisieTerminal s, double stock, double quantiteAvant);
  QCoro::Task<> _printCommande(QString categorie);
  QCoro::Task<> _openPrintDialogAddition();
  void choixMenu(const QString& valeur);
  void valider();

 Q_SIGNALS:
  void listePubliee();
  void lectureFinie();
  void operationTerminee();
  void editeurOuvert(QDialog* editeur);
  void motDePasseOuvert(QDialog* dialogue);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void construire();
  void remplirMenu();
  QCoro::Task<> demarrer();
  QCoro::Task<> _loadServerUrl();
  QCoro::Task<> _initializeDatabase();
  QCoro::Task<> _initializeRealTimeUpdates();
  void planifier();
  QCoro::Task<> tick();
  void publier();
  void dessinerFigures();
  void rechargerFigures();
  void retour();
  void message(const QString& texte, int dureeMs);
  void erreurRouge(const QString& texte);
  void jouer(const QString& son);

  const QString _idTable;
  const QString _nomTable;
  const QString _serveur;

  Executor* _db = nullptr;
  QString _serverUrl;
  bool _isServerUrlSet = false;
  QString _secteur;
  QString _conditionnerSuppression;
  Rows _produits;
  QByteArray _empreinte;
  QList<QByteArray> _octets;  // each product's text as last read
  bool _listeRecue = false;
  int _salesCount = 0;
  double _totalVentes = 0;
  bool _isLoading = false;
  bool _refreshActif = false;
  int _demandeListe = 0;  // only the answer to the latest read is shown
  int _lectures = 0;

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
  QPointer<QDialog> _dialogueAdresse;
};
