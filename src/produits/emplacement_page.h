#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

class QGridLayout;
class QLineEdit;
class QStackedWidget;

// The storage locations of the current branch, on the local table or, in online-only mode, through
// the account server. The branch's list is exchanged with the server as a whole.
class EmplacementPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDelaiApiMs = 15000;
  // A hung sending would keep the progress indicator over the grid for ever.
  static constexpr int kDelaiEnvoiMs = 30000;
  static constexpr int kDelaiImportMs = 20000;

  explicit EmplacementPage(QWidget* parent = nullptr);
  ~EmplacementPage() override;

  const Rows& emplacements() const { return _rows; }
  bool enChargement() const { return _loading; }
  bool occupe() const { return _busy; }
  // The opening sequence has ended.
  bool pret() const { return _pret; }
  QDialog* feuilleAjout() const { return _feuille; }

  void _showAddEmplacementBottomSheet();
  QCoro::Task<> _addEmplacement();
  QCoro::Task<> _deleteEmplacement(qint64 id, QString code);
  QCoro::Task<> envoiEmplacements();
  QCoro::Task<> recevoirEmplacements();

 Q_SIGNALS:
  void chargementTermine();
  // An add or a delete has ended, shown or refused.
  void operationTerminee();
  void envoiTermine();
  void importTermine();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> initialiserEcran();
  void _loadSettings();
  void _loadUserData();
  QCoro::Task<> _refreshEmplacements();
  QCoro::Task<QJsonObject> appelerLeServeur(QString action, ChampsFormulaire champs);
  QString nouvelIu() const;
  void setLoading(bool loading);
  void afficher();
  QWidget* carte(const Row& emplacement);

  Rows _rows;
  bool _loading = true;
  bool _busy = false;
  bool _online = false;
  bool _pret = false;
  std::optional<QString> _idm;
  std::optional<QString> _idsuc;
  QString _code;  // the add sheet's field
  // Only the latest load applies its rows.
  quint64 _chargement = 0;

  QStackedWidget* _pile;
  QWidget* _grille;
  QGridLayout* _grilleLayout;
  QPointer<QDialog> _feuille;
};
