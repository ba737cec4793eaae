#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Records a spoken question to a WAV file: 16 kHz, mono, 16-bit PCM. The guide only needs these three
// steps, so that tests and machines without a microphone can stand in for the platform.
class EnregistreurVoix {
 public:
  virtual ~EnregistreurVoix() = default;
  // Whether the microphone may be used (the platform may ask the user).
  virtual QCoro::Task<bool> autorise() = 0;
  // Starts writing to the file; throws when it cannot.
  virtual void demarrer(const QString& chemin) = 0;
  // Ends the recording: the file's path, or none when stopping failed.
  virtual std::optional<QString> arreter() = 0;
};

using FabriqueEnregistreur = std::function<std::unique_ptr<EnregistreurVoix>()>;
// The recorder on the default audio input; tests put a fake in its place (empty: the real one).
std::unique_ptr<EnregistreurVoix> creerEnregistreurVoix();
void setFabriqueEnregistreur(FabriqueEnregistreur fabrique);

// The 44-byte header of a PCM WAV file holding `octetsDonnees` bytes of samples.
QByteArray enteteWav(quint32 octetsDonnees, quint32 frequence = 16000, quint16 canaux = 1, quint16 bits = 16);
// `question_guide.wav` in the temporary folder, rewritten at each question.
QString cheminQuestionGuide();
