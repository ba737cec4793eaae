#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

#include "secteurs/parking/parking_service.h"

class Anneau;
class QFrame;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// "Rapport de caisse — Parking": the period's cash-ins and expenses per currency, as a PDF offered
// through the document sheet.
class ParkingRapportCaisseScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ParkingRapportCaisseScreen(QWidget* parent = nullptr);

  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  const QString& idSuc() const { return _idSuc; }
  const QString& nomSuc() const { return _nomSuc; }
  bool occupe() const { return _busy; }

  QCoro::Task<> _init();
  QCoro::Task<> _pickDate(bool debut);
  QCoro::Task<> _chooseSuccursale();
  QCoro::Task<> _generer();
  // The chosen day for one end; the other end follows when they would cross.
  void choisirDate(bool debut, const QDate& date);

 private:
  void _montrer();
  void _occuper(bool oui);

  ParkingService _service;
  QDate _debut;
  QDate _fin;
  QString _idSuc;
  QString _nomSuc;
  bool _admin = false;
  bool _ready = false;
  bool _busy = false;

  QStackedWidget* _pile = nullptr;
  QLineEdit* _champDebut = nullptr;
  QLineEdit* _champFin = nullptr;
  QFrame* _carteSuc = nullptr;
  QPushButton* _boutonSuc = nullptr;
  QPushButton* _generer_ = nullptr;
  Anneau* _anneau = nullptr;
};
