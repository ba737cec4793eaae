#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class DatabaseService;

// Products and sale lines that hold a category's name where its server id belongs get the id.
class ReparationCategories {
 public:
  static constexpr int kTranche = 500;

  struct Statistiques {
    int categories = 0;            // C: category rows read, skipped ones included
    QStringList noms;              // names with both a name and an id, in the categories' order
    QHash<QString, int> produits;  // rewritten products by name
    QHash<QString, int> ventes;    // rewritten sale lines by name
    int totalProduits = 0;
    int totalVentes = 0;
  };

  // Name -> server id, in the order the names were first met; a later category of one name wins.
  static QList<QPair<QString, QString>> carte(const QList<QPair<QString, QString>>& categories);

  // The whole repair on the local database, whatever the device's mode. One autocommit statement
  // per rewritten row, each told to the synchronisation engine; a failure stops the run there
  // (rows rewritten before it stay rewritten).
  static QCoro::Task<Statistiques> updateCategoriesReferences(DatabaseService& db, QString idm);

  static QString texteStatistiques(const Statistiques& s);
  static constexpr const char* kAucuneMiseAJour =
      "⚠️ Aucune mise à jour nécessaire - toutes les catégories sont déjà synchronisées.";
};
