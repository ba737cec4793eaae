#pragma once

#include <QWidget>

class QMenu;
class QToolButton;

// The home of an exchange and mobile-money firm: its tiles lead to the exchange services, the
// currencies, the desk's cash balances and the mobile-money transactions.
class DashboardMobileMoney : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardMobileMoney(QWidget* parent = nullptr);
  void ouvrir(const QString& cle);
  // The home's menu: the firm's settings, the common entries and the sign-out.
  QMenu* ouvrirMenu();

 private:
  void surMenu(const QString& cle);
  QToolButton* _boutonMenu = nullptr;
};
