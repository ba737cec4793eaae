#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>

// The offer of the initial import: what it does, then "Plus tard" or "Lancer l'importation".
class FeuilleImportInitial : public QDialog {
  Q_OBJECT
 public:
  FeuilleImportInitial(const QString& nomSuccursale, QWidget* fenetre);
  static QString texteSuccursale(const QString& nomSuccursale);
  // True when the user starts the import; false on "Plus tard" or when dismissed.
  static QCoro::Task<bool> demander(QWidget* fenetre, QString nomSuccursale);
};
