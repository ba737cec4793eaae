/*
 * Answers two class reports from the attendance rows: the roster of one day within a school year,
 * and totals per pupil over a period. Both fetch their rows with recordsEPR, index or sum them by
 * matricule, then walk the list from listeEPR and attach the figures to each person. The same rows
 * go to listeEPR, so former pupils appear when they have a row in the range asked for. Nothing
 * here writes to the database.
 */
#include "serveur_essai/endpoint_presence_rapports.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"

namespace {
QString texteEPR(const Row& r, const char* c) { return r.value(QString::fromLatin1(c)).toString(); }

// Minutes since midnight, or -1 when the text is not a time: "07:45" and "07:45:30" both give 465,
// while "" and "7h45" give -1. Callers must test for the negative value before doing arithmetic.
int minutesEPR(const QString& t) {
  const QStringList p = t.trimmed().split(QLatin1Char(':'));
  bool a = false, b = false;
  const int h = p.value(0).toInt(&a), m = p.value(1).toInt(&b);
  return p.size() >= 2 && a && b ? h * 60 + m : -1;
}

ReponseHttp succesEPR(const QJsonArray& data) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
}

// The class's pupils by name, then the former pupils with rows among `records`.
QList<QJsonObject> listeEPR(ConnexionSqlite& b, const QString& idm, const QString& classe,
                            const Rows& records) {
  QList<QJsonObject> liste;
  QSet<QString> vus;
  for (const Row& e : b.rawQuery(
           QStringLiteral(
               "SELECT code AS matricule, TRIM(COALESCE(nom,'')||' '||COALESCE(postnom,'')||' '||"
               "COALESCE(prenom,'')) AS nom_complet FROM enligne_apprenants WHERE idm=? AND classe=? AND "
               "status=0 ORDER BY nom COLLATE NOCASE"),
           {idm, classe})) {
    vus.insert(texteEPR(e, "matricule"));
    QJsonObject o = QJsonObject::fromVariantMap(e);
    o.insert(QStringLiteral("ancien"), 0);
    liste << o;
  }
  // The name comes from the person's first row, since they are no longer in the pupil list. Rows
  // without a matricule are skipped. "ancien" is the text "1" here but the number 0 above.
  for (const Row& rec : records) {
    const QString m = texteEPR(rec, "matricule");
    if (m.isEmpty() || vus.contains(m)) continue;
    vus.insert(m);
    liste << QJsonObject{{QStringLiteral("matricule"), m},
                         {QStringLiteral("nom_complet"), texteEPR(rec, "nom_complet")},
                         {QStringLiteral("ancien"), QStringLiteral("1")}};
  }
  return liste;
}

// Both bounds are inclusive and compared as text, which follows the calendar only for dates
// written year first, such as 2024-09-05. Rows with no school year match whichever year is asked
// for.
Rows recordsEPR(ConnexionSqlite& b, const RequeteHttp& r, const QString& de, const QString& a) {
  return b.rawQuery(
      QStringLiteral(
          "SELECT * FROM enligne_presences_ecole WHERE idm=? AND classe=? AND status='0' AND "
          "date_presence>=? "
          "AND date_presence<=? AND (annee_scolaire=? OR annee_scolaire IS NULL OR annee_scolaire='') "
          "ORDER BY id"),
      {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("classe")), de, a,
       r.valeur(QStringLiteral("annee_scolaire"))});
}
}  // namespace

ReponseHttp rosterAnneePresenceEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString jour = r.valeur(QStringLiteral("date_presence"));
  // The same day as both bounds narrows the range to that date.
  const Rows records = recordsEPR(b, r, jour, jour);
  QHash<QString, Row> parCode;
  for (const Row& rec : records) parCode.insert(texteEPR(rec, "matricule"), rec);
  QJsonArray data;
  for (QJsonObject o :
       listeEPR(b, r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("classe")), records)) {
    // A pupil without a row gets an empty Row here, so the four fields come out as JSON null.
    const Row rec = parCode.value(o.value(QStringLiteral("matricule")).toString());
    for (const char* c : {"heure_arrivee", "heure_sortie", "sortie_prematuree", "motif_sortie"})
      o.insert(QLatin1String(c), QJsonValue::fromVariant(rec.value(QLatin1String(c))));
    data.append(o);
  }
  return succesEPR(data);
}

ReponseHttp analysePresenceEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const Rows records =
      recordsEPR(b, r, r.valeur(QStringLiteral("date_debut")), r.valeur(QStringLiteral("date_fin")));
  const int s = minutesEPR(r.valeur(QStringLiteral("heure_debut"))),
            e = minutesEPR(r.valeur(QStringLiteral("heure_fin")));
  struct Cumul {
    QSet<QString> jours;
    int arrivee = 0, sortie = 0;
  };
  QHash<QString, Cumul> cumuls;
  for (const Row& rec : records) {
    Cumul& c = cumuls[texteEPR(rec, "matricule")];
    const int a = minutesEPR(texteEPR(rec, "heure_arrivee")), d = minutesEPR(texteEPR(rec, "heure_sortie"));
    // With a start of 07:30 (450), arriving at 07:45 adds 15 and arriving at 07:20 adds -10, so
    // early minutes offset late ones: 5 in total. An unreadable start counts as midnight. The day
    // counts as present only with a readable arrival, and once per date because jours is a set.
    if (a >= 0) {
      c.jours.insert(texteEPR(rec, "date_presence"));
      c.arrivee += a - std::max(s, 0);
    }
    if (d >= 0) c.sortie += d - std::max(e, 0);
  }
  QJsonArray data;
  for (QJsonObject o :
       listeEPR(b, r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("classe")), records)) {
    // Pupils with no row get a default Cumul, hence "0" days and 0 minutes. The day count is sent
    // as text, the minutes as numbers.
    const Cumul c = cumuls.value(o.value(QStringLiteral("matricule")).toString());
    o.insert(QStringLiteral("jours_present"), QString::number(c.jours.size()));
    o.insert(QStringLiteral("retard_arrivee_min"), c.arrivee);
    o.insert(QStringLiteral("retard_sortie_min"), c.sortie);
    data.append(o);
  }
  return succesEPR(data);
}
