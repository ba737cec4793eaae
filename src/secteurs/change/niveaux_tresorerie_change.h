#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QMap>
#include <QString>

class Executor;

// One holder of exchange cash at a branch, with its net amount per currency.
struct DetenteurAgence {
  QString iu;
  QString nom;
  QMap<QString, double> soldes;
  // The name, else "Caissier " + id, else "Caissier non identifié".
  QString libelle() const;
};

// Where the firm's exchange money is, from the local ledger: the bank, each branch, each holder of
// a branch. Rows count unless cancelled (`status` "1"); a row without a status counts.
class NiveauxTresorerieChange {
 public:
  NiveauxTresorerieChange() = delete;
  static const QString kBanque;  // "__BANQUE__"

  // Whether the firm recorded a starting capital. Throws when the ledger cannot be read: an unknown
  // answer is not a yes.
  static QCoro::Task<bool> capitalEnregistre(Executor* db, QString idm);
  // Currencies whose amount is exactly 0 are left out.
  static QCoro::Task<QMap<QString, double>> enBanque(Executor* db, QString idm);
  static QCoro::Task<QMap<QString, double>> dansAgence(Executor* db, QString idSuc, QString idm);
  // The branch's holders other than the bank, sorted by label in lower case; a currency that ends
  // at 0 stays in a holder's level.
  static QCoro::Task<QList<DetenteurAgence>> parCaissier(Executor* db, QString idSuc, QString idm);
};
