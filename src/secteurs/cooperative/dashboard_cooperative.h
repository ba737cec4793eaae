#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>
#include <utility>

class Minuterie;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class QMenu;

// Amounts per currency in the order each currency first came.
using MontantsDevises = QList<std::pair<QString, double>>;

// The day's figures of the co-operative's branch, one object for the process: the first home page makes
// and starts it, every later one shows its figures at once. Refreshed every 3 seconds while a home page
// is shown, and read once when one shows again; an online-only device asks the server at most once every
// 30 seconds.
class DashboardController : public QObject {
  Q_OBJECT
 public:
  // The one controller, made and started on first use.
  static DashboardController& instance();

  bool chargement = false;
  int totalMembres = 0;
  MontantsDevises entrees, sorties, soldes;
  QString idm, idsuc, email, entreprise, secteur, role;
  bool modeEnLigne = false;
  QDateTime _dernierChargementEnLigne = QDateTime::fromMSecsSinceEpoch(0);

  struct Totaux {
    MontantsDevises entrees, sorties, soldes;
  };
  // The day's local figures: entries (deposits and repayments) and exits (withdrawals and grants) of the
  // signed-in user, exits also the expenses of every user; the balance per currency.
  static Totaux totauxJour(const QString& idm, const QString& idsuc, const QString& email,
                           const QString& jour);
  static MontantsDevises soldesDe(const MontantsDevises& entrees, const MontantsDevises& sorties);

  void onInit();
  void onClose();
  void _loadUserInfo();
  QCoro::Task<> _loadDashboardData();
  QCoro::Task<> _loadDashboardData1();
  void _loadTotalMembres();
  void _loadTotauxJour();
  QCoro::Task<> _loadStatsOnline(bool force = false);
  // One timer tick; a tick is skipped while the previous one runs.
  QCoro::Task<> tic();
  bool enCours() const { return _enCours; }
  // A home page shown or hidden: the refresh runs while at least one is shown.
  void pageMontree();
  void pageCachee();

 Q_SIGNALS:
  void change();

 private:
  explicit DashboardController(QObject* parent = nullptr);
  void demarrerRafraichissement();
  Minuterie* _minuteur = nullptr;
  bool _enCours = false;
  bool _demarre = false;
  int _pagesMontrees = 0;
  bool _frais = false;  // read by onInit, no home shown since
};

// The home of the savings-and-credit co-operatives and of the NGOs: members, the day's entries, exits and
// balance, and the sector's menu.
class DashboardPage : public QWidget {
 public:
  explicit DashboardPage(QWidget* parent = nullptr);
  ~DashboardPage() override;
  DashboardController& controleur() const { return *_controleur; }
  int colonnes() const { return _colonnes; }
  QMenu* ouvrirMenu();
  void onMenu(const QString& valeur);
  static QStringList valeursMenu(const QString& role);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void redessiner();
  void disposer();
  void entree();
  DashboardController* _controleur;
  QLabel* _titre = nullptr;
  QStackedWidget* _pile = nullptr;
  QGridLayout* _grille = nullptr;
  QList<QWidget*> _cartes;
  QLabel* _membres = nullptr;
  QList<QWidget*> _lignes;  // the three currency cards' line holders
  QToolButton* _boutonMenu = nullptr;
  int _colonnes = 0;
  bool _montree = false;  // counted among the controller's shown pages
};
