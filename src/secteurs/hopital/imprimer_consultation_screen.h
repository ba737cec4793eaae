#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

class QPushButton;

// Prints the consultation sheet named by the preference `facture` when it opens and at each press
// on "Imprimer"; "Retour" goes back to a new patient register.
class ImprimerConsultationScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ImprimerConsultationScreen(QWidget* parent = nullptr);

  QCoro::Task<> _openPrintDialog();
  // Printings started, the one on opening included.
  int impressions() const { return _impressions; }

 private:
  int _impressions = 0;
  QPushButton* _imprimer = nullptr;
  QPushButton* _retour = nullptr;
};
