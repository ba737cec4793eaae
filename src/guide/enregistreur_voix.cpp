/*
 * Records the microphone to a WAV file by letting Qt write raw samples after a provisional header,
 * then rewriting that header once the length is known. Callers get a recorder from a replaceable
 * factory, call demarrer, then arreter, which yields the path.
 */
#include "guide/enregistreur_voix.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>

#include "core/copie_travail.h"
#include "core/erreur.h"

namespace {

// A function-local static is built on first use, so the factory can be set during start-up in any
// order.
FabriqueEnregistreur& fabriqueEnregistreurVoix() {
  static FabriqueEnregistreur f;
  return f;
}

// Byte order is fixed to little-endian whatever the host: 32036 is written as 24 7D 00 00.
void ajouterMot32(QByteArray& o, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  o.append(b, 4);
}
void ajouterMot16(QByteArray& o, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  o.append(b, 2);
}

// Qt's audio input gives raw samples; the header is ours, patched with the sizes at the end.
class EnregistreurMicro : public EnregistreurVoix {
 public:
  QCoro::Task<bool> autorise() override {
    // Without a permission service on this platform, a device with no input is a refused microphone.
    co_return !QMediaDevices::defaultAudioInput().isNull();
  }

  void demarrer(const QString& chemin) override {
    arreterSource();
    const QAudioDevice entree = QMediaDevices::defaultAudioInput();
    if (entree.isNull()) throw ErreurMeruva(QStringLiteral("Aucun micro"));
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!entree.isFormatSupported(format)) throw ErreurMeruva(QStringLiteral("Format du micro refusé"));
    _fichier = std::make_unique<QFile>(chemin);
    if (!_fichier->open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw ErreurMeruva(_fichier->errorString());
    // Reserves the first 44 bytes with a data size of zero; samples follow them.
    _fichier->write(enteteWav(0));
    _source = std::make_unique<QAudioSource>(entree, format);
    _source->start(_fichier.get());
    if (_source->error() != QAudio::NoError) {
      arreterSource();
      throw ErreurMeruva(QStringLiteral("Micro indisponible"));
    }
  }

  std::optional<QString> arreter() override {
    if (!_source || !_fichier) return std::nullopt;
    // Stopping comes before reading the size, so that no sample is added after the count. A file
    // of 32044 bytes gets a data size of 32000, one second of sound.
    _source->stop();
    const qint64 taille = _fichier->size();
    const QString chemin = _fichier->fileName();
    bool ok = taille >= 44 && _fichier->seek(0);
    if (ok) ok = _fichier->write(enteteWav(quint32(taille - 44))) == 44;
    arreterSource();
    if (!ok) return std::nullopt;
    return chemin;
  }

  ~EnregistreurMicro() override { arreterSource(); }

 private:
  // The source writes into the file through a plain pointer, so it must be stopped and destroyed
  // first. Safe to repeat: both pointers may be null.
  void arreterSource() {
    if (_source) _source->stop();
    _source.reset();
    if (_fichier) _fichier->close();
    _fichier.reset();
  }

  std::unique_ptr<QFile> _fichier;
  std::unique_ptr<QAudioSource> _source;
};

}  // namespace

std::unique_ptr<EnregistreurVoix> creerEnregistreurVoix() {
  if (fabriqueEnregistreurVoix()) return fabriqueEnregistreurVoix()();
  return std::make_unique<EnregistreurMicro>();
}

void setFabriqueEnregistreur(FabriqueEnregistreur fabrique) {
  fabriqueEnregistreurVoix() = std::move(fabrique);
}

QByteArray enteteWav(quint32 octetsDonnees, quint32 frequence, quint16 canaux, quint16 bits) {
  QByteArray o;
  o.reserve(44);
  o.append("RIFF", 4);
  // The RIFF size leaves out its own 8 first bytes: 44 - 8 = 36, plus the samples.
  ajouterMot32(o, 36 + octetsDonnees);
  o.append("WAVE", 4);
  o.append("fmt ", 4);
  ajouterMot32(o, 16);
  ajouterMot16(o, 1);  // PCM
  ajouterMot16(o, canaux);
  ajouterMot32(o, frequence);
  ajouterMot32(o, frequence * canaux * bits / 8);
  ajouterMot16(o, quint16(canaux * bits / 8));
  ajouterMot16(o, bits);
  o.append("data", 4);
  ajouterMot32(o, octetsDonnees);
  return o;
}

QString cheminQuestionGuide() { return copieTravail::chemin(QStringLiteral("question_guide.wav")); }
