#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

struct RequeteHttp;
struct ReponseHttp;

// Which devices the post's local-network service answers: those paired with it. The post shows a
// code; a device that sends it back (POST /appairer) receives a token of its own, which it sends
// with every request ("Authorization: Bearer <jeton>"). Only the tokens' hashes are kept, in the
// preference store, so that pairings outlive a restart. Thread-safe: the checks run on the
// server's threads. Times are read on `horloge`.
//
// A code cannot be guessed: wrong codes are counted per source address, and a source that sent
// kEssaisLibres of them waits before its next try, twice as long after each further one; a code
// keeps its value while it is tried (a guesser's misses never draw another), lives kDureeCodeMs, and
// is suspended after kEssaisParCode misses from all sources together until the post draws another.
// One source waiting never holds up another.
namespace appairageReseauLocal {

inline constexpr char kRoute[] = "/appairer";
inline constexpr int kEssaisLibres = 5;
inline constexpr qint64 kAttenteMinMs = 60'000;
inline constexpr qint64 kAttenteMaxMs = 30 * 60'000;
inline constexpr qint64 kDureeCodeMs = 10 * 60'000;
inline constexpr int kEssaisParCode = 100;
// A source that stops for this long starts again with its free tries.
inline constexpr qint64 kOubliSourceMs = 24 * 3600'000;
// Refused tries are written to the log once per source and period, summed up.
inline constexpr qint64 kPeriodeJournalMs = 60'000;
// Sources remembered at once; past it the one quiet longest is forgotten.
inline constexpr int kSourcesMax = 1024;

struct Poste {
  QString id;
  QString nom;
  QString adresse;  // where it paired from ("" for a pairing kept from before)
  QString depuis;   // when, stored moment ("" likewise)
};

// A source address whose tries were refused since the service started.
struct SourceRefusee {
  QString adresse;
  qint64 essais = 0;        // every refused try: wrong codes and tries made while waiting
  qint64 attenteFin = 0;    // epoch ms until which it waits, 0 when it may try
  qint64 dernierEssai = 0;  // epoch ms
};

// What the post shows, read at once.
struct Vue {
  QString code;
  bool suspendu = false;  // too many misses: no code pairs until the post draws another
  qint64 finCode = 0;     // epoch ms when the code gives way to another
  QList<Poste> postes;
  QList<SourceRefusee> refusees;  // the latest first
};

// The code the post shows, six digits; a new one after each pairing, at its end and on
// renouvelerCode.
QString code();
// The post's request: another code, no longer suspended (the sources' waits stay).
void renouvelerCode();
// Reads the paired devices from the preference store again, with a new code and no source counted
// (the service's start).
void charger();
Vue vue();
int nombrePostes();
// That device must pair again; the others stay.
void oublierPoste(const QString& id);
// Every device must pair again.
void oublierPostes();

// The paired device that sent the request; nothing when it sent no token or an unknown one.
std::optional<Poste> poste(const RequeteHttp& r);
// The refusal of a request from a device that is not paired (the pairing route itself passes).
std::optional<ReponseHttp> refus(const RequeteHttp& r);
// POST /appairer, body {"code": "...", "nom": "..."}: {"jeton": "...", "poste": "..."}, or a refusal
// in French (403 a wrong or suspended code, 429 a source that must wait, with Retry-After).
ReponseHttp appairer(const RequeteHttp& r);

// Tells the screen showing the code that it changed. Notices are coalesced: one waits at most.
class Avis : public QObject {
  Q_OBJECT
 public:
  static Avis& instance();
 Q_SIGNALS:
  void change();
};

}  // namespace appairageReseauLocal
