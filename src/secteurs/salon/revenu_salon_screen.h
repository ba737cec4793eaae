#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

#include "secteurs/salon/situation_salon.h"

class QLabel;
class QPushButton;
class QHideEvent;
class QResizeEvent;
class QShowEvent;
class QVBoxLayout;

// The branch's receipts, shares, expenses and hairdressers' global situation over a period.
class RevenuSalonScreen : public QWidget {
  Q_OBJECT
 public:
  explicit RevenuSalonScreen(QWidget* parent = nullptr);

  const situationSalon::Revenus& revenus() const { return _revenus; }
  std::pair<QDate, QDate> periode() const { return {_debut, _fin}; }
  void setPeriode(const QDate& debut, const QDate& fin);
  void _loadData();
  QCoro::Task<> _selectDateRange();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void dessiner();
  QWidget* _buildCardList(const situationSalon::ParDevise& m);
  QWidget* _buildStatRow(const QString& libelle, const situationSalon::ParDevise& m, const char* role);

  QDate _debut;
  QDate _fin;
  situationSalon::Revenus _revenus;
  QLabel* _succursale = nullptr;
  QPushButton* _filtre = nullptr;
  bool _recouvert = false;
  QVBoxLayout* _corps = nullptr;
};
