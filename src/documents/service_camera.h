#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;

// One camera as the system reports it.
struct DescriptionCamera {
  QString id;
  QString nom;
};

// An opened camera: initialised, previewed, one still picture at a time, then released. Its
// failures throw std::runtime_error with the system's text.
class ControleurCamera {
 public:
  virtual ~ControleurCamera() = default;
  virtual QCoro::Task<> initialiser() = 0;
  virtual bool initialise() const = 0;
  // Width over height once initialised.
  virtual double ratio() const = 0;
  // A widget showing the live picture, owned by the caller.
  virtual QWidget* apercu(QWidget* parent) = 0;
  // The path of the picture file written.
  virtual QCoro::Task<QString> prendrePhoto() = 0;
  virtual QCoro::Task<> liberer() = 0;
};

// The computer's cameras (Qt Multimedia); tests put a recording fake in its place.
class ServiceCamera {
 public:
  virtual ~ServiceCamera() = default;
  virtual QCoro::Task<QList<DescriptionCamera>> cameras() = 0;
  // A controller at the high resolution preset, without sound.
  virtual std::shared_ptr<ControleurCamera> creer(DescriptionCamera camera) = 0;

  static ServiceCamera& instance();
  // Null restores the system's cameras.
  static void setInstance(std::shared_ptr<ServiceCamera> service);
};

// Ends a wait on one of several signals (a camera's "ready" or its error).
class FinAttenteCamera : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void finir() { Q_EMIT fini(); }
 Q_SIGNALS:
  void fini();
};
