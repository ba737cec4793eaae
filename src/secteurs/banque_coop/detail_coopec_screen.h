#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QWidget>

#include "core/types.h"

class QStackedWidget;
class QVBoxLayout;

// One member of the bank: the savings accounts, each with the member's live deposits in its
// currency, and the deposit form.
class DetailCoopecScreen : public QWidget {
  Q_OBJECT
 public:
  explicit DetailCoopecScreen(Row membre, QWidget* parent = nullptr);

  QCoro::Task<> chargerComptes();
  const Rows& comptes() const { return _comptes; }
  const QHash<QString, double>& depotsParDevise() const { return _depotsParDevise; }
  void ouvrirFormulaireOperation();

 private:
  void redessiner();

  Row _membre;
  QString _idm;
  Rows _comptes;
  QHash<QString, double> _depotsParDevise;
  quint64 _generation = 0;  // only the latest load's rows are shown
  QStackedWidget* _pile;
  QVBoxLayout* _cartes;
};
