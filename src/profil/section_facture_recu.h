#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "profil/jetons_reglage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
struct ReglagesProfil;

// The owner's section "Facture et reçu": what the invoices and receipts show. Most rows are this
// device's; the working currency, the franc conversion and the QR code are firm-wide.
class SectionFactureRecu : public QWidget {
  Q_OBJECT
 public:
  static const QStringList& devises();  // FC, USD, EURO, FCFA

  SectionFactureRecu(ReglagesProfil& reglages, QWidget* parent = nullptr);

  // The currency dialog's choice; ends after the save and its notice.
  QCoro::Task<> choisirDeviseDefaut(QString code);

 Q_SIGNALS:
  void enregistre(const QString& cle);  // a firm-wide save has ended (tests)

 private:
  void basculerSimple(const QString& cle, bool on);
  QCoro::Task<> basculerConvertirEnFc(bool on);
  QCoro::Task<> basculerQrCode(bool on);
  void sauverTexte(QLineEdit* champ, const QString& cle, int max, const QString& succes);

  ReglagesProfil& _r;
  JetonsReglage _jetons;
  QComboBox* _devise = nullptr;
  QCheckBox* _convertir = nullptr;
  QCheckBox* _qr = nullptr;
  QWidget* _cartePerso = nullptr;
};
