#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"
#include "secteurs/salle_sport/salle_donnees.h"

class FeuilleSalle;
class GraphiqueSeries;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The level tests of coached members: without a member, the branch's coached members; with one, the
// evolution of its mark, its tests newest first and a new test.
class TestsNiveauSalleScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TestsNiveauSalleScreen(Row abonne = {}, QWidget* parent = nullptr);
  // Page argument: "abonne" (a member row), absent for the list.
  static QWidget* depuisArguments(const QVariantMap& args);

  bool detail() const { return !_abonne.isEmpty(); }
  bool chargement() const { return _loading; }
  const Rows& abonnes() const { return _abonnes; }
  const Rows& tests() const { return _tests; }
  const Rows& coachs() const { return _coachs; }
  // "▲ +1.5 depuis le 1er test", "▼ -2.0 depuis le 1er test"; empty under two tests.
  static QString progression(const Rows& tests);
  // The chart's label of a test date: from the 6th character of a full date, else the whole text.
  static QString etiquetteDate(const QString& date);

  QCoro::Task<> _init();
  QCoro::Task<> _loadCoachs();
  QCoro::Task<> _loadCoachsList();
  QCoro::Task<> _loadTests();
  FeuilleSalle* _addTest();
  QCoro::Task<> _saveTest(QString coach, QString date, QString iuCoach, QString observation, double moyenne);

 Q_SIGNALS:
  void charge();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void dessiner();

  ContexteSalle _c;
  Row _abonne;
  bool _loading = false;
  Rows _abonnes, _tests, _coachs;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _contenu = nullptr;
  QPushButton* _nouveau = nullptr;
};
