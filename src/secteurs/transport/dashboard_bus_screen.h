#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "secteurs/transport/location_bus_sql.h"

class Anneau;
class LocationBusDonnees;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;

// A bottom sheet over the window: it opens at 85 % of the window's height and its handle drags it
// between 50 % and 95 %.
class FeuilleLocationBus : public QDialog {
  Q_OBJECT
 public:
  FeuilleLocationBus(QWidget* ecran, const QString& nom, const QString& titre);
  QWidget* corps() const { return _corps; }
  double fraction() const { return _fraction; }
  void placer(double fraction);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QWidget* _poignee;
  QWidget* _corps;
  double _fraction = 0.85;
  int _debut = -1;
  double _fractionDebut = 0.85;
};

// The home of a bus-hire firm: five figures of the firm and branch (services, buses, clients,
// unpaid hires per currency, the month's flow), the new hire and invoices sheets and the menu.
class DashboardBusScreen : public QWidget {
  Q_OBJECT
 public:
  // "0" when empty, else "USD: 1234.60, FC: -12.50".
  static QString _formatMap(const TotauxDevises& m);
  // The "Total facturé" line: whole amounts joined by two spaces.
  static QString formatCarte(const TotauxDevises& m);
  // First and last day of the month of `jour`, "yyyy-MM-dd".
  static QPair<QString, QString> bornesMois(const QDate& jour);
  // Entries minus exits per currency: the entries' currencies first, then those of exits alone.
  static TotauxDevises solde(const TotauxDevises& entrees, const TotauxDevises& sorties);
  static int colonnes(int largeur);
  static double rapport(int colonnes);
  // The menu's values in order ("admin" in any case shows the admin entries).
  static QStringList clesMenu(const QString& role);
  // The page a menu value opens; empty for the values acting by themselves.
  static QString pageMenu(const QString& cle);

  explicit DashboardBusScreen(QWidget* parent = nullptr);
  ~DashboardBusScreen() override;

  QCoro::Task<> _loadAllData();
  QCoro::Task<> _countServices();
  QCoro::Task<> _countBus();
  QCoro::Task<> _countClients();
  QCoro::Task<> _loadVentesMois();
  QCoro::Task<> _loadDepensesMois();

  QDialog* _showFluxDetailDialog();
  FeuilleLocationBus* _showFacturesBottomSheet();
  FeuilleLocationBus* _showNewOperationSheet();
  QMenu* ouvrirMenu();
  void _onMenu(const QString& cle);

  int services() const { return _services; }
  int nombreBus() const { return _bus; }
  int clients() const { return _clients; }
  const TotauxDevises& entrees() const { return _entrees; }
  const TotauxDevises& impayes() const { return _impayes; }
  const TotauxDevises& sorties() const { return _sorties; }
  const TotauxDevises& soldeMois() const { return _solde; }
  int colonnesGrille() const { return _colonnes; }
  int refreshs() const { return _refreshs; }
  // The five loading marks: services, buses, clients, entries-and-unpaid, exits.
  QList<bool> marques() const { return {_chServices, _chBus, _chClients, _chVentes, _chDepenses}; }

 Q_SIGNALS:
  void chargementTermine();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void _loadUserData();
  void afficher();
  void placerCartes();
  void ouvrirPage(const QString& nom);
  QFrame* _buildModernCard(const QString& nom, const QColor& couleur, const QString& icone,
                           const QString& titre);
  std::unique_ptr<LocationBusDonnees> donnees() const;
  void relancer();
  // 0 services, 1 buses, 2 clients.
  QCoro::Task<> compter(int quoi);

  QString _mode = QStringLiteral("non");
  QString _idm, _idSuc, _entreprise, _role;
  int _services = 0, _bus = 0, _clients = 0;
  TotauxDevises _entrees, _impayes, _sorties, _solde;
  bool _chServices = true, _chBus = true, _chClients = true, _chVentes = true, _chDepenses = true;
  // Without the firm no figure can be read: the cards show a dash, never 0 nor a wait.
  bool _sansFirme = false;
  // The latest load of each figure; an older one ending later is dropped.
  int _gServices = 0, _gBus = 0, _gClients = 0, _gVentes = 0, _gDepenses = 0;
  int _refreshs = 0;
  int _colonnes = 0;
  int _tirage = 0;

  QLabel* _titre;
  QToolButton* _boutonMenu;
  QScrollArea* _defile;
  QGridLayout* _grille;
  QList<QFrame*> _cartes;
};
