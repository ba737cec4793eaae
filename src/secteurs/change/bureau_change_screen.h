#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QString>
#include <QWidget>

class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The one-screen exchange counter: the customer's currency and amount in, the amount to hand back
// out, checked against the cashier's till of the day, booked as a cash entry and an expense.
class BureauChangeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit BureauChangeScreen(QWidget* parent = nullptr);

  bool charge() const { return _charge; }
  double montantARemettre() const { return _aRemettre; }
  bool soldeSuffisant() const { return _soldeSuffisant; }
  // The rate the calculation uses: the field when it holds a number, else the selling rate.
  double tauxEffectif() const;

 private:
  QCoro::Task<> charger();
  void proposerTaux();
  void calculer();
  void afficher();
  void remettreAZero();
  QCoro::Task<> enregistrer();
  QCoro::Task<> choisirDate();
  void message(const QString& texte, int dureeMs, const QColor& fond);

  QLineEdit* _date;
  QLabel* _notice;
  QComboBox* _provenance;
  QComboBox* _restitution;
  QLineEdit* _taux;
  QLineEdit* _montant;
  QLineEdit* _client;
  QLabel* _aRemettreTexte;
  QPushButton* _enregistrer;
  QLabel* _soldeTexte;
  QLabel* _insuffisant;

  QString _deviseLocale = QStringLiteral("FC");
  bool _bloquer = true;
  bool _charge = false;
  bool _enCours = false;
  double _tauxVente = 1;
  double _tauxAchat = 1;
  double _aRemettre = 0;
  bool _soldeSuffisant = true;
  double _solde = 0;
  QMap<QString, double> _soldes;
};
