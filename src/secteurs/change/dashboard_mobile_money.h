#pragma once

#include <QWidget>

// The home of an exchange and mobile-money firm: its tiles lead to the exchange services, the
// currencies, the desk's cash balances and the mobile-money transactions.
class DashboardMobileMoney : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardMobileMoney(QWidget* parent = nullptr);
  void ouvrir(const QString& cle);
};
