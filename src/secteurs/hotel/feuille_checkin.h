#pragma once

#include <QDateTime>
#include <QHash>
#include <optional>

#include "core/types.h"
#include "secteurs/hotel/feuille_chambre.h"

class QComboBox;
class QLineEdit;
class QToolButton;

// The check-in sheet: room, rate, guest (a private person or a company, with the identity details
// some countries require), the duration with its availability and total, and when the room is paid.
// It closes with a confirmation only for a named guest in a chosen room that is free.
class FeuilleCheckin : public FeuilleChambre {
  Q_OBJECT
 public:
  FeuilleCheckin(QWidget* ecran, Rows chambres, Rows tarifs, QStringList modes, Rows clients, Row reservation,
                 int quantite, Collision collision);

  // "checkout" or "checkin".
  QString timing() const;
  // "particulier" or "societe".
  QString clientType() const;
  QString nom() const;
  QString telephone() const;
  QString societe() const;
  // The identity keys of the guest's kind, in their stored order, each with its field's text.
  QList<QPair<QString, QString>> identite() const;
  // The period shown: now to the planned exit of the chosen quantity.
  std::pair<QDateTime, QDateTime> periode() const override;

  void maj() override;

 private:
  QLineEdit* _champ(const QString& cle, const QString& libelle, QWidget* parent, bool telephone = false);
  void _confirmer() override;

  Row _reservation;

  QComboBox* _type;
  QWidget* _blocSociete;
  QLineEdit* _societe;
  QToolButton* _deplier;
  QWidget* _identite;
  QWidget* _identiteParticulier;
  QWidget* _identiteSociete;
  QHash<QString, QLineEdit*> _champs;
  QComboBox* _timing;
  QWidget* _aideSortie;
};
