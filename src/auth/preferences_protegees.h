#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Passwords the device must send back to the server (`password`, `mdpadmin`), kept in the
// preference store encrypted with the account's own protection: DPAPI on Windows; elsewhere a
// secretbox key in a file only the user may read, beside the data. Values are never logged.
class PreferencesProtegees {
 public:
  PreferencesProtegees() = delete;

  static const QString kPassword;         // "password"
  static const QString kMdpAdmin;         // "mdpadmin"
  static const QString kProfilEnAttente;  // "profil_maj_en_attente": it carries the password
  // "jeton_serveur_local": this device's pairing token with the shop's serving post.
  static const QString kJetonServeurLocal;
  // The header that carries it to the serving post ("Authorization: Bearer ..."); none before pairing.
  static QList<QPair<QByteArray, QByteArray>> entetesServeurLocal();
  static bool estProtegee(const QString& cle);

  // An empty text removes the key.
  static void ecrire(const QString& cle, const QString& texte);
  // Absent when unset, or when it cannot be read back on this account (another user's copy).
  static std::optional<QString> lire(const QString& cle);
  static void effacer(const QString& cle);
};
