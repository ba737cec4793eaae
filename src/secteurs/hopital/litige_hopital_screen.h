#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/comptage_ventes.h"
#include "core/types.h"
#include "ui/declarations_widgets.h"

class ModeleLignes;

// The balances patients still owe after their discharge: searched, collected into a paid sale
// line handed to the receipt screen, their voucher printed again, shown in full, deleted by an Admin.
class LitigeHopitalScreen : public QWidget {
  Q_OBJECT
 public:
  explicit LitigeHopitalScreen(QWidget* parent = nullptr);

  const Rows& litiges() const { return _tous; }
  const Rows& affiches() const;
  double total() const { return _total; }
  QListView* liste() const { return _liste; }
  // Where a card's menu button lies in the list's viewport.
  QRect rectMenu(int rang) const;

  void _initDatabase();
  void _fetchLitiges();
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  void _filterLitiges();
  QMenu* menuLigne(int rang);
  QDialog* _openPayer(const Row& litige);
  QCoro::Task<> _openBonsdeSortie(QString idpatient, QString iuHospital, QString iu);
  QDialog* demanderConfirmationSuppression(qint64 id);
  QDialog* _showDetailDialog(const Row& litige);
  void jouerSonClic();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  friend class DelegueLitiges;
  void afficherTotal();

  Rows _tous;
  double _total = 0;
  QString _devise, _role;
  QLineEdit* _recherche = nullptr;
  QLabel* _totalL = nullptr;
  QListView* _liste = nullptr;
  QLabel* _vide = nullptr;
  QStackedWidget* _pile = nullptr;
  ModeleLignes* _modele = nullptr;
};
