#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

#include "rapports/profit_service.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QScrollArea;
class CarteResumeBenefices;

// The profit report: gross profit per day and currency over a period and branch, the charges of
// that period and the net profit, with its A4 PDF.
class ProfitChart : public QWidget {
  Q_OBJECT
 public:
  explicit ProfitChart(QWidget* parent = nullptr);
  ~ProfitChart() override;

  QCoro::Task<> _loadSalesData();
  QCoro::Task<> _chooseSuccursale();
  void revenirAuMoisCourant();
  QCoro::Task<> _pickDate(bool isStart);
  // The bound rule of a picked date, then a reload.
  void _appliquerDate(bool isStart, QDate date);
  QCoro::Task<> _openProfitReport();

  // Tests: the date picker's answer instead of the calendar dialog.
  using ChoixDate = std::function<QCoro::Task<std::optional<QDate>>(QWidget*, QDate courante)>;
  static void setChoixDate(ChoixDate choix);

  QDate debut() const { return _startDate; }
  QDate fin() const { return _endDate; }
  QString idSuc() const { return _idSuc; }
  QString libelleSuc() const { return _libelleSuc; }
  bool enChargement() const { return _isLoading; }
  const ChiffresBenefices& chiffres() const { return _chiffres; }

 private:
  QCoro::Task<> _init();
  void _construire();
  void _redessiner();
  void _majJours();
  FiltreBenefices filtre() const;

  QDate _startDate;
  QDate _endDate;
  QString _idSuc;
  QString _libelleSuc;
  QString _idm;
  QString _devise = QStringLiteral("USD");
  QString _internetOnly = QStringLiteral("non");
  bool _isLoading = false;
  ChiffresBenefices _chiffres;
  // The period and branch of the figures shown: the PDF states these, not the fields.
  QDate _debutCharge;
  QDate _finCharge;
  QString _idSucCharge;
  QString _libelleSucCharge;
  QMap<QString, QString> _nomsSuccursales;
  int _demande = 0;

  QLabel* _sousTitre = nullptr;
  QPushButton* _du = nullptr;
  QPushButton* _au = nullptr;
  CarteResumeBenefices* _resume = nullptr;
  QProgressBar* _progression = nullptr;
  QWidget* _vide = nullptr;
  QScrollArea* _defilement = nullptr;
  QVBoxLayout* _jours = nullptr;
};
