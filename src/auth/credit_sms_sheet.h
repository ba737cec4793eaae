#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class BoutonOccupe;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Anneau;
class SuiviPaiementSms;

// The SMS credit purchase sheet over the lost-password screen: a 1.5 $ pack paid by mobile money,
// the payment followed on the gateway every 5 s for 90 s, then the credentials asked for again.
// The sending of the credentials is told on the screen below, even once the sheet is closed.
class CreditSmsSheet : public QWidget {
  Q_OBJECT
 public:
  static const QString kTexteDelai;
  using MessageEcran = std::function<void(const QString& texte, const QColor& fond)>;

  CreditSmsSheet(QWidget* ecran, MessageEcran messageEcran, const QString& idm, const QString& telephone,
                 double prixSms);
  ~CreditSmsSheet() override;
  void ouvrir();

  void payer();
  void stopTimers();
  // Closes the sheet ("Annuler").
  void annuler();

  int quantite() const { return _quantite; }
  QString status() const { return _status; }
  QColor couleurStatus() const { return _couleur; }
  bool occupe() const { return _occupe; }
  bool termine() const { return _termine; }
  bool paye() const { return _paye; }
  QString transactionId() const;
  int compteARebours() const;
  bool timersActifs() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void suivre();
  QCoro::Task<> apresPaiement(quint64 generation);
  // Asks the server to send the credentials; true when it confirmed the sending.
  QCoro::Task<bool> verifierApresPaiement();
  QCoro::Task<> renvoyerIdentifiants(quint64 generation);
  void montrerEnvoiIdentifiants(bool envoye);
  void setStatus(const QString& texte, const QColor& couleur);
  void redessiner();
  void placer();

  MessageEcran _messageEcran;
  QString _idm;
  QString _telephone;
  int _quantite;
  QWidget* _panneau;
  QLineEdit* _payeur;
  QWidget* _statusPanneau;
  QLabel* _statusIcone;
  Anneau* _statusAnneau;
  QLabel* _statusTexte;
  BoutonOccupe* _payer;
  QPushButton* _renvoyer;
  QPushButton* _annuler;
  SuiviPaiementSms* _suivi;
  QString _status;
  QColor _couleur;
  bool _occupe = false;
  bool _termine = false;
  bool _paye = false;
  bool _envoiEchoue = false;
  quint64 _generation = 0;  // the credentials' answers of an older payment are dropped
};
