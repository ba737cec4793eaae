#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

#include "core/types.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The pay dialog of one subscriber: the pending services, the mode, and per currency its due and
// the amount paid (at first the whole due). Accepted only with something to pay; a mobile-money
// mode takes one currency at a time.
class DialoguePayerAbonne : public QDialog {
  Q_OBJECT
 public:
  DialoguePayerAbonne(Row abonne, Rows services, paiementsAbonnes::Contexte c, QWidget* parent = nullptr);

  QString mode() const;
  bool mobileMoney() const;
  // Each currency's amount as typed, negative ones at 0, above the due at the due; in the order shown.
  QList<QPair<QString, double>> montants() const;
  // Runs the button's checks; accepts the dialog when they pass.
  void valider();

 private:
  void majMode();

  QStringList _devises;
  QHash<QString, double> _dus;
  QHash<QString, QLineEdit*> _champs;
  QComboBox* _mode = nullptr;
  QLabel* _note = nullptr;
  QPushButton* _ok = nullptr;
};
