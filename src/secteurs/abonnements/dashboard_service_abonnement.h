#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "accueil/dashboard_stats_service.h"
#include "ui/declarations_widgets.h"

// The home of a subscription-services firm: the greeting, the subscriber count and the day's money
// in, out and balance, each card leading to its screen, and the sector's menu. It reloads its
// figures whenever a screen it opened closes.
class DashboardServiceAbonnement : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardServiceAbonnement(QWidget* parent = nullptr);
  ~DashboardServiceAbonnement() override;

  // The grid's width for a page width: up to 1100, less 16 on each side.
  static int largeurGrille(int largeurPage);
  // 2 columns below 600, 3 below 900, else 4.
  static int colonnes(int largeurGrille);
  // The menu keys shown, in order, for an administrator or not, online-only or not.
  static QStringList clesMenu(bool admin, bool enLigne);

  bool admin() const;
  bool charge() const { return _statsChargees; }
  int colonnesGrille() const { return _colonnes; }
  int nombreAbonnes() const { return _abonnes; }
  const DashboardStats& stats() const { return _stats; }

  QCoro::Task<int> _loadAbonnesCount();
  void _refresh();
  QCoro::Task<> _go(QString page, QVariantMap args = {});
  QMenu* ouvrirMenu();
  QCoro::Task<> _onMenuSelected(QString cle);
  QCoro::Task<> checkAndDownloadLogo();

 Q_SIGNALS:
  void actualise();
  void logoTermine();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> chargerStats(int demande);
  QCoro::Task<> compter(int demande);
  void afficher();
  void placerCartes();
  QFrame* carte(const QString& nom, const QString& titre, const QString& icone, const QColor& couleur,
                const QString& page);

  std::unique_ptr<DashboardStatsService> _service;
  QString _nomSuccursale, _nom, _secteur, _idm, _idSuc, _role;
  bool _enLigne = false;
  DashboardStats _stats;
  bool _statsChargees = false;
  int _abonnes = -1;  // -1 while it is counted
  int _demandeStats = 0;
  int _demandeCompte = 0;
  int _colonnes = 0;

  QToolButton* _boutonMenu = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _bienvenue = nullptr;
  QGridLayout* _grille = nullptr;
  QList<QFrame*> _cartes;
};
