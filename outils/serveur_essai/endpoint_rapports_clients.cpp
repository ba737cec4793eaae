#include <QJsonArray>
#include <QJsonObject>

#include "clients/rapports_clients.h"
#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The customer reports' endpoints:
//   api_fidelite_mobile.php  get_historique_client, delete_fidelite (a line whose facture is "VERROU"
//                            is refused), get_rapport_fidelite: the rows of fidelite_essai that the tests
//                            fill, then the loyalty ledger the devices pushed (gestion_fidelite); a
//                            line taken off online is taken off on every device at its next reception
//   api_ca_clients.php       get_ca_report: the turnover of each customer and currency (`montant`,
//                            `devise` where the rows name one) in the firm's pushed sales and daily
//                            lines of the period, as the device figures it from its own
namespace {

ReponseHttp succesRCE(const QJsonArray& data = {}) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
}

QJsonArray lignesRCE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) {
    QJsonObject o;
    for (auto it = r.begin(); it != r.end(); ++it)
      if (!it->isNull()) o.insert(it.key(), QJsonValue::fromVariant(*it));
    a.append(o);
  }
  return a;
}

ReponseHttp fideliteRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto v = [&r](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  if (v("idm").isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  const QString action = v("action");
  const QString vue = QLatin1Char('"') + lignes_poussees_essai::enLigne(b, QStringLiteral("fidelite_essai")) +
                      QLatin1Char('"');
  if (action == QLatin1String("get_historique_client"))
    return succesRCE(lignesRCE(b.rawQuery(
        QStringLiteral(
            "SELECT id, date_operation, facture, user, point FROM %1 WHERE idm = ? AND id_suc = ? AND "
            "client = ? AND type = ? AND status <> '1' AND date_operation BETWEEN ? AND ? ORDER BY "
            "date_operation DESC")
            .arg(vue),
        {v("idm"), v("id_suc"), v("client"), v("type"), v("date_debut"), v("date_fin")})));
  if (action == QLatin1String("delete_fidelite")) {
    bool numero = false;
    const qint64 id = v("id").trimmed().toLongLong(&numero);
    const Rows ligne =
        numero ? b.rawQuery(QStringLiteral("SELECT facture FROM %1 WHERE id = ? AND idm = ?").arg(vue),
                            {id, v("idm")})
               : Rows{};
    if (ligne.isEmpty()) return reponseEssai::refus(QStringLiteral("Enregistrement introuvable"));
    if (ligne[0].value(QStringLiteral("facture")).toString() == QLatin1String("VERROU"))
      return reponseEssai::refus(QStringLiteral("Ligne verrouillée"));
    lignes_poussees_essai::changerParId(b, QStringLiteral("fidelite_essai"), v("id"),
                                        {{QStringLiteral("status"), QStringLiteral("1")}});
    return succesRCE();
  }
  if (action == QLatin1String("get_rapport_fidelite"))
    return succesRCE(lignesRCE(b.rawQuery(
        QStringLiteral(
            "SELECT client, SUM(CASE WHEN type = 'Entree' THEN point ELSE 0 END) AS pts_cumul, "
            "SUM(CASE WHEN type = 'Sortie' THEN point ELSE 0 END) AS pts_utilise FROM %1 WHERE idm = ? "
            "AND id_suc = ? AND status <> '1' AND date_operation BETWEEN ? AND ? GROUP BY client ORDER BY "
            "pts_cumul DESC")
            .arg(vue),
        {v("idm"), v("id_suc"), v("date_debut"), v("date_fin")})));
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

// The firm's pushed sales and daily lines under the devices' tables, with every column the device's
// turnover statement names even where no pushed row carries one.
void copierVentesRCE(ConnexionSqlite& b, const QString& idm, ConnexionSqlite& copie) {
  copie.ouvrir(QStringLiteral(":memory:"));
  lignes_poussees_essai::copier(b, idm, copie, {QStringLiteral("ventes"), QStringLiteral("journaliers")});
  const QStringList communes{"idm", "id_suc", "client", "devise", "status", "date_operation"};
  for (const auto& [table, sommes] : {std::pair{QStringLiteral("ventes"), QStringList{"tot_pv", "remise"}},
                                      std::pair{QStringLiteral("journaliers"), QStringList{"montant"}}}) {
    QStringList presentes;
    for (const Row& c : copie.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
      presentes << c.value(QStringLiteral("name")).toString();
    const QStringList voulues = communes + sommes;
    if (presentes.isEmpty()) {
      copie.execute(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, voulues.join(QLatin1Char(','))));
      continue;
    }
    for (const QString& c : voulues)
      if (!presentes.contains(c))
        copie.execute(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2").arg(table, c));
  }
}

// The turnover by customer is the device's own figure over the firm's pushed rows, so that an
// all-online device reads what the normal ones sold. No currency: the device's working one.
ReponseHttp caClientsRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto v = [&r](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  if (v("action") != QLatin1String("get_ca_report"))
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  if (v("idm").isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  ConnexionSqlite copie;
  copierVentesRCE(b, v("idm"), copie);
  QJsonArray data;
  for (const rapportsClients::LigneSource& s : rapportsClients::sourcesLocales(
           copie, v("idm"), v("id_suc"), v("date_debut"), v("date_fin"), QString())) {
    QJsonObject o{{QStringLiteral("client"), s.client}, {QStringLiteral("montant"), s.t}};
    if (!s.dv.isEmpty()) o.insert(QStringLiteral("devise"), s.dv);
    data.append(o);
  }
  return succesRCE(data);
}
}  // namespace

void enregistrerRapportsClients(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS fidelite_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "idm TEXT, id_suc TEXT, client TEXT, type TEXT, point REAL, date_operation TEXT, "
                       "facture TEXT, user TEXT, status TEXT DEFAULT '0', iu TEXT)"));
    if (b.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('fidelite_essai') WHERE name = 'iu'"))
            .isEmpty())
      b.execute(QStringLiteral("ALTER TABLE fidelite_essai ADD COLUMN iu TEXT"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_fidelite_mobile.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return fideliteRCE(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_ca_clients.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return caClientsRCE(b, r); });
  });
}
