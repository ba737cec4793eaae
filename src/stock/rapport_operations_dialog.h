#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>
#include <variant>

#include "stock/mouvement_stock.h"
#include "stock/rapport_operations.h"

class QLineEdit;

namespace rapportOperations {
// The report's branch; an empty id means every branch. Kept by the entry screen between reports.
struct Portee {
  QString id;
  QString nom;
};

// A report that cannot be made: the dialog's title and text.
struct Refus {
  QString titre;
  QString message;
};

// Reads the rows of the scope (the server's in online-only mode) and the header's settings.
QCoro::Task<std::variant<Donnees, Refus>> rassembler(ReglagesMouvement r, Portee portee, QString debut,
                                                     QString fin, QString type);

// The branch choice (Admin only), the progress dialog, the PDF in the temporary folder, then
// "Rapport généré"; every failure closes the progress dialog and is told.
QCoro::Task<> _openEntreesReport(QPointer<QWidget> ecran, ReglagesMouvement r, std::shared_ptr<Portee> portee,
                                 QString debut, QString fin, QString type);
}  // namespace rapportOperations

// "Rapport des Entrées - Sorties Stock": both dates and the operation, then "Générer". It stays open
// under the report so that another can follow.
class RapportOperationsDialog : public QDialog {
  Q_OBJECT
 public:
  RapportOperationsDialog(ReglagesMouvement r, std::shared_ptr<rapportOperations::Portee> portee,
                          QWidget* ecran);
  static RapportOperationsDialog* choisirPlageDates(const ReglagesMouvement& r,
                                                    std::shared_ptr<rapportOperations::Portee> portee,
                                                    QWidget* ecran);
  void generer();
  // The sheet "Choisir opération"; the chosen label goes into the field.
  void choisirOperation();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void choisirDate(QLineEdit* champ, const QString& titre);

  ReglagesMouvement _reglages;
  std::shared_ptr<rapportOperations::Portee> _portee;
  QPointer<QWidget> _ecran;
  QLineEdit* _debut = nullptr;
  QLineEdit* _fin = nullptr;
  QLineEdit* _type = nullptr;
};
