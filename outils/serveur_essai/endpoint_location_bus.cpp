#include "serveur_essai/endpoint_location_bus.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/iu_util.h"
#include "core/schema/schema_base.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

QJsonArray tableauELB(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// Totals keep the order their currencies were met: written by hand, QJsonObject would sort them.
void totauxELB(EcrivainJson& j, const TotauxDevises& t) {
  j.debutObjet();
  for (const auto& [devise, montant] : t) j.cle(devise).reel(montant);
  j.finObjet();
}

ReponseHttp brutELB(const QByteArray& corps) {
  ReponseHttp r;
  r.typeContenu = QByteArrayLiteral("application/json");
  r.corps = corps;
  return r;
}

ReponseHttp totauxReponseELB(const TotauxDevises& t) {
  EcrivainJson j;
  j.debutObjet().membre(u"status", QStringLiteral("success")).cle(u"data");
  totauxELB(j, t);
  j.finObjet();
  return brutELB(j.texte());
}

// The writes, as the device makes them, on the firm's pushed rows; none when `action` is no write.
std::optional<ReponseHttp> ecritureELB(ConnexionSqlite& b, const RequeteHttp& r, const QString& action) {
  const TablesLocationBus& t = location_bus_essai::tables();
  const auto v = [&](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  const PorteeLocationBus p{v("idm"), v("id_suc")};
  namespace s = locationBusSql;
  const auto publiee = [&](const std::function<void()>& ecrire) {
    return lignes_poussees_essai::publieeSiSucces(b, {t.ventes}, p.idm, [&] {
      ecrire();
      return reponseEssai::succes({});
    });
  };
  static const QStringList ecritures{QStringLiteral("delete_facture"),
                                     QStringLiteral("update_status_by_client"),
                                     QStringLiteral("delete_paid_facture"), QStringLiteral("add_operation")};
  if (!ecritures.contains(action)) return std::nullopt;
  // Published under the sender's firm: without one, the write would reach no device.
  if (p.idm.isEmpty()) return reponseEssai::refus(QStringLiteral("idm manquant"));
  if (action == QLatin1String("delete_facture"))
    return publiee([&] { s::supprimerFacture(b, t, p, v("id").toLongLong()); });
  if (action == QLatin1String("update_status_by_client"))
    return publiee(
        [&] { s::encaisserClient(b, t, p, v("id_produit"), v("facture"), v("date_paie"), v("client")); });
  if (action == QLatin1String("delete_paid_facture"))
    return publiee([&] { s::supprimerFacturePayee(b, t, p, v("facture")); });
  qInfo().noquote() << QStringLiteral("add_operation data : ") + v("data");
  const QJsonDocument d = QJsonDocument::fromJson(v("data").toUtf8());
  if (!d.isObject()) return reponseEssai::refus(QStringLiteral("Donnees invalides"));
  Row ligne = DatabaseService::filtrerColonnes(b, t.ventes, d.object().toVariantMap());
  ligne.remove(QStringLiteral("id"));
  const QString iu = ligne.value(QStringLiteral("iu")).toString();
  if (!auto_sync_essai::refusCle(iu).isEmpty())
    ligne.insert(QStringLiteral("iu"), newIu(QStringLiteral("LB")));
  // Sent again after a cut: the line kept the first time stands, whatever was done to it since.
  else if (lignes_poussees_essai::existe(b, t.ventes, iu))
    return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Opération enregistrée")}});
  ReponseHttp rep = publiee([&] { b.insert(t.ventes, ligne); });
  if (serveur::status(QJsonDocument::fromJson(rep.corps).object()))
    return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Opération enregistrée")}});
  return rep;
}

ReponseHttp actionELB(ConnexionSqlite& b, const RequeteHttp& r) {
  const TablesLocationBus& t = location_bus_essai::tables();
  const auto v = [&](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  const PorteeLocationBus p{v("idm"), v("id_suc")};
  const QString action = v("action");
  if (std::optional<ReponseHttp> e = ecritureELB(b, r, action)) return *e;
  namespace s = locationBusSql;
  // The device's statements read what the devices pushed, and what the online screens wrote.
  const lignes_poussees_essai::DevantLesTables poussees(b,
                                                        {t.ventes, t.produits, t.clients, t.bus, t.depenses});
  if (action == QLatin1String("count_services"))
    return reponseEssai::succes({{QStringLiteral("total"), s::compterServices(b, t, p)}});
  if (action == QLatin1String("count_bus"))
    return reponseEssai::succes({{QStringLiteral("total"), s::compterBus(b, t, p)}});
  if (action == QLatin1String("count_clients"))
    return reponseEssai::succes({{QStringLiteral("total"), s::compterClients(b, t, p)}});
  if (action == QLatin1String("get_entrees_mois"))
    return totauxReponseELB(s::entreesMois(b, t, p, v("startDate"), v("endDate")));
  if (action == QLatin1String("get_depenses_mois"))
    return totauxReponseELB(s::depensesMois(b, t, p, v("startDate"), v("endDate")));
  if (action == QLatin1String("get_factures")) {
    const FacturesLocation f = s::factures(b, t, p);
    EcrivainJson j;
    j.debutObjet().membre(u"status", QStringLiteral("success")).cle(u"factures").debutTableau();
    for (const Row& l : f.lignes) j.valeur(l);
    j.finTableau().cle(u"totals");
    totauxELB(j, f.totaux);
    j.finObjet();
    return brutELB(j.texte());
  }
  if (action == QLatin1String("get_ventes_by_client"))
    return reponseEssai::succes(
        {{QStringLiteral("data"), tableauELB(s::ventesClient(b, t, p, v("id_produit"), v("client")))}});
  if (action == QLatin1String("get_client_by_iu")) {
    const std::optional<Row> c = s::clientParIu(b, t, p, v("iu"));
    return reponseEssai::succes(
        {{QStringLiteral("data"), c ? QJsonValue(QJsonObject::fromVariantMap(*c)) : QJsonValue()}});
  }
  if (action == QLatin1String("get_ventes_by_facture"))
    return reponseEssai::succes(
        {{QStringLiteral("data"), tableauELB(s::ventesFacture(b, t, p, v("facture")))}});
  if (action == QLatin1String("get_paid_factures"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauELB(s::facturesPayees(b, t, p, v("startDate"), v("endDate"), v("search")))}});
  if (action == QLatin1String("search_clients")) {
    QJsonArray data;
    for (const QString& n : s::chercherClients(b, t, p, v("query")))
      data.append(QJsonObject{{QStringLiteral("client"), n}});
    return reponseEssai::succes({{QStringLiteral("data"), data}});
  }
  if (action == QLatin1String("get_client_by_name")) {
    const std::optional<QString> iu = s::iuClientParNom(b, t, p, v("client"));
    return reponseEssai::succes(
        {{QStringLiteral("data"), iu ? QJsonValue(QJsonObject{{QStringLiteral("iu"), *iu}}) : QJsonValue()}});
  }
  if (action == QLatin1String("get_bus"))
    return reponseEssai::succes({{QStringLiteral("data"), tableauELB(s::busVivants(b, t, p))}});
  if (action == QLatin1String("get_produits"))
    return reponseEssai::succes({{QStringLiteral("data"), tableauELB(s::produitsVivants(b, t, p))}});
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

ReponseHttp syncBusELB(ServeurEssai& serveur, const RequeteHttp& r) {
  const QJsonDocument d = QJsonDocument::fromJson(r.valeur(QStringLiteral("bus")).toUtf8());
  if (!d.isArray()) return reponseEssai::refus(QStringLiteral("Donnees invalides"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("idm manquant"));
  const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::recevoirTableEntiere(b, QStringLiteral("bus"), idm,
                                                       r.valeur(QStringLiteral("idsuc")), d.array());
  });
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, d.array().size());
      !refus.isEmpty())
    return reponseEssai::refus(refus);
  return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Bus synchronisés")},
                               {QStringLiteral("rejected"), rejetees}});
}

ReponseHttp recupererBusELB(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("idm manquant"));
  const Rows bus = serveur.avecBase([&](ConnexionSqlite& b) {
    return b.rawQuery(
        QStringLiteral("SELECT immatriculation, marque, modele, nb_places, idm, id_suc, status, "
                       "iu FROM \"%1\" WHERE idm = ? AND id_suc = ? ORDER BY id")
            .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("tr_bus"))),
        {idm, r.valeur(QStringLiteral("idsuc"))});
  });
  return reponseEssai::succes({{QStringLiteral("bus"), tableauELB(bus)}});
}
}  // namespace

namespace location_bus_essai {
const TablesLocationBus& tables() {
  static const TablesLocationBus t{QStringLiteral("lb_ventes"), QStringLiteral("lb_produits"),
                                   QStringLiteral("lb_clients"), QStringLiteral("tr_bus"),
                                   QStringLiteral("lb_depenses")};
  return t;
}
}  // namespace location_bus_essai

void enregistrerLocationBus(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    for (const char* table : {"ventes", "produits", "clients", "depenses"})
      b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS lb_") + QString::fromLatin1(table) +
                QLatin1Char(' ') + definitionTableBase(QString::fromLatin1(table)));
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tr_bus ") +
              definitionTableBase(QStringLiteral("bus")));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_dashboard_bus.php"), [&serveur](const RequeteHttp& r) {
    try {
      return serveur.avecBase([&](ConnexionSqlite& b) { return actionELB(b, r); });
    } catch (const auto_sync_essai::RefusJuge&) {
      throw;
    } catch (const std::exception& e) {
      return reponseEssai::refus(texteErreur(e));
    }
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_bus.php"),
                   [&serveur](const RequeteHttp& r) { return syncBusELB(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_bus.php"),
                   [&serveur](const RequeteHttp& r) { return recupererBusELB(serveur, r); });
}
