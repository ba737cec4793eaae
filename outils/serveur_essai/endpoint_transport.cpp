/*
 * Answers the transport requests from the SQLite base that the server lends through avecBase.
 * enregistrerTransport creates the tr_ tables before it binds the paths, because the handlers read
 * those tables and their column names. Table actions and driver actions both read through the
 * source that enLigne names and write through the lignes_poussees_essai functions, so a driver
 * saved by one path is seen by the other. The sync_ paths take a whole table as a JSON array, and
 * the recuperer_ paths give a branch its rows back by period. The functions of transport_essai let
 * a caller place rows, read them or look at the last send without an HTTP request.
 */
#include "serveur_essai/endpoint_transport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/connexion_sqlite.h"
#include "core/schema/schema_base.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// The table actions' copies, named "tr_" + table.
const QStringList& tablesTransportEssai() {
  // This list is also the allow-list for the `table` field of a request and for
  // transport_essai::lignes. "passagers" is not in it, so the table actions refuse that table
  // although enregistrerTransport creates it.
  static const QStringList t = {"courses_transport",  "destination_libelle", "chauffeurs",   "sieges_engins",
                                "services_transport", "loc_items",           "loc_contrats", "bus"};
  return t;
}
// The manual transfer's tables (the goods are sent only).
const QStringList& tablesTransfertEssai() {
  // Drives the registration of the sync_ and recuperer_ paths: a name added here gets its paths
  // with no other change, provided the field its rows are posted in is the one champEnvoiTE gives.
  static const QStringList t = {"chauffeurs",   "destination_libelle", "sieges_engins", "loc_items",
                                "loc_contrats", "passagers",           "biens"};
  return t;
}

// Gives the parenthesised column list that CREATE TABLE appends to the table name. Trips and
// services have their layout written here; the other tables take the one tablesBaseSecteurs
// declares.
QString colonnesTransportEssai(const QString& table) {
  if (table == QLatin1String("courses_transport"))
    return QStringLiteral(
        "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT, numero_course TEXT, destination_iu TEXT, "
        "destination TEXT, "
        "tarif REAL, devise TEXT, chauffeur_iu TEXT, chauffeur TEXT, bus_iu TEXT, bus TEXT, km_depart REAL, "
        "km_retour REAL, date_depart TEXT, date_retour TEXT, date_operation TEXT, statut TEXT, user TEXT, "
        "idm TEXT, id_suc TEXT, status TEXT DEFAULT '0')");
  if (table == QLatin1String("services_transport"))
    return QStringLiteral(
        "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT, libelle TEXT, montant REAL, devise TEXT, "
        "description TEXT, idm TEXT, id_suc TEXT, status TEXT DEFAULT '0')");
  for (const DefinitionTable& d : tablesBaseSecteurs())
    if (table == QLatin1String(d.table)) return QString::fromLatin1(d.colonnes);
  // An empty list would leave CREATE TABLE without columns, which SQLite rejects, so a table added
  // to the lists above needs its layout in one of the two places.
  return {};
}

// A refusal is told by the body's status field: "error" beside the message, "success" otherwise.
ReponseHttp reponseTransportEssai(bool succes, const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                  {QStringLiteral("message"), message}});
}

QSet<QString> colonnesReellesTE(ConnexionSqlite& b, const QString& table) {
  QSet<QString> c;
  for (const Row& r : b.rawQuery(QStringLiteral("PRAGMA table_info(tr_") + table + QLatin1Char(')')))
    c.insert(r.value(QStringLiteral("name")).toString());
  return c;
}

// Only known tables and real columns reach the SQL text; every value is bound. `tenue`: the base an
// operation of another endpoint already holds, this request one of its steps.
ReponseHttp tableTransportEssai(ServeurEssai& serveur, const RequeteHttp& r,
                                ConnexionSqlite* tenue = nullptr) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString table = r.valeur(QStringLiteral("table"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  // These actions leave before the table check, so they need no `table` field.
  if (action == QLatin1String("stats_dashboard")) return statsTransportEssai(serveur, r);
  if (action == QLatin1String("journal_courses")) return journalCoursesEssai(serveur, r);
  if (action == QLatin1String("save_contrat") || action == QLatin1String("cloturer_contrat"))
    return contratsLocationEssai(serveur, r);
  // From here on the table name is pasted into SQL text, so nothing below may run before this
  // test.
  if (!tablesTransportEssai().contains(table))
    return reponseTransportEssai(false, QStringLiteral("Table inconnue"));
  // Missing or broken JSON gives an empty object. "lister" then filters on idm alone, "upsert"
  // stops at "iu manquant" and "update_champs" stops at "Aucun champ".
  const auto objet = [&](const char* champ) {
    return QJsonDocument::fromJson(r.valeur(QString::fromLatin1(champ)).toUtf8()).object();
  };
  // The body takes the base as a parameter so that the same code serves a request of its own and a
  // step of another operation; the last line of the function picks which.
  const auto corps = [&](ConnexionSqlite& b) -> ReponseHttp {
    const QSet<QString> colonnes = colonnesReellesTE(b, table);
    const QString t = QStringLiteral("tr_") + table;
    if (action == QLatin1String("lister")) {
      QString sql = QStringLiteral("SELECT * FROM ") + lignes_poussees_essai::enLigne(b, t) +
                    QStringLiteral(" WHERE idm = ?");
      // Conditions and arguments grow together, idm first, so the nth "?" meets the nth value.
      // With idm 7 and where {"statut":"ouvert"} the text ends in "WHERE idm = ? AND statut = ?"
      // and the arguments are 7, ouvert.
      QVariantList args{idm};
      const QJsonObject where = objet("where");
      for (auto it = where.begin(); it != where.end(); ++it) {
        // A key becomes part of the SQL text, so one unknown column refuses the whole request
        // instead of being skipped.
        if (!colonnes.contains(it.key()))
          return reponseTransportEssai(false, QStringLiteral("Colonne inconnue"));
        sql += QStringLiteral(" AND ") + it.key() + QStringLiteral(" = ?");
        args << it.value().toVariant();
      }
      const QString ordre = r.valeur(QStringLiteral("order_by"));
      if (!ordre.isEmpty()) {
        if (!colonnes.contains(ordre))
          return reponseTransportEssai(false, QStringLiteral("Colonne inconnue"));
        const QString sens = r.valeur(QStringLiteral("order_dir")).toLower();
        // The id breaks ties in the same direction as the main column, which keeps rows of equal
        // value in a fixed order. order_by=tarif with order_dir=DESC gives "ORDER BY tarif DESC,
        // id DESC"; a direction other than desc sorts upwards.
        sql += QStringLiteral(" ORDER BY ") + ordre +
               (sens == QLatin1String("desc") ? QStringLiteral(" DESC") : QString()) +
               QStringLiteral(", id") + (sens == QLatin1String("desc") ? QStringLiteral(" DESC") : QString());
      }
      bool ok = false;
      const int limite = r.valeur(QStringLiteral("limit")).toInt(&ok);
      // A limit that is absent, not a number, zero or negative leaves the list whole.
      if (ok && limite > 0) sql += QStringLiteral(" LIMIT ") + QString::number(limite);
      QJsonArray data;
      for (const Row& l : b.rawQuery(sql, args)) data << QJsonObject::fromVariantMap(l);
      return ReponseHttp::json(
          QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
    }
    if (action == QLatin1String("upsert")) {
      QJsonObject ligne = objet("ligne");
      // The sender's id is local to its own base and is dropped; the firm is taken from the
      // request, whatever the row says.
      ligne.remove(QStringLiteral("id"));
      ligne.insert(QStringLiteral("idm"), idm);
      const QString iu = ligne.value(QStringLiteral("iu")).toString();
      if (iu.isEmpty()) return reponseTransportEssai(false, QStringLiteral("iu manquant"));
      // The row is a pushed one under its key: a copy the stand-in kept of it goes.
      b.rawUpdate(QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE idm = ? AND iu = ?"),
                  {idm, iu});
      // Unknown fields are left out silently here, while "lister" refuses them: a row may carry
      // more columns than this table has.
      QVariantMap valeurs;
      for (auto it = ligne.begin(); it != ligne.end(); ++it)
        if (colonnes.contains(it.key())) valeurs.insert(it.key(), it.value().toVariant());
      // The row's own branch wins as soon as the key is present, even with an empty value; the
      // request's id_suc serves only when the row does not name one.
      const QString idSuc = ligne.contains(QStringLiteral("id_suc"))
                                ? serveur::texte(ligne.value(QStringLiteral("id_suc")))
                                : r.valeur(QStringLiteral("id_suc"));
      lignes_poussees_essai::deposerLigne(b, t, idm, idSuc, valeurs);
      return reponseTransportEssai(true, QStringLiteral("Enregistré"));
    }
    if (action == QLatin1String("update_champs")) {
      const QJsonObject champs = objet("champs");
      // idm, id and iu are skipped because they identify the row: an update may not move it to
      // another firm or key. A request holding nothing else ends in the refusal below.
      QVariantMap valeurs;
      for (auto it = champs.begin(); it != champs.end(); ++it)
        if (colonnes.contains(it.key()) && it.key() != QLatin1String("idm") &&
            it.key() != QLatin1String("id") && it.key() != QLatin1String("iu"))
          valeurs.insert(it.key(), it.value().toVariant());
      if (valeurs.isEmpty()) return reponseTransportEssai(false, QStringLiteral("Aucun champ"));
      int n = 0;
      // The key is tried first, so a request with both iu and id is matched on iu alone. The id
      // arrives as text and is cast in the second form, so that it compares as a number. Both
      // filters hold the firm as well.
      if (r.aChamp(QStringLiteral("iu")))
        n = lignes_poussees_essai::changerEnLigne(b, t, QStringLiteral("idm = ? AND iu = ?"),
                                                  {idm, r.valeur(QStringLiteral("iu"))}, valeurs);
      else if (r.aChamp(QStringLiteral("id")))
        n = lignes_poussees_essai::changerEnLigne(b, t, QStringLiteral("idm = ? AND id = CAST(? AS INTEGER)"),
                                                  {idm, r.valeur(QStringLiteral("id"))}, valeurs);
      else
        return reponseTransportEssai(false, QStringLiteral("id ou iu requis"));
      // Finding no row is not a refusal: the answer is then a success saying "0 ligne(s)
      // modifiée(s)".
      return reponseTransportEssai(true, QStringLiteral("%1 ligne(s) modifiée(s)").arg(n));
    }
    return reponseTransportEssai(false, QStringLiteral("Action inconnue"));
  };
  // With a held base avecBase is not entered, so the step works on the same connection as the
  // operation around it.
  return tenue ? corps(*tenue) : serveur.avecBase(corps);
}

// The driver actions under their own path, over the same tr_chauffeurs rows as the table actions.
// A row is addressed by id here, not by iu.
ReponseHttp chauffeursTransportEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const auto v = [&](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  return serveur.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    if (action == QLatin1String("get_chauffeurs")) {
      // Drivers whose status is other than '0' stay stored but are not listed. The latest sys
      // comes first, and the higher id wins between equal ones.
      QJsonArray data;
      for (const Row& l : b.rawQuery(
               QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status = '0' ORDER BY "
                              "sys DESC, id DESC")
                   .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("tr_chauffeurs"))),
               {v("idm"), v("id_suc")}))
        data << QJsonObject::fromVariantMap(l);
      return ReponseHttp::json(
          QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
    }
    if (action == QLatin1String("add_chauffeur")) {
      // The key comes from cleOuTiree, given the iu sent and the prefix CH, so the raw iu field is
      // not written directly.
      lignes_poussees_essai::deposerLigne(
          b, QStringLiteral("tr_chauffeurs"), v("idm"), v("id_suc"),
          {{QStringLiteral("nom"), v("nom")},
           {QStringLiteral("status"), v("status")},
           {QStringLiteral("iu"), lignes_poussees_essai::cleOuTiree(v("iu"), QStringLiteral("CH"))}});
      return reponseTransportEssai(true, QStringLiteral("Chauffeur ajouté"));
    }
    if (action == QLatin1String("update_chauffeur")) {
      // The result of the change is not read: the answer is the same whether or not a row had this
      // id. api_passagers.php, by contrast, answers "introuvable".
      lignes_poussees_essai::changerParId(
          b, QStringLiteral("tr_chauffeurs"), v("id"),
          {{QStringLiteral("nom"), v("nom")}, {QStringLiteral("status"), v("status")}});
      return reponseTransportEssai(true, QStringLiteral("Chauffeur modifié"));
    }
    if (action == QLatin1String("update_status")) {
      lignes_poussees_essai::changerParId(b, QStringLiteral("tr_chauffeurs"), v("id"),
                                          {{QStringLiteral("status"), v("status")}});
      return reponseTransportEssai(true, QStringLiteral("Statut modifié"));
    }
    return reponseTransportEssai(false, QStringLiteral("Action inconnue"));
  });
}

// `champ` is the form field that holds the rows and can differ from the table name, as
// champEnvoiTE shows.
ReponseHttp syncTransportEssai(ServeurEssai& serveur, const QString& table, const QString& champ,
                               const RequeteHttp& r) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(champ).toUtf8());
  // Broken JSON and a lone object both stop here, before the base is touched; an empty array goes
  // on.
  if (!doc.isArray()) return reponseTransportEssai(false, QStringLiteral("Donnees invalides"));
  // The branch field is spelled idsuc on this path and id_suc on the recuperer_ path; dernierEnvoi
  // relies on this spelling too.
  const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::recevoirTableEntiere(b, table, r.valeur(QStringLiteral("idm")),
                                                       r.valeur(QStringLiteral("idsuc")), doc.array());
  });
  // A non-empty text refuses the send as a whole. Otherwise the send succeeds, and the rows not
  // taken are listed under "rejected" for the sender.
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, doc.array().size());
      !refus.isEmpty())
    return reponseTransportEssai(false, refus);
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("message"), QStringLiteral("Synchronisé")},
                                       {QStringLiteral("rejected"), rejetees}});
}

ReponseHttp recupererTransportEssai(ServeurEssai& serveur, const QString& table, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseTransportEssai(false, QStringLiteral("idm manquant"));
  const QJsonArray tout = serveur.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::lignesDeLaSuccursale(b, table, idm, r.valeur(QStringLiteral("id_suc")));
  });
  // Both bounds are included and compared as text, which follows the calendar when dates are
  // written year first. For a period from day 01 to day 31 of a month, day 15 is kept and the next
  // month's day 01 is skipped. A row without date_operation is kept, and an empty date_debut turns
  // the filter off whatever date_fin holds.
  const QString debut = r.valeur(QStringLiteral("date_debut"));
  const QString fin = r.valeur(QStringLiteral("date_fin"));
  QJsonArray data;
  for (const QJsonValue& v : tout) {
    const QString d = v.toObject().value(QStringLiteral("date_operation")).toString();
    if (!debut.isEmpty() && !d.isEmpty() && (d < debut || d > fin)) continue;
    data << v;
  }
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                  {QStringLiteral("message"), QStringLiteral("%1 ligne(s)").arg(data.size())},
                  {QStringLiteral("data"), data}});
}

// The sync_ handler and dernierEnvoi both ask this function, so they look for the rows in the same
// field.
QString champEnvoiTE(const QString& table) {
  return table == QLatin1String("destination_libelle") ? QStringLiteral("destinations") : table;
}
}  // namespace

void enregistrerTransport(ServeurEssai& serveur) {
  // The passengers' table is created here too, for the handler of api_passagers.php. The rental
  // preparation comes last because it works on tables that this loop has to create first.
  serveur.avecBase([](ConnexionSqlite& base) {
    for (const QString& t : tablesTransportEssai() + QStringList{QStringLiteral("passagers")})
      base.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tr_") + t + QLatin1Char(' ') +
                   colonnesTransportEssai(t));
    preparerContratsLocationEssai(base);
  });
  // The handlers keep a reference to the server, so it must outlive them.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_transport_mobile.php"),
                   [&serveur](const RequeteHttp& r) { return tableTransportEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_chauffeurs.php"),
                   [&serveur](const RequeteHttp& r) { return chauffeursTransportEssai(serveur, r); });
  // The table name is copied into the lambdas, since they run long after this loop has ended.
  for (const QString& t : tablesTransfertEssai()) {
    serveur.endpoint(
        QStringLiteral("/meruva/mob/sync_") + t + QStringLiteral(".php"),
        [&serveur, t](const RequeteHttp& r) { return syncTransportEssai(serveur, t, champEnvoiTE(t), r); });
    if (t == QLatin1String("biens")) continue;
    serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_") + t + QStringLiteral(".php"),
                     [&serveur, t](const RequeteHttp& r) { return recupererTransportEssai(serveur, t, r); });
  }
}

namespace transport_essai {
// The caller must already hold `b`; passing its address keeps tableTransportEssai from asking the
// server for the base again.
ReponseHttp tables(ServeurEssai& serveur, ConnexionSqlite& b, const RequeteHttp& r) {
  return tableTransportEssai(serveur, r, &b);
}

std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& table, const QString& idm,
                                    const QString& idSuc) {
  // The list is walked from its end, so the first match is the last request listed for that firm
  // and branch. The field is returned as raw text, not parsed.
  const QList<RequeteHttp> recues =
      serveur.requetesRecues(QStringLiteral("/meruva/mob/sync_") + table + QStringLiteral(".php"));
  for (auto it = recues.crbegin(); it != recues.crend(); ++it)
    if (it->valeur(QStringLiteral("idm")) == idm && it->valeur(QStringLiteral("idsuc")) == idSuc)
      return it->valeur(champEnvoiTE(table));
  // No matching send is told apart from a send whose field was empty.
  return std::nullopt;
}

void deposer(ServeurEssai& serveur, const QString& table, const QJsonArray& lignes, const QString& idm,
             const QString& idSuc) {
  // One transaction holds the whole batch, so a row that throws does not leave the earlier ones
  // behind. `table` is the device's name, without the tr_ prefix.
  serveur.avecBase([&](ConnexionSqlite& b) {
    dansTransaction(b, [&] {
      for (const QJsonValue& v : lignes) lignes_poussees_essai::deposer(b, table, idm, idSuc, v.toObject());
    });
  });
}

QJsonArray lignes(ServeurEssai& serveur, const QString& table, const QString& idm) {
  QJsonArray a;
  // The name is pasted into the SQL below, so a table outside the list, "passagers" included,
  // gives an empty array.
  if (!tablesTransportEssai().contains(table)) return a;
  serveur.avecBase([&](ConnexionSqlite& b) {
    for (const Row& l : b.rawQuery(
             QStringLiteral("SELECT * FROM tr_") + table + QStringLiteral(" WHERE idm = ? ORDER BY id"),
             {idm}))
      a << QJsonObject::fromVariantMap(l);
    // NOT EXISTS drops a pushed row whose firm and key the copy already holds. With A and B in the
    // copy and B and C pushed, the result is A, B, C, and B is the copy's version. These rows are
    // parsed from the stored JSON, so they carry the fields that were sent rather than the table's
    // columns.
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT donnees FROM auto_sync_lignes l WHERE tbl = ? AND idm = ? "
                                   "AND NOT EXISTS (SELECT 1 FROM tr_%1 e WHERE e.idm = l.idm AND "
                                   "e.iu = l.iu) ORDER BY rowid")
                        .arg(table),
                    {table, idm}))
      a << QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8()).object();
  });
  return a;
}
}  // namespace transport_essai
