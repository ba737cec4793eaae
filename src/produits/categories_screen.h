#pragma once

#include <qcoro/qcorotask.h>
#include <QAbstractTableModel>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/types.h"
#include "ui/declarations_widgets.h"

struct FicheAide;

// Where the edit and delete buttons of a row sit in its table cell or card.
namespace actionsCategorie {
QRect boutonModifier(const QRect& cellule);
QRect boutonSupprimer(const QRect& cellule);
}  // namespace actionsCategorie

// The firm's live categories as the list shows them: the last rows read, filtered by the search.
class ModeleCategories : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setLignes(Rows lignes);
  void filtrer(const QString& recherche);
  const Row& ligne(int rang) const { return _lignes[size_t(_visibles[size_t(rang)])]; }
  bool charge() const { return _charge; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  Rows _lignes;
  std::vector<QString> _nomsMinuscules;
  std::vector<int> _visibles;
  QString _recherche;
  bool _charge = false;
};

// The firm's product categories: list and search, add, rename, Admin-only soft delete; each new
// category is sent to the account server at once.
class CategoriesScreen : public QWidget {
  Q_OBJECT
 public:
  // Width from which the list is a table rather than cards.
  static constexpr int kLargeurTable = 820;
  // A hung post would otherwise keep the loading overlay up for ever.
  static constexpr int kDelaiEnvoiMs = 30000;

  explicit CategoriesScreen(QWidget* parent = nullptr);
  ~CategoriesScreen() override;

  static FicheAide fiche();
  // "A" + local date and time to the second + "L" + a random tail, unused on this device.
  static QString nouvelleReference();

  ModeleCategories& modele() { return _modele; }
  int compte() const { return _compte; }
  bool enEnvoi() const { return _envoi; }
  bool enTable() const;

  void ouvrirAjout();
  void ouvrirModification(int rang);
  void ouvrirSuppression(int rang);

 Q_SIGNALS:
  void ouvertureTerminee();
  void envoiTermine();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QCoro::Task<> _initializeDatabase();
  void modifierTable();
  void fetchCategories();
  void _getProductCount();
  void _filterCategories();
  QCoro::Task<> _ajouterCategorie(QString nom);
  void _modifierCategorie(qint64 id, const QString& nom);
  void _supprimerCategorie(qint64 id);
  QCoro::Task<> envoiCategories1(QString reference);

  void afficherListe();
  void setEnvoi(bool envoi);
  void choixMenu(const QString& valeur);
  QString idm() const;

  ModeleCategories _modele;
  QLabel* _sousTitre;
  QLineEdit* _recherche;
  QStackedWidget* _pile;
  QLabel* _vide;
  QTableView* _table;
  QListView* _cartes;
  QWidget* _voile;
  QWidget* _corps;
  int _compte = 0;
  bool _envoi = false;
};
