#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

#include "core/types.h"

class ChampBordereau;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The check-out dialog: the durations, the room and consumptions, what was paid, a discount in the
// stay's currency, then what remains per currency or the overpayment, and the buttons the case and the
// role allow. Redrawn at every change of the discount or the mode. Its answer is "encaisser",
// "rembourser", "liberer" or "" (closed).
class DialogueCheckout : public QDialog {
  Q_OBJECT
 public:
  using Montants = QList<QPair<QString, double>>;

  DialogueCheckout(QWidget* ecran, Row sejour, Row info, QStringList modes, bool admin);

  // A summary map ("conso_par_devise"...) as its ordered pairs; anything else none.
  static Montants _mapDev(const QVariant& valeur);
  // What remains after the discount: only the stay's currency is reduced, and it goes at 0.
  static Montants resteAff(const Montants& reste, const QString& deviseSejour, double remise);

  QString reponse() const { return _reponse; }
  double remise() const { return _remise; }
  QString modePaiement() const;
  QString numBordereau() const;
  Montants resteApresRemise() const;

  void maj();

 private:
  void _repondre(const QString& reponse);

  Row _sejour;
  Row _info;
  QString _devise;
  bool _admin;
  double _remise = 0;
  // Why the typed discount is refused; empty when it is read.
  QString _refusRemise;
  QString _reponse;
  QLineEdit* _champRemise = nullptr;
  QVBoxLayout* _variable;
  QComboBox* _mode;
  ChampBordereau* _bordereau;
  QWidget* _blocMode;
  QHBoxLayout* _boutons;
};
