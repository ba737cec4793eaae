/*
 * Answers five routes, each with a handler that checks its parameters, works on the base through
 * avecBase and returns JSON. Users and passwords are left to utilisateurs_essai: its verifier
 * decides both who signs in and who may change the firm's admin setting. A sign-in answer is built
 * in layers, the user's record first and the firm's settings over it. enregistrerAuth creates the
 * tables before it adds the routes, and tests that fill those tables need it to have run.
 */
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Sign-in and what the device fetches around it:
//   signin.php                  email, mdp, latitude, longitude -> the user record (with the firm's
//                               business-day settings in `journee_reglages`, the exchange desk's
//                               rules in `change_reglages`), or status "error"
//   recuperer_categories.php    idm -> {"status":"success","categories":[{categorie,iu,idm,status}]}
//   recuperer_categories100.php idm, idsuc ->
//   {"status":"success","libelles":[{libelle,idm,id_suc,iu,status}]} api_geolocation.php
//   action=update_location, idm, email, latitude, longitude, table, date_maj api_securite_admin.php
//   action=set, idm, email, password, exiger, mdpadmin
// Tests fill `categories_essai` and `libelles_essai` through avecBase.
namespace {

// Every column goes out as a JSON string, whatever its type in the base: a number 5 becomes "5"
// and a NULL becomes "".
QJsonArray lignesJsonAuthEssai(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) {
    QJsonObject o;
    for (auto it = l.cbegin(); it != l.cend(); ++it) o.insert(it.key(), it.value().toString());
    a.append(o);
  }
  return a;
}

ReponseHttp signinEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString email = r.valeur(QStringLiteral("email"));
  const QString mdp = r.valeur(QStringLiteral("mdp"));
  if (email.isEmpty() || mdp.isEmpty())
    return reponseEssai::refus(QStringLiteral("Email et mot de passe requis."));
  // The connection is given back before the firm's settings are read below, as those functions
  // take the server and not this connection.
  const auto u =
      serveur.avecBase([&](ConnexionSqlite& base) { return utilisateurs_essai::verifier(base, email, mdp); });
  // One message covers both cases, an unknown email and a wrong password, since verifier returns
  // no more than a user or nothing.
  if (!u) return reponseEssai::refus(QStringLiteral("Email ou mot de passe incorrect."));
  QJsonObject reponse = utilisateurs_essai::reponseConnexion(*u, mdp);
  const QString idm = u->value(QStringLiteral("idm")).toString();
  // The firm's invoice settings stand above the user record's own, so that every device of the firm
  // signs in with the firm's working currency.
  const QJsonObject firme = reglagesEntrepriseEssai(serveur, idm);
  // insert replaces a key that is already there, so the order decides: a record with x = 1 and
  // firm settings with x = 2 give x = 2. Keys that the firm does not set keep the record's value.
  for (auto it = firme.begin(); it != firme.end(); ++it) reponse.insert(it.key(), it.value());
  const QJsonObject fidelite = fideliteReglagesEssai(serveur, idm);
  // Without settings the key is left out rather than sent as an empty object, so a client must
  // expect it to be absent. The same goes for change_reglages below.
  if (!fidelite.isEmpty()) reponse.insert(QStringLiteral("fidelite_reglages"), fidelite);
  const QJsonObject change = changeReglagesEssai(serveur, idm);
  if (!change.isEmpty()) reponse.insert(QStringLiteral("change_reglages"), change);
  return ReponseHttp::json(reponse);
}

ReponseHttp categoriesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("idm manquant."));
  const Rows lignes = serveur.avecBase([&](ConnexionSqlite& base) {
    // What the online screens wrote and the devices pushed, as well as the rows kept here.
    return base.rawQuery(
        QStringLiteral("SELECT categorie, iu, idm, status FROM \"%1\" WHERE idm = ? ORDER BY id")
            .arg(lignes_poussees_essai::enLigne(base, QStringLiteral("categories_essai"))),
        {idm});
  });
  // Rows of every status are sent, each with its status, so telling them apart is left to the
  // client. A firm without rows gets a success with an empty list, not a refusal.
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("categories"), lignesJsonAuthEssai(lignes)}});
}

ReponseHttp libellesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("idm manquant."));
  const QString idsuc = r.valeur(QStringLiteral("idsuc"));
  const Rows lignes = serveur.avecBase([&](ConnexionSqlite& base) {
    // The branch is bound twice, as each ? takes its own value. Bound as an empty text it makes
    // the first test true and opens the list to all of the firm's branches; with "3", only rows
    // whose id_suc is "3" are left.
    return base.rawQuery(QStringLiteral("SELECT libelle, idm, id_suc, iu, status FROM libelles_essai "
                                        "WHERE idm = ? AND (? = '' OR id_suc = ?) ORDER BY id"),
                         {idm, idsuc, idsuc});
  });
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("libelles"), lignesJsonAuthEssai(lignes)}});
}

// No geocoder here: the place is a fixed one, the position echoed back.
ReponseHttp geolocalisationEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("update_location"))
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  // Both stay the text that was received, so the answer gives back the same digits with no
  // rounding. Only an empty value is refused; "0" is a position like any other.
  const QString lat = r.valeur(QStringLiteral("latitude")), lon = r.valeur(QStringLiteral("longitude"));
  if (lat.isEmpty() || lon.isEmpty()) return reponseEssai::refus(QStringLiteral("Position manquante."));
  serveur.avecBase([&](ConnexionSqlite& base) {
    // Each call adds a row and replaces none, so the table keeps every position received, in order
    // of id.
    base.execute(QStringLiteral("INSERT INTO positions_essai (idm, email, latitude, longitude, date_maj) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("email")), lat, lon,
                  r.valeur(QStringLiteral("date_maj"))});
  });
  // District and avenue are sent empty rather than left out, so the client finds every key of the
  // place.
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("pays"), QStringLiteral("RD Congo")},
                                       {QStringLiteral("ville"), QStringLiteral("Kinshasa")},
                                       {QStringLiteral("etat"), QStringLiteral("Kinshasa")},
                                       {QStringLiteral("commune"), QStringLiteral("Gombe")},
                                       {QStringLiteral("quartier"), QStringLiteral("")},
                                       {QStringLiteral("avenue"), QStringLiteral("")},
                                       {QStringLiteral("latitude"), lat},
                                       {QStringLiteral("longitude"), lon}});
}

// Only an Admin of the firm, with its own password, may change the firm's gate.
ReponseHttp securiteAdminEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("set"))
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  // Tested before the password, so a value other than these two gets this answer whoever sends it.
  // The comparison is exact: "Oui" is refused.
  const QString exiger = r.valeur(QStringLiteral("exiger"));
  if (exiger != QLatin1String("oui") && exiger != QLatin1String("non"))
    return reponseEssai::refus(QStringLiteral("Valeur invalide (oui ou non)."));
  // The check of the admin and the write share one avecBase call, and so the same connection.
  return serveur.avecBase([&](ConnexionSqlite& base) {
    const auto u = utilisateurs_essai::verifier(base, r.valeur(QStringLiteral("email")),
                                                r.valeur(QStringLiteral("password")));
    // The user is tested first, because the two other conditions read from it. An Admin of another
    // firm fails on idm, and a role written "admin" is not "Admin".
    if (!u || u->value(QStringLiteral("idm")).toString() != r.valeur(QStringLiteral("idm")) ||
        u->value(QStringLiteral("role")).toString() != QLatin1String("Admin"))
      return reponseEssai::refus(QStringLiteral("Accès refusé."));
    // By now the idm of the request is known to be the user's own. Spaces around the new password
    // are dropped and those inside it kept: " 12 34 " is stored as "12 34".
    utilisateurs_essai::ecrireGardeAdmin(base, r.valeur(QStringLiteral("idm")), exiger,
                                         r.valeur(QStringLiteral("mdpadmin")).trimmed());
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                         {QStringLiteral("message"), QStringLiteral("Réglage enregistré.")}});
  });
}

}  // namespace

void enregistrerAuth(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    utilisateurs_essai::creerTables(base);
    // The growing id gives the order in which rows are listed. This is also the table name that
    // categoriesEssai hands to enLigne.
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS categories_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "categorie TEXT, iu TEXT, idm TEXT, status TEXT)"));
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS libelles_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "libelle TEXT, idm TEXT, id_suc TEXT, iu TEXT, status TEXT)"));
    // Latitude and longitude are TEXT, so a position is kept exactly as it was sent.
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS positions_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "idm TEXT, email TEXT, latitude TEXT, longitude TEXT, date_maj TEXT)"));
  });
  const QString racine = QStringLiteral("/meruva/mob/");
  // Each handler holds a reference to the server, which must therefore outlive the routes added
  // here.
  serveur.endpoint(racine + QStringLiteral("signin.php"),
                   [&serveur](const RequeteHttp& r) { return signinEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("recuperer_categories.php"),
                   [&serveur](const RequeteHttp& r) { return categoriesEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("recuperer_categories100.php"),
                   [&serveur](const RequeteHttp& r) { return libellesEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("api_geolocation.php"),
                   [&serveur](const RequeteHttp& r) { return geolocalisationEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("api_securite_admin.php"),
                   [&serveur](const RequeteHttp& r) { return securiteAdminEssai(serveur, r); });
}
