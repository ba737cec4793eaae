#pragma once

#include <QFrame>

class QCheckBox;

// Subscription services: whether subscribers are managed by zone, and the way to the zones.
class CarteZoneAbonnes : public QFrame {
  Q_OBJECT
 public:
  explicit CarteZoneAbonnes(bool gererParZone, QWidget* parent = nullptr);

 private:
  QCheckBox* _zone;
};
