#pragma once

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/hotel/recap_paiement.h"

class ChampBordereau;
class HotelClientAutocomplete;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The check-in sheet: room, rate, guest (a private person or a company, with the identity details
// some countries require), the duration with its availability and total, and when the room is paid.
// It closes with a confirmation only for a named guest in a chosen room that is free.
class FeuilleCheckin : public QDialog {
  Q_OBJECT
 public:
  using Collision = std::function<std::optional<QString>(const QString& numero, const QDateTime& debut,
                                                         const QDateTime& fin)>;

  FeuilleCheckin(QWidget* ecran, Rows chambres, Rows tarifs, QStringList modes, Rows clients, Row reservation,
                 int quantite, Collision collision);

  Row chambre() const;
  Row tarif() const;
  QString unite() const;
  int quantite() const { return _quantite; }
  // "checkout" or "checkin".
  QString timing() const;
  QString modePaiement() const;
  // The cleaned reference when the mode takes one, else "".
  QString numBordereau() const;
  // "particulier" or "societe".
  QString clientType() const;
  QString nom() const;
  QString telephone() const;
  QString societe() const;
  // The identity keys of the guest's kind, in their stored order, each with its field's text.
  QList<QPair<QString, QString>> identite() const;
  std::optional<QString> collision() const;
  // The period shown: now to the planned exit of the chosen quantity.
  std::pair<QDateTime, QDateTime> periode() const;

  void maj();

 private:
  QLineEdit* _champ(const QString& cle, const QString& libelle, QWidget* parent, bool telephone = false);
  void _confirmer();

  Rows _chambres;
  Rows _tarifs;
  Row _reservation;
  Collision _collisionDe;
  int _quantite = 1;

  QComboBox* _chambre;
  QComboBox* _tarif;
  QComboBox* _type;
  HotelClientAutocomplete* _nom;
  QLineEdit* _tel;
  QWidget* _blocSociete;
  QLineEdit* _societe;
  QToolButton* _deplier;
  QWidget* _identite;
  QWidget* _identiteParticulier;
  QWidget* _identiteSociete;
  QHash<QString, QLineEdit*> _champs;
  QLabel* _duree;
  QPushButton* _moins;
  QLabel* _quantiteTexte;
  QLabel* _fin;
  QLabel* _dispo;
  recapPaiement::Recap _recap;
  QComboBox* _timing;
  recapPaiement::Paiement _paiement;
  QPushButton* _valider;
};
