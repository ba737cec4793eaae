#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include "core/serveur_client.h"

class Executor;

// On an online-only device, keeps a recent local copy of the branch's data (products, a week of
// journal, customers, the sector's tables) so that it can fall back to local mode, and gives the
// sale screens the products changed on the server.
class MirrorService {
 public:
  static MirrorService& instance();

  // At most every 15 minutes; never fails (errors are logged).
  QCoro::Task<> importSilencieux();
  // The product rows written, as the server sent them.
  QCoro::Task<QJsonArray> importProduitsDelta(bool force = false);

  static QString _cleMaj(const QString& idm, const QString& idsuc);
  static QString _cleComplet(const QString& idm, const QString& idsuc);
  // Inside the caller's transaction: products updated in place by barcode, so that the sale lines
  // keep pointing at them; local rows waiting to be sent are left alone. Gives the barcodes written.
  static QStringList _upsertProduits(Executor& tx, const QJsonArray& lignes, const QString& idm,
                                     const QString& idsuc);

  // Tests: forgets the last product-delta time.
  void reinitialiser();
  // Tests: a copy or a product import is under way.
  bool _occupe() const { return _occupeCopie || _occupeProduits; }

 private:
  MirrorService() = default;
  struct Contexte {
    QString idm;
    QString idsuc;
    QString debut;  // dated actions: start_date and end_date
    QString fin;
    // Off when the copy's own balance pass follows: a second pass would count again the journal
    // rows not yet sent.
    bool recaler = true;
  };
  enum class Sorte { Table, ParIu, Journal };
  QCoro::Task<ReponseServeur> _post(QString action, Contexte ctx, bool date);
  QCoro::Task<QJsonArray> _importProduits(Contexte ctx);
  QCoro::Task<QJsonArray> _importProduitsDeltaInterne(Contexte ctx);
  QCoro::Task<QJsonArray> _importProduitsComplet(Contexte ctx);
  QCoro::Task<> copier(Sorte sorte, QString action, QString table, bool date, QString cle, Contexte ctx);

  bool _occupeCopie = false;
  bool _occupeProduits = false;
  QDateTime _dernierDelta;
};
