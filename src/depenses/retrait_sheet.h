#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>

#include "depenses/contexte_retrait.h"

class BoutonOccupe;
class ChampSuggestions;
class QComboBox;
class QLineEdit;

// The bottom sheet "Nouveau Retrait": one opening, one withdrawal, printed on the receipt printer.
class RetraitSheet : public QDialog {
  Q_OBJECT
 public:
  // `reseauDepart`: the network chosen last, where the form starts.
  RetraitSheet(QWidget* ecran, ContexteRetrait contexte, const QString& reseauDepart);
  void ouvrir();

  QLineEdit* champ(const QString& nom) const;
  ChampSuggestions* motif() const { return _motif; }
  ChampSuggestions* beneficiaire() const { return _beneficiaire; }
  QComboBox* devise() const { return _devise; }
  BoutonOccupe* bouton() const { return _enregistrer; }

  void generateIU();
  void choisirReseau(const QString& reseau);
  QCoro::Task<> _ouvrirReseaux();
  QCoro::Task<> enregistrer();

 Q_SIGNALS:
  void reseauChoisi(const QString& reseau);
  // The withdrawal is written and the sheet gone.
  void enregistre();

 private:
  QLineEdit* ajouterChamp(const QString& nom, const QString& libelle, bool lectureSeule);
  void terminer();

  QPointer<QWidget> _ecran;
  ContexteRetrait _contexte;
  ChampSuggestions* _motif = nullptr;
  ChampSuggestions* _beneficiaire = nullptr;
  QComboBox* _devise = nullptr;
  BoutonOccupe* _enregistrer = nullptr;
  class QVBoxLayout* _col = nullptr;
};
