#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QHash>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "impression/service_impression.h"
#include "secteurs/restaurant/table_rired.h"
#include "ui/declarations_widgets.h"
#include "vente/elements_ventes.h"

class Executor;
class GestesTuiles;
class Minuterie;
class ModeleLignes;
struct SaisieTerminal;

// What the serving and the client terminals' table screens have in common: the bar and the product
// cards with their figures, the loading veil, the total button, the tap on a card, the product editor
// and the list refreshed every 3 s. Each terminal reads its products, records and prints its own way.
class EcranTableTerminal : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRafraichissementMs = 3000;

  ~EcranTableTerminal() override;

  // State the tests read.
  const Rows& produits() const { return _produits; }
  bool listeRecue() const { return _listeRecue; }
  bool isLoading() const { return _isLoading; }
  int salesCount() const { return _salesCount; }
  double totalVentes() const { return _totalVentes; }
  int lectures() const { return _lectures; }
  int lecturesStats() const { return _lecturesStats; }
  QListView* liste() const { return _liste; }
  QMenu* menu() const { return _barre.menu; }
  QPushButton* boutonValider() const { return _valider; }

  virtual QCoro::Task<> fetchProduits() = 0;
  // A card's open lines on the table, from one read of the whole table made after its last change.
  std::optional<StatsTable> lireMontantEtNombreVentes(qint64 idProduit);

  QCoro::Task<> toucherProduit(Row produit);
  virtual QCoro::Task<> _enregistrerVente(Row produit) = 0;
  virtual void ouvrirEditeur(const Row& produit, bool avecCommande) = 0;
  QCoro::Task<> montrerFenetreModification(Row produit, double quantite, double remise);
  QCoro::Task<> _printCommande(QString categorie);
  QCoro::Task<> _openPrintDialogAddition();
  virtual void choixMenu(const QString& valeur);
  // The table to the checkout, never with no line.
  virtual void valider();
  // Enter in the search: the only product it shows added, or with `quantite` its editor opened.
  void ajouterTrouve(bool quantite);

 Q_SIGNALS:
  void listePubliee();
  void operationTerminee();
  void editeurOuvert(QDialog* editeur);

 protected:
  // What sets one terminal apart in the shared parts.
  struct Variante {
    QString suffixe;                   // of the object names: "RiredServeur"
    QString tacheModification;         // the editor's recording, as its failure is logged
    bool erreurSonBreve = false;       // a sound that fails says so in a short toast
    bool erreurMarquageRouge = true;   // a ticket printed but left unmarked is told in red
    bool boissonsNonMarquees = false;  // the drinks ticket holds only the lines marked "no"
  };
  EcranTableTerminal(QString idTable, QString nomTable, QString serveur, Variante v, QWidget* parent);

  void resizeEvent(QResizeEvent* e) override;

  // The bar (its menu filled by remplirMenu, its choices to choixMenu) above the body it returns.
  elementsVentes::Corps construireBarre(elementsVentes::OptionsBarre o);
  QLineEdit* construireRecherche(QWidget* parent);
  // The cards, their messages and the veil, then the total button; the search must exist.
  void construireListe(const elementsVentes::Corps& corps);
  virtual void remplirMenu();
  // The shared entries of the menu; false for another value.
  bool choisirEntreeCommune(const QString& valeur);
  // The card's own button on a product the table already holds.
  virtual void boutonModifier(const Row& produit);
  // The editor's result, with the stock it showed and the quantity it started from.
  virtual QCoro::Task<> enregistrerSaisie(SaisieTerminal s, double stock, double quantiteAvant) = 0;
  // The ticket or the bill through this terminal's printing; true once printed.
  virtual QCoro::Task<bool> imprimer(ConstructeurPdf constructeur) = 0;

  void publier();
  virtual void dessinerFigures() = 0;
  virtual void planifier();
  QCoro::Task<> tick();
  void retour();
  void retenirTable();
  QCoro::Task<> ouvrirApercu();
  // The table's lines may have moved: the cards read them again, once, at their next paint.
  void redessinerTuiles();
  void message(const QString& texte, int dureeMs, bool erreur = false);
  void erreurRouge(const QString& texte);
  void jouer(const QString& son);

  const QString _idTable;
  const QString _nomTable;
  const QString _serveur;
  const Variante _variante;

  Executor* _db = nullptr;
  QHash<qint64, StatsTable> _stats;
  bool _statsLues = false;
  int _lecturesStats = 0;
  QString _secteur;
  QString _conditionnerSuppression;
  Rows _produits;
  QByteArray _empreinte;
  bool _listeRecue = false;
  int _salesCount = 0;
  double _totalVentes = 0;
  bool _isLoading = false;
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
};
