#pragma once

#include <qcoro/qcorotask.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "proforma/bon_commandes.h"
#include "proforma/bon_elements.h"
#include "ui/declarations_widgets.h"

// The products the basket screen shows: the loaded list filtered by the search text.
class ModeleProduitsBon : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  void definir(const std::vector<ProduitBon>* produits) { _produits = produits; }
  void filtrer(const QString& texte);
  const ProduitBon* produitA(int rang) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const std::vector<ProduitBon>* _produits = nullptr;
  std::vector<qsizetype> _visibles;
};

// The add sheet of one product: purchase price, sale price and quantity of a new basket line.
class FeuilleAjoutBon : public FeuilleBon {
  Q_OBJECT
 public:
  FeuilleAjoutBon(class BonEntreesScreen* ecran, const ProduitBon& produit);
  QLineEdit* prixAchat() const { return _pa; }
  QLineEdit* prixVente() const { return _pv; }
  QLineEdit* quantite() const { return _qte; }
  QPushButton* ajouter() const { return _ajouter; }

 private:
  void ajouterLigne();
  BonEntreesScreen* _ecran;
  ProduitBon _produit;
  QLineEdit* _pa;
  QLineEdit* _pv;
  QLineEdit* _qte;
  QPushButton* _ajouter;
};

// The purchase-order basket: the branch's products, a tap opening the add sheet, the basket's
// count and total in the title bar, and the bottom button leading to the validation.
class BonEntreesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit BonEntreesScreen(QWidget* parent = nullptr);
  ~BonEntreesScreen() override;

  // Tests read the state.
  bool produitsPublies() const { return _publie; }
  int chargements() const { return _chargements; }
  const std::vector<ProduitBon>& produits() const { return _produits; }
  const FiguresBon& figures() const { return _figures; }
  QListView* liste() const { return _liste; }
  ModeleProduitsBon& modele() { return _modele; }
  QMenu* menu() const { return _menu; }
  QLabel* sousTitre() const { return _sousTitre; }
  QPushButton* boutonValider() const { return _valider; }
  // The open sheet, or null.
  FeuilleAjoutBon* feuille() const { return _feuille && _feuille->isVisible() ? _feuille.data() : nullptr; }

  QCoro::Task<> _initializeDatabase();
  void filtrerLesProduits();
  FeuilleAjoutBon* _showAddQuantityModal(qint64 idProduit);
  void valider();

 Q_SIGNALS:
  void charge();  // a load of the figures and list has ended

 private:
  QCoro::Task<> ouvrir();
  void lireRole();
  void dessiner();

  std::vector<ProduitBon> _produits;
  bool _publie = false;
  int _chargements = 0;
  FiguresBon _figures;
  QString _devise;
  ModeleProduitsBon _modele;
  QPointer<FeuilleAjoutBon> _feuille;

  QLabel* _sousTitre = nullptr;
  QMenu* _menu = nullptr;
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QListView* _liste = nullptr;
  QPushButton* _valider = nullptr;
};
