// The HTTP server under clients dripping their requests a byte at a time, with the default limits:
// first their heads (64 from 2 addresses, then 300 from 10, loopback aliases 127.0.0.x), then their
// bodies after a whole head (the same counts), each dripped a byte a second from a thread of its own
// so that they keep dripping while the normal request waits. Measured: how long a normal request from
// another address waits for its answer, beside the same request with no load. Exits non-zero when one
// takes 1 s or more under dripped heads, 100 ms or more under dripped bodies. Then 64 bodies of
// 60 MB from 2 addresses sent just above the floor after a 1.1 MB burst (goal 100 ms for a third
// address), and 540 dripped heads from 18 addresses that reconnect as they are cut, keeping every
// slot taken: 62 normal requests from a new address, every one answered within 1 s.
//   ./build-bench/bench/bench_serveur_gouttes
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/serveur_http.h"
#include "mesure_bench.h"

namespace {
// The time to a whole answer of a request from 127.0.0.2, in ms; -1 when none came within 30 s.
double requeteNormaleSG(int port, const QByteArray& requete = "GET /ping HTTP/1.1\r\nHost: a\r\n\r\n") {
  QElapsedTimer t;
  t.start();
  QTcpSocket s;
  if (!s.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0)) return -1;
  s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!s.waitForConnected(30000)) return -1;
  s.write(requete);
  QByteArray recu;
  while (!recu.contains("pong") && t.elapsed() < 30000 && s.waitForReadyRead(30000 - int(t.elapsed())))
    recu += s.readAll();
  return recu.contains("pong") ? double(t.nsecsElapsed()) / 1e6 : -1;
}

// Clients that send a whole head announcing a megabyte, then a byte of it a second; their sockets
// are plain ones, dripped from a thread of their own from the moment each is connected.
class CorpsGouttesSG {
 public:
  CorpsGouttesSG(int port, int adresses, int parAdresse) {
    _fil = std::thread([this] {
      while (!_fin) {
        {
          std::lock_guard verrou(_mutex);
          for (int s : _sockets) send(s, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        for (int i = 0; i < 20 && !_fin; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    QElapsedTimer chrono;
    chrono.start();
    const std::string tete = "POST /ping HTTP/1.1\r\nHost: a\r\nContent-Length: 1000000\r\n\r\nx";
    for (int a = 0; a < adresses; ++a)
      for (int i = 0; i < parAdresse; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in moi{};
        moi.sin_family = AF_INET;
        inet_pton(AF_INET, ("127.0.0." + std::to_string(10 + a)).c_str(), &moi.sin_addr);
        sockaddr_in lui{};
        lui.sin_family = AF_INET;
        lui.sin_port = htons(quint16(port));
        inet_pton(AF_INET, "127.0.0.1", &lui.sin_addr);
        if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&moi), sizeof moi) != 0 ||
            connect(s, reinterpret_cast<sockaddr*>(&lui), sizeof lui) != 0) {
          if (s >= 0) close(s);
          continue;
        }
        send(s, tete.data(), tete.size(), MSG_NOSIGNAL);
        std::lock_guard verrou(_mutex);
        _sockets.push_back(s);
      }
    _connexionMs = chrono.elapsed();
  }
  ~CorpsGouttesSG() {
    _fin = true;
    _fil.join();
    for (int s : _sockets) close(s);
  }
  int nombre() const { return int(_sockets.size()); }
  qint64 connexionMs() const { return _connexionMs; }
  // Those the server has closed or refused by now.
  int coupes() const {
    int n = 0;
    for (int s : _sockets) {
      char c;
      const auto r = recv(s, &c, 1, MSG_DONTWAIT | MSG_PEEK);
      n += r >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
    return n;
  }

 private:
  std::mutex _mutex;
  std::vector<int> _sockets;
  std::atomic<bool> _fin{false};
  std::thread _fil;
  qint64 _connexionMs = 0;
};

// Plain sockets from 127.0.0.<10 + address>, connected to the server; -1 when refused.
int connecterSG(int port, int adresse) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in moi{};
  moi.sin_family = AF_INET;
  inet_pton(AF_INET, ("127.0.0." + std::to_string(10 + adresse)).c_str(), &moi.sin_addr);
  sockaddr_in lui{};
  lui.sin_family = AF_INET;
  lui.sin_port = htons(quint16(port));
  inet_pton(AF_INET, "127.0.0.1", &lui.sin_addr);
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&moi), sizeof moi) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&lui), sizeof lui) != 0) {
    if (s >= 0) close(s);
    return -1;
  }
  return s;
}

// Whether the server has answered or closed this socket.
bool coupeSG(int s) {
  char c;
  const auto r = recv(s, &c, 1, MSG_DONTWAIT | MSG_PEEK);
  return r >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

// Clients that announce 60 MB, send 1.1 MB at once, then 17 000 bytes a second: above the floor
// of 16 KB a second, so none is cut by its pace. Their sockets never block the sending thread.
class CorpsRapidesSG {
 public:
  CorpsRapidesSG(int port, int adresses, int parAdresse) {
    const std::string tete = "POST /ping HTTP/1.1\r\nHost: a\r\nContent-Length: 60000000\r\n\r\n";
    for (int a = 0; a < adresses; ++a)
      for (int i = 0; i < parAdresse; ++i) {
        const int s = connecterSG(port, a);
        if (s < 0) continue;
        fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
        _envois.push_back({s, tete + std::string(1100 * 1024, 'x')});
      }
    _fil = std::thread([this] {
      while (!_fin) {
        {
          std::lock_guard verrou(_mutex);
          for (Envoi& e : _envois) {
            e.reste.append(1700, 'x');
            while (!e.reste.empty()) {
              const auto n = send(e.s, e.reste.data(), e.reste.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
              if (n <= 0) break;
              e.reste.erase(0, size_t(n));
            }
            if (e.reste.size() > 4 * 1024 * 1024) e.reste.resize(4 * 1024 * 1024);
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~CorpsRapidesSG() {
    _fin = true;
    _fil.join();
    for (const Envoi& e : _envois) close(e.s);
  }
  int nombre() const { return int(_envois.size()); }
  int coupes() {
    std::lock_guard verrou(_mutex);
    int n = 0;
    for (const Envoi& e : _envois) n += coupeSG(e.s);
    return n;
  }

 private:
  struct Envoi {
    int s;
    std::string reste;
  };
  std::mutex _mutex;
  std::vector<Envoi> _envois;
  std::atomic<bool> _fin{false};
  std::thread _fil;
};

// Clients that drip their heads a byte a second and connect again as soon as they are cut or
// refused, so that every slot stays taken.
class TetesObstineesSG {
 public:
  TetesObstineesSG(int port, int adresses, int parAdresse) : _port(port) {
    for (int a = 0; a < adresses; ++a)
      for (int i = 0; i < parAdresse; ++i) _tetes.push_back({-1, a});
    _fil = std::thread([this] {
      while (!_fin) {
        for (Tete& t : _tetes) {
          if (t.s >= 0 && coupeSG(t.s)) {
            close(t.s);
            t.s = -1;
            ++_reconnexions;
          }
          if (t.s < 0) {
            t.s = connecterSG(_port, t.adresse);
            if (t.s >= 0) send(t.s, "GET /ping HTTP/1.1\r\n", 20, MSG_NOSIGNAL);
          } else {
            send(t.s, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          }
        }
        for (int i = 0; i < 20 && !_fin; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~TetesObstineesSG() {
    _fin = true;
    _fil.join();
    for (const Tete& t : _tetes)
      if (t.s >= 0) close(t.s);
  }
  int reconnexions() const { return _reconnexions; }

 private:
  struct Tete {
    int s;
    int adresse;
  };
  int _port;
  std::vector<Tete> _tetes;
  std::atomic<bool> _fin{false};
  std::atomic<int> _reconnexions{0};
  std::thread _fil;
};

struct ChargeSG {
  int adresses, parAdresse;
};
constexpr ChargeSG kChargesSG[] = {{2, 32}, {10, 30}};
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  ServeurHttp serveur(QStringLiteral("gouttes"));
  serveur.setJournal(false);
  const auto pong = [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("pong")); };
  serveur.get(QStringLiteral("/ping"), pong);
  serveur.post(QStringLiteral("/ping"), pong);
  serveur.demarrer();
  const double repos = requeteNormaleSG(serveur.port());
  int code = 0;
  for (const ChargeSG& c : kChargesSG) {
    std::vector<std::unique_ptr<QTcpSocket>> gouttes;
    for (int a = 0; a < c.adresses; ++a)
      for (int i = 0; i < c.parAdresse; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + a)), 0);
        s->connectToHost(QStringLiteral("127.0.0.1"), quint16(serveur.port()));
        s->waitForConnected(5000);
        s->write("GET /ping HTTP/1.1\r\n");
        s->waitForBytesWritten(1000);
        gouttes.push_back(std::move(s));
      }
    // A byte each, then the normal request while they still drip.
    for (auto& s : gouttes) {
      s->write("X");
      s->waitForBytesWritten(100);
    }
    QThread::msleep(300);
    const double ms = requeteNormaleSG(serveur.port());
    const bool rate = ms < 0 || ms >= 1000;
    std::printf(
        "%3d têtes au compte-gouttes depuis %2d adresses : requête normale d'une autre adresse "
        "%8.1f ms (%s), à vide %.1f ms, objectif < 1000 ms %s\n",
        c.adresses * c.parAdresse, c.adresses, ms, ms < 0 ? "sans réponse en 30 s" : "servie", repos,
        rate ? "MANQUÉ" : "OK");
    if (rate) code = 1;
    gouttes.clear();
    QThread::msleep(200);
  }
  for (const ChargeSG& c : kChargesSG) {
    double get = -1;
    double post = -1;
    int n = 0;
    int coupes = 0;
    qint64 connexionMs = 0;
    {
      CorpsGouttesSG gouttes(serveur.port(), c.adresses, c.parAdresse);
      n = gouttes.nombre();
      connexionMs = gouttes.connexionMs();
      QThread::msleep(500);  // every head in and its body begun
      get = requeteNormaleSG(serveur.port());
      post = requeteNormaleSG(
          serveur.port(),
          "POST /ping HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
          "Content-Length: 3\r\n\r\na=1");
      coupes = gouttes.coupes();
    }
    const bool rate = get < 0 || get >= 100 || post < 0 || post >= 100;
    std::printf(
        "%3d corps au compte-gouttes depuis %2d adresses (connectés en %lld ms, %d coupés ou refusés à la "
        "mesure) : GET normal %8.1f ms, POST normal %8.1f ms (-1 : sans réponse en 30 s), à vide %.1f ms, "
        "objectif < 100 ms %s\n",
        n, c.adresses, static_cast<long long>(connexionMs), coupes, get, post, repos, rate ? "MANQUÉ" : "OK");
    if (rate) code = 1;
    QThread::msleep(200);
  }
  {
    // 64 bodies from 2 addresses just above the floor, past the megabyte the watcher holds.
    double get = -1;
    int n = 0, coupes = 0;
    {
      CorpsRapidesSG rapides(serveur.port(), 2, 32);
      n = rapides.nombre();
      QThread::msleep(3000);  // every burst in, its rest coming at 17 000 B/s
      get = requeteNormaleSG(serveur.port());
      coupes = rapides.coupes();
    }
    const bool rate = get < 0 || get >= 100;
    std::printf(
        "%3d corps de 60 Mo à 17 000 o/s depuis 2 adresses (%d coupés ou refusés à la mesure) : GET normal "
        "d'une troisième adresse %8.1f ms (-1 : sans réponse en 30 s), à vide %.1f ms, objectif < 100 ms "
        "%s\n",
        n, coupes, get, repos, rate ? "MANQUÉ" : "OK");
    if (rate) code = 1;
    QThread::msleep(200);
  }
  {
    // 540 heads from 18 addresses, within their share, reconnecting as they are cut: every slot taken.
    TetesObstineesSG obstinees(serveur.port(), 18, 30);
    QThread::msleep(2000);
    int servies = 0, refusees = 0;
    double pire = 0;
    for (int i = 0; i < 62; ++i) {
      const double ms = requeteNormaleSG(serveur.port());
      if (ms >= 0) {
        ++servies;
        pire = std::max(pire, ms);
      } else {
        ++refusees;
      }
      QThread::msleep(500);
    }
    const bool rate = refusees > 0 || pire >= 1000;
    std::printf(
        "540 têtes au compte-gouttes depuis 18 adresses qui se reconnectent (%d reconnexions) : %d requêtes "
        "normales d'une nouvelle adresse servies sur 62, la plus lente %.1f ms, objectif toutes < 1000 ms "
        "%s\n",
        obstinees.reconnexions(), servies, pire, rate ? "MANQUÉ" : "OK");
    if (rate) code = 1;
  }
  serveur.arreter();
  return code;
}
