#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QVariantMap>
#include <QWidget>

#include "core/minuterie.h"
#include "paiements/action_paiement_mobile.h"

class BandeauMobileMoney;
class BoutonOccupe;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

// Collects one payment through the mobile-money gateway: the payment request, the wait for the
// customer's PIN, the polling of the transaction, and, once the payment is made, the opener's
// action (recording the sale) and the receipt screen.
//
// Page arguments: modePaiement, nomClient, telephone, montant (real), libelle, dateOperation,
// remise (text, deducted from the amount), devise, ouvrirRecu (bool), onFinalize
// (ActionPaiementMobile), lignesDetail (label and value pairs in place of the detail card's own),
// libelleMontant (its amount's label), son (the sound of a confirmed payment), titreNonEnregistre and
// texteNonEnregistre (the warning of a recording that failed, "%1" the transaction). A parking exit adds
// parking (true), ticketId, codeTicket, plaque, deviseSortie and dureeMinutes: its finisher closes the
// ticket, and the screen then goes back.
class PaiementMobileScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PaiementMobileScreen(const QVariantMap& args, QWidget* parent = nullptr);
  ~PaiementMobileScreen() override;

  static QColor couleurMode(const QString& mode);
  static double taux();

  QString phase() const { return _phase; }
  QString message() const { return _message; }
  QString transactionId() const { return _transactionId; }
  int compteARebours() const { return _compteARebours; }
  bool occupe() const { return _occupe; }
  bool modeParking() const { return _parking; }

  void _confirmerPaiement();
  void _resumeCheck();
  // "ANNULER": asks first once the payer was charged and the payment is not recorded.
  QCoro::Task<> annuler();

 Q_SIGNALS:
  void etatChange();

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  QCoro::Task<> envoyer(QString telephone, double montant, QString devise);
  void _startTransactionCheck();
  void _startCountdown();
  QCoro::Task<> sonder();
  QCoro::Task<> finaliser();
  void _calculerResteAPayer();
  void _convertirMontant(const QString& devise);
  void arreterMinuteurs();
  void majAffichage();
  void poser(const QString& phase, const QString& message, bool occupe);

  QString _modePaiement;
  QString _nomClient;
  double _montant = 0;
  QString _libelle;
  QString _devise;
  bool _ouvrirRecu = true;
  bool _parking = false;
  ActionPaiementMobile _action;
  QString _son;
  QString _titreNonEnregistre;
  QString _texteNonEnregistre;
  // What the gateway was asked to take, handed to the finisher.
  double _montantEnvoye = 0;
  QString _deviseEnvoyee;

  QString _phase = QStringLiteral("idle");
  QString _message;
  QString _transactionId;
  bool _occupe = false;
  bool _pollEnCours = false;
  bool _arrete = false;
  bool _peutReverifier = false;
  bool _paye = false;
  bool _enregistre = false;
  int _compteARebours = 60;
  Minuterie _minuteur;
  Minuterie _sondage;

  QLineEdit* _telephone;
  QLineEdit* _montantChamp;
  QComboBox* _deviseChoix;
  QLabel* _reste;
  BandeauMobileMoney* _statut;
  BoutonOccupe* _confirmer;
  QPushButton* _reverifier;
};
