#pragma once

#include <QVariantMap>
#include <QWidget>

// The home router: the dashboard for a signed-in user, the parents' portal for a parent whose
// portal sign-in is stored, else the sign-in screen of the window's shape.
class HomeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HomeScreen(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void _route();
  void _go(const QString& ecran, const QVariantMap& args = {});
  void _goToLogin();
  bool _route_faite = false;
};
