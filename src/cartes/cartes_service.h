#pragma once

#include "cartes/ecran_carte.h"

class QCheckBox;
class QLabel;

// The worker's service card, for the staff register (one worker, or a list for one PDF).
class CarteTravailleurScreen : public EcranCarte {
 public:
  CarteTravailleurScreen(Row travailleur, QList<Row> travailleurs = {}, QWidget* parent = nullptr);

 protected:
  QCoro::Task<> stockerPhoto(QString fichier) override;
  void ajouterInformations(QVBoxLayout* colonne) override;
  void redessinerInformations() override;

 private:
  QCheckBox* _naissance = nullptr;
  QCheckBox* _entree = nullptr;
  QLabel* _texteNaissance = nullptr;
  QLabel* _texteEntree = nullptr;
};

// The subscriber's service card, for the subscription services.
class CarteAbonneScreen : public EcranCarte {
 public:
  CarteAbonneScreen(Row abonne, QList<Row> abonnes = {}, QWidget* parent = nullptr);

 protected:
  QCoro::Task<> stockerPhoto(QString fichier) override;
};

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
// Stores the photo online ("internet_only" "oui") or in the documents folder and the holder's local row,
// then writes `photo` and `photo_url` into `titulaire`. Throws the reason of a failure; a local row that
// is not there is one.
QCoro::Task<> stockerPhotoService(GenreCarte genre, QString fichier, Row* titulaire, QPointer<QObject> garde);
}  // namespace cartes

void enregistrerPagesCartes();
