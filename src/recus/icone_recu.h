#pragma once

#include <QWidget>

// The grey receipt drawn where a firm has no logo, and on the duplicate screen.
class IconeRecu : public QWidget {
 public:
  explicit IconeRecu(int taille, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {_taille, _taille}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int _taille;
};
