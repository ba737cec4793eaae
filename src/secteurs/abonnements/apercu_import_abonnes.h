#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QVariantList>

#include "secteurs/abonnements/import_abonnes_service.h"

class BoutonOccupe;

// "Aperçu de l'importation": the branch, the rows of the workbook with their services to generate
// and the rows refused, then the import itself once confirmed.
class ApercuImportAbonnes : public QDialog {
  Q_OBJECT
 public:
  ApercuImportAbonnes(QVariantList rows, QString nomSuccursale, QString idSuc, bool entete,
                      QWidget* parent = nullptr);

  qint64 totalPrestations() const { return _total; }
  bool importation() const { return _importation; }
  QCoro::Task<> confirmer();

 Q_SIGNALS:
  void importe(const importAbonnes::Resultat& resultat);

 private:
  QVariantList _rows;
  QString _idSuc;
  qint64 _total = 0;
  bool _importation = false;
  BoutonOccupe* _ok = nullptr;
};
