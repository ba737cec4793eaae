#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QResizeEvent;
class QVBoxLayout;

// A salon page over a period, from the month's first day to today: the title bar with the branch and
// its menu (« Filtrer les données » first), a scrolling column redrawn whole, the round period button.
class PagePeriodeSalon : public QWidget {
  Q_OBJECT
 public:
  void setPeriode(const QDate& debut, const QDate& fin);
  virtual void _loadData() = 0;
  QCoro::Task<> choisirPlageDates();

 protected:
  struct Forme {
    QString nom, titre, tache;
    QString nomDefile;      // object name of the scroll area, empty for none
    bool flottant = false;  // the period button takes the floating role
  };
  PagePeriodeSalon(const Forme& forme, QWidget* parent);
  void resizeEvent(QResizeEvent* e) override;
  // Empties the column for a redraw; gives the page it lies on.
  QWidget* viderCorps();

  QFrame* _barre = nullptr;
  QMenu* _menu = nullptr;
  QDate _debut;
  QDate _fin;
  QLabel* _succursale = nullptr;
  QVBoxLayout* _corps = nullptr;
  QPushButton* _filtre = nullptr;
};
