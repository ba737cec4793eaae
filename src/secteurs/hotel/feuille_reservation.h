#pragma once

#include <QDateTime>
#include <optional>
#include <utility>

#include "core/types.h"
#include "secteurs/hotel/feuille_chambre.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// The sheet of a new reservation: room, rate, client, period with its availability, deposit and its
// payment, note. It closes with a confirmation only for a named client, a room, a deposit that is a
// number of at least 0 and a free period.
class FeuilleReservation : public FeuilleChambre {
  Q_OBJECT
 public:
  FeuilleReservation(QWidget* ecran, Rows chambres, Rows tarifs, QStringList modes, Rows clients,
                     Collision collision);

  std::pair<QDateTime, QDateTime> periode() const override;
  // 0 for an empty field; nothing for a text that is no number or is below 0.
  std::optional<double> acompte() const;
  // Why the typed deposit is refused, empty when it is read.
  QString refusAcompte() const;
  QString client() const;
  QString telephone() const;
  // The deposit's currency.
  QString devise() const;
  // The stay's: the rate's, else the deposit's.
  QString deviseSejour() const;
  QString note() const;
  const QDate& jour() const { return _jour; }
  void setJour(const QDate& jour);

  // Redraws what depends on the choices.
  void maj() override;

 private:
  void _choisirDevise();
  void _confirmer() override;

  QDate _jour;

  QPushButton* _debut;
  QTimeEdit* _heure;
  QLineEdit* _acompte;
  QComboBox* _devise;
  QLabel* _erreurAcompte;
  QLineEdit* _note;
};
