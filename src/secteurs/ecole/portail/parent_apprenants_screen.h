#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class BoutonOccupe;

// The children found for a telephone or an e-mail address, the parent's SMS credit, the code
// request and the code dialog; a verified code stores the sign-in and opens the parent home.
class ParentApprenantsScreen : public QWidget {
  Q_OBJECT
 public:
  ParentApprenantsScreen(const QString& telephone, const QString& email, QWidget* parent = nullptr);

  bool _byEmail() const { return !_email.isEmpty(); }
  bool chargement() const { return _loading; }
  QString message() const { return _message; }
  int credit() const { return _credit; }
  double prixSms() const { return _prix; }
  QString telephoneParent() const { return _telParent; }
  bool envoi() const { return _sending; }
  int nombreEnfants() const { return _nombreEnfants; }

  QCoro::Task<> _check();
  QCoro::Task<> _recevoirCode();
  QCoro::Task<> _acheter();
  void _snack(const QString& texte, const QColor& fond);
  // The purchase button's " (1 $ = N SMS)": N for the price, 0 when it is not above 0.
  static int smsParDollar(double prix);

 private:
  void redessiner();
  void ouvrirAccueil();
  std::function<void()> rappelCheck();
  QWidget* _content();
  QWidget* _forfaitBar();
  QWidget* _errorView();
  QCoro::Task<> _otpDialog();

  QString _telephone, _email;
  bool _loading = true;
  QString _message;
  // Only how many: nothing of a child is kept or shown before the parent's code is accepted.
  int _nombreEnfants = 0;
  int _credit = 0;
  double _prix = 0.05;
  QString _telParent;
  // What names the code sent by e-mail, the telephone being told only once the code is accepted.
  QString _reference;
  bool _sending = false;
  QWidget* _corps;
  QStackedLayout* _pile;
  QPointer<QWidget> _vue;
};

// The code dialog: a code of 4 to 6 digits, verified with the parent telephone (and the code
// request's reference when there is one), never the e-mail address.
class DialogueCodeParent : public QDialog {
  Q_OBJECT
 public:
  DialogueCodeParent(ParentApprenantsScreen* ecran, const QString& texte, const QString& telephone,
                     const QString& reference = {});
  bool verification() const { return _verifying; }
  // Whether the code was accepted and the sign-in stored.
  bool accepte() const { return _accepte; }
  // The telephone stored with the sign-in: the one the server gave with the token, else the one sent.
  QString telephone() const { return _telephone; }

 private:
  QCoro::Task<> verifier();
  void setVerification(bool oui);

  QPointer<ParentApprenantsScreen> _ecran;
  QString _telephone;
  QString _reference;
  QLineEdit* _code;
  QPushButton* _annuler;
  BoutonOccupe* _connecter;
  bool _verifying = false;
  bool _accepte = false;
};
