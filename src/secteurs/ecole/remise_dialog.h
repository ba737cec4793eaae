#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <optional>

#include "core/types.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QWidget;

// The bursary or reduction of one fee line of a pupil's scale for one year: a kind, a value, a
// reason and the net it gives; nothing is written before "Appliquer".
class DialogueRemise : public QDialog {
  Q_OBJECT
 public:
  DialogueRemise(const Row& ligne, QWidget* parent);

  // "" (none), "pct", "montant" or "gratuit".
  QString type() const { return _type; }
  void choix(const QString& type);
  double valeur() const;  // the value text read (a comma counts as the point), 0 when no number
  double apercu() const;
  QString motif() const;
  QLineEdit* champValeur() const { return _valeurPct; }

 private:
  void majAffichage();
  void appliquer();

  QString _devise;
  double _plein = 0;
  QString _type;
  QButtonGroup* _types;
  QWidget* _blocPct;
  QWidget* _blocMontant;
  QLineEdit* _valeurPct;
  QLineEdit* _valeurMontant;
  QLineEdit* _motif;
  QLabel* _net;
};

// Opens the dialog over `parent`; "Appliquer" saves the line in the pupil's enrolment of the year and
// completes with the whole saved scale. Dismissed, or refused for want of an enrolment (which it says
// at the bottom of the screen), it completes with nothing.
QCoro::Task<std::optional<Rows>> _dialogRemise(QWidget* parent, QString matricule, QString annee, Row ligne,
                                               Rows bareme);
