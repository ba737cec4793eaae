#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/comptage_ventes.h"
#include "core/types.h"
#include "ui/declarations_widgets.h"
#include "vente/elements_ventes.h"
#include "vente/panier_ventes.h"
#include "vente/ventes_client_service.h"

class Executor;
class QTimer;

// Sale entry on a client terminal of the shop's network: the serving terminal's products read
// over HTTP every 3 s (counted from the end of the previous read, so reads never overlap), the
// open basket kept in this device's database, and a stock notice to the serving terminal after a
// write so that it recomputes the product from its own journal.
class VentesClientScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRafraichissementMs = 3000;
  static constexpr int kTuilesParLot = 15;

  explicit VentesClientScreen(QWidget* parent = nullptr);
  ~VentesClientScreen() override;

  // Tests read the state.
  int nombreProduits() const { return int(_liste.size()); }
  // One row of the last list received, as a map of its columns.
  Row produitA(int index) const;
  bool listeRecue() const { return _listeRecue; }
  bool configure() const { return _configure; }
  const QString& adresse() const { return _adresse; }
  bool chargement() const { return _chargement; }
  bool initialise() const { return _initialise; }
  int nombreLignes() const { return _nombreLignes; }
  int nombreDevises() const { return _nombreDevises; }
  double total() const { return _total; }
  int lectures() const { return _lectures; }
  int lecturesEnCours() const { return _lecturesEnCours; }
  QMenu* menu() const { return _barre.menu; }
  // Indexes in the received list of the rows the search keeps, in the order received.
  const QList<int>& lignesFiltrees() const { return _filtres; }

  QCoro::Task<> montrerAdresseServeur();
  QCoro::Task<> verifierServeur(QString adresse);
  QCoro::Task<> chargerProduitsDuServeur();
  void filtrerLesProduits();
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  QCoro::Task<> chargerTotalVentes();
  FiguresVente lireMontantEtNombreVentes(qint64 idProduit);

  QCoro::Task<> toucherPanier(Row produit, double quantitePanier);
  QCoro::Task<> _enregistrerVente(Row produit);
  QCoro::Task<> montrerFenetreModification(Row produit, double quantitePanier, double remisePanier);
  QCoro::Task<> enregistrerVente2(qint64 idProduit, double quantite, double remise, double prix, bool gros,
                                  double stock, double quantitePanier);
  // The preview, never of an empty basket; zero-quantity lines go first.
  void validerTotal();

 Q_SIGNALS:
  void publie();
  void lectureFinie();
  void ecritureFinie();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  struct Tuile {
    qint64 id = 0;
    int index = 0;  // in the list received
    QFrame* cadre = nullptr;
  };

  void construire();
  void remplirMenu();
  void choixMenu(const QString& valeur);
  QCoro::Task<> demarrer();
  QCoro::Task<> chargerAdresseServeur();
  void chargerNomEntreprise();
  QCoro::Task<> inittt();
  void planifierLecture();
  QCoro::Task<> lectureProgrammee();
  void recevoir(QJsonArray liste);
  int indexDe(qint64 id) const;
  // Rebuilds the tiles; at least `auMoins` of them, so that a refresh keeps what was scrolled to.
  void dessinerListe(int auMoins = 0);
  void filtrer();
  void ajouterTuiles();
  void dessinerFigures();
  QWidget* construireElementProduit(int index);
  void ouvrirEditeurDepuisTuile(qint64 id, bool avecPanier);
  // Enter in the search: the only product it keeps added, or with `quantite` its editor opened.
  void ajouterTrouve(bool quantite);
  QCoro::Task<> ouvrirApercu();
  void rechargerFigures();
  void jouerSon(const QString& nom);
  void placerBoutonValider();
  void erreurRouge(const QString& texte);
  // The post refused the line just written: it leaves the basket (or is put back) and the refusal shows.
  void retirerLigneRefusee(const VentesClientService::LigneEcrite& ligne, const QString& texte);

  Executor* _db = nullptr;
  // Kept as received: a branch's thousands of rows are turned into maps only when drawn or sold.
  QJsonArray _liste;
  QList<qint64> _ids;
  QStringList _cles;  // folded name and barcode of each row, for the search
  QList<int> _filtres;
  int _affichees = 0;
  bool _listeRecue = false;
  bool _configure = false;
  QString _adresse;
  bool _chargement = false;
  bool _initialise = false;
  int _demandeListe = 0;
  int _lectures = 0;
  int _lecturesEnCours = 0;
  int _nombreLignes = 0;
  int _nombreDevises = 0;
  double _total = 0;

  elementsVentes::Reglages _reglages;

  QList<Tuile> _tuilesListe;
  elementsVentes::Barre _barre;
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QWidget* _nonConfigure = nullptr;
  QWidget* _vide = nullptr;
  elementsVentes::ListeTuiles _zoneListe;
  QWidget* _voileChargement = nullptr;
  QPushButton* _valider = nullptr;
  QPointer<QDialog> _dialogueAdresse;
  QTimer* _minuterie = nullptr;
};
