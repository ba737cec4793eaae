#pragma once

#include <QWidget>

// Keeps a list readable on wide windows: above 760 logical pixels of width the list is centred at
// 760 wide; at 760 or less it fills the width. It takes any height.
class ListeResponsive : public QWidget {
 public:
  static constexpr int kLargeurMax = 760;

  explicit ListeResponsive(QWidget* liste, QWidget* parent = nullptr);
  QWidget* liste() const { return _liste; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  void placer();

  QWidget* _liste;
};
