#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The short sounds of the application, one player for all screens.
//
//   LecteurSon::instance().jouer(sons::kBip);  // returns at once; throws ErreurMeruva on failure
//
// A sound is a WAV file of assets/sons/ compiled in under ":/sons/<name>.wav"; add a file there and
// to src/ui/meruva_sons.qrc, and its name here. Playing never waits for the sound to end. A machine
// without an audio output plays nothing and says so once in the console: a beep is no reason to
// cover a screen with messages. A name without a file or a sound that cannot be played makes
// jouer() throw an ErreurMeruva whose French text the caller can show (for instance after
// "Erreur son : ").
namespace sons {
inline const QString kClic = QStringLiteral("clic");          // a confirmed action (sign-in)
inline const QString kTape = QStringLiteral("tape");          // a key or a tile touched
inline const QString kBip = QStringLiteral("bip");            // a code read by the scanner
inline const QString kSynchro = QStringLiteral("synchro");    // sales sent by hand
inline const QString kIntro = QStringLiteral("intro");        // data wiped
inline const QString kLivechat = QStringLiteral("livechat");  // a subscription payment recorded
}  // namespace sons

class LecteurSon {
 public:
  static LecteurSon& instance();
  ~LecteurSon();

  // Starts the sound and returns without waiting for it. Throws ErreurMeruva when it cannot play;
  // without an audio output it returns having played nothing.
  void jouer(const QString& nom);
  // Whether the machine has an audio output right now.
  static bool sortieDisponible();

  // Where the sounds go instead of the audio output (tests); it may throw to refuse a sound.
  // An empty function gives the audio output back.
  using Sortie = std::function<void(const QString& nom)>;
  void setSortie(Sortie sortie);
  // Tests: whether the machine is taken to have no audio output, whatever it has.
  void setSansSortie(bool sansSortie);

 private:
  LecteurSon();
  bool sansSortie() const;
  struct Sons;
  std::unique_ptr<Sons> _sons;
  Sortie _sortie;
  bool _sansSortieSimulee = false;
  bool _sansSortieDit = false;
};

// Tests: while it lives, the sounds asked for are recorded instead of played.
class EnregistreurSons {
 public:
  EnregistreurSons();
  ~EnregistreurSons();
  EnregistreurSons(const EnregistreurSons&) = delete;
  EnregistreurSons& operator=(const EnregistreurSons&) = delete;

  // The names asked for, oldest first (a refused one too).
  QStringList sons() const { return *_sons; }
  // From now on each sound is refused with this text, as a machine without audio would; empty
  // accepts them again. A playback failure, not a missing output (see sansSortie).
  void refuser(const QString& texte) { *_refus = texte; }
  // From now on the machine has no audio output: nothing is played nor recorded.
  void sansSortie(bool oui = true);

 private:
  std::shared_ptr<QStringList> _sons = std::make_shared<QStringList>();
  std::shared_ptr<QString> _refus = std::make_shared<QString>();
};
