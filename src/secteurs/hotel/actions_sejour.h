#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>

#include "core/types.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The extension dialog of a stay in progress: the quantity of units to add, the new planned exit and
// the room supplement, redrawn at every change.
class DialogueProlongation : public QDialog {
  Q_OBJECT
 public:
  DialogueProlongation(QWidget* ecran, Row sejour);
  int quantite() const { return _quantite; }
  void maj();

 private:
  Row _sejour;
  int _quantite = 1;
  QLineEdit* _champ;
  QPushButton* _moins;
  QLabel* _nouvelle;
  QLabel* _supplement;
};

// What the stays screen runs from a stay's action menu. Each gives whether the stay changed, so that
// the screen reloads its lists.
namespace actionsSejour {
// "dd/MM/yyyy HH:mm" of the planned exit, "-" when there is none.
QString sortieAffichee(const Row& sejour);
QCoro::Task<bool> _prolonger(QPointer<QWidget> ecran, Row sejour);
// Admin only: the stay cancelled without billing and its room (found among `chambres` by number) freed.
QCoro::Task<bool> _annulerSejour(QPointer<QWidget> ecran, Row sejour, Rows chambres);
}  // namespace actionsSejour
