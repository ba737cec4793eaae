#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

#include "produits/cout_revient_service.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Anneau;

// Composes a product's cost price from labelled lines and hands the total back to the form.
// With a barcode it reads and saves the product's lines; without one it edits the pending list
// the add form owns.
class _CoutRevientSheet : public QDialog {
  Q_OBJECT
 public:
  _CoutRevientSheet(QWidget* parent, QString barcode, QString devise, double pa,
                    std::shared_ptr<QList<ChargeRevient>> charges);

  const QList<ChargeRevient>& lignes() const { return _lignes; }
  bool enChargement() const { return _chargement; }

 Q_SIGNALS:
  void totalReporte(double total);
  void charge();

 private:
  QCoro::Task<> _charger();
  QCoro::Task<> _valider();
  void _reconstruireControleurs();
  void _ajouter();
  void _retirer(int rang);
  void _majMontant(int rang, const QString& texte);
  void majTotal();
  QWidget* ligneWidget(int rang);

  QString _barcode, _devise;
  double _pa;
  std::shared_ptr<QList<ChargeRevient>> _charges;
  QList<ChargeRevient> _lignes;
  QList<QLineEdit*> _libelles;
  QList<QLineEdit*> _montants;
  bool _chargement = true;
  bool _enregistrement = false;

  QVBoxLayout* _lignesLayout;
  QWidget* _lignesZone;
  Anneau* _attente;
  QLabel* _total;
  QPushButton* _reporter;
};

// Opens the sheet at the bottom of the window; `surTotal` runs with the total when the user
// validates, never when the sheet is closed any other way.
_CoutRevientSheet* ouvrirCoutRevient(QWidget* parent, const QString& barcode, const QString& devise,
                                     double pa, std::shared_ptr<QList<ChargeRevient>> charges,
                                     std::function<void(double)> surTotal);
