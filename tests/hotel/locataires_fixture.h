#pragma once

#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "secteurs/hotel/hotel_service.h"

// The hotel screens with a tenant's file opened on its row, once loaded.
class EcransLocataires : public HotelEcrans {
 protected:
  HotelLocataireDetailScreen* fiche(const QString& iu) {
    Row ligne;
    HotelService s;
    for (const Row& r : attendre(s.getLocataires()))
      if (r.value("iu") == iu) ligne = r;
    auto* e = montrer(new HotelLocataireDetailScreen(ligne));
    attendreQue([e] { return !e->enChargement(); });
    return e;
  }
};
