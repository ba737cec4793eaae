#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The bank's home: the branch's members (men and women), the day's deposits and withdrawals per
// currency, the status line of the last sends, and the menu that leads to every function.
class DashboardCoopecScreen : public QWidget {
  Q_OBJECT
 public:
  struct Chiffres {
    qint64 totalMembres = 0;
    qint64 hommes = 0;
    qint64 femmes = 0;
    QList<QPair<QString, double>> sommesParDevise;  // in the query's order
  };
  // Throws on missing sign-in data ("Informations de session manquantes") or a failing query.
  static Chiffres loadDashboardData(const QString& dateJour);
  // "M", "Mr" or "Mr.", trimmed, in any letter case.
  static bool estHomme(const QString& civilite);
  // The menu keys shown for that role, in order.
  static QStringList clesMenu(const QString& role);

  explicit DashboardCoopecScreen(QWidget* parent = nullptr);

  QString dateJour() const { return _dateJour; }
  QString nomEntreprise() const { return _nomEntreprise; }
  int chargements() const { return _chargements; }

  void loadEntreprise();
  // Firm name and role again, then a new load of the figures; only the newest is shown.
  void refresh();
  QCoro::Task<> onMenu(QString cle);
  QCoro::Task<> checkAndDownloadLogo();
  // Builds the menu and shows it under its button; it deletes itself once closed.
  QMenu* ouvrirMenu();

 Q_SIGNALS:
  void chargementTermine();
  void logoTermine();

 private:
  void charger(int demande);
  void afficher(const Chiffres& c);
  void setMessageEnvoi(const QString& texte);

  QString _dateJour;
  QString _nomEntreprise = QStringLiteral("DorvelBank");
  QString _role;
  int _demande = 0;
  int _chargements = 0;

  QLabel* _titre = nullptr;
  QToolButton* _boutonMenu = nullptr;
  QStackedWidget* _corps = nullptr;
  QLabel* _erreur = nullptr;
  QLabel* _total = nullptr;
  QLabel* _hommes = nullptr;
  QLabel* _femmes = nullptr;
  QVBoxLayout* _lignesDevises = nullptr;
  QLabel* _aucuneOperation = nullptr;
  QLabel* _messageEnvoi = nullptr;
};
