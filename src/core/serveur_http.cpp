#include "core/serveur_http.h"

#include <httplib.h>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QReadWriteLock>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>
#ifndef _WIN32
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#endif

#include "core/erreur.h"

namespace serveur_http_detail {
struct RouteHttp {
  QString methode;
  QString motif;
  QStringList morceaux;
  GestionnaireHttp gestionnaire;
  FilHttp fil;
};
}  // namespace serveur_http_detail

namespace {
constexpr int valeurHexHttp(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding done here rather than by cpp-httplib, which decodes "%2F" before we can cut
// the path into segments.
QString decoderHttp(QByteArrayView texte, bool plusEnEspace) {
  // A sync lot is half a megabyte of form text: written straight into room reserved once, read through
  // plain pointers and a table (in a build without optimisation, every view access and call counts).
  static constexpr struct Chiffres {
    signed char v[256];
  } kChiffres = [] {
    Chiffres t{};
    for (int c = 0; c < 256; ++c) t.v[c] = static_cast<signed char>(valeurHexHttp(char(c)));
    return t;
  }();
  QByteArray sortie(texte.size(), Qt::Uninitialized);
  char* o = sortie.data();
  const char* p = texte.data();
  const char* const fin = p + texte.size();
  while (p < fin) {
    const char c = *p;
    if (c == '%' && fin - p > 2) {
      const int fort = kChiffres.v[uchar(p[1])];
      const int faible = kChiffres.v[uchar(p[2])];
      if (fort >= 0 && faible >= 0) {
        *o++ = char(fort * 16 + faible);
        p += 3;
        continue;
      }
    }
    *o++ = (c == '+' && plusEnEspace) ? ' ' : c;
    ++p;
  }
  sortie.truncate(o - sortie.data());
  return QString::fromUtf8(sortie);
}

ChampsHttp decoderChampsHttp(QByteArrayView texte) {
  ChampsHttp champs;
  qsizetype debut = 0;
  while (debut <= texte.size()) {
    qsizetype fin = texte.indexOf('&', debut);
    if (fin < 0) fin = texte.size();
    const QByteArrayView morceau = texte.sliced(debut, fin - debut);
    debut = fin + 1;
    if (morceau.isEmpty()) continue;
    const qsizetype egal = morceau.indexOf('=');
    if (egal < 0)
      champs.append({decoderHttp(morceau, true), QString()});
    else
      champs.append({decoderHttp(morceau.first(egal), true), decoderHttp(morceau.sliced(egal + 1), true)});
  }
  return champs;
}

QStringList segmentsHttp(const QString& motif) {
  QStringList s = motif.split(QLatin1Char('/'));
  if (!s.isEmpty() && s.first().isEmpty()) s.removeFirst();
  return s;
}

bool routeCorrespond(const serveur_http_detail::RouteHttp& route, RequeteHttp& r) {
  if (route.methode != QLatin1String("*") && route.methode != r.methode) return false;
  QHash<QString, QString> captures;
  const QStringList& m = route.morceaux;
  for (qsizetype i = 0; i < m.size(); ++i) {
    if (i == m.size() - 1 && m[i] == QLatin1String("*")) {
      r.captures = captures;
      r.reste = r.segments.mid(i);
      return true;
    }
    if (i >= r.segments.size()) return false;
    if (m[i].startsWith(QLatin1Char(':')))
      captures.insert(m[i].mid(1), r.segments[i]);
    else if (m[i] != r.segments[i])
      return false;
  }
  if (m.size() != r.segments.size()) return false;
  r.captures = captures;
  r.reste.clear();
  return true;
}

QString trouverChampHttp(const ChampsHttp& champs, const QString& nom, bool* trouve = nullptr) {
  for (const auto& [cle, valeur] : champs)
    if (cle == nom) {
      if (trouve) *trouve = true;
      return valeur;
    }
  if (trouve) *trouve = false;
  return {};
}

// A handler's call handed to the UI thread; shared, so that a call abandoned at shutdown can
// still finish safely.
struct AppelInterfaceHttp {
  std::mutex mutex;
  std::condition_variable cv;
  bool fini = false;
  ReponseHttp reponse;
};

ReponseHttp appelerGestionnaireHttp(const GestionnaireHttp& g, const RequeteHttp& r, const QString& nom) {
  try {
    return g(r);
  } catch (...) {
    const QString texte = texteErreurCourante(std::current_exception());
    qWarning().noquote() << QStringLiteral("[%1] %2 %3 : erreur %4").arg(nom, r.methode, r.chemin, texte);
    return ReponseHttp::texte(texte, 500);
  }
}

// The server's threads serve other devices: on a till they must leave the processor to the
// cashier's screen first, whatever load the shop's other tills bring.
void abaisserPrioriteFilHttp() {
#ifdef _WIN32
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
  // On Linux a thread has its own nice value; raising it is always allowed.
  const auto tid = id_t(syscall(SYS_gettid));
  errno = 0;
  const int actuelle = getpriority(PRIO_PROCESS, tid);
  if (errno == 0) setpriority(PRIO_PROCESS, tid, std::min(actuelle + 5, 19));
#endif
}

// Set by the pre-routing handler, read when the request's line is logged (same server thread).
thread_local QElapsedTimer chronoRequeteHttp;
thread_local bool journalRequeteFait = false;

#ifdef _WIN32
using TailleSocketHttp = int;
constexpr int kSansSignalHttp = 0;
int sonderSocketHttp(pollfd* p, int ms) { return WSAPoll(p, 1, ms); }
void fermerSocketHttp(socket_t s) {
  shutdown(s, SD_BOTH);
  closesocket(s);
}
#else
using TailleSocketHttp = size_t;
constexpr int kSansSignalHttp = MSG_NOSIGNAL;
int sonderSocketHttp(pollfd* p, int ms) { return poll(p, 1, ms); }
void fermerSocketHttp(socket_t s) {
  shutdown(s, SHUT_RDWR);
  close(s);
}
#endif

void adresseSocketHttp(const sockaddr_storage& a, socklen_t longueur, std::string& ip, int& port) {
  char hote[NI_MAXHOST] = {};
  char service[NI_MAXSERV] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&a), longueur, hote, sizeof(hote), service,
                  sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = hote;
  port = std::atoi(service);
}

}  // namespace

namespace serveur_http_detail {
using HorlogeHttp = std::chrono::steady_clock;

// The moment by which a body begun at `debut` must have brought more than its `recus` bytes: a
// client dripping a byte a second, never silent long enough for the read time-out, is cut there.
HorlogeHttp::time_point limiteCorpsHttp(const LimitesHttp& l, HorlogeHttp::time_point debut, qint64 recus) {
  const qint64 auDela = std::max<qint64>(0, recus - std::max<qint64>(0, l.corpsSansDebit));
  const qint64 ms = std::max(1, l.delaiCorpsMs) + auDela * 1000 / std::max<qint64>(1, l.debitCorpsMin);
  return debut + std::chrono::milliseconds(ms);
}

// How a body must keep coming once its head is whole: the average floor above, a window after
// window floor past the first delaiCorpsMs (what came in a burst buys no time for a drip), and one
// deadline for the whole body by its announced length. Carried from the watcher to the serving
// thread that reads the rest.
struct RythmeCorpsHttp {
  HorlogeHttp::time_point debut{};  // when the head was whole; zero before
  qint64 annonce = -1;              // the announced length; -1 when none is known
  HorlogeHttp::time_point fenetre{};
  qint64 auDebutFenetre = 0;

  // The moment by which more than `recus` bytes must have come; at `maintenant` a window whose
  // due came gives way to the next.
  HorlogeHttp::time_point limite(const LimitesHttp& l, qint64 recus, HorlogeHttp::time_point maintenant) {
    using ms = std::chrono::milliseconds;
    const qint64 debit = std::max<qint64>(1, l.debitCorpsMin);
    const int grace = std::max(1, l.delaiCorpsMs);
    const qint64 taille = annonce >= 0 ? annonce : std::max<qint64>(0, l.corpsMax);
    const qint64 toutMs = std::min<qint64>(grace + taille * 1000 / debit, std::max(grace, l.delaiCorpsMaxMs));
    auto t = std::min(limiteCorpsHttp(l, debut, recus), debut + ms(toutMs));
    if (l.fenetreCorpsMs <= 0 || maintenant < debut + ms(grace)) return t;
    const ms largeur(l.fenetreCorpsMs);
    if (fenetre == HorlogeHttp::time_point{}) {
      fenetre = maintenant;
      auDebutFenetre = recus;
    } else if (maintenant >= fenetre + largeur && recus - auDebutFenetre >= debit * l.fenetreCorpsMs / 1000) {
      fenetre = maintenant;
      auDebutFenetre = recus;
    }
    return std::min(t, fenetre + largeur);
  }
};

constexpr char kSuiteHttp[] = "HTTP/1.1 100 Continue\r\n\r\n";

// One connection's socket as cpp-httplib reads and writes it. The request line and headers must
// all come before one deadline, the body before another (a client dripping a byte a second would
// otherwise hold its thread for hours); every byte after the head counts towards the body's limit,
// whatever it frames. Without a socket it reads its bytes given and keeps what is written.
class FluxHttp : public httplib::Stream {
 public:
  using Horloge = HorlogeHttp;

  // `deja`: the bytes read while the connection waited for its head or body, served first.
  // `rythme`: how its body came so far, if its head was whole before. `suiteEnvoyee`: the client
  // was already told to go on with its body.
  FluxHttp(socket_t s, const std::atomic<socket_t>& ecoute, const LimitesHttp& l, Horloge::time_point accepte,
           std::string deja, RythmeCorpsHttp rythme = {}, bool suiteEnvoyee = false)
      : _s(s),
        _ecoute(ecoute),
        _l(l),
        _lectureMs(std::max(1, l.delaiLectureS) * 1000),
        _ecritureMs(std::max(1, l.delaiEcritureS) * 1000),
        _limiteEntete(accepte + std::chrono::milliseconds(std::max(1, l.delaiEnteteMs))),
        _corpsMax(std::max<qint64>(0, l.corpsMax)),
        _rythme(rythme),
        _suiteEnvoyee(suiteEnvoyee),
        _deja(std::move(deja)) {}

  bool is_readable() const override {
    if (_lusDeja < _deja.size()) return true;
    if (_s == INVALID_SOCKET) {
      _auDela = true;
      return false;
    }
    // Waits until bytes come, the client has been silent too long, or its deadline passed; a body's
    // window that ends meanwhile is looked at again.
    const auto finSilence = Horloge::now() + std::chrono::milliseconds(_lectureMs);
    for (;;) {
      const auto maintenant = Horloge::now();
      const auto limite =
          std::min(finSilence, _enteteLue ? _rythme.limite(_l, _corps, maintenant) : _limiteEntete);
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - maintenant).count();
      if (reste <= 0) return false;
      if (attendre(POLLIN, int(reste), true)) return true;
      if (_ecoute == INVALID_SOCKET) return false;
    }
  }
  // An answer still goes out while the server stops (the 503 of an abandoned call).
  bool is_writable() const override { return _s == INVALID_SOCKET || attendre(POLLOUT, _ecritureMs, false); }

  ssize_t read(char* ptr, size_t size) override {
    if (_corpsDepasse) return -1;
    if (_lusDeja < _deja.size()) {
      const size_t n = std::min(size, _deja.size() - _lusDeja);
      std::memcpy(ptr, _deja.data() + _lusDeja, n);
      _lusDeja += n;
      return compter(ptr, n) ? ssize_t(n) : -1;
    }
    if (_s == INVALID_SOCKET) {
      _auDela = true;
      return 0;  // as the client's close
    }
    if (!is_readable()) return -1;
    const auto n = recv(_s, ptr, TailleSocketHttp(size), 0);
    if (n > 0 && !compter(ptr, size_t(n))) return -1;
    return n;
  }
  ssize_t write(const char* ptr, size_t size) override {
    // cpp-httplib tells the client to go on once more when it reads the head.
    if (_suiteEnvoyee && std::string_view(ptr, size) == std::string_view(kSuiteHttp)) {
      _suiteEnvoyee = false;
      return ssize_t(size);
    }
    if (_s == INVALID_SOCKET) {
      _ecrits.append(ptr, size);
      return ssize_t(size);
    }
    if (!is_writable()) return -1;
    return send(_s, ptr, TailleSocketHttp(size), kSansSignalHttp);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t l = sizeof(a);
    if (getpeername(_s, reinterpret_cast<sockaddr*>(&a), &l) == 0) adresseSocketHttp(a, l, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t l = sizeof(a);
    if (getsockname(_s, reinterpret_cast<sockaddr*>(&a), &l) == 0) adresseSocketHttp(a, l, ip, port);
  }
  socket_t socket() const override { return _s; }

  bool corpsDepasse() const { return _corpsDepasse; }
  // The bytes read ahead that cpp-httplib has not taken yet.
  std::string_view enAvance() const {
    return std::string_view(_deja).substr(std::min(_lusDeja, _deja.size()));
  }
  const std::string& ecrits() const { return _ecrits; }
  bool auDela() const { return _auDela; }

 private:
  // Short slices, so that a stopping server ends a wait for the client at once.
  bool attendre(short evenement, int ms, bool finALArret) const {
    const auto fin = Horloge::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (finALArret && _ecoute == INVALID_SOCKET) return false;
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Horloge::now()).count();
      if (reste <= 0) return false;
      pollfd p{};
      p.fd = _s;
      p.events = evenement;
      const int r = sonderSocketHttp(&p, int(std::min<qint64>(reste, 50)));
      if (r < 0) return false;
      if (r > 0) return true;
    }
  }
  bool compter(const char* octets, size_t n) {
    size_t i = 0;
    while (!_enteteLue && i < n) {
      _derniers = (_derniers << 8) | quint8(octets[i++]);
      // An empty line ends the head, as cpp-httplib reads it: one ended by a bare LF is skipped.
      _enteteLue = (_derniers & 0xFFFFFF) == 0x0A0D0A;
      if (_enteteLue && _rythme.debut == Horloge::time_point{}) _rythme.debut = Horloge::now();
    }
    _corps += qint64(n - i);
    _corpsDepasse = _corps > _corpsMax;
    return !_corpsDepasse;
  }

  const socket_t _s;
  const std::atomic<socket_t>& _ecoute;
  const LimitesHttp _l;
  const int _lectureMs;
  const int _ecritureMs;
  const Horloge::time_point _limiteEntete;
  const qint64 _corpsMax;
  mutable RythmeCorpsHttp _rythme;
  bool _suiteEnvoyee;
  bool _enteteLue = false;
  quint32 _derniers = 0;
  qint64 _corps = 0;
  bool _corpsDepasse = false;
  const std::string _deja;
  size_t _lusDeja = 0;
  std::string _ecrits;
  mutable bool _auDela = false;
};

// The stream of the request this server thread is serving, for the body's checks.
thread_local FluxHttp* fluxCourantHttp = nullptr;

// Set while cpp-httplib's accepting thread hands a socket to our queue.
thread_local bool captureHttp = false;
thread_local socket_t socketCaptureHttp = INVALID_SOCKET;

// Failures the tests ask for: the next n thread starts of a server fail as the system may refuse them.
std::atomic<int> echecsFilsHttp{0};
std::atomic<int> appelsInterfaceHttp{0};
std::atomic<qint64> octetsAttenteHttp{0};
std::atomic<int> enFileHttp{0};

std::thread demarrerFilHttp(std::function<void()> corps) {
  for (int n = echecsFilsHttp.load(); n > 0;)
    if (echecsFilsHttp.compare_exchange_weak(n, n - 1))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  return std::thread(std::move(corps));
}

void envoyerSansAttenteHttp(socket_t s, const char* octets, size_t n) {
#ifdef _WIN32
  send(s, octets, int(n), 0);
#else
  send(s, octets, n, MSG_NOSIGNAL | MSG_DONTWAIT);
#endif
}

// A Content-Length cpp-httplib would read as a number although it is none ("5abc", "-1", "5, 6").
bool longueurLisibleHttp(std::string_view v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A chunk's size line as HTTP/1.1 writes it: hex digits, then maybe an extension, then CRLF.
bool tailleMorceauLisibleHttp(std::string_view l) {
  size_t i = 0;
  while (i < l.size() && std::isxdigit(uchar(l[i]))) ++i;
  if (i == 0) return false;
  while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
  return i == l.size() || l[i] == ';' || l[i] == '\r' || l[i] == '\n';
}

// Whether the chunk sizes among the body's bytes at hand are all readable (the bytes after the head).
bool morceauxLisiblesHttp(std::string_view corps) {
  size_t p = 0;
  for (;;) {
    const size_t e = corps.find('\n', p);
    if (e == std::string_view::npos) return true;
    const std::string_view ligne = corps.substr(p, e + 1 - p);
    if (!tailleMorceauLisibleHttp(ligne)) return false;
    const unsigned long long n = std::strtoull(std::string(ligne).c_str(), nullptr, 16);
    if (n == 0 || n > corps.size()) return true;
    p = e + 1 + size_t(n) + 2;
    if (p >= corps.size()) return true;
  }
}

// How far a connection's bytes go, framed as cpp-httplib will read them: the head, then the body by
// its length, its chunks or up to the client's close. Whenever the framing is in doubt the request
// is handed over at once: a serving thread then reads the rest within the same deadlines, and a
// request the watcher would hold past its end could only wait for its deadline.
class SuiviRequeteHttp {
 public:
  static constexpr size_t kEnteteMax = 16 * 1024;  // beyond, the serving thread reads and refuses it
  // Held past this, a body's rest is read on a serving thread: connexionsMax of them in memory at most.
  static constexpr qint64 kCorpsTenuMax = 1024 * 1024;

  explicit SuiviRequeteHttp(qint64 corpsMax = 0)
      : _garde(std::min(kCorpsTenuMax, std::max<qint64>(0, corpsMax))),
        _corpsMax(std::max<qint64>(0, corpsMax)) {}

  // `octets`: every byte come so far. True once the request goes to a serving thread.
  bool avancer(const std::string& octets) {
    if (_etape == Etape::Tete) {
      if (octets.empty()) return false;
      // What cannot begin a request (a TLS hello, binary) is answered at once, not at the deadline.
      if (uchar(octets.front()) < 'A' || uchar(octets.front()) > 'Z') return prete();
      const size_t l = octets.find('\n');
      if (l == std::string::npos) {
        if (std::any_of(octets.begin(), octets.end(), [](char c) { return uchar(c) < ' ' && c != '\r'; }))
          return prete();
        return octets.size() > kEnteteMax && prete();
      }
      bool avecCorps = false;
      if (!lignePlaine(std::string_view(octets.data(), l + 1), &avecCorps, &_longueurSeule)) return prete();
      const size_t fin = finTete(octets, l + 1);
      if (fin == std::string::npos) return octets.size() > kEnteteMax && prete();
      if (!avecCorps) return prete();
      lireTete(octets, l + 1, fin);
    }
    switch (_etape) {
      case Etape::Prete:
        return true;
      case Etape::Longueur:
        if (octets.size() - _debut >= _longueur) return prete();
        break;
      case Etape::Morceaux:
        if (suivreMorceaux(octets)) return prete();
        break;
      default:
        break;
    }
    if (qint64(octets.size() - _debut) <= _garde) return false;
    _inacheve = true;
    return prete();
  }
  bool corpsCommence() const { return _debut > 0; }  // the head is whole
  // Handed over with its body still coming, past what the watcher holds: a serving thread reads it.
  bool corpsInacheve() const { return _inacheve; }
  qint64 annonce() const { return _longueur > 0 ? qint64(_longueur) : -1; }
  qint64 corpsRecu(const std::string& octets) const {
    return corpsCommence() && octets.size() > _debut ? qint64(octets.size() - _debut) : 0;
  }
  // The client waits to be told to go on before it sends its body.
  bool suiteDemandee() const { return _suite && _etape != Etape::Prete; }

 private:
  enum class Etape { Tete, Longueur, Morceaux, Prete };
  static constexpr size_t kLigneMax = 4096;

  bool prete() {
    _etape = Etape::Prete;
    return true;
  }
  static bool memeMot(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(uchar(x)) == std::tolower(uchar(y));
           });
  }

  // A plain request line: cpp-httplib refuses at once what is not one, or reads it its own way.
  // With a method whose body it reads.
  static bool lignePlaine(std::string_view l, bool* avecCorps, bool* longueurSeule) {
    if (l.size() < 2 || l.substr(l.size() - 2) != "\r\n") return false;
    l.remove_suffix(2);
    const size_t a = l.find(' ');
    const size_t b = l.rfind(' ');
    if (a == std::string_view::npos || b <= a + 1) return false;
    const std::string_view methode = l.substr(0, a);
    const std::string_view cible = l.substr(a + 1, b - a - 1);
    const std::string_view version = l.substr(b + 1);
    *avecCorps = methode == "POST" || methode == "PUT" || methode == "PATCH" || methode == "DELETE";
    // cpp-httplib reads the body of a DELETE only by its Content-Length.
    *longueurSeule = methode == "DELETE";
    if (!*avecCorps && methode != "GET" && methode != "HEAD" && methode != "OPTIONS") return false;
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
    if (cible.front() != '/' || std::count(cible.begin(), cible.end(), '?') > 1) return false;
    return std::none_of(cible.begin(), cible.end(),
                        [](char c) { return uchar(c) <= ' ' || uchar(c) == 0x7F; });
  }

  // Where the head ends: after the first empty line, as cpp-httplib reads them (a line ended by a
  // bare LF is skipped, not an end).
  static size_t finTete(const std::string& t, size_t p) {
    for (;;) {
      const size_t e = t.find('\n', p);
      if (e == std::string::npos) return e;
      if (e == p + 1 && t[p] == '\r') return e + 1;
      p = e + 1;
    }
  }

  // The headers that frame the body, from the lines ended by CRLF; the first of each name counts.
  // cpp-httplib decodes their values and answers some bodies before reading them (a multipart
  // without its boundary, an encoding it does not read): those go to a serving thread at once.
  void lireTete(const std::string& t, size_t p, size_t fin) {
    std::string_view longueur;
    std::string_view transfert;
    std::string_view type;
    bool aLongueur = false;
    bool aTransfert = false;
    bool aType = false;
    bool aSuite = false;
    bool doute = false;
    while (p < fin) {
      const size_t e = t.find('\n', p);
      std::string_view ligne(t.data() + p, e + 1 - p);
      p = e + 1;
      if (ligne.size() < 2 || ligne[ligne.size() - 2] != '\r') continue;
      ligne.remove_suffix(2);
      while (!ligne.empty() && (ligne.back() == ' ' || ligne.back() == '\t')) ligne.remove_suffix(1);
      const size_t dp = ligne.find(':');
      if (dp == std::string_view::npos) continue;
      const std::string_view cle = ligne.substr(0, dp);
      std::string_view valeur = ligne.substr(dp + 1);
      while (!valeur.empty() && (valeur.front() == ' ' || valeur.front() == '\t')) valeur.remove_prefix(1);
      if (valeur.empty()) continue;
      const bool code = valeur.find('%') != std::string_view::npos;
      // A second framing header, or a length that is not one, is refused on a serving thread.
      if (memeMot(cle, "Content-Length")) {
        doute |= aLongueur || code || !longueurLisibleHttp(valeur);
        longueur = valeur;
        aLongueur = true;
      } else if (memeMot(cle, "Transfer-Encoding")) {
        doute |= aTransfert || code;
        transfert = valeur;
        aTransfert = true;
      } else if (!aType && memeMot(cle, "Content-Type")) {
        type = valeur;
        aType = true;
        doute |= code;
      } else if (memeMot(cle, "Content-Encoding")) {
        doute = true;
      } else if (!aSuite && memeMot(cle, "Expect")) {
        _suite = valeur == "100-continue";
        aSuite = true;
      }
    }
    _debut = fin;
    _pos = fin;
    if (type.starts_with("multipart/form-data")) {
      const size_t b = type.find("boundary=");
      const std::string_view limite = b == std::string_view::npos ? std::string_view() : type.substr(b + 9);
      doute |= limite.empty() || limite == "\"\"";
    }
    // cpp-httplib reads some values as C strings, which a NUL cuts short.
    doute |= std::string_view(t.data(), fin).find('\0') != std::string_view::npos;
    if (doute) {
      _etape = Etape::Prete;
    } else if (aTransfert) {
      // Any other coding (or chunks on a DELETE) is refused at once, whatever length comes with it.
      _etape = memeMot(transfert, "chunked") && !_longueurSeule ? Etape::Morceaux : Etape::Prete;
    } else if (aLongueur) {
      const std::string texte(longueur);
      const unsigned long long n = std::strtoull(texte.c_str(), nullptr, 10);
      // Too long a one is refused unread, on a serving thread.
      if (n == 0 || n > quint64(_corpsMax)) {
        _etape = Etape::Prete;
        return;
      }
      _longueur = size_t(n);
      _etape = Etape::Longueur;
    } else {
      _etape = Etape::Prete;
    }
  }

  // True when the chunks are over, or cannot be followed.
  bool suivreMorceaux(const std::string& t) {
    for (;;) {
      if (_phase == Phase::Donnees) {
        if (t.size() < _finDonnees) return false;
        _pos = _finDonnees;
        _phase = Phase::FinDonnees;
      }
      const size_t e = t.find('\n', _pos);
      if (e == std::string::npos) return t.size() - _pos > kLigneMax;
      const std::string ligne = t.substr(_pos, e + 1 - _pos);
      _pos = e + 1;
      switch (_phase) {
        case Phase::Taille: {
          // "-5" or " 5" is no size: handed over at once, where it is refused.
          if (!tailleMorceauLisibleHttp(ligne)) return true;
          char* fin = nullptr;
          const unsigned long n = std::strtoul(ligne.c_str(), &fin, 16);
          if (fin == ligne.c_str() || n == ULONG_MAX) return true;
          if (n == 0) {
            _phase = Phase::Terminale;
            break;
          }
          // Too long a chunk is held up to the bound, then refused on a serving thread.
          _finDonnees = n > SIZE_MAX - _pos ? SIZE_MAX : _pos + size_t(n);
          _phase = Phase::Donnees;
          break;
        }
        case Phase::FinDonnees:
          if (ligne != "\r\n") return true;
          _phase = Phase::Taille;
          break;
        default:
          return true;  // the line after the last chunk
      }
    }
  }

  enum class Phase { Taille, Donnees, FinDonnees, Terminale };
  qint64 _garde;
  qint64 _corpsMax;
  Etape _etape = Etape::Tete;
  bool _longueurSeule = false;
  bool _suite = false;
  bool _inacheve = false;
  size_t _debut = 0;     // where the body begins
  size_t _longueur = 0;  // announced
  size_t _pos = 0;       // the next chunk line
  size_t _finDonnees = 0;
  Phase _phase = Phase::Taille;
};

// An accepted connection on its way to a thread.
struct ConnexionHttp {
  socket_t s = INVALID_SOCKET;
  std::string adresse;
  FluxHttp::Horloge::time_point accepte;
  std::string deja;  // read while its head and body came
  SuiviRequeteHttp suivi;
  FluxHttp::Horloge::time_point dernierOctet;
  RythmeCorpsHttp rythme;
  bool suiteEnvoyee = false;
  bool surnombre = false;       // accepted while every slot was taken: an older one gives its slot
  bool corpsEnLecture = false;  // counted among its address's bodies read on a serving thread
};

// cpp-httplib's server, whose accepting thread only hands each connection over. Limits are applied
// there, before a connection takes anything: its address's share and the total (more are answered
// 503). A connection then waits for its request's head and body without a thread, all of them
// watched by one; only a whole request (or a body past a megabyte) takes a serving thread, from a
// bounded queue (full: 503). Threads start as needed up to a bound, so a few slow handlers never
// hold the others up. Every close is graceful: the client reads its answer, a refusal included,
// rather than a reset.
class ServeurHttplib : public httplib::Server {
 public:
  void appliquer(const LimitesHttp& l) { _limites = l; }
  void preparerFile();
  ServeurHttp::EssaiOctets essayer(const QList<QByteArray>& morceaux);

 private:
  class Distribution;

  bool process_and_close_socket(socket_t sock) override;
  void accueillir(socket_t s);
  void servirConnexion(ConnexionHttp& c);
  void refuser(socket_t s);
  void fermer(socket_t s);
  void liberer(const std::string& adresse);
  bool reserverLectureCorps(const std::string& adresse);
  void rendreLectureCorps(const std::string& adresse);

  // Connections accepted over connexionsMax on their way to the watcher, which makes room for them.
  static constexpr int kSurnombreMax = 64;

  LimitesHttp _limites;
  std::mutex _mutex;
  std::unordered_map<std::string, int> _parAdresse;
  int _total = 0;
  std::unordered_map<std::string, int> _lecturesParAdresse;
  int _lectures = 0;
  std::atomic<Distribution*> _distribution{nullptr};  // the task queue of the running listen loop
};

// The threads of one listen loop: the watcher of connections waiting for their heads (and of the
// closing ones draining), and the serving threads. Nothing here may throw into cpp-httplib's loop:
// a thread that cannot start leaves its work queued or refused.
class ServeurHttplib::Distribution : public httplib::TaskQueue {
 public:
  explicit Distribution(ServeurHttplib& serveur) : _serveur(serveur), _l(serveur._limites) {
    _serveur._distribution = this;
#ifndef _WIN32
    if (pipe(_reveil) != 0) _reveil[0] = _reveil[1] = -1;
#endif
    try {
      _veilleur = demarrerFilHttp([this] { veiller(); });
    } catch (...) {
      // Heads are then read on the serving threads, as they always were.
    }
  }
  ~Distribution() override { arreterTout(); }

  // The accepting thread: the task is cpp-httplib's call for one socket, which gives it to us.
  void enqueue(std::function<void()> tache) override {
    try {
      socketCaptureHttp = INVALID_SOCKET;
      captureHttp = true;
      tache();
      captureHttp = false;
      if (socketCaptureHttp != INVALID_SOCKET) _serveur.accueillir(socketCaptureHttp);
    } catch (...) {
      captureHttp = false;
      if (socketCaptureHttp != INVALID_SOCKET) _serveur.fermer(socketCaptureHttp);
    }
  }
  void shutdown() override { arreterTout(); }

  // False when it could not be taken (the caller refuses the connection).
  bool attendreEntete(ConnexionHttp&& c) {
    {
      std::lock_guard verrou(_mutex);
      if (!_veilleur.joinable() || _fin) return false;
      _enAttente.push_back(std::move(c));
    }
    reveiller();
    return true;
  }
  bool mettreEnFile(ConnexionHttp&& c) {
    std::lock_guard verrou(_mutex);
    if (_fin || qsizetype(_file.size()) >= std::max(1, _l.fileMax)) return false;
    _file.push_back(std::move(c));
    ++enFileHttp;
    if (_libres < qsizetype(_file.size()) && qsizetype(_fils.size()) < std::max(1, _l.filsMax)) {
      try {
        _fils.push_back(demarrerFilHttp([this] { travailler(); }));
      } catch (...) {
        // Served by a thread already there; with none, refused.
        if (_fils.empty()) {
          c = std::move(_file.back());
          _file.pop_back();
          --enFileHttp;
          return false;
        }
      }
    }
    _cv.notify_one();
    return true;
  }
  // A connection answered: its last bytes are drained by the watcher, so that closing it sends no
  // reset over an answer still unread.
  void vider(socket_t s) {
    {
      std::lock_guard verrou(_mutex);
      if (_veilleur.joinable() && !_fin && _aVider.size() < kAViderMax) {
        _aVider.push_back({s, FluxHttp::Horloge::now() + std::chrono::milliseconds(kViderMs)});
        s = INVALID_SOCKET;
      }
    }
    if (s != INVALID_SOCKET)
      fermerSocketHttp(s);
    else
      reveiller();
  }

 private:
  static constexpr size_t kAViderMax = 1024;
  static constexpr int kViderMs = 2000;

  struct AVider {
    socket_t s;
    FluxHttp::Horloge::time_point fin;
  };

  void reveiller() {
#ifndef _WIN32
    if (_reveil[1] >= 0) {
      const char c = 0;
      [[maybe_unused]] const auto n = ::write(_reveil[1], &c, 1);
    }
#endif
  }

  void arreterTout() {
    {
      std::lock_guard verrou(_mutex);
      if (_arrete) return;
      _fin = _arrete = true;
    }
    _cv.notify_all();
    reveiller();
    if (_veilleur.joinable()) _veilleur.join();
    for (std::thread& f : _fils) f.join();
    for (ConnexionHttp& c : _enAttente) {
      _serveur.fermer(c.s);
      _serveur.liberer(c.adresse);
    }
    for (ConnexionHttp& c : _file) {
      _serveur.fermer(c.s);
      if (c.corpsEnLecture) _serveur.rendreLectureCorps(c.adresse);
      _serveur.liberer(c.adresse);
    }
    enFileHttp -= int(_file.size());
    for (const AVider& v : _aVider) fermerSocketHttp(v.s);
    _enAttente.clear();
    _file.clear();
    _aVider.clear();
#ifndef _WIN32
    for (int& f : _reveil)
      if (f >= 0) ::close(f), f = -1;
#endif
    _serveur._distribution = nullptr;
  }

  void travailler() {
    abaisserPrioriteFilHttp();
    for (;;) {
      ConnexionHttp c;
      {
        std::unique_lock verrou(_mutex);
        ++_libres;
        _cv.wait(verrou, [this] { return _fin || !_file.empty(); });
        --_libres;
        if (_file.empty()) return;
        c = std::move(_file.front());
        _file.pop_front();
        --enFileHttp;
      }
      _serveur.servirConnexion(c);
    }
  }

  bool avancer(ConnexionHttp& c, FluxHttp::Horloge::time_point maintenant) {
    const bool tete = !c.suivi.corpsCommence();
    const bool pret = c.suivi.avancer(c.deja);
    if (tete && c.suivi.corpsCommence()) {
      c.rythme.debut = maintenant;
      c.rythme.annonce = c.suivi.annonce();
    }
    if (!pret && !c.suiteEnvoyee && c.suivi.suiteDemandee()) {
      envoyerSansAttenteHttp(c.s, kSuiteHttp, sizeof(kSuiteHttp) - 1);
      c.suiteEnvoyee = true;
    }
    return pret;
  }
  bool horsDelai(ConnexionHttp& c, FluxHttp::Horloge::time_point maintenant) const {
    if (maintenant - c.dernierOctet >= std::chrono::seconds(std::max(1, _l.delaiLectureS))) return true;
    if (!c.suivi.corpsCommence())
      return maintenant - c.accepte >= std::chrono::milliseconds(std::max(1, _l.delaiEnteteMs));
    return maintenant >= c.rythme.limite(_l, c.suivi.corpsRecu(c.deja), maintenant);
  }

  // Connections accepted over the total take the slot of a waiting one: first from the address
  // holding the most, then one still waiting for its head before one whose body has started, then the
  // oldest. A crowd of slow heads or slow bodies cannot keep a new client out; with nothing waiting,
  // the new one is refused.
  void faireDeLaPlace(std::vector<ConnexionHttp>& attente) {
    std::unordered_map<std::string, int> parAdresse;
    for (const ConnexionHttp& c : attente)
      if (c.s != INVALID_SOCKET && !c.surnombre) ++parAdresse[c.adresse];
    for (ConnexionHttp& nouvelle : attente) {
      if (!nouvelle.surnombre) continue;
      nouvelle.surnombre = false;
      ConnexionHttp* ancienne = nullptr;
      const auto avant = [&](const ConnexionHttp& a, const ConnexionHttp& b) {
        const int na = parAdresse[a.adresse], nb = parAdresse[b.adresse];
        if (na != nb) return na > nb;
        if (a.suivi.corpsCommence() != b.suivi.corpsCommence()) return !a.suivi.corpsCommence();
        return a.accepte < b.accepte;
      };
      for (ConnexionHttp& c : attente)
        if (&c != &nouvelle && c.s != INVALID_SOCKET && !c.surnombre && (!ancienne || avant(c, *ancienne)))
          ancienne = &c;
      ConnexionHttp& partante = ancienne ? *ancienne : nouvelle;
      if (ancienne) {
        --parAdresse[ancienne->adresse];
        ++parAdresse[nouvelle.adresse];
      }
      _serveur.refuser(partante.s);
      _serveur.liberer(partante.adresse);
      partante.s = INVALID_SOCKET;
    }
    std::erase_if(attente, [](const ConnexionHttp& c) { return c.s == INVALID_SOCKET; });
  }

  // One pass over every waiting and draining connection; a request whose head and body have come
  // goes to the queue.
  void veiller() {
    std::vector<pollfd> sondes;
    std::vector<char> tampon(64 * 1024);
    for (;;) {
      std::vector<ConnexionHttp> attente;
      std::vector<AVider> vidage;
      {
        std::lock_guard verrou(_mutex);
        if (_fin) return;
        attente.swap(_enAttente);
        vidage.swap(_aVider);
      }
      attente.insert(attente.end(), std::make_move_iterator(_suivies.begin()),
                     std::make_move_iterator(_suivies.end()));
      _suivies.clear();
      faireDeLaPlace(attente);
      vidage.insert(vidage.end(), _videes.begin(), _videes.end());
      _videes.clear();
      sondes.clear();
      for (const ConnexionHttp& c : attente) sondes.push_back({c.s, POLLIN, 0});
      for (const AVider& v : vidage) sondes.push_back({v.s, POLLIN, 0});
#ifndef _WIN32
      if (_reveil[0] >= 0) sondes.push_back({_reveil[0], POLLIN, 0});
      const int r = sondes.empty() ? 0 : poll(sondes.data(), nfds_t(sondes.size()), 50);
#else
      const int r = sondes.empty() ? (std::this_thread::sleep_for(std::chrono::milliseconds(10)), 0)
                                   : WSAPoll(sondes.data(), ULONG(sondes.size()), 10);
#endif
      if (r < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(10));
#ifndef _WIN32
      if (_reveil[0] >= 0 && (sondes.back().revents & POLLIN)) {
        char vide[64];
        [[maybe_unused]] const auto n = ::read(_reveil[0], vide, sizeof vide);
      }
#endif
      const auto maintenant = FluxHttp::Horloge::now();
      for (size_t i = 0; i < attente.size(); ++i) {
        ConnexionHttp& c = attente[i];
        bool pret = false;
        bool perdu = false;
        if (sondes[i].revents & (POLLIN | POLLERR | POLLHUP)) {
          const auto n = recv(c.s, tampon.data(), TailleSocketHttp(tampon.size()), 0);
          if (n > 0) {
            c.deja.append(tampon.data(), size_t(n));
            octetsAttenteHttp += n;
            c.dernierOctet = maintenant;
            pret = avancer(c, maintenant);
          } else if (n == 0 && c.suivi.corpsCommence()) {
            // All sent: a body read up to the close, or one cut short that a serving thread refuses.
            pret = true;
          } else {
            perdu = true;
          }
        }
        if (!pret && !perdu) perdu = horsDelai(c, maintenant);
        if (perdu) {
          _serveur.fermer(c.s);
          _serveur.liberer(c.adresse);
        } else if (pret) {
          const socket_t s = c.s;
          const std::string adresse = c.adresse;
          // A body still coming holds its thread as long as it comes: few of them per address.
          const bool lecture = c.suivi.corpsInacheve();
          const bool reserve = lecture && _serveur.reserverLectureCorps(adresse);
          c.corpsEnLecture = reserve;
          if (lecture != reserve || !mettreEnFile(std::move(c))) {
            if (reserve) _serveur.rendreLectureCorps(adresse);
            _serveur.refuser(s);
            _serveur.liberer(adresse);
          }
        } else {
          _suivies.push_back(std::move(c));
        }
      }
      for (size_t i = 0; i < vidage.size(); ++i) {
        const AVider& v = vidage[i];
        bool fini = maintenant >= v.fin;
        if (!fini && (sondes[attente.size() + i].revents & (POLLIN | POLLERR | POLLHUP)))
          fini = recv(v.s, tampon.data(), TailleSocketHttp(tampon.size()), 0) <= 0;
        if (fini)
          fermerSocketHttp(v.s);
        else
          _videes.push_back(v);
      }
    }
  }

  ServeurHttplib& _serveur;
  const LimitesHttp _l;
  std::mutex _mutex;
  std::condition_variable _cv;
  std::deque<ConnexionHttp> _file;
  std::vector<ConnexionHttp> _enAttente;  // handed over, not yet watched
  std::vector<AVider> _aVider;
  std::vector<ConnexionHttp> _suivies;  // the watcher's own
  std::vector<AVider> _videes;
  std::vector<std::thread> _fils;
  std::thread _veilleur;
  qsizetype _libres = 0;
  bool _fin = false;
  bool _arrete = false;
#ifndef _WIN32
  int _reveil[2] = {-1, -1};
#endif
};

void ServeurHttplib::preparerFile() {
  new_task_queue = [this] { return new Distribution(*this); };
}

bool ServeurHttplib::process_and_close_socket(socket_t sock) {
  if (captureHttp)
    socketCaptureHttp = sock;
  else
    accueillir(sock);
  return true;
}

void ServeurHttplib::accueillir(socket_t s) {
  ConnexionHttp c;
  c.s = s;
  c.accepte = c.dernierOctet = FluxHttp::Horloge::now();
  c.suivi = SuiviRequeteHttp(_limites.corpsMax);
  int port = 0;
  sockaddr_storage a{};
  socklen_t l = sizeof(a);
  if (getpeername(s, reinterpret_cast<sockaddr*>(&a), &l) == 0) adresseSocketHttp(a, l, c.adresse, port);
  Distribution* d = _distribution;
  {
    std::lock_guard verrou(_mutex);
    int& n = _parAdresse[c.adresse];
    const int max = std::max(1, _limites.connexionsMax);
    c.surnombre = _total >= max;
    if (n >= std::max(1, _limites.connexionsParAdresse) ||
        (c.surnombre && (!d || _total >= max + kSurnombreMax))) {
      if (n == 0) _parAdresse.erase(c.adresse);
      return refuser(s);
    }
    ++n;
    ++_total;
  }
  const std::string adresse = c.adresse;
  const bool surnombre = c.surnombre;
  bool pris = false;
  try {
    pris = d && (d->attendreEntete(std::move(c)) || (!surnombre && d->mettreEnFile(std::move(c))));
  } catch (...) {
    pris = false;
  }
  if (!pris) {
    refuser(s);
    liberer(adresse);
  }
}

void ServeurHttplib::servirConnexion(ConnexionHttp& c) {
  try {
    FluxHttp flux(c.s, svr_sock_, _limites, c.accepte, std::move(c.deja), c.rythme, c.suiteEnvoyee);
    fluxCourantHttp = &flux;
    bool fermee = false;
    process_request(flux, true, fermee, {});
  } catch (...) {
    // Out of memory or threads while serving it: that request is lost, the server goes on.
  }
  fluxCourantHttp = nullptr;
  fermer(c.s);
  if (c.corpsEnLecture) rendreLectureCorps(c.adresse);
  liberer(c.adresse);
}

bool ServeurHttplib::reserverLectureCorps(const std::string& adresse) {
  std::lock_guard verrou(_mutex);
  int& n = _lecturesParAdresse[adresse];
  if (n >= std::max(1, _limites.corpsEnLectureParAdresse) || _lectures >= std::max(1, _limites.filsMax / 2)) {
    if (n == 0) _lecturesParAdresse.erase(adresse);
    return false;
  }
  ++n;
  ++_lectures;
  return true;
}

void ServeurHttplib::rendreLectureCorps(const std::string& adresse) {
  std::lock_guard verrou(_mutex);
  --_lectures;
  if (--_lecturesParAdresse[adresse] <= 0) _lecturesParAdresse.erase(adresse);
}

ServeurHttp::EssaiOctets ServeurHttplib::essayer(const QList<QByteArray>& morceaux) {
  ServeurHttp::EssaiOctets essai;
  const auto maintenant = FluxHttp::Horloge::now();
  SuiviRequeteHttp suivi(_limites.corpsMax);
  std::string octets;
  bool pret = false;
  bool suite = false;
  for (const QByteArray& m : morceaux) {
    octets.append(m.constData(), size_t(m.size()));
    if (pret) continue;
    pret = suivi.avancer(octets);
    if (!pret && !suite && suivi.suiteDemandee()) {
      suite = true;
      essai.reponse = kSuiteHttp;
    }
  }
  essai.tenue = !pret;
  RythmeCorpsHttp rythme;
  if (suivi.corpsCommence()) {
    rythme.debut = maintenant;
    rythme.annonce = suivi.annonce();
  }
  FluxHttp flux(INVALID_SOCKET, svr_sock_, _limites, maintenant, std::move(octets), rythme, suite);
  fluxCourantHttp = &flux;
  bool fermee = false;
  try {
    process_request(flux, true, fermee, {});
  } catch (...) {
    fluxCourantHttp = nullptr;
    throw;
  }
  fluxCourantHttp = nullptr;
  essai.reponse += QByteArray::fromStdString(flux.ecrits());
  essai.auDela = flux.auDela();
  return essai;
}

void ServeurHttplib::refuser(socket_t s) {
  static const char kOccupe[] =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 15\r\n"
      "Connection: close\r\n\r\nServeur occupé";
  envoyerSansAttenteHttp(s, kOccupe, sizeof(kOccupe) - 1);
  fermer(s);
}

void ServeurHttplib::fermer(socket_t s) {
#ifdef _WIN32
  shutdown(s, SD_SEND);
#else
  shutdown(s, SHUT_WR);
#endif
  if (Distribution* d = _distribution.load())
    d->vider(s);
  else
    fermerSocketHttp(s);
}

void ServeurHttplib::liberer(const std::string& adresse) {
  std::lock_guard verrou(_mutex);
  --_total;
  if (--_parAdresse[adresse] <= 0) _parAdresse.erase(adresse);
}
}  // namespace serveur_http_detail

using serveur_http_detail::fluxCourantHttp;
using serveur_http_detail::ServeurHttplib;

QString RequeteHttp::parametre(const QString& nom, const QString& defaut) const {
  bool trouve = false;
  const QString v = trouverChampHttp(parametres, nom, &trouve);
  return trouve ? v : defaut;
}

QString RequeteHttp::champ(const QString& nom, const QString& defaut) const {
  bool trouve = false;
  const QString v = trouverChampHttp(champs, nom, &trouve);
  return trouve ? v : defaut;
}

bool RequeteHttp::aChamp(const QString& nom) const {
  bool trouve = false;
  trouverChampHttp(champs, nom, &trouve);
  return trouve;
}

QString RequeteHttp::valeur(const QString& nom, const QString& defaut) const {
  bool trouve = false;
  QString v = trouverChampHttp(champs, nom, &trouve);
  if (trouve) return v;
  v = trouverChampHttp(parametres, nom, &trouve);
  return trouve ? v : defaut;
}

QByteArray RequeteHttp::entete(const QByteArray& nom) const {
  for (const auto& [cle, valeur] : entetes)
    if (cle.compare(nom, Qt::CaseInsensitive) == 0) return valeur;
  return {};
}

ReponseHttp ReponseHttp::texte(const QString& texte, int statut) {
  ReponseHttp r;
  r.statut = statut;
  r.corps = texte.toUtf8();
  return r;
}

ReponseHttp ReponseHttp::json(const QJsonValue& valeur, int statut) {
  ReponseHttp r;
  r.statut = statut;
  r.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  r.corps = valeur.isArray() ? QJsonDocument(valeur.toArray()).toJson(QJsonDocument::Compact)
                             : QJsonDocument(valeur.toObject()).toJson(QJsonDocument::Compact);
  return r;
}

struct ServeurHttp::Etat {
  QString nom;
  ServeurHttplib serveur;
  std::thread fil;
  std::atomic<bool> arret{false};
  std::atomic<bool> journal{true};
  int port = 0;
  QString hote;
  LimitesHttp limites;
  std::atomic<qint64> corpsMax{0};  // the limits in force since demarrer()
  std::atomic<int> partiesMaxHttp{0};
  QObject* relais = nullptr;  // lives on the UI thread; UI-thread handlers run through it

  mutable QReadWriteLock verrouRoutes;
  QList<serveur_http_detail::RouteHttp> routes;
  std::function<std::optional<ReponseHttp>(const RequeteHttp&)> garde;
  mutable std::mutex mutexAttente;
  mutable std::condition_variable cvAttente;

  void appliquerLimites();
  RequeteHttp lire(const httplib::Request& req) const;
  void servir(RequeteHttp& r, httplib::Response& res);
  void repondre(const RequeteHttp& r, const ReponseHttp& rep, httplib::Response& res) const;
  void recevoirCorps(const httplib::Request& req, httplib::Response& res,
                     const httplib::ContentReader& lecteur);
  ReponseHttp surInterface(const GestionnaireHttp& g, const RequeteHttp& r);
};

void ServeurHttp::Etat::appliquerLimites() {
  const LimitesHttp l = limites;
  serveur.appliquer(l);
  // Also bounds the bodies cpp-httplib reads itself (a GET that carries one).
  corpsMax = std::max<qint64>(0, l.corpsMax);
  partiesMaxHttp = l.partiesMax;
  serveur.set_payload_max_length(size_t(corpsMax.load()));
}

RequeteHttp ServeurHttp::Etat::lire(const httplib::Request& req) const {
  RequeteHttp r;
  r.methode = QString::fromStdString(req.method);
  r.cible = QByteArray::fromStdString(req.target);
  const qsizetype q = r.cible.indexOf('?');
  const QByteArrayView cheminBrut = q < 0 ? QByteArrayView(r.cible) : QByteArrayView(r.cible).first(q);
  r.chemin = decoderHttp(cheminBrut, false);
  QList<QByteArray> morceaux = cheminBrut.toByteArray().split('/');
  if (!morceaux.isEmpty() && morceaux.first().isEmpty()) morceaux.removeFirst();
  for (const QByteArray& m : morceaux) r.segments.append(decoderHttp(m, false));
  if (q >= 0) r.parametres = decoderChampsHttp(QByteArrayView(r.cible).sliced(q + 1));
  for (const auto& [cle, valeur] : req.headers)
    r.entetes.append({QByteArray::fromStdString(cle), QByteArray::fromStdString(valeur)});
  r.adresseDistante = QString::fromStdString(req.remote_addr);
  return r;
}

ReponseHttp ServeurHttp::Etat::surInterface(const GestionnaireHttp& g, const RequeteHttp& r) {
  if (!relais) return appelerGestionnaireHttp(g, r, nom);
  auto appel = std::make_shared<AppelInterfaceHttp>();
  const QString n = nom;
  ++serveur_http_detail::appelsInterfaceHttp;
  struct Compte {
    ~Compte() { --serveur_http_detail::appelsInterfaceHttp; }
  } compte;
  QMetaObject::invokeMethod(
      relais,
      [appel, g, r, n] {
        ReponseHttp rep = appelerGestionnaireHttp(g, r, n);
        std::lock_guard verrou(appel->mutex);
        appel->reponse = std::move(rep);
        appel->fini = true;
        appel->cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock verrou(appel->mutex);
  while (!appel->fini) {
    if (arret) return ReponseHttp::texte(QStringLiteral("Serveur en cours d'arrêt"), 503);
    appel->cv.wait_for(verrou, std::chrono::milliseconds(10));
  }
  return appel->reponse;
}

void ServeurHttp::Etat::servir(RequeteHttp& r, httplib::Response& res) {
  GestionnaireHttp gestionnaire;
  FilHttp fil = FilHttp::Serveur;
  std::function<std::optional<ReponseHttp>(const RequeteHttp&)> g;
  {
    QReadLocker verrou(&verrouRoutes);
    g = garde;
  }
  if (g) {
    std::optional<ReponseHttp> refus;
    try {
      refus = g(r);
    } catch (const std::exception&) {
      refus = ReponseHttp::texte(QStringLiteral("Erreur serveur"), 500);
    }
    if (refus) return repondre(r, *refus, res);
  }
  {
    QReadLocker verrou(&verrouRoutes);
    for (const serveur_http_detail::RouteHttp& route : routes)
      if (routeCorrespond(route, r)) {
        gestionnaire = route.gestionnaire;
        fil = route.fil;
        break;
      }
  }
  ReponseHttp rep;
  if (!gestionnaire)
    rep = ReponseHttp::texte(QStringLiteral("Introuvable : %1").arg(r.chemin), 404);
  else if (fil == FilHttp::Interface)
    rep = surInterface(gestionnaire, r);
  else
    rep = appelerGestionnaireHttp(gestionnaire, r, nom);
  repondre(r, rep, res);
}

void ServeurHttp::Etat::repondre(const RequeteHttp& r, const ReponseHttp& rep, httplib::Response& res) const {
  if (journal && rep.journal) {
    qInfo().noquote() << QStringLiteral("[%1] %2 %3 -> %4 (%5 ms)")
                             .arg(nom, r.methode, r.chemin)
                             .arg(rep.statut)
                             .arg(chronoRequeteHttp.isValid() ? chronoRequeteHttp.elapsed() : 0);
  }
  journalRequeteFait = true;
  res.status = rep.statut;
  for (const auto& [cle, valeur] : rep.entetes) res.set_header(cle.toStdString(), valeur.toStdString());
  if (rep.sansLongueur) {
    auto corps = std::make_shared<std::string>(rep.corps.toStdString());
    res.set_chunked_content_provider(
        rep.typeContenu.toStdString(), [corps](size_t decalage, httplib::DataSink& puits) {
          constexpr size_t kMorceau = 64 * 1024;
          if (decalage < corps->size())
            puits.write(corps->data() + decalage, std::min(kMorceau, corps->size() - decalage));
          if (decalage + kMorceau >= corps->size()) puits.done();
          return true;
        });
    return;
  }
  res.set_content(rep.corps.toStdString(), rep.typeContenu.toStdString());
}

// With a content reader cpp-httplib leaves the body to us: it would otherwise refuse form bodies
// over 8 KB (its compiled-in limit) with a 413.
void ServeurHttp::Etat::recevoirCorps(const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& lecteur) {
  RequeteHttp r = lire(req);
  const qint64 max = corpsMax;
  const auto tropGros = [&] {
    repondre(r, ReponseHttp::texte(QStringLiteral("Corps de requête trop volumineux"), 413), res);
  };
  // Refused before a byte of it is read; a chunked body is counted as it comes.
  if (req.has_header("Content-Length") &&
      std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > quint64(max))
    return tropGros();
  qint64 recu = 0;
  const auto compter = [&](size_t n) { return (recu += qint64(n)) <= max; };
  // The stream counts what the parts' contents leave out: boundaries and part headers.
  const auto depasse = [&] { return recu > max || (fluxCourantHttp && fluxCourantHttp->corpsDepasse()); };
  bool tropDeParties = false;
  bool complet = false;
  // A body framed by any other coding than chunked (or chunked on a DELETE, which the library reads
  // only by its length) has no length the server can trust.
  if (req.has_header("Transfer-Encoding") &&
      (req.method == "DELETE" || QString::fromStdString(req.get_header_value("Transfer-Encoding"))
                                         .compare(QLatin1String("chunked"), Qt::CaseInsensitive) != 0)) {
    repondre(r, ReponseHttp::texte(QStringLiteral("Codage de transfert non pris en charge"), 400), res);
    return;
  }
  // A size such as "-5" would have cpp-httplib wait for a chunk that never ends.
  if (req.has_header("Transfer-Encoding") && fluxCourantHttp &&
      !serveur_http_detail::morceauxLisiblesHttp(fluxCourantHttp->enAvance())) {
    repondre(r, ReponseHttp::texte(QStringLiteral("Taille de morceau illisible"), 400), res);
    return;
  }
  if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
    // No body: cpp-httplib would wait for the client to close, then time out.
    complet = true;
  } else if (req.is_multipart_form_data()) {
    std::vector<httplib::MultipartFormData> parties;
    const qsizetype partiesMax = std::max(0, partiesMaxHttp.load());
    complet = lecteur(
        [&](const httplib::MultipartFormData& f) {
          if (qsizetype(parties.size()) >= partiesMax) {
            tropDeParties = true;
            return false;
          }
          parties.push_back(f);
          return true;
        },
        [&](const char* donnees, size_t n) {
          if (!compter(n)) return false;
          parties.back().content.append(donnees, n);
          return true;
        });
    for (const auto& p : parties) {
      if (p.filename.empty())
        r.champs.append({QString::fromStdString(p.name), QString::fromStdString(p.content)});
      else
        r.fichiers.append({QString::fromStdString(p.name), QString::fromStdString(p.filename),
                           QString::fromStdString(p.content_type), QByteArray::fromStdString(p.content)});
    }
  } else {
    complet = lecteur([&](const char* donnees, size_t n) {
      if (!compter(n)) return false;
      r.corps.append(donnees, qsizetype(n));
      return true;
    });
    if (complet && r.entete("Content-Type").toLower().startsWith("application/x-www-form-urlencoded"))
      r.champs = decoderChampsHttp(r.corps);
  }
  if (depasse() || tropDeParties) return tropGros();
  // A body cut short (client gone, time-out, bad chunk) never reaches a handler.
  if (!complet)
    return repondre(r, ReponseHttp::texte(QStringLiteral("Corps de requête incomplet"), 400), res);
  servir(r, res);
}

ServeurHttp::ServeurHttp(const QString& nom) : d(std::make_unique<Etat>()) {
  d->nom = nom;
  if (QCoreApplication::instance()) {
    d->relais = new QObject;
    d->relais->moveToThread(QCoreApplication::instance()->thread());
  }
  // cpp-httplib also sets SO_REUSEPORT, which lets a second server bind a port already in use.
  d->serveur.set_socket_options([](socket_t s) {
    int oui = 1;
#ifdef _WIN32
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&oui), sizeof(oui));
#else
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof(oui));
#endif
  });

  Etat* e = d.get();
  d->serveur.set_pre_routing_handler([e](const httplib::Request& req, httplib::Response& res) {
    chronoRequeteHttp.start();
    journalRequeteFait = false;
    // Two framings of one body: the server and a proxy in front of it could each read another
    // request out of the same bytes (HTTP/1.1 answers 400).
    const auto longueurs = req.headers.equal_range("Content-Length");
    bool double_ = req.headers.count("Transfer-Encoding") > 1;
    for (auto it = longueurs.first; it != longueurs.second; ++it)
      double_ |=
          !serveur_http_detail::longueurLisibleHttp(it->second) || it->second != longueurs.first->second;
    if (!double_) return httplib::Server::HandlerResponse::Unhandled;
    e->repondre(e->lire(req),
                ReponseHttp::texte(QStringLiteral("En-têtes de longueur illisibles ou contradictoires"), 400),
                res);
    return httplib::Server::HandlerResponse::Handled;
  });
  // Requests that cpp-httplib answers itself (unreadable, too long) are logged after the answer.
  d->serveur.set_logger([e](const httplib::Request& req, const httplib::Response& res) {
    if (journalRequeteFait) {
      journalRequeteFait = false;
      return;
    }
    if (!e->journal) return;
    const bool lisible = !req.method.empty() && std::all_of(req.method.begin(), req.method.end(),
                                                            [](char c) { return c >= 'A' && c <= 'Z'; });
    const QString quoi =
        lisible ? QString::fromStdString(req.method + ' ' + req.path) : QStringLiteral("(requête illisible)");
    qInfo().noquote() << QStringLiteral("[%1] %2 -> %3").arg(e->nom, quoi).arg(res.status);
  });
  d->serveur.Get(".*", [e](const httplib::Request& req, httplib::Response& res) {
    RequeteHttp r = e->lire(req);
    e->servir(r, res);
  });
  auto avecCorps = [e](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& lecteur) { e->recevoirCorps(req, res, lecteur); };
  d->serveur.Post(".*", avecCorps);
  d->serveur.Put(".*", avecCorps);
  d->serveur.Patch(".*", avecCorps);
  d->serveur.Delete(".*", avecCorps);
}

ServeurHttp::~ServeurHttp() {
  arreter();
  if (d->relais) {
    if (d->relais->thread() == QThread::currentThread())
      delete d->relais;
    else
      d->relais->deleteLater();
  }
}

void ServeurHttp::get(const QString& motif, GestionnaireHttp gestionnaire, FilHttp fil) {
  route(QStringLiteral("GET"), motif, std::move(gestionnaire), fil);
}

void ServeurHttp::post(const QString& motif, GestionnaireHttp gestionnaire, FilHttp fil) {
  route(QStringLiteral("POST"), motif, std::move(gestionnaire), fil);
}

void ServeurHttp::route(const QString& methode, const QString& motif, GestionnaireHttp gestionnaire,
                        FilHttp fil) {
  serveur_http_detail::RouteHttp r{methode.toUpper(), motif, segmentsHttp(motif), std::move(gestionnaire),
                                   fil};
  QWriteLocker verrou(&d->verrouRoutes);
  for (serveur_http_detail::RouteHttp& existante : d->routes)
    if (existante.methode == r.methode && existante.motif == r.motif) {
      existante = std::move(r);
      return;
    }
  d->routes.append(std::move(r));
}

void ServeurHttp::setJournal(bool actif) { d->journal = actif; }

void ServeurHttp::setGarde(std::function<std::optional<ReponseHttp>(const RequeteHttp&)> garde) {
  QWriteLocker verrou(&d->verrouRoutes);
  d->garde = std::move(garde);
}

void ServeurHttp::setLimites(const LimitesHttp& limites) { d->limites = limites; }
LimitesHttp ServeurHttp::limites() const { return d->limites; }

void ServeurHttp::demarrer(const QString& adresse, int port) {
  if (d->fil.joinable()) throw ErreurMeruva(QStringLiteral("Le serveur %1 tourne déjà").arg(d->nom));
  d->arret = false;
  d->appliquerLimites();
  d->serveur.preparerFile();
  const std::string hote = adresse.toStdString();
  int lie = port;
  if (port == 0)
    lie = d->serveur.bind_to_any_port(hote);
  else if (!d->serveur.bind_to_port(hote, port))
    lie = -1;
  if (lie <= 0) throw ErreurMeruva(QStringLiteral("Impossible d'écouter sur %1:%2").arg(adresse).arg(port));
  d->port = lie;
  d->hote = adresse;
  try {
    d->fil = serveur_http_detail::demarrerFilHttp([e = d.get()] { e->serveur.listen_after_bind(); });
  } catch (...) {
    d->serveur.stop();
    throw ErreurMeruva(QStringLiteral("Impossible de démarrer le serveur %1").arg(d->nom));
  }
  // stop() does nothing until the loop runs: wait for it, so that arreter() always ends it.
  QElapsedTimer attente;
  attente.start();
  while (!d->serveur.is_running() && attente.elapsed() < 5000)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void ServeurHttp::arreter() {
  if (!d->fil.joinable()) return;
  {
    std::lock_guard verrou(d->mutexAttente);
    d->arret = true;
  }
  d->cvAttente.notify_all();
  d->serveur.stop();
  d->fil.join();
  d->port = 0;
}

bool ServeurHttp::enMarche() const { return d->fil.joinable() && d->serveur.is_running(); }
int ServeurHttp::port() const { return d->port; }
QString ServeurHttp::hote() const { return d->hote; }

QString ServeurHttp::adresse() const {
  const QString h =
      d->hote.contains(QLatin1Char(':')) ? QLatin1Char('[') + d->hote + QLatin1Char(']') : d->hote;
  return QStringLiteral("http://%1:%2").arg(h).arg(d->port);
}

void ServeurHttp::echouerDemarragesFils(int n) { serveur_http_detail::echecsFilsHttp = std::max(0, n); }
ServeurHttp::CompteursEssai ServeurHttp::compteursEssai() {
  using namespace serveur_http_detail;
  return {appelsInterfaceHttp.load(), octetsAttenteHttp.load(), enFileHttp.load()};
}

ServeurHttp::EssaiOctets ServeurHttp::essayerOctets(const QList<QByteArray>& morceaux) {
  if (d->fil.joinable()) throw ErreurMeruva(QStringLiteral("Le serveur %1 tourne déjà").arg(d->nom));
  d->appliquerLimites();
  return d->serveur.essayer(morceaux);
}

bool ServeurHttp::patienter(int ms) const {
  std::unique_lock verrou(d->mutexAttente);
  return !d->cvAttente.wait_for(verrou, std::chrono::milliseconds(ms), [this] { return d->arret.load(); });
}
