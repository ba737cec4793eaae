/*
 * Drives the webcams through Qt Multimedia behind the ServiceCamera and ControleurCamera
 * interfaces. The service lists the devices and creates a controller for one of them; the
 * controller is then started with initialiser(), previewed with apercu() and asked for pictures
 * with prendrePhoto(). Starting and capturing turn Qt signals into coroutine waits of at most 15
 * seconds, and report failure by throwing std::runtime_error.
 */
#include "documents/service_camera.h"

#include <qcoro/qcorosignal.h>

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoWidget>
#include <chrono>
#include <stdexcept>

#include "documents/fichiers_temporaires.h"

namespace {
using namespace std::chrono_literals;

// Owns its three Qt objects, which have no parent. The session goes first in the destructor, while
// the camera and the capture it refers to still exist.
class ControleurCameraQt : public ControleurCamera {
 public:
  explicit ControleurCameraQt(const QCameraDevice& appareil)
      : _camera(new QCamera(appareil)), _capture(new QImageCapture), _session(new QMediaCaptureSession) {
    _session->setCamera(_camera);
    _session->setImageCapture(_capture);
    _capture->setQuality(QImageCapture::HighQuality);
    // The largest picture the camera offers.
    QCameraFormat meilleur;
    // Compares areas: 1920 x 1080 replaces 1280 x 720, and between equal areas the first one
    // listed stays.
    for (const auto& f : appareil.videoFormats())
      if (f.resolution().width() * f.resolution().height() >
          meilleur.resolution().width() * meilleur.resolution().height())
        meilleur = f;
    if (!meilleur.isNull()) _camera->setCameraFormat(meilleur);
  }
  ~ControleurCameraQt() override {
    delete _session;
    delete _capture;
    delete _camera;
  }

  QCoro::Task<> initialiser() override {
    FinAttenteCamera fin;
    QString erreur;
    // fin is the context of both connections, so they end with it and the lambdas cannot touch the
    // locals of a finished call.
    QObject::connect(_camera, &QCamera::activeChanged, &fin, [&fin](bool actif) {
      if (actif) fin.finir();
    });
    QObject::connect(_camera, &QCamera::errorOccurred, &fin, [&](QCamera::Error, const QString& texte) {
      erreur = texte.isEmpty() ? QStringLiteral("erreur inconnue") : texte;
      fin.finir();
    });
    _camera->start();
    // start() may already have succeeded or failed; its signal would then be past, and waiting for
    // it would last the full 15 seconds.
    if (!_camera->isActive() && erreur.isEmpty()) {
      const auto r = co_await qCoro(&fin, &FinAttenteCamera::fini, 15s);
      if (!r && erreur.isEmpty()) erreur = QStringLiteral("la webcam ne répond pas");
    }
    if (!erreur.isEmpty()) throw std::runtime_error(erreur.toStdString());
    const QSize r = _camera->cameraFormat().resolution();
    // 1280 x 720 gives about 1.78. Without a usable resolution the ratio falls back to 4:3, which
    // also avoids a division by zero.
    _ratio = r.height() > 0 ? double(r.width()) / r.height() : 4.0 / 3.0;
    _pret = true;
  }
  bool initialise() const override { return _pret; }
  double ratio() const override { return _ratio; }
  QWidget* apercu(QWidget* parent) override {
    auto* v = new QVideoWidget(parent);
    // The session has a single video output, so the latest preview takes the picture over from an
    // earlier one. The widget belongs to the given parent.
    _session->setVideoOutput(v);
    return v;
  }
  QCoro::Task<QString> prendrePhoto() override {
    const QString chemin = fichiersTemporaires::reserver(QStringLiteral("webcam_"), QStringLiteral(".jpg"));
    FinAttenteCamera fin;
    QString erreur, fichier;
    QObject::connect(_capture, &QImageCapture::imageSaved, &fin, [&](int, const QString& f) {
      fichier = f;
      fin.finir();
    });
    QObject::connect(_capture, &QImageCapture::errorOccurred, &fin,
                     [&](int, QImageCapture::Error, const QString& t) {
                       erreur = t.isEmpty() ? QStringLiteral("erreur inconnue") : t;
                       fin.finir();
                     });
    // A negative id means the capture was not started. A message already received through the
    // signal is kept.
    if (_capture->captureToFile(chemin) < 0 && erreur.isEmpty()) erreur = _capture->errorString();
    if (erreur.isEmpty() && fichier.isEmpty()) {
      const auto r = co_await qCoro(&fin, &FinAttenteCamera::fini, 15s);
      if (!r && erreur.isEmpty()) erreur = QStringLiteral("la webcam ne répond pas");
    }
    if (!erreur.isEmpty()) throw std::runtime_error(erreur.toStdString());
    // The path reported by Qt is returned, not the one that was asked for.
    co_return fichier;
  }
  QCoro::Task<> liberer() override {
    // Stops the camera but keeps the objects, which live until the destructor.
    _pret = false;
    _camera->stop();
    co_return;
  }

 private:
  QCamera* _camera;
  QImageCapture* _capture;
  QMediaCaptureSession* _session;
  double _ratio = 4.0 / 3.0;
  bool _pret = false;
};

class ServiceCameraQt : public ServiceCamera {
 public:
  QCoro::Task<QList<DescriptionCamera>> cameras() override {
    QList<DescriptionCamera> liste;
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
      liste.append({QString::fromLatin1(d.id()), d.description()});
    co_return liste;
  }
  std::shared_ptr<ControleurCamera> creer(DescriptionCamera camera) override {
    // The devices are listed again because the chosen one may have been unplugged since cameras().
    // The id goes through the same Latin-1 conversion there, so the two strings can be compared.
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
      if (QString::fromLatin1(d.id()) == camera.id) return std::make_shared<ControleurCameraQt>(d);
    throw std::runtime_error("webcam débranchée");
  }
};

std::shared_ptr<ServiceCamera>& serviceCameraCourant() {
  static std::shared_ptr<ServiceCamera> s;
  return s;
}
}  // namespace

ServiceCamera& ServiceCamera::instance() {
  auto& s = serviceCameraCourant();
  // Created on first use, and again after setInstance() was given a null pointer.
  if (!s) s = std::make_shared<ServiceCameraQt>();
  return *s;
}

void ServiceCamera::setInstance(std::shared_ptr<ServiceCamera> service) {
  serviceCameraCourant() = std::move(service);
}
