/*
 * Keeps the customer and supplier registers behind several addresses and offers searches that
 * other endpoints can call with an open base. Reads go through vueCLE, which names the relation
 * holding pushed rows beside local ones, and new rows go through ajouterCLE, which settles key and
 * status before storing them. Adding checks the key first and the name second, so that a repeated
 * send succeeds instead of clashing with itself. Deleting sets `status` to '1' and leaves the row
 * in place. enregistrerClients completes the tables before it attaches the routes, since the
 * statements here name columns that older tables lack.
 */
#include "serveur_essai/endpoint_clients.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The customer register's endpoints:
//   api_get_clients.php   get_clients (the firm's live customers; an empty id_suc gives every branch)
//   api_clients.php       add_client (a live name of the firm is refused), update_client (a telephone
//                         another customer holds is kept out and named in `warnings`), delete_client,
//                         adjust_client
//   sync_clients.php      takes its rows in as a whole-table send of the devices' clients
//   connexion_envoisms.php  the messaging page
// and the supplier actions of api_fournisseurs.php, which its one handler passes on. What the routes
// write under a key is a pushed row of the device table, so every device's next reception carries it;
// the reads give the pushed rows beside the stand-in's older own ones.
namespace {

const QString kClientsCLE = QStringLiteral("clients_essai");
const QString kFournisseursCLE = QStringLiteral("fournisseurs_essai");

QJsonArray lignesCLE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// The result already carries its double quotes, so callers put it into a statement as it is and
// must not quote it again.
QString vueCLE(ConnexionSqlite& b, const QString& propre) {
  return QLatin1Char('"') + lignes_poussees_essai::enLigne(b, propre) + QLatin1Char('"');
}

// The row of that online id; an id that is no number names none.
Row ligneCLE(ConnexionSqlite& b, const QString& propre, const QString& id) {
  // toLongLong gives 0 for unreadable text, so the flag is what tells a bad id from a real 0.
  // Blanks around the number are accepted, and an id with no row gives an empty Row through
  // value(0).
  bool ok = false;
  const qint64 n = id.trimmed().toLongLong(&ok);
  if (!ok) return {};
  return b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(vueCLE(b, propre)), {n}).value(0);
}

// A key counts as usable when the automatic synchronisation has no refusal message for it, so both
// ways in apply the same rule.
bool avecCleCLE(const QString& iu) { return auto_sync_essai::refusCle(iu).isEmpty(); }

// A new row goes in as a pushed row, under the device's key or one drawn for an older device; one sent
// again under its key is already there.
void ajouterCLE(ConnexionSqlite& b, const QString& propre, const QString& idm, const QString& idSuc,
                QVariantMap valeurs) {
  // `valeurs` is a copy, so the key and the status set here replace the caller's entries without
  // touching its map. A status passed in is overridden, and a new row starts live.
  valeurs.insert(QStringLiteral("iu"),
                 lignes_poussees_essai::cleOuTiree(valeurs.value(QStringLiteral("iu")).toString(),
                                                   QStringLiteral("CL")));
  valeurs.insert(QStringLiteral("status"), QStringLiteral("0"));
  lignes_poussees_essai::enregistrer(b, propre, idm, idSuc, valeurs);
}

ReponseHttp clientsCLE(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  const QString id = r.valeur(QStringLiteral("id"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const QString vue = vueCLE(b, kClientsCLE);
    if (action == QLatin1String("add_client")) {
      const QString iu = r.valeur(QStringLiteral("iu"));
      // This has to come before the name check. A device that repeats its send after losing the
      // answer would otherwise be told that the customer exists, because of the row it stored
      // itself.
      if (avecCleCLE(iu) && lignes_poussees_essai::existe(b, kClientsCLE, iu)) return reponseEssai::succes();
      // The name is compared exactly and across the firm's branches. Only live rows count, so the
      // name of a deleted customer can be used again.
      if (!b.rawQuery(
                QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND client = ? AND status = '0'").arg(vue),
                {idm, r.valeur(QStringLiteral("client"))})
               .isEmpty())
        return reponseEssai::refus(QStringLiteral("Ce client existe déjà"));
      ajouterCLE(b, kClientsCLE, idm, r.valeur(QStringLiteral("id_suc")),
                 {{QStringLiteral("client"), r.valeur(QStringLiteral("client"))},
                  {QStringLiteral("tel"), r.valeur(QStringLiteral("tel"))},
                  {QStringLiteral("email"), r.valeur(QStringLiteral("email"))},
                  {QStringLiteral("adresse"), r.valeur(QStringLiteral("adresse"))},
                  {QStringLiteral("iu"), iu}});
      return reponseEssai::succes();
    }
    if (action == QLatin1String("update_client")) {
      // The stored row is needed for three things: to refuse an id that belongs to another firm,
      // to know whether the row already has a key, and to carry its other columns over when it
      // becomes a pushed row.
      const Row avant = ligneCLE(b, kClientsCLE, id);
      if (avant.isEmpty() || avant.value(QStringLiteral("idm")).toString() != idm)
        return reponseEssai::refus(QStringLiteral("Client introuvable"));
      QJsonArray avertissements;
      const QString tel = r.valeur(QStringLiteral("tel"));
      // An empty telephone is never a clash, so it can clear the stored one, and the customer's
      // own row is excluded so that sending an unchanged number passes. If customer 7 sends a
      // number that live customer 9 holds, the name, email and address are still saved, 7 keeps
      // its old number and the answer carries one warning.
      const bool telPris =
          !tel.isEmpty() &&
          !b.rawQuery(
                QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND tel = ? AND id <> ? AND status = '0'")
                    .arg(vue),
                {idm, tel, avant.value(QStringLiteral("id"))})
               .isEmpty();
      if (telPris) avertissements.append(QStringLiteral("Téléphone déjà utilisé, non modifié."));
      QVariantMap valeurs{{QStringLiteral("client"), r.valeur(QStringLiteral("client"))},
                          {QStringLiteral("email"), r.valeur(QStringLiteral("email"))},
                          {QStringLiteral("adresse"), r.valeur(QStringLiteral("adresse"))}};
      // Leaving the column out of the map is what keeps the old number; putting it in empty would
      // erase it.
      if (!telPris) valeurs.insert(QStringLiteral("tel"), tel);
      // A row kept here without a key takes the one the device gives, and from then on is a pushed row;
      // a row that has one keeps it, which every device holds it by.
      if (const QString iu = r.valeur(QStringLiteral("iu"));
          !avecCleCLE(avant.value(QStringLiteral("iu")).toString()) && avecCleCLE(iu)) {
        // Starts from the whole stored row so that amounts and order columns survive the move. The
        // local id is dropped because it belongs to the row about to be deleted, then the new
        // values overwrite the old ones, and the key goes in last so that it replaces the unusable
        // one.
        QVariantMap ligne = avant;
        ligne.remove(QStringLiteral("id"));
        ligne.insert(valeurs);
        ligne.insert(QStringLiteral("iu"), iu);
        // Deleting and storing again must succeed together: a failure between the two would lose
        // the customer, and doing only the second would show it twice.
        dansTransaction(b, [&] {
          b.rawUpdate(QStringLiteral("DELETE FROM clients_essai WHERE id = ? AND idm = ?"),
                      {avant.value(QStringLiteral("id")), idm});
          // The branch comes from the stored row and not from the request, so an edit does not
          // move the customer.
          lignes_poussees_essai::enregistrer(b, kClientsCLE, idm,
                                             ligne.value(QStringLiteral("id_suc")).toString(), ligne);
        });
      } else {
        lignes_poussees_essai::changerParId(b, kClientsCLE, id, valeurs);
      }
      // `warnings` is present only when there is something to tell; a plain success has no such
      // field.
      QJsonObject o;
      if (!avertissements.isEmpty()) o.insert(QStringLiteral("warnings"), avertissements);
      return reponseEssai::succes(o);
    }
    if (action == QLatin1String("delete_client")) {
      // The row stays with its status changed, which takes it out of the lists and frees its name
      // and telephone for other customers.
      lignes_poussees_essai::changerParId(b, kClientsCLE, id,
                                          {{QStringLiteral("status"), QStringLiteral("1")}});
      return reponseEssai::succes();
    }
    if (action == QLatin1String("adjust_client")) {
      // The three amounts replace the stored ones and none is worked out from the others: 100, 40
      // and 60 are stored as just those figures. Text that is no number, or empty, is stored as 0.
      lignes_poussees_essai::changerParId(
          b, kClientsCLE, id,
          {{QStringLiteral("montant"), r.valeur(QStringLiteral("montant")).toDouble()},
           {QStringLiteral("montant_paye"), r.valeur(QStringLiteral("montant_paye")).toDouble()},
           {QStringLiteral("montant_restant"), r.valeur(QStringLiteral("montant_restant")).toDouble()}});
      return reponseEssai::succes();
    }
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  });
}
}  // namespace

// There is no condition on the status, so the names of deleted suppliers are returned too.
Rows nomsFournisseursEssai(ConnexionSqlite& b, const QString& idm) {
  return b.rawQuery(
      QStringLiteral("SELECT nom FROM %1 WHERE idm = ? ORDER BY id").arg(vueCLE(b, kFournisseursCLE)), {idm});
}

// Searches names and telephones among live customers, and in a second table when `propre` names
// one. That table needs the columns idm, client and tel, and a rowid.
Rows clientsTrouvesEssai(ConnexionSqlite& b, const QString& propre, const QString& idm,
                         const QString& texte) {
  // The text may stand anywhere in the name or number. An empty text gives %%, which matches every
  // customer that has a name or a telephone, and a % or _ typed by the user acts as a wildcard.
  const QString motif = QLatin1Char('%') + texte + QLatin1Char('%');
  // A table name cannot be bound as a parameter, so it goes through verifierIdentifiant before it
  // enters the statement. Its rows carry source 0 and so come before the register's, which carry
  // 1.
  const QString siens = propre.isEmpty()
                            ? QString()
                            : QStringLiteral(
                                  "SELECT client, tel, 0 AS source, rowid AS rang FROM \"%1\" WHERE "
                                  "idm = ?1 UNION ALL ")
                                  .arg(verifierIdentifiant(propre));
  // Grouping merges a customer found in both tables into one line, and MIN(source) gives it the
  // earlier place. Someone at rang 5 in `propre` and at id 2 in the register is listed once, among
  // the rows of source 0. The numbered parameters let the same two arguments serve whether or not
  // the first select is there.
  return b.rawQuery(
      QStringLiteral("SELECT client, tel FROM (%1SELECT client, tel, 1 AS source, id AS rang FROM %2 WHERE "
                     "idm = ?1 AND status = '0') WHERE client LIKE ?2 OR tel LIKE ?2 GROUP BY client, tel "
                     "ORDER BY MIN(source), MIN(rang)")
          .arg(siens, vueCLE(b, kClientsCLE)),
      {idm, motif});
}

// A category whose status is NULL counts as live here; a plain comparison with '0' would leave it
// out.
Rows categoriesProduitsEssai(ConnexionSqlite& b, const QString& idm) {
  return b.rawQuery(
      QStringLiteral("SELECT categorie, iu FROM %1 WHERE idm = ? AND COALESCE(status, '0') = '0' ORDER BY id")
          .arg(vueCLE(b, QStringLiteral("categories_essai"))),
      {idm});
}

std::optional<ReponseHttp> fournisseursEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  // Other actions return nothing, so the calling handler can go on with them. This stands before
  // the firm check, otherwise an action that belongs elsewhere would be refused here for a missing
  // idm.
  if (action != QLatin1String("get_list") && action != QLatin1String("update") &&
      action != QLatin1String("delete") && action != QLatin1String("add"))
    return std::nullopt;
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  const QString id = r.valeur(QStringLiteral("id"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const QString vue = vueCLE(b, kFournisseursCLE);
    if (action == QLatin1String("get_list"))
      return reponseEssai::succes(
          {{QStringLiteral("data"),
            lignesCLE(b.rawQuery(
                QStringLiteral("SELECT id, nom, tel, email, adresse FROM %1 WHERE idm = ? AND status = '0' "
                               "ORDER BY id")
                    .arg(vue),
                {idm}))}});
    const QString iu = r.valeur(QStringLiteral("iu"));
    // As for customers, a supplier sent again under its key is accepted before its name is
    // compared with the stored ones.
    if (action == QLatin1String("add") && avecCleCLE(iu) &&
        lignes_poussees_essai::existe(b, kFournisseursCLE, iu))
      return reponseEssai::succes();
    const QString nom = r.valeur(QStringLiteral("nom"));
    // Tells a readable id from none, which decides what the name check below excludes. An update
    // of supplier 12 binds 12 and skips that row. An add, or an unreadable id, binds NULL, and `id
    // IS NOT NULL` keeps every row that has an id. With <> in its place, a NULL would make the
    // condition NULL for each row and no duplicate would be found.
    bool numero = false;
    const qint64 n = id.trimmed().toLongLong(&numero);
    if (action != QLatin1String("delete") &&
        !b.rawQuery(
              QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND nom = ? AND status = '0' AND id IS NOT ?")
                  .arg(vue),
              {idm, nom, action == QLatin1String("add") || !numero ? QVariant() : QVariant(n)})
             .isEmpty())
      return reponseEssai::refus(QStringLiteral("Ce fournisseur existe déjà"));
    if (action == QLatin1String("add")) {
      if (nom.isEmpty()) return reponseEssai::refus(QStringLiteral("Nom manquant"));
      ajouterCLE(b, kFournisseursCLE, idm, r.valeur(QStringLiteral("id_suc")),
                 {{QStringLiteral("nom"), nom},
                  {QStringLiteral("tel"), r.valeur(QStringLiteral("tel"))},
                  {QStringLiteral("email"), r.valeur(QStringLiteral("email"))},
                  {QStringLiteral("adresse"), r.valeur(QStringLiteral("adresse"))},
                  {QStringLiteral("iu"), iu}});
      return reponseEssai::succes();
    }
    if (action == QLatin1String("update")) {
      // The four columns are written together, so the request has to carry the whole supplier. A
      // count of 0 means that no row was changed and becomes the refusal.
      const int changees = lignes_poussees_essai::changerParId(
          b, kFournisseursCLE, id,
          {{QStringLiteral("nom"), nom},
           {QStringLiteral("tel"), r.valeur(QStringLiteral("tel"))},
           {QStringLiteral("email"), r.valeur(QStringLiteral("email"))},
           {QStringLiteral("adresse"), r.valeur(QStringLiteral("adresse"))}});
      return changees ? reponseEssai::succes()
                      : reponseEssai::refus(QStringLiteral("Fournisseur introuvable"));
    }
    // Only a delete gets this far, since the filter at the top admits four actions and the other
    // three have returned. Its result is not looked at, so deleting twice succeeds twice.
    lignes_poussees_essai::changerParId(b, kFournisseursCLE, id,
                                        {{QStringLiteral("status"), QStringLiteral("1")}});
    return reponseEssai::succes();
  });
}

void enregistrerClients(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    // An existing table is left untouched by this statement, even when it has fewer columns, which
    // is why the completion step follows.
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS clients_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, id_suc "
        "TEXT, "
        "client TEXT, tel TEXT, email TEXT, adresse TEXT, iu TEXT, status TEXT DEFAULT '0', montant REAL "
        "DEFAULT "
        "0, montant_paye REAL DEFAULT 0, montant_restant REAL DEFAULT 0, status_commande TEXT DEFAULT '0')"));
    // The credit group and the add-product form made these tables with fewer columns.
    const auto completer = [&b](const QString& table, const QStringList& ajouts) {
      // Reads the columns the table has now, because SQLite refuses to add one that already
      // exists. This makes a second registration on the same base harmless.
      QStringList colonnes;
      for (const Row& c : b.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        colonnes << c.value(QStringLiteral("name")).toString();
      // Each entry is a full column definition whose first word is the name: "tel TEXT DEFAULT ''"
      // gives tel. The default also fills the rows already there, so older rows get status '0' and
      // pass the live filter of the reads.
      for (const QString& a : ajouts)
        if (!colonnes.contains(a.section(QLatin1Char(' '), 0, 0)))
          b.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, a));
    };
    completer(QStringLiteral("clients_essai"),
              {"id_suc TEXT DEFAULT ''", "tel TEXT DEFAULT ''", "email TEXT DEFAULT ''",
               "adresse TEXT DEFAULT ''", "iu TEXT DEFAULT ''", "status TEXT DEFAULT '0'",
               // The order a checkout's sale leaves on the customer's record.
               "devise TEXT DEFAULT ''", "date_depot TEXT DEFAULT ''", "numero_ticket TEXT DEFAULT ''",
               "date_retrait TEXT DEFAULT ''", "description TEXT DEFAULT ''"});
    // This table is altered and not created here, so it must exist before this registration runs.
    completer(QStringLiteral("fournisseurs_essai"), {"tel TEXT DEFAULT ''", "email TEXT DEFAULT ''",
                                                     "adresse TEXT DEFAULT ''", "status TEXT DEFAULT '0'"});
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_get_clients.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm"));
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
    const QString suc = r.valeur(QStringLiteral("id_suc"));
    return serveur.avecBase([&](ConnexionSqlite& b) {
      // The branch is bound twice. When it is empty the first test is true for every row and the
      // second no longer matters; otherwise only the second can keep a row.
      return reponseEssai::succes(
          {{QStringLiteral("data"),
            lignesCLE(b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND status = '0' AND (? = '' "
                                                "OR id_suc = ?) ORDER BY id")
                                     .arg(vueCLE(b, kClientsCLE)),
                                 {idm, suc, suc}))}});
    });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_clients.php"),
                   [&serveur](const RequeteHttp& r) { return clientsCLE(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_clients.php"), [&serveur](const RequeteHttp& r) {
    const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("clients")).toUtf8());
    if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("Liste de clients illisible"));
    // The whole list is handed over at once, and what comes back is the rows that were not taken,
    // which the answer reports.
    const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& b) {
      return lignes_poussees_essai::recevoirTableEntiere(b, QStringLiteral("clients"),
                                                         r.valeur(QStringLiteral("idm")),
                                                         r.valeur(QStringLiteral("id_suc")), doc.array());
    });
    // The helper weighs the rejected rows against the number sent and may turn them into a refusal
    // of the whole send. An empty message means success, with the rejected rows listed so that the
    // device can tell which ones did not go in.
    if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, doc.array().size());
        !refus.isEmpty())
      return reponseEssai::refus(refus);
    return reponseEssai::succes({{QStringLiteral("rejected"), rejetees}});
  });
  // Needs no base and no firm: it is a fixed page that shows the category it was called with. The
  // category is escaped, so a value holding < or & appears as text and does not become markup.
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
