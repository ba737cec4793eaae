/*
 * Gathers the trips of a period with their receipts and expenses per currency, from the transport
 * endpoint or from the device's tables. charger picks the source; both paths end in
 * CourseJournal::depuisLocal, so the same defaults apply to either. Locally, one statement reads
 * the trips and two grouped ones read the sums, joined in memory by trip number. The remaining
 * functions are pure helpers for period bounds, date text, totals and report text. Amounts in
 * different currencies are kept apart throughout.
 */
#include "secteurs/transport/journal_courses_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "secteurs/transport/transport_api.h"

namespace journalCoursesService {
namespace {

// Reads the server's currency-to-amount object. Anything other than an object gives an empty map,
// while an unreadable amount becomes 0 with its currency kept, so devises() still lists it.
QMap<QString, double> montants(const QJsonValue& v) {
  QMap<QString, double> m;
  if (!v.isObject()) return m;
  const QJsonObject o = v.toObject();
  for (auto it = o.begin(); it != o.end(); ++it)
    m.insert(it.key(), lecteurNombre::valeur(it.value()).value_or(0));
  return m;
}

// numero_course -> currency -> total, from a statement giving `numero`, `devise` and `total`.
QHash<QString, QMap<QString, double>> parCourse(const Rows& lignes) {
  // insert replaces instead of adding, so the statement must group by both number and currency: a
  // pair met twice would keep only its last total.
  QHash<QString, QMap<QString, double>> r;
  for (const Row& l : lignes)
    r[enTexte::valeur(l.value(QStringLiteral("numero")))].insert(
        enTexte::valeur(l.value(QStringLiteral("devise"))), lecteurNombre::champ(l, "total"));
  return r;
}
}  // namespace
}  // namespace journalCoursesService

CourseJournal CourseJournal::depuisLocal(const Row& l, QMap<QString, double> recettes,
                                         QMap<QString, double> depenses) {
  CourseJournal c;
  c.numero = enTexte::valeur(l.value(QStringLiteral("numero_course")));
  c.destination = enTexte::valeur(l.value(QStringLiteral("destination")));
  c.chauffeur = enTexte::valeur(l.value(QStringLiteral("chauffeur")));
  c.bus = enTexte::valeur(l.value(QStringLiteral("bus")));
  c.devise = enTexte::valeur(l.value(QStringLiteral("devise")));
  c.kmDepart = lecteurNombre::champ(l, "km_depart");
  c.kmRetour = lecteurNombre::champ(l, "km_retour");
  c.dateDepart = enTexte::valeur(l.value(QStringLiteral("date_depart")));
  c.dateRetour = enTexte::valeur(l.value(QStringLiteral("date_retour")));
  const QVariant statut = l.value(QStringLiteral("statut"));
  // A null or absent status counts as a trip under way. Other text is kept as it is, and only
  // "cloturee" makes cloturee() true.
  c.statut = statut.isNull() || !statut.isValid() ? QStringLiteral("en_cours") : statut.toString();
  c.recettes = std::move(recettes);
  c.depenses = std::move(depenses);
  return c;
}

CourseJournal CourseJournal::depuisServeur(const QJsonObject& o) {
  // The answer is rebuilt as a row under the local column names so that depuisLocal can read it.
  // Null and missing fields are left out, which lets its default for the status apply.
  Row l;
  for (const char* cle : {"numero_course", "destination", "chauffeur", "bus", "devise", "km_depart",
                          "km_retour", "date_depart", "date_retour", "statut"}) {
    const QJsonValue v = o.value(QLatin1String(cle));
    if (!v.isUndefined() && !v.isNull()) l.insert(QString::fromLatin1(cle), v.toVariant());
  }
  return depuisLocal(l, journalCoursesService::montants(o.value(QStringLiteral("recettes"))),
                     journalCoursesService::montants(o.value(QStringLiteral("depenses"))));
}

double CourseJournal::distance() const {
  // From 1200 to 1350 gives 150; a return of 0 or of 1100 gives 0 instead of a negative distance.
  return kmRetour > 0 && kmRetour >= kmDepart ? kmRetour - kmDepart : 0;
}

QStringList CourseJournal::devises() const {
  // Keys are unique within each map, so the check only has to stop repeats between the two:
  // receipts in USD with expenses in CDF and USD give CDF, USD.
  QStringList d = recettes.keys();
  for (const QString& k : depenses.keys())
    if (!d.contains(k)) d << k;
  std::sort(d.begin(), d.end());
  return d;
}

std::pair<QDate, QDate> JournalCoursesService::periode(const QString& cle, const QDate& aujourdhui) {
  if (cle == QLatin1String("semaine")) {
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 2 days and a
    // Sunday 6, so Sunday closes its week instead of opening the next.
    const QDate lundi = aujourdhui.addDays(-(aujourdhui.dayOfWeek() - 1));
    return {lundi, lundi.addDays(6)};
  }
  if (cle == QLatin1String("mois")) {
    const QDate premier(aujourdhui.year(), aujourdhui.month(), 1);
    // Going to the next month's first day and back one day finds the last day whatever the month's
    // length: 1 February 2024 gives 1 March, then 29 February.
    return {premier, premier.addMonths(1).addDays(-1)};
  }
  return {aujourdhui, aujourdhui};
}

QString JournalCoursesService::_fmtDt(const QString& texte) {
  if (texte.isEmpty()) return QStringLiteral("—");
  QString iso = texte;
  // Turns a date and time parted by a blank into the ISO form: "2024-05-03 14:20:00" becomes
  // "2024-05-03T14:20:00". The argument itself stays untouched, to be returned if nothing can read
  // it.
  const int blanc = iso.indexOf(QLatin1Char(' '));
  if (blanc >= 0) iso[blanc] = QLatin1Char('T');
  QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!dt.isValid()) dt = QDateTime::fromString(iso, Qt::ISODate);
  // Text without a blank may be a date alone, which is taken as midnight.
  if (!dt.isValid() && blanc < 0) {
    const QDate d = QDate::fromString(texte, Qt::ISODate);
    if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
  }
  return dt.isValid() ? dt.toString(formatsDate::kJourMoisHeure) : texte;
}

QMap<QString, TotauxJournal> JournalCoursesService::_totaux(const QList<CourseJournal>& courses) {
  QMap<QString, TotauxJournal> t;
  for (const CourseJournal& c : courses) {
    // operator[] creates a currency at zero when first met, so one that has only expenses still
    // gets an entry with receipts of 0.
    for (auto it = c.recettes.begin(); it != c.recettes.end(); ++it) t[it.key()].recettes += it.value();
    for (auto it = c.depenses.begin(); it != c.depenses.end(); ++it) t[it.key()].depenses += it.value();
  }
  return t;
}

QString JournalCoursesService::texteRapport(const QString& texte) {
  // Characters are dropped, not replaced, so a typographic apostrophe vanishes and its neighbours
  // join. The expression is built once and shared by later calls.
  static const QRegularExpression horsPlages(QStringLiteral("[^\\x{0000}-\\x{007F}\\x{00C0}-\\x{017F}]"));
  QString t = texte;
  return t.remove(horsPlages);
}

QList<CourseJournal> JournalCoursesService::lireLocal(Executor& db, const QString& prefixe,
                                                      const QString& idm, const QString& idSuc,
                                                      const QDate& debut, const QDate& fin) {
  // A table name cannot be a bound value, so the prefix is joined into the SQL text and must be
  // letters and underscores only. An empty prefix passes; charger relies on it.
  static const QRegularExpression nomSur(QStringLiteral("^[A-Za-z_]*$"));
  if (!nomSur.match(prefixe).hasMatch()) throw ErreurMeruva(QStringLiteral("Préfixe de table invalide"));
  const QString courses = prefixe + QStringLiteral("courses_transport");
  const QString filtre =
      QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = '0' AND date_operation BETWEEN ? AND ?");
  // These four values follow the order of the filter's placeholders. The filter and its values are
  // reused for the sub-select of numbers, so the sums cover the same trips as the list. BETWEEN
  // includes both end days.
  const QVariantList args{idm, idSuc, debut.toString(formatsDate::kJourStocke),
                          fin.toString(formatsDate::kJourStocke)};
  const Rows lignes = db.rawQuery(QStringLiteral("SELECT * FROM ") + courses + filtre +
                                      QStringLiteral(" ORDER BY date_depart DESC, id DESC"),
                                  args);
  // The period's trip numbers once, for both sums.
  const QString numeros = QStringLiteral("(SELECT numero_course FROM ") + courses + filtre +
                          QStringLiteral(" AND numero_course IS NOT NULL AND numero_course <> '')");
  // Placeholders are positional: each sum binds the branch for its own table, then the filter's
  // four values. The receipts statement puts four more in front for the two halves of etats, ten
  // in all.
  const QVariantList argsSommes = QVariantList{idm, idSuc} + args;
  // A branch holds few sale statuses: found by index seeks, they let each trip's lines be reached
  // through (idm, id_suc, status, tableid) rather than by reading every line of the branch.
  const QString ventes = prefixe + QStringLiteral("ventes");
  // Each step finds the smallest status above the previous one, and MIN over no rows gives NULL,
  // which ends the recursion. Statuses 0, 1 and 3 yield 0, 1, 3, NULL; the main query then skips
  // the NULL and the excluded statuses, leaving 0.
  const QString etats =
      QStringLiteral("WITH RECURSIVE etats(v) AS (SELECT (SELECT MIN(status) FROM ") + ventes +
      QStringLiteral(" WHERE idm = ? AND id_suc = ?) UNION ALL SELECT (SELECT MIN(status) FROM ") + ventes +
      QStringLiteral(
          " WHERE idm = ? AND id_suc = ? AND status > etats.v) FROM etats WHERE etats.v "
          "IS NOT NULL) ");
  // A line counts its price less discount plus tax, with nulls as 0: 100 - 10 + 16 gives 106. The
  // cast to text lets the excluded statuses match whether stored as numbers or as text.
  const auto recettes = journalCoursesService::parCourse(db.rawQuery(
      etats +
          QStringLiteral(
              "SELECT tableid AS numero, devise, COALESCE(SUM(COALESCE(tot_pv,0) - COALESCE(remise,0) + "
              "COALESCE(tva,0)),0) AS total FROM ") +
          ventes +
          QStringLiteral(
              " WHERE idm = ? AND id_suc = ? AND status IN (SELECT v FROM etats WHERE v IS NOT NULL AND "
              "CAST(v AS TEXT) NOT IN ('1','3','refuse')) AND tableid IN ") +
          numeros + QStringLiteral(" GROUP BY tableid, devise"),
      QVariantList{idm, idSuc, idm, idSuc} + argsSommes));
  QHash<QString, QMap<QString, double>> depenses;
  try {
    depenses = journalCoursesService::parCourse(db.rawQuery(
        QStringLiteral("SELECT numero_course AS numero, devise, COALESCE(SUM(montant),0) AS total FROM ") +
            prefixe + QStringLiteral("depenses WHERE idm = ? AND id_suc = ? AND numero_course IN ") +
            numeros + QStringLiteral(" AND CAST(status AS TEXT) = '0' GROUP BY numero_course, devise"),
        argsSommes));
  } catch (const std::exception& e) {
    // The only trace of the failure is this log line; the trips still come back with their
    // receipts.
    qWarning().noquote() << QStringLiteral("journal de course (dépenses) : ") + texteErreur(e);
  }
  QList<CourseJournal> r;
  r.reserve(lignes.size());
  for (const Row& l : lignes) {
    const QString numero = enTexte::valeur(l.value(QStringLiteral("numero_course")));
    // A trip without a number cannot be tied to any sale or expense, and the sums leave it out
    // too, so it is listed without figures.
    if (numero.isEmpty())
      r << CourseJournal::depuisLocal(l, {}, {});
    else
      r << CourseJournal::depuisLocal(l, recettes.value(numero), depenses.value(numero));
  }
  return r;
}

// The arguments are taken by value because the coroutine still needs them after it has been
// suspended.
QCoro::Task<QList<CourseJournal>> JournalCoursesService::charger(bool enLigne, QString idm, QString idSuc,
                                                                 QDate debut, QDate fin) {
  if (enLigne) {
    const ChampsFormulaire f{{QStringLiteral("action"), QStringLiteral("journal_courses")},
                             {QStringLiteral("idm"), idm},
                             {QStringLiteral("id_suc"), idSuc},
                             {QStringLiteral("date_debut"), debut.toString(formatsDate::kJourStocke)},
                             {QStringLiteral("date_fin"), fin.toString(formatsDate::kJourStocke)}};
    const QJsonObject o = co_await TransportApi::post(f);
    const QJsonValue v = o.value(QStringLiteral("courses"));
    QList<CourseJournal> r;
    // A missing or null list means no trips; any other value that is not an array is refused, so a
    // malformed answer is not shown as an empty period.
    if (v.isUndefined() || v.isNull()) co_return r;
    if (!v.isArray()) throw ErreurMeruva(QStringLiteral("Exception: réponse du serveur illisible (courses)"));
    for (const QJsonValue& c : v.toArray()) r << CourseJournal::depuisServeur(c.toObject());
    co_return r;
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return lireLocal(*db, QString(), idm, idSuc, debut, fin);
}
