#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QWidget>

#include "proforma/bon_commandes.h"
#include "proforma/modele_entrees.h"

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

// The shown entries of the purchase-order history.
class ModeleHistoriqueBons : public ModeleEntrees<EntreeHistoriqueBon> {
  Q_OBJECT
 public:
  using ModeleEntrees::ModeleEntrees;
  void definir(QList<EntreeHistoriqueBon> entrees) { remplacerEntrees(std::move(entrees)); }
  QVariant data(const QModelIndex& index, int role) const override;
};

// The validated purchase orders of the signed-in firm and branch: search, delete an order,
// open its duplicate.
class HistoriqueBonScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HistoriqueBonScreen(QWidget* parent = nullptr);
  ~HistoriqueBonScreen() override;

  const QList<EntreeHistoriqueBon>& entrees() const { return _entrees; }
  const QList<EntreeHistoriqueBon>& entreesAffichees() const { return _affichees; }
  QListView* liste() const { return _liste; }
  // Where a card's two icons are, in the list's viewport.
  QRect zoneSupprimer(int rang) const;
  QRect zoneImprimer(int rang) const;

  QCoro::Task<> _loadBons();
  void filtrerBons();
  QCoro::Task<> _deleteBon(QString num);
  void ouvrirImpression(const QString& num, const QString& fournisseur);

 Q_SIGNALS:
  void charge();  // a load has ended

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void afficher(QList<EntreeHistoriqueBon> liste);

  QList<EntreeHistoriqueBon> _entrees;
  QList<EntreeHistoriqueBon> _affichees;
  ModeleHistoriqueBons _modele;
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QListView* _liste = nullptr;
};
