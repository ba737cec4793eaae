#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/types.h"

class DatabaseService;
class Executor;
struct ContexteCatalogue;

// What deleting a product will do, gathered before the detailed confirmation.
struct InfosSuppression {
  QString produit;
  double qte = 0;
  QString nature;
  int nbVentes = 0;
  int nbMouvements = 0;
  bool enPanier = false;

  bool suivi() const { return nature != QLatin1String("Service"); }
  static InfosSuppression depuisJson(const QJsonObject& infos);
};

// A product is never erased: its row is marked deleted and its remaining stock leaves the journal by
// one traced movement, so the history stays and the inventory value falls.
class SuppressionProduit {
 public:
  static const QString kMotif;

  static InfosSuppression infosLocales(Executor& db, qint64 id, const QString& barcode, const QString& idm,
                                       const QString& idSuc);
  // Online-only mode asks the server; otherwise the local database. `barcode` is normalised.
  static QCoro::Task<InfosSuppression> infos(ContexteCatalogue c, qint64 id, QString barcode);

  // The detailed confirmation's texts, in order (the product's name first, the small print last).
  static QStringList lignesConfirmation(const InfosSuppression& infos);

  // The local deletion, one transaction, then the notices to the synchronisation engine.
  // `barcode` is normalised; the user is read from the preferences.
  static void supprimerLocal(DatabaseService& db, qint64 id, const QString& barcode,
                             const InfosSuppression& infos, const QString& idm, const QString& idSuc);
  // The stock-out movement of a stored stock other than 0.
  static Row mouvementSortie(Executor& t, qint64 id, const QString& barcode, const InfosSuppression& infos,
                             const QString& idm, const QString& idSuc);
  // That movement's row under the number `num`, without the product's id (a server's copy names the
  // product by its barcode only).
  static Row ligneSortie(const QString& num, const QString& barcode, const InfosSuppression& infos,
                         const QString& idm, const QString& idSuc, const QString& utilisateur,
                         const QString& idUtilisateur);

  // Online-only mode: the server deletes.
  static QCoro::Task<> supprimerEnLigne(ContexteCatalogue c, qint64 id);
  // Online-only mode: the device's live copy of the product goes to the server; failures are logged only.
  static QCoro::Task<> envoiProduits2(ContexteCatalogue c, QString barcode);
};
