// The HTTP server under clients dripping their request heads a byte at a time: 64 from 2 addresses,
// then 300 from 10 (loopback aliases 127.0.0.x), with the default limits. Measured: how long a normal
// request from another address waits for its answer, beside the same request with no load. Exits
// non-zero when one takes 1 s or more.
//   ./build-bench/bench/bench_serveur_gouttes
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/serveur_http.h"
#include "mesure_bench.h"

namespace {
// The time to a whole answer of GET /ping from 127.0.0.2, in ms; -1 when none came within 30 s.
double requeteNormaleSG(int port) {
  QElapsedTimer t;
  t.start();
  QTcpSocket s;
  if (!s.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0)) return -1;
  s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!s.waitForConnected(30000)) return -1;
  s.write("GET /ping HTTP/1.1\r\nHost: a\r\n\r\n");
  QByteArray recu;
  while (!recu.contains("pong") && t.elapsed() < 30000 && s.waitForReadyRead(30000 - int(t.elapsed())))
    recu += s.readAll();
  return recu.contains("pong") ? double(t.nsecsElapsed()) / 1e6 : -1;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  ServeurHttp serveur(QStringLiteral("gouttes"));
  serveur.setJournal(false);
  serveur.get(QStringLiteral("/ping"),
              [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("pong")); });
  serveur.demarrer();
  const double repos = requeteNormaleSG(serveur.port());
  int code = 0;
  const struct { int adresses, parAdresse; } charges[] = {{2, 32}, {10, 30}};
  for (const auto& c : charges) {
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
        "%3d clients au compte-gouttes depuis %2d adresses : requête normale d'une autre adresse "
        "%8.1f ms (%s), à vide %.1f ms, objectif < 1000 ms %s\n",
        c.adresses * c.parAdresse, c.adresses, ms, ms < 0 ? "sans réponse en 30 s" : "servie", repos,
        rate ? "MANQUÉ" : "OK");
    if (rate) code = 1;
    gouttes.clear();
    QThread::msleep(200);
  }
  serveur.arreter();
  return code;
}
