#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "accueil/cartes_dashboard.h"
#include "accueil/dashboard_stats_service.h"
#include "ui/declarations_widgets.h"

class QTimer;
class PreferencesStore;

// The home screen of the trading sectors and the landing screen of every signed-in user. Every
// opening repeats the whole start-up: screens it opens come back by opening a new one.
class Dashboard : public QWidget {
  Q_OBJECT
 public:
  explicit Dashboard(QWidget* parent = nullptr);
  ~Dashboard() override;

  const ReglagesDashboard& reglages() const { return _reglages; }
  bool chiffresEnAttente() const { return _enAttente; }
  // Columns of the card grid as last laid out.
  int colonnesGrille() const { return _colonnes; }

  void _refreshStats();
  QCoro::Task<> _showSuccursaleSelector();
  QCoro::Task<> _applySuccursaleView(QString id, QString nom, QString secteur = {});
  // Builds the main menu and shows it under its button; it deletes itself once closed.
  QMenu* ouvrirMenu();
  void _buildMenuItems(QMenu* menu);
  QCoro::Task<> _onMenuSelected(QString cle);
  QCoro::Task<> _doExport();
  QCoro::Task<> _doImport();
  void _doLogout(PreferencesStore* prefs);
  void _ouvrirCommandesPalettes();
  // The sales analytics panel an Admin sees under the cards: the page registered under
  // "DashboardVentesAnalytics", else a placeholder.
  QWidget* panneauAnalytics() const { return _analytics; }
  // Loads of the figures started so far (tests).
  int chargementsLances() const { return _demande; }
  // The branch the figures show: none until a choice, empty for every branch.
  const std::optional<QString>& vueIdSuc() const { return _vueIdSuc; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void chargerNomEntreprise();
  void _onImportProgress();
  QCoro::Task<> _chargerChiffres(std::optional<QString> idSuc);
  QCoro::Task<> checkAndAccessStorage();
  QCoro::Task<> inittt();
  void _checkNetworkPreferenceAndRedirect();
  QCoro::Task<> showCategoriesAlertDialog();
  void naviguerVers(const CarteDashboard& carte);
  void _onCloud();
  void _onCloudAppuiLong();
  void _construire();
  void _dessinerCartes();
  void _placerCartes();
  void _majTitre();

  DashboardStatsService _stats;
  DashboardStats _chiffres;
  ReglagesDashboard _reglages;
  QString _nom;
  QString _nomSuccursale;
  QString _internetOnly = QStringLiteral("non");
  std::optional<QString> _vueIdSuc;
  QString _vueNom;
  int _demande = 0;
  bool _enAttente = true;
  bool _premiereImage = false;
  int _colonnes = 0;

  QLabel* _titreSuccursale = nullptr;
  QWidget* _flecheSuccursale = nullptr;
  QToolButton* _boutonMenu = nullptr;
  QWidget* _analytics = nullptr;
  QTimer* _appuiNuage = nullptr;
  bool _appuiLongNuage = false;
  QLabel* _bienvenue = nullptr;
  QFrame* _bandeau = nullptr;
  QProgressBar* _chargement = nullptr;
  QWidget* _grille = nullptr;
  QGridLayout* _grilleLayout = nullptr;
  QList<QWidget*> _cartes;
};
