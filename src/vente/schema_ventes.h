#pragma once

#include <QString>

class DatabaseService;

// The check the sale entry screen runs on opening (not on an online-only device), harmless when its
// work is done. It logs its failures and never throws: the screen opens anyway.
class SchemaVentes {
 public:
  static void verifier(DatabaseService& db);

  // Gives the signed-in firm's rows without a currency the preference `devise`, else
  // `deviseParDefaut`; nothing is filled while both, or the firm, are unknown. `chaqueEtape` also
  // logs each table's count, none changed included.
  static void ajouterColonneDevise(
      DatabaseService& db, const QString& prefixeErreur = QStringLiteral("Erreur ajouterColonneDevise: "),
      const QString& deviseParDefaut = {}, bool chaqueEtape = false);
};
