/*
 * Manages a key file and seals or opens byte arrays with that key. Call cle() first: it
 * initialises libsodium, which sceller() and ouvrir() do not do themselves. A box is laid out as
 * nonce, authentication tag, then encrypted bytes, and both functions rely on that order.
 */
#include "core/boite_secrete.h"

#include <sodium.h>

#include <QFile>

#include "core/erreur.h"

#include <cstdio>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace boiteSecrete {

QByteArray cle(const QString& chemin, bool creer, const QString& messageEchec) {
  if (sodium_init() < 0) throw ErreurMeruva(messageEchec);
  QFile f(chemin);
  if (f.open(QIODevice::ReadOnly)) {
    const QByteArray lue = f.readAll();
    // A file of another length counts as no key. With creer set it is replaced, and boxes sealed
    // under an earlier key no longer open.
    if (lue.size() == crypto_secretbox_KEYBYTES) return lue;
  }
  if (!creer) return {};
  QByteArray nouvelle(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(nouvelle.data(), static_cast<size_t>(nouvelle.size()));
  // Written whole under a temporary name created owner-only, then renamed: never readable by
  // others, never seen half-written.
  const QString temporaire = chemin + QStringLiteral(".nouvelle");
  // NewOnly refuses an existing file, so a leftover from an interrupted run would block creation.
  QFile::remove(temporaire);
  QFile t(temporaire);
  bool ecrit =
      t.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
      t.write(nouvelle) == nouvelle.size() && t.flush();
#ifndef Q_OS_WIN
  // The bytes must reach the disk before the rename, otherwise a power cut could leave the final
  // name on an incomplete key.
  ecrit = ecrit && ::fsync(t.handle()) == 0;
#endif
  t.close();
  // rename replaces the old key in one step where the system allows it.
  bool renomme = ecrit && std::rename(QFile::encodeName(temporaire).constData(),
                                      QFile::encodeName(chemin).constData()) == 0;
#ifdef Q_OS_WIN
  // On Windows, rename fails when the target exists, so the old file is removed first.
  if (ecrit && !renomme) renomme = QFile::remove(chemin) && QFile::rename(temporaire, chemin);
#endif
  if (!renomme) {
    QFile::remove(temporaire);
    throw ErreurMeruva(messageEchec);
  }
  return nouvelle;
}

// The key must hold exactly crypto_secretbox_KEYBYTES bytes, as libsodium reads that many without
// being given a length. The random nonce makes two seals of the same value differ.
QByteArray sceller(const QByteArray& cle, const QByteArray& clair) {
  QByteArray sortie(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clair.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(sortie.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(clair.constData()),
                        static_cast<unsigned long long>(clair.size()), nonce,
                        reinterpret_cast<const unsigned char*>(cle.constData()));
  return sortie;
}

std::optional<QByteArray> ouvrir(const QByteArray& cle, const QByteArray& boite) {
  const int entete = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  // The length check keeps the size computed below from going negative. With a 24-byte nonce and a
  // 16-byte tag, a 40-byte box holds an empty value, which opens as an empty array and not as
  // nullopt.
  if (cle.size() != crypto_secretbox_KEYBYTES || boite.size() < entete) return std::nullopt;
  QByteArray clair(boite.size() - entete, '\0');
  const auto* nonce = reinterpret_cast<const unsigned char*>(boite.constData());
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clair.data()),
                                 nonce + crypto_secretbox_NONCEBYTES,
                                 static_cast<unsigned long long>(boite.size() - crypto_secretbox_NONCEBYTES),
                                 nonce, reinterpret_cast<const unsigned char*>(cle.constData())) != 0)
    return std::nullopt;
  return clair;
}

}  // namespace boiteSecrete
