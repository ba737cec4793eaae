#pragma once

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "documents/service_camera.h"
#include "support/fixtures.h"
#include "ui/theme.h"

// Saves the window under MERUVA_CAPTURES as "<nom>_<clair|sombre>.png".
inline void capturerDocuments(QWidget& w, const QString& nom) {
  if (!qEnvironmentVariableIsSet("MERUVA_CAPTURES")) return;
  const QDir dossier(qEnvironmentVariable("MERUVA_CAPTURES"));
  dossier.mkpath(QStringLiteral("."));
  w.grab().save(dossier.filePath(nom +
                                 (theme::estSombre() ? QStringLiteral("_sombre") : QStringLiteral("_clair")) +
                                 QStringLiteral(".png")));
}

// The navigator lets go of a page with deleteLater, which the test's own event pumping does not run.
inline void libererPages() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  epuiserEvenements();
}

// An A4 (or given size) PDF of `pages` pages, each saying its number.
inline QString ecrirePdfEssai(const QString& chemin, int pages, QPageSize taille = QPageSize(QPageSize::A4)) {
  QPdfWriter w(chemin);
  w.setPageSize(taille);
  QPainter p(&w);
  QFont f = p.font();
  f.setPointSize(28);
  p.setFont(f);
  for (int i = 1; i <= pages; ++i) {
    if (i > 1) w.newPage();
    p.drawText(QRect(0, 0, w.width(), w.height() / 3), Qt::AlignCenter, QStringLiteral("Page %1").arg(i));
  }
  return chemin;
}

// Cameras as a test wants them, recording what the screen does with them: "ouvre <n>",
// "initialise <n>", "libere <n>", "photo <n>".
class FausseCamera : public ServiceCamera {
 public:
  struct Reglage {
    QList<DescriptionCamera> cameras;
    QString erreurListe;  // the listing throws
    QString erreurInit;   // every initialisation throws
    int echecsPhoto = 0;  // the first pictures throw
    int delaiInitMs = 0;  // initialisation takes this long
    QString photo;        // the file a picture gives
  };

  static Reglage reglage(QList<DescriptionCamera> cameras, QString erreurListe = {}, QString erreurInit = {},
                         int echecsPhoto = 0, int delaiInitMs = 0) {
    Reglage r;
    r.cameras = std::move(cameras);
    r.erreurListe = std::move(erreurListe);
    r.erreurInit = std::move(erreurInit);
    r.echecsPhoto = echecsPhoto;
    r.delaiInitMs = delaiInitMs;
    return r;
  }

  explicit FausseCamera(Reglage r) : _r(std::move(r)), _journal(std::make_shared<QStringList>()) {}
  QStringList journal() const { return *_journal; }
  // Cameras opened and not released.
  int ouvertes() const { return *_ouvertes; }

  QCoro::Task<QList<DescriptionCamera>> cameras() override {
    if (!_r.erreurListe.isEmpty()) throw std::runtime_error(_r.erreurListe.toStdString());
    auto copie = _r.cameras;  // a returned member would be moved out
    co_return copie;
  }
  std::shared_ptr<ControleurCamera> creer(DescriptionCamera camera) override;

 private:
  friend class FauxControleur;
  Reglage _r;
  std::shared_ptr<QStringList> _journal;
  std::shared_ptr<int> _ouvertes = std::make_shared<int>(0);
  std::shared_ptr<int> _photos = std::make_shared<int>(0);
};

class FauxControleur : public ControleurCamera {
 public:
  FauxControleur(FausseCamera::Reglage r, QString nom, std::shared_ptr<QStringList> journal,
                 std::shared_ptr<int> ouvertes, std::shared_ptr<int> photos)
      : _r(std::move(r)), _nom(std::move(nom)), _journal(journal), _ouvertes(ouvertes), _photos(photos) {
    *_journal << QStringLiteral("ouvre ") + _nom;
    ++*_ouvertes;
  }
  QCoro::Task<> initialiser() override;
  bool initialise() const override { return _pret; }
  double ratio() const override { return 4.0 / 3.0; }
  QWidget* apercu(QWidget* parent) override;
  QCoro::Task<QString> prendrePhoto() override;
  QCoro::Task<> liberer() override;

 private:
  FausseCamera::Reglage _r;
  QString _nom;
  std::shared_ptr<QStringList> _journal;
  std::shared_ptr<int> _ouvertes;
  std::shared_ptr<int> _photos;
  bool _pret = false;
  bool _libere = false;
};
