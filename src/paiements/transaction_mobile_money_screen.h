#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QWidget>

#include "core/filtre_periode.h"
#include "paiements/transactions_mobile_money.h"

class BarreFiltrePeriode;
class BoutonOccupe;
class ModeleTransactions;
class QLabel;
class QStackedWidget;
class QTableView;

// The payments received through the mobile-money gateway, over a period and a search, with their
// status and a PDF of the rows shown. Opened with no argument.
class TransactionMobileMoneyScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TransactionMobileMoneyScreen(QWidget* parent = nullptr);
  ~TransactionMobileMoneyScreen() override;

  const FiltrePeriode& filtre() const { return _filtre; }
  void filtrer(const FiltrePeriode& filtre);
  bool charge() const { return !_chargement; }
  int nombreChargements() const { return _chargements; }
  // The rows that pass the search, in the list's order.
  QList<transactionsMobileMoney::Transaction> lignesAffichees() const;
  QString erreur() const { return _erreur; }
  QCoro::Task<> imprimer();

 Q_SIGNALS:
  void chargementTermine();

 private:
  QCoro::Task<> charger();
  void appliquerRecherche();
  void dessiner();

  FiltrePeriode _filtre{Periode::mois};
  bool _chargement = false;
  int _demande = 0;
  int _chargements = 0;
  QString _erreur;
  QList<transactionsMobileMoney::Transaction> _toutes;
  ModeleTransactions* _modele;
  BarreFiltrePeriode* _barre;
  QLabel* _message;
  QStackedWidget* _pile;
  QTableView* _table;
  BoutonOccupe* _pdf;
};
