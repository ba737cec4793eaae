#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <functional>

class QWidget;

// Started, not awaited, by every sector home when it opens: the background work that must run
// while a user works in a home. Cheap to repeat: each step guards itself against repetition.
class DashboardEntryHook {
 public:
  static QCoro::Task<> run(QPointer<QWidget> ecran);

  static QCoro::Task<> _positionDesPostes(QPointer<QWidget> ecran);
  static QCoro::Task<> _proposerEcartsStock(QPointer<QWidget> ecran);

  // Tests replace the steps by recorders; an empty member keeps the real step.
  struct Etapes {
    std::function<void()> synchro;
    std::function<void()> options;
    std::function<void(QPointer<QWidget>)> positions;
    std::function<void()> antivol;
    std::function<void(QPointer<QWidget>)> email;
    std::function<void(QPointer<QWidget>)> ecarts;
  };
  static void setEtapes(Etapes etapes);
  // Tests: the stock-gap offer not made yet in this run.
  static void oublierOffreEcarts();
};
