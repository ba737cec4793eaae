#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// The sawmill's log calculator: volume from two sides (cm) and a length (m), priced at the
// product's unit price, with an optional fuel surcharge. It shows figures and records nothing.
class CalculateurSciage : public QDialog {
  Q_OBJECT
 public:
  static constexpr double kSupplementCarburant = 5;

  struct Totaux {
    double volume = 0;  // m3
    double total = 0;
  };
  // a and b are the sides, l the length; the fuel surcharge is added whatever the currency.
  static Totaux calculer(double a, double b, double l, double pv, bool carburant);
  // The next whole number up.
  static double arrondirValeurIntermediaire(double v);

  CalculateurSciage(const QString& produit, double pv, QWidget* parent = nullptr);
  const Totaux& totaux() const { return _totaux; }
  void calculerTotaux();

 private:
  QLineEdit* champ(const QString& libelle, const char* nom);
  double lireChamp(QLineEdit* champ);

  double _pv;
  Totaux _totaux;
  QLineEdit* _cote1 = nullptr;
  QLineEdit* _cote2 = nullptr;
  QLineEdit* _metre = nullptr;
  QCheckBox* _carburant = nullptr;
  QLabel* _volume = nullptr;
  QLabel* _total = nullptr;
  class QFormLayout* _formulaire = nullptr;
};
