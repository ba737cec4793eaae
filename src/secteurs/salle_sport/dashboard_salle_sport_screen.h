#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

#include "secteurs/salle_sport/salle_donnees.h"
#include "secteurs/salle_sport/tableau_salle.h"
#include "ui/declarations_widgets.h"

// The gym's home: for the chosen branch and period, the counts, quick actions, peak hours, the most
// regular and the dormant members and the takings per currency; its menu opens the gym's screens
// and the firm's common ones.
class DashboardSalleSportScreen : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardSalleSportScreen(QWidget* parent = nullptr);

  bool chargement() const { return _loading; }
  const ChiffresSalle& chiffres() const { return _chiffres; }
  QString idSucChoisi() const { return _idSuc; }
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  bool admin() const { return _c.admin(); }
  void setPeriode(const QDate& debut, const QDate& fin);
  void setSuccursale(const QString& id, const QString& nom);

  QCoro::Task<> _loadAll();
  QCoro::Task<> _pickDate(bool debut);
  QCoro::Task<> _pickSuccursale();
  // Opens a page by name and reloads the figures once it closes.
  QCoro::Task<> _go(QString page, QVariantMap args = {});
  QCoro::Task<> _onMenu(QString cle);
  QMenu* ouvrirMenu();
  void relancer(const Row& dormant);

 Q_SIGNALS:
  void charge();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void dessiner();
  void disposer();

  ContexteSalle _c;
  QString _idSuc, _nomSuc;
  QDate _debut, _fin;
  bool _loading = false;
  quint64 _demande = 0;
  ChiffresSalle _chiffres;
  QLabel* _titre = nullptr;
  QPushButton* _du = nullptr;
  QPushButton* _au = nullptr;
  QGridLayout* _grille = nullptr;
  QList<QWidget*> _cartes;
  QList<QLabel*> _valeurs;
  QGridLayout* _sections = nullptr;
  QList<QWidget*> _cadresSections;
  QList<QVBoxLayout*> _corpsSections;
  QLabel* _badgeDormants = nullptr;
  QWidget* _attente = nullptr;
  QToolButton* _menu = nullptr;
  QPushButton* _flottant = nullptr;
  QWidget* _colonne = nullptr;
};
