#pragma once

#include <QWidget>

// Shown right after the start-up: sends a first-time user to the onboarding pages and everyone
// else to the home router.
class SplashScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SplashScreen(QWidget* parent = nullptr);
  int currentYear() const;

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void _navigateAfterDelay();
  bool _lance = false;
};
