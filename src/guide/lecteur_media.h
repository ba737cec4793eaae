#pragma once

#include <QObject>
#include <QSize>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

// What the lesson screen asks of a player: a source, a position, play and pause, and for a video the
// picture and its size. The platform's player stands behind it; tests put a recording fake there.
class LecteurMedia : public QObject {
  Q_OBJECT
 public:
  ~LecteurMedia() override = default;

  // Loads the source; pret() or echec() follows once it is known.
  virtual void setSource(const QUrl& source) = 0;
  virtual void setPosition(qint64 ms) = 0;
  virtual void jouer() = 0;
  virtual void pause() = 0;
  virtual qint64 position() const = 0;
  virtual qint64 duree() const = 0;
  virtual bool enLecture() const = 0;
  // The picture's size; empty while unknown or for a sound.
  virtual QSize tailleVideo() const = 0;
  // The surface the picture is drawn on, made once, owned by the parent given.
  virtual QWidget* vue(QWidget* parent) = 0;

 Q_SIGNALS:
  void pret();
  void echec(const QString& raison);
  void positionChangee(qint64 ms);
  void dureeChangee(qint64 ms);
  void lectureChangee(bool enLecture);
  void tailleVideoChangee(QSize taille);
};

// A player for a video (true) or a sound (false).
std::unique_ptr<LecteurMedia> creerLecteurMedia(bool video);
// Tests: what creerLecteurMedia makes instead; empty gives the platform's player back.
using FabriqueLecteurMedia = std::function<std::unique_ptr<LecteurMedia>(bool video)>;
void setFabriqueLecteurMedia(FabriqueLecteurMedia fabrique);
