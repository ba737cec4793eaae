#pragma once

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// The round photo of the record forms: the photo picked here, else the server's photo, else a
// local file, else the initials. A click offers the webcam or an image file; the picture is
// compressed before it is shown and handed to the form through onPicked.
class PhotoPickerAvatar : public QWidget {
  Q_OBJECT
 public:
  enum class Source { choisie, adresse, fichier, initiales };
  using SurChoix = std::function<void(const QString& fichier)>;

  PhotoPickerAvatar(const QString& photoUrl, const QString& photoPath, const QString& initials, double radius,
                    SurChoix onPicked, QWidget* parent = nullptr);

  // New values from the form; a picture picked here still wins over them.
  void setParametres(const QString& photoUrl, const QString& photoPath, const QString& initials);

  Source source() const;
  QString fichierChoisi() const { return _choisi; }
  QString initialesAffichees() const;
  bool photoChargee() const { return !_photo.isNull(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The two ways of the source sheet.
  QCoro::Task<> pick();
  QCoro::Task<> pickWebcam();
  // Opens the sheet "Webcam" / "Fichier image".
  void showSource();

 Q_SIGNALS:
  void photoChange();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void choisir(const QString& fichier);
  void chargerPhoto();
  QCoro::Task<> telechargerAdresse(QString de);

  QString _url;
  QString _chemin;
  QString _initiales;
  double _rayon;
  SurChoix _surChoix;
  QString _choisi;
  QImage _photo;
  QString _photoDe;       // what _photo was loaded from
  bool _enCours = false;  // the address is being fetched
};
