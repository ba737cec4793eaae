/*
 * Serves a firm's branches on three routes, all reading through lireSuccEssai, so the sector
 * fallback and the order by name are the same everywhere. A write goes straight into table
 * succursales, and SQLite triggers then copy the row into auto_sync_lignes, so neither the
 * handlers nor the helpers write that copy themselves. enregistrerSuccursales has to run before
 * any of them: it adds the columns they name, installs the triggers and binds the routes.
 */
#include "serveur_essai/endpoint_succursales.h"

#include <QJsonArray>
#include <QJsonObject>

#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The firm's branches, from the stand-in's accounts (table `succursales`; a branch without its own
// sector takes the firm's):
//   api_succursal.php          action=get, idm -> data: [{id, id_suc, nom_succursal, secteur}]
//                              action=add, nom_succursal, secteur, idm -> the new branch's id
//                              action=update, id, nom_succursal, secteur, idm: that firm's branch only
//   api_liste_succursale.php   action=get, idm -> data: [{id, succursal}] (the older key names)
//   api_succursales_status.php idm -> data: [{id_suc, nom, secteur, last_sys}] (last_sys as stored)
// Lists go by name. Another action, a missing idm or an empty name is refused with a message.
namespace {

ReponseHttp succesSuccEssai(const QJsonValue& data = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("success")}};
  if (!data.isUndefined()) o.insert(QStringLiteral("data"), data);
  return ReponseHttp::json(o);
}

// SQLite has no "ADD COLUMN IF NOT EXISTS" and fails on a duplicate column, so the existing names
// are read first. On a base that already has both columns nothing is altered, which lets this run
// at each start.
void colonnesSuccEssai(ConnexionSqlite& b) {
  utilisateurs_essai::creerTables(b);
  QSet<QString> colonnes;
  for (const Row& c : b.rawQuery(QStringLiteral("PRAGMA table_info(succursales)")))
    colonnes.insert(c.value(QStringLiteral("name")).toString());
  for (const char* c : {"secteur", "last_sys"})
    if (!colonnes.contains(QLatin1String(c)))
      b.execute(QStringLiteral("ALTER TABLE succursales ADD COLUMN ") + QLatin1String(c) +
                QStringLiteral(" TEXT"));
}

// Every branch written here, by whichever route, is also the firm's copy the reference pull serves:
// a branch made on one device reaches the others at their next pull.
void copieSuccEssai(ConnexionSqlite& b) {
  // The values of one copied row, with %1 standing for the row's alias: NEW inside the triggers, s
  // in the catch-up query. Branch 12 gets the key 'succursal:12'. Ids are cast to text so that the
  // JSON holds strings, and the sector is resolved when the copy is written: the branch's own,
  // else the firm's, else ''.
  const QString ligne = QStringLiteral(
      "'succursal', 'succursal:' || %1.idsuc, CAST(%1.idm AS TEXT), CAST(%1.idsuc AS TEXT), 0, "
      "json_object('id_suc', CAST(%1.idsuc AS TEXT), 'nom_succursal', COALESCE(%1.nomsuccursale, ''), "
      "'secteur', COALESCE(NULLIF(%1.secteur, ''), (SELECT e.secteur FROM entreprises e WHERE e.idm = "
      "%1.idm), ''), 'idm', CAST(%1.idm AS TEXT))");
  // Shared by the triggers and the catch-up query, so its order must match the values in `ligne`.
  // In the catch-up query, "WHERE true" is needed for parsing: without it SQLite would read the ON
  // of ON CONFLICT as a join condition.
  const QString colonnes =
      QStringLiteral("INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, lid, donnees) ");
  // Creating a branch fires the first trigger and renaming it the second; both end in the same
  // upsert, which needs a unique key on (tbl, iu). A repeated write replaces donnees and raises
  // receptions by 1. Because of IF NOT EXISTS, a base that already has the triggers keeps their
  // old text when this SQL changes.
  for (const char* quand : {"INSERT", "UPDATE"})
    b.execute(
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS succursale_copie_%1 AFTER %1 ON succursales BEGIN ")
            .arg(QLatin1String(quand)) +
        colonnes + QStringLiteral("VALUES (") + ligne.arg(QStringLiteral("NEW")) +
        QStringLiteral(") ON CONFLICT (tbl, iu) DO UPDATE SET donnees = excluded.donnees, "
                       "receptions = receptions + 1; END"));
  // The branches a former run of the stand-in made.
  b.execute(colonnes + QStringLiteral("SELECT ") + ligne.arg(QStringLiteral("s")) +
            QStringLiteral(" FROM succursales s WHERE true ON CONFLICT (tbl, iu) DO NOTHING"));
  // The two names listed here are also keys of the JSON built in `ligne`, so a rename has to be
  // made in both places.
  b.execute(
      QStringLiteral("INSERT OR REPLACE INTO pull_identites (tbl, colonnes) VALUES ('succursal', "
                     "'[\"id_suc\",\"idm\"]')"));
}

// The left join keeps a branch whose firm has no row in entreprises. NULLIF makes an empty sector
// count as absent: branch '' with firm 'Nord' gives 'Nord', and with neither set the result is '',
// not null.
Rows lireSuccEssai(ServeurEssai& serveur, const QString& idm) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT s.idsuc, s.nomsuccursale, s.last_sys, "
                                     "COALESCE(NULLIF(s.secteur, ''), e.secteur, '') AS secteur FROM "
                                     "succursales s LEFT JOIN entreprises e ON e.idm = s.idm WHERE s.idm = ? "
                                     "ORDER BY s.nomsuccursale"),
                      {idm});
  });
}

// A null or absent column becomes an empty string and a numeric id becomes text, so the answers
// carry ids as JSON strings.
QString texteSuccEssai(const Row& r, const char* cle) { return r.value(QLatin1String(cle)).toString(); }

ReponseHttp succursalEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  // Trimmed before the test, so an idm made of blanks is refused as missing.
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant."));
  if (action == QLatin1String("get")) {
    QJsonArray data;
    for (const Row& s : lireSuccEssai(serveur, idm)) {
      // The same idsuc goes out under both id and id_suc.
      const QString id = texteSuccEssai(s, "idsuc");
      data.append(QJsonObject{{QStringLiteral("id"), id},
                              {QStringLiteral("id_suc"), id},
                              {QStringLiteral("nom_succursal"), texteSuccEssai(s, "nomsuccursale")},
                              {QStringLiteral("secteur"), texteSuccEssai(s, "secteur")}});
    }
    return succesSuccEssai(data);
  }
  const QString nom = r.valeur(QStringLiteral("nom_succursal"));
  const QString secteur = r.valeur(QStringLiteral("secteur"));
  if (action != QLatin1String("add") && action != QLatin1String("update"))
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  // Trimming serves the test only: "   " is refused, while " Centre " is stored with its blanks.
  // This comes after "get", which needs no name.
  if (nom.trimmed().isEmpty())
    return reponseEssai::refus(QStringLiteral("Le nom de la succursale est requis."));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    if (action == QLatin1String("add")) {
      // An empty sector is stored as it is and reads back as the firm's. The insert trigger writes
      // the copy within this same statement.
      const qint64 id = b.rawInsert(
          QStringLiteral("INSERT INTO succursales (idm, nomsuccursale, secteur) VALUES (?, ?, ?)"),
          {idm, nom, secteur});
      return succesSuccEssai(QJsonObject{{QStringLiteral("id"), QString::number(id)}});
    }
    // Matching on idm as well means that the id of another firm's branch changes no row and is
    // answered as not found. SQLite counts matched rows, so saving identical values again still
    // succeeds.
    if (b.rawUpdate(QStringLiteral("UPDATE succursales SET nomsuccursale = ?, secteur = ? WHERE idsuc = ? "
                                   "AND idm = ?"),
                    {nom, secteur, r.valeur(QStringLiteral("id")), idm}) < 1)
      return reponseEssai::refus(QStringLiteral("Succursale introuvable."));
    return succesSuccEssai();
  });
}

// The action is tested before the idm here, so a request lacking both is told the action is
// unknown.
ReponseHttp listeAncienneSuccEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("get"))
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant."));
  QJsonArray data;
  for (const Row& s : lireSuccEssai(serveur, idm))
    data.append(QJsonObject{{QStringLiteral("id"), texteSuccEssai(s, "idsuc")},
                            {QStringLiteral("succursal"), texteSuccEssai(s, "nomsuccursale")}});
  return succesSuccEssai(data);
}

ReponseHttp statutSuccEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant."));
  QJsonArray data;
  for (const Row& s : lireSuccEssai(serveur, idm)) {
    // Read as a variant, not through texteSuccEssai, which would turn null into "" and lose the
    // difference between no value and an empty one.
    const QVariant dernier = s.value(QStringLiteral("last_sys"));
    data.append(QJsonObject{{QStringLiteral("id_suc"), texteSuccEssai(s, "idsuc")},
                            {QStringLiteral("nom"), texteSuccEssai(s, "nomsuccursale")},
                            {QStringLiteral("secteur"), texteSuccEssai(s, "secteur")},
                            {QStringLiteral("last_sys"), dernier.isNull() ? QJsonValue(QJsonValue::Null)
                                                                          : QJsonValue(dernier.toString())}});
  }
  return succesSuccEssai(data);
}

}  // namespace

namespace succursalesEssai {

// Unlike the "add" action it checks neither idm nor name. The default lastSys is an invalid
// variant, which leaves last_sys null. The insert trigger fires here too, so a branch added this
// way is copied like the others.
qint64 ajouter(ServeurEssai& serveur, const QString& idm, const QString& nom, const QString& secteur,
               const QVariant& lastSys) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return b.rawInsert(
        QStringLiteral("INSERT INTO succursales (idm, nomsuccursale, secteur, last_sys) VALUES "
                       "(?, ?, ?, ?)"),
        {idm, nom, secteur, lastSys});
  });
}

Rows lire(ServeurEssai& serveur, const QString& idm) { return lireSuccEssai(serveur, idm); }

}  // namespace succursalesEssai

void enregistrerSuccursales(ServeurEssai& serveur) {
  // The columns must come first: the catch-up query in copieSuccEssai reads s.secteur and would
  // fail without it.
  serveur.avecBase([](ConnexionSqlite& b) {
    colonnesSuccEssai(b);
    copieSuccEssai(b);
  });
  const QString racine = QStringLiteral("/meruva/mob/");
  // The handlers hold `serveur` by reference, so it must outlive them.
  serveur.endpoint(racine + QStringLiteral("api_succursal.php"),
                   [&serveur](const RequeteHttp& r) { return succursalEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("api_liste_succursale.php"),
                   [&serveur](const RequeteHttp& r) { return listeAncienneSuccEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("api_succursales_status.php"),
                   [&serveur](const RequeteHttp& r) { return statutSuccEssai(serveur, r); });
}
