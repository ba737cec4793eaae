#pragma once

#include <QRectF>
#include <QWidget>
#include <functional>

class QLabel;

// A face drawing, into the card's rectangle.
using DessinFace = std::function<void(QPainter&, const QRectF&)>;

// A face on screen in its frame: the ID-1 ratio, corners of 10 and a shadow of black at 18 % (3 down,
// blur 8) drawn in the margin around it.
class FaceCarte : public QWidget {
 public:
  static constexpr int kMarge = 10;
  explicit FaceCarte(QWidget* parent = nullptr);
  void setDessin(DessinFace dessin);
  // The card's width; the widget adds its margins.
  void setLargeurFace(double largeur);
  double largeurFace() const { return _largeur; }
  QRectF rectFace() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  DessinFace _dessin;
  double _largeur = 380;
};

// The previews of the recto and verso: faces W wide, at most 380; side by side, centred and 24 apart from an
// available width of 784, else the recto above the verso, 16 apart. Each under its bold title and a gap of 6.
class ApercusCarte : public QWidget {
 public:
  static constexpr double kLargeurMax = 380;
  static constexpr double kCoteACote = 784;
  explicit ApercusCarte(QWidget* parent = nullptr);
  void setFaces(DessinFace recto, DessinFace verso);
  FaceCarte* recto() const { return _recto; }
  FaceCarte* verso() const { return _verso; }
  // The faces' rectangles in this widget.
  QRectF rectRecto() const;
  QRectF rectVerso() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void disposer(int largeur);
  FaceCarte* _recto;
  FaceCarte* _verso;
  QLabel* _titreRecto;
  QLabel* _titreVerso;
};
