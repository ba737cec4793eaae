/*
 * Declares a screen that keeps its rows in _tarifs and draws them in either of two views built
 * once by the constructor. Loading and redrawing go through the overrides of EcranParking, while
 * creation and editing share one form.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/parking/ecran_parking.h"

class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

// "Grille tarifaire": the car park's tariffs of one branch or of all, created, edited and deleted.
class ParkingTarifsScreen : public EcranParking {
  Q_OBJECT
 public:
  // Width in pixels from which the table replaces the cards: 820 gives the table, 819 the cards.
  static constexpr int kLargeurTableau = 820;

  explicit ParkingTarifsScreen(QWidget* parent = nullptr);

  const Rows& tarifs() const { return _tarifs; }
  // "Horaire", "Forfait / jour", "Abonnement"; any other mode reads "Horaire".
  static QString libelleMode(const QString& mode);

  QCoro::Task<> _load();
  QCoro::Task<> _openForm(std::optional<Row> tarif = std::nullopt);
  QCoro::Task<> demanderConfirmationSuppression(Row tarif);

 private:
  QCoro::Task<> recharger() override { return _load(); }
  void _afficher() override;
  void _buildTable();
  QDialog* _formulaire(std::optional<Row> tarif);
  QWidget* _tarifCard(const Row& tarif);
  QCoro::Task<> _enregistrer(QPointer<QWidget> feuille, std::optional<qint64> id, Row row);

  // Filled through _load; the views are rebuilt from it, and an empty list shows _vide instead.
  Rows _tarifs;

  QStackedWidget* _pile = nullptr;
  QLabel* _vide = nullptr;
  QScrollArea* _defileTableau = nullptr;
  QTableWidget* _tableau = nullptr;
  QScrollArea* _defileCartes = nullptr;
  QVBoxLayout* _cartes = nullptr;
};
