#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QWidget>
#include <functional>

#include "core/serveur_client.h"
#include "core/types.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The firm's units of measure and their container words, on the local table or, in online-only
// mode, through the account server. The two system units cannot be deleted here.
class GestionUniteMesureScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDelaiApiMs = 15000;
  static const QStringList& unitesSysteme();
  static bool _isDefaultUnite(const QString& nom);

  explicit GestionUniteMesureScreen(QWidget* parent = nullptr);

  const Rows& unites() const { return _rows; }
  int compte() const { return _count; }
  bool enChargement() const { return _loading; }
  bool occupe() const { return _busy; }
  // The opening sequence has ended.
  bool pret() const { return _pret; }

  void _showAddUniteDialog();
  void demanderConfirmationSuppression(qint64 id, const QString& nom);
  void _showInfoDialog(const QString& nom);
  QCoro::Task<> _exporterUnites();
  QCoro::Task<> _importerUnites();

 Q_SIGNALS:
  void chargementTermine();
  void operationTerminee();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _loadSettings();
  void _insertDefaultUnitesIfNeeded();
  QCoro::Task<> _loadUnites();
  // The list and its count read again.
  QCoro::Task<> relireListe();
  QCoro::Task<> _getUniteCount();
  QCoro::Task<QJsonObject> appelerLeServeur(QString action, ChampsFormulaire champs);
  QCoro::Task<> _addUnite(QString nom, QString contenant);
  QCoro::Task<> _deleteUnite(qint64 id);
  // One change of the list at a time: `changement` runs, the list and its count are read again when
  // `relire` asks, and the outcome is said.
  QCoro::Task<> _operation(std::function<QCoro::Task<>()> changement, QString succes, bool relire,
                           bool progression);
  QCoro::Task<> _ecrireUnite(QString nom, QString contenant);
  QCoro::Task<> _retirerUnite(qint64 id);
  QCoro::Task<> _envoyerUnites();
  QCoro::Task<> _recevoirUnites();
  void _showSuccess(const QString& message);
  void montrerMessageErreur(const QString& message);

  void afficher();
  QWidget* carte(const Row& unite);

  Rows _rows;
  bool _loading = true;
  bool _busy = false;
  bool _online = false;
  bool _pret = false;
  QString _idm;
  int _count = 0;

  QLabel* _sousTitre;
  QStackedWidget* _pile;
  QWidget* _liste;
  QVBoxLayout* _listeLayout;
};
