#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "secteurs/hotel/hotel_service.h"

class QFrame;
class QGridLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;
namespace elementsHotel {
class PileChargement;
}

// "Tableau de bord": the day's picture of the branch — occupancy, open stays and reservations, what
// invoices and rents owe, and the day's departures, arrivals, no-shows and late rents.
class HotelTableauBordScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HotelTableauBordScreen(QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  const StatistiquesHotel& statistiques() const { return _stats; }
  const AlertesHotel& alertes() const { return _alertes; }
  int colonnes() const;

  QCoro::Task<> _load();
  // "0" when there is nothing; else each amount "#,##0", a blank and its currency, joined by " · ".
  static QString _fmtMap(const QList<QPair<QString, double>>& montants);
  // The rate's colour: red from 80, orange from 50, else green; on the unrounded rate.
  static QColor couleurTaux(double taux);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _afficher();
  QFrame* _kpi(const QString& signe, const QString& libelle, const QString& valeur, const char* nom);
  QWidget* _section(const QString& signe, const QString& titre, int compte, const char* nom);
  QFrame* _tile(const QString& titre, const QString& sousTitre);
  void _placerCartes();

  HotelService _service;
  StatistiquesHotel _stats;
  AlertesHotel _alertes;
  bool _loading = true;
  int _demande = 0;

  elementsHotel::PileChargement* _pile;
  QLabel* _taux;
  QProgressBar* _barre;
  QLabel* _chambres;
  QGridLayout* _grille;
  QList<QFrame*> _cartes;
  QVBoxLayout* _sections;
};
