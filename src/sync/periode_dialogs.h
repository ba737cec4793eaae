#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QVariantMap>
#include <optional>

class QPushButton;

// Opens the dialog without blocking and completes when it closes, with its result code (Rejected
// too when it goes with its window).
QCoro::Task<int> attendreDialogueSync(QDialog* dialogue);

// A date picker titled `titre` over `parent`, its choice limited to [min, max]; nothing when dismissed.
QCoro::Task<std::optional<QDate>> choisirDateSync(QWidget* parent, QString titre, QDate initiale, QDate min,
                                                  QDate max);

// The export period: a start (the first day of the month at first) and an end (the moment of
// opening at first). A start chosen after the end takes the end with it.
class ExportDateRangePicker : public QDialog {
  Q_OBJECT
 public:
  explicit ExportDateRangePicker(QWidget* parent = nullptr);
  // {start, end} as QDateTime, or nothing when cancelled.
  static QCoro::Task<std::optional<QVariantMap>> demander(QWidget* parent);
  QDateTime debut() const { return _debut; }
  QDateTime fin() const { return _fin; }
  QVariantMap reponse() const;

 private:
  QCoro::Task<> choisirDebut();
  QCoro::Task<> choisirFin();
  void afficher();
  QDateTime _debut;
  QDateTime _fin;
  QPushButton* _boutonDebut;
  QPushButton* _boutonFin;
};

// The import period "Sélectionner la période": the current month at first.
class ImportDateRangePicker : public QDialog {
  Q_OBJECT
 public:
  explicit ImportDateRangePicker(QWidget* parent = nullptr);
  // {start, end} as QDateTime at midnight, or nothing when cancelled.
  static QCoro::Task<std::optional<QVariantMap>> demander(QWidget* parent);
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  QVariantMap reponse() const;

 private:
  QCoro::Task<> choisirDebut();
  QCoro::Task<> choisirFin();
  void afficher();
  QDate _debut;
  QDate _fin;
  QPushButton* _boutonDebut;
  QPushButton* _boutonFin;
};
