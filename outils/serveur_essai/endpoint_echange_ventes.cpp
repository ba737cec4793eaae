/*
 * Reads and purges the auto_sync_lignes table over HTTP for a test server. The two read paths
 * share one query and differ only in the table, the branch field they read and the property that
 * carries the rows. The purge paths come from one table of names, and each request is checked
 * against the key that setClePurge left in purge_essai_cle. Every access goes through avecBase,
 * and deposer fills the rows a test wants to read or erase.
 */
#include "serveur_essai/endpoint_echange_ventes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/serveur_client.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Repeating this changes nothing, and each function that takes the base calls it first, so a key
// can be set or rows deposited before the paths are registered.
void tableEchangeEssai(ConnexionSqlite& b) {
  b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS purge_essai_cle (cle TEXT)"));
}

// champSuc is the request field that holds the branch, spelled idsuc on one path and id_suc on the
// other; cle is the answer's property for the rows.
ReponseHttp recupererEchangeEssai(ServeurEssai& serveur, const RequeteHttp& r, const QString& table,
                                  const QString& champSuc, const QString& cle) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty())
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Compte introuvable"}});
  const QString idSuc = r.valeur(champSuc);
  QJsonArray lignes;
  serveur.avecBase([&](ConnexionSqlite& b) {
    tableEchangeEssai(b);
    // idSuc is bound twice: an empty one makes the first test true and lets all branches through.
    // date() drops the time, so an operation at 18:00 on the last day still falls inside the
    // period. A date that SQLite cannot parse becomes NULL, and the row is left out.
    const Rows rows = b.rawQuery(
        QStringLiteral(
            "SELECT rowid AS n, donnees FROM auto_sync_lignes WHERE tbl = ? AND idm = ? "
            "AND (? = '' OR COALESCE(id_suc, '') = ?) "
            "AND date(json_extract(donnees, '$.date_operation')) BETWEEN date(?) AND date(?) ORDER BY rowid"),
        {table, idm, idSuc, idSuc, r.valeur(QStringLiteral("date_debut")),
         r.valeur(QStringLiteral("date_fin"))});
    for (const Row& l : rows) {
      QJsonObject o =
          QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8()).object();
      // The rowid replaces any id that the stored JSON already held.
      o.insert(QStringLiteral("id"), l.value(QStringLiteral("n")).toLongLong());
      lignes.append(o);
    }
  });
  return ReponseHttp::json(QJsonObject{{"status", "success"}, {cle, lignes}});
}
struct PurgeEssai {
  const char* fichier;
  QStringList tables;  // empty: every table the stand-in keeps for the firm
};

const PurgeEssai kPurgesEssai[] = {
    {"restaurer.php", {}},
    {"restaurerventes.php", {"ventes", "journaliers"}},
    {"restaurerclients.php", {"clients", "journaliers"}},
    {"restaurerentrees.php", {"entre_sorties"}},
    {"restaurerproduit.php", {"produits"}},
    {"restaurerstock.php", {}},
};

// The firm's purge key is the stand-in's own setting; a request without it is refused, and the key
// never appears in an answer.
ReponseHttp purgerEssai(ServeurEssai& serveur, const RequeteHttp& r, const PurgeEssai& p) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString cle = r.valeur(QStringLiteral("cle"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    tableEchangeEssai(b);
    // The table has no row until setClePurge runs, so until then each purge gets 403. The
    // emptiness tests come before first(), which needs a row.
    const Rows attendue = b.rawQuery(QStringLiteral("SELECT cle FROM purge_essai_cle"));
    if (idm.isEmpty() || cle.isEmpty() || attendue.isEmpty() ||
        attendue.first().value(QStringLiteral("cle")).toString() != cle)
      return ReponseHttp::texte(QStringLiteral("Accès refusé"), 403);
    // The stock reset erases nothing the stand-in keeps.
    if (QLatin1String(p.fichier) == QLatin1String("restaurerstock.php"))
      return ReponseHttp::json(QJsonObject{{"status", "success"}});
    // An empty list means the whole firm. restaurerstock.php has an empty list too, so its return
    // above must stay ahead of this line, or it would erase everything the firm has.
    if (p.tables.isEmpty()) b.rawUpdate(QStringLiteral("DELETE FROM auto_sync_lignes WHERE idm = ?"), {idm});
    for (const QString& t : p.tables)
      b.rawUpdate(QStringLiteral("DELETE FROM auto_sync_lignes WHERE tbl = ? AND idm = ?"), {t, idm});
    return ReponseHttp::json(QJsonObject{{"status", "success"}});
  });
}
}  // namespace

void enregistrerEchangeVentes(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) { tableEchangeEssai(b); });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_ventes.php"), [&serveur](const RequeteHttp& r) {
    return recupererEchangeEssai(serveur, r, QStringLiteral("ventes"), QStringLiteral("idsuc"),
                                 QStringLiteral("ventes"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_journaliers.php"), [&serveur](const RequeteHttp& r) {
    return recupererEchangeEssai(serveur, r, QStringLiteral("journaliers"), QStringLiteral("id_suc"),
                                 QStringLiteral("data"));
  });
  for (const PurgeEssai& p : kPurgesEssai)
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QString::fromLatin1(p.fichier),
                     [&serveur, p](const RequeteHttp& r) { return purgerEssai(serveur, r, p); });
}

namespace echange_essai {
void setClePurge(ServeurEssai& serveur, const QString& cle) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    tableEchangeEssai(b);
    // Deleting first keeps a single row, the one that purgerEssai reads with first().
    b.execute(QStringLiteral("DELETE FROM purge_essai_cle"));
    b.rawUpdate(QStringLiteral("INSERT INTO purge_essai_cle (cle) VALUES (?)"), {cle});
  });
}

void deposer(ServeurEssai& serveur, const QString& table, const QList<QJsonObject>& lignes) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    tableEchangeEssai(b);
    // The whole batch is written between commencer and valider. The three identifiers are lifted
    // out of each object, which is also kept whole as compact JSON.
    b.commencer();
    for (const QJsonObject& o : lignes)
      auto_sync_essai::garder(b, table, serveur::texte(o.value(QLatin1String("iu"))),
                              serveur::texte(o.value(QLatin1String("idm"))),
                              serveur::texte(o.value(QLatin1String("id_suc"))), QVariant(),
                              QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    b.valider();
  });
}
}  // namespace echange_essai
