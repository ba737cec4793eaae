#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include "secteurs/hotel/hotel_service.h"

class QLabel;
class QScrollArea;
namespace elementsHotel {
class PileChargement;
}
class GrillePlanningHotel;

// "Planning d'occupation": every room over 14 days from the start, free, occupied or reserved, as a
// painted grid; the start moves by a week either way.
class HotelPlanningScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HotelPlanningScreen(QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  const HotelService::PlanningHotel& planning() const { return _planning; }
  const QStringList& chambres() const { return _chambres; }
  QDateTime debut() const { return _debut; }

  QCoro::Task<> _load();
  void _decaler(int jours);

 private:
  HotelService _service;
  QDateTime _debut;
  HotelService::PlanningHotel _planning;
  QStringList _chambres;
  bool _loading = true;
  int _demande = 0;

  elementsHotel::PileChargement* _pile;
  QWidget* _legende;
  QLabel* _vide;
  QScrollArea* _defile;
  GrillePlanningHotel* _grille;
};
