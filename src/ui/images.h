#pragma once

#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// The pictures of the application, named as the screens name them ("assets/images/logomeruva.png")
// and drawn from their vector sources compiled into the program, sharp at any size. In the dark
// theme a picture's light background tints turn dark, and a "_sombre" variant is used when present.
namespace images {
bool existe(const QString& chemin);
QSizeF tailleNaturelle(const QString& chemin);
// The picture fitted inside the size, proportions kept.
QPixmap pixmap(const QString& chemin, QSize taille, qreal dpr = 1.0);
// Fills the zone, proportions kept, cutting what overflows (centred).
void peindreCouvrant(QPainter& p, const QString& chemin, const QRectF& zone);
// The icon with a clear gap on its right, for an icon placed before a button's or a tab's text; the
// widget's icon size then grows by the gap (`kEcartIcone`).
inline constexpr int kEcartIcone = 8;
QIcon avecEcart(const QIcon& icone, QSize taille);
}  // namespace images

// A picture drawn at each paint, centred, so a theme switch brings its dark variant with no handler.
class ImageTheme : public QWidget {
 public:
  ImageTheme(const QString& chemin, QSize taille, QWidget* parent = nullptr);
  QSize sizeHint() const override { return _taille; }
  QSize minimumSizeHint() const override { return _taille; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _chemin;
  QSize _taille;
};
