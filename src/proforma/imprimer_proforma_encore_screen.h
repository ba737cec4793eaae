#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

class QPushButton;

// Prints an earlier pro-forma again, marked "Duplicata", as soon as it opens; "Imprimer" prints it
// once more and "Retour" leaves for the sale entry screen alone.
class ImprimerProformaEncoreScreen : public QWidget {
  Q_OBJECT
 public:
  ImprimerProformaEncoreScreen(QString facture, QString client, QWidget* parent = nullptr);
  ~ImprimerProformaEncoreScreen() override;

  const QString& facture() const { return _facture; }
  const QString& client() const { return _client; }
  int impressionsTerminees() const { return _impressions; }

  QCoro::Task<> _openPrintDialog();

 Q_SIGNALS:
  void impressionTerminee();

 private:
  void _getOperationDetails();

  QString _facture;
  QString _client;
  bool _enLigne = false;
  int _impressions = 0;
  QPushButton* _imprimer = nullptr;
  QPushButton* _retour = nullptr;
};
