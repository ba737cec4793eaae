#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/types.h"
#include "ui/declarations_widgets.h"

// The firm's branches for its owner: list and search, add and edit on the account server, switch
// the device's branch, import the server's list into `succursal` and copy one branch's products
// into another.
class SuccursalPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDelaiMs = 10000;
  static inline const QString kChemin = QStringLiteral("/meruva/mob/api_succursal.php");

  explicit SuccursalPage(QWidget* parent = nullptr);
  ~SuccursalPage() override;

  bool refuse() const { return _refuse; }
  const Rows& liste() const { return _liste; }
  const Rows& filtres() const { return _filtres; }
  bool occupe() const { return _occupe || _copie; }
  QString courant() const { return _idsuc; }

  QCoro::Task<> initialiserDonnees();
  QCoro::Task<> _loadSuccursals();
  // Give whether the server took the change.
  QCoro::Task<bool> _addSuccursal(QString nom, QString secteur);
  QCoro::Task<bool> _updateSuccursal(QString id, QString nom, QString secteur);
  QCoro::Task<> synchroniserCategories();
  QCoro::Task<> _copyProductsBetweenSuccursals(QString source, QString cible);
  void basculer(const Row& succursale);

  void _toggleSearch();
  void _showAddSuccursalDialog();
  void _showEditSuccursalDialog(const Row& succursale);
  void _showSwitchSuccursalDialog(const Row& succursale);
  void _showCopyProductsDialog();

 Q_SIGNALS:
  void ouvertureTerminee();
  void operationTerminee();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _cleanInvalidSuccursals();
  void _filterSuccursals();
  void setOccupe(bool occupe);
  QCoro::Task<bool> _posterSuccursale(QList<QPair<QString, QString>> champs, QString sansReponse,
                                      QString refus);
  void setCopie(bool copie);
  void afficher();
  QWidget* carte(const Row& s);
  void retourAccueil();

  QLabel* _sousTitre;
  QWidget* _titres;
  QToolButton* _boutonRecherche;
  QToolButton* _menu;
  QWidget* _logo;
  QLineEdit* _recherche;
  QToolButton* _fermerRecherche;
  QStackedWidget* _pile;
  QLabel* _vide;
  QVBoxLayout* _cartes;
  QWidget* _corps;
  QWidget* _voile;
  QPushButton* _plus;

  Rows _liste;
  Rows _filtres;
  QString _idsuc;
  QString _idm;
  bool _aIdm = false;
  bool _enLigne = false;
  bool _occupe = false;
  bool _copie = false;
  bool _recherchant = false;
  bool _refuse = false;
  quint64 _chargement = 0;
};
