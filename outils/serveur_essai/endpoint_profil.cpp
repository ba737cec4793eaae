/*
 * Lets an account change its profile and its firm's details, keeps one logo per firm and serves it
 * back, and issues tokens that open a map page. enregistrerProfil creates the tables, then binds
 * each path to its handler, and the handlers reach the database through avecBase. A logo stored by
 * logoEssai is read by fichierLogoEssai under the file name placed in the returned url. A token
 * written by jetonEssai is what carteEssai later looks up. Form requests are refused through
 * reponseEssai::refus, while the logo file and the map page answer plain text with 404 or 403.
 */
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonObject>
#include <QUuid>

#include "serveur_essai/endpoint_postes.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The firm profile's endpoints:
//   signup10.php               nom, password, taux, email, civilite, entreprise, info, adresse,
//                              telephone, code_pays, mentionfacture, nomsuccursale, mentionproforma,
//                              and ancien_password with a new password
//                              -> the user's id in `message`, role, email, idm, idsuc, modifier_vente,
//                              modifier_date, convertir_enfc, devise
//   upload_logo.php            idm, image_base64, ext -> url; idm, supprimer=1 -> removal
//   /meruva/logos/<fichier>    the logo kept, by GET (tests add files to `logos_essai`)
//   api_fidelite_positions.php action=jeton_carte, idm, email, password -> jeton
//   carte_positions.php        t -> the map page of the firm's posts
namespace {

QJsonObject succesProfilEssai() { return QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}}; }

// The account is found by its e-mail, and the request proves it holds the account: its password is
// the current one, or it changes it and `ancien_password` is the current one. Nothing else changes
// a password, so whoever knows an e-mail takes no account.
ReponseHttp profilEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString email = r.valeur(QStringLiteral("email")).trimmed();
  const QString mdp = r.valeur(QStringLiteral("password"));
  // The address is trimmed, the password is not, since its spaces may belong to it. The
  // six-character minimum applies to whatever is sent in `password`, current or new.
  if (email.isEmpty() || mdp.size() < 6)
    return reponseEssai::refus(QStringLiteral("Email et mot de passe requis."));
  return serveur.avecBase([&](ConnexionSqlite& base) {
    auto u = utilisateurs_essai::parEmail(base, email);
    if (!u) return reponseEssai::refus(QStringLiteral("Compte introuvable."));
    const qint64 id = u->value(QStringLiteral("id")).toLongLong();
    // A password that does not open the account is taken as a wish to change it. It is then
    // accepted only with the current one in `ancien_password`, so a mere typing error ends in the
    // refusal below and changes nothing.
    const bool nouveau = !utilisateurs_essai::verifier(base, email, mdp);
    if (nouveau) {
      const QString ancien = r.valeur(QStringLiteral("ancien_password"));
      if (ancien.isEmpty() || !utilisateurs_essai::verifier(base, email, ancien))
        return reponseEssai::refus(
            QStringLiteral("Mot de passe incorrect : reconnectez-vous avec votre mot de passe actuel."));
    }
    // The firm comes from the account that was found and not from the request, so the updates
    // below stay within the caller's own firm.
    const QString idm = u->value(QStringLiteral("idm")).toString();
    // The password, the personal details, the firm and the branch are written in one transaction,
    // so a failure midway does not leave a new password beside old details.
    dansTransaction(base, [&] {
      if (nouveau) utilisateurs_essai::changerMotDePasse(base, id, mdp);
      utilisateurs_essai::ecrireFiche(
          base, id,
          QJsonObject{{QStringLiteral("nom"), r.valeur(QStringLiteral("nom"))},
                      {QStringLiteral("civilite"), r.valeur(QStringLiteral("civilite"))}});
      // This return leaves the lambda, not the handler: someone who is not "Admin" still has the
      // name, title and password saved, and gets the normal success answer.
      if (u->value(QStringLiteral("role")).toString() != QLatin1String("Admin")) return;
      // All seven columns are written on each call with no test for blanks, so the caller has to
      // send the full profile and not just the changed fields.
      base.execute(
          QStringLiteral("UPDATE entreprises SET entreprise = ?, adresse = ?, telephone = ?, info = ?, "
                         "taux = ?, mention_facture = ?, mention_proforma = ? WHERE idm = ?"),
          {r.valeur(QStringLiteral("entreprise")), r.valeur(QStringLiteral("adresse")),
           r.valeur(QStringLiteral("telephone")), r.valeur(QStringLiteral("info")),
           r.valeur(QStringLiteral("taux")), r.valeur(QStringLiteral("mentionfacture")),
           r.valeur(QStringLiteral("mentionproforma")), idm});
      base.execute(QStringLiteral("UPDATE succursales SET nomsuccursale = ? WHERE idsuc = ?"),
                   {r.valeur(QStringLiteral("nomsuccursale")), u->value(QStringLiteral("idsuc"))});
    });
    // Read again after the transaction, so the answer reports what is stored and not what was
    // loaded before the changes.
    u = utilisateurs_essai::parEmail(base, email);
    QJsonObject o = succesProfilEssai();
    o.insert(QStringLiteral("message"), QString::number(id));
    // Everything goes out as text, numbers and flags included, just as the id does in `message`.
    for (const char* c :
         {"role", "email", "idm", "idsuc", "modifier_vente", "modifier_date", "convertir_enfc", "devise"})
      o.insert(QLatin1String(c), u->value(QLatin1String(c)).toString());
    return ReponseHttp::json(o);
  });
}

ReponseHttp logoEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Entreprise inconnue."));
  // Removal comes before the image is looked at, so no image is needed for it. Removing a logo
  // that does not exist succeeds too.
  if (r.valeur(QStringLiteral("supprimer")) == QLatin1String("1")) {
    serveur.avecBase([&](ConnexionSqlite& base) {
      base.execute(QStringLiteral("DELETE FROM logos_essai WHERE idm = ?"), {idm});
    });
    return ReponseHttp::json(succesProfilEssai());
  }
  const QByteArray octets = QByteArray::fromBase64(r.valeur(QStringLiteral("image_base64")).toLatin1());
  // Base64 decoding skips characters it does not know and does not fail, so the real test is
  // whether the bytes load as an image. An empty upload is refused here as well.
  if (QImage::fromData(octets).isNull()) return reponseEssai::refus(QStringLiteral("Image illisible."));
  // The name depends on the firm alone: firm "E7" gets "E7.png" whatever `ext` says. The bytes are
  // kept as received, with no conversion.
  const QString fichier = idm + QStringLiteral(".png");
  serveur.avecBase([&](ConnexionSqlite& base) {
    // The file name is the primary key, so a second upload would collide with the first without
    // this deletion.
    base.execute(QStringLiteral("DELETE FROM logos_essai WHERE idm = ?"), {idm});
    base.execute(QStringLiteral("INSERT INTO logos_essai (fichier, idm, octets) VALUES (?, ?, ?)"),
                 {fichier, idm, octets});
  });
  QJsonObject o = succesProfilEssai();
  o.insert(QStringLiteral("url"), serveur.adresse() + QStringLiteral("/meruva/logos/") + fichier);
  return ReponseHttp::json(o);
}

ReponseHttp fichierLogoEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  // The name is matched as a whole against the table; no file on disk is involved.
  const Rows l = serveur.avecBase([&](ConnexionSqlite& base) {
    return base.rawQuery(QStringLiteral("SELECT octets FROM logos_essai WHERE fichier = ?"),
                         {r.captures.value(QStringLiteral("fichier"))});
  });
  if (l.isEmpty()) return ReponseHttp::texte(QStringLiteral("Introuvable"), 404);
  ReponseHttp rep;
  // The format of the stored bytes is not recorded, so a neutral type is sent and the reader has
  // to recognise the image from its content.
  rep.typeContenu = QByteArrayLiteral("application/octet-stream");
  rep.corps = l.first().value(QStringLiteral("octets")).toByteArray();
  return rep;
}

// One path serves two purposes: "envoyer" is passed on to the posts' handler with its own rules,
// and the rest of this function deals with the map token.
ReponseHttp jetonEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) == QLatin1String("envoyer"))
    return positionsEnvoyeesEssai(serveur, r);
  if (r.valeur(QStringLiteral("action")) != QLatin1String("jeton_carte"))
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  return serveur.avecBase([&](ConnexionSqlite& base) {
    const auto u = utilisateurs_essai::verifier(base, r.valeur(QStringLiteral("email")),
                                                r.valeur(QStringLiteral("password")));
    // Three conditions share one message: the credentials must be right, the account must belong
    // to the firm named, and its role must be "Admin".
    if (!u || u->value(QStringLiteral("idm")).toString() != r.valeur(QStringLiteral("idm")) ||
        u->value(QStringLiteral("role")).toString() != QLatin1String("Admin"))
      return reponseEssai::refus(QStringLiteral("Accès réservé au propriétaire."));
    // The Id128 form is 32 hexadecimal digits without braces or hyphens, so it fits in the page's
    // `t` parameter without escaping.
    const QString jeton = QUuid::createUuid().toString(QUuid::Id128);
    // Each call adds a row, so a firm may hold several tokens at once, and a new one does not
    // replace the others.
    base.execute(QStringLiteral("INSERT INTO jetons_carte_essai (jeton, idm) VALUES (?, ?)"),
                 {jeton, r.valeur(QStringLiteral("idm"))});
    QJsonObject o = succesProfilEssai();
    o.insert(QStringLiteral("jeton"), jeton);
    return ReponseHttp::json(o);
  });
}

ReponseHttp carteEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const Rows l = serveur.avecBase([&](ConnexionSqlite& base) {
    return base.rawQuery(QStringLiteral("SELECT idm FROM jetons_carte_essai WHERE jeton = ?"),
                         {r.valeur(QStringLiteral("t"))});
  });
  // The token is all that is checked here; no e-mail or password is asked for. The page that
  // follows is fixed and does not vary with the firm found.
  if (l.isEmpty()) return ReponseHttp::texte(QStringLiteral("Accès refusé"), 403);
  ReponseHttp rep;
  rep.typeContenu = QByteArrayLiteral("text/html; charset=utf-8");
  rep.corps = QByteArrayLiteral("<html><body><h1>Carte des postes</h1></body></html>");
  return rep;
}

}  // namespace

// The tables come first because the handlers query them without testing that they exist.
void enregistrerProfil(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    utilisateurs_essai::creerTables(base);
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS logos_essai (fichier TEXT PRIMARY KEY, idm TEXT, octets BLOB)"));
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS jetons_carte_essai (jeton TEXT PRIMARY KEY, idm TEXT)"));
  });
  const QString racine = QStringLiteral("/meruva/mob/");
  serveur.endpoint(racine + QStringLiteral("signup10.php"),
                   [&serveur](const RequeteHttp& r) { return profilEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("upload_logo.php"),
                   [&serveur](const RequeteHttp& r) { return logoEssai(serveur, r); });
  // The name after the colon is the key that fichierLogoEssai reads from `captures`, so the two
  // have to change together. The path itself is the one logoEssai puts in the url.
  serveur.endpoint(QStringLiteral("/meruva/logos/:fichier"),
                   [&serveur](const RequeteHttp& r) { return fichierLogoEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("api_fidelite_positions.php"),
                   [&serveur](const RequeteHttp& r) { return jetonEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("carte_positions.php"),
                   [&serveur](const RequeteHttp& r) { return carteEssai(serveur, r); });
}
