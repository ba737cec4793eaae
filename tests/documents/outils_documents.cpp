/*
 * Fake cameras for the document screens: the service and its controllers share one journal and two
 * counters through shared pointers, so a test reads through the service what each controller did.
 */
#include "outils_documents.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "core/taches.h"

std::shared_ptr<ControleurCamera> FausseCamera::creer(DescriptionCamera camera) {
  return std::make_shared<FauxControleur>(_r, camera.id, _journal, _ouvertes, _photos);
}

QCoro::Task<> FauxControleur::initialiser() {
  if (_r.delaiInitMs > 0)
    co_await attendreTantQueVit(QCoreApplication::instance(), std::chrono::milliseconds(_r.delaiInitMs));
  if (!_r.erreurInit.isEmpty()) throw std::runtime_error(_r.erreurInit.toStdString());
  *_journal << QStringLiteral("initialise ") + _nom;
  _pret = true;
}

QWidget* FauxControleur::apercu(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QStringLiteral("apercuFaux"));
  l->setScaledContents(true);
  l->setPixmap(QPixmap(_r.photo));
  return l;
}

QCoro::Task<QString> FauxControleur::prendrePhoto() {
  *_journal << QStringLiteral("photo ") + _nom;
  // The count rises before the test and is shared by the service's controllers: with echecsPhoto
  // at 2, the third picture succeeds.
  if ((*_photos)++ < _r.echecsPhoto) throw std::runtime_error("capteur occupé");
  co_return _r.photo;
}

QCoro::Task<> FauxControleur::liberer() {
  // A second release neither lowers the open count nor writes to the journal.
  if (!_libere) {
    _libere = true;
    --*_ouvertes;
    *_journal << QStringLiteral("libere ") + _nom;
  }
  co_return;
}
