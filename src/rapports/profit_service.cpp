/*
 * Loads the profit and charge figures of a period by one of two routes that meet in the same fold.
 * charger() either posts two actions to the server, one after the other, or runs two grouped
 * queries on the local database; both routes fill the same list of (day, (currency, profit)) and
 * the same map of charges. plier() then turns the list into days and totals, and the charges are
 * set on its result last.
 */
#include "rapports/profit_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/journee_commerciale.h"
#include "core/nombres_recus.h"
#include "core/serveur_client.h"

namespace profitService {
namespace {

// Builds a CASE holding one `?`, so each use needs the default currency bound at that place in the
// arguments. The column name is pasted into the SQL as it is and must come from the code, not from
// data.
QString sansDeviseProfit(const QString& colonne) {
  return QStringLiteral("CASE WHEN ") + colonne + QStringLiteral(" IS NULL OR ") + colonne +
         QStringLiteral(" = '' THEN ? ELSE ") + colonne + QStringLiteral(" END");
}

QString deviseOuDefautProfit(const QString& devise, const QString& defaut) {
  // Only the test is trimmed: " USD" keeps its space and stays a currency of its own, while a text
  // of spaces becomes the default.
  return devise.trimmed().isEmpty() ? defaut : devise;
}

// The answer's `data` list; a refused or unreadable answer throws what the screen shows.
QCoro::Task<QJsonArray> posterProfit(QString action, FiltreBenefices f) {
  const QString chemin = QString::fromLatin1(kChemin);
  const ChampsFormulaire champs{{QStringLiteral("action"), action},
                                {QStringLiteral("idm"), f.idm},
                                {QStringLiteral("id_suc"), f.idSuc},
                                {QStringLiteral("date_debut"), f.debut.toString(Qt::ISODate)},
                                {QStringLiteral("date_fin"), f.fin.toString(Qt::ISODate)}};
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(chemin, champs, kDelaiMs);
  if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
  if (!serveur::status(r.json)) throw ErreurMeruva(QStringLiteral("Exception: ") + serveur::message(r.json));
  const QJsonValue data = serveur::data(r.json);
  // toArray() on anything else would give an empty list, and a malformed answer would pass for a
  // period without sales.
  if (!data.isArray()) throw ErreurMeruva(QStringLiteral("Réponse inattendue du serveur."));
  co_return data.toArray();
}

}  // namespace

Rows lignesProfit(Executor& db, const QString& axe, const QString& devise, const QString& idm,
                  const QString& idSuc, const QString& debut, const QString& finExclue) {
  // The currency comes first because its `?` stands in the SELECT, ahead of the one for idm; later
  // arguments are appended in the order of their conditions.
  QVariantList args{devise, idm};
  QString sql = QStringLiteral("SELECT substr(") + axe + QStringLiteral(", 1, 10) AS jour, ") +
                sansDeviseProfit(QStringLiteral("devise")) +
                QStringLiteral(
                    " AS dev, SUM(COALESCE(tot_pv, 0) - COALESCE(tot_pa, 0) - COALESCE(remise, 0)) "
                    "AS profit FROM ventes WHERE idm = ?");
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << idSuc;
  }
  // Goods sold on credit earn their margin on their day, as on the home's card.
  sql += QStringLiteral(" AND status IN ('0', '5') AND ") + axe + QStringLiteral(" >= ? AND ") + axe +
         QStringLiteral(" < ? GROUP BY jour, ventes.devise ORDER BY jour DESC");
  args << debut << finExclue;
  // NULL and '' form separate groups under the raw column though both come out as the default
  // currency, so one day can give two rows for it; plier() adds them up.
  return db.rawQuery(sql, args);
}

Rows lignesCharges(Executor& db, const QString& axe, const QString& devise, const QString& idm,
                   const QString& idSuc, const QString& debut, const QString& finExclue) {
  QVariantList args{devise, idm};
  QString sql = QStringLiteral("SELECT ") + sansDeviseProfit(QStringLiteral("devise")) +
                QStringLiteral(" AS dev, SUM(montant) AS total FROM depenses WHERE idm = ?");
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << idSuc;
  }
  // The cast matches a status stored as the number 0 as well as the text '0'.
  sql += QStringLiteral(" AND CAST(status AS TEXT) = '0' AND type_depense = ? AND ") + axe +
         QStringLiteral(" >= ? AND ") + axe + QStringLiteral(" < ? GROUP BY depenses.devise");
  args << QStringLiteral("Charge") << debut << finExclue;
  return db.rawQuery(sql, args);
}

ChiffresBenefices plier(const QList<QPair<QString, QPair<QString, double>>>& lignes, const QString& devise) {
  ChiffresBenefices c;
  QMap<QString, QMap<QString, double>> parJour;
  for (const auto& [jourBrut, reste] : lignes) {
    const QString jour = jourBrut.left(10);
    if (jour.isEmpty()) continue;
    const QString d = deviseOuDefautProfit(reste.first, devise);
    // The same amount goes to the day and to the period, so a currency's total is the sum of its
    // days: 5 and 3 USD on one day add 8 to both.
    parJour[jour][d] += reste.second;
    c.profits[d] += reste.second;
  }
  // QMap walks its keys in ascending order, which for "yyyy-MM-dd" text is date order; the
  // reversal below depends on it.
  for (auto it = parJour.cbegin(); it != parJour.cend(); ++it)
    c.jours.append(JourBenefice{it.key(), it.value()});
  std::reverse(c.jours.begin(), c.jours.end());  // newest first
  return c;
}

QCoro::Task<ChiffresBenefices> charger(FiltreBenefices f) {
  const QString debut = f.debut.toString(Qt::ISODate);
  // The filter's last day is inclusive and the SQL bound is not: a period ending on the 31st stops
  // before the 1st, so sales stored with a time on the 31st still count.
  const QString finExclue = f.fin.addDays(1).toString(Qt::ISODate);
  QList<QPair<QString, QPair<QString, double>>> lignes;
  QMap<QString, double> charges;
  if (f.enLigne) {
    const QString profit = QStringLiteral("get_profit"), chargesAction = QStringLiteral("get_charges");
    const QJsonArray jours = co_await posterProfit(profit, f);
    for (const QJsonValue& v : jours) {
      const QJsonObject o = v.toObject();
      // An absent key becomes f.devise here; an empty value gets it later, in plier().
      const QString devise =
          o.contains(QStringLiteral("devise")) ? serveur::texte(o.value(QStringLiteral("devise"))) : f.devise;
      lignes.append(qMakePair(serveur::texte(o.value(QStringLiteral("jour"))),
                              qMakePair(devise, nombresRecus::exiger(o.value(QStringLiteral("profit")),
                                                                     QStringLiteral("profit")))));
    }
    const QJsonArray totaux = co_await posterProfit(chargesAction, f);
    for (const QJsonValue& v : totaux) {
      const QJsonObject o = v.toObject();
      charges[deviseOuDefautProfit(serveur::texte(o.value(QStringLiteral("devise"))), f.devise)] +=
          nombresRecus::exiger(o.value(QStringLiteral("total")), QStringLiteral("total"));
    }
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    const QString axe = JourneeCommerciale::axeActuel();
    try {
      for (const Row& r : lignesProfit(*db, axe, f.devise, f.idm, f.idSuc, debut, finExclue))
        lignes.append(qMakePair(r.value(QStringLiteral("jour")).toString(),
                                qMakePair(r.value(QStringLiteral("dev")).toString(),
                                          r.value(QStringLiteral("profit")).toDouble())));
      for (const Row& r : lignesCharges(*db, axe, f.devise, f.idm, f.idSuc, debut, finExclue))
        charges[deviseOuDefautProfit(r.value(QStringLiteral("dev")).toString(), f.devise)] +=
            r.value(QStringLiteral("total")).toDouble();
    } catch (const ErreurMeruva&) {
      // Rethrown as it is, so that the handler below does not build its text a second time.
      throw;
    } catch (const std::exception& e) {
      throw ErreurMeruva(texteErreur(e));
    }
  }
  ChiffresBenefices c = plier(lignes, f.devise);
  c.charges = charges;
  co_return c;
}

}  // namespace profitService
