#include "documents/moteur_web.h"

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
}  // namespace

struct MoteurWeb::Prive {
  QWebEngineView* vue = nullptr;
};

MoteurWeb::MoteurWeb(bool cache, QWidget* parent) : QWidget(parent), _d(new Prive) {
  preparerMoteurWeb();
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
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

MoteurWeb::MoteurWeb(bool, QWidget* parent) : QWidget(parent), _d(new Prive) {}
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
