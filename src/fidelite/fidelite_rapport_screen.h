#pragma once

#include <qcoro/qcorotask.h>
#include <QAbstractListModel>
#include <QDate>
#include <QWidget>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class QTimer;

// The report rows for a list view: the client, its balance, and what it earned and spent.
class ModeleRapportPoints : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { RestantRole = Qt::UserRole + 1, DetailRole, PositifRole };
  using QAbstractListModel::QAbstractListModel;
  void remplacer(Rows lignes);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  Rows _lignes;
};

// Points per client: earned and spent in the chosen branch and period, and the real balance, with
// the points that did not come from the network, and the A4 export.
class FideliteRapportScreen : public QWidget {
  Q_OBJECT
 public:
  explicit FideliteRapportScreen(QWidget* parent = nullptr);
  ~FideliteRapportScreen() override;

  static QString libellePeriode(const QDate& debut, const QDate& fin);

  bool chargement() const { return _chargement; }
  const Rows& lignes() const { return _lignes; }
  const QVariantMap& natures() const { return _natures; }
  QList<QPair<QString, QString>> choixSuccursales() const { return _choix; }
  void choisirSuccursale(const QString& id);
  void poserPeriode(const QDate& debut, const QDate& fin);
  void retirerPeriode();
  QCoro::Task<> choisirPeriode();
  QCoro::Task<> exporterPdf();
  // The PDF of what is shown (tests and the export).
  QByteArray pdf(int* pages = nullptr) const;

 private:
  QCoro::Task<> charger();
  void lire();
  QCoro::Task<> lecture(QString debut, QString fin, QString suc, int numero);
  void afficher();
  QString portee() const;

  QComboBox* _portee;
  QPushButton* _periode;
  QToolButton* _retirer;
  QToolButton* _exporter;
  QLabel* _aide;
  QFrame* _carteNatures;
  QVBoxLayout* _natureCol;
  QStackedWidget* _zone;
  QLabel* _vide;
  QListView* _liste;
  ModeleRapportPoints* _modele;
  QFrame* _pied;
  QLabel *_nbClients, *_totalGagnes, *_totalDepenses, *_totalRestants;

  bool _chargement = true;
  QString _idm, _idsuc, _entreprise, _nomSuc, _suc;
  QList<QPair<QString, QString>> _choix;
  QDate _debut, _fin;
  Rows _lignes;
  // The footer's sums, added up off the UI thread with the rows they come from.
  struct Totaux {
    double gagnes = 0, depenses = 0, restants = 0;
  };
  static Totaux additionner(const Rows& lignes);
  Totaux _totaux;
  QVariantMap _natures;
  int _demandes = 0;
  // Scope changes made in one go (opening, then a period) start a single read.
  QTimer* _lectureDifferee = nullptr;
};
