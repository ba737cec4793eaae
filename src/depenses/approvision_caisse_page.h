#pragma once

#include <qcoro/qcorotask.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include "core/types.h"
#include "depenses/approvision_caisse.h"
#include "depenses/approvision_caisse_sheet.h"

class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The shown cash entries, formatted only when painted: each row's search text is built once, at the
// first search, so that a search over tens of thousands of rows only scans strings.
class ModeleEntreesCaisse : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { LigneRole = Qt::UserRole + 1 };
  using QAbstractListModel::QAbstractListModel;
  void setEntrees(QList<EntreeCaisse> entrees);
  // Lower-cased text; empty shows every row.
  void filtrer(const QString& recherche);
  const EntreeCaisse& entree(int rang) const { return _entrees.at(_visibles.at(rang)); }
  Row ligne(int rang) const { return approvisionCaisse::ligneDe(entree(rang)); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<EntreeCaisse> _entrees;
  QStringList _textes;
  QList<int> _visibles;
};

// "Entrées Trésorerie": the branch's live cash entries, their search, deletion and voucher, the
// entry form, the period report and the day's uploads after each save.
class ApprovisionCaissePage : public QWidget {
  Q_OBJECT
 public:
  explicit ApprovisionCaissePage(QWidget* parent = nullptr);
  ~ApprovisionCaissePage() override;

  const ContexteApprovision& contexte() const { return _ctx; }
  bool occupe() const { return _occupe > 0; }
  bool demarre() const { return _demarre; }
  ModeleEntreesCaisse* modele() const { return _modele; }
  QListView* liste() const { return _liste; }
  QStringList modesPaiement() const { return _modes; }
  QStringList categories() const { return _categories; }
  QVariant categorieRetenue() const { return _categorie; }
  void retenirCategorie(const QString& c) { _categorie = c; }
  ApprovisionCaisseSheet* feuille() const { return _feuille; }

  void setRecherche(const QString& texte);
  void _fetchApprovisionnements();
  QCoro::Task<> _confirmDeleteApprovisionnement(Row ligne);
  QCoro::Task<> imprimer(EntreeCaisse entree);
  QCoro::Task<ApprovisionCaisseSheet*> _showAddApprovisionBottomSheet();
  QCoro::Task<> rapport();
  void choisirMenu(const QString& valeur);
  // After a save: the day's entries, then the day's opening balances.
  void lancerEnvois();

 Q_SIGNALS:
  void listeChargee();
  void envoisTermines();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> initialiserEcran();
  QCoro::Task<> chargerModes();
  QCoro::Task<> charger(quint64 numero);
  QCoro::Task<> envoyer();
  void montrer();
  void occuper(bool oui);
  ApprovisionCaisseSheet::Lien lienFeuille();

  ContexteApprovision _ctx;
  int _occupe = 1;
  bool _demarre = false;
  quint64 _numeroCharge = 0;
  QString _recherche;
  QStringList _modes{QStringLiteral("Cash")};
  QStringList _categories;
  QVariant _categorie;
  QPointer<ApprovisionCaisseSheet> _feuille;

  ModeleEntreesCaisse* _modele = nullptr;
  QToolButton* _menu = nullptr;
  QLineEdit* _champRecherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QListView* _liste = nullptr;
  QPushButton* _ajouter = nullptr;
};
