#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>

#include "secteurs/transport/course_en_cours.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet "Nouvelle course": destination, amount, driver, optional vehicle and odometer. It closes
// accepted once the trip is open; a refusal or a failure leaves it open with what was typed.
class NouvelleCourseSheet : public QDialog {
  Q_OBJECT
 public:
  NouvelleCourseSheet(CourseEnCours::Listes listes, bool enLigne, QWidget* parent);

  CourseEnCours::Saisie saisie() const;
  QCoro::Task<> commencer();

 Q_SIGNALS:
  void commencementTermine();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void destinationChoisie();

  CourseEnCours::Listes _listes;
  bool _enLigne;
  bool _enCours = false;
  QComboBox* _destination;
  QLineEdit* _montant;
  QLabel* _devise;
  QComboBox* _chauffeur;
  QComboBox* _vehicule = nullptr;
  QLineEdit* _kilometrage;
  QPushButton* _commencer;
};
