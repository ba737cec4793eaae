#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/parking/parking_service.h"

class QDialog;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

// "Abonnés": the car park's subscribers with their validity, created with the cash-in of a paid
// subscription and its receipt, edited and deleted.
class ParkingAbonnesScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeurTableau = 820;

  explicit ParkingAbonnesScreen(QWidget* parent = nullptr);

  const Rows& abonnes() const { return _abonnes; }
  const Rows& tarifs() const { return _tarifs; }
  const QString& idSuc() const { return _idSuc; }
  bool enChargement() const { return _loading; }
  Rows _tarifsAbonnement() const;
  // The same day of the next month; a day that month lacks runs on into the following one.
  static QDate finParDefaut(const QDate& aujourdhui);

  QCoro::Task<> _load();
  QCoro::Task<> _openForm(std::optional<Row> abonne = std::nullopt);
  QCoro::Task<> _confirmDelete(Row abonne);
  QCoro::Task<> _chooseSuccursale();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _afficher();
  void _table();
  QWidget* _card(const Row& abonne);
  QWidget* _validiteChip(const Row& abonne, QWidget* parent);
  QWidget* _actions(const Row& abonne, QWidget* parent);
  QDialog* _formulaire(std::optional<Row> abonne);
  QCoro::Task<> _enregistrer(QPointer<QDialog> feuille, std::optional<qint64> id, Row row);
  QCoro::Task<> _recu(QString nom, QString plaque, QString devise, double montant);

  ParkingService _service;
  bool _loading = true;
  Rows _abonnes;
  Rows _tarifs;
  QString _idSuc;
  QString _nomSuc;
  int _demande = 0;

  QToolButton* _ligneSuc = nullptr;
  QStackedWidget* _pile = nullptr;
  QTableWidget* _tableau = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QWidget* _ajouter = nullptr;
};
