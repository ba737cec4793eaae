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

void enregistrerPagesCartes();
