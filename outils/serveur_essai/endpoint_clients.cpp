#include "serveur_essai/endpoint_clients.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The customer register's endpoints, on the stand-in's own tables:
//   api_get_clients.php   get_clients (the firm's live customers; an empty id_suc gives every branch)
//   api_clients.php       add_client (a live name of the firm is refused), update_client (a telephone
//                         another customer holds is kept out and named in `warnings`), delete_client,
//                         adjust_client
//   sync_clients.php      keeps every row it gets in clients_recus_essai
//   connexion_envoisms.php  the messaging page
// and the supplier actions of api_fournisseurs.php, which its one handler passes on.
namespace {

QJsonArray lignesCLE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

ReponseHttp clientsCLE(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  const QString id = r.valeur(QStringLiteral("id"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    if (action == QLatin1String("add_client")) {
      if (!b.rawQuery(
                QStringLiteral("SELECT 1 FROM clients_essai WHERE idm = ? AND client = ? AND status = '0'"),
                {idm, r.valeur(QStringLiteral("client"))})
               .isEmpty())
        return reponseEssai::refus(QStringLiteral("Ce client existe déjà"));
      b.rawUpdate(QStringLiteral("INSERT INTO clients_essai (idm, id_suc, client, tel, email, adresse, iu) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {idm, r.valeur(QStringLiteral("id_suc")), r.valeur(QStringLiteral("client")),
                   r.valeur(QStringLiteral("tel")), r.valeur(QStringLiteral("email")),
                   r.valeur(QStringLiteral("adresse")), r.valeur(QStringLiteral("iu"))});
      return reponseEssai::succes();
    }
    if (action == QLatin1String("update_client")) {
      QJsonArray avertissements;
      const QString tel = r.valeur(QStringLiteral("tel"));
      const bool telPris = !tel.isEmpty() &&
                           !b.rawQuery(QStringLiteral("SELECT 1 FROM clients_essai WHERE idm = ? AND tel = ? "
                                                      "AND id <> ? AND status = '0'"),
                                       {idm, tel, id})
                                .isEmpty();
      if (telPris) avertissements.append(QStringLiteral("Téléphone déjà utilisé, non modifié."));
      const int n = b.rawUpdate(
          QStringLiteral(
              "UPDATE clients_essai SET client = ?, tel = CASE WHEN ? THEN tel ELSE ? END, email = ?, "
              "adresse = ?, iu = ? WHERE id = ? AND idm = ?"),
          {r.valeur(QStringLiteral("client")), telPris ? 1 : 0, tel, r.valeur(QStringLiteral("email")),
           r.valeur(QStringLiteral("adresse")), r.valeur(QStringLiteral("iu")), id, idm});
      if (n == 0) return reponseEssai::refus(QStringLiteral("Client introuvable"));
      QJsonObject o;
      if (!avertissements.isEmpty()) o.insert(QStringLiteral("warnings"), avertissements);
      return reponseEssai::succes(o);
    }
    if (action == QLatin1String("delete_client")) {
      b.rawUpdate(QStringLiteral("UPDATE clients_essai SET status = '1' WHERE id = ? AND idm = ?"),
                  {id, idm});
      return reponseEssai::succes();
    }
    if (action == QLatin1String("adjust_client")) {
      b.rawUpdate(
          QStringLiteral("UPDATE clients_essai SET montant = ?, montant_paye = ?, montant_restant = ? "
                         "WHERE id = ? AND idm = ?"),
          {r.valeur(QStringLiteral("montant")).toDouble(),
           r.valeur(QStringLiteral("montant_paye")).toDouble(),
           r.valeur(QStringLiteral("montant_restant")).toDouble(), id, idm});
      return reponseEssai::succes();
    }
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  });
}
}  // namespace

std::optional<ReponseHttp> fournisseursEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (action != QLatin1String("get_list") && action != QLatin1String("update") &&
      action != QLatin1String("delete") && action != QLatin1String("add"))
    return std::nullopt;
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  const QString id = r.valeur(QStringLiteral("id"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    if (action == QLatin1String("get_list"))
      return reponseEssai::succes(
          {{QStringLiteral("data"),
            lignesCLE(b.rawQuery(QStringLiteral("SELECT id, nom, tel, email, adresse FROM "
                                                "fournisseurs_essai WHERE idm = ? AND status = '0' "
                                                "ORDER BY id"),
                                 {idm}))}});
    const QString nom = r.valeur(QStringLiteral("nom"));
    if (action != QLatin1String("delete") &&
        !b.rawQuery(
              QStringLiteral("SELECT 1 FROM fournisseurs_essai WHERE idm = ? AND nom = ? AND status = '0' "
                             "AND id IS NOT ?"),
              {idm, nom, action == QLatin1String("add") ? QVariant() : QVariant(id)})
             .isEmpty())
      return reponseEssai::refus(QStringLiteral("Ce fournisseur existe déjà"));
    if (action == QLatin1String("add")) {
      if (nom.isEmpty()) return reponseEssai::refus(QStringLiteral("Nom manquant"));
      b.rawUpdate(QStringLiteral("INSERT INTO fournisseurs_essai (idm, id_suc, nom, tel, email, adresse, iu) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {idm, r.valeur(QStringLiteral("id_suc")), nom, r.valeur(QStringLiteral("tel")),
                   r.valeur(QStringLiteral("email")), r.valeur(QStringLiteral("adresse")),
                   r.valeur(QStringLiteral("iu"))});
      return reponseEssai::succes();
    }
    if (action == QLatin1String("update")) {
      const int n = b.rawUpdate(
          QStringLiteral(
              "UPDATE fournisseurs_essai SET nom = ?, tel = ?, email = ?, adresse = ? WHERE id = ? AND "
              "idm = ?"),
          {nom, r.valeur(QStringLiteral("tel")), r.valeur(QStringLiteral("email")),
           r.valeur(QStringLiteral("adresse")), id, idm});
      return n ? reponseEssai::succes() : reponseEssai::refus(QStringLiteral("Fournisseur introuvable"));
    }
    b.rawUpdate(QStringLiteral("UPDATE fournisseurs_essai SET status = '1' WHERE id = ? AND idm = ?"),
                {id, idm});
    return reponseEssai::succes();
  });
}

void enregistrerClients(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS clients_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, id_suc "
        "TEXT, "
        "client TEXT, tel TEXT, email TEXT, adresse TEXT, iu TEXT, status TEXT DEFAULT '0', montant REAL "
        "DEFAULT "
        "0, montant_paye REAL DEFAULT 0, montant_restant REAL DEFAULT 0, status_commande TEXT DEFAULT '0')"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS clients_recus_essai (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, idm TEXT, id_suc TEXT, donnees TEXT)"));
    // The credit group and the add-product form made these tables with fewer columns.
    const auto completer = [&b](const QString& table, const QStringList& ajouts) {
      QStringList colonnes;
      for (const Row& c : b.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        colonnes << c.value(QStringLiteral("name")).toString();
      for (const QString& a : ajouts)
        if (!colonnes.contains(a.section(QLatin1Char(' '), 0, 0)))
          b.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, a));
    };
    completer(QStringLiteral("clients_essai"),
              {"id_suc TEXT DEFAULT ''", "tel TEXT DEFAULT ''", "email TEXT DEFAULT ''",
               "adresse TEXT DEFAULT ''", "iu TEXT DEFAULT ''", "status TEXT DEFAULT '0'"});
    completer(QStringLiteral("fournisseurs_essai"), {"tel TEXT DEFAULT ''", "email TEXT DEFAULT ''",
                                                     "adresse TEXT DEFAULT ''", "status TEXT DEFAULT '0'"});
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_get_clients.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm"));
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
    const QString suc = r.valeur(QStringLiteral("id_suc"));
    return serveur.avecBase([&](ConnexionSqlite& b) {
      return reponseEssai::succes(
          {{QStringLiteral("data"),
            lignesCLE(b.rawQuery(QStringLiteral("SELECT * FROM clients_essai WHERE idm = ? AND status "
                                                "= '0' AND (? = '' OR id_suc = ?) ORDER BY id"),
                                 {idm, suc, suc}))}});
    });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_clients.php"),
                   [&serveur](const RequeteHttp& r) { return clientsCLE(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_clients.php"), [&serveur](const RequeteHttp& r) {
    serveur.avecBase([&](ConnexionSqlite& b) {
      b.rawUpdate(QStringLiteral("INSERT INTO clients_recus_essai (idm, id_suc, donnees) VALUES (?, ?, ?)"),
                  {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
                   r.valeur(QStringLiteral("clients"))});
    });
    return reponseEssai::succes();
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/connexion_envoisms.php"), [](const RequeteHttp& r) {
    ReponseHttp rep;
    rep.typeContenu = QByteArrayLiteral("text/html; charset=utf-8");
    rep.corps = QStringLiteral(
                    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Envoi aux clients</title>"
                    "</head><body><h1>Envoi SMS / Email</h1><p>%1</p></body></html>")
                    .arg(r.valeur(QStringLiteral("categorie")).toHtmlEscaped())
                    .toUtf8();
    return rep;
  });
}
