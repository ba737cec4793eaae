#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <functional>

#include "core/types.h"
#include "secteurs/salle_sport/feuille_salle.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The payment sheet of one member: category, amount, currency, mode, months and payment date, with
// the due date the payment will give.
class FeuillePaiementSalle : public FeuilleSalle {
  Q_OBJECT
 public:
  // `echeance` gives the member's current due date of a category.
  FeuillePaiementSalle(QWidget* ecran, Row abonne, QString deviseFirme,
                       std::function<QString(const QString& categorie)> echeance);

  QString categorie() const { return _categorie; }
  int mois() const { return _mois; }
  QDateTime moment() const { return _moment; }
  QString devise() const;
  QString mode() const;
  QString montantSaisi() const;
  const Row& abonne() const { return _abonne; }

  void choisirCategorie(const QString& categorie);
  void changerMois(int pas);
  void setMoment(const QDateTime& moment);
  // The monthly fee of the category times the months, shown as an amount; nothing for a day pass.
  void syncMontant();
  QDate echeancePrevue() const;

 Q_SIGNALS:
  void encaisser();

 private:
  void redessiner();
  QCoro::Task<> choisirDate();

  Row _abonne;
  std::function<QString(const QString&)> _echeance;
  QString _categorie = QStringLiteral("ACCES");
  int _mois = 1;
  QDateTime _moment;
  QList<QPushButton*> _puces;
  QLineEdit* _montant;
  QComboBox* _devise;
  QComboBox* _mode;
  QWidget* _blocMois;
  QLabel* _texteMois;
  QPushButton* _moins;
  QPushButton* _plus;
  QPushButton* _date;
  QLabel* _apercu;
  QLabel* _note;
};
