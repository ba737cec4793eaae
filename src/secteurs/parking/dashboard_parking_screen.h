#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "core/types.h"
#include "secteurs/parking/parking_service.h"

class GraphiqueAnneau;
class QComboBox;
class GraphiqueSeries;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The car park's home: today's counts and takings, the last seven days, today's split by kind, and
// the way to every parking screen. Its figures reload whenever a screen opened from it closes.
class DashboardParkingScreen : public QWidget {
  Q_OBJECT
 public:
  // One slice of today's split: its legend and its sum.
  struct Section {
    QString libelle;
    double total = 0;
    QColor couleur;
  };

  explicit DashboardParkingScreen(QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  const Row& stats() const { return _stats; }
  QString sousTitre() const { return _sousTitre; }
  // "5 000,00 FC   •   10,00 USD", empty when there is nothing today.
  QString texteRecetteJour() const;
  // The currencies of the charts, the firm's first ("fc" and "FC" are one); the charts show one of
  // them at a time, chosen above them when there are several.
  QStringList devisesGraphiques() const;
  const QString& deviseGraphiques() const { return _devise; }
  void choisirDeviseGraphiques(const QString& devise);
  // The seven sums of one currency (the shown one when empty) from six days ago to today, with their
  // "dd/MM" labels; empty without any row.
  QList<double> _barChart(QStringList* etiquettes = nullptr, const QString& devise = {}) const;
  // Today's split of one currency (the shown one when empty) by kind.
  QList<Section> _pieChart(const QString& devise = {}) const;
  static QColor couleurSection(int i);
  static QString libelleType(const QString& type);

  QCoro::Task<> _loadAll();
  QCoro::Task<> _go(QString page);
  QMenu* ouvrirMenu();
  QCoro::Task<> _onMenu(QString cle);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _afficher();
  QWidget* _header(QWidget* parent);
  QWidget* _countsGrid(QWidget* parent);
  QWidget* _quickActions(QWidget* parent);
  QWidget* _carteGraphique(QWidget* parent, const QString& nom);

  ParkingService _service;
  bool _loading = true;
  QString _nomUtilisateur;
  QString _sousTitre;
  Row _stats;
  Rows _jours;
  Rows _repartition;
  QString _devise;
  int _demande = 0;

  QToolButton* _menu = nullptr;
  QPushButton* _flottant = nullptr;
  QStackedWidget* _pile = nullptr;
  QList<QLabel*> _valeurs;
  QWidget* _banniere = nullptr;
  QLabel* _recette = nullptr;
  QComboBox* _choixDevise = nullptr;
  QStackedWidget* _pileBarres = nullptr;
  GraphiqueSeries* _barres = nullptr;
  QStackedWidget* _pileAnneau = nullptr;
  GraphiqueAnneau* _anneau = nullptr;
  QVBoxLayout* _legende = nullptr;
};
