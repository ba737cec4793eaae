#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>

#include "core/types.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The sale of a new card to a member: amount paid, number, daily stake, currency, month and year.
// The members screen saves; the sheet holds the entries and their busy state.
class FeuilleNouvelleCarte : public QDialog {
  Q_OBJECT
 public:
  static const QStringList& devises();
  static const QStringList& mois();
  // "2020" up to the year of `aujourdhui`.
  static QStringList annees(const QDate& aujourdhui);

  FeuilleNouvelleCarte(QWidget* parent, Row membre, double prixCarte, const QString& deviseCarte,
                       const QString& numero, const QDate& aujourdhui);

  const Row& membre() const { return _membre; }
  QString numero() const;
  QLineEdit* champMise() const { return _mise; }
  QString texteMontant() const;
  QLineEdit* champMontant() const { return _montant; }
  QString devise() const;
  QString moisChoisi() const;
  QString annee() const;
  bool occupe() const { return _occupe; }
  void setOccupe(bool oui);

 Q_SIGNALS:
  void enregistrer();

 private:
  Row _membre;
  bool _occupe = false;
  QLineEdit* _montant;
  QLineEdit* _numero;
  QLineEdit* _mise;
  QComboBox* _devise;
  QComboBox* _mois;
  QComboBox* _annee;
  QPushButton* _bouton;
};
