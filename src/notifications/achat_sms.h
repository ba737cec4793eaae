#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>

class Anneau;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class SuiviPaiementSms;

// The options named at the end of `showSmsPurchaseSheet`.
struct OptionsAchatSms {
  bool amountEditable = true;
  QString idmSms;        // firm whose credit is bought (school purchase)
  double minAmount = 0;  // 0: no minimum; ignored for a fixed amount
  QString telParent;     // parent telephone whose credit is bought (parents' portal)
};

// The SMS credit purchase sheet: an amount in US dollars, the mobile-money number that pays, the SMS
// it buys, then the payment followed on the gateway for 90 s.
class AchatSmsSheet : public QDialog {
  Q_OBJECT
 public:
  AchatSmsSheet(QWidget* contexte, std::function<void()> onSuccess, const QString& payerNumber, double amount,
                double unitPrice, OptionsAchatSms options = {});
  ~AchatSmsSheet() override;

  void payer();
  void fermer();

  // SMS bought by the typed amount at the unit price, rounded down; 0 for no number.
  int estimation() const;
  double prixUnitaire() const { return _prix; }
  QString status() const { return _status; }
  QColor couleurStatus() const { return _couleur; }
  bool occupe() const { return _occupe; }
  bool termine() const { return _termine; }
  SuiviPaiementSms* suivi() const { return _suivi; }

  static const QColor kBleu, kBleuGris, kOrange, kRouge, kVert;

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void suivre();
  void setStatus(const QString& texte, const QColor& couleur);
  void redessiner();
  void placer();
  std::optional<double> montant() const;

  std::function<void()> _onSuccess;
  double _prix;
  OptionsAchatSms _options;
  QLineEdit* _montant;
  QLabel* _panier;
  QLabel* _libelleMontant;
  QLabel* _estimation;
  QLineEdit* _payeur;
  QWidget* _ligneStatus;
  Anneau* _anneau;
  QLabel* _texteStatus;
  QPushButton* _bouton = nullptr;
  QToolButton* _fermer;
  SuiviPaiementSms* _suivi = nullptr;
  QString _status;
  QColor _couleur;
  bool _occupe = false;
  bool _termine = false;
};

// Opens the sheet over the screen and completes when it is closed. `onSuccess` is called once, when
// the payment is confirmed.
QCoro::Task<> showSmsPurchaseSheet(QWidget* context, std::function<void()> onSuccess, QString payerNumber,
                                   double amount, double unitPrice, OptionsAchatSms options = {});
