#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/types.h"
#include "vente/elements_ventes.h"
#include "vente/panier_ventes.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class Minuterie;
class QTimer;
class QMenu;

// The main sale entry screen of a standalone device: the branch's products, paged and searchable,
// each tap adding to the signed-in user's open basket, the basket's line count and totals always in
// sight, and the way to the checkout. On a local-network terminal it gives way to its own variant.
class VentesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit VentesScreen(QWidget* parent = nullptr);
  ~VentesScreen() override;

  // The three report entries of the menu until their screens land; each gets the screen.
  using Rapport = std::function<void(QWidget*)>;
  static void setRapports(Rapport ventes, Rapport client, Rapport categorie);

  // Tests read the state.
  const Rows& produits() const { return _produits; }
  const Rows& produitsAffiches() const { return _produitsAffiches; }
  bool chargement() const { return _chargement; }
  bool chargementSuite() const { return _chargementSuite; }
  bool resteAcharger() const { return _resteAcharger; }
  bool enRecherche() const { return _enRecherche; }
  PanierVentes& panier() { return *_panier; }
  QMenu* menu() const { return _barre.menu; }
  int recherchesLancees() const { return _recherches; }

  void rechercherMaintenant(const QString& texte);
  void chargerPlusDeDonnees();
  void rafraichirDonnees();
  QCoro::Task<> appliquerDeltaProduits(bool force = false);
  void patcherListes(const Rows& fraiches);
  void toucherProduit(const Row& produit);
  // Enter in the search: the search at once, then the only product found added (or, with `editer`, its
  // line editor opened on the quantity).
  QCoro::Task<> rechercherEtAjouter(bool editer);
  // The sale's preview, never on an empty basket.
  void ouvrirApercu();
  QCoro::Task<> montrerFenetreModification(Row produit);
  QCoro::Task<> afficherArticlesVentes();
  QCoro::Task<bool> supprimerArticle(Row ligne);

 Q_SIGNALS:
  void redessine();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void construire();
  QCoro::Task<> relireFigures();
  QCoro::Task<> chargerReglagesEtDonnees();
  QCoro::Task<> chargerDonneesInitiales();
  QCoro::Task<> chargerSuite();
  QCoro::Task<> rechercher(QString texte);
  QCoro::Task<> _enregistrerVente(Row produit, std::optional<double> quantite);
  QCoro::Task<> enregistrerProduitModifie(EditionLigne e);
  void ouvrirVenteParTotal(const Row& produit);
  void choixMenu(const QString& valeur);
  void basculerVenteParTotal();
  void montrerMessageErreur(const QString& message);
  void jouerSonClic();
  void jouerSonClic10();
  void animerClicIcone();
  void appliquerStock(qint64 idProduit, double stock);
  void emettre();
  void dessinerListe();
  void dessinerFigures();
  QWidget* construireElementProduit(const Row& produit);
  void surRechercheModifiee();
  void placerBoutonTotal();
  void entreeVenteParTotal();

  std::shared_ptr<PanierVentes> _panier;
  Rows _produits;
  Rows _produitsAffiches;
  int _page = 0;
  bool _chargement = true;  // the opening load starts with the screen
  bool _chargementSuite = false;
  bool _resteAcharger = true;
  bool _enRecherche = false;
  bool _erreurFlux = false;
  QString _dernierTexte;
  int _demandeListe = 0;  // answers of an older load or search are dropped
  int _recherches = 0;

  elementsVentes::Reglages _reglages;
  QString _venteParTotal;

  elementsVentes::Barre _barre;
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _message = nullptr;
  elementsVentes::ListeTuiles _zoneListe;
  QPushButton* _valider = nullptr;
  Minuterie* _minuterieRecherche = nullptr;
  QTimer* _minuterieDelta = nullptr;
};
