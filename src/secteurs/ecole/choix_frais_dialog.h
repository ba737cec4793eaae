#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <functional>
#include <optional>

#include "secteurs/ecole/frais_eleve.h"

class QLabel;
class QListWidget;
class QPushButton;

// The fee chooser of the desk payment: what the pupil still owes for the year (due, paid, left per
// fee), or every fee of the school; a choice closes it with the fee to fill in.
class ChoixFraisDialog : public QDialog {
  Q_OBJECT
 public:
  struct Choisi {
    QString code, libelle, devise;
    std::optional<double> montant;  // proposed; none empties the amount
    std::optional<double> reste;    // still owed on it, when known
  };
  // The discount dialog of one line: the pupil's whole saved scale, or nothing.
  using Remise = std::function<QCoro::Task<std::optional<Rows>>(Row ligne, Rows dus)>;

  ChoixFraisDialog(fraisEleve::Choix donnees, Row apprenant, bool admin, Remise remise, QWidget* parent);

  const std::optional<Choisi>& choisi() const { return _choisi; }
  bool toutAfficher() const { return _tout; }
  const Rows& dus() const { return _donnees.dus; }
  void basculer();
  // What a tap on entry `rang` does.
  void activer(int rang);
  QCoro::Task<> ouvrirRemise(int rang);

 private:
  void construire();

  fraisEleve::Choix _donnees;
  Row _apprenant;
  bool _admin;
  Remise _remise;
  bool _tout;
  std::optional<Choisi> _choisi;
  QLabel* _sousTitre;
  QPushButton* _bascule;
  QListWidget* _liste;
};
