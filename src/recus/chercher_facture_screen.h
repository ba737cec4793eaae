#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>

#include "recus/chercher_facture_service.h"

class QLabel;
class QPushButton;
class Anneau;

// Finds a past invoice from the QR code of its receipt and offers to reprint it.
class ChercherFactureScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ChercherFactureScreen(QWidget* parent = nullptr);

  bool occupe() const { return _occupe; }
  QCoro::Task<> ouvrirScanner();
  QCoro::Task<> rechercherFacture(QString scan);

 private:
  void chargerPrefs();
  void montrerResultat(const FactureTrouvee& f);
  void montrerMessageErreur(const QString& message);
  void majEtat();

  bool _occupe = false;
  QString _dernierScan;
  QString _internetOnly = QStringLiteral("non");
  QString _idm;

  QLabel* _scan;
  QPushButton* _scanner;
  Anneau* _anneau;
};
