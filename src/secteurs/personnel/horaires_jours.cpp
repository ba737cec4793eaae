/*
 * Reads and writes the seven weekday hours and the tolerance of one branch, in the local database
 * or through the server as Contexte::enLigne decides. Loading begins with defauts() and lays each
 * row over the day it names, so a day without a row keeps its default. Saving goes to the chosen
 * store first and refreshes the two preferences only after that succeeds. On both paths, the
 * position in joursSemaine() ties a day's name to its slot in Horaires::jours.
 */
#include "secteurs/personnel/horaires_jours.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "secteurs/personnel/api_presence_travailleur.h"

namespace horairesJours {
namespace {

QString texte(const QVariant& v, const char* defaut) {
  return v.isNull() || !v.isValid() ? QString::fromLatin1(defaut) : v.toString();
}

// A row of either path over the day it names; a name that is not one of the seven is skipped.
void appliquer(horairesService::Horaires& h, const QVariantMap& l) {
  // The index in joursSemaine() is also the index in h.jours, so h must already hold the seven
  // days, as defauts() builds them. The match is exact: "lundi" gives -1.
  const int i = horairesService::joursSemaine().indexOf(l.value(QStringLiteral("jour")).toString());
  if (i < 0) return;
  horairesService::Jour& j = h.jours[i];
  j.debut = horairesJours::texte(l.value(QStringLiteral("heure_debut")), "08:00");
  j.fin = horairesJours::texte(l.value(QStringLiteral("heure_fin")), "17:00");
  // A missing value counts as worked, but a text other than "oui" makes the day not worked.
  j.actif = horairesJours::texte(l.value(QStringLiteral("actif")), "oui") == QLatin1String("oui");
}

// The flag tells an unreadable text from a real zero: "0" gives 0, while "" and "2.5" give no
// value.
std::optional<int> entier(const QString& t) {
  bool ok = false;
  const int n = t.toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

// The local rows: the tolerance is the first one above 0, in the order they come.
void chargerLocal(const horairesService::Contexte& c, horairesService::Horaires& h) {
  const Rows lignes = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM horaires_service WHERE idm=? AND id_suc=? AND status='0'"),
      {c.idm, c.idSuc});
  // Rows holding 0, 5 and 3 give a tolerance of 5; with none above 0 the default stays.
  bool tolTrouvee = false;
  for (const Row& l : lignes) {
    if (!tolTrouvee)
      if (const auto t = horairesJours::entier(l.value(QStringLiteral("minutes_tolere")).toString());
          t && *t > 0) {
        h.tolerance = *t;
        tolTrouvee = true;
      }
    horairesJours::appliquer(h, l);
  }
}

// Brace lists of pairs inside a co_await do not compile with GCC 12: the fields are built apart.
ChampsFormulaire champs(const horairesService::Contexte& c) {
  return {{QStringLiteral("idm"), c.idm}, {QStringLiteral("id_suc"), c.idSuc}};
}
}  // namespace
}  // namespace horairesJours

namespace horairesService {
Contexte Contexte::lire() {
  Contexte c;
  c.idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("default_idm"));
  c.idSuc = preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("default_id_suc"));
  c.enLigne = PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  return c;
}

// These names are the keys in the stored rows and in the server's lists, so changing a spelling
// would leave existing rows unmatched.
const QStringList& joursSemaine() {
  static const QStringList j{QStringLiteral("Lundi"),    QStringLiteral("Mardi"),
                             QStringLiteral("Mercredi"), QStringLiteral("Jeudi"),
                             QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
                             QStringLiteral("Dimanche")};
  return j;
}

Horaires defauts() {
  Horaires h;
  for (const QString& j : joursSemaine()) h.jours.append(Jour{j});
  return h;
}

QJsonArray joursJson(const Horaires& h) {
  QJsonArray a;
  for (const Jour& j : h.jours)
    a.append(QJsonObject{{QStringLiteral("jour"), j.jour},
                         {QStringLiteral("heure_debut"), j.debut},
                         {QStringLiteral("heure_fin"), j.fin},
                         {QStringLiteral("actif"), j.actif ? QStringLiteral("oui") : QStringLiteral("non")}});
  return a;
}

// For example "12", "3" and "Lundi" give "HS12_3_Lundi".
QString iuJour(const QString& idm, const QString& idSuc, const QString& jour) {
  return QStringLiteral("HS") + idm + QLatin1Char('_') + idSuc + QLatin1Char('_') + jour;
}

// The context is taken by value because the coroutine can be suspended during the post, when a
// reference to the caller's object might stop being valid.
QCoro::Task<Horaires> charger(Contexte c) {
  Horaires h = defauts();
  if (c.enLigne) {
    const ChampsFormulaire champs = horairesJours::champs(c);
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("get_horaires"), champs, apiPresence::kDelaiHorairesMs);
    const QJsonValue data = o.value(QStringLiteral("data"));
    // Missing or null data passes and reads as an empty list, which leaves the default days.
    if (!data.isUndefined() && !data.isNull() && !data.isArray())
      throw ErreurMeruva(QStringLiteral("Réponse du serveur illisible"));
    const QJsonValue tol = o.value(QStringLiteral("minutes_tolere"));
    // Here the tolerance is one value beside the list: an unreadable text gives 0, a missing one
    // keeps the default.
    if (!tol.isUndefined() && !tol.isNull())
      h.tolerance = horairesJours::entier(serveur::texte(tol)).value_or(0);
    for (const QJsonValue& v : data.toArray()) horairesJours::appliquer(h, v.toObject().toVariantMap());
    co_return h;
  }
  horairesJours::chargerLocal(c, h);
  co_return h;
}

QCoro::Task<> enregistrer(Contexte c, Horaires h) {
  const QJsonArray jours = joursJson(h);
  const QString texte = QString::fromUtf8(QJsonDocument(jours).toJson(QJsonDocument::Compact));
  if (c.enLigne) {
    ChampsFormulaire champs = horairesJours::champs(c);
    champs << qMakePair(QStringLiteral("minutes_tolere"), QString::number(h.tolerance))
           << qMakePair(QStringLiteral("horaires"), texte);
    const QJsonObject o = co_await apiPresence::poster(QStringLiteral("save_horaires"), champs,
                                                       apiPresence::kDelaiEnregistrementMs);
    if (!serveur::status(o)) {
      const QString m = serveur::message(o);
      throw ErreurMeruva(QStringLiteral("Exception: ") + (m.isEmpty() ? QStringLiteral("Échec") : m));
    }
  } else {
    // Taken once before the loop, so the rows inserted by one save share their creation moment;
    // updated rows keep theirs.
    const QString maintenant =
        horloge::maintenant().toString(formatsDate::kMomentIsoMs) + QStringLiteral("000");
    // On the transaction itself: the rows marked "no" wait for the next pass of the sync engine.
    DatabaseService::instance().transaction([&](Executor& x) {
      for (const Jour& j : h.jours) {
        // The lookup does not filter on status, so a row with another status is found and set back
        // to '0', which chargerLocal requires, instead of being inserted a second time.
        const Rows la = x.rawQuery(
            QStringLiteral("SELECT id FROM horaires_service WHERE idm=? AND id_suc=? AND jour=? LIMIT 1"),
            {c.idm, c.idSuc, j.jour});
        const QString actif = j.actif ? QStringLiteral("oui") : QStringLiteral("non");
        if (!la.isEmpty()) {
          // The same tolerance goes on each day's row, which is why chargerLocal can take it from
          // a single one.
          x.rawUpdate(QStringLiteral("UPDATE horaires_service SET heure_debut=?, heure_fin=?, actif=?, "
                                     "minutes_tolere=?, status='0', etat='no' WHERE id=?"),
                      {j.debut, j.fin, actif, h.tolerance, la.first().value(QStringLiteral("id"))});
        } else {
          x.rawInsert(QStringLiteral("INSERT OR REPLACE INTO horaires_service (jour, heure_debut, heure_fin, "
                                     "actif, minutes_tolere, idm, id_suc, status, iu, etat, id_enligne, "
                                     "date_creation) VALUES (?,?,?,?,?,?,?,'0',?,'no',0,?)"),
                      {j.jour, j.debut, j.fin, actif, h.tolerance, c.idm, c.idSuc,
                       iuJour(c.idm, c.idSuc, j.jour), maintenant});
        }
      }
      return 0;
    });
  }
  // Reached in both modes only after success, since a failure leaves by an exception. The text is
  // the same compact JSON that is posted online.
  PreferencesStore& p = PreferencesStore::instance();
  p.setString(QStringLiteral("horaires_service"), texte);
  p.setInt(QStringLiteral("minutes_tolere"), h.tolerance);
}
}  // namespace horairesService
