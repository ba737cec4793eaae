// api_presence_travailleur.php: the service hours of a branch and the card scan, classed on the
// stand-in's own rows and those the devices pushed, the way the device's rule classes them.
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"
#include "secteurs/personnel/horaires_jours.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Every answer of this endpoint goes out through here, refusals included, so a caller tells them
// apart by `status`. `message` is left out when empty rather than sent blank, which is how the
// scan's answer stays without one.
ReponseHttp repondreEPT(QJsonObject o, bool ok, const QString& message = {}) {
  o.insert(QStringLiteral("status"), ok ? QStringLiteral("success") : QStringLiteral("error"));
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

// Turns a clock text into minutes since midnight: "08:15" gives 8 * 60 + 15 = 495, and "08:15:30"
// gives 495 too since the third part is ignored. Blank text or text without a colon gives no
// value, which the callers take as "cannot be compared". The parts are not range-checked, and a
// part that is not a number counts as 0.
std::optional<int> minutesEPT(const QString& t) {
  const QStringList p = t.trimmed().split(u':');
  if (t.trimmed().isEmpty() || p.size() < 2) return std::nullopt;
  return p.at(0).toInt() * 60 + p.at(1).toInt();
}

// The reverse of minutesEPT, padded to two digits: 495 gives "08:15". A negative count becomes
// "00:00". Hours are not wrapped at a day, so 1500 gives "25:00".
QString hmEPT(int m) {
  m = std::max(0, m);
  return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// The French name is the key by which pointerEPT finds the day's hours, so these spellings have to
// match the `jour` saved with them.
QString jourEPT(const QString& date) {
  static const char* const kJours[] = {"Lundi",    "Mardi",  "Mercredi", "Jeudi",
                                       "Vendredi", "Samedi", "Dimanche"};
  // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the j - 1 into the table. A date
  // that does not parse gives 0, which yields an empty name instead of an index of -1.
  const int j = QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).dayOfWeek();
  return j >= 1 ? QString::fromLatin1(kJours[j - 1]) : QString();
}

// Gives the rows of one branch in the order of their ids, without merging two rows of the same
// day. A branch with no hours is still a success, with an empty `data` and a tolerance of 0.
ReponseHttp horairesEPT(ConnexionSqlite& b, const QString& idm, const QString& suc) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT jour, heure_debut, heure_fin, actif, minutes_tolere FROM "
                                           "enligne_horaires_service WHERE idm=? AND id_suc=? ORDER BY id"),
                            {idm, suc});
  QJsonArray data;
  int tolerance = 0;
  for (const Row& l : r) {
    // The tolerance is kept on each day's row but answered once for the branch, so the highest
    // wins: rows holding 10, 15 and 0 answer 15.
    tolerance = std::max(tolerance, l.value(QStringLiteral("minutes_tolere")).toInt());
    data.append(
        QJsonObject{{QStringLiteral("jour"), l.value(QStringLiteral("jour")).toString()},
                    {QStringLiteral("heure_debut"), l.value(QStringLiteral("heure_debut")).toString()},
                    {QStringLiteral("heure_fin"), l.value(QStringLiteral("heure_fin")).toString()},
                    {QStringLiteral("actif"), l.value(QStringLiteral("actif")).toString()}});
  }
  return repondreEPT({{QStringLiteral("data"), data}, {QStringLiteral("minutes_tolere"), tolerance}}, true);
}

// Writes the days one after the other, each as an update or, failing that, an insert. Days absent
// from the list keep their rows as they are, and an empty list succeeds without writing.
ReponseHttp enregistrerHorairesEPT(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm,
                                   const QString& suc) {
  // Text that is not valid JSON gives a null document, which is no array either, so both cases are
  // refused here before a row is touched.
  const QJsonDocument d = QJsonDocument::fromJson(r.valeur(QStringLiteral("horaires")).toUtf8());
  if (!d.isArray()) return repondreEPT({}, false, QStringLiteral("Horaires invalides"));
  // One tolerance for the whole request: it is written on each day sent, which is what lets
  // horairesEPT answer a single figure.
  const int tolerance = r.valeur(QStringLiteral("minutes_tolere")).toInt();
  for (const QJsonValue& v : d.array()) {
    const QJsonObject o = v.toObject();
    const QString jour = o.value(QStringLiteral("jour")).toString();
    // The order matters: these four values fill the first four placeholders of both statements
    // below, and the key columns are appended after them. A column added to one statement has to
    // be added to the other at the same place.
    const QVariantList valeurs{o.value(QStringLiteral("heure_debut")).toString(),
                               o.value(QStringLiteral("heure_fin")).toString(),
                               o.value(QStringLiteral("actif")).toString(), tolerance};
    // The day's row where a device made it, else the one every device would make under the same key.
    if (b.rawUpdate(QStringLiteral("UPDATE essai_horaires_service SET heure_debut=?, heure_fin=?, actif=?, "
                                   "minutes_tolere=?, status='0' WHERE idm=? AND id_suc=? AND jour=?"),
                    valeurs + QVariantList{idm, suc, jour}) == 0)
      b.rawInsert(
          QStringLiteral("INSERT INTO essai_horaires_service (heure_debut, heure_fin, actif, minutes_tolere, "
                         "idm, id_suc, jour, iu) VALUES (?,?,?,?,?,?,?,?)"),
          valeurs + QVariantList{idm, suc, jour, horairesService::iuJour(idm, suc, jour)});
  }
  return repondreEPT({}, true, QStringLiteral("Horaires enregistrés"));
}

// One pointing classed on the stand-in's rows; `source` "qr_app" or "manuel".
ReponseHttp pointerEPT(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm, const QString& suc,
                       const QString& matricule, const QString& nom, const QString& source) {
  // The manual pointing's answer carries a message beside its success, the scan's does not.
  const bool manuel = source == QLatin1String("manuel");
  // Only "depart" is tested further down, so any other type, an empty one included, is handled as
  // an arrival.
  const QString type = r.valeur(QStringLiteral("type"));
  const QString heure = r.valeur(QStringLiteral("heure"));
  const QString date = r.valeur(QStringLiteral("date_presence"));
  const QString jour = jourEPT(date);
  // The comparison (id_suc=?) is 1 for the worker's branch and 0 elsewhere, so the branch's own
  // row sorts first and the newest id decides between equals. If the branch has no row for that
  // day, the hours of another branch of the firm are used.
  const Rows h =
      b.rawQuery(QStringLiteral("SELECT heure_debut, heure_fin, minutes_tolere, actif FROM "
                                "enligne_horaires_service WHERE idm=? AND jour=? ORDER BY (id_suc=?) "
                                "DESC, id DESC LIMIT 1"),
                 {idm, jour, suc});
  // A day marked "non" is treated like a day without hours: no expected times, no tolerance, and a
  // status left at "non_defini". Any other value of `actif`, blank included, counts as a working
  // day.
  const bool avecHoraires =
      !h.isEmpty() && h.first().value(QStringLiteral("actif")).toString() != QLatin1String("non");
  const QString debut = avecHoraires ? h.first().value(QStringLiteral("heure_debut")).toString() : QString();
  const QString fin = avecHoraires ? h.first().value(QStringLiteral("heure_fin")).toString() : QString();
  const int tolerance = avecHoraires ? h.first().value(QStringLiteral("minutes_tolere")).toInt() : 0;
  // The day is looked up by firm, worker and date, without the branch, so someone who arrives at
  // one branch and leaves from another completes the same row. Deleted rows are passed over, which
  // lets a day be pointed again after its deletion.
  const Rows l = b.rawQuery(QStringLiteral("SELECT * FROM enligne_presences_travailleur WHERE idm=? AND "
                                           "iu_travailleur=? AND date_presence=? AND status='0' LIMIT 1"),
                            {idm, matricule, date});
  // An empty id means the day has no row yet and decides between insert and update below. Either
  // pointing may come first: a departure alone creates the row, and a later arrival fills it in.
  const QString id = l.isEmpty() ? QString() : l.first().value(QStringLiteral("id")).toString();
  // These values stand when the expected time or the pointed time cannot be read, so a worker
  // without hours is recorded with a gap of 0 and no judgement.
  QString statut = QStringLiteral("non_defini");
  int ecart = 0;
  // The time that is answered to the caller. A departure keeps the pointed time, while an arrival
  // replaces it with the time less the tolerance.
  QString compte = heure;
  // Set by the two inserts alone, so the once-a-day check at the end is run for a new row and
  // skipped when an existing row is completed.
  std::optional<qint64> nouvelle;
  if (type == QLatin1String("depart")) {
    // A departure is written once. The refusal comes before any write and quotes the time already
    // kept, so a repeated scan does not move it.
    if (!l.isEmpty() && !l.first().value(QStringLiteral("heure_retour")).toString().trimmed().isEmpty())
      return repondreEPT({}, false,
                         QStringLiteral("Départ déjà enregistré à ") +
                             l.first().value(QStringLiteral("heure_retour")).toString() + QLatin1Char('.'));
    // The gap is pointed time minus expected end, with no tolerance applied: leaving at 16:45 for
    // 17:00 gives 1005 - 1020 = -15, "anticipe", and leaving at 17:20 gives 20, "supplementaire".
    if (const auto f = minutesEPT(fin), p = minutesEPT(heure); f && p) {
      ecart = *p - *f;
      statut = ecart < 0    ? QStringLiteral("anticipe")
               : ecart == 0 ? QStringLiteral("a_lheure")
                            : QStringLiteral("supplementaire");
    }
    // The insert does not name the arrival columns, so they take their empty defaults. That
    // emptiness is what the arrival branch tests to accept an arrival afterwards.
    if (id.isEmpty())
      nouvelle = b.rawInsert(
          QStringLiteral("INSERT INTO essai_presences_travailleur (idm, id_suc, iu_travailleur, "
                         "nom_travailleur, date_presence, jour_semaine, heure_retour, statut_depart, "
                         "minutes_ecart_depart, heure_fin_prevue, source) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
          {idm, suc, matricule, nom, date, jour, heure, statut, ecart, fin, source});
    else
      b.rawUpdate(QStringLiteral("UPDATE essai_presences_travailleur SET heure_retour=?, statut_depart=?, "
                                 "minutes_ecart_depart=?, heure_fin_prevue=? WHERE id=?"),
                  {heure, statut, ecart, fin, id});
  } else {
    // Same rule as for the departure, but the time quoted is the counted one, since
    // `heure_arrivee` holds the time after the tolerance was taken off.
    if (!l.isEmpty() && !l.first().value(QStringLiteral("heure_arrivee")).toString().trimmed().isEmpty())
      return repondreEPT({}, false,
                         QStringLiteral("Arrivée déjà enregistrée à ") +
                             l.first().value(QStringLiteral("heure_arrivee")).toString() + QLatin1Char('.'));
    const auto p = minutesEPT(heure);
    // The tolerance is taken off the arrival itself instead of being added to the expected start.
    // With 15 minutes, 08:10 counts as 490 - 15 = 475, "07:55". An arrival at 00:05 stops at
    // "00:00" and does not go back into the previous day.
    const int c = std::max(0, p.value_or(0) - tolerance);
    compte = hmEPT(c);
    // The status follows from the counted time. For a start at 08:00 with 15 minutes allowed,
    // 08:20 counts as 08:05 and is 5 minutes late, 08:15 is on time, and 08:10 gives -5, "avance".
    if (const auto d = minutesEPT(debut); d && p) {
      ecart = c - *d;
      statut = ecart > 0    ? QStringLiteral("retard")
               : ecart == 0 ? QStringLiteral("a_lheure")
                            : QStringLiteral("avance");
    }
    // Both times are stored: `heure_arrivee` takes the counted one and `heure_arrivee_reelle` the
    // one pointed. The expected start and the tolerance are copied onto the row, so a later change
    // of the hours leaves this day's classing explainable.
    if (id.isEmpty())
      nouvelle = b.rawInsert(
          QStringLiteral("INSERT INTO essai_presences_travailleur (idm, id_suc, iu_travailleur, "
                         "nom_travailleur, date_presence, jour_semaine, heure_arrivee, heure_arrivee_reelle, "
                         "statut_arrivee, minutes_ecart_arrivee, heure_debut_prevue, minutes_tolere, source) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          {idm, suc, matricule, nom, date, jour, compte, heure, statut, ecart, debut, tolerance, source});
    else
      b.rawUpdate(
          QStringLiteral("UPDATE essai_presences_travailleur SET heure_arrivee=?, heure_arrivee_reelle=?, "
                         "statut_arrivee=?, minutes_ecart_arrivee=?, heure_debut_prevue=?, minutes_tolere=? "
                         "WHERE id=?"),
          {compte, heure, statut, ecart, debut, tolerance, id});
  }
  // The server's own identity for the rows it creates.
  b.rawUpdate(QStringLiteral("UPDATE essai_presences_travailleur SET iu='PTZS' || id WHERE iu=''"));
  // The worker's day is the firm's: held here as a device's first pointing of the day takes it.
  if (nouvelle) {
    // Read back after the identity was assigned, so the row handed on carries its `iu` and the
    // table's defaults, not just the values bound by the insert.
    const Rows ecrite =
        b.rawQuery(QStringLiteral("SELECT * FROM essai_presences_travailleur WHERE id=?"), {*nouvelle});
    // A text in return is a refusal and becomes the error message of the answer; an empty one lets
    // the pointing stand. The post and the user come from the request and go along with the row.
    const QString non = une_fois_essai::tenirEnLigne(
        b, QStringLiteral("presences_travailleur"), idm, QJsonObject::fromVariantMap(ecrite.value(0)),
        r.valeur(QStringLiteral("poste")), r.valeur(QStringLiteral("utilisateur")));
    if (!non.isEmpty()) return repondreEPT({}, false, non);
  }
  // `heure` is the counted time, so an arrival at 08:20 with 15 minutes allowed is answered as
  // 08:05. `ecart` is signed, in minutes.
  return repondreEPT(
      {{QStringLiteral("nom"), nom},
       {QStringLiteral("heure"), compte},
       {QStringLiteral("ecart"), ecart},
       {QStringLiteral("statut"), statut}},
      true, manuel ? QStringLiteral("Pointage enregistré à ") + compte + QLatin1Char('.') : QString());
}

// The card gives just an identifier, so the worker must be found among the firm's undeleted ones,
// and the name is taken from that row. The manual pointing instead takes both identifier and name
// from the request. The branch is not part of the search, so a card also works at another branch
// of its firm.
ReponseHttp scanEPT(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm, const QString& suc) {
  const QString matricule = r.valeur(QStringLiteral("matricule")).trimmed();
  const Rows t = b.rawQuery(
      QStringLiteral("SELECT nom FROM enligne_travailleurs WHERE iu=? AND idm=? AND status='0' LIMIT 1"),
      {matricule, idm});
  if (t.isEmpty())
    return repondreEPT({}, false, QStringLiteral("Travailleur introuvable pour ce matricule."));
  return pointerEPT(b, r, idm, suc, matricule, t.first().value(QStringLiteral("nom")).toString(),
                    QStringLiteral("qr_app"));
}

// Column names become the JSON keys. With the SELECT * queries, a column added to a table
// therefore shows up in the answers without a change here.
QJsonArray lignesEPT(const Rows& rows) {
  QJsonArray a;
  for (const Row& l : rows) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// Returns the condition and appends its value in one go. The placeholders are positional, so call
// it after the firm is in `args` and before the dates are added. An empty branch adds neither, and
// the query then covers the whole firm.
QString filtreSucEPT(const QString& suc, QVariantList& args) {
  if (suc.isEmpty()) return {};
  args << suc;
  return QStringLiteral(" AND id_suc=?");
}

// A key that is absent or whose value is not a JSON string gives an empty text, so numbers and
// flags have to arrive quoted.
QString champEPT(const QJsonObject& o, const char* cle) {
  return o.value(QString::fromLatin1(cle)).toString();
}

// Declared ahead because actionEPT calls it, from a lambda and directly, before its definition.
ReponseHttp servirEPT(ConnexionSqlite& b, const RequeteHttp& r, const QString& action, const QString& idm,
                      const QString& suc);

// The register's reads, its manual pointing and deletion, and the manual exchange.
std::optional<ReponseHttp> registreEPT(ConnexionSqlite& b, const RequeteHttp& r, const QString& action,
                                       const QString& idm, const QString& suc) {
  // Deleted workers are left out, and `iu` is the value that a scan expects as `matricule`.
  if (action == QLatin1String("get_travailleurs")) {
    QVariantList args{idm};
    const QString f = filtreSucEPT(suc, args);
    const Rows t =
        b.rawQuery(QStringLiteral("SELECT iu, nom, telephone, fonction, id_suc FROM enligne_travailleurs "
                                  "WHERE idm=? AND status='0'") +
                       f + QStringLiteral(" ORDER BY nom"),
                   args);
    return repondreEPT({{QStringLiteral("data"), lignesEPT(t)}}, true);
  }
  // The two reads differ in one condition. The register shows living rows, while the exchange also
  // returns those with another `status`, so whoever imports them can learn of a deletion.
  if (action == QLatin1String("get_presences_travailleur") || action == QLatin1String("sync_import")) {
    QVariantList args{idm};
    const QString f = filtreSucEPT(suc, args);
    // BETWEEN includes both ends and compares text, which follows the calendar as long as the
    // dates are written yyyy-MM-dd. Both bounds have to be sent.
    args << r.valeur(QStringLiteral("date_debut")) << r.valeur(QStringLiteral("date_fin"));
    const bool vivantes = action == QLatin1String("get_presences_travailleur");
    const Rows l =
        b.rawQuery(QStringLiteral("SELECT * FROM enligne_presences_travailleur WHERE idm=?") + f +
                       (vivantes ? QStringLiteral(" AND status='0'") : QString()) +
                       QStringLiteral(" AND date_presence BETWEEN ? AND ? ORDER BY date_presence DESC, "
                                      "heure_arrivee DESC"),
                   args);
    return repondreEPT({{QStringLiteral("data"), lignesEPT(l)}}, true);
  }
  if (action == QLatin1String("add_presence_manuelle"))
    return pointerEPT(b, r, idm, suc, r.valeur(QStringLiteral("iu_travailleur")),
                      r.valeur(QStringLiteral("nom_travailleur")), QStringLiteral("manuel"));
  // Deletion marks the row and keeps it, so it can still travel to the devices. Deleting the same
  // row twice succeeds both times, as the condition does not look at the status.
  if (action == QLatin1String("delete_presence")) {
    const int n =
        b.rawUpdate(QStringLiteral("UPDATE essai_presences_travailleur SET status='1' WHERE iu=? AND idm=?"),
                    {r.valeur(QStringLiteral("iu")), idm});
    return n ? repondreEPT({}, true, QStringLiteral("Présence supprimée"))
             : repondreEPT({}, false, QStringLiteral("Présence introuvable"));
  }
  // Takes whole rows from the caller and replaces those kept under the same `iu`. The firm is the
  // request's, whatever a row says, while the branch is the row's own.
  if (action == QLatin1String("sync_export")) {
    const QJsonDocument d = QJsonDocument::fromJson(r.valeur(QStringLiteral("rows")).toUtf8());
    if (!d.isArray()) return repondreEPT({}, false, QStringLiteral("Lignes invalides"));
    int total = 0;
    for (const QJsonValue& v : d.array()) {
      const QJsonObject o = v.toObject();
      const QString iu = champEPT(o, "iu");
      // A row without an identity could not be matched on a second sending, so it is skipped and
      // not counted: three rows of which one has no `iu` answer a total of 2.
      if (iu.isEmpty()) continue;
      // Deleting first keeps one row per identity when the same list is sent again. The new row
      // gets a new id, and columns not listed in the insert fall back to what the table gives
      // them.
      b.rawUpdate(QStringLiteral("DELETE FROM essai_presences_travailleur WHERE iu=? AND idm=?"), {iu, idm});
      b.rawInsert(
          QStringLiteral("INSERT INTO essai_presences_travailleur (idm, id_suc, iu_travailleur, "
                         "nom_travailleur, date_presence, heure_arrivee, heure_retour, statut_arrivee, "
                         "statut_depart, status, iu, source) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
          {idm, champEPT(o, "id_suc"), champEPT(o, "iu_travailleur"), champEPT(o, "nom_travailleur"),
           champEPT(o, "date_presence"), champEPT(o, "heure_arrivee"), champEPT(o, "heure_retour"),
           champEPT(o, "statut_arrivee"), champEPT(o, "statut_depart"), champEPT(o, "status"), iu,
           champEPT(o, "source")});
      ++total;
    }
    return repondreEPT({{QStringLiteral("total"), total}}, true);
  }
  // No value means that the action is not one of this group, and servirEPT goes on to the next. A
  // failed action returns a real answer instead, so it is not tried elsewhere.
  return std::nullopt;
}

// The exits of the day, kept by the stand-in under its own identifiers.
std::optional<ReponseHttp> sortiesEPT(ConnexionSqlite& b, const RequeteHttp& r, const QString& action,
                                      const QString& idm, const QString& suc) {
  // The reasons used before, once each, for the whole firm. Neither the branch nor the status is
  // looked at, so the reason of a deleted exit is still offered.
  if (action == QLatin1String("get_motifs")) {
    QJsonArray a;
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT DISTINCT motif FROM enligne_sorties_travailleur WHERE idm=? "
                                   "AND motif<>'' ORDER BY motif"),
                    {idm}))
      a.append(l.value(QStringLiteral("motif")).toString());
    return repondreEPT({{QStringLiteral("data"), a}}, true);
  }
  // Same pattern as the register's read: firm, optional branch, then the two inclusive dates, in
  // the order of the placeholders.
  if (action == QLatin1String("get_sorties_travailleur")) {
    QVariantList args{idm};
    const QString f = filtreSucEPT(suc, args);
    args << r.valeur(QStringLiteral("date_debut")) << r.valeur(QStringLiteral("date_fin"));
    return repondreEPT(
        {{QStringLiteral("data"),
          lignesEPT(b.rawQuery(QStringLiteral("SELECT * FROM enligne_sorties_travailleur WHERE idm=? AND "
                                              "status='0'") +
                                   f +
                                   QStringLiteral(" AND date_sortie BETWEEN ? AND ? ORDER BY "
                                                  "date_sortie DESC, heure_sortie DESC"),
                               args))}},
        true);
  }
  if (action == QLatin1String("add_sortie_manuelle")) {
    // Trimmed before the test, so a reason made of spaces is refused as well.
    const QString motif = r.valeur(QStringLiteral("motif")).trimmed();
    if (motif.isEmpty()) return repondreEPT({}, false, QStringLiteral("Motif obligatoire"));
    const QString retour = r.valeur(QStringLiteral("heure_retour"));
    // An exit entered with its return time is "complet" at once; without one it is "sortie" until
    // cloturer_sortie closes it.
    b.rawInsert(
        QStringLiteral("INSERT INTO essai_sorties_travailleur (idm, id_suc, iu_travailleur, nom_travailleur, "
                       "telephone, date_sortie, motif, heure_sortie, heure_retour, statut) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?)"),
        {idm, suc, r.valeur(QStringLiteral("iu_travailleur")), r.valeur(QStringLiteral("nom_travailleur")),
         r.valeur(QStringLiteral("telephone")), r.valeur(QStringLiteral("date_sortie")), motif,
         r.valeur(QStringLiteral("heure_sortie")), retour,
         retour.isEmpty() ? QStringLiteral("sortie") : QStringLiteral("complet")});
    // The identity is built from the row's own id, which exists only after the insert: id 12
    // becomes "STZS12". Closing and deleting search by `iu`, so a row left without one could not
    // be reached.
    b.rawUpdate(QStringLiteral("UPDATE essai_sorties_travailleur SET iu='STZS' || id WHERE iu=''"));
    return repondreEPT({}, true, QStringLiteral("Sortie enregistrée"));
  }
  // Closing requires a living exit, deleting does not. Closing an exit that already has a return
  // time replaces that time.
  if (action == QLatin1String("cloturer_sortie") || action == QLatin1String("delete_sortie")) {
    const bool fin = action == QLatin1String("cloturer_sortie");
    const int n =
        fin ? b.rawUpdate(
                  QStringLiteral("UPDATE essai_sorties_travailleur SET heure_retour=?, statut='complet' "
                                 "WHERE iu=? AND idm=? AND status='0'"),
                  {r.valeur(QStringLiteral("heure_retour")), r.valeur(QStringLiteral("iu")), idm})
            : b.rawUpdate(
                  QStringLiteral("UPDATE essai_sorties_travailleur SET status='1' WHERE iu=? AND idm=?"),
                  {r.valeur(QStringLiteral("iu")), idm});
    // No row touched means an unknown identity, another firm's exit or, for a closing, a deleted
    // one; the three give the same answer.
    return n ? repondreEPT({}, true) : repondreEPT({}, false, QStringLiteral("Sortie introuvable"));
  }
  return std::nullopt;
}

// Entry point of every request: it prepares the enligne_ names that the reads below select from,
// then either wraps the action for publication or runs it directly. The preparation has to come
// first, since even a pointing starts by reading the hours and the day's row.
ReponseHttp actionEPT(ConnexionSqlite& b, const RequeteHttp& r) {
  // The reads take the stand-in's rows and those the devices pushed, under the device's names.
  for (const char* t : {"essai_travailleurs", "essai_horaires_service", "essai_presences_travailleur",
                        "essai_sorties_travailleur"})
    lignes_poussees_essai::enLigne(b, QString::fromLatin1(t));
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  // A write is a pushed row, which every device's next reception carries.
  static const QStringList ecritures{
      QStringLiteral("save_horaires"),         QStringLiteral("scan_checkin_presence"),
      QStringLiteral("add_presence_manuelle"), QStringLiteral("delete_presence"),
      QStringLiteral("sync_export"),           QStringLiteral("add_sortie_manuelle"),
      QStringLiteral("cloturer_sortie"),       QStringLiteral("delete_sortie")};
  // A new action that writes must be added to this list, or it would run without being published
  // and without the check on the firm.
  if (ecritures.contains(action)) {
    // A row of no firm would reach no device.
    if (idm.isEmpty()) return repondreEPT({}, false, QStringLiteral("Identifiant de l'entreprise manquant"));
    // The tables named are the three that the actions here write; workers are only read. The
    // action itself runs inside the lambda, so the helper has its answer in hand when it decides
    // on publishing.
    return lignes_poussees_essai::publieeSiSucces(
        b,
        {QStringLiteral("essai_horaires_service"), QStringLiteral("essai_presences_travailleur"),
         QStringLiteral("essai_sorties_travailleur")},
        idm, [&] { return servirEPT(b, r, action, idm, suc); });
  }
  // Reads and unknown actions end here, without the test for an empty firm.
  return servirEPT(b, r, action, idm, suc);
}

// The first match answers. The two groups return no value for a name they do not know, so the
// final refusal is reached after both have declined.
ReponseHttp servirEPT(ConnexionSqlite& b, const RequeteHttp& r, const QString& action, const QString& idm,
                      const QString& suc) {
  if (action == QLatin1String("get_horaires")) return horairesEPT(b, idm, suc);
  if (action == QLatin1String("save_horaires")) return enregistrerHorairesEPT(b, r, idm, suc);
  if (action == QLatin1String("scan_checkin_presence")) return scanEPT(b, r, idm, suc);
  if (auto rep = registreEPT(b, r, action, idm, suc)) return *rep;
  if (auto rep = sortiesEPT(b, r, action, idm, suc)) return *rep;
  return repondreEPT({}, false, QStringLiteral("Action inconnue"));
}
}  // namespace

// Creates the tables before the endpoint is registered, so the first request finds them. Each
// statement can be run again on an existing file without losing its rows.
void enregistrerPresenceTravailleur(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS essai_horaires_service (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, idm TEXT, id_suc TEXT, jour TEXT, heure_debut TEXT, heure_fin TEXT, "
                       "actif TEXT DEFAULT 'oui', minutes_tolere INTEGER DEFAULT 0, status TEXT DEFAULT "
                       "'0', iu TEXT DEFAULT '')"));
    // A server file of an earlier build: its hours take the key by which a write publishes them.
    for (const char* colonne : {"status TEXT DEFAULT '0'", "iu TEXT DEFAULT ''"})
      if (b.rawQuery(
               QStringLiteral("SELECT 1 FROM pragma_table_info('essai_horaires_service') WHERE name = ?"),
               {QString::fromLatin1(colonne).section(QLatin1Char(' '), 0, 0)})
              .isEmpty())
        b.execute(QStringLiteral("ALTER TABLE essai_horaires_service ADD COLUMN ") + QLatin1String(colonne));
    // The empty defaults are relied on: pointerEPT reads a blank arrival or departure as "not yet
    // pointed", and a blank `iu` marks the rows still waiting for an identity.
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS essai_presences_travailleur (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, idm TEXT, id_suc TEXT, iu_travailleur TEXT, nom_travailleur TEXT, "
                       "telephone TEXT DEFAULT '', date_presence TEXT, jour_semaine TEXT, heure_arrivee TEXT "
                       "DEFAULT '', heure_arrivee_reelle TEXT DEFAULT '', heure_retour TEXT DEFAULT '', "
                       "heure_debut_prevue TEXT DEFAULT '', heure_fin_prevue TEXT DEFAULT '', minutes_tolere "
                       "INTEGER DEFAULT 0, statut_arrivee TEXT DEFAULT '', minutes_ecart_arrivee INTEGER "
                       "DEFAULT 0, statut_depart TEXT DEFAULT '', minutes_ecart_depart INTEGER DEFAULT 0, "
                       "source TEXT DEFAULT 'qr_app', status TEXT DEFAULT '0', iu TEXT DEFAULT '', "
                       "verifie_par TEXT DEFAULT 'serveur')"));
    // `status` tells living from deleted rows, while `statut` tells an open exit from a completed
    // one. An insert leaves `status` and `iu` to their defaults.
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS essai_sorties_travailleur (id INTEGER PRIMARY KEY "
        "AUTOINCREMENT, idm TEXT, id_suc TEXT, iu_travailleur TEXT, nom_travailleur TEXT, "
        "telephone TEXT, date_sortie TEXT, motif TEXT, heure_sortie TEXT, heure_retour TEXT "
        "DEFAULT '', statut TEXT DEFAULT 'sortie', status TEXT DEFAULT '0', iu TEXT DEFAULT '')"));
  });
  // The whole action runs inside one avecBase call, so the helpers receive the connection and do
  // not ask for it again.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_presence_travailleur.php"),
                   [&serveur](const RequeteHttp& r) {
                     return serveur.avecBase([&](ConnexionSqlite& b) { return actionEPT(b, r); });
                   });
}
