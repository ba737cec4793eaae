#pragma once

#include <qcoro/qcorotask.h>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/registre_hotel.h"

// "Chambres & biens": the rooms of the branch as cards, or as a table from 820 pixels wide, with the
// sheet that adds or edits one and the deletion.
class HotelChambresScreen : public RegistreHotel {
  Q_OBJECT
 public:
  explicit HotelChambresScreen(QWidget* parent = nullptr);

  const Rows& chambres() const { return _chambres; }

  // Opens the sheet for the room (empty for a new one) and saves what it gives.
  QCoro::Task<> _editer(Row chambre);
  QCoro::Task<> _supprimer(Row chambre);

 private:
  bool _sansLignes() const override { return _chambres.isEmpty(); }
  QCoro::Task<bool> _lire(int demande) override;
  void _afficher() override;
  QWidget* _carte(const Row& chambre);

  HotelService _service;
  Rows _chambres;
};
