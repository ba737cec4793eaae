#pragma once

#include <QString>

// Passwords the device only has to recognise again (offline sign-in, user management): stored as
// Argon2id strings that carry their own parameters and salt. Values written before hashing existed
// are the password itself and still verify, once, until the caller rewrites them.
class MotDePasseLocal {
 public:
  MotDePasseLocal() = delete;

  // A new salt every call. An empty password gives an empty value: nothing to recognise.
  static QString hacher(const QString& motDePasse);
  // Never throws: a damaged value or an unknown function matches nothing; an empty value too.
  static bool verifier(const QString& motDePasse, const QString& stocke);
  static bool estHache(const QString& stocke);
};
