#pragma once

#include <QString>

class DatabaseService;

// The checks the sale entry screen runs on opening (not on an online-only device), in this order,
// each harmless when its work is done. They log their failures and never throw: the screen opens
// anyway.
class SchemaVentes {
 public:
  static void verifier(DatabaseService& db);

  static void checkAndAddColumns(DatabaseService& db);
  // Adds `devise` where it lacks and gives the signed-in firm's rows without one the preference
  // `devise`, else `deviseParDefaut`; nothing is filled while both, or the firm, are unknown.
  // `chaqueEtape` also logs each column added and each table's count, none changed included.
  static void ajouterColonneDevise(
      DatabaseService& db, const QString& prefixeErreur = QStringLiteral("Erreur ajouterColonneDevise: "),
      const QString& deviseParDefaut = {}, bool chaqueEtape = false);
  static void ajouterColonnesUnitesVentes(DatabaseService& db);
  static void _createPerfIndexes(DatabaseService& db);
};
