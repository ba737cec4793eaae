#pragma once

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QPointF>
#include <optional>

#include "ui/attente_page.h"

class QPushButton;
class ZoneRecadrage;

// Frames a picture in a square (drag to move, wheel to zoom from 0.5 to 5) and writes what the
// square shows as an 800 x 800 PNG in the application's temporary folder; answers that file, or
// nothing when cancelled. Points of the square the picture does not cover stay transparent.
class ImageCropScreen : public PageReponse {
  Q_OBJECT
 public:
  static constexpr int kCotePixels = 800;
  explicit ImageCropScreen(const QString& fichier, QWidget* parent = nullptr);

  // Pushes the screen over `depuis` and gives the PNG written, or nothing when the user cancels.
  static QCoro::Task<std::optional<QString>> ouvrir(QWidget* depuis, QString fichier);

  // What a square of side `cote` shows of the picture fitted whole in it, zoomed by `echelle` about
  // the centre and moved by `decalage` (points), rendered at 800 / cote pixels per point.
  static QImage rendre(const QImage& image, double cote, double echelle, QPointF decalage);

  bool estOccupe() const { return _occupe; }
  ZoneRecadrage* zone() const { return _zone; }

 Q_SIGNALS:
  void termine(const QString& fichier);  // empty: cancelled

 private:
  QCoro::Task<> valider();
  void annuler();
  void majBoutons();
  ZoneRecadrage* _zone;
  QPushButton* _validerBarre;
  QPushButton* _valider;
  QPushButton* _annuler;
  bool _occupe = false;
  bool _fini = false;
};

// The square: the picture clipped to it, and the white frame over it.
class ZoneRecadrage : public QWidget {
  Q_OBJECT
 public:
  explicit ZoneRecadrage(QImage image, QWidget* parent = nullptr);
  double cote() const;
  double echelle() const { return _echelle; }
  QPointF decalage() const { return _decalage; }
  void setEchelle(double e);
  void setDecalage(QPointF d);
  const QImage& image() const { return _image; }
  QRectF carre() const;

 Q_SIGNALS:
  void coteChange(double cote);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  QImage _image;
  double _echelle = 1.0;
  QPointF _decalage;
  QPointF _dernier;
  double _cote = 0;
};
