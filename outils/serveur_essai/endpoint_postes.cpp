/*
 * Serves test answers for terminal theft tracking, received positions and application updates, all
 * backed by SQLite tables. enregistrerPostes creates those tables and then binds the routes, so it
 * has to run before the other functions find anything to read or write. The functions of
 * installeursEssai fill the tables directly, and the handlers in the unnamed namespace turn the
 * rows into replies. State passes between requests through the rows alone: an owner's action or a
 * scripted one changes a terminal's row, and that terminal's next signal reports it.
 */
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "serveur_essai/endpoint_postes.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Terminals, positions and application updates:
//   api_antivol_wumio.php       action=signal|appairer (serie, appareil...) -> bloquer, demande;
//                               liste|declarer|vol|retrouve|localiser: an Admin of the firm and his password
//   api_fidelite_positions.php  action=envoyer (idm, id_suc, email, data: JSON rows) -> stored
//   app_update.php              action=derniere|installee|historique -> status "ok", version / versions
//   /meruva/app/version.json    {"windows": the latest stable version}
//   /meruva/app/maj/<fichier>   installers made of known bytes (installeurs_essai: taille, mode)
namespace {

QJsonObject succesPostesEssai() { return QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}}; }

// Dispatches on action inside a single avecBase call. signal and appairer return before the
// account check, since they come from the terminal itself. liste builds its own reply, while the
// other owner's actions pick a statement that is run once at the end.
ReponseHttp antivolEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString serie = r.valeur(QStringLiteral("serie"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    if (action == QLatin1String("signal")) {
      // Read before the update below, which clears demande: the reply must carry the old value.
      // After a localiser, the first signal answers demande true and leaves 0 in the row, so the
      // next one answers false.
      const Rows l =
          b.rawQuery(QStringLiteral("SELECT vole, demande FROM antivol_essai WHERE serie = ?"), {serie});
      if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Terminal inconnu."));
      const qint64 maintenant = QDateTime::currentMSecsSinceEpoch();
      const QString lat = r.valeur(QStringLiteral("lat"));
      const QString toujours = r.valeur(QStringLiteral("toujours"));
      // COALESCE keeps the stored toujours when the request sends none, because a null is bound
      // then. "1" stores 1 and any other non-empty text stores 0. trace_le moves at every signal,
      // with or without a position.
      b.rawUpdate(
          QStringLiteral("UPDATE antivol_essai SET demande = 0, appareil = ?, trace_le = ?, toujours = "
                         "COALESCE(?, toujours) WHERE serie = ?"),
          {r.valeur(QStringLiteral("appareil")), maintenant,
           toujours.isEmpty() ? QVariant() : QVariant(toujours == QLatin1String("1") ? 1 : 0), serie});
      // A signal without lat leaves the last known position and its time untouched, so position_le
      // can be older than trace_le.
      if (!lat.isEmpty())
        b.rawUpdate(
            QStringLiteral("UPDATE antivol_essai SET lat = ?, lng = ?, position_le = ? WHERE serie = ?"),
            {lat.toDouble(), r.valeur(QStringLiteral("lng")).toDouble(), maintenant, serie});
      QJsonObject o = succesPostesEssai();
      // Both flags come from the row as it stood before the update. vole is not cleared by a
      // signal, so bloquer stays true until retrouve, a scripted change or a replaced row.
      o.insert(QStringLiteral("bloquer"), l.first().value(QStringLiteral("vole")).toInt() == 1);
      o.insert(QStringLiteral("demande"), l.first().value(QStringLiteral("demande")).toInt() == 1);
      return ReponseHttp::json(o);
    }
    if (action == QLatin1String("appairer")) {
      if (serie.trimmed().isEmpty()) return reponseEssai::refus(QStringLiteral("Numéro de série manquant."));
      // An upsert rather than a REPLACE: pairing a known terminal again changes idm, appareil and
      // fcm, but keeps its theft flag, pending request, product and position. With REPLACE, a
      // stolen terminal would be unblocked by pairing it again.
      b.rawUpdate(
          QStringLiteral("INSERT INTO antivol_essai (serie, idm, appareil, fcm) VALUES (?, ?, ?, ?) ON "
                         "CONFLICT(serie) DO UPDATE SET idm = excluded.idm, appareil = excluded.appareil, "
                         "fcm = excluded.fcm"),
          {serie, idm, r.valeur(QStringLiteral("appareil")), r.valeur(QStringLiteral("fcm"))});
      return ReponseHttp::json(succesPostesEssai());
    }
    // The owner's actions: only an Admin of the firm, with his own password.
    const auto u = utilisateurs_essai::verifier(b, r.valeur(QStringLiteral("email")),
                                                r.valeur(QStringLiteral("password")));
    // The account must exist, belong to the firm named in the request and have exactly the role
    // "Admin". Past this point idm is the account's own firm, which the statements below rely on
    // when they filter by it.
    if (!u || u->value(QStringLiteral("idm")).toString() != idm ||
        u->value(QStringLiteral("role")).toString() != QLatin1String("Admin"))
      return reponseEssai::refus(QStringLiteral("Accès refusé."));
    if (action == QLatin1String("liste")) {
      QJsonArray appareils;
      // The LEFT JOIN keeps terminals that have no known product, with a null nom. The join also
      // compares idm because a product id is unique only within a firm.
      for (const Row& a : b.rawQuery(
               QStringLiteral("SELECT a.serie, a.appareil, a.vole, a.toujours, a.lat, a.lng, a.position_le, "
                              "a.trace_le, p.nom FROM antivol_essai a LEFT JOIN antivol_produits_essai p ON "
                              "p.id = a.product_id AND p.idm = a.idm WHERE a.idm = ? ORDER BY a.serie"),
               {idm})) {
        // appaire is derived: a terminal that was declared but not yet paired has a null appareil,
        // which reads as an empty string and gives false. A null toujours likewise reads as false.
        QJsonObject o{{QStringLiteral("serie"), a.value(QStringLiteral("serie")).toString()},
                      {QStringLiteral("vole"), a.value(QStringLiteral("vole")).toInt() == 1},
                      {QStringLiteral("appaire"), !a.value(QStringLiteral("appareil")).toString().isEmpty()},
                      {QStringLiteral("toujours"), a.value(QStringLiteral("toujours")).toInt() == 1}};
        // Optional values are left out of the object when null, so a client can tell "unknown"
        // from an empty name or a zero coordinate.
        if (!a.value(QStringLiteral("nom")).isNull())
          o.insert(QStringLiteral("produit"), a.value(QStringLiteral("nom")).toString());
        if (!a.value(QStringLiteral("lat")).isNull()) {
          QJsonObject position{{QStringLiteral("lat"), a.value(QStringLiteral("lat")).toDouble()},
                               {QStringLiteral("lng"), a.value(QStringLiteral("lng")).toDouble()}};
          // Read as a double because a time in milliseconds since 1970 does not fit a 32-bit int,
          // and a double holds it exactly.
          if (!a.value(QStringLiteral("position_le")).isNull())
            position.insert(QStringLiteral("le"), a.value(QStringLiteral("position_le")).toDouble());
          o.insert(QStringLiteral("position"), position);
        }
        if (!a.value(QStringLiteral("trace_le")).isNull())
          o.insert(QStringLiteral("derniereTraceLe"), a.value(QStringLiteral("trace_le")).toDouble());
        appareils.append(o);
      }
      QJsonArray produits;
      for (const Row& p :
           b.rawQuery(QStringLiteral("SELECT id, nom FROM antivol_produits_essai WHERE idm = ? ORDER BY nom"),
                      {idm}))
        produits.append(QJsonObject{{QStringLiteral("id"), p.value(QStringLiteral("id")).toString()},
                                    {QStringLiteral("nom"), p.value(QStringLiteral("nom")).toString()}});
      QJsonObject o = succesPostesEssai();
      o.insert(QStringLiteral("appareils"), appareils);
      o.insert(QStringLiteral("produitsLocalisables"), produits);
      return ReponseHttp::json(o);
    }
    // Each branch below sets the statement and its arguments in matching order, so one execution
    // and one row count serve them all.
    QString sql;
    QVariantList args;
    if (action == QLatin1String("declarer")) {
      // serie is the primary key, so declaring a known serial replaces its whole row: flags return
      // to their defaults, and appareil, fcm and position become null until the terminal pairs or
      // signals again.
      sql = QStringLiteral("INSERT OR REPLACE INTO antivol_essai (serie, idm, product_id) VALUES (?, ?, ?)");
      args = {serie, idm, r.valeur(QStringLiteral("productId"))};
    } else if (action == QLatin1String("vol")) {
      // Matching on idm as well as serie means another firm's terminal changes no row and is
      // answered like an unknown one.
      sql = QStringLiteral("UPDATE antivol_essai SET vole = 1, motif_vol = ? WHERE serie = ? AND idm = ?");
      args = {r.valeur(QStringLiteral("motif")), serie, idm};
    } else if (action == QLatin1String("retrouve")) {
      // motif_vol stays in the row after the terminal is found; vole alone decides whether it is
      // blocked.
      sql = QStringLiteral("UPDATE antivol_essai SET vole = 0 WHERE serie = ? AND idm = ?");
      args = {serie, idm};
    } else if (action == QLatin1String("localiser")) {
      // Only records the request. The terminal learns of it at its next signal, which also resets
      // it.
      sql = QStringLiteral("UPDATE antivol_essai SET demande = 1 WHERE serie = ? AND idm = ?");
      args = {serie, idm};
    } else {
      return reponseEssai::refus(QStringLiteral("Action inconnue."));
    }
    // SQLite counts a matched row even when its values do not change, so repeating vol on a stolen
    // terminal still succeeds. Zero rows means that no terminal of this firm has the serial.
    if (b.rawUpdate(sql, args) < 1) return reponseEssai::refus(QStringLiteral("Terminal inconnu."));
    return ReponseHttp::json(succesPostesEssai());
  });
}

// Returns the published objects, highest build first. An empty canal means every channel. limite
// goes straight into LIMIT, where 0 gives an empty list and a negative number removes the bound.
QList<QJsonObject> versionsEssai(ServeurEssai& serveur, const QString& canal, int limite) {
  const Rows l = serveur.avecBase([&](ConnexionSqlite& b) {
    return canal.isEmpty()
               ? b.rawQuery(QStringLiteral("SELECT json FROM versions_essai ORDER BY build DESC LIMIT ?"),
                            {limite})
               : b.rawQuery(
                     QStringLiteral("SELECT json FROM versions_essai WHERE canal = ? ORDER BY build DESC "
                                    "LIMIT ?"),
                     {canal, limite});
  });
  QList<QJsonObject> v;
  for (const Row& r : l) v << QJsonDocument::fromJson(r.value(QStringLiteral("json")).toByteArray()).object();
  return v;
}

ReponseHttp majEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("ok")}};
  if (action == QLatin1String("derniere")) {
    // With nothing published on the channel, the status is still "ok" and the version key is
    // simply missing.
    const auto v = versionsEssai(serveur, r.valeur(QStringLiteral("canal"), QStringLiteral("stable")), 1);
    if (!v.isEmpty()) o.insert(QStringLiteral("version"), v.first());
  } else if (action == QLatin1String("installee")) {
    serveur.avecBase([&](ConnexionSqlite& b) {
      b.rawInsert(QStringLiteral(
                      "INSERT INTO maj_installees_essai (device, build, build_precedent) VALUES (?, ?, ?)"),
                  {r.valeur(QStringLiteral("device")), r.valeur(QStringLiteral("build")),
                   r.valeur(QStringLiteral("build_precedent"))});
    });
  } else if (action == QLatin1String("historique")) {
    QJsonArray l;
    // The empty canal mixes the channels. A limite that is not a number becomes 0 through toInt(),
    // hence an empty versions list.
    for (const QJsonObject& v : versionsEssai(serveur, {}, r.valeur(QStringLiteral("limite")).toInt()))
      l.append(v);
    o.insert(QStringLiteral("versions"), l);
  } else {
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}});
  }
  return ReponseHttp::json(o);
}

// Takes the same newest stable row as derniere does by default, but answers 404 when there is
// none.
ReponseHttp manifesteEssai(ServeurEssai& serveur) {
  const auto v = versionsEssai(serveur, QStringLiteral("stable"), 1);
  if (v.isEmpty()) return ReponseHttp::texte(QStringLiteral("Introuvable"), 404);
  return ReponseHttp::json(QJsonObject{{QStringLiteral("windows"), v.first()}});
}

// The row's mode picks the behaviour: "erreur" fails, "coupe" truncates, "lent" waits first, and
// any other text sends the full body at once.
ReponseHttp installeurEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString nom = r.captures.value(QStringLiteral("fichier"));
  const Rows l = serveur.avecBase([&](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT taille, mode FROM installeurs_essai WHERE nom = ?"), {nom});
  });
  if (l.isEmpty()) return ReponseHttp::texte(QStringLiteral("Introuvable"), 404);
  const qint64 taille = l.first().value(QStringLiteral("taille")).toLongLong();
  const QString mode = l.first().value(QStringLiteral("mode")).toString();
  if (mode == QLatin1String("erreur")) return ReponseHttp::texte(QStringLiteral("Erreur interne"), 500);
  ReponseHttp rep;
  rep.typeContenu = QByteArrayLiteral("application/octet-stream");
  if (mode == QLatin1String("coupe")) {
    // Half the bytes of a longer announced body, then the connection closes.
    rep.corps = installeursEssai::octets(0, taille / 2);
    // The announced length is the full taille, so the client can detect the cut: for 1000 bytes it
    // receives 500 under a Content-Length of 1000.
    rep.entetes.append({QByteArrayLiteral("Content-Length"), QByteArray::number(taille)});
    rep.entetes.append({QByteArrayLiteral("Connection"), QByteArrayLiteral("close")});
    return rep;
  }
  if (mode == QLatin1String("lent")) serveur.http().patienter(1500);
  rep.corps = installeursEssai::octets(0, taille);
  return rep;
}

}  // namespace

namespace installeursEssai {

// The byte at position p is p % 251, whatever slice is asked for: octets(250, 3) gives 250, 0, 1.
// Slices can therefore be produced separately and still join into the same content. The buffer may
// start uninitialized because the loop writes all n bytes.
QByteArray octets(qint64 debut, qint64 n) {
  QByteArray b(n, Qt::Uninitialized);
  for (qint64 i = 0; i < n; ++i) b[i] = char((debut + i) % 251);
  return b;
}

// Gives the lowercase hex SHA-256 of the body that installeurEssai sends in full for this taille,
// without holding it all in memory. It must keep using octets, or the digest and the download
// would differ.
QString empreinte(qint64 taille) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  constexpr qint64 kMorceau = 1 << 20;
  // Steps of 1 MiB, with min trimming the last: 2.5 MiB is hashed as 1, 1 and 0.5. Passing debut
  // keeps the pattern continuous, the second piece starting at value 149 and not 0. A taille of 0
  // skips the loop and gives the digest of empty input.
  for (qint64 debut = 0; debut < taille; debut += kMorceau)
    h.addData(octets(debut, std::min(kMorceau, taille - debut)));
  return QString::fromLatin1(h.result().toHex());
}

void publier(ServeurEssai& serveur, const QString& nom, qint64 taille, const QString& mode) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO installeurs_essai (nom, taille, mode) VALUES (?, ?, ?)"),
        {nom, taille, mode});
  });
}

// build is the key, so publishing the same build again replaces the earlier version, even one on
// another channel.
void publierVersion(ServeurEssai& serveur, const QJsonObject& version) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    // A missing or non-text canal is filed under "stable" in the column used for filtering; the
    // stored JSON keeps the object as given.
    const QJsonValue canal = version.value(QStringLiteral("canal"));
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO versions_essai (build, canal, json) VALUES (?, ?, ?)"),
                {version.value(QStringLiteral("build")).toVariant(),
                 canal.isString() ? canal.toString() : QStringLiteral("stable"),
                 QString::fromUtf8(QJsonDocument(version).toJson(QJsonDocument::Compact))});
  });
}

// A plain UPDATE: the terminal must already have a row, otherwise nothing changes. The next signal
// reports both values and consumes demande, while vole persists.
void scripterAntivol(ServeurEssai& serveur, const QString& serie, bool bloquer, bool demande) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("UPDATE antivol_essai SET vole = ?, demande = ? WHERE serie = ?"),
                {bloquer ? 1 : 0, demande ? 1 : 0, serie});
  });
}

void produitAntivol(ServeurEssai& serveur, const QString& idm, const QString& id, const QString& nom) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO antivol_produits_essai (id, idm, nom) VALUES (?, ?, ?)"),
        {id, idm, nom});
  });
}

// Replaces the terminal's whole row. Columns not listed fall back to their defaults, so demande
// becomes 0 and fcm and motif_vol become null.
void appareilAntivol(ServeurEssai& serveur, const QString& idm, const AppareilAntivolEssai& a) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    // An absent value is bound as SQL NULL, which liste then leaves out of its reply; a 0 would
    // show up as a real coordinate or time.
    const auto ou = [](const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); };
    b.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO antivol_essai (serie, idm, appareil, product_id, vole, "
                       "toujours, lat, lng, position_le, trace_le) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {a.serie, idm, a.appareil, a.produitId, a.vole ? 1 : 0, a.toujours ? 1 : 0, ou(a.lat), ou(a.lng),
         ou(a.positionLe), ou(a.traceLe)});
  });
}

}  // namespace installeursEssai

// The reply is a refusal unless data parses as a JSON array. An empty array succeeds and stores
// nothing.
ReponseHttp positionsEnvoyeesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8());
  if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("Données illisibles."));
  serveur.avecBase([&](ConnexionSqlite& b) {
    // One row per element, all with the request's idm, id_suc and email. An element that is not an
    // object is stored as {}, since toObject() then returns an empty one.
    for (const QJsonValue& v : doc.array())
      b.rawInsert(QStringLiteral(
                      "INSERT INTO positions_recues_essai (idm, id_suc, email, ligne) VALUES (?, ?, ?, ?)"),
                  {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
                   r.valeur(QStringLiteral("email")),
                   QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact))});
  });
  return ReponseHttp::json(succesPostesEssai());
}

void enregistrerPostes(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    // The account tables must exist before an owner's action reaches utilisateurs_essai::verifier.
    utilisateurs_essai::creerTables(b);
    // The defaults matter because declarer and appairer insert only some columns: a new terminal
    // starts neither stolen nor requested. toujours has none and stays null until a value is
    // written.
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS antivol_essai (serie TEXT PRIMARY KEY, idm TEXT, appareil "
                       "TEXT, fcm TEXT, product_id TEXT, vole INTEGER DEFAULT 0, demande INTEGER DEFAULT 0, "
                       "motif_vol TEXT, toujours INTEGER, lat REAL, lng REAL, position_le INTEGER, trace_le "
                       "INTEGER)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS antivol_produits_essai (id TEXT, idm TEXT, nom TEXT, "
                       "PRIMARY KEY (id, idm))"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS positions_recues_essai (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, idm TEXT, id_suc TEXT, email TEXT, ligne TEXT)"));
    // build is an INTEGER so that ORDER BY compares numbers: 100 ranks above 99, whereas as text
    // it would rank below.
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS versions_essai (build INTEGER PRIMARY KEY, canal TEXT, json "
        "TEXT)"));
    // No uniqueness on device or build, so every report adds a row and repeated installations stay
    // countable.
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS maj_installees_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "device TEXT, build TEXT, build_precedent TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS installeurs_essai (nom TEXT PRIMARY KEY, taille INTEGER, "
                       "mode TEXT)"));
  });
  const QString racine = QStringLiteral("/meruva/mob/");
  // The handlers capture serveur by reference, so it must outlive any request they answer.
  serveur.endpoint(racine + QStringLiteral("api_antivol_wumio.php"),
                   [&serveur](const RequeteHttp& r) { return antivolEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("app_update.php"),
                   [&serveur](const RequeteHttp& r) { return majEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/app/version.json"),
                   [&serveur](const RequeteHttp&) { return manifesteEssai(serveur); });
  // The name after the colon is the key under which installeurEssai reads the file name from
  // r.captures; change both together.
  serveur.endpoint(QStringLiteral("/meruva/app/maj/:fichier"),
                   [&serveur](const RequeteHttp& r) { return installeurEssai(serveur, r); });
}
