#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/filtre_periode.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The filter bar above a history: the period chips, the search box and the summary line. It keeps
// no filter of its own: the owner shows it with its current one and gets every change as a new one.
class BarreFiltrePeriode : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeurLigne = 700;  // from this width, chips and search share one row
  using SurChangement = std::function<void(const FiltrePeriode&)>;

  BarreFiltrePeriode(QString indication, SurChangement surChangement, QWidget* parent = nullptr);

  void afficher(const FiltrePeriode& filtre, std::optional<int> nombreLignes = {});
  QCoro::Task<> choisirIntervalle();

  // Tests: the range picker's answer in place of the dialog (nothing = dismissed).
  using Choix = std::function<std::optional<std::pair<QDate, QDate>>(std::pair<QDate, QDate> initiale)>;
  static void setChoixIntervalle(Choix choix);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void disposer();

  SurChangement _surChangement;
  FiltrePeriode _filtre;
  QBoxLayout* _ligne;
  QScrollArea* _bande;
  QLineEdit* _recherche;
  QLabel* _resume;
  QList<QPushButton*> _puces;
};
