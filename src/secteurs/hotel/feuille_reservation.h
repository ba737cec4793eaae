#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>
#include <utility>

#include "core/types.h"
#include "secteurs/hotel/recap_paiement.h"

class ChampBordereau;
class HotelClientAutocomplete;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// The sheet of a new reservation: room, rate, client, period with its availability, deposit and its
// payment, note. It closes with a confirmation only for a named client, a room, a deposit that is a
// number of at least 0 and a free period.
class FeuilleReservation : public QDialog {
  Q_OBJECT
 public:
  using Collision = std::function<std::optional<QString>(const QString& numero, const QDateTime& debut,
                                                         const QDateTime& fin)>;

  FeuilleReservation(QWidget* ecran, Rows chambres, Rows tarifs, QStringList modes, Rows clients,
                     Collision collision);

  Row chambre() const;
  Row tarif() const;
  // The chosen rate's unit, "nuitee" without a rate.
  QString unite() const;
  std::pair<QDateTime, QDateTime> periode() const;
  // 0 for an empty field; nothing for a text that is no number or is below 0.
  std::optional<double> acompte() const;
  QString client() const;
  QString telephone() const;
  QString devise() const;
  QString note() const;
  QString modePaiement() const;
  // The cleaned reference when the mode takes one, else "".
  QString numBordereau() const;
  int quantite() const { return _quantite; }
  const QDate& jour() const { return _jour; }
  void setJour(const QDate& jour);
  std::optional<QString> collision() const;

  // Redraws what depends on the choices.
  void maj();

 private:
  void _choisirDevise();
  void _confirmer();

  Rows _chambres;
  Rows _tarifs;
  Collision _collisionDe;
  QDate _jour;
  int _quantite = 1;

  QComboBox* _chambre;
  QComboBox* _tarif = nullptr;
  HotelClientAutocomplete* _nom;
  QLineEdit* _tel;
  QPushButton* _debut;
  QTimeEdit* _heure;
  QLabel* _duree;
  QPushButton* _moins;
  QLabel* _quantiteTexte;
  QLabel* _fin;
  QLabel* _dispo;
  QLineEdit* _acompte;
  QComboBox* _devise;
  QLabel* _erreurAcompte;
  recapPaiement::Recap _recap;
  recapPaiement::Paiement _paiement;
  QLineEdit* _note;
  QPushButton* _valider;
};
