#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Turns the height read on a tank's dipstick into litres, from each tank's calibration points.
// Stores nothing: the button only confirms the reading.
class JaugeageScreen : public QWidget {
  Q_OBJECT
 public:
  explicit JaugeageScreen(QWidget* parent = nullptr);

  static QStringList citernes();
  // Linear interpolation between the tank's points, capped at both ends.
  static double convertirEnLitres(const QString& citerne, double hauteurCm);
  double convertirEnLitres(double hauteurCm) const;

  double volume() const { return _volume; }
  QString texteVolume() const;

 private:
  void recalculer();
  void enregistrer();

  QComboBox* _citerne;
  QLineEdit* _hauteur;
  QLabel* _resultat;
  QPushButton* _enregistrer;
  double _hauteurCm = 0;
  double _volume = 0;
};
