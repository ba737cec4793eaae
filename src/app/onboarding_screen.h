/*
 * Declares a pager whose strip, dots and buttons all follow one page index, readable from outside
 * and changed through allerA.
 */
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QPropertyAnimation;

// Four introduction pages shown once per device; "Passer" or "Commencer" lead to sign-in.
class OnboardingScreen : public QWidget {
  Q_OBJECT
 public:
  explicit OnboardingScreen(QWidget* parent = nullptr);

  int pageCourante() const { return _page; }
  int nombrePages() const;
  void allerA(int page);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void _goToHome();
  QWidget* construirePage(int i);
  void placerPages();
  void actualiserControles();

  // Starts at 0; allerA keeps it between 0 and nombrePages() - 1.
  int _page = 0;
  // The viewport; as the parent it clips the wider strip.
  QWidget* _vue;
  QWidget* _bande;
  // In page order; the widgets belong to _bande.
  QList<QWidget*> _pages;
  QWidget* _points;
  QWidget* _controles;
  QPushButton* _passer;
  QPushButton* _suivant;
  QPushButton* _commencer;
  QPropertyAnimation* _animation;
};
