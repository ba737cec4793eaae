#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QString>

#include "core/types.h"

class Executor;
using ChampsRecouvrement = QList<QPair<QString, QString>>;

// The members' situation in one currency: per member deposits and withdrawals (savings) or grants
// and repayments (credit), for one product or all, with the totals.
namespace rapportRecouvrement {
inline const QString kEpargne = QStringLiteral("Épargne");
inline const QString kCredit = QStringLiteral("Crédit");

struct Donnees {
  Rows membres;
  QString produitIu;  // empty for all products
  bool estCotisation = false;
  QMap<QString, double> totaux;  // always the eleven keys
};

// Where the statement reads: the device's tables, or the server's own under other names.
struct Tables {
  QString membres = QStringLiteral("membres_epargne");
  QString operations = QStringLiteral("operations");
  QString produitsCredit = QStringLiteral("produit_credit");
};

// One line per live member of the branch, ordered by name, from one aggregate statement.
Rows lignesLocales(Executor& base, const QString& type, const QString& devise, const QString& iuProduit,
                   const QString& idm, const QString& idSuc, double montantCotisation, const Tables& t = {});
// The per-member figures and the totals, from the unrounded sums.
Donnees calculer(const Rows& lignes, const QString& type, const QString& iuProduit, bool estCotisation,
                 double montantCotisation);
// An answer value as a list of objects (nothing gives an empty list); anything else fails.
Rows _apiListe(const QVariant& valeur);
// A number of the answer, "2,5" included: 0 when nothing; text that is no number throws, naming `champ`.
double _apiNum(const QVariant& valeur, const QString& champ);
// One request to the co-operative's endpoint; the answer object when its status is "success".
QCoro::Task<QVariantMap> _apiEpargnePost(ChampsRecouvrement champs);
// The server's path of the gathering.
QCoro::Task<Donnees> donneesEnLigne(QString type, QString devise, QString iuProduit, QString idm,
                                    QString idSuc);
// The local path of the gathering, off the UI thread.
QCoro::Task<Donnees> donneesLocales(QString type, QString devise, QString iuProduit, QString idm,
                                    QString idSuc);
}  // namespace rapportRecouvrement
