#pragma once

#include <QFrame>
#include <QMargins>

class QMenu;

// A card of a register: dragged to the right it asks for its edit, to the left for its deletion, and
// comes back to its place either way; its context menu offers the same two actions.
class CarteGlissante : public QFrame {
  Q_OBJECT
 public:
  // `menuAuClic`: a plain click opens the menu too, for a mouse user, its deletion in the danger colour.
  explicit CarteGlissante(QWidget* parent = nullptr, bool menuAuClic = false);
  static constexpr int kSeuil = 80;  // pixels of drag that trigger
  // The card's two actions as a menu at `global` ("menuCarte").
  QMenu* ouvrirMenu(const QPoint& global);
  // A card reached with Tab: Enter asks for its edit, Delete for its deletion.
  void accepterClavier();

 Q_SIGNALS:
  void modifier();
  void supprimer();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void decaler(int dx);
  bool _menuAuClic;
  int _depart = -1;
  int _dx = 0;
  QMargins _repos;
};
