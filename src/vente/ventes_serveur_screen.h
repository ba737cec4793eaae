#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/comptage_ventes.h"
#include "core/types.h"
#include "ui/declarations_widgets.h"
#include "vente/elements_ventes.h"
#include "vente/panier_ventes.h"

class Executor;
class Minuterie;

// Sale entry on the terminal that serves the shop's network: its own database only, a product list
// re-read every 3 s and basket figures every 5 s because stock and baskets also change through the
// client terminals. Per-product figures live in the caches shared with the checkout.
class VentesServeurScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRafraichissementListeMs = 3000;
  static constexpr int kRafraichissementFiguresMs = 5000;
  static constexpr int kDelaiRechercheMs = 300;

  explicit VentesServeurScreen(QWidget* parent = nullptr);
  ~VentesServeurScreen() override;

  // The sales import and export of the menu, installed by the synchronisation side.
  using Action = std::function<void(QWidget*)>;
  static void setImportExport(Action recevoirVentesEtJournaliers, Action envoiVentesEtJournaliers);

  // Tests read the state.
  const Rows& produits() const { return _produits; }
  bool chargement() const { return _chargement; }
  bool chargementSuite() const { return _chargementSuite; }
  bool resteAcharger() const { return _resteAcharger; }
  bool initialise() const { return _initialise; }
  int nombreLignes() const { return _nombreLignes; }
  const QMap<QString, double>& totaux() const { return _totaux; }
  const QString& rechercheAppliquee() const { return _rechercheAppliquee; }
  int recherchesLancees() const { return _recherches; }
  int publications() const { return _publications; }
  int page() const { return _page; }
  QMenu* menu() const { return _barre.menu; }

  static bool listesEgales(const Rows& a, const Rows& b);
  FiguresVente lireMontantEtNombreVentes(qint64 idProduit);

  QCoro::Task<> chargerProduitsInitiaux();
  QCoro::Task<> chercherProduits(QString texte);
  QCoro::Task<> chargerSuiteProduits();
  // Enter in the search: the search at once, then the only product found added (or, with `quantite`,
  // its line editor opened on the quantity).
  QCoro::Task<> rechercherEtAjouter(bool quantite);
  // The preview, never of an empty basket.
  QCoro::Task<> ouvrirApercu();
  QCoro::Task<> rafraichirEnSilence();
  QCoro::Task<> rafraichirStatsEnSilence();
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  QCoro::Task<> chargerTotalVentes();

  void traiterToucheProduit(const Row& produit, double quantitePanier);
  QCoro::Task<> _enregistrerVente(Row produit);
  QCoro::Task<> montrerFenetreModification(Row produit);
  // The editor's answer for a product whose basket holds `quantitePanier`.
  void surValiderEditeur(const Row& produit, double quantitePanier, double quantite, double remise,
                         double prix, bool gros);
  QCoro::Task<> enregistrerVente2(qint64 idProduit, bool gros, double quantite, double remise, double prix,
                                  double quantitePanier);
  QCoro::Task<> afficherArticlesVentes();
  QCoro::Task<> supprimerArticle(Row ligne);
  QCoro::Task<> afficherModalSciage(Row produit);
  static double totalLigne(const Row& ligne);

  void montrerMessageErreur(const QString& texte);
  void montrerAvis(const QString& texte, bool succes);

 Q_SIGNALS:
  // The displayed list was replaced or grew.
  void publie();
  void redessine();

 private:
  struct Tuile {
    qint64 id = 0;
    QFrame* cadre = nullptr;
    QToolButton* ajouter = nullptr;
    QWidget* anneau = nullptr;
    QLabel* quantite = nullptr;
    QLabel* total = nullptr;
    QPushButton* modifier = nullptr;
  };

  void construire();
  void remplirMenu();
  void choixMenu(const QString& valeur);
  QCoro::Task<> initialiserDonnees();
  void chargerNomEntreprise();
  void surRechercheModifiee();
  void rechercheEchue();
  void publier();
  void dessinerListe();
  void dessinerFigures();
  void majTuile(const Tuile& t, const Row& produit);
  QWidget* construireElementProduit(const Row& produit);
  void appliquerStock(qint64 idProduit, double stock);
  void jouerSon(const QString& nom);
  void placerBoutonValider();
  QCoro::Task<std::optional<Rows>> lirePage(std::optional<QString> recherche, int limite, int offset);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  Executor* _db = nullptr;
  Rows _produits;
  int _page = 0;
  bool _resteAcharger = true;
  bool _chargement = false;
  bool _chargementSuite = false;
  bool _initialise = false;
  QString _rechercheAppliquee;
  int _demandeListe = 0;  // only the latest list request is applied
  int _recherches = 0;
  int _publications = 0;
  int _nombreLignes = 0;
  QMap<QString, double> _totaux;

  elementsVentes::Reglages _reglages;

  QList<Tuile> _tuilesListe;
  elementsVentes::Barre _barre;
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _message = nullptr;
  elementsVentes::ListeTuiles _zoneListe;
  QWidget* _finListe = nullptr;
  QPushButton* _valider = nullptr;
  QPointer<QDialog> _feuille;
  Minuterie* _minuterieRecherche = nullptr;
  Minuterie* _minuterieListe = nullptr;
  Minuterie* _minuterieFigures = nullptr;
};
