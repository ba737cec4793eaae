/*
 * Declares the screen that shows a car park's places and lets them be created, edited, deleted or
 * given another status. The work that can wait is in coroutine tasks, while plain methods build
 * the tiles, dialogs and statistics from the rows held in _places.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/parking/ecran_parking.h"

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// "Emplacements": the car park's places as tiles coloured by status, their status set by hand, and
// places created, edited and deleted.
class ParkingPlacesScreen : public EcranParking {
  Q_OBJECT
 public:
  static const QStringList& statuts();
  static QString libelleStatut(const QString& statut);
  static QColor couleurStatut(const QString& statut);
  // Width / 150, between 2 and 8.
  static int colonnes(int largeur);

  explicit ParkingPlacesScreen(QWidget* parent = nullptr);

  const Rows& places() const { return _places; }
  int _count(const QString& statut) const;

  QCoro::Task<> _load();
  QCoro::Task<> _openForm(std::optional<Row> place = std::nullopt);
  // The row is taken by value here and in the tasks below: a reference could dangle once the
  // coroutine has been suspended.
  QCoro::Task<> _tileActions(Row place);
  QCoro::Task<> _changerStatut(Row place, QString statut);
  QCoro::Task<> demanderConfirmationSuppression(Row place);

 private:
  QCoro::Task<> recharger() override { return _load(); }
  void _afficher() override;
  void _statsBar();
  QWidget* _placeTile(const Row& place);
  QDialog* _formulaire(std::optional<Row> place);
  QDialog* _feuilleActions(const Row& place, QString* choix);
  // feuille is a QPointer because the sheet may be closed and destroyed while the save is waiting;
  // an absent id means a new place.
  QCoro::Task<> _enregistrer(QPointer<QWidget> feuille, std::optional<qint64> id, Row row);

  Rows _places;
  int _colonnes = 0;

  QStackedWidget* _pile = nullptr;
  QHBoxLayout* _puces = nullptr;
  QLabel* _vide = nullptr;
  QScrollArea* _defile = nullptr;
  QGridLayout* _grille = nullptr;
};
