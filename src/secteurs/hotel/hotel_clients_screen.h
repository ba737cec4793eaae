#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QWidget>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
namespace elementsHotel {
class PileChargement;
}

// "Historique clients": the guests over a period, one card per stay, newest arrival first, searched on
// submit; each card opens the stay's client file.
class HotelClientsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HotelClientsScreen(QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  const Rows& sejours() const { return _sejours; }
  QDateTime debut() const { return _debut; }
  QDateTime fin() const { return _fin; }

  QCoro::Task<> _load();
  QCoro::Task<> _pickDate(bool debut);

 private:
  void _montrer(Rows liste);
  void _afficher();
  void _majDates();

  HotelService _service;
  QDateTime _debut;
  QDateTime _fin;
  Rows _sejours;
  bool _loading = true;

  elementsHotel::PileChargement* _pile;
  QLineEdit* _recherche;
  QPushButton* _du;
  QPushButton* _au;
  QLabel* _vide;
  QScrollArea* _defile;
  QVBoxLayout* _cartes;
};
