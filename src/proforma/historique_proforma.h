#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "proforma/historique_proforma_service.h"
#include "proforma/modele_entrees.h"

class QLineEdit;
class QListView;
class QStackedWidget;

// The shown entries of the pro-forma history.
class ModeleHistoriqueProforma : public ModeleEntrees<EntreeHistoriqueProforma> {
 public:
  using ModeleEntrees::ModeleEntrees;
  void remplacer(QList<EntreeHistoriqueProforma> entrees) { remplacerEntrees(std::move(entrees)); }
  QVariant data(const QModelIndex& index, int role) const override;
};

// The validated pro-formas of the firm and branch, one card per number and date, with a search
// field; a card deletes its pro-forma at once or opens its duplicate.
class HistoriqueProformaScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HistoriqueProformaScreen(QWidget* parent = nullptr);
  ~HistoriqueProformaScreen() override;

  const QList<EntreeHistoriqueProforma>& entrees() const { return _entrees; }
  const QList<EntreeHistoriqueProforma>& affichees() const { return _affichees; }
  int chargementsTermines() const { return _chargements; }
  int envoisTermines() const { return _envois; }
  QListView* liste() const { return _liste; }

  QCoro::Task<> _loadBons();
  void filtrerBons();
  QCoro::Task<> _deleteBon(QString facture);
  QCoro::Task<> envoiProformas();
  void ouvrirImpression(const EntreeHistoriqueProforma& entree);

  // Where a card's two icons are, for a card drawn in `cellule`.
  static QRect zoneSuppression(const QRect& cellule);
  static QRect zoneImpression(const QRect& cellule);

 Q_SIGNALS:
  void etatChange();

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  QCoro::Task<> ouvrir();
  void _getOperationDetails();
  void montrer(QList<EntreeHistoriqueProforma> entrees);

  bool _enLigne = false;
  int _requete = 0;
  int _chargements = 0;
  int _envois = 0;
  QList<EntreeHistoriqueProforma> _entrees;
  QList<EntreeHistoriqueProforma> _affichees;
  ModeleHistoriqueProforma _modele;
  QLineEdit* _recherche = nullptr;
  QListView* _liste = nullptr;
  QStackedWidget* _pile = nullptr;
};
