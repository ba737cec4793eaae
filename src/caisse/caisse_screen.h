#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "caisse/caisse_panier.h"
#include "caisse/fidelite_vente.h"
#include "caisse/finalisation_caisse.h"
#include "ui/declarations_widgets.h"

class QKeyEvent;
class QTimer;
class Minuterie;
class Anneau;
class ModeleLignes;
class BoutonOccupe;

// The desktop till: the signed-in user's open basket built from the scanner and the keyboard, and its
// payment, on one page. It takes no arguments. While it is shown, an application-wide key filter
// gives the shortcuts of its footer, whatever holds the focus.
class CaisseScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CaisseScreen(QWidget* parent = nullptr);
  ~CaisseScreen() override;

  // Menu entries whose services live in other folders; absent, the entry says it is unavailable.
  using ActionMenu = std::function<void(QWidget*)>;
  static void setActionsMenu(ActionMenu importer, ActionMenu exporter, ActionMenu rapport);

  const ReglagesCaisse& reglages() const { return _r; }
  // The chosen client's loyalty and this basket's points.
  EtatFidelite fid;
  const Rows& ventes() const { return _ventes; }
  const TotauxCaisse& totaux() const { return _totaux; }
  double totalAPayer() const { return _totalAPayer; }
  const RenduCaisse& renduCourant() const { return _rendu; }
  int nombreArticles() const { return _nombreArticles; }
  bool processing() const { return _processingNotifier; }
  bool ajoutEnCours() const { return _ajoutEnCours; }
  bool chargementVentes() const { return _chargementVentes; }
  bool rechercheEnCours() const { return _rechercheEnCours; }
  const Rows& suggestionsClients() const;
  QDialog* confirmation() const { return _confirmation; }

  // Steps the tests drive directly.
  QCoro::Task<> rechargerVentes();
  QCoro::Task<> rechercherLeProduit(QString code);
  QCoro::Task<> _enregistrerVente(Row produit);
  QCoro::Task<> enregistrerProduitModifie(EditionCaisse e);
  QCoro::Task<> traiterEnregistrement(QString client, QString telephone);
  QCoro::Task<> montrerFenetreModification(Row ligne);
  void calculerRendu();
  void valider();
  QCoro::Task<> calculerSoldeClient(QString client);
  QCoro::Task<> payerAvecLesPoints();
  void retirerPaiementPoints();
  void _blocPointsCaisse();

 Q_SIGNALS:
  void panierCharge();
  void rechercheTerminee();
  void finalisationTerminee(bool enregistre);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _demarrer();
  QWidget* construireBarre();
  QWidget* construireGauche();
  QWidget* construireDroite();
  QWidget* _signatureCaisse();
  QMenu* construireMenu();
  bool traiterTouche(QKeyEvent* e);
  void surRechercheModifiee();
  void lancerRecherche();
  QCoro::Task<> rechercherClients(QString texte);
  // The next page of the customers found, once the list is scrolled to its end.
  QCoro::Task<> suiteClients();
  void selectionnerClient(const Row& client);
  void montrerConfirmation();
  void traiterFermeture(const Row& ligne);
  void afficherPanier();
  void afficherTitre();
  void afficherDollars();
  void setChargement(bool v);
  void setRecherche(bool v);
  void setProcessing(bool v);
  void focusRecherche();
  void jouerSonClic();
  void jouerSonClic10();
  void erreurRouge(const QString& texte);
  void ouvrirReceipt();
  QCoro::Task<ResultatVente> finaliserEnLigne(PreferencesVente p, SaisieVente s);
  void montrerAvisFidelite(const QList<AvisFidelite>& avis);
  void colonnes();

  ReglagesCaisse _r;
  Rows _ventes;
  TotauxCaisse _totaux;
  double _totalAPayer = 0;
  RenduCaisse _rendu;
  int _nombreArticles = 0;
  QString _modePaiement = QStringLiteral("Cash");
  bool _payerEnUSD = false;
  bool _rechercheEnCours = false;
  bool _chargementVentes = false;
  bool _processingNotifier = false;
  bool _ajoutEnCours = false;
  bool _selectionEnCours = false;
  quint64 _numeroChargement = 0;
  quint64 _numeroClients = 0;
  quint64 _numeroRecherche = 0;
  quint64 _numeroSolde = 0;
  quint64 _numeroPoints = 0;

  QLabel* _titre = nullptr;
  QLabel* _sousTitre = nullptr;
  QLineEdit* _rechercheController = nullptr;
  QLabel* _iconeScanner = nullptr;
  Anneau* _anneauScanner = nullptr;
  QLineEdit* _qteController = nullptr;
  QProgressBar* _progression = nullptr;
  QTableWidget* _table = nullptr;
  QWidget* _ligneHT = nullptr;
  QWidget* _ligneTVA = nullptr;
  QWidget* _ligneRemise = nullptr;
  QLabel* _valeurHT = nullptr;
  QLabel* _valeurTVA = nullptr;
  QLabel* _valeurRemise = nullptr;
  QLabel* _valeurTTC = nullptr;
  QLineEdit* _montantController = nullptr;
  QCheckBox* _usd = nullptr;
  QWidget* _blocFc = nullptr;
  QLineEdit* _montantFcController = nullptr;
  QLineEdit* _clientController = nullptr;
  QListView* _suggestions = nullptr;
  ModeleLignes* _modeleClients = nullptr;
  Minuterie* _minuterieClients = nullptr;  // typing waits for a pause before the customers are read
  QString _texteClients;                   // what the customers shown were searched with
  bool _finClients = true;                 // every customer found is in the list
  bool _suiteClientsEnCours = false;
  QLineEdit* _telController = nullptr;
  QComboBox* _paiement = nullptr;
  QLineEdit* _remiseController = nullptr;
  QLabel* _valeurDifference = nullptr;
  QWidget* _ligneRenduUsd = nullptr;
  QLabel* _valeurRenduUsd = nullptr;
  QLabel* _texteTotalApresRemise = nullptr;
  QWidget* _blocPoints = nullptr;
  QLabel* _pointsSolde = nullptr;
  QLabel* _pointsConditions = nullptr;
  QLabel* _pointsRegles = nullptr;
  QPushButton* _pointsRetirer = nullptr;
  QPushButton* _pointsPayer = nullptr;
  BoutonOccupe* _valider = nullptr;
  QTimer* _pauseScan = nullptr;
  QPointer<QDialog> _confirmation;
};
