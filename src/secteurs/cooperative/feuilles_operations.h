#pragma once

#include <QDialog>
#include <QPointer>
#include <QVariantMap>
#include <functional>

#include "core/types.h"

class ModeleLignesBrutes;
class OperationsScreenState;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

// The member's operations, newest first: a search over the cards, a reprint on each, a deletion for an
// administrator.
class FeuilleHistoriqueOperations : public QDialog {
 public:
  // The counter's receipt, shown over this sheet.
  using OuvrirRecu = std::function<void(const QVariantMap& transaction, QDialog* feuille)>;
  FeuilleHistoriqueOperations(QWidget* ecran, OperationsScreenState* etat, OuvrirRecu ouvrirRecu);
  ModeleLignesBrutes* modele() const { return _modele; }
  QString pied() const;
  // Loads the rows again (at opening and after a deletion).
  void recharger();
  void reimprimer(const Row& ligne);
  void confirmerSuppression(const Row& ligne);

 private:
  void filtrer();
  void montrer();
  QPointer<OperationsScreenState> _etat;
  OuvrirRecu _ouvrirRecu;
  ModeleLignesBrutes* _modele;
  QString _recherche;
  int _chargement = 0;  // the latest load: an older answer is dropped
  QLineEdit* _champ;
  QStackedWidget* _pile;
  QListView* _liste;
  QLabel* _vide;
  QPushButton* _effacer;
  QLabel* _total;
  QLabel* _resultats;
};

// The member's accounts with their balances and a total per currency.
class FeuilleSituationMembre : public QDialog {
 public:
  FeuilleSituationMembre(QWidget* ecran, OperationsScreenState* etat);
  bool chargee() const { return _chargee; }

 private:
  void afficher(const Rows& epargne, const Rows& credit);
  void afficherErreur(const QString& texte);
  QPointer<OperationsScreenState> _etat;
  class QVBoxLayout* _corps;
  bool _chargee = false;
};
