#pragma once

#include <QToolButton>

// The homes' way to the firm's open conflicts between devices: a red pill with their count, shown
// only while there are some, that opens the conflicts list. It follows the one count the receptions
// keep up to date, and asks the server nothing itself.
class BadgeConflits : public QToolButton {
  Q_OBJECT
 public:
  // `enLettres`: the count said in words ("⚠ 2 conflits entre postes à régler"), for a card.
  explicit BadgeConflits(QWidget* parent = nullptr, bool enLettres = false);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void suivre(int n);

  bool _enLettres;
};
