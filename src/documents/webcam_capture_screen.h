#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <memory>

#include "documents/service_camera.h"
#include "ui/attente_page.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class CadreApercu;

// Finds the cameras, previews one and takes a single still picture; answers the picture's path,
// or nothing when the user leaves with "Annuler" or back.
class WebcamCaptureScreen : public PageReponse {
  Q_OBJECT
 public:
  explicit WebcamCaptureScreen(QWidget* parent = nullptr);
  ~WebcamCaptureScreen() override;

  // "Webcam " and the number from 1, then the name in brackets when it is not blank.
  static QString camLabel(int index, const QString& nom);

  bool chargement() const { return _chargement; }
  bool capture() const { return _capture; }
  QString erreur() const { return _erreur; }
  int selection() const { return _selection; }
  QComboBox* choix() const { return _choix; }

 Q_SIGNALS:
  void etatChange();

 private:
  QCoro::Task<> setup();
  QCoro::Task<> start(int index);
  QCoro::Task<> capturer();
  void majVue();

  QList<DescriptionCamera> _cameras;
  std::shared_ptr<ControleurCamera> _ouverte;
  int _selection = 0;
  bool _chargement = true;
  bool _capture = false;
  QString _erreur;

  QComboBox* _choix;
  QStackedWidget* _corps;
  QLabel* _messageErreur;
  CadreApercu* _cadre;
  QPushButton* _capturer;
};
