#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>

class BoutonOccupe;
class ChampSuggestions;
class QComboBox;
class QLineEdit;
class RetraitScreen;

// The bottom sheet "Nouveau Retrait": one opening, one withdrawal, printed on the receipt printer.
class RetraitSheet : public QDialog {
  Q_OBJECT
 public:
  explicit RetraitSheet(RetraitScreen* ecran);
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

 private:
  QLineEdit* ajouterChamp(const QString& nom, const QString& libelle, bool lectureSeule);
  void terminer();

  QPointer<RetraitScreen> _ecran;
  ChampSuggestions* _motif = nullptr;
  ChampSuggestions* _beneficiaire = nullptr;
  QComboBox* _devise = nullptr;
  BoutonOccupe* _enregistrer = nullptr;
  class QVBoxLayout* _col = nullptr;
};
