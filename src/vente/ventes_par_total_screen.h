#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include "core/comptage_ventes.h"
#include "core/types.h"
#include "vente/ventes_serveur_service.h"

class QAbstractButton;
class QDialog;
class QLabel;
class QPushButton;
class QToolButton;

// Sells one product by the amount of money the customer wants to spend: the typed amount over the
// sale price (before tax) becomes the quantity of the user's basket line for that product. Opened by
// the local-network terminals' sale screens; always works on this device's database.
class VentesParTotalScreen : public QWidget {
  Q_OBJECT
 public:
  // The tapped product: barcode, id_categorie, id, nature, produit, pa, pv, qte, tva and
  // quantite_panier (its quantity already in the basket).
  explicit VentesParTotalScreen(const QVariantMap& produit, QWidget* parent = nullptr);

  const QString& montantTexte() const { return _montant; }
  double quantite() const { return _quantite; }
  bool manque() const { return _manque; }
  int nombreLignes() const { return _nombreLignes; }
  bool ajoutPossible() const;

  void surTouche(const QString& touche);
  void surSupprimer();
  void calculerQuantite();
  QCoro::Task<> surAjouter();
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  QCoro::Task<> afficherArticlesVentes();
  QCoro::Task<> supprimerArticle(Row ligne);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QAbstractButton* construireBoutonChiffre(const QString& touche);
  bool manqueRefuse() const;
  bool surTerminalClient() const;
  void redessiner();
  void dimensionner();

  VentesServeurService::ProduitMontant _p;
  QString _montant = QStringLiteral("0");
  int _nombreLignes = 0;
  double _quantite = 0;
  bool _manque = false;
  bool _ajoutEnCours = false;

  QLabel* _badge = nullptr;
  QLabel* _affichage = nullptr;
  QLabel* _ligneManque = nullptr;
  QPushButton* _ajouter = nullptr;
  QList<QAbstractButton*> _touches;
  QPointer<QDialog> _feuille;
};
