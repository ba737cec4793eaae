#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>

#include "core/types.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"

class BoutonOccupe;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Nouvelle prestation": one service for a subscriber, confirmed by the subscriber's password typed
// on the operator's device. Accepted once the line is recorded; its number is then `iu()`.
class FeuillePrestation : public QDialog {
  Q_OBJECT
 public:
  FeuillePrestation(Row abonne, paiementsAbonnes::Contexte c, QWidget* parent = nullptr);

  QString iu() const { return _iu; }
  QDate date() const { return _date; }
  void setDate(const QDate& d);
  QCoro::Task<> enregistrer();

 private:
  QCoro::Task<> choisirDate();

  Row _abonne;
  paiementsAbonnes::Contexte _c;
  QDate _date;
  QString _iu;
  QPushButton* _boutonDate = nullptr;
  QLineEdit* _montant = nullptr;
  QComboBox* _devise = nullptr;
  QPlainTextEdit* _observation = nullptr;
  QLineEdit* _motDePasse = nullptr;
  BoutonOccupe* _ok = nullptr;
};
