#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class BoutonOccupe;

// Where the account places this device, as stored at the last position report.
struct PositionAppareil {
  QString pays;
  QString etat;
  QString commune;
  QString dateMaj;
  static PositionAppareil lire();
};

// The rows of "Cet appareil": the device's position and its refresh, and for the owner whether this
// post reports its position, the map of the posts and the two anti-theft screens.
class SectionCetAppareil : public QWidget {
  Q_OBJECT
 public:
  SectionCetAppareil(const PositionAppareil& position, bool admin, bool geoActif, QWidget* parent = nullptr);

  // "01/05/2024 à 14:03" from the stored date, "jamais" without one, the text as is otherwise.
  static QString formatMaj(const QString& texte);
  // Where the map opens when no page shows web pages inside the application (tests).
  static void setOuvreurUrl(std::function<void(const QUrl&)> ouvreur);

 Q_SIGNALS:
  void operationTerminee();

 private:
  void afficher();
  void rafraichir();
  void basculerGeo(bool on);
  void ouvrirCarte();
  PositionAppareil _position;
  QLabel* _pays;
  QLabel* _etat;
  QLabel* _commune;
  QLabel* _maj;
  BoutonOccupe* _actualiser;
  QCheckBox* _geo = nullptr;
  QPushButton* _carte = nullptr;
};
