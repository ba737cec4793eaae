#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <functional>

class QJsonObject;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Anneau;

// "Confirmer votre adresse email": the address, then the code received by e-mail.
class EmailVerificationDialog : public QDialog {
  Q_OBJECT
 public:
  EmailVerificationDialog(QWidget* ecran, const QString& email);

  // Opens the dialog over the screen with the address in its field; completes when it closes.
  static QCoro::Task<> ouvrir(QPointer<QWidget> ecran, QString email);
  // The e-mail check of a sector home as it opens: the service's status, then the dialog when it is
  // due and the screen still shows. Its caller does not wait.
  static QCoro::Task<> verifier(QPointer<QWidget> ecran);

  // The two actions (buttons "Envoyer le code" / "Renvoyer" and "Confirmer").
  void envoyer();
  void confirmer();

  bool occupe() const { return _occupe; }
  bool codeEnvoye() const { return _codeEnvoye; }
  QString message() const { return _message; }
  QColor couleurMessage() const { return _couleur; }

 private:
  void setMessage(const QString& texte, const QColor& couleur);
  void redessiner();
  void demander(QString action, QString champ, QString valeur, QString titre,
                std::function<void(bool, const QJsonObject&)> fin);

  QPointer<QWidget> _ecran;
  QLineEdit* _email;
  QLineEdit* _code;
  QLabel* _messageLabel;
  QWidget* _attente;
  QPushButton* _plusTard;
  QPushButton* _envoyer;
  QPushButton* _renvoyer;
  QPushButton* _confirmer;
  bool _occupe = false;
  bool _codeEnvoye = false;
  QString _message;
  QColor _couleur;
};
