#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/parking/ecran_parking.h"

class QDialog;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

// "Abonnés": the car park's subscribers with their validity, created with the cash-in of a paid
// subscription and its receipt, edited and deleted.
class ParkingAbonnesScreen : public EcranParking {
  Q_OBJECT
 public:
  static constexpr int kLargeurTableau = 820;

  explicit ParkingAbonnesScreen(QWidget* parent = nullptr);

  const Rows& abonnes() const { return _abonnes; }
  const Rows& tarifs() const { return _tarifs; }
  Rows _tarifsAbonnement() const;
  // The same day of the next month; a day that month lacks runs on into the following one.
  static QDate finParDefaut(const QDate& aujourdhui);

  QCoro::Task<> _load();
  QCoro::Task<> _openForm(std::optional<Row> abonne = std::nullopt);
  QCoro::Task<> demanderConfirmationSuppression(Row abonne);

 private:
  QCoro::Task<> recharger() override { return _load(); }
  void _afficher() override;
  void _table();
  QWidget* _card(const Row& abonne);
  QWidget* _validiteChip(const Row& abonne, QWidget* parent);
  QWidget* _actions(const Row& abonne, QWidget* parent);
  QDialog* _formulaire(std::optional<Row> abonne);
  QCoro::Task<> _enregistrer(QPointer<QDialog> feuille, std::optional<qint64> id, Row row);
  QCoro::Task<> _recu(QString nom, QString plaque, QString devise, double montant);

  Rows _abonnes;
  Rows _tarifs;

  QStackedWidget* _pile = nullptr;
  QTableWidget* _tableau = nullptr;
  QVBoxLayout* _cartes = nullptr;
};
