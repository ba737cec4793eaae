#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

#include "secteurs/transport/journal_courses_service.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The trip log: the trips of a period with their receipts, expenses and remainder per currency,
// the period's totals and the PDF report. It only reads.
class JournalCourseScreen : public QWidget {
  Q_OBJECT
 public:
  explicit JournalCourseScreen(QWidget* parent = nullptr);

  const QString& cle() const { return _cle; }
  std::pair<QDate, QDate> periode() const { return {_debut, _fin}; }
  // The trips held and the period they were loaded for.
  const QList<CourseJournal>& courses() const { return _courses; }
  std::pair<QDate, QDate> periodeChargee() const { return {_debutCharge, _finCharge}; }
  bool chargement() const { return _chargement; }
  const std::optional<QString>& erreur() const { return _erreur; }

  void _appliquerPeriode(const QString& cle);
  QCoro::Task<> _charger();
  // A chip's tap; `intervalle` stands for the range picker's answer in tests.
  QCoro::Task<> _choisir(QString cle, std::optional<std::pair<QDate, QDate>> intervalle = std::nullopt);
  QCoro::Task<> _exporterPdf();
  // The caption under the chips.
  QString legende() const;

 private:
  void afficher();
  QWidget* _carteCourse(const CourseJournal& c);
  QWidget* _piedTotaux();

  QString _idm, _idSuc, _entreprise;
  bool _enLigne = false;
  QString _cle = QStringLiteral("jour");
  QDate _debut, _fin, _debutCharge, _finCharge;
  bool _chargement = true;
  std::optional<QString> _erreur;
  QList<CourseJournal> _courses;
  int _generation = 0;

  QList<QPushButton*> _puces;
  QLabel* _legende = nullptr;
  QToolButton* _boutonPdf = nullptr;
  QVBoxLayout* _zone = nullptr;
};
