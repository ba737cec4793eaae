#pragma once

#include <QFrame>
#include <functional>

// A card (role "carte") that acts on a click, or on Enter once it has the focus; without an action it
// is a plain card that takes no focus.
class CarteTouchable : public QFrame {
 public:
  // The keys that act once the card has the focus: Enter, or Enter and Space as a button would.
  enum class Touches { Entree, EntreeEtEspace };

  CarteTouchable(std::function<void()> action, QWidget* parent = nullptr, Touches touches = Touches::Entree);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::function<void()> _action;
  Touches _touches;
};
