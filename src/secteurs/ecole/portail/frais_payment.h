#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QStringList>
#include <functional>

#include "secteurs/ecole/portail/suivi_paiement_frais.h"

class Anneau;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The fee payment sheet: what is due, the amount, the network and the payer's number, then the
// wait for the PIN. It closes only by its own buttons, and nothing of it outlives it.
class FeuillePaiementFrais : public QDialog {
  Q_OBJECT
 public:
  FeuillePaiementFrais(QWidget* ecran, QStringList annees, FraisAPayer frais,
                       std::function<void()> rafraichir);
  ~FeuillePaiementFrais() override;

  SuiviPaiementFrais* suivi() const { return _suivi; }
  void fermer();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void redessiner();
  void redessinerSolde();
  void placer();

  SuiviPaiementFrais* _suivi;
  QStringList _annees;
  bool _premiereImage = false;
  QVBoxLayout* _solde;
  QWidget* _soldeVue = nullptr;
  QLabel* _anneeLigne;
  QComboBox* _annee = nullptr;
  QComboBox* _reseau;
  QLineEdit* _montant;
  QLineEdit* _payeur;
  QWidget* _statutLigne;
  Anneau* _anneau;
  QLabel* _statut;
  QPushButton* _principal;
};

// Opens the sheet over the screen and completes when it closes.
QCoro::Task<> showFraisPaymentSheet(QWidget* ecran, QStringList annees, FraisAPayer frais,
                                    std::function<void()> rafraichir);
