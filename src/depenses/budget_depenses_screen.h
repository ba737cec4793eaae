#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

#include "depenses/budget_depenses.h"
#include "ui/declarations_widgets.h"

// "Budget des dépenses": the spending per category and currency over a period (the current year at
// opening), with a total per currency, and the same table as an A4 PDF.
class BudgetDepensesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit BudgetDepensesScreen(QWidget* parent = nullptr);

  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  bool chargement() const { return _loading; }
  const budgetDepenses::Budget& budget() const { return _budget; }
  QTableWidget* table() const { return _table; }
  QLabel* texteVide() const { return _vide; }
  QLabel* erreur() const { return _erreur; }
  QToolButton* boutonPdf() const { return _pdf; }

  // A picked bound: the figures load again.
  void choisirDebut(QDate jour);
  void choisirFin(QDate jour);
  QCoro::Task<> _load();
  // Builds the document and offers it; completes when the offer is done, with the written file.
  QCoro::Task<QString> _genererPdf();

 Q_SIGNALS:
  void charge();

 protected:
  void changeEvent(QEvent* e) override;

 private:
  QCoro::Task<> _init();
  QWidget* _barreDates();
  QPushButton* _dateChip(const QString& nom);
  QCoro::Task<> _pickDate(bool debut);
  void _tableau();
  void afficher();
  QCoro::Task<QString> _showPdfOptions(QByteArray pdf);

  QDate _debut, _fin;
  QString _idm, _idSuc, _internetOnly = QStringLiteral("non"), _entreprise, _nomSuccursale;
  bool _loading = true;
  bool _echec = false;
  quint64 _numero = 0;
  budgetDepenses::Budget _budget;
  QPushButton* _chipDebut = nullptr;
  QPushButton* _chipFin = nullptr;
  QToolButton* _pdf = nullptr;
  QProgressBar* _progression = nullptr;
  QLabel* _erreur = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _vide = nullptr;
  QTableWidget* _table = nullptr;
};
