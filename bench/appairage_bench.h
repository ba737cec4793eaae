#pragma once
// The benches' devices pair with the post's local-network service as a device does: through its
// route, with the code the post shows.
#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTcpSocket>
#include <QUrl>
#include <cstdio>

#include "auth/preferences_protegees.h"
#include "succursales/appairage_reseau_local.h"

namespace {
// Pairs with `base` (the code given, else the one this process's post shows), from the calling
// thread; keeps the token as this device's, and gives it for requests written by hand.
inline QByteArray appairerBench(const QString& base, QString code = {}) {
  if (code.isEmpty()) code = appairageReseauLocal::code();
  const QUrl url(base);
  QTcpSocket s;
  s.connectToHost(url.host(), quint16(url.port()));
  if (!s.waitForConnected(10000)) return {};
  const QByteArray corps =
      QJsonDocument(QJsonObject{{QStringLiteral("code"), code}}).toJson(QJsonDocument::Compact);
  s.write(
      "POST /appairer HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nConnection: close\r\n"
      "Content-Length: " +
      QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
  QByteArray recu;
  while (s.waitForReadyRead(10000)) recu += s.readAll();
  const QByteArray jeton = QJsonDocument::fromJson(recu.mid(recu.indexOf("\r\n\r\n") + 4))
                               .object()
                               .value(QStringLiteral("jeton"))
                               .toString()
                               .toLatin1();
  if (jeton.isEmpty()) std::printf("appairage refusé : %s\n", recu.left(200).constData());
  PreferencesProtegees::ecrire(PreferencesProtegees::kJetonServeurLocal, QString::fromLatin1(jeton));
  return jeton;
}
}  // namespace
