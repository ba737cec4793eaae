#pragma once

#include <QToolButton>

// The bell of the home title bars. For now it counts one notice: the warning that the firm's
// e-mail address is not confirmed; its tooltip carries the warning's text.
class NotificationBell : public QToolButton {
  Q_OBJECT
 public:
  explicit NotificationBell(QWidget* parent = nullptr);

  // Plugs the bell into the e-mail verification, once at start.
  static void brancher();
  static int compte();

 Q_SIGNALS:
  void compteChange();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void actualiser();
};
