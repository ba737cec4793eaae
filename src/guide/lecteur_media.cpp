/*
 * Plays a video or a sound through Qt's QMediaPlayer and turns its status changes into the signals
 * of the player interface. Callers get a player from the factory function, which asks the
 * replaceable maker first and builds the Qt one when that is empty. Setting a source opens a wait
 * that at most one success or failure signal ends; position, duration and play state are passed on
 * as they change. A video draws on a widget made at the first request for it.
 */
#include "guide/lecteur_media.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

// The static is built at the first call, so it is ready whatever the order in which other files
// initialise.
FabriqueLecteurMedia& fabriqueLecteurMedia() {
  static FabriqueLecteurMedia f;
  return f;
}

class LecteurMediaQt : public LecteurMedia {
 public:
  explicit LecteurMediaQt(bool video) : _video(video) {
    _lecteur.setAudioOutput(&_sortie);
    connect(&_lecteur, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
      // One source can report both LoadedMedia and BufferedMedia, or both InvalidMedia and
      // errorOccurred. The first to come sets the flag and the others stay silent until the next
      // setSource.
      if (_annonce) return;
      if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) {
        _annonce = true;
        Q_EMIT pret();
      } else if (s == QMediaPlayer::InvalidMedia) {
        _annonce = true;
        Q_EMIT echec(_lecteur.errorString());
      }
    });
    connect(&_lecteur, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& texte) {
      if (_annonce) return;
      _annonce = true;
      Q_EMIT echec(texte);
    });
    connect(&_lecteur, &QMediaPlayer::positionChanged, this, &LecteurMedia::positionChangee);
    connect(&_lecteur, &QMediaPlayer::durationChanged, this, &LecteurMedia::dureeChangee);
    connect(&_lecteur, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState e) {
      Q_EMIT lectureChangee(e == QMediaPlayer::PlayingState);
    });
  }
  // The surface belongs to its parent widget, so it may outlive the player or be gone already; the
  // QPointer tells which, and only a living one is detached.
  ~LecteurMediaQt() override {
    _lecteur.stop();
    if (_surface) _lecteur.setVideoOutput(nullptr);
  }

  void setSource(const QUrl& source) override {
    // Cleared before the player gets the source, so that a status change made during that call is
    // still announced.
    _annonce = false;
    _lecteur.setSource(source);
  }
  void setPosition(qint64 ms) override { _lecteur.setPosition(ms); }
  void jouer() override { _lecteur.play(); }
  void pause() override { _lecteur.pause(); }
  qint64 position() const override { return _lecteur.position(); }
  qint64 duree() const override { return _lecteur.duration(); }
  bool enLecture() const override { return _lecteur.playbackState() == QMediaPlayer::PlayingState; }
  QSize tailleVideo() const override { return _taille; }
  QWidget* vue(QWidget* parent) override {
    if (!_video) return nullptr;
    // If the parent has deleted the surface, the QPointer is null and a new one is made under the
    // parent given now; while it lives, the argument is ignored.
    if (!_surface) {
      _surface = new QVideoWidget(parent);
      _surface->setObjectName(QStringLiteral("surfaceVideo"));
      _lecteur.setVideoOutput(_surface.data());
      connect(_surface->videoSink(), &QVideoSink::videoSizeChanged, this, [this] {
        if (!_surface) return;
        _taille = _surface->videoSink()->videoSize();
        Q_EMIT tailleVideoChangee(_taille);
      });
    }
    return _surface;
  }

 private:
  bool _video;
  bool _annonce = false;
  QSize _taille;
  QMediaPlayer _lecteur;
  QAudioOutput _sortie;
  QPointer<QVideoWidget> _surface;
};

}  // namespace

std::unique_ptr<LecteurMedia> creerLecteurMedia(bool video) {
  if (fabriqueLecteurMedia()) return fabriqueLecteurMedia()(video);
  return std::make_unique<LecteurMediaQt>(video);
}

void setFabriqueLecteurMedia(FabriqueLecteurMedia fabrique) { fabriqueLecteurMedia() = std::move(fabrique); }
