#include "clients/credit_service.h"

#include <QJsonArray>
#include <algorithm>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

const QString CreditService::kCheminCredit = QStringLiteral("/meruva/mob/api_credit.php");

namespace {
double convertirCredit(double montant, const QString& devise, const QString& reference, double taux) {
  const QString d = devise.trimmed().toUpper();
  if (d == QLatin1String("USD") && reference == QLatin1String("FC")) return montant * taux;
  if (d == QLatin1String("FC") && reference == QLatin1String("USD")) return montant / taux;
  return montant;
}

double nombreCredit(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  return serveur::texte(v).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}
}  // namespace

QCoro::Task<Rows> CreditService::facturesNonSoldees(QString client) {
  client = client.trimmed();
  if (client.isEmpty()) co_return Rows{};
  const auto& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm")).trimmed();
  QString reference = prefs.texte(QStringLiteral("devise")).trimmed().toUpper();
  if (reference.isEmpty()) reference = QStringLiteral("FC");
  bool ok = false;
  double taux =
      prefs.texte(QStringLiteral("taux")).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok || taux <= 1) taux = 2300;
  if (prefs.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui"))
    co_return co_await enLigne(client, idm, reference, taux);
  co_await DatabaseService::instance().database();
  co_return localement(client, idm, reference, taux);
}

Rows CreditService::localement(const QString& client, const QString& idm, const QString& reference,
                               double taux) {
  auto& db = DatabaseService::instance();
  // Grouped by currency too: a mixed invoice is converted line group by line group.
  const Rows groupes = db.rawQuery(
      QStringLiteral("SELECT facture, COALESCE(devise, '') AS devise, SUM(tot_pv + tva - remise) AS total, "
                     "MIN(date_operation) AS date, SUM(CASE WHEN status = '5' THEN 1 ELSE 0 END) AS credit "
                     "FROM ventes WHERE client = ? AND idm = ? AND status IN ('0', '5') "
                     "AND COALESCE(facture, '') <> '' AND COALESCE(delete_user, 'no') = 'no' "
                     "GROUP BY facture, COALESCE(devise, '') ORDER BY MIN(id)"),
      {client, idm});
  struct Ouverte {
    QString facture, date, devise;
    double total = 0;
    bool credit = false;
  };
  QList<Ouverte> ouvertes;
  for (const Row& g : groupes) {
    const QString facture = g.value(QStringLiteral("facture")).toString();
    auto it = std::find_if(ouvertes.begin(), ouvertes.end(),
                           [&](const Ouverte& o) { return o.facture == facture; });
    if (it == ouvertes.end())
      it =
          ouvertes.insert(ouvertes.end(), Ouverte{facture, {}, g.value(QStringLiteral("devise")).toString()});
    const QString date = g.value(QStringLiteral("date")).toString();
    if (it->date.isEmpty() || (!date.isEmpty() && date < it->date)) it->date = date;
    it->total += convertirCredit(g.value(QStringLiteral("total")).toDouble(),
                                 g.value(QStringLiteral("devise")).toString(), reference, taux);
    it->credit = it->credit || g.value(QStringLiteral("credit")).toInt() > 0;
  }
  Rows resultat;
  for (const Ouverte& o : std::as_const(ouvertes)) {
    if (!o.credit) continue;
    double paye = 0;
    for (const Row& p :
         db.rawQuery(QStringLiteral("SELECT montant, devise FROM journaliers WHERE facture = ? "
                                    "AND idm = ? AND status = '0'"),
                     {o.facture, idm})) {
      const QString dp = p.value(QStringLiteral("devise")).toString().trimmed();
      paye += convertirCredit(p.value(QStringLiteral("montant")).toDouble(), dp.isEmpty() ? o.devise : dp,
                              reference, taux);
    }
    const double reste = o.total - paye;
    if (reste <= 0.009) continue;
    resultat << Row{{QStringLiteral("facture"), o.facture}, {QStringLiteral("total"), o.total},
                    {QStringLiteral("paye"), paye},         {QStringLiteral("reste"), reste},
                    {QStringLiteral("date"), o.date},       {QStringLiteral("devise"), reference}};
  }
  std::stable_sort(resultat.begin(), resultat.end(), [](const Row& a, const Row& b) {
    return a.value(QStringLiteral("date")).toString() < b.value(QStringLiteral("date")).toString();
  });
  return resultat;
}

namespace {
// Built outside the coroutines: GCC 12 cannot keep a braced list in a coroutine frame.
ChampsFormulaire champsCredit(const QString& client, const QString& idm, const QString& reference,
                              double taux) {
  return {{QStringLiteral("action"), QStringLiteral("get_factures")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("client"), client},
          {QStringLiteral("pivot"), reference},
          {QStringLiteral("taux"), QString::number(taux)}};
}

Rows lireFacturesCredit(const QJsonObject& json, const QString& reference) {
  const QJsonValue liste = json.contains(QStringLiteral("factures")) ? json.value(QStringLiteral("factures"))
                                                                     : serveur::data(json);
  Rows resultat;
  for (const QJsonValue& v : liste.toArray()) {
    const QJsonObject o = v.toObject();
    resultat << Row{{QStringLiteral("facture"), serveur::texte(o.value(QStringLiteral("facture")))},
                    {QStringLiteral("total"), nombreCredit(o.value(QStringLiteral("total")))},
                    {QStringLiteral("paye"), nombreCredit(o.value(QStringLiteral("paye")))},
                    {QStringLiteral("reste"), nombreCredit(o.value(QStringLiteral("reste")))},
                    {QStringLiteral("date"), serveur::texte(o.value(QStringLiteral("date")))},
                    {QStringLiteral("devise"), reference}};
  }
  return resultat;
}
}  // namespace

QCoro::Task<Rows> CreditService::enLigne(QString client, QString idm, QString reference, double taux) {
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      kCheminCredit, champsCredit(client, idm, reference, taux), kDelaiMs);
  r.lireJson();
  r.leverSiEchec();
  if (!serveur::status(r.json)) {
    const QString m = serveur::message(r.json);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur API crédit") : m);
  }
  co_return lireFacturesCredit(r.json, reference);
}
