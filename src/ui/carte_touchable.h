#pragma once

#include <QFrame>
#include <functional>

// A card (role "carte") that acts on a click, or on Enter once it has the focus; without an action it
// is a plain card that takes no focus.
class CarteTouchable : public QFrame {
 public:
  CarteTouchable(std::function<void()> action, QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::function<void()> _action;
};
