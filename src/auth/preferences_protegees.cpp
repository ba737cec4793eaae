#include "auth/preferences_protegees.h"

#include <sodium.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/preferences_store.h"

#ifdef Q_OS_WIN
#include <dpapi.h>
#include <windows.h>
#else
#include <unistd.h>

#include <cstdio>
#endif

const QString PreferencesProtegees::kPassword = QStringLiteral("password");
const QString PreferencesProtegees::kMdpAdmin = QStringLiteral("mdpadmin");

namespace {
// Marks a stored value as protected, with the form it is in.
const QString kPrefixeProtege = QStringLiteral("protege:v1:");

#ifdef Q_OS_WIN
QByteArray chiffrerProtege(const QByteArray& clair) {
  DATA_BLOB entree{static_cast<DWORD>(clair.size()),
                   reinterpret_cast<BYTE*>(const_cast<char*>(clair.data()))};
  DATA_BLOB sortie{};
  if (!CryptProtectData(&entree, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sortie))
    throw ErreurMeruva(QStringLiteral("Protection du mot de passe impossible."));
  QByteArray r(reinterpret_cast<const char*>(sortie.pbData), static_cast<int>(sortie.cbData));
  LocalFree(sortie.pbData);
  return r;
}

std::optional<QByteArray> dechiffrerProtege(const QByteArray& donnees) {
  DATA_BLOB entree{static_cast<DWORD>(donnees.size()),
                   reinterpret_cast<BYTE*>(const_cast<char*>(donnees.data()))};
  DATA_BLOB sortie{};
  if (!CryptUnprotectData(&entree, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sortie))
    return std::nullopt;
  QByteArray r(reinterpret_cast<const char*>(sortie.pbData), static_cast<int>(sortie.cbData));
  SecureZeroMemory(sortie.pbData, sortie.cbData);
  LocalFree(sortie.pbData);
  return r;
}
#else
QString cheminCleProtegee() {
  return QDir(chemins::dossierDonnees()).filePath(QStringLiteral(".cle_protection"));
}

// The key file is made on first use, readable and writable by its owner only.
QByteArray cleProtegee(bool creer) {
  QFile f(cheminCleProtegee());
  if (f.open(QIODevice::ReadOnly)) {
    const QByteArray cle = f.readAll();
    if (cle.size() == crypto_secretbox_KEYBYTES) return cle;
  }
  if (!creer) return {};
  QByteArray cle(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(cle.data(), static_cast<size_t>(cle.size()));
  // Written whole under a temporary name created owner-only, then renamed: never readable by
  // others, never seen half-written.
  const QString cible = cheminCleProtegee();
  const QString temporaire = cible + QStringLiteral(".nouvelle");
  QFile::remove(temporaire);
  QFile t(temporaire);
  const bool ecrit =
      t.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
      t.write(cle) == cle.size() && t.flush() && ::fsync(t.handle()) == 0;
  t.close();
  if (!ecrit ||
      ::rename(QFile::encodeName(temporaire).constData(), QFile::encodeName(cible).constData()) != 0) {
    QFile::remove(temporaire);
    throw ErreurMeruva(QStringLiteral("Protection du mot de passe impossible."));
  }
  return cle;
}

QByteArray chiffrerProtege(const QByteArray& clair) {
  if (sodium_init() < 0) throw ErreurMeruva(QStringLiteral("Protection du mot de passe impossible."));
  const QByteArray cle = cleProtegee(true);
  QByteArray sortie(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clair.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(sortie.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(clair.constData()),
                        static_cast<unsigned long long>(clair.size()), nonce,
                        reinterpret_cast<const unsigned char*>(cle.constData()));
  return sortie;
}

std::optional<QByteArray> dechiffrerProtege(const QByteArray& donnees) {
  if (sodium_init() < 0) return std::nullopt;
  const int entete = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (donnees.size() < entete) return std::nullopt;
  const QByteArray cle = cleProtegee(false);
  if (cle.isEmpty()) return std::nullopt;
  QByteArray clair(donnees.size() - entete, '\0');
  const auto* nonce = reinterpret_cast<const unsigned char*>(donnees.constData());
  if (crypto_secretbox_open_easy(
          reinterpret_cast<unsigned char*>(clair.data()), nonce + crypto_secretbox_NONCEBYTES,
          static_cast<unsigned long long>(donnees.size() - crypto_secretbox_NONCEBYTES), nonce,
          reinterpret_cast<const unsigned char*>(cle.constData())) != 0)
    return std::nullopt;
  return clair;
}
#endif
}  // namespace

bool PreferencesProtegees::estProtegee(const QString& cle) { return cle == kPassword || cle == kMdpAdmin; }

void PreferencesProtegees::ecrire(const QString& cle, const QString& texte) {
  auto& prefs = PreferencesStore::instance();
  if (texte.isEmpty()) {
    prefs.remove(cle);
    return;
  }
  const QByteArray chiffre = chiffrerProtege(texte.toUtf8());
  prefs.setString(cle, kPrefixeProtege + QString::fromLatin1(chiffre.toBase64()));
}

std::optional<QString> PreferencesProtegees::lire(const QString& cle) {
  const auto valeur = PreferencesStore::instance().getString(cle);
  if (!valeur || !valeur->startsWith(kPrefixeProtege)) return std::nullopt;
  const auto clair =
      dechiffrerProtege(QByteArray::fromBase64(valeur->mid(kPrefixeProtege.size()).toLatin1()));
  if (!clair) return std::nullopt;
  return QString::fromUtf8(*clair);
}

void PreferencesProtegees::effacer(const QString& cle) { PreferencesStore::instance().remove(cle); }
