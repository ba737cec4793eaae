#pragma once
// Load on the local-network server, seen from the serving post's UI thread: one request from a
// thread of its own, and the UI thread's longest pause, whole and net of its waits for a processor.
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

namespace {
// The pairing token every request carries.
inline QByteArray& jetonCharge() {
  static QByteArray j;
  return j;
}

// The status of one request from a thread of its own (0 when no answer came), from the given address:
// a POST for the routes that write the stock, a GET otherwise.
inline int statutCharge(int port, const QByteArray& chemin, const QString& depuis) {
  const QByteArray methode = chemin.contains("Stock/") ? "POST" : "GET";
  QTcpSocket s;
  if (!s.bind(QHostAddress(depuis), 0)) return 0;
  s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!s.waitForConnected(10000)) return 0;
  s.write(methode + ' ' + chemin + " HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + jetonCharge() +
          (methode == "POST" ? "\r\nContent-Length: 0" : "") + "\r\n\r\n");
  QByteArray recu;
  while (s.waitForReadyRead(180000)) recu += s.readAll();
  recu += s.readAll();
  return recu.startsWith("HTTP/1.1 ") ? recu.mid(9, 3).toInt() : 0;
}

// How long this thread has waited for a processor, in ms (Linux's run-queue count; 0 elsewhere): on
// a loaded machine part of a pause is that wait, which no code of the till causes.
double attenteProcesseurMs() {
  QFile f(QStringLiteral("/proc/thread-self/schedstat"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.readAll().split(' ').value(1).toDouble() / 1e6;
}

// The UI thread's longest gap between ticks of a 1 ms timer, whole and net of its waits for a processor.
struct PausesCharge {
  double pauseMs = 0;
  double nettesMs = 0;
  QElapsedTimer depuis;
  double attente = 0;
  void debut() {
    depuis.start();
    attente = attenteProcesseurMs();
  }
  void tic() {
    const double ms = double(depuis.nsecsElapsed()) / 1e6;
    const double a = attenteProcesseurMs();
    pauseMs = std::max(pauseMs, ms);
    nettesMs = std::max(nettesMs, ms - (a - attente));
    depuis.restart();
    attente = a;
  }
};

}  // namespace
