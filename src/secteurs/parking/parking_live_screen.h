#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/parking/ecran_parking.h"

class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

// "Parking en direct": the desk of the car park. The vehicles inside, entries with their ticket,
// exits paid at the desk or by mobile money, scanned tickets and the lost-ticket penalty.
class ParkingLiveScreen : public EcranParking {
  Q_OBJECT
 public:
  static constexpr int kLargeurTableau = 820;
  static const QStringList& modesMobileMoney();

  explicit ParkingLiveScreen(QWidget* parent = nullptr);

  const Rows& tickets() const { return _tickets; }
  const Rows& tarifs() const { return _tarifs; }
  const QStringList& comptes() const { return _comptes; }

  Rows _filtered() const;
  // The tariffs offered at the entry of that vehicle type (all types when empty); a tariff that
  // names no type serves every vehicle.
  Rows _tarifsPourEntree(const QString& vehicule = {}) const;
  double _penaliteDefaut() const;
  // "7 min", "2h 05".
  static QString _fmtDuree(int minutes);

  QCoro::Task<> _loadAll();
  QCoro::Task<> _nouvelleEntree();
  QCoro::Task<> _sortie(Row ticket);
  QCoro::Task<> _scannerSortie();
  QCoro::Task<> _ticketPerdu();
  QMenu* ouvrirMenu();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  QCoro::Task<> recharger() override { return _loadAll(); }
  void _afficher() override;
  void _table(const Rows& lignes);
  QWidget* _card(const Row& ticket);
  QString _elapsed(const Row& ticket) const;
  QDialog* _feuilleEntree();
  QCoro::Task<> _enregistrerEntree(QPointer<QDialog> feuille);
  QCoro::Task<> _imprimerTicket(Row ticket);
  // `maintenant`: the instant the dialog priced the stay at, the one the exit and its receipt keep.
  QCoro::Task<> _validerSortie(QPointer<QDialog> dialogue, Row ticket, int minutes, QString maintenant,
                               QString devise, bool abonne, bool forfaitPaye);
  QDialog* _dialogueSortie(const Row& ticket, int minutes, const QString& maintenant, double montant,
                           const QString& devise, bool abonne, bool forfaitPaye);
  QDialog* _dialoguePenalite();
  QCoro::Task<> _encaisserPenalite(QPointer<QDialog> dialogue);

  Rows _tickets;
  Rows _tarifs;
  QStringList _comptes{QStringLiteral("Cash")};
  QString _recherche;
  Rows _lignesTableau;
  int _mode = -1;  // the page of the list last drawn; -1: not drawn

  QToolButton* _menu = nullptr;
  QLineEdit* _champRecherche = nullptr;
  QLabel* _compte = nullptr;
  QStackedWidget* _pile = nullptr;
  QTableWidget* _tableau = nullptr;
  QScrollArea* _defileCartes = nullptr;
  QVBoxLayout* _cartes = nullptr;
};
