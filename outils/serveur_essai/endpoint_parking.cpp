// api_parking_mobile.php: the car park's reads and writes over the stand-in's own tables
// ("essai_parking_*", one per parking table, plus the firm's expenses) and the
// rows the devices pushed, the dashboard figures computed as the device computes them locally. What a
// route writes of the five parking tables is a pushed row, its id the one the online reads give it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoint_tresorerie.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// Describes one table: its bare name, without the "essai_" prefix, and the SQL text of its own
// columns. The same entry drives both the creation and the list of published tables.
struct TablePK {
  const char* nom;
  const char* colonnes;  // besides id, idm, id_suc, iu, status
};

// clang-format off
const TablePK kTablesPK[] = {
    {"parking_tarifs", "libelle, type_vehicule, mode, prix REAL DEFAULT 0, devise, unite, tranche_minutes "
                       "INTEGER DEFAULT 60, franchise_minutes INTEGER DEFAULT 0, plafond_jour REAL DEFAULT 0, "
                       "penalite_perte REAL DEFAULT 0"},
    {"parking_places", "code_place, zone, niveau, type_vehicule, statut DEFAULT 'libre', abonne_id"},
    {"parking_abonnes", "nom, telephone, plaque, type_vehicule, badge, tarif_id, place_id, date_debut, date_fin, "
                        "montant REAL DEFAULT 0, devise, statut DEFAULT 'actif', photo DEFAULT 'no'"},
    {"parking_tickets", "code_ticket, plaque, type_vehicule, place_id, tarif_id, abonne_id, heure_entree, "
                        "heure_sortie, date_operation, duree_minutes INTEGER DEFAULT 0, montant_du REAL DEFAULT 0, "
                        "montant_paye REAL DEFAULT 0, devise, mode_paiement, etat DEFAULT 'en_cours', "
                        "agent_entree, agent_sortie"},
    {"parking_encaissements", "ticket_id, code_ticket, abonne_id, type_operation, libelle, plaque, montant REAL "
                              "DEFAULT 0, devise, mode_paiement, date_operation, heure, user"},
    {"depenses", "montant REAL DEFAULT 0, devise, motif, beneficiaire, date_operation"},
};
// clang-format on

void creerTablesPK(ConnexionSqlite& b) {
  // Runs at registration and again on each request, which is harmless because existing tables are
  // kept. For the same reason, a column added to the list above does not reach a table that
  // already exists.
  for (const TablePK& t : kTablesPK)
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS essai_") + QLatin1String(t.nom) +
        QStringLiteral(" (id INTEGER PRIMARY KEY AUTOINCREMENT, idm, id_suc, iu, status DEFAULT '0', ") +
        QLatin1String(t.colonnes) + QStringLiteral(")"));
}

// Without a message the key is left out, as in the reply to a request that names no firm.
ReponseHttp refusPK(const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")}};
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

// "data" is left out only when no value is passed; an empty list is still sent as an empty array.
ReponseHttp succesPK(const QJsonValue& data = QJsonValue::Undefined) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("success")}};
  if (!data.isUndefined()) o.insert(QStringLiteral("data"), data);
  return ReponseHttp::json(o);
}

// What a read takes for the parking table: the stand-in's rows and those the devices pushed.
QString lusPK(ConnexionSqlite& b, const QString& table) {
  // Returns the name to put after FROM. The reads below go through it, while insererPK and majPK
  // name the "essai_" table directly.
  return lignes_poussees_essai::enLigne(b, QStringLiteral("essai_") + table);
}

QJsonArray lignesPK(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// The table's columns except `id`: a posted id selects the row to change and must not be written
// as a value.
QStringList colonnesPK(ConnexionSqlite& b, const QString& table) {
  QStringList c;
  for (const Row& r : b.rawQuery(QStringLiteral("PRAGMA table_info(essai_") + table + QStringLiteral(")")))
    if (r.value(QStringLiteral("name")).toString() != QLatin1String("id"))
      c << r.value(QStringLiteral("name")).toString();
  return c;
}

// The posted fields that are columns of the table.
Row champsPK(ConnexionSqlite& b, const RequeteHttp& r, const QString& table) {
  // A field that was not posted is left out: an insert then applies the column's default, and an
  // update leaves the stored value alone. Column names come from the table and not from the
  // request, which matters because they are joined into the SQL text.
  Row row;
  for (const QString& c : colonnesPK(b, table))
    if (r.aChamp(c)) row.insert(c, r.champ(c));
  return row;
}

qint64 insererPK(ConnexionSqlite& b, const QString& table, const Row& row) {
  // One mark per column. Names and values both come in the map's key order, so they line up. At
  // least one column is needed, since an empty list is not valid SQL.
  QStringList marques(row.size(), QStringLiteral("?"));
  return b.rawInsert(QStringLiteral("INSERT INTO essai_") + table + QStringLiteral(" (") +
                         row.keys().join(u',') + QStringLiteral(") VALUES (") + marques.join(u',') +
                         QStringLiteral(")"),
                     row.values());
}

void majPK(ConnexionSqlite& b, const QString& table, Row row, const QString& idm, const QString& id) {
  // Without this test, an empty row would produce a SET clause with nothing in it, which SQLite
  // rejects.
  if (row.isEmpty()) return;
  QStringList sets;
  for (const QString& c : row.keys()) sets << c + QStringLiteral(" = ?");
  // Values bind in the order of the text: the columns first, then firm and id. A row with prix 5
  // gives "SET prix = ? WHERE idm = ? AND id = ?" with 5, the firm and the id.
  QVariantList args = row.values();
  args << idm << id;
  b.rawUpdate(QStringLiteral("UPDATE essai_") + table + QStringLiteral(" SET ") + sets.join(u',') +
                  QStringLiteral(" WHERE idm = ? AND id = ?"),
              args);
}

// " AND id_suc = ?" for a named branch.
QString sucPK(const RequeteHttp& r, QVariantList& args) {
  // Returns the clause and also appends its value to `args`. The clause must therefore follow
  // every other mark in the statement, and the call must come before the query runs. Without a
  // branch, both stay untouched and the whole firm is read.
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (suc.isEmpty()) return {};
  args << suc;
  return QStringLiteral(" AND id_suc = ?");
}

ReponseHttp lireTablePK(ConnexionSqlite& b, const RequeteHttp& r, const QString& table,
                        const QString& ordre) {
  // The collation follows the sort column directly, so `ordre` is a single column here. It makes
  // the sort ignore the case of ASCII letters.
  QVariantList args{r.valeur(QStringLiteral("idm"))};
  const QString suc = sucPK(r, args);
  return succesPK(lignesPK(b.rawQuery(
      QStringLiteral("SELECT * FROM ") + lusPK(b, table) + QStringLiteral(" WHERE idm = ? AND status = '0'") +
          suc + QStringLiteral(" ORDER BY ") + ordre + QStringLiteral(" COLLATE NOCASE"),
      args)));
}

ReponseHttp statsPK(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString jour = r.valeur(QStringLiteral("date"));
  // `args` is taken by value because sucPK appends the branch to it, and each count needs its own
  // list. The condition's marks follow the firm's, so the day comes second.
  const auto compter = [&](const QString& table, const QString& condition, QVariantList args) {
    const QString suc = sucPK(r, args);
    return b
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + lusPK(b, table) +
                      QStringLiteral(" WHERE idm = ? AND status = '0' AND ") + condition + suc,
                  args)
        .first()
        .value(QStringLiteral("n"))
        .toInt();
  };
  const QString idm = r.valeur(QStringLiteral("idm"));
  // The cars present and the active subscribers are counted whatever the day; only the day's
  // tickets depend on the posted date.
  QJsonObject data{
      {QStringLiteral("presents"),
       compter(QStringLiteral("parking_tickets"), QStringLiteral("etat = 'en_cours'"), {idm})},
      {QStringLiteral("ticketsJour"),
       compter(QStringLiteral("parking_tickets"), QStringLiteral("date_operation = ?"), {idm, jour})},
      {QStringLiteral("abonnesActifs"),
       compter(QStringLiteral("parking_abonnes"), QStringLiteral("statut = 'actif'"), {idm})}};
  QVariantList args{idm, jour};
  const QString suc = sucPK(r, args);
  QJsonObject recette;
  // One entry per currency, as amounts in different currencies cannot be added: payments of 20 and
  // 10 USD and 5000 CDF give USD 30 and CDF 5000. A day without payments gives an empty object.
  for (const Row& g :
       b.rawQuery(QStringLiteral("SELECT devise, SUM(montant) AS total FROM ") +
                      lusPK(b, QStringLiteral("parking_encaissements")) +
                      QStringLiteral(" WHERE idm = ? AND status = '0' AND date_operation = ?") + suc +
                      QStringLiteral(" GROUP BY devise"),
                  args))
    recette.insert(g.value(QStringLiteral("devise")).toString(), g.value(QStringLiteral("total")).toDouble());
  data.insert(QStringLiteral("recetteJour"), recette);
  return succesPK(data);
}

ReponseHttp sommesPK(ConnexionSqlite& b, const RequeteHttp& r, const QString& colonnes,
                     const QString& condition, QVariantList args) {
  // `colonnes` serves as the selection, the grouping and the order, so there is one row per
  // combination. `args` must hold the firm first, then the values of `condition`; the branch is
  // appended here.
  const QString suc = sucPK(r, args);
  return succesPK(lignesPK(
      b.rawQuery(QStringLiteral("SELECT ") + colonnes + QStringLiteral(", SUM(montant) AS total FROM ") +
                     lusPK(b, QStringLiteral("parking_encaissements")) +
                     QStringLiteral(" WHERE idm = ? AND status = '0' AND ") + condition + suc +
                     QStringLiteral(" GROUP BY ") + colonnes + QStringLiteral(" ORDER BY ") + colonnes,
                 args)));
}

ReponseHttp periodePK(ConnexionSqlite& b, const RequeteHttp& r, const QString& table, const QString& ordre) {
  // Both ends of the period are included. The dates are compared as text, which follows the
  // calendar as long as they are written yyyy-MM-dd.
  QVariantList args{r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("startDate")),
                    r.valeur(QStringLiteral("endDate"))};
  const QString suc = sucPK(r, args);
  return succesPK(lignesPK(b.rawQuery(QStringLiteral("SELECT * FROM ") + lusPK(b, table) +
                                          QStringLiteral(" WHERE idm = ? AND status = '0' AND date_operation "
                                                         "BETWEEN ? AND ?") +
                                          suc + QStringLiteral(" ORDER BY ") + ordre,
                                      args)));
}

// A ticket's exit: a ticket another device let out, or is letting out, is refused where and when; this
// exit is kept as the ticket's.
ReponseHttp sortieTicketPK(ConnexionSqlite& b, const RequeteHttp& r) {
  // Reads the ticket, asks for the hold on its exit, checks that it is not yet paid, then writes.
  // When a refusal comes after the hold was granted, publieePK rolls the hold back with the rest.
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString id = r.valeur(QStringLiteral("id"));
  const Rows ticket =
      b.rawQuery(QStringLiteral("SELECT * FROM ") + lusPK(b, QStringLiteral("parking_tickets")) +
                     QStringLiteral(" WHERE id = ? AND idm = ?"),
                 {id.toLongLong(), idm});
  Row champs = champsPK(b, r, QStringLiteral("parking_tickets"));
  // Firm and branch are dropped from the posted fields, so that an exit cannot move the ticket
  // elsewhere.
  champs.remove(QStringLiteral("idm"));
  champs.remove(QStringLiteral("id_suc"));
  if (!ticket.isEmpty()) {
    // The exit submitted to the hold is the whole stored ticket with the posted fields laid over
    // it, so columns the device did not send are still present.
    QJsonObject sortie = QJsonObject::fromVariantMap(ticket.first());
    for (auto it = champs.cbegin(); it != champs.cend(); ++it)
      sortie.insert(it.key(), QJsonValue::fromVariant(it.value()));
    // An empty text means this device holds the exit; any other text says why it is refused.
    const QString non = une_fois_essai::tenirEnLigne(b, QStringLiteral("parking_tickets"), idm, sortie,
                                                     r.valeur(QStringLiteral("poste")),
                                                     r.valeur(QStringLiteral("utilisateur")));
    if (!non.isEmpty()) return refusPK(non);
  }
  // Read where it is written: a ticket cashed before any device held it is not cashed again.
  if (!ticket.isEmpty() && ticket.first().value(QStringLiteral("etat")).toString() == QLatin1String("paye"))
    return refusPK(QStringLiteral("Ticket déjà encaissé sur un autre poste."));
  // The update goes to the table that publieePK is watching; the change becomes a pushed row once
  // this method has answered with success.
  majPK(b, QStringLiteral("parking_tickets"), champs, idm, id);
  return succesPK();
}

// The parking tables whose rows the devices sync.
QStringList tablesPublieesPK() {
  // The prefix test leaves out the expenses, which share the list of tables but are not published
  // from here.
  QStringList t;
  for (const TablePK& p : kTablesPK)
    if (QLatin1String(p.nom).startsWith(QLatin1String("parking_")))
      t << QStringLiteral("essai_") + QLatin1String(p.nom);
  return t;
}

// Declared ahead because publieePK wraps it, while its body stands below with the other write
// code.
ReponseHttp ecrirePK(ConnexionSqlite& b, const RequeteHttp& r);

// A write runs on the firm's pushed rows as on a device's tables, and what it wrote is published as
// pushed rows; a refusal leaves nothing, neither a hold nor a row.
ReponseHttp publieePK(ConnexionSqlite& b, const RequeteHttp& r) {
  // A private type thrown to leave the transaction on a refusal. An exception undoes what was
  // written, where a plain return would keep it.
  struct RefusPK {};
  // Kept outside the transaction, so the refusal's message survives the rollback.
  std::optional<ReponseHttp> reponse;
  try {
    dansTransaction(b, [&] {
      // Built before the write, since ecrirePK must run on the tables it has prepared; `publier`
      // then sends out what was written.
      lignes_poussees_essai::EcrituresDuPoste ecritures(b, tablesPublieesPK());
      reponse = ecrirePK(b, r);
      // Success is read from the body's status, so a write that fails has to answer with an error
      // status: that is what triggers the rollback.
      if (!serveur::status(QJsonDocument::fromJson(reponse->corps).object())) throw RefusPK{};
      ecritures.publier(r.valeur(QStringLiteral("idm")));
      // A new ticket answers the id the online reads give it once published, which its exit names.
      QJsonObject o = QJsonDocument::fromJson(reponse->corps).object();
      // Of the writes, add_ticket alone answers an id. The published row is found by the posted
      // `iu`; if none is found, the id from the insert stays in the reply.
      if (o.contains(QStringLiteral("id")))
        if (const std::optional<qint64> id = lignes_poussees_essai::idEnLigneDe(
                b, QStringLiteral("essai_parking_tickets"), r.valeur(QStringLiteral("idm")),
                r.valeur(QStringLiteral("iu"))))
          reponse = ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                                  {QStringLiteral("id"), *id}});
    });
  } catch (const RefusPK&) {
  }
  // Always filled here: RefusPK is thrown after the assignment, and any other exception leaves the
  // method before this line.
  return *reponse;
}

// Sorts the actions into simple table reads, writes and computed reads. Writes go through
// publieePK, never straight to ecrirePK, so that they are published or undone as a whole.
ReponseHttp parkingPK(ConnexionSqlite& b, const RequeteHttp& r) {
  creerTablesPK(b);
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return refusPK();
  // Action, then the table it reads and the column it sorts by. Both names are joined into SQL
  // text, so they are taken from this map and not from the request.
  static const QHash<QString, QPair<QString, QString>> lectures{
      {QStringLiteral("get_tarifs"), {QStringLiteral("parking_tarifs"), QStringLiteral("libelle")}},
      {QStringLiteral("get_places"), {QStringLiteral("parking_places"), QStringLiteral("code_place")}},
      {QStringLiteral("get_abonnes"), {QStringLiteral("parking_abonnes"), QStringLiteral("nom")}}};
  if (lectures.contains(action))
    return lireTablePK(b, r, lectures.value(action).first, lectures.value(action).second);
  static const QStringList ecritures{QStringLiteral("set_place_statut"), QStringLiteral("add_encaissement"),
                                     QStringLiteral("add_ticket"), QStringLiteral("cloturer_ticket")};
  // The prefixes already cover the two "add_" names; the list is what catches set_place_statut and
  // cloturer_ticket. An unknown name with a known prefix gets this far and is refused by ecrirePK.
  if (ecritures.contains(action) || action.startsWith(QLatin1String("add_")) ||
      action.startsWith(QLatin1String("update_")) || action.startsWith(QLatin1String("delete_")))
    return publieePK(b, r);
  if (action == QLatin1String("get_comptes")) {
    return succesPK(tresorerie_essai::listeComptesPaiement(b, idm));
  }
  if (action == QLatin1String("stats")) return statsPK(b, r);
  if (action == QLatin1String("recette_7j")) {
    // An absent or unreadable day gives an invalid date, replaced just below by the current one.
    const QDate jour = QDate::fromString(r.valeur(QStringLiteral("date")), QStringLiteral("yyyy-MM-dd"));
    // The device sends no day: the stand-in's clock is the tests' clock.
    const QDate fin = jour.isValid() ? jour : horloge::maintenant().date();
    // Seven days with both ends included, hence the 6: a period ending on the 10th starts on the
    // 4th. A day without payments has no row, so the reader has to fill the gaps.
    return sommesPK(b, r, QStringLiteral("date_operation, devise"),
                    QStringLiteral("date_operation BETWEEN ? AND ?"),
                    {idm, fin.addDays(-6).toString(QStringLiteral("yyyy-MM-dd")),
                     fin.toString(QStringLiteral("yyyy-MM-dd"))});
  }
  // The day's payments, summed by kind of operation and currency.
  if (action == QLatin1String("repartition"))
    return sommesPK(b, r, QStringLiteral("type_operation, devise"), QStringLiteral("date_operation = ?"),
                    {idm, r.valeur(QStringLiteral("date"))});
  if (action == QLatin1String("get_tickets")) {
    // A search by code ignores the status, the state and the branch, so a paid or deleted ticket
    // is found too. If a code was used twice, the highest id is returned.
    if (r.aChamp(QStringLiteral("code_ticket")))
      return succesPK(lignesPK(
          b.rawQuery(QStringLiteral("SELECT * FROM ") + lusPK(b, QStringLiteral("parking_tickets")) +
                         QStringLiteral(" WHERE idm = ? AND code_ticket = ? ORDER BY id DESC LIMIT 1"),
                     {idm, r.valeur(QStringLiteral("code_ticket"))})));
    // Without a stated state, the tickets still in progress are listed.
    QVariantList args{idm, r.valeur(QStringLiteral("etat"), QStringLiteral("en_cours"))};
    const QString suc = sucPK(r, args);
    return succesPK(
        lignesPK(b.rawQuery(QStringLiteral("SELECT * FROM ") + lusPK(b, QStringLiteral("parking_tickets")) +
                                QStringLiteral(" WHERE idm = ? AND status = '0' AND etat = ?") + suc +
                                QStringLiteral(" ORDER BY heure_entree DESC"),
                            args)));
  }
  if (action == QLatin1String("get_encaissements"))
    return periodePK(b, r, QStringLiteral("parking_encaissements"), QStringLiteral("date_operation, heure"));
  if (action == QLatin1String("get_depenses"))
    return periodePK(b, r, QStringLiteral("depenses"), QStringLiteral("date_operation"));
  // Reached when no branch above matched.
  return refusPK(QStringLiteral("Action inconnue"));
}

ReponseHttp ecrirePK(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  // The subject is what follows the first underscore: "update_tarif" gives "tarif", hence the
  // table "parking_tarifs".
  const QString sujet = action.mid(action.indexOf(u'_') + 1);
  const QString table = QStringLiteral("parking_") + sujet + QStringLiteral("s");
  const QString id = r.valeur(QStringLiteral("id"));
  // The subject is checked against three known names before the derived table name enters any SQL.
  // Tickets and payments do not match and are handled further down, each with its own reply or
  // checks.
  if ((action.startsWith(QLatin1String("add_")) || action.startsWith(QLatin1String("update_")) ||
       action.startsWith(QLatin1String("delete_"))) &&
      (sujet == QLatin1String("tarif") || sujet == QLatin1String("place") ||
       sujet == QLatin1String("abonne"))) {
    if (action.startsWith(QLatin1String("add_"))) {
      insererPK(b, table, champsPK(b, r, table));
    } else {
      // Update and delete need a target row; an insert does not, as the table numbers its own.
      if (id.isEmpty()) return refusPK(QStringLiteral("id manquant"));
      // A delete is an update of the status to "1": the row remains, and the reads that filter on
      // "0" stop showing it.
      Row champs = action.startsWith(QLatin1String("update_"))
                       ? champsPK(b, r, table)
                       : Row{{QStringLiteral("status"), QStringLiteral("1")}};
      majPK(b, table, champs, idm, id);
    }
    return succesPK();
  }
  // Changes the place's state and its subscriber together, so the two columns are written on each
  // call.
  if (action == QLatin1String("set_place_statut")) {
    majPK(b, QStringLiteral("parking_places"),
          {{QStringLiteral("statut"), r.valeur(QStringLiteral("statut"))},
           {QStringLiteral("abonne_id"), r.valeur(QStringLiteral("abonne_id"))}},
          idm, id);
    return succesPK();
  }
  if (action == QLatin1String("add_encaissement")) {
    insererPK(b, QStringLiteral("parking_encaissements"),
              champsPK(b, r, QStringLiteral("parking_encaissements")));
    return succesPK();
  }
  // The reply carries the id of the inserted row, which publieePK replaces with the published one
  // when it finds it.
  if (action == QLatin1String("add_ticket")) {
    const qint64 nouveau =
        insererPK(b, QStringLiteral("parking_tickets"), champsPK(b, r, QStringLiteral("parking_tickets")));
    return ReponseHttp::json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("id"), nouveau}});
  }
  // The one write here that can be refused after reading the stored row.
  if (action == QLatin1String("cloturer_ticket")) return sortieTicketPK(b, r);
  return refusPK(QStringLiteral("Action inconnue"));
}

}  // namespace

// The tables are created before the route is registered. The handler keeps a reference to the
// server, which must therefore outlive it, and each request runs inside a single `avecBase` call.
void enregistrerParking(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) { creerTablesPK(b); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_parking_mobile.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return parkingPK(b, r); });
  });
}
