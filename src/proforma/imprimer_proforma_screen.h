#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

class BoutonOccupe;
class QPushButton;

// The document screen of a validated pro-forma: prints it at once on the document printer, sends
// the device's unsent pro-forma lines, then prints again, shares the PDF with the client or goes
// back to the basket.
class ImprimerProformaScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ImprimerProformaScreen(QWidget* parent = nullptr);
  ~ImprimerProformaScreen() override;

  bool occupe() const { return _occupe; }
  bool partageEnCours() const { return _partage; }
  int impressionsTerminees() const { return _impressions; }
  int envoisTermines() const { return _envois; }

  QCoro::Task<> _openPrintDialog();
  QCoro::Task<> partagerLePdf();
  QCoro::Task<> envoiProformas();
  // The document's bytes on an A4 page, as shared.
  static QCoro::Task<QByteArray> _generatePdf();
  static QString _savePdfToFile(const QByteArray& pdf);

 Q_SIGNALS:
  void etatChange();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _getOperationDetails();
  void actualiser();

  bool _enLigne = false;
  bool _occupe = false;
  bool _partage = false;
  int _impressions = 0;
  int _envois = 0;
  BoutonOccupe* _imprimer = nullptr;
  BoutonOccupe* _envoyer = nullptr;
  QPushButton* _retour = nullptr;
  QWidget* _voile = nullptr;
};
