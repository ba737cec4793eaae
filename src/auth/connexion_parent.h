#pragma once

#include <QString>

// The parent's portal sign-in kept on the device: the telephone in the preference store, the token
// in the protected store. Neither is ever logged; the token is never shown.
struct ConnexionParent {
  static const QString kTelephone;  // "parent_tel"
  static const QString kToken;      // "parent_token"

  QString telephone;
  QString token;

  bool existe() const { return !telephone.isEmpty() && !token.isEmpty(); }

  // "" for a value that is absent. The first read of a run moves a token an earlier version left
  // in the plain preference store into the protected one.
  static ConnexionParent lire();
  static void ecrire(const QString& telephone, const QString& token);
  static void effacer();
};
