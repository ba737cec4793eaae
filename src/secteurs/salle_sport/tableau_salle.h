#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/types.h"

class Executor;

// The gym home's figures for a branch (empty: every branch) and a period.
struct ChiffresSalle {
  int abonnes = 0, coaching = 0, presencesJour = 0, echeances7j = 0, coachsPresents = 0;
  Rows parHeure, assidus, dormants, revenus;
};

namespace tableauSalle {
// " AND <colonne> = ?" with the branch appended to `args`; nothing for every branch.
QString sucClause(QVariantList& args, const QString& idSuc,
                  const QString& colonne = QStringLiteral("id_suc"));
// The nine local reads. `aujourdhui` is the local day; dormancy counts from `jourUtc`, the UTC day
// SQLite's date('now') would give. `prefixe` names the tables of another store (the stand-in's, whose
// takings are `<prefixe>salle_ventes`).
ChiffresSalle chargerLocal(Executor& db, const QString& idm, const QString& idSuc, const QDate& debut,
                           const QDate& fin, const QDate& aujourdhui, const QDate& jourUtc,
                           const QString& prefixe = {});
// The three posts of an online-only device; any failure throws.
QCoro::Task<ChiffresSalle> chargerEnLigne(QString idm, QString idSuc, QDate debut, QDate fin);

struct RevenuDevise {
  QString devise;
  double acces = 0, coaching = 0;
};
// The takings per currency in the order each first shows up; "—" for a missing currency.
QList<RevenuDevise> revenusParDevise(const Rows& revenus);
}  // namespace tableauSalle
