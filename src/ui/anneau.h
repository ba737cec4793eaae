#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// A small turning ring: work under way whose length is unknown.
class Anneau : public QWidget {
  Q_OBJECT
 public:
  explicit Anneau(int diametre = 28, QWidget* parent = nullptr);
  void setCouleur(const QColor& c);
  void setEpaisseur(qreal e);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  int _diametre;
  qreal _epaisseur;
  int _angle = 0;
  QColor _couleur;
  QTimer* _timer;
};
