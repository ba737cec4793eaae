/*
 * Serves a pupils' attendance endpoint over SQLite: class rosters, arrival and departure marks,
 * deletions and a canned notification answer. presenceEE reads the action field and, for anything
 * but the notification, first calls lignes_poussees_essai::enLigne, because the queries read
 * through enligne_ names. Writes change ecole_presences itself and run inside publieeSiSucces.
 * Rows with status '0' are live; a deletion sets '1' and keeps the row. enregistrerPresenceEcole
 * prepares the table before it registers the handler, so a request finds the columns it needs.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "serveur_essai/endpoint_presence_rapports.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The firm's attendance record as the client expects it to behave: one live row per pupil and day,
// an arrival and a departure never overwritten, every branch of the firm deleted together.
namespace {

// A missing column and an SQL NULL both come back as empty text, so the isEmpty tests below treat
// them like ''.
QString textePEE(const Row& r, const char* c) { return r.value(QString::fromLatin1(c)).toString(); }

// Builds one class's list for one day in two passes: the current pupils by name, with or without a
// row that day, then the people found only in the day's rows. Both passes take their times from
// parMatricule.
ReponseHttp rosterPEE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString classe = r.valeur(QStringLiteral("classe"));
  const QString jour = r.valeur(QStringLiteral("date_presence"));
  QString sql = QStringLiteral(
      "SELECT code AS matricule, TRIM(COALESCE(nom,'')||' '||COALESCE(postnom,'')||' '||COALESCE(prenom,'')) "
      "AS "
      "nom_complet, classe, section, optiona FROM enligne_apprenants WHERE idm=? AND classe=? AND status=0");
  QVariantList args{idm, classe};
  // An empty filter is left out rather than matched against ''. The column name is spliced in
  // because a placeholder cannot stand for one; it comes from this fixed list, and the value is
  // bound. Each value is appended along with its condition, which keeps args in placeholder order.
  for (const char* f : {"section", "optiona"}) {
    const QString v = r.valeur(QLatin1String(f));
    if (v.isEmpty()) continue;
    sql += QStringLiteral(" AND %1=?").arg(QLatin1String(f));
    args << v;
  }
  const Rows eleves = b.rawQuery(sql + QStringLiteral(" ORDER BY nom COLLATE NOCASE"), args);
  const Rows records = b.rawQuery(
      QStringLiteral(
          "SELECT * FROM enligne_presences_ecole WHERE idm=? AND classe=? AND date_presence=? AND status='0' "
          "ORDER BY id"),
      {idm, classe, jour});
  QHash<QString, Row> parMatricule;
  // Rows arrive in id order and insert replaces, so if a pupil had live rows 4 and 9 for the day,
  // row 9 would supply the times.
  for (const Row& l : records) parMatricule.insert(textePEE(l, "matricule"), l);
  QJsonArray data;
  QSet<QString> vus;
  // The four keys are written even for a pupil with no row, as JSON null, so every line of the
  // answer has the same shape.
  const auto temps = [](QJsonObject& o, const Row& rec) {
    for (const char* c : {"heure_arrivee", "heure_sortie", "sortie_prematuree", "motif_sortie"})
      o.insert(QLatin1String(c), rec.contains(QLatin1String(c))
                                     ? QJsonValue::fromVariant(rec.value(QLatin1String(c)))
                                     : QJsonValue());
  };
  for (const Row& e : eleves) {
    QJsonObject o = QJsonObject::fromVariantMap(e);
    vus.insert(textePEE(e, "matricule"));
    temps(o, parMatricule.value(textePEE(e, "matricule")));
    data.append(o);
  }
  // Someone with a row that day who is not among the pupils is listed from the row, which holds
  // its own copy of the name and class. Adding the matricule to vus at once keeps a second row
  // from giving a second line.
  for (const Row& rec : records) {
    const QString m = textePEE(rec, "matricule");
    if (vus.contains(m)) continue;
    vus.insert(m);
    QJsonObject o;
    for (const char* c : {"matricule", "nom_complet", "classe", "section", "optiona"})
      o.insert(QLatin1String(c), textePEE(rec, c));
    temps(o, parMatricule.value(m));
    o.insert(QStringLiteral("ancien"), QStringLiteral("1"));  // the PHP sends it as text
    data.append(o);
  }
  return reponseEssai::succes({{QStringLiteral("data"), data}});
}

// Records one arrival or departure on the pupil's live row of the day, creating that row if there
// is none. "fait" in the answer names the side written, or "complet" when that side already had a
// time and nothing was changed. Any "sens" other than "sortie" counts as an arrival.
ReponseHttp pointerPEE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString matricule = r.valeur(QStringLiteral("matricule"));
  const QString jour = r.valeur(QStringLiteral("date_presence"));
  const QString heure = r.valeur(QStringLiteral("heure"));
  const QString source = r.valeur(QStringLiteral("source"));
  const bool sortie = r.valeur(QStringLiteral("sens")) == QLatin1String("sortie");
  if (matricule.isEmpty() || jour.isEmpty())
    return reponseEssai::refus(QStringLiteral("matricule et date requis"));
  const Rows l =
      b.rawQuery(QStringLiteral("SELECT * FROM enligne_presences_ecole WHERE idm=? AND matricule=? AND "
                                "date_presence=? AND status='0' ORDER BY id DESC LIMIT 1"),
                 {idm, matricule, jour});
  const QString motif = r.valeur(QStringLiteral("motif_sortie"));
  // An empty reason is stored as NULL, not as ''.
  const QVariant motifOuNul = motif.isEmpty() ? QVariant() : QVariant(motif);
  // First mark of the day. A departure may come first: the row then has no arrival time, and a
  // later arrival fills it through the update below. For an arrival the departure fields are left
  // out, so sortie_prematuree keeps the table's default 'non'.
  if (l.isEmpty()) {
    Row v;
    for (const char* c : {"idm", "id_suc", "matricule", "nom_complet", "classe", "section", "optiona",
                          "annee_scolaire", "date_presence", "user"})
      v.insert(QLatin1String(c), r.valeur(QLatin1String(c)));
    v.insert(sortie ? QStringLiteral("heure_sortie") : QStringLiteral("heure_arrivee"), heure);
    v.insert(sortie ? QStringLiteral("source_sortie") : QStringLiteral("source_arrivee"), source);
    if (sortie) {
      v.insert(QStringLiteral("motif_sortie"), motifOuNul);
      v.insert(QStringLiteral("sortie_prematuree"), r.valeur(QStringLiteral("sortie_prematuree")));
    }
    v.insert(QStringLiteral("date_creation"), horloge::maintenant().toString(formatsDate::kMomentStocke));
    // The key is built from the id, which exists only after the insert: id 12 gives PEZS12. The
    // row is then read back so that tenirEnLigne receives it with iu and the column defaults
    // filled in.
    const qint64 id = b.insert(QStringLiteral("ecole_presences"), v);
    // The server's own key for the day's row, which the devices receive it under.
    b.rawUpdate(QStringLiteral("UPDATE ecole_presences SET iu='PEZS' || id WHERE id=?"), {id});
    // The pupil's day is the firm's: held here as a device's first mark of the day takes it.
    const QString non = une_fois_essai::tenirEnLigne(
        b, QStringLiteral("presences_ecole"), idm,
        QJsonObject::fromVariantMap(
            b.rawQuery(QStringLiteral("SELECT * FROM ecole_presences WHERE id=?"), {id}).value(0)),
        r.valeur(QStringLiteral("poste")), r.valeur(QStringLiteral("utilisateur")));
    // A non-empty text from tenirEnLigne is the reason for a refusal, and is passed on as the
    // answer to the mark.
    if (!non.isEmpty()) return reponseEssai::refus(non);
    return reponseEssai::succes(
        {{QStringLiteral("fait"), sortie ? QStringLiteral("sortie") : QStringLiteral("arrivee")}});
  }
  const Row& e = l.first();
  const QVariant id = e.value(QStringLiteral("id"));
  // The first time recorded stays. With 07:40 stored, a second arrival at 08:05 answers "complet"
  // and leaves 07:40, so a repeated request still gets a success.
  if (!sortie) {
    if (!textePEE(e, "heure_arrivee").isEmpty())
      return reponseEssai::succes({{QStringLiteral("fait"), QStringLiteral("complet")}});
    b.rawUpdate(QStringLiteral("UPDATE ecole_presences SET heure_arrivee=?, source_arrivee=? WHERE id=?"),
                {heure, source, id});
    return reponseEssai::succes({{QStringLiteral("fait"), QStringLiteral("arrivee")}});
  }
  // Same rule for the departure, tested separately from the arrival: a row with an arrival but no
  // departure is still open here.
  if (!textePEE(e, "heure_sortie").isEmpty())
    return reponseEssai::succes({{QStringLiteral("fait"), QStringLiteral("complet")}});
  b.rawUpdate(QStringLiteral("UPDATE ecole_presences SET heure_sortie=?, source_sortie=?, motif_sortie=?, "
                             "sortie_prematuree=? WHERE id=?"),
              {heure, source, motifOuNul, r.valeur(QStringLiteral("sortie_prematuree")), id});
  return reponseEssai::succes({{QStringLiteral("fait"), QStringLiteral("sortie")}});
}

ReponseHttp presenceEE(ServeurEssai& s, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  // Answered before avecBase, so it touches no table. The balance is a fixed figure that does not
  // run down between calls: 99 with an SMS, 100 without.
  if (action == QLatin1String("notifier_presence")) {
    // One free app notification to the guardian; the SMS only when asked.
    const bool sms = r.valeur(QStringLiteral("envoyer_sms")) == QLatin1String("1");
    return reponseEssai::succes(
        {{QStringLiteral("notif"), QJsonObject{{QStringLiteral("sms"), sms},
                                               {QStringLiteral("push"), 1},
                                               {QStringLiteral("solde"), sms ? 99 : 100},
                                               {QStringLiteral("message"), QString()}}}});
  }
  return s.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    // The reads take the stand-in's rows and those the devices pushed, under the device's names.
    for (const char* t : {"ecole_apprenants", "ecole_presences"})
      lignes_poussees_essai::enLigne(b, QString::fromLatin1(t));
    if (action == QLatin1String("get_apprenant_by_matricule")) {
      const Rows l = b.rawQuery(
          QStringLiteral("SELECT * FROM enligne_apprenants WHERE idm=? AND code=? AND status=0 LIMIT 1"),
          {idm, r.valeur(QStringLiteral("matricule"))});
      // An unknown matricule is still a success, with data set to false instead of an object.
      return reponseEssai::succes(
          {{QStringLiteral("data"),
            l.isEmpty() ? QJsonValue(false) : QJsonObject::fromVariantMap(l.first())}});
    }
    // This test must stay ahead of the plain get_presences_classe below: both match the same
    // action, and the annee_scolaire field is what selects the roster limited to a school year.
    if (action == QLatin1String("get_presences_classe") && r.aChamp(QStringLiteral("annee_scolaire")))
      return rosterAnneePresenceEssai(b, r);
    if (action == QLatin1String("get_analyse")) return analysePresenceEssai(b, r);
    if (action == QLatin1String("get_presences_classe")) return rosterPEE(b, r);
    // A write is a pushed row of the pupils' days, which every device's next reception carries.
    const auto publiee = [&](const std::function<ReponseHttp()>& ecrire) {
      return lignes_poussees_essai::publieeSiSucces(b, {QStringLiteral("ecole_presences")}, idm, ecrire);
    };
    if (action == QLatin1String("pointer")) return publiee([&] { return pointerPEE(b, r); });
    if (action == QLatin1String("delete_presence_ecole"))
      return publiee([&] {
        // The branch, id_suc, is not part of the condition, so the day's rows go whichever branch
        // wrote them. A later mark then finds no live row and takes the insert path again.
        // Deleting a day that has no row also answers success.
        b.rawUpdate(QStringLiteral("UPDATE ecole_presences SET status='1' WHERE idm=? AND matricule=? AND "
                                   "date_presence=? AND status='0'"),
                    {idm, r.valeur(QStringLiteral("matricule")), r.valeur(QStringLiteral("date_presence"))});
        return reponseEssai::succes();
      });
    return reponseEssai::refus(QStringLiteral("Action inconnue : ") + action);
  });
}
}  // namespace

void enregistrerPresenceEcole(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ecole_presences (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, id_suc "
        "TEXT, "
        "matricule TEXT, nom_complet TEXT, classe TEXT, section TEXT, optiona TEXT, annee_scolaire TEXT, "
        "date_presence TEXT, heure_arrivee TEXT, heure_sortie TEXT, source_arrivee TEXT, source_sortie TEXT, "
        "motif_sortie TEXT, sortie_prematuree TEXT DEFAULT 'non', user TEXT, status TEXT DEFAULT '0', iu "
        "TEXT, "
        "date_creation TEXT)"));
    // A server file of an earlier build: its days take the key by which a write publishes them.
    for (const char* colonne : {"iu", "date_creation"})
      if (b.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('ecole_presences') WHERE name = ?"),
                     {QLatin1String(colonne)})
              .isEmpty())
        b.execute(
            QStringLiteral("ALTER TABLE ecole_presences ADD COLUMN %1 TEXT").arg(QLatin1String(colonne)));
  });
  // The handler is called long after this function has returned, so it keeps a pointer to the
  // server, which must outlive it.
  ServeurEssai* s = &serveur;
  serveur.endpoint(QStringLiteral("/meruva/mob/api_ecole_presence_mobile.php"),
                   [s](const RequeteHttp& r) { return presenceEE(*s, r); });
}
