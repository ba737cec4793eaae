#include "documents/moteur_web.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef MERUVA_WEBENGINE
#include <unistd.h>

#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#endif

#include "documents/selecteur_image.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

#ifdef MERUVA_WEBENGINE
namespace {
// Chromium refuses its sandbox to root (CI containers).
void preparerMoteurWeb() {
  static bool fait = false;
  if (fait) return;
  fait = true;
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Pages without a cache share one private profile.
QWebEngineProfile* profilSansCache() {
  static QWebEngineProfile* p = [] {
    auto* profil = new QWebEngineProfile;
    profil->setHttpCacheType(QWebEngineProfile::NoCache);
    return profil;
  }();
  return p;
}

QString usagePermissionWeb(QWebEnginePage::Feature f) {
  switch (f) {
    case QWebEnginePage::MediaAudioCapture:
      return QStringLiteral("utiliser le micro");
    case QWebEnginePage::MediaVideoCapture:
      return QStringLiteral("utiliser la caméra");
    case QWebEnginePage::MediaAudioVideoCapture:
      return QStringLiteral("utiliser la caméra et le micro");
    case QWebEnginePage::Geolocation:
      return QStringLiteral("connaître votre position");
    case QWebEnginePage::Notifications:
      return QStringLiteral("afficher des notifications");
    default:
      return QStringLiteral("accéder à cet appareil");
  }
}

void demanderPermissionWeb(QWidget* parent, QWebEnginePage* page, const QUrl& origine,
                           QWebEnginePage::Feature f) {
  QPointer<QWebEnginePage> p(page);
  auto* boite =
      new QMessageBox(QMessageBox::Question, QStringLiteral("Autorisation"),
                      QStringLiteral("Autoriser %1 à %2 ?").arg(origine.host(), usagePermissionWeb(f)),
                      QMessageBox::NoButton, parent);
  boite->setObjectName(QStringLiteral("permissionWeb"));
  boite->setAttribute(Qt::WA_DeleteOnClose);
  auto* oui = boite->addButton(QStringLiteral("Autoriser"), QMessageBox::AcceptRole);
  boite->addButton(QStringLiteral("Refuser"), QMessageBox::RejectRole);
  QObject::connect(boite, &QMessageBox::finished, page, [p, boite, oui, origine, f] {
    if (p)
      p->setFeaturePermission(origine, f,
                              boite->clickedButton() == static_cast<QAbstractButton*>(oui)
                                  ? QWebEnginePage::PermissionGrantedByUser
                                  : QWebEnginePage::PermissionDeniedByUser);
  });
  boite->open();
}
}  // namespace

struct MoteurWeb::Prive {
  QWebEngineView* vue = nullptr;
};

MoteurWeb::MoteurWeb(bool cache, QWidget* parent) : QWidget(parent), _d(new Prive) {
  preparerMoteurWeb();
  auto* l = disposition::colonne(this, {});
  _d->vue = new QWebEngineView(this);
  _d->vue->setObjectName(QStringLiteral("vueWeb"));
  if (!cache) _d->vue->setPage(new QWebEnginePage(profilSansCache(), _d->vue));
  auto* s = _d->vue->settings();
  s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  l->addWidget(_d->vue);
  auto* page = _d->vue->page();
  connect(page, &QWebEnginePage::loadStarted, this, &MoteurWeb::chargementDebute);
  connect(page, &QWebEnginePage::loadProgress, this, &MoteurWeb::progression);
  connect(page, &QWebEnginePage::loadFinished, this, &MoteurWeb::chargementTermine);
  connect(page, &QWebEnginePage::titleChanged, this, &MoteurWeb::titreChange);
  // The user decides, as a browser would ask; nothing is granted without an answer.
  connect(page, &QWebEnginePage::featurePermissionRequested, this,
          [this, page](const QUrl& origine, QWebEnginePage::Feature f) {
            demanderPermissionWeb(this, page, origine, f);
          });
  // Only the main frame's navigation comes here: a missing image never does.
  connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
      if (info.errorCode() >= 400) Q_EMIT echec({info.errorCode(), 0, info.errorString()});
      return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
      Q_EMIT echec({0, info.errorCode(), info.errorString()});
  });
}

MoteurWeb::~MoteurWeb() { delete _d; }
bool MoteurWeb::disponible() { return true; }
void MoteurWeb::charger(const QUrl& adresse) { _d->vue->load(adresse); }
bool MoteurWeb::peutReculer() const { return _d->vue->history()->canGoBack(); }
void MoteurWeb::reculer() { _d->vue->back(); }
void MoteurWeb::recharger() { _d->vue->reload(); }
QString MoteurWeb::titre() const { return _d->vue->title(); }
QUrl MoteurWeb::adresse() const { return _d->vue->url(); }

#else

struct MoteurWeb::Prive {
  QUrl adresse;
};

MoteurWeb::MoteurWeb(bool, QWidget* parent) : QWidget(parent), _d(new Prive) {
  auto* l = new QVBoxLayout(this);
  auto* texte = libelle::simple(QStringLiteral("La page s'ouvre dans votre navigateur."), this, "discret",
                                QStringLiteral("pageDansNavigateur"));
  texte->setAlignment(Qt::AlignCenter);
  l->addWidget(texte);
}
MoteurWeb::~MoteurWeb() { delete _d; }
bool MoteurWeb::disponible() { return false; }
void MoteurWeb::charger(const QUrl& adresse) {
  _d->adresse = adresse;
  ouvreurLien::ouvrir(adresse.toString());
}
bool MoteurWeb::peutReculer() const { return false; }
void MoteurWeb::reculer() {}
void MoteurWeb::recharger() {}
QString MoteurWeb::titre() const { return {}; }
QUrl MoteurWeb::adresse() const { return _d->adresse; }
#endif
