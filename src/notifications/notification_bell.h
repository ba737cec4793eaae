#pragma once

#include <QColor>
#include <QToolButton>

// The bell of the home title bars: the unread count of the inbox as a red badge, a pull once it is
// first painted and whenever the application comes back to the foreground, and the notifications
// screen on a press.
class NotificationBell : public QToolButton {
  Q_OBJECT
 public:
  // White on the dark title bars, brand blue on a light one.
  explicit NotificationBell(QWidget* parent = nullptr, QColor couleur = Qt::white);

  // "" for no badge, the count, or "99+".
  static QString texteBadge(int compte);
  QString badge() const { return texteBadge(_compte); }

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void _actualiser();
  void _ouvrir();

  QColor _couleur;
  int _compte = 0;
  bool _montree = false;
  bool _avantPremiereImage = false;  // shown, its first pull waits for its first paint
};
