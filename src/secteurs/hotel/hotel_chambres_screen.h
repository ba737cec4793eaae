#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;
namespace elementsHotel {
class PileChargement;
}

// "Chambres & biens": the rooms of the branch as cards, or as a table from 820 pixels wide, with the
// sheet that adds or edits one and the deletion.
class HotelChambresScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeurTable = 820;

  explicit HotelChambresScreen(QWidget* parent = nullptr);

  const Rows& chambres() const { return _chambres; }
  bool enChargement() const { return _loading; }
  bool enTable() const;

  QCoro::Task<> _load();
  // Opens the sheet for the room (empty for a new one) and saves what it gives.
  QCoro::Task<> _editer(Row chambre);
  QCoro::Task<> _supprimer(Row chambre);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _afficher();
  void _placerVue();
  QWidget* _carte(const Row& chambre);

  HotelService _service;
  Rows _chambres;
  bool _loading = true;
  int _demande = 0;

  elementsHotel::PileChargement* _pile;
  QStackedWidget* _vues;
  QLabel* _vide;
  QWidget* _cartes;
  QVBoxLayout* _listeCartes;
  QTableWidget* _table;
  QPushButton* _ajouter;
};
