#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QJsonObject>
#include <optional>

#include "core/minuterie.h"
#include "core/serveur_client.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// Asks for the six-digit code the server sent after a sign-up, checks it with the server and lets
// the user ask for a new one once the server's waiting time is over.
class CodeInscriptionDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr auto kChemin = "/meruva/mob/api_inscription_otp.php";

  // Gives the verification answer (status "success"), or nothing when the user cancels.
  static QCoro::Task<std::optional<QJsonObject>> ouvrir(QWidget* contexte, QJsonObject reponse);
  // The dialog on screen, for tests.
  static CodeInscriptionDialog* ouvert();

  // The information line for a sign-up or resend answer.
  static QString _messageEnvoi(const QJsonObject& reponse);
  // A whole number given as JSON number or text; the default for anything else.
  static int _entier(const QJsonValue& valeur, int defaut);

  int secondesRestantes() const { return _secondes; }
  bool occupe() const { return _occupe; }
  QString erreur() const;

  void _verifier();
  void _renvoyer();
  void _coller();

 protected:
  void done(int r) override;

 private:
  CodeInscriptionDialog(QWidget* parent, const QJsonObject& reponse);
  QCoro::Task<> verifierTache();
  QCoro::Task<> renvoyerTache();
  QCoro::Task<std::optional<QJsonObject>> _appeler(ChampsFormulaire champs);
  void _demarrerAttente(const QJsonValue& attente);
  void _lancerMinuteur();
  void setOccupe(bool occupe);
  void setErreur(const QString& texte);
  // Wrapped lines get their full height: a fixed-width dialog does not ask its labels for it.
  void ajusterHauteur();
  void majRenvoi();

  QString _ref;
  int _secondes = 0;
  bool _occupe = false;
  bool _ferme = false;
  QJsonObject _resultat;
  Minuterie _minuteur;

  QLabel* _message;
  QLineEdit* _saisie;
  QToolButton* _boutonColler;
  QLabel* _erreur;
  QPushButton* _boutonRenvoyer;
  QProgressBar* _progression;
  QPushButton* _boutonAnnuler;
  QPushButton* _boutonValider;
};
