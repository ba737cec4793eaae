#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QWidget>

#include "core/lecteur_nombre.h"
#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"
#include "ui/declarations_widgets.h"

namespace elementsHotel {
class PileChargement;
}

// The entry sheet of a consumption: a product from stock, searched by name, or a free label, with a
// quantity and a unit price. It closes with a yes only for a chosen product or a label, and a price
// above 0.
class FeuilleConsommation : public QDialog {
  Q_OBJECT
 public:
  FeuilleConsommation(QWidget* ecran, QString deviseSejour);

  bool modeProduit() const { return _modeProduit; }
  const Row& produit() const { return _produit; }
  QString libelle() const;
  // Unreadable: 1.
  double quantite() const;
  // Unreadable: 0.
  double prixUnitaire() const;
  QString devise() const;
  qint64 idProduit() const;
  QString source() const;
  void setResultats(const Rows& produits);
  void choisir(int rang);

 Q_SIGNALS:
  void recherche(const QString& texte);

 private:
  lecteurNombre::MontantSaisi prixSaisi() const;
  void maj();
  void _confirmer();

  QString _deviseSejour;
  bool _modeProduit = true;
  Row _produit;
  Rows _resultats;
  QPushButton* _ongletProduit;
  QPushButton* _ongletLibre;
  QWidget* _blocProduit;
  QLineEdit* _recherche;
  QListWidget* _liste;
  QFrame* _choisi;
  QLabel* _texteChoisi;
  QWidget* _blocLibre;
  QLineEdit* _libelle;
  QLineEdit* _quantite;
  QLineEdit* _prix;
  QLabel* _libellePrix;
  QLabel* _erreur;
};

// "Conso · <client>": the consumptions charged to one stay, their totals per currency, the entry
// sheet, deletion, and the invoice of the stay.
class HotelConsommationsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HotelConsommationsScreen(Row sejour, QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  const Rows& consommations() const { return _liste; }
  QString _iu() const;
  QString _devise() const;
  QList<QPair<QString, double>> _totauxParDevise() const;

  QCoro::Task<> _load();
  QCoro::Task<> _ajouter();
  QCoro::Task<> _supprimer(Row conso);
  void _facturer();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void _montrer(Rows liste);
  void _afficher();
  QWidget* _carte(const Row& conso);

  Row _sejour;
  HotelService _service;
  bool _loading = true;
  int _recherches = 0;
  Rows _liste;

  elementsHotel::PileChargement* _pile;
  QLabel* _vide;
  QScrollArea* _defile;
  QVBoxLayout* _cartes;
  QVBoxLayout* _totaux;
  QPushButton* _ajouterBouton;
};
