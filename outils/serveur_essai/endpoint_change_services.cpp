/*
 * Answers two addresses, one for currency pairs and one for exchange operations, each with a
 * handler that picks its branch from the `action` field. Inserts go through ecrireECS, which sends
 * a firm's row to the pushed rows and a row without a firm to the local table. Reads select from
 * the relation enLigne names, and changes go through the helpers that find a row by id or by key.
 * In both tables a `status` of '0' marks a live row. The tables are created at registration,
 * before either route can be called.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// api_produits_change.php (list, combination, insert, update, update_status) and
// api_operations_change.php (list, insert, update_status, sync_import, sync_export) over their own
// tables and the rows the devices pushed; what they write is a pushed row.
namespace {
// These lists decide which request fields may become columns. `status` is missing from this one
// because a new pair's status is set by the insert branch and not taken from the request.
const QStringList kColonnesPairesECS{"provenance", "restituer", "taux_achat", "taux_vente", "iu",
                                     "idm",        "id_suc",    "type_taux",  "operation"};
const QStringList kColonnesOperationsECS{
    "date_operation", "provenance", "restituer", "montant_recu", "montant_remis", "taux_applique", "profit",
    "devise_profit",  "user",       "nom_user",  "idm",          "id_suc",        "status",        "iu",
    "client",         "tel_client"};

QString pairesLuesECS(ConnexionSqlite& b) {
  return lignes_poussees_essai::enLigne(b, QStringLiteral("produits_change_essai"));
}

QJsonArray tableauECS(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// Builds the column names, the question marks and the arguments side by side, so the three stay in
// step. A column missing from `valeurs` is skipped and takes the table's default. With columns
// provenance, restituer and iu but no value for restituer, the statement reads (provenance, iu)
// VALUES (?, ?). Table and column names go into the statement as text, so they must come from
// constants and not from a request; the values are bound.
void insererECS(ConnexionSqlite& b, const QString& table, const QStringList& colonnes,
                const QVariantMap& valeurs) {
  QStringList noms, marques;
  QVariantList args;
  for (const QString& c : colonnes) {
    if (!valeurs.contains(c)) continue;
    noms << c;
    marques << QStringLiteral("?");
    args << valeurs.value(c);
  }
  b.rawUpdate(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, noms.join(QStringLiteral(", ")), marques.join(QStringLiteral(", "))),
              args);
}

// A row of a firm is a pushed row, which every device's next reception carries, under its key or one
// drawn for an older device; one of no firm no device could hold.
void ecrireECS(ConnexionSqlite& b, const QString& table, const QStringList& colonnes,
               const QVariantMap& valeurs) {
  if (valeurs.value(QStringLiteral("idm")).toString().isEmpty())
    return insererECS(b, table, colonnes, valeurs);
  QVariantMap ligne;
  // Rows from sync_export come from JSON and may hold other names, such as a device's own id, so
  // they are cut down to the known columns here.
  for (const QString& c : colonnes)
    if (valeurs.contains(c)) ligne.insert(c, valeurs.value(c));
  ligne.insert(QStringLiteral("iu"),
               lignes_poussees_essai::cleOuTiree(valeurs.value(QStringLiteral("iu")).toString(),
                                                 QStringLiteral("CHG")));
  lignes_poussees_essai::enregistrer(b, table, valeurs.value(QStringLiteral("idm")).toString(),
                                     valeurs.value(QStringLiteral("id_suc")).toString(), ligne);
}

// A column the request does not carry stays out of the map, which later lets it fall back to the
// table's default instead of being written as empty text.
QVariantMap champsECS(const RequeteHttp& r, const QStringList& colonnes) {
  QVariantMap v;
  for (const QString& c : colonnes)
    if (r.aChamp(c)) v.insert(c, r.champ(c));
  return v;
}

ReponseHttp pairesECS(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const auto v = [&r](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  if (action == QLatin1String("list"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauECS(b.rawQuery(
              QStringLiteral("SELECT * FROM ") + pairesLuesECS(b) +
                  QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = '0' ORDER BY id DESC"),
              {v("idm"), v("id_suc")}))}});
  // Tells whether a live pair with the same two currencies already exists in the branch. A form
  // editing a pair sends that pair's id as `exclude_id` so that it does not find itself. A missing
  // or unreadable `exclude_id` becomes 0.
  if (action == QLatin1String("combination")) {
    const Rows n = b.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM ") + pairesLuesECS(b) +
            QStringLiteral(" WHERE provenance = ? AND restituer = ? AND idm = ? AND id_suc = ? AND "
                           "status = '0' AND id <> ?"),
        {v("provenance"), v("restituer"), v("idm"), v("id_suc"), v("exclude_id").toLongLong()});
    return reponseEssai::succes(
        {{QStringLiteral("exists"), n.value(0).value(QStringLiteral("n")).toInt() > 0}});
  }
  if (action == QLatin1String("insert")) {
    // The status has to be put in the map and also added to the column list below, since ecrireECS
    // drops a value whose column is not listed.
    QVariantMap ligne = champsECS(r, kColonnesPairesECS);
    ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
    ecrireECS(b, QStringLiteral("produits_change_essai"), kColonnesPairesECS + QStringList{"status"}, ligne);
    return reponseEssai::succes();
  }
  if (action == QLatin1String("update")) {
    // The six columns are written whether or not the request carries them, so a caller has to send
    // the whole pair. The key, the firm and the branch are left out, so an edit cannot move a pair
    // elsewhere.
    QVariantMap champs;
    for (const char* c : {"provenance", "restituer", "taux_achat", "taux_vente", "operation", "type_taux"})
      champs.insert(QString::fromLatin1(c), v(c));
    lignes_poussees_essai::changerParId(b, QStringLiteral("produits_change_essai"), v("id"), champs);
    return reponseEssai::succes();
  }
  // A pair is withdrawn by its status and its row is kept. The result of the change is not looked
  // at, so the answer is a success whatever the id.
  if (action == QLatin1String("update_status")) {
    lignes_poussees_essai::changerParId(b, QStringLiteral("produits_change_essai"), v("id"),
                                        {{QStringLiteral("status"), v("status")}});
    return reponseEssai::succes();
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

// The firm's operations of the days, every branch when the scope is empty; empty dates: no bound.
Rows periodeECS(ConnexionSqlite& b, const RequeteHttp& r, bool vivantes) {
  // Each optional condition adds its question mark and its argument together, so the order of
  // `args` has to follow the order of the text.
  QString sql = QStringLiteral("SELECT * FROM ") +
                lignes_poussees_essai::enLigne(b, QStringLiteral("operations_changes_essai")) +
                QStringLiteral(" WHERE idm = ?");
  QVariantList args{r.valeur(QStringLiteral("idm"))};
  if (const QString s = r.valeur(QStringLiteral("id_suc")); !s.isEmpty()) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << s;
  }
  if (const QString d = r.valeur(QStringLiteral("date_debut")); !d.isEmpty()) {
    sql += QStringLiteral(" AND substr(date_operation, 1, 10) >= ?");
    args << d;
  }
  // Both sides are cut to their first ten characters, the day, so the last day counts in full. An
  // operation at 23:59 on that day compares equal to the bound and is kept, where the uncut text
  // would sort after it and be lost.
  if (const QString f = r.valeur(QStringLiteral("date_fin")); !f.isEmpty()) {
    sql += QStringLiteral(" AND substr(date_operation, 1, 10) <= ?");
    args << f.left(10);
  }
  // A list shows live operations, newest first. A sync_import passes false and gets rows of every
  // status, oldest first, so cancelled operations reach the device as well.
  if (vivantes) sql += QStringLiteral(" AND status = '0'");
  sql +=
      vivantes ? QStringLiteral(" ORDER BY date_operation DESC") : QStringLiteral(" ORDER BY date_operation");
  return b.rawQuery(sql, args);
}

ReponseHttp operationsECS(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  if (action == QLatin1String("list"))
    return reponseEssai::succes({{QStringLiteral("data"), tableauECS(periodeECS(b, r, true))}});
  if (action == QLatin1String("sync_import"))
    return reponseEssai::succes({{QStringLiteral("data"), tableauECS(periodeECS(b, r, false))}});
  if (action == QLatin1String("insert")) {
    ecrireECS(b, QStringLiteral("operations_changes_essai"), kColonnesOperationsECS,
              champsECS(r, kColonnesOperationsECS));
    return reponseEssai::succes();
  }
  if (action == QLatin1String("update_status")) {
    lignes_poussees_essai::changerParId(b, QStringLiteral("operations_changes_essai"),
                                        r.valeur(QStringLiteral("id")),
                                        {{QStringLiteral("status"), r.valeur(QStringLiteral("status"))}});
    return reponseEssai::succes();
  }
  if (action == QLatin1String("sync_export")) {
    // Text that is not valid JSON gives a null document, which is no array either, so both cases
    // are refused before the transaction opens.
    const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("operations")).toUtf8());
    if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("operations invalides"));
    const QString idm = r.valeur(QStringLiteral("idm"));
    int inserees = 0, majs = 0;
    // The rows are taken in together or not at all. An exception undoes those already written and
    // is thrown again, so no transaction stays open on the shared base.
    b.commencer();
    try {
      for (const QJsonValue& v : doc.array()) {
        QVariantMap ligne = v.toObject().toVariantMap();
        // The request's firm replaces whatever firm the row names, so one send writes for one
        // firm.
        ligne.insert(QStringLiteral("idm"), idm);
        const QString iu = ligne.value(QStringLiteral("iu")).toString();
        // The key decides between insert and merge. For a known key only the status is taken, '0'
        // when the row has none, and the amounts already held stay as they are. Three rows of
        // which one is known give `inserted` 2 and `updated` "1".
        if (!lignes_poussees_essai::existe(b, QStringLiteral("operations_changes_essai"), iu)) {
          ecrireECS(b, QStringLiteral("operations_changes_essai"), kColonnesOperationsECS, ligne);
          ++inserees;
        } else {
          lignes_poussees_essai::changerEnLigne(
              b, QStringLiteral("operations_changes_essai"), QStringLiteral("idm = ? AND iu = ?"), {idm, iu},
              {{QStringLiteral("status"), ligne.value(QStringLiteral("status"), QStringLiteral("0"))}});
          // Counts rows whose key was already known, even when the status sent equals the one
          // held.
          ++majs;
        }
      }
      b.valider();
    } catch (...) {
      b.annuler();
      throw;
    }
    // Counts as text, as the real server sometimes sends them.
    return reponseEssai::succes(
        {{QStringLiteral("inserted"), inserees}, {QStringLiteral("updated"), QString::number(majs)}});
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}
}  // namespace

void enregistrerChangeServices(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS produits_change_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, provenance "
        "TEXT, "
        "restituer TEXT, taux_achat REAL, taux_vente REAL, iu TEXT, idm TEXT, id_suc TEXT, type_taux TEXT, "
        "operation TEXT, status TEXT DEFAULT '0')"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS operations_changes_essai (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, date_operation "
                       "TEXT, provenance TEXT, restituer TEXT, montant_recu REAL, montant_remis REAL, "
                       "taux_applique REAL, profit "
                       "REAL, devise_profit TEXT, user TEXT, nom_user TEXT, idm TEXT, id_suc TEXT, status "
                       "TEXT DEFAULT '0', iu "
                       "TEXT, client TEXT, tel_client TEXT)"));
  });
  // Turns a plain handler into a route that runs inside avecBase. The function pointer is copied
  // into the route, while the server is held by reference and must outlive it.
  const auto avec = [&serveur](ReponseHttp (*f)(ConnexionSqlite&, const RequeteHttp&)) {
    return [&serveur, f](const RequeteHttp& r) {
      return serveur.avecBase([&](ConnexionSqlite& b) { return f(b, r); });
    };
  };
  serveur.endpoint(QStringLiteral("/meruva/mob/api_produits_change.php"), avec(&pairesECS));
  serveur.endpoint(QStringLiteral("/meruva/mob/api_operations_change.php"), avec(&operationsECS));
}
