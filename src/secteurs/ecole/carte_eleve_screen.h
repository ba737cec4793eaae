#pragma once

#include "cartes/ecran_carte.h"
#include "secteurs/ecole/ecole_data_service.h"

// The pupil's (or student's) identity card, from the pupil register: one pupil, or the filtered list
// for one PDF of every card.
class CarteEleveScreen : public EcranCarte {
 public:
  CarteEleveScreen(Row eleve, QList<Row> eleves = {}, QWidget* parent = nullptr);

  const QString& annee() const { return _annee; }
  const QString& sectionNom() const { return _sectionNom; }
  const QString& optionNom() const { return _optionNom; }
  const QString& classeNom() const { return _classeNom; }

  // The names of the pupil's codes, the four lists asked at once; the codes themselves on a failure.
  QCoro::Task<> _resolveNames();

 protected:
  QCoro::Task<> completerChargement() override;
  QCoro::Task<> stockerPhoto(QString fichier) override;
  ContexteCarte contexte() const override;
  std::function<QCoro::Task<cartes::ListesEcole>()> listesMasse() const override;
  void apresMasse() override;

 private:
  EcoleDataService _ecoleService;
  QString _annee;
  QString _sectionNom, _optionNom, _classeNom;
};
