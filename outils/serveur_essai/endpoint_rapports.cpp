#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include "core/erreur.h"
#include "rapports/analytics_service.h"
#include "rapports/profit_service.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The analytics and profit endpoints run the device's own statements over the stand-in's copies
// of `ventes`, `journaliers`, `depenses`, `produits` and `categories` (the tests create them), so
// that an online answer can be compared with the local one.
namespace {

ReponseHttp succesRapportsEssai(const QJsonArray& data) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
}

template <typename F>
ReponseHttp avecBaseRapportsEssai(ServeurEssai& serveur, F&& f) {
  try {
    return succesRapportsEssai(serveur.avecBase(f));
  } catch (const std::exception& e) {
    return reponseEssai::refus(texteErreur(e));
  }
}

ReponseHttp analyticsEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant."));
  FiltreAnalytics f;
  f.annee = r.valeur(QStringLiteral("annee"));
  f.mois = r.valeur(QStringLiteral("mois")).toInt();
  f.idSuc = r.valeur(QStringLiteral("id_suc"));
  f.devise = r.valeur(QStringLiteral("devise"));
  f.barcode = r.valeur(QStringLiteral("barcode"));
  f.limite = r.valeur(QStringLiteral("limite")).toInt();
  return avecBaseRapportsEssai(serveur, [&](ConnexionSqlite& b) {
    QJsonArray data;
    if (action == QLatin1String("years")) {
      for (const QString& y : analytics::anneesLocales(b, idm))
        data.append(QJsonObject{{QStringLiteral("y"), y}});
    } else if (action == QLatin1String("devises")) {
      for (const QString& d : analytics::devisesLocales(b, idm))
        data.append(QJsonObject{{QStringLiteral("devise"), d}});
    } else if (action == QLatin1String("trend")) {
      for (const LigneTendance& l : analytics::tendanceLocale(b, idm, f))
        data.append(QJsonObject{{QStringLiteral("m"), QString::number(l.m)},
                                {QStringLiteral("devise"), l.devise},
                                {QStringLiteral("ca"), l.ca},
                                {QStringLiteral("qte"), l.qte}});
    } else if (action == QLatin1String("pie")) {
      for (const LigneCategorie& l : analytics::categoriesLocales(b, idm, f))
        data.append(QJsonObject{{QStringLiteral("cat"), l.cat},
                                {QStringLiteral("devise"), l.devise},
                                {QStringLiteral("val"), l.val}});
    } else if (action == QLatin1String("top")) {
      for (const LigneTop& l : analytics::topLocal(b, idm, f))
        data.append(QJsonObject{{QStringLiteral("prod"), l.prod},
                                {QStringLiteral("devise"), l.devise},
                                {QStringLiteral("qte"), l.qte},
                                {QStringLiteral("ca"), l.ca}});
    } else if (action == QLatin1String("products")) {
      for (const ProduitChoix& p : analytics::produitsLocaux(b, idm, r.valeur(QStringLiteral("q")),
                                                             r.valeur(QStringLiteral("offset")).toInt()))
        data.append(
            QJsonObject{{QStringLiteral("barcode"), p.barcode}, {QStringLiteral("produit"), p.produit}});
    } else {
      throw ErreurMeruva(QStringLiteral("Action inconnue."));
    }
    return data;
  });
}

ReponseHttp profitEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant."));
  const QDate debut = QDate::fromString(r.valeur(QStringLiteral("date_debut")), Qt::ISODate);
  const QDate fin = QDate::fromString(r.valeur(QStringLiteral("date_fin")), Qt::ISODate);
  if (!debut.isValid() || !fin.isValid()) return reponseEssai::refus(QStringLiteral("Période invalide."));
  const QString finExclue = fin.addDays(1).toString(Qt::ISODate), idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString axe = QStringLiteral("date_operation");
  return avecBaseRapportsEssai(serveur, [&](ConnexionSqlite& b) {
    QJsonArray data;
    if (action == QLatin1String("get_profit")) {
      for (const Row& l :
           profitService::lignesProfit(b, axe, {}, idm, idSuc, debut.toString(Qt::ISODate), finExclue))
        data.append(QJsonObject{{QStringLiteral("jour"), l.value(QStringLiteral("jour")).toString()},
                                {QStringLiteral("devise"), l.value(QStringLiteral("dev")).toString()},
                                {QStringLiteral("profit"), l.value(QStringLiteral("profit")).toDouble()}});
    } else if (action == QLatin1String("get_charges")) {
      for (const Row& l :
           profitService::lignesCharges(b, axe, {}, idm, idSuc, debut.toString(Qt::ISODate), finExclue))
        data.append(QJsonObject{{QStringLiteral("devise"), l.value(QStringLiteral("dev")).toString()},
                                {QStringLiteral("total"), l.value(QStringLiteral("total")).toDouble()}});
    } else {
      throw ErreurMeruva(QStringLiteral("Action inconnue."));
    }
    return data;
  });
}

}  // namespace

void enregistrerRapports(ServeurEssai& serveur) {
  serveur.endpoint(QString::fromLatin1(analytics::kChemin),
                   [&serveur](const RequeteHttp& r) { return analyticsEssai(serveur, r); });
  serveur.endpoint(QString::fromLatin1(profitService::kChemin),
                   [&serveur](const RequeteHttp& r) { return profitEssai(serveur, r); });
}
