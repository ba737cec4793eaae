#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

class QCheckBox;
struct ReglagesProfil;

// The section "Données et synchronisation": the device's data mode (local database or online
// only), automatic background sending and the way to the synchronisation statistics.
class SectionDonneesSync : public QWidget {
  Q_OBJECT
 public:
  SectionDonneesSync(ReglagesProfil& reglages, QWidget* parent = nullptr);

  // One full sequence per tap: the probe first, then what the mode change carries across.
  QCoro::Task<> basculerInternetOnly(bool on);
  void basculerAutoSync(bool on);

 Q_SIGNALS:
  void basculeTerminee();  // one sequence of the data-mode switch has ended (tests)

 private:
  void afficherMode(bool on);

  ReglagesProfil& _r;
  QCheckBox* _internetOnly;
  QCheckBox* _autoSync;
};
