#include "secteurs/banque_coop/operations_coopec.h"

#include <QDateTime>

#include "core/executor.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/preferences_store.h"

namespace operationsCoopec {
Rows comptesMembre(Executor& db, const QString& idm, const QString& tmp) {
  return db.rawQuery(QStringLiteral("SELECT * FROM solde_epargne WHERE idm = ? AND idmemb = ?"), {idm, tmp});
}

double totalDepots(Executor& db, const QString& tmp, const QString& devise) {
  const Rows r =
      db.rawQuery(QStringLiteral("SELECT SUM(montant) as total FROM operationsCoopec WHERE idmemb = ? "
                                 "AND devise = ? AND operation = ? AND delete_status = 0"),
                  {tmp, devise, QStringLiteral("depot")});
  return r.isEmpty() ? 0.0 : r.first().value(QStringLiteral("total")).toDouble();
}

QString conditionPeriode() { return QStringLiteral("date_operation >= ? AND date_operation < ?"); }

QVariantList argumentsPeriode(QDate debut, QDate fin) {
  return {debut.toString(Qt::ISODate), fin.addDays(1).toString(Qt::ISODate)};
}

Rows operationsPeriode(Executor& db, QDate debut, QDate fin, const QString& idm, const QString& idsuc) {
  // Only what the cards and a reprint read: a week holds thousands of rows.
  return db.rawQuery(
      QStringLiteral("SELECT idtrans, libelle, operation, idmemb, date_operation, montant, devise, "
                     "id_sous_compte FROM operationsCoopec WHERE ") +
          conditionPeriode() +
          QStringLiteral(" AND idm = ? AND idsuc = ? AND delete_status = 0 ORDER BY date_operation DESC"),
      argumentsPeriode(debut, fin) + QVariantList{idm, idsuc});
}

int supprimer(Executor& db, const QString& idtrans, const QString& idm) {
  return db.rawUpdate(
             QStringLiteral(
                 "UPDATE operationsCoopec SET delete_status = 1, etat = 'no' WHERE idtrans = ? AND idm = ?"),
             {idtrans, idm}) +
         db.rawUpdate(
             QStringLiteral(
                 "UPDATE livre_compta SET delete_status = 1, etat = 'no' WHERE id_compta = ? AND idm = ?"),
             {idtrans, idm});
}

QVariantMap transactionDuplicata(Executor& db, const Row& operation) {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  QString nom = QStringLiteral("Inconnu");
  QString telephone;
  QString compte;
  const QString idmemb = operation.value(QStringLiteral("idmemb")).toString();
  if (!idmemb.isEmpty()) {
    const Rows m =
        db.rawQuery(QStringLiteral("SELECT nom, prenom, telephone FROM membres WHERE tmp = ? AND idm = ? "
                                   "ORDER BY id LIMIT 1"),
                    {idmemb, idm});
    if (!m.isEmpty()) {
      nom = m.first().value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
            m.first().value(QStringLiteral("prenom")).toString();
      telephone = m.first().value(QStringLiteral("telephone")).toString();
    }
  }
  const QString sousCompte = operation.value(QStringLiteral("id_sous_compte")).toString();
  if (!sousCompte.isEmpty()) {
    const Rows c =
        db.rawQuery(QStringLiteral("SELECT compta FROM solde_epargne WHERE iu = ? AND idm = ? LIMIT 1"),
                    {sousCompte, idm});
    if (!c.isEmpty()) compte = c.first().value(QStringLiteral("compta")).toString();
  }
  auto& p = PreferencesStore::instance();
  return {{QStringLiteral("idtrans"), operation.value(QStringLiteral("idtrans"))},
          {QStringLiteral("nomMembre"), nom},
          {QStringLiteral("telephoneMembre"), telephone},
          {QStringLiteral("montant"), operation.value(QStringLiteral("montant"))},
          {QStringLiteral("devise"), operation.value(QStringLiteral("devise"))},
          {QStringLiteral("compte"), compte},
          {QStringLiteral("entreprise"), p.texte(QStringLiteral("entreprise"))},
          {QStringLiteral("adresse"), p.texte(QStringLiteral("adresse"))},
          {QStringLiteral("telephone"), p.texte(QStringLiteral("telephone"))},
          {QStringLiteral("meruva"), p.texte(QStringLiteral("meruva"))},
          {QStringLiteral("userAgent"), p.texte(QStringLiteral("nom"))}};
}

QString dateHeure(const QVariant& dateOperation) {
  const QString t = dateOperation.toString().trimmed();
  QDateTime d = QDateTime::fromString(t, formatsDate::kMomentStocke);
  if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
  if (!d.isValid()) d = QDate::fromString(t.left(10), Qt::ISODate).startOfDay();
  return d.isValid() ? d.toString(formatsDate::kMoment) : QString();
}
}  // namespace operationsCoopec
