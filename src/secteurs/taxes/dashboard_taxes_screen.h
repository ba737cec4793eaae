#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/minuterie.h"
#include "core/types.h"
#include "secteurs/taxes/taxes_tableau_service.h"
#include "ui/declarations_widgets.h"

// The tax collection home: the administrator's figures of a period and branch, or the collector's
// own collections of the day, refreshed every 10 seconds while it is shown.
class DashboardTaxesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardTaxesScreen(QWidget* parent = nullptr);

  // The refresh's period; tests shorten nothing, they move the clock.
  static constexpr int kIntervalleMs = 10000;
  // The wide layout from 700 of width; quick tiles four a row above 500.
  static bool large(int largeur) { return largeur >= 700; }
  static int colonnesRaccourcis(int largeur) { return largeur > 500 ? 4 : 2; }

  bool admin() const { return _isAdmin; }
  bool chargement() const { return _loading; }
  bool occupe() const { return _busy; }
  void setOccupe(bool oui);
  const TotauxTaxes& totaux() const { return _totaux; }
  int nbServices() const { return _nbServices; }
  int nbLibelles() const { return _nbLibelles; }
  int nbContribuables() const { return _nbContribuables; }
  const QStringList& collecteurs() const { return _users; }
  const Rows& operations() const { return _ops; }
  const Rows& parService() const { return _pieData; }
  const QString& periode() const { return _period; }
  const QString& succursaleNom() const { return _succursaleNom; }
  bool minuterieActive() const { return _refreshTimer.active(); }
  int ticks() const { return _ticks; }

  QString _dateFrom() const;
  QString _dateTo() const;
  QString _periodLabel() const;
  // The branch the period's loads send: the one chosen, else all (Admin) or the user's own.
  QString filtreSuccursale() const;

  QCoro::Task<> _initAndLoad();
  QCoro::Task<> _loadData();
  QCoro::Task<> _loadTotaux();
  QCoro::Task<> _loadTotauxUser();
  QCoro::Task<> _loadStats();
  QCoro::Task<> _loadUsers();
  QCoro::Task<> _loadPieData();
  QCoro::Task<> _loadLineData();
  const Rows& tendance() const { return _lineData; }
  QCoro::Task<> _rafraichir();
  void _startRefreshTimer();
  void choisirPeriode(const QString& cle);
  QCoro::Task<> _pickCustomRange();
  QCoro::Task<> _chooseSuccursale();
  void _showExportDialog(int onglet = 0);
  QCoro::Task<> _showOpsSheet();
  QCoro::Task<> _loadOps();
  QCoro::Task<> _deleteOp(QString iu);
  void choisirPeriodeOperations(const QString& cle);
  void _showRapportDialog();
  QCoro::Task<> _generateRapportPdf(QString dateFrom, QString dateTo, QString userFilter);
  QCoro::Task<> _downloadLogo();
  // The last report written, empty until one is.
  const QString& dernierRapport() const { return _dernierRapport; }
  QMenu* ouvrirMenu();
  void _onMenu(const QString& valeur);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  FiltreTableauTaxes filtre(bool periode = true) const;
  FiltreTableauTaxes filtreOperations() const;
  void dessiner();
  QWidget* corpsCollecteur(bool large);
  QWidget* corpsAdmin(bool large);
  QWidget* carteTotaux(QWidget* parent);
  QWidget* raccourcis(QWidget* parent, bool large);
  QWidget* detailParService(QWidget* parent);
  QWidget* _buildPieChart(QWidget* parent);
  QWidget* _buildLineChartCard(QWidget* parent);
  void dessinerOperations();
  void ouvrirPage(const QString& page, const QVariantMap& args = {});
  void pousserPuisRecharger(const QString& page);

  bool _online = false;
  QString _idm, _idsuc, _role, _nomSuccursale, _nom, _email;
  bool _isAdmin = false;
  QString _period = QStringLiteral("day");
  std::optional<QPair<QDate, QDate>> _customRange;
  std::optional<QString> _succursaleId;
  QString _succursaleNom = QStringLiteral("Toutes les succursales");
  bool _loading = true;
  bool _busy = false;
  bool _ouvert = false;
  TotauxTaxes _totaux;
  int _nbServices = 0, _nbLibelles = 0, _nbContribuables = 0;
  QStringList _users;
  Rows _pieData, _lineData;
  Rows _ops;
  QString _opsPeriod = QStringLiteral("today");
  Minuterie _refreshTimer;
  int _ticks = 0;
  // Only the latest load or tick sets what it reads.
  int _genTotaux = 0, _genComptes = 0, _genPie = 0, _genLigne = 0, _genOps = 0;
  int _largeurDessinee = -1;
  QString _dernierRapport;

  QLabel* _titre = nullptr;
  QLabel* _sousTitre = nullptr;
  QToolButton* _boutonMenu = nullptr;
  QScrollArea* _defile = nullptr;
  QWidget* _voile = nullptr;
  QPointer<QDialog> _feuilleOps;
  QPointer<QVBoxLayout> _listeOps;
};
