/*
 * Keeps texts in the preference store only in encrypted form: ecrire encrypts the UTF-8 bytes,
 * writes them as Base64 behind a prefix and stores the result, and lire undoes these steps in
 * reverse. Both go through chiffrerProtege and dechiffrerProtege, which have one implementation
 * over DPAPI and another over a key file, chosen at compile time. A failed encryption raises an
 * error, while a failed decryption reads as an absent value. The pairing header is built on top of
 * lire, so an unreadable token simply gives no header.
 */
#include "auth/preferences_protegees.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include "core/boite_secrete.h"
#include "core/chemins.h"
#include "core/erreur.h"
#include "core/preferences_store.h"

#ifdef Q_OS_WIN
#include <dpapi.h>
#include <windows.h>
#endif

const QString PreferencesProtegees::kPassword = QStringLiteral("password");
const QString PreferencesProtegees::kMdpAdmin = QStringLiteral("mdpadmin");
const QString PreferencesProtegees::kProfilEnAttente = QStringLiteral("profil_maj_en_attente");
const QString PreferencesProtegees::kJetonServeurLocal = QStringLiteral("jeton_serveur_local");

QList<QPair<QByteArray, QByteArray>> PreferencesProtegees::entetesServeurLocal() {
  const auto jeton = lire(kJetonServeurLocal);
  if (!jeton || jeton->isEmpty()) return {};
  return {{QByteArrayLiteral("Authorization"), "Bearer " + jeton->toLatin1()}};
}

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
  // The output buffer belongs to DPAPI's allocation, so it is copied into the byte array before
  // LocalFree releases it.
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
  // The clear text is wiped from the system's buffer before it is freed; only the returned copy
  // remains.
  SecureZeroMemory(sortie.pbData, sortie.cbData);
  LocalFree(sortie.pbData);
  return r;
}
#else
QString cheminCleProtegee() {
  return QDir(chemins::dossierDonnees()).filePath(QStringLiteral(".cle_protection"));
}

const QString kEchecProtection = QStringLiteral("Protection du mot de passe impossible.");

QByteArray chiffrerProtege(const QByteArray& clair) {
  return boiteSecrete::sceller(boiteSecrete::cle(cheminCleProtegee(), true, kEchecProtection), clair);
}

std::optional<QByteArray> dechiffrerProtege(const QByteArray& donnees) {
  try {
    const QByteArray cle = boiteSecrete::cle(cheminCleProtegee(), false, kEchecProtection);
    // An empty key means nothing can be opened, so the value reads as absent.
    if (cle.isEmpty()) return std::nullopt;
    return boiteSecrete::ouvrir(cle, donnees);
  } catch (const ErreurMeruva&) {
    return std::nullopt;
  }
}
#endif
}  // namespace

bool PreferencesProtegees::estProtegee(const QString& cle) {
  // A new protected key must be added here too: ecrire and lire accept any key and do not consult
  // this list.
  return cle == kPassword || cle == kMdpAdmin || cle == kProfilEnAttente || cle == kJetonServeurLocal;
}

void PreferencesProtegees::ecrire(const QString& cle, const QString& texte) {
  auto& prefs = PreferencesStore::instance();
  if (texte.isEmpty()) {
    prefs.remove(cle);
    return;
  }
  const QByteArray chiffre = chiffrerProtege(texte.toUtf8());
  // The cipher text is arbitrary bytes, and Base64 lets it live in a string preference.
  prefs.setString(cle, kPrefixeProtege + QString::fromLatin1(chiffre.toBase64()));
}

std::optional<QString> PreferencesProtegees::lire(const QString& cle) {
  const auto valeur = PreferencesStore::instance().getString(cle);
  // A value without the prefix is treated as absent and never handed back as it stands.
  if (!valeur || !valeur->startsWith(kPrefixeProtege)) return std::nullopt;
  const auto clair =
      dechiffrerProtege(QByteArray::fromBase64(valeur->mid(kPrefixeProtege.size()).toLatin1()));
  if (!clair) return std::nullopt;
  return QString::fromUtf8(*clair);
}

void PreferencesProtegees::effacer(const QString& cle) { PreferencesStore::instance().remove(cle); }
