#pragma once

#include <qcoro/qcorotask.h>
#include <QAbstractListModel>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "proforma/panier_proforma.h"
#include "ui/declarations_widgets.h"

class Anneau;

// The products shown by the basket screen: the loaded list filtered by the search text, without
// copying any product.
class ModeleProduitsProforma : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit ModeleProduitsProforma(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  void setPanier(std::shared_ptr<PanierProforma> panier) { _panier = std::move(panier); }
  // Shows again the loaded products that match the text.
  void filtrer(const QString& texte);
  void rafraichir(qint64 idProduit);  // one product's card
  void rafraichirTout();
  const ProduitProforma* produitA(int rang) const;
  const FiguresProforma figuresA(int rang) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::shared_ptr<PanierProforma> _panier;
  std::vector<qsizetype> _visibles;
  QString _texte;
};

// The pro-forma basket: the branch's products, a tap adding one unit to the user's open basket, a
// swipe or "Modifier" opening the modify dialog, and the bottom button leading to the validation.
class ProformaScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ProformaScreen(QWidget* parent = nullptr);
  ~ProformaScreen() override;

  // Tests read the state.
  PanierProforma& panier() { return *_panier; }
  bool chargement() const { return _chargement; }
  bool enregistrement() const { return _enregistrement; }
  QListView* liste() const { return _liste; }
  ModeleProduitsProforma& modele() { return _modele; }
  QMenu* menu() const { return _menu; }

  QCoro::Task<> _enregistrerVente(qint64 idProduit);
  // Opens the modify dialog of a product; gives it for tests.
  class ModifierProformaDialog* montrerFenetreModification(qint64 idProduit);
  void filtrerLesProduits();
  void valider();

 Q_SIGNALS:
  void ecrit();  // a tap or a dialog save has ended

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _init();
  QCoro::Task<> enregistrerVente2(SaisieProforma s);
  QCoro::Task<> ecrireLigne(qint64 idProduit, std::function<QCoro::Task<>()> ecriture);
  void dessiner();
  void afficherEnregistrement(bool oui);
  void jouer(const QString& son);

  std::shared_ptr<PanierProforma> _panier;
  ModeleProduitsProforma _modele;
  bool _chargement = true;
  bool _enregistrement = false;

  QLabel* _sousTitre = nullptr;
  QMenu* _menu = nullptr;
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _message = nullptr;
  QListView* _liste = nullptr;
  QWidget* _voile = nullptr;
  QPushButton* _valider = nullptr;
  QPoint _appui;
  bool _appuiValide = false;
  int _rangGlisse = -1;  // the card being swiped, drawn _decalage pixels aside
  int _decalage = 0;
};
