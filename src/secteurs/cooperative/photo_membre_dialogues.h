#pragma once

#include <qcoro/qcorotask.h>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/types.h"

// The member photo's pictures and dialogs, shared by the register and the member form.
namespace photoMembre {
// "Photo du membre": "Galerie" opens the file dialog, "Appareil photo" the webcam screen. The
// picked file, or empty when the user chose none.
QCoro::Task<QString> choisirSource(QPointer<QWidget> ecran);
// A disc of the diameter: the picture of the file when it can be read, else empty.
QPixmap disquePhoto(const QString& chemin, int diametre);
// The card's avatar: the member's photo, else its initial on green ("Effectif") or blue.
QPixmap avatarMembre(const Row& membre, int diametre);
// A grey person drawn in the box.
QPixmap personneGrise(int cote);
}  // namespace photoMembre

// A picture that answers a click.
class ImageCliquable : public QWidget {
 public:
  ImageCliquable(const QPixmap& image, std::function<void()> clic, QWidget* parent = nullptr);
  void setImage(const QPixmap& image);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QPixmap _image;
  std::function<void()> _clic;
};
