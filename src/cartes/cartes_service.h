#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "cartes/profil_carte.h"

namespace cartes {
// Where a service card's photo goes: the server action, its number field, the public and local folders
// and the table.
struct StockPhotoService {
  const char* endpoint;
  const char* champNumero;
  const char* dossier;
  const char* table;
};
const StockPhotoService& stockPhoto(GenreCarte genre);

// The holder's `photo` and `photo_url` once its photo is stored.
struct PhotoStockee {
  QString photo;
  QString photoUrl;
  void ecrireDans(Row& titulaire) const;
};
// Stores the photo of the holder numbered `numero` online ("internet_only" "oui") or in the documents
// folder and the holder's local row. Throws the reason of a failure; a local row that is not there is one.
QCoro::Task<PhotoStockee> stockerPhotoService(GenreCarte genre, QString fichier, QString numero);
}  // namespace cartes
