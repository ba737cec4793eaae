#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class BoutonOccupe;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class CreditSmsSheet;

// The lost-password screen, opened over the sign-in screen: the password by e-mail, the credentials
// by SMS (with the SMS credit purchase when the firm has none left), or a help request.
class MotDePasseOublieScreen : public QWidget {
  Q_OBJECT
 public:
  explicit MotDePasseOublieScreen(QWidget* parent = nullptr);

  // The three tab actions; every failure becomes a bottom message.
  void recoverEmail();
  void recoverSms();
  void requestHelp();
  // Opens the purchase sheet for the firm and the account's number, without waiting for it.
  CreditSmsSheet* openPurchaseSheet(const QString& idm, const QString& telephone);

  double prixSms() const { return _prixSms; }
  // A message at the bottom of the screen, 4 s.
  void messageBas(const QString& texte, const QColor& fond);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* info(const QString& texte);
  BoutonOccupe* primaire(const QString& objet, const QString& texte);
  QWidget* onglet(QWidget* contenu);
  void appliquerTheme();

  QWidget* _colonne;
  QTabBar* _onglets;
  QStackedWidget* _pages;
  QLineEdit* _email;
  QLineEdit* _telephoneSms;
  QLineEdit* _nom;
  QLineEdit* _entreprise;
  QLineEdit* _telephoneAide;
  BoutonOccupe* _boutonEmail;
  BoutonOccupe* _boutonSms;
  BoutonOccupe* _boutonAide;
  double _prixSms = 0.05;
};
