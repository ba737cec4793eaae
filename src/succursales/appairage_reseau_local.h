#pragma once

#include <QObject>
#include <QString>
#include <optional>

struct RequeteHttp;
struct ReponseHttp;

// Which devices the post's local-network service answers: those paired with it. The post shows a
// code; a device that sends it back (POST /appairer) receives a token of its own, which it sends
// with every request ("Authorization: Bearer <jeton>"). Only the tokens' hashes are kept, in the
// preference store, so that pairings outlive a restart. Thread-safe: the checks run on the
// server's threads.
namespace appairageReseauLocal {

inline constexpr char kRoute[] = "/appairer";
// Wrong codes in a row before the code shown is replaced: a stranger never gets to try them all.
inline constexpr int kEssaisMax = 5;

struct Poste {
  QString id;
  QString nom;
};

// The code the post shows, six digits; a new one after each pairing and after kEssaisMax wrong
// ones.
QString code();
void renouvelerCode();
// Reads the paired devices from the preference store again, with a new code (the service's start).
void charger();
int nombrePostes();
// Every device must pair again.
void oublierPostes();

// The paired device that sent the request; nothing when it sent no token or an unknown one.
std::optional<Poste> poste(const RequeteHttp& r);
// The refusal of a request from a device that is not paired (the pairing route itself passes).
std::optional<ReponseHttp> refus(const RequeteHttp& r);
// POST /appairer, body {"code": "...", "nom": "..."}: {"jeton": "...", "poste": "..."}, or a refusal
// in French.
ReponseHttp appairer(const RequeteHttp& r);

// Tells the screen showing the code that it changed.
class Avis : public QObject {
  Q_OBJECT
 public:
  static Avis& instance();
 Q_SIGNALS:
  void change();
};

}  // namespace appairageReseauLocal
