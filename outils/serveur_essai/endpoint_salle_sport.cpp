// api_salle_sport_mobile.php: the gym's members and subscription payments over the devices' pushed
// rows (read as the stand-in's essai_ tables); what a route writes is a pushed row. A write carries every
// field the device sends; a known iu is written over, so that a payment posted again after a lost answer
// stays one payment.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/serveur_http.h"
#include "secteurs/salle_sport/regles_salle.h"
#include "secteurs/salle_sport/salle_donnees.h"
#include "secteurs/salle_sport/tableau_salle.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// One description serves three uses: creating the table, choosing which request fields may be
// written, and building the row given to the once-only check. A column added here is therefore
// accepted from requests at once.
struct TableSalleEssai {
  // Without a prefix: "essai_" in front gives the table that is written, "enligne_" the relation
  // that is read.
  const char* nom;
  // A piece of SQL that is also cut at its commas to get the names, so a definition or default
  // containing a comma would break the list. Columns without a type keep the text that is bound;
  // the REAL ones turn a posted "15" into a number.
  const char* colonnes;  // besides idm, iu, status
};

const TableSalleEssai kAbonnesSalleEssai{
    "abonnes_salle",
    "id_suc, nom, telephone, sexe, adresse, profession, coaching, montant_acces REAL DEFAULT 0, "
    "montant_coaching REAL DEFAULT 0, devise, qr_token, date_inscription, date_creation, etat"};
// statut is the subscription's own state, sent by the device; the deletion mark is the separate
// status column. iu_vente ties the payment to its sale line.
const TableSalleEssai kAbonnementsSalleEssai{
    "abonnements_salle",
    "id_suc, iu_abonne, nom_abonne, categorie, montant REAL DEFAULT 0, devise, date_debut, date_echeance, "
    "date_paiement, heure, mois, annee, mode_paiement, user, id_user, tel_client, iu_vente, statut DEFAULT "
    "'actif'"};

// The default source holds for a request that does not name one; the web check-in writes its own.
const TableSalleEssai kPresencesGymEssai{
    "presences_gym",
    "id_suc, iu_abonne, nom_abonne, date_presence, heure, jour_semaine, source DEFAULT 'manuel'"};

const TableSalleEssai kCoachsSalleEssai{
    "coachs_salle",
    "id_suc, nom, telephone, sexe, adresse, specialite, qr_token, date_embauche, actif DEFAULT 'oui', "
    "montant_salaire REAL DEFAULT 0, devise, date_creation, etat"};
const TableSalleEssai kPresencesCoachEssai{
    "presences_coach",
    "id_suc, iu_coach, nom_coach, date_presence, heure, jour_semaine, source DEFAULT 'manuel'"};

const TableSalleEssai kTestsNiveauEssai{
    "tests_niveau_salle",
    "id_suc, iu_abonne, nom_abonne, date_test, moyenne REAL DEFAULT 0, observation, coach, iu_coach"};

// Only an undefined data is left out. An empty list is still sent as an empty array, so a reader
// can tell no rows from no data.
ReponseHttp repondreSalleEssai(bool ok, const QJsonValue& data = QJsonValue::Undefined,
                               const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), ok ? QStringLiteral("success") : QStringLiteral("error")}};
  if (!data.isUndefined()) o.insert(QStringLiteral("data"), data);
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

QJsonArray lignesSalleEssai(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// Keeps the first word of each definition: "montant_acces REAL DEFAULT 0" gives montant_acces.
QStringList colonnesSalleEssai(const TableSalleEssai& t) {
  QStringList c;
  for (const QString& morceau : QString::fromLatin1(t.colonnes).split(u','))
    c << morceau.trimmed().section(u' ', 0, 0);
  return c;
}

// The fields of the request that are columns of the table, with idm and iu.
void ecrireSalleEssai(ConnexionSqlite& b, const TableSalleEssai& t, const RequeteHttp& r, bool creation) {
  // idm and iu stay at positions 0 and 1: the update below skips them by position and picks them
  // again for its condition.
  QStringList cols{QStringLiteral("idm"), QStringLiteral("iu")};
  QVariantList valeurs{r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("iu"))};
  // The names come from the table's description, never from the request, so an unknown field is
  // ignored. A column the request lacks keeps its value on an update and takes its default on a
  // new row. status is not among them, so posting a deleted iu again does not bring it back.
  for (const QString& c : colonnesSalleEssai(t))
    if (r.aChamp(c)) {
      cols << c;
      valeurs << r.valeur(c);
    }
  const QString table = QStringLiteral("essai_") + QLatin1String(t.nom);
  if (!creation) {
    QStringList sets;
    // With nom and telephone sent, this gives SET nom=?,telephone=? and the values nom, telephone,
    // iu, idm, in the order of the question marks.
    for (int i = 2; i < cols.size(); ++i) sets << cols[i] + QStringLiteral("=?");
    QVariantList args = valeurs.mid(2);
    args << valeurs[1] << valeurs[0];
    // A request with no column to change would leave SET empty, which SQLite refuses as a syntax
    // error.
    if (!sets.isEmpty())
      b.rawUpdate(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(u',') +
                      QStringLiteral(" WHERE iu=? AND idm=?"),
                  args);
    return;
  }
  // The conflict clause relies on the UNIQUE(iu, idm) given to each table when it is created. Only
  // the columns sent are taken from the new row; as idm and iu are among them, the list is never
  // empty.
  QStringList sets;
  for (const QString& c : cols) sets << c + QStringLiteral("=excluded.") + c;
  b.rawInsert(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(u',') +
                  QStringLiteral(") VALUES (") + QStringList(cols.size(), QStringLiteral("?")).join(u',') +
                  QStringLiteral(") ON CONFLICT(iu, idm) DO UPDATE SET ") + sets.join(u','),
              valeurs);
}

// The once-only event the row the request writes records: the refusal when another occurrence holds
// its thing, else kept as that thing's occurrence.
QString tenirSalleEssai(ConnexionSqlite& b, const TableSalleEssai& t, const RequeteHttp& r) {
  // The row as ecrireSalleEssai would leave it when new, with the status it gets by default. The
  // check must come before that write, since an answer that is not empty means the row must not be
  // written.
  QJsonObject ligne{{QStringLiteral("iu"), r.valeur(QStringLiteral("iu"))},
                    {QStringLiteral("idm"), r.valeur(QStringLiteral("idm"))},
                    {QStringLiteral("status"), QStringLiteral("0")}};
  for (const QString& c : colonnesSalleEssai(t))
    if (r.aChamp(c)) ligne.insert(c, r.valeur(c));
  return une_fois_essai::tenirEnLigne(b, QString::fromLatin1(t.nom), r.valeur(QStringLiteral("idm")), ligne,
                                      r.valeur(QStringLiteral("poste")),
                                      r.valeur(QStringLiteral("utilisateur")));
}

// The relations the reads take in place of the stand-in's tables, named as the device's dashboard
// statements expect them under the prefix "enligne_".
void vuesSalleEssai(ConnexionSqlite& b) {
  // These relations must exist before any read of an "enligne_" name, including the view created
  // below, which stands on the subscriptions.
  for (const TableSalleEssai* t : {&kAbonnesSalleEssai, &kAbonnementsSalleEssai, &kPresencesGymEssai,
                                   &kCoachsSalleEssai, &kPresencesCoachEssai, &kTestsNiveauEssai})
    lignes_poussees_essai::enLigne(b, QStringLiteral("essai_") + QLatin1String(t->nom));
  // Shows each subscription payment as a sale under the column names the dashboard reads: a
  // categorie X becomes SALLE_X and montant becomes tot_pv. It is temporary and created only if
  // absent, so each request can ask for it again.
  b.execute(QStringLiteral(
      "CREATE TEMP VIEW IF NOT EXISTS enligne_salle_ventes AS SELECT idm, id_suc, status, 'SALLE_' || "
      "categorie AS categorie_rired, devise, montant AS tot_pv, date_paiement AS date_operation FROM "
      "enligne_abonnements_salle"));
}

// Declared ahead because salleOuPublieeEssai calls it before its definition.
ReponseHttp salleEssai(ConnexionSqlite& b, const RequeteHttp& r);

// The posted payment's sale line, by the device's own writer, as a device paying it writes it.
QJsonObject venteSalleEssai(const RequeteHttp& r) {
  // Reads one posted field as text; the amount and the date are converted below where they are
  // used.
  const auto v = [&r](const char* champ) { return r.valeur(QLatin1String(champ)); };
  PaiementSalle p;
  p.abonne = {{QStringLiteral("iu"), v("iu_abonne")},
              {QStringLiteral("nom"), v("nom_abonne")},
              {QStringLiteral("telephone"), v("tel_client")}};
  p.categorie = v("categorie");
  p.devise = v("devise");
  p.mode = v("mode_paiement");
  p.user = v("user");
  p.email = v("id_user");
  p.montant = v("montant").toDouble();
  // Only the day is known here, so the moment is set at midnight and the posted hour travels apart
  // in p.heure.
  p.moment = QDateTime(QDate::fromString(v("date_paiement"), formatsDate::kJourStocke), QTime(0, 0));
  p.iuVente = v("iu_vente");
  p.heure = v("heure");
  ContexteSalle c;
  c.idm = v("idm");
  c.idSuc = v("id_suc");
  QJsonObject ligne = QJsonObject::fromVariantMap(p.ligneVente(c));
  ligne.remove(QStringLiteral("id"));
  return ligne;
}

// What the gym's routes write is a pushed row, which every device's next reception carries.
template <typename F>
ReponseHttp publieeSalleEssai(ConnexionSqlite& b, const QString& idm, F&& ecrire) {
  // Filled inside the transaction's body and read after it, so the body must have run through
  // ecrire() by then.
  std::optional<ReponseHttp> reponse;
  dansTransaction(b, [&] {
    QStringList tables;
    // All six tables are named because the writer passed in may touch any of them; a table left
    // out here would not be handed to the publication.
    for (const TableSalleEssai* t : {&kAbonnesSalleEssai, &kAbonnementsSalleEssai, &kPresencesGymEssai,
                                     &kCoachsSalleEssai, &kPresencesCoachEssai, &kTestsNiveauEssai})
      tables << QStringLiteral("essai_") + QLatin1String(t->nom);
    // The order matters: this object is set up before the writes and publishes after them, all in
    // one transaction, so that a row and its publication are kept or dropped together.
    lignes_poussees_essai::EcrituresDuPoste ecritures(b, tables);
    reponse = ecrire();
    ecritures.publier(idm);
  });
  return *reponse;
}

// The action's name decides the path: "get_" means a plain read, outside the publishing
// transaction. A new action that writes must not begin with "get_", or its rows would not be
// published. A request without idm goes straight to salleEssai, which refuses it before any write.
ReponseHttp salleOuPublieeEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  if (action.startsWith(QLatin1String("get_")) || r.valeur(QStringLiteral("idm")).isEmpty())
    return salleEssai(b, r);
  return publieeSalleEssai(b, r.valeur(QStringLiteral("idm")), [&] { return salleEssai(b, r); });
}

// A chain of tests on the action in which each branch returns its own answer. Reads go through the
// "enligne_" relations while writes go to the "essai_" tables, which publieeSalleEssai then
// publishes.
ReponseHttp salleEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  vuesSalleEssai(b);
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return repondreSalleEssai(false, QJsonValue::Undefined, QStringLiteral("idm manquant"));
  if (action == QLatin1String("get_abonnes"))
    return repondreSalleEssai(true, lignesSalleEssai(b.rawQuery(
                                        QStringLiteral("SELECT * FROM enligne_abonnes_salle WHERE idm=? AND "
                                                       "id_suc=? AND status='0' ORDER BY nom COLLATE NOCASE"),
                                        {idm, suc})));
  if (action == QLatin1String("add_abonne") || action == QLatin1String("update_abonne")) {
    // An update needs the name too, even when it only changes another field.
    if (r.valeur(QStringLiteral("nom")).trimmed().isEmpty())
      return repondreSalleEssai(false, QJsonValue::Undefined, QStringLiteral("Nom manquant"));
    ecrireSalleEssai(b, kAbonnesSalleEssai, r, action == QLatin1String("add_abonne"));
    return repondreSalleEssai(true);
  }
  if (action == QLatin1String("delete_abonne")) {
    // A deletion only marks the row: the reads keep status '0', and the row stays there to carry
    // the mark. The idm in the condition keeps it to the firm's own row.
    b.rawUpdate(QStringLiteral("UPDATE essai_abonnes_salle SET status='1' WHERE iu=? AND idm=?"),
                {r.valeur(QStringLiteral("iu")), idm});
    return repondreSalleEssai(true);
  }
  // One row per member and category, with the latest end: payments ending 2026-05-31 and
  // 2026-06-30 in the same category give 2026-06-30. MAX compares text, so it needs dates written
  // year first.
  if (action == QLatin1String("get_echeances_resume"))
    return repondreSalleEssai(
        true, lignesSalleEssai(b.rawQuery(
                  QStringLiteral("SELECT iu_abonne, categorie, MAX(date_echeance) date_echeance FROM "
                                 "enligne_abonnements_salle WHERE idm=? AND id_suc=? AND status='0' GROUP BY "
                                 "iu_abonne, categorie"),
                  {idm, suc})));
  // Not limited to a branch: a member's payments are listed wherever they were taken. The id puts
  // the last written first among those of one day.
  if (action == QLatin1String("get_abonnements"))
    return repondreSalleEssai(
        true, lignesSalleEssai(b.rawQuery(
                  QStringLiteral("SELECT * FROM enligne_abonnements_salle WHERE idm=? AND iu_abonne=? AND "
                                 "status='0' ORDER BY date_paiement DESC, id DESC"),
                  {idm, r.valeur(QStringLiteral("iu_abonne"))})));
  if (action == QLatin1String("add_abonnement")) {
    // A missing amount or one that is not a number reads as 0 and is refused here as well.
    if (r.valeur(QStringLiteral("montant")).toDouble() <= 0)
      return repondreSalleEssai(false, QJsonValue::Undefined, QStringLiteral("Montant invalide"));
    // A period another payment holds, by a device's take or a kept row: refused, nothing written.
    if (const QString non = tenirSalleEssai(b, kAbonnementsSalleEssai, r); !non.isEmpty())
      return repondreSalleEssai(false, QJsonValue::Undefined, non);
    ecrireSalleEssai(b, kAbonnementsSalleEssai, r, true);
    // Its sale line, under the key the device gave it, with the month.
    if (!r.valeur(QStringLiteral("iu_vente")).isEmpty())
      lignes_poussees_essai::deposer(b, QStringLiteral("ventes"), idm, suc, venteSalleEssai(r));
    return repondreSalleEssai(true);
  }
  // Undoes both records of a payment, the subscription row and its sale line, within the
  // transaction opened by the caller.
  if (action == QLatin1String("delete_abonnement")) {
    b.rawUpdate(QStringLiteral("UPDATE essai_abonnements_salle SET status='1' WHERE iu=? AND idm=?"),
                {r.valeur(QStringLiteral("iu")), idm});
    // The sale line is found by the iu_vente the request sends, which is not looked up in the
    // payment: without it, only the subscription is marked. changerPoussee takes the row's number,
    // hence the rowid.
    for (const Row& v : b.rawQuery(QStringLiteral("SELECT rowid AS r FROM auto_sync_lignes WHERE tbl = "
                                                  "'ventes' AND iu = ? AND idm = ?"),
                                   {r.valeur(QStringLiteral("iu_vente")), idm}))
      lignes_poussees_essai::changerPoussee(b, v.value(QStringLiteral("r")).toLongLong(),
                                            {{QStringLiteral("status"), QStringLiteral("1")}});
    return repondreSalleEssai(true);
  }
  // Both ends of the period are included. The days are compared as text, and the latest check-in
  // comes first.
  if (action == QLatin1String("get_presences"))
    return repondreSalleEssai(
        true, lignesSalleEssai(b.rawQuery(
                  QStringLiteral("SELECT * FROM enligne_presences_gym WHERE idm=? AND id_suc=? "
                                 "AND status='0' AND date_presence BETWEEN ? AND ? ORDER BY "
                                 "date_presence DESC, heure DESC"),
                  {idm, suc, r.valeur(QStringLiteral("date_debut")), r.valeur(QStringLiteral("date_fin"))})));
  // A second check-in on the same day is not an error: the status stays success and duplicate
  // tells the cases apart. A deleted check-in does not count, as only status '0' is looked for.
  if (action == QLatin1String("add_presence")) {
    // A live check-in of that firm, member and day already there: nothing written.
    if (!b.rawQuery(QStringLiteral("SELECT 1 FROM enligne_presences_gym WHERE idm=? AND iu_abonne=? AND "
                                   "date_presence=? AND status='0'"),
                    {idm, r.valeur(QStringLiteral("iu_abonne")), r.valeur(QStringLiteral("date_presence"))})
             .isEmpty())
      return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                           {QStringLiteral("duplicate"), true}});
    // The day another device took and has not sent yet: refused, saying where and when.
    if (const QString non = tenirSalleEssai(b, kPresencesGymEssai, r); !non.isEmpty())
      return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                           {QStringLiteral("duplicate"), true},
                                           {QStringLiteral("message"), non}});
    // Reached only when no live row exists and the day could be held, so the write comes last.
    ecrireSalleEssai(b, kPresencesGymEssai, r, true);
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                         {QStringLiteral("duplicate"), false}});
  }
  if (action == QLatin1String("get_coachs"))
    return repondreSalleEssai(
        true, lignesSalleEssai(
                  b.rawQuery(QStringLiteral("SELECT * FROM enligne_coachs_salle WHERE idm=? AND id_suc=? "
                                            "AND status='0' ORDER BY nom COLLATE NOCASE"),
                             {idm, suc})));
  // Same rules as for members: the name is required in both cases, and only the last argument
  // separates a new row from a change.
  if (action == QLatin1String("add_coach") || action == QLatin1String("update_coach")) {
    if (r.valeur(QStringLiteral("nom")).trimmed().isEmpty())
      return repondreSalleEssai(false, QJsonValue::Undefined, QStringLiteral("Nom manquant"));
    ecrireSalleEssai(b, kCoachsSalleEssai, r, action == QLatin1String("add_coach"));
    return repondreSalleEssai(true);
  }
  if (action == QLatin1String("delete_coach")) {
    b.rawUpdate(QStringLiteral("UPDATE essai_coachs_salle SET status='1' WHERE iu=? AND idm=?"),
                {r.valeur(QStringLiteral("iu")), idm});
    return repondreSalleEssai(true);
  }
  if (action == QLatin1String("get_presences_coach"))
    return repondreSalleEssai(
        true, lignesSalleEssai(b.rawQuery(
                  QStringLiteral("SELECT * FROM enligne_presences_coach WHERE idm=? AND "
                                 "id_suc=? AND status='0' AND date_presence BETWEEN ? AND ? "
                                 "ORDER BY date_presence DESC, heure DESC"),
                  {idm, suc, r.valeur(QStringLiteral("date_debut")), r.valeur(QStringLiteral("date_fin"))})));
  if (action == QLatin1String("add_presence_coach")) {
    // The same two checks as add_presence, joined into one answer.
    const bool deja =
        !b.rawQuery(QStringLiteral("SELECT 1 FROM enligne_presences_coach WHERE idm=? AND iu_coach=? AND "
                                   "date_presence=? AND status='0'"),
                    {idm, r.valeur(QStringLiteral("iu_coach")), r.valeur(QStringLiteral("date_presence"))})
             .isEmpty();
    // When the row is already there the hold is not even tried, so non stays empty and the answer
    // has no message.
    const QString non = deja ? QString() : tenirSalleEssai(b, kPresencesCoachEssai, r);
    if (!deja && non.isEmpty()) ecrireSalleEssai(b, kPresencesCoachEssai, r, true);
    // Three outcomes: written gives duplicate false, already there gives true alone, and held
    // elsewhere gives true with the message saying so.
    QJsonObject o{{QStringLiteral("status"), QStringLiteral("success")},
                  {QStringLiteral("duplicate"), deja || !non.isEmpty()}};
    if (!non.isEmpty()) o.insert(QStringLiteral("message"), non);
    return ReponseHttp::json(o);
  }
  // Oldest first, the reverse of the payments, with id settling tests of the same day.
  if (action == QLatin1String("get_tests"))
    return repondreSalleEssai(
        true,
        lignesSalleEssai(b.rawQuery(QStringLiteral("SELECT * FROM enligne_tests_niveau_salle WHERE idm=? AND "
                                                   "iu_abonne=? AND status='0' ORDER BY date_test, id"),
                                    {idm, r.valeur(QStringLiteral("iu_abonne"))})));
  // Nothing is checked beforehand: a member may have several tests on one day. A missing moyenne
  // is stored as 0 by the column's default.
  if (action == QLatin1String("add_test")) {
    ecrireSalleEssai(b, kTestsNiveauEssai, r, true);
    return repondreSalleEssai(true);
  }
  // One computation serves the three actions, and each then picks its own part of the figures, so
  // they agree with one another for the same period.
  if (action == QLatin1String("get_dashboard_counts") || action == QLatin1String("get_presences_stats") ||
      action == QLatin1String("get_revenus_by_devise")) {
    // The figures as the device computes them, over the stand-in's tables.
    const QDateTime maintenant = horloge::maintenant();
    // Both days come from one reading of the clock, and they can differ: at 00:30 on the 10th at
    // UTC+1, the UTC day is still the 9th. The prefix sends the dashboard's statements to the
    // relations made by vuesSalleEssai.
    const ChiffresSalle c = tableauSalle::chargerLocal(
        b, idm, suc, QDate::fromString(r.valeur(QStringLiteral("date_debut")), QStringLiteral("yyyy-MM-dd")),
        QDate::fromString(r.valeur(QStringLiteral("date_fin")), QStringLiteral("yyyy-MM-dd")),
        maintenant.date(), maintenant.toUTC().date(), QStringLiteral("enligne_"));
    QJsonObject o{{QStringLiteral("status"), QStringLiteral("success")}};
    if (action == QLatin1String("get_dashboard_counts")) {
      o.insert(QStringLiteral("abonnes_actifs"), c.abonnes);
      o.insert(QStringLiteral("abonnes_coaching"), c.coaching);
      o.insert(QStringLiteral("presences_today"), c.presencesJour);
      o.insert(QStringLiteral("echeances_7j"), c.echeances7j);
      o.insert(QStringLiteral("coachs_presents_today"), c.coachsPresents);
    } else if (action == QLatin1String("get_presences_stats")) {
      o.insert(QStringLiteral("par_heure"), lignesSalleEssai(c.parHeure));
      o.insert(QStringLiteral("top_assidus"), lignesSalleEssai(c.assidus));
      o.insert(QStringLiteral("dormants"), lignesSalleEssai(c.dormants));
    } else {
      o.insert(QStringLiteral("data"), lignesSalleEssai(c.revenus));
    }
    return ReponseHttp::json(o);
  }
  return repondreSalleEssai(false, QJsonValue::Undefined, QStringLiteral("Action inconnue"));
}
// The body is put in as it is, so a caller must escape whatever comes from a request or a row
// before passing it.
ReponseHttp pageSalleEssai(const QString& corps) {
  ReponseHttp r;
  r.typeContenu = QByteArrayLiteral("text/html; charset=utf-8");
  r.corps =
      (QStringLiteral("<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Pointage</title>"
                      "</head><body style=\"font-family:sans-serif;max-width:420px;margin:40px auto\">") +
       corps + QStringLiteral("</body></html>"))
          .toUtf8();
  return r;
}

// Also escapes double quotes, which the hidden fields need because their values stand between
// double quotes.
QString echapperSalleEssai(const QString& t) { return t.toHtmlEscaped(); }

// The web check-in page a member's or a coach's telephone opens from the gym's code, for local trials:
// the telephone typed finds the person of that firm and branch and records today's presence once.
// Model C's time is not judged here.
ReponseHttp pointageWebEssai(ConnexionSqlite& b, const RequeteHttp& r, bool coach) {
  // Serves both steps of the page: without a telephone it shows the form, with one it looks up the
  // person and records the check-in. The flag coach only changes the tables, column names and
  // wording.
  const QString idm = r.valeur(QStringLiteral("idm")), suc = r.valeur(QStringLiteral("suc")),
                tel = r.valeur(QStringLiteral("telephone")).trimmed();
  const QString titre = coach ? QStringLiteral("Pointage coach") : QStringLiteral("Pointage de présence");
  if (tel.isEmpty()) {
    // What the opened address carried is put back as hidden fields, so that the post which brings
    // the telephone still names the firm and the branch. A key is kept when it was posted or has a
    // value in the address.
    QString champs;
    for (const char* k : {"idm", "suc", "m", "t"})
      if (r.aChamp(QString::fromLatin1(k)) || !r.parametre(QString::fromLatin1(k)).isEmpty())
        champs += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
                      .arg(QString::fromLatin1(k), echapperSalleEssai(r.valeur(QString::fromLatin1(k))));
    return pageSalleEssai(
        QStringLiteral("<h1>") + titre + QStringLiteral("</h1><form method=\"post\">") + champs +
        QStringLiteral("<label>Numéro de téléphone <input name=\"telephone\" required></label> "
                       "<button>Pointer</button></form>"));
  }
  vuesSalleEssai(b);
  // The number must equal the stored one exactly, apart from spaces around what was typed. If
  // several people share it, a single one is taken.
  const Rows personne =
      b.rawQuery(QStringLiteral("SELECT iu, nom FROM enligne_") +
                     (coach ? QStringLiteral("coachs_salle") : QStringLiteral("abonnes_salle")) +
                     QStringLiteral(" WHERE idm=? AND id_suc=? AND status='0' AND telephone=? LIMIT 1"),
                 {idm, suc, tel});
  if (personne.isEmpty()) return pageSalleEssai(QStringLiteral("<p>Aucun inscrit avec ce numéro.</p>"));
  // The day, the hour and the new row's key all come from this one reading, so they cannot fall on
  // either side of midnight.
  const QDateTime maintenant = horloge::maintenant();
  const QString jour = maintenant.date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString table =
      coach ? QStringLiteral("essai_presences_coach") : QStringLiteral("essai_presences_gym");
  const QString colIu = coach ? QStringLiteral("iu_coach") : QStringLiteral("iu_abonne");
  const QString colNom = coach ? QStringLiteral("nom_coach") : QStringLiteral("nom_abonne");
  const QString nom = personne.first().value(QStringLiteral("nom")).toString();
  // mid(6) cuts the six characters of "essai_", so essai_presences_gym is read as
  // enligne_presences_gym, which is how a check-in pushed by a device is seen too.
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM enligne_") + table.mid(6) +
                      QStringLiteral(" WHERE idm=? AND ") + colIu +
                      QStringLiteral("=? AND date_presence=? AND status='0'"),
                  {idm, personne.first().value(QStringLiteral("iu")), jour})
           .isEmpty())
    return pageSalleEssai(QStringLiteral("<p>") + echapperSalleEssai(nom) +
                          QStringLiteral(" a déjà pointé aujourd'hui.</p>"));
  // The column names come from the choices above and the nine values are bound. status is not
  // listed, so its default '0' makes the row live. No device gives a key here, so one is made of W
  // and the clock's milliseconds.
  b.rawInsert(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (idm, id_suc, ") + colIu +
                  QStringLiteral(", ") + colNom +
                  QStringLiteral(
                      ", date_presence, heure, jour_semaine, source, iu) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {idm, suc, personne.first().value(QStringLiteral("iu")), nom, jour,
               maintenant.toString(QStringLiteral("HH:mm")), salleSport::jourSemaine(maintenant.date()),
               coach ? QStringLiteral("qr_web") : QStringLiteral("qr_salle"),
               QStringLiteral("W") + QString::number(maintenant.toMSecsSinceEpoch())});
  return pageSalleEssai(QStringLiteral("<p>Présence enregistrée : ") + echapperSalleEssai(nom) +
                        QStringLiteral(" ✔</p>"));
}
}  // namespace

// Creates what the routes rely on before opening them: each stored table, the sales view over the
// stored subscriptions, then the three addresses.
void enregistrerSalleSport(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    // UNIQUE(iu, idm) is what lets ecrireSalleEssai write over a known key, and it leaves two
    // firms free to use the same iu. status has no type, so it holds the text '0' or '1' that the
    // statements compare. A table that already exists is left alone: a column added to a
    // description does not reach a base that is kept.
    for (const TableSalleEssai* t : {&kAbonnesSalleEssai, &kAbonnementsSalleEssai, &kPresencesGymEssai,
                                     &kCoachsSalleEssai, &kPresencesCoachEssai, &kTestsNiveauEssai})
      b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS essai_") + QLatin1String(t->nom) +
                QStringLiteral(" (id INTEGER PRIMARY KEY AUTOINCREMENT, idm, iu, status DEFAULT '0', ") +
                QLatin1String(t->colonnes) + QStringLiteral(", UNIQUE(iu, idm))"));
  });
  serveur.avecBase([](ConnexionSqlite& b) {
    // Same columns as enligne_salle_ventes, but over the stored subscriptions alone, and kept in
    // the base instead of belonging to a connection.
    b.execute(QStringLiteral(
        "CREATE VIEW IF NOT EXISTS essai_salle_ventes AS SELECT idm, id_suc, status, 'SALLE_' || "
        "categorie AS categorie_rired, devise, montant AS tot_pv, date_paiement AS date_operation "
        "FROM essai_abonnements_salle"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/salle_checkin.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) {
      // The whole page runs inside the publication, even when it only shows the form, because
      // whether it writes is known only once the request is read.
      return publieeSalleEssai(b, r.valeur(QStringLiteral("idm")),
                               [&] { return pointageWebEssai(b, r, false); });
    });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/salle_checkin_coach.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) {
      // Only the last argument differs from the members' page: true records a coach.
      return publieeSalleEssai(b, r.valeur(QStringLiteral("idm")),
                               [&] { return pointageWebEssai(b, r, true); });
    });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_salle_sport_mobile.php"),
                   [&serveur](const RequeteHttp& r) {
                     // Here the path is chosen by action, so that reads skip the publishing
                     // transaction.
                     return serveur.avecBase([&](ConnexionSqlite& b) { return salleOuPublieeEssai(b, r); });
                   });
}
