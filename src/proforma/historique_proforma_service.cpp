#include "proforma/historique_proforma_service.h"
#include "core/lecteur_nombre.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/proprietaires.h"
#include "core/taux_change.h"
#include "proforma/panier_proforma.h"

namespace historiqueProforma {

QList<EntreeHistoriqueProforma> lireLocal(Executor& db, const QString& idm, const QString& idSuc) {
  // One pass in the listing index's order instead of a total query per entry: with thousands of
  // pro-formas the history must still open at once. Each group brings its share of its number's
  // sums in one currency; entries keep the order of their first line.
  const LignesBrutes r = db.rawQueryListes(
      QStringLiteral("SELECT facture, client, date_operation, MIN(id), TOTAL(pv * qte), TOTAL(remise), "
                     "TOTAL(tva), COALESCE(devise, ''), MAX(COALESCE(operation, '')) FROM proforma "
                     "WHERE status = '0' AND idm = ? AND id_suc = ? "
                     "GROUP BY facture, client, date_operation, COALESCE(devise, '')"),
      {idm, idSuc});
  struct Numero {
    QList<MontantsLigneProforma> lignes;
    QString devise;  // the client's, chosen at validation
  };
  QHash<QString, Numero> numeros;
  std::map<std::tuple<QString, QString, QString>, qint64> premiers;
  for (const QVariantList& l : r.lignes) {
    const auto cle = std::make_tuple(l.value(0).toString(), l.value(1).toString(), l.value(2).toString());
    const qint64 id = l.value(3).toLongLong();
    auto [it, neuf] = premiers.emplace(cle, id);
    if (!neuf) it->second = std::min(it->second, id);
    if (l.value(0).isNull()) continue;
    Numero& n = numeros[l.value(0).toString()];
    n.lignes.append({l.value(7).toString(), lecteurNombre::valeur(l.value(4)).value_or(0),
                     lecteurNombre::valeur(l.value(5)).value_or(0),
                     lecteurNombre::valeur(l.value(6)).value_or(0)});
    if (n.devise.isEmpty()) n.devise = l.value(8).toString();
  }
  const QString firme = devisesEntreprise::deFirme();
  const double taux = tauxChange::preference();
  QHash<QString, TotauxProforma> totaux;
  for (auto it = numeros.cbegin(); it != numeros.cend(); ++it)
    totaux.insert(it.key(), totauxProforma::calculer(it->lignes, it->devise, firme, taux));
  std::vector<std::pair<qint64, std::tuple<QString, QString, QString>>> ordre;
  ordre.reserve(premiers.size());
  for (const auto& [cle, id] : premiers) ordre.emplace_back(id, cle);
  std::sort(ordre.begin(), ordre.end());
  QList<EntreeHistoriqueProforma> entrees;
  entrees.reserve(qsizetype(ordre.size()));
  for (const auto& [premier, cle] : ordre) {
    const auto& [facture, client, date] = cle;
    // A line without a number has no total: nothing matches it.
    entrees.append(
        {facture, client, date, totaux.value(facture, totauxProforma::calculer({}, {}, firme, taux))});
  }
  return entrees;
}

QCoro::Task<QList<EntreeHistoriqueProforma>> _loadBons(bool enLigne, QString idm, QString idSuc) {
  if (!enLigne) {
    Executor* db = co_await DatabaseService::instance().database();
    co_return lireLocal(*db, idm, idSuc);
  }
  const ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  const QJsonValue v =
      co_await proformaApi::appelerLeServeur(QStringLiteral("get_proforma_historique"), champs);
  QList<EntreeHistoriqueProforma> entrees;
  for (const QJsonValue& e : v.toObject().value(QStringLiteral("data")).toArray()) {
    const QJsonObject o = e.toObject();
    entrees.append(
        {serveur::texte(o.value(QStringLiteral("facture"))),
         serveur::texte(o.value(QStringLiteral("client"))),
         serveur::texte(o.value(QStringLiteral("date_operation"))),
         TotauxProforma{
             {},
             {},
             {{QString(), {lecteurNombre::valeur(o.value(QStringLiteral("total"))).value_or(0), 0, 0}}},
             0}});
  }
  co_return entrees;
}

QList<EntreeHistoriqueProforma> filtrer(const QList<EntreeHistoriqueProforma>& entrees,
                                        const QString& texte) {
  const QString t = texte.toLower();
  if (t.isEmpty()) return entrees;
  QList<EntreeHistoriqueProforma> gardees;
  for (const EntreeHistoriqueProforma& e : entrees)
    if (e.facture.toLower().contains(t) || e.client.toLower().contains(t) ||
        e.dateOperation.toLower().contains(t))
      gardees.append(e);
  return gardees;
}

QCoro::Task<int> supprimerLocal(QString facture, QString idm, QString idSuc) {
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::proforma);
  co_return DatabaseService::instance().update(
      QStringLiteral("proforma"),
      {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("facture = ? AND idm = ? AND id_suc = ?"), {facture, idm, idSuc});
}

QCoro::Task<> supprimerEnLigne(QString facture, QString idm, QString idSuc) {
  const ChampsFormulaire champs{
      {QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}, {QStringLiteral("facture"), facture}};
  co_await proformaApi::appelerLeServeur(QStringLiteral("delete_proforma_bon"), champs);
}

}  // namespace historiqueProforma
