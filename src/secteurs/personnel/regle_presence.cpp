/*
 * Turns a worker's arrival or departure into the one live row of that day in the local table.
 * enregistrer is the way in: if the row exists it goes straight to appliquer, otherwise it first
 * takes the day through uneFois and then has the row written under the key of that take. appliquer
 * reads the service hours, compares times as minutes since midnight, and either refuses a time
 * already held or inserts or completes the row. The resulting ResultatPointage is then worded by
 * messageRefus and messageScan.
 */
#include "secteurs/personnel/regle_presence.h"

#include <QJsonObject>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/proprietaires.h"
#include "core/une_fois.h"

namespace reglePresence {
namespace {

QString maintenantIso() {
  // Microseconds as the other devices write them; the clock has milliseconds.
  return horloge::maintenant().toString(formatsDate::kMomentIsoMs) + QStringLiteral("000");
}

// The worker's live row of the day, whatever its branch: pointings in two branches on one day
// share a row. A deleted row is not found, so the day opens again after a deletion.
Rows ligneDuJour(const Pointage& p) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM presences_travailleur WHERE idm=? AND iu_travailleur=? AND "
                     "date_presence=? AND status='0' LIMIT 1"),
      {p.idm, enTexte::champ(p.travailleur, "iu"), p.date});
}

// The take of the worker's day, for the row `iu` will name.
uneFois::Demande demandeJour(const Pointage& p, const QString& iu) {
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(uneFois::kPresenceTravailleur));
  const QJsonObject ligne{{QStringLiteral("iu_travailleur"), enTexte::champ(p.travailleur, "iu")},
                          {QStringLiteral("date_presence"), p.date}};
  // The same key serves as occurrence and as row key, and enregistrer hands it on to appliquer, so
  // the day taken and the row written carry one `iu`.
  return {.evenement = uneFois::kPresenceTravailleur,
          .choses = uneFois::choses(e, ligne),
          .occurrence = iu,
          .iuLigne = iu,
          .montant = 0,
          .devise = {},
          .libelle = enTexte::champ(p.travailleur, "nom")};
}
}  // namespace
}  // namespace reglePresence

// Reads the first two parts and ignores the rest: "08:15:40" gives 8 * 60 + 15 = 495. Empty text
// or text without a colon gives none, but a part that is not a number counts as 0.
std::optional<int> ReglePresence::hm2min(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) return std::nullopt;
  const QStringList p = t.split(u':');
  if (p.size() < 2) return std::nullopt;
  return int(lecteurNombre::entier(p.at(0)).value_or(0) * 60 + lecteurNombre::entier(p.at(1)).value_or(0));
}

QString ReglePresence::min2hm(int minutes) {
  const int m = std::max(0, minutes);
  return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// An invalid date has day 0 and gives an empty name. The name is both stored in the row and used
// to find the hours in `horaires_service`, so its spelling must match that table's `jour`.
QString ReglePresence::jourSemaine(const QDate& date) {
  static const char* const kJours[] = {"Lundi",    "Mardi",  "Mercredi", "Jeudi",
                                       "Vendredi", "Samedi", "Dimanche"};
  const int j = date.dayOfWeek();
  return j >= 1 && j <= 7 ? QString::fromLatin1(kJours[j - 1]) : QString();
}

HoraireJour ReglePresence::horaireDuJour(const QString& idm, const QString& idSuc, const QString& jour) {
  // The comparison `id_suc=?` is 1 for the branch's own row and 0 for the others, so descending
  // order puts the own row first. Its placeholder comes last in the text, hence `idSuc` last in
  // the arguments.
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT heure_debut, heure_fin, minutes_tolere, actif FROM horaires_service "
                     "WHERE idm=? AND jour=? AND status='0' ORDER BY (id_suc=?) DESC, id DESC LIMIT 1"),
      {idm, jour, idSuc});
  if (r.isEmpty()) return {};
  const Row& l = r.first();
  const QVariant actif = l.value(QStringLiteral("actif"));
  // Tested after the single row is chosen: a branch whose own row is inactive has a day off and
  // does not borrow another branch's hours. A null `actif` counts as "oui".
  if ((actif.isNull() ? QStringLiteral("oui") : actif.toString()) != QLatin1String("oui")) return {};
  return {enTexte::champ(l, "heure_debut"), enTexte::champ(l, "heure_fin"),
          int(lecteurNombre::entier(l.value(QStringLiteral("minutes_tolere"))).value_or(0))};
}

QString ReglePresence::iuPointage(const QString& idm) {
  // newIu is "ZEV" + ms + a tail never given twice in that millisecond on this device.
  return QStringLiteral("PTZ") + idm + newIu().mid(3);
}

// An arrival leaves `heure_retour` empty and a departure leaves both arrival times empty.
// appliquer relies on these blanks to know which half of the day is still open.
Row ReglePresence::newRow(const Pointage& p, const QString& jour, const HoraireJour& h, const QString& heure,
                          const QString& heureReelle, const QString& statutArrivee,
                          const QString& statutDepart, int ecartArrivee, int ecartDepart, const QString& iu) {
  const bool arrivee = p.type == QLatin1String("arrivee");
  return Row{{QStringLiteral("iu_travailleur"), enTexte::champ(p.travailleur, "iu")},
             {QStringLiteral("nom_travailleur"), enTexte::champ(p.travailleur, "nom")},
             {QStringLiteral("telephone"), enTexte::champ(p.travailleur, "telephone")},
             {QStringLiteral("date_presence"), p.date},
             {QStringLiteral("jour_semaine"), jour},
             {QStringLiteral("heure_arrivee"), arrivee ? heure : QString()},
             {QStringLiteral("heure_arrivee_reelle"), arrivee ? heureReelle : QString()},
             {QStringLiteral("heure_retour"), arrivee ? QString() : heure},
             {QStringLiteral("heure_debut_prevue"), h.heureDebut},
             {QStringLiteral("heure_fin_prevue"), h.heureFin},
             {QStringLiteral("minutes_tolere"), h.minutesTolere},
             {QStringLiteral("statut_arrivee"), statutArrivee},
             {QStringLiteral("minutes_ecart_arrivee"), ecartArrivee},
             {QStringLiteral("statut_depart"), statutDepart},
             {QStringLiteral("minutes_ecart_depart"), ecartDepart},
             {QStringLiteral("source"), p.source},
             {QStringLiteral("idm"), p.idm},
             {QStringLiteral("id_suc"), p.idSuc},
             {QStringLiteral("status"), QStringLiteral("0")},
             {QStringLiteral("iu"), iu.isEmpty() ? iuPointage(p.idm) : iu},
             {QStringLiteral("etat"), QStringLiteral("no")},
             {QStringLiteral("id_enligne"), 0},
             {QStringLiteral("date_creation"), reglePresence::maintenantIso()}};
}

QCoro::Task<ResultatPointage> ReglePresence::enregistrer(Pointage p) {
  co_await DatabaseService::instance().database();
  // No key is needed here: the row exists, so appliquer will complete or refuse it, and the day is
  // not taken a second time.
  if (!reglePresence::ligneDuJour(p).isEmpty()) co_return appliquer(p, {});
  // The first pointing of the day makes the worker's row of the day, which the firm keeps one of.
  const uneFois::Demande demande = reglePresence::demandeJour(p, iuPointage(p.idm));
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  QString ailleurs;
  try {
    issue = co_await uneFois::prendre(demande);
  } catch (const ErreurMeruva& e) {
    ailleurs = e.message();
  }
  // Nothing was written and `heure` stays empty, because no held time is known; messageRefus shows
  // `ailleurs` instead.
  if (!ailleurs.isEmpty()) {
    ResultatPointage r;
    r.refuse = true;
    r.type = p.type;
    r.heurePointee = p.heure;
    r.ailleurs = ailleurs;
    co_return r;
  }
  // Built before the write and told fait() after it. If appliquer throws, the guard is destroyed
  // without that call, so fait() must not move above the write.
  uneFois::RenduSiEchec rendu(issue, demande);
  const ResultatPointage r = appliquer(p, demande.iuLigne);
  rendu.fait();
  co_return r;
}

// Does the reading, the classing and the writing without suspending. `iu` matters just when a row
// is inserted.
ResultatPointage ReglePresence::appliquer(const Pointage& p, const QString& iu) {
  DatabaseService& db = DatabaseService::instance();
  const proprietaires::Portee personnel(proprietaires::Proprietaire::personnel);
  const QDate date = QDate::fromString(p.date, formatsDate::kJourStocke);
  const QString jour = jourSemaine(date);
  const HoraireJour h = horaireDuJour(p.idm, p.idSuc, jour);
  // Looked up again rather than passed in: enregistrer may have waited on the server, and another
  // pointing may have created the row meanwhile. That row is then completed instead of doubled.
  const Rows trouvees = reglePresence::ligneDuJour(p);
  const std::optional<Row> ligne = trouvees.isEmpty() ? std::nullopt : std::optional<Row>(trouvees.first());
  ResultatPointage r;
  r.type = p.type;
  r.heurePointee = p.heure;
  if (ligne) r.idLigne = ligne->value(QStringLiteral("id")).toLongLong();

  // Any type other than "arrivee" is handled as a departure.
  if (p.type != QLatin1String("arrivee")) {
    if (ligne && !enTexte::champ(*ligne, "heure_retour").trimmed().isEmpty()) {
      r.refuse = true;
      r.heure = enTexte::champ(*ligne, "heure_retour");
      return r;
    }
    const auto fin = hm2min(h.heureFin);
    const auto pointe = hm2min(p.heure);
    r.heure = p.heure;
    r.statut = QStringLiteral("non_defini");
    // The tolerance plays no part in a departure. With an end at 17:00 (1020), 16:45 (1005) gives
    // -15, "anticipe", and 17:20 gives 20, "supplementaire". Without planned hours the class stays
    // "non_defini" with a gap of 0, and the departure is still recorded.
    if (fin && pointe) {
      r.ecart = *pointe - *fin;
      r.statut = r.ecart < 0    ? QStringLiteral("anticipe")
                 : r.ecart == 0 ? QStringLiteral("a_lheure")
                                : QStringLiteral("supplementaire");
    }
    // A departure may come without an arrival; it makes the row, and a later arrival fills the
    // other half.
    if (!ligne) {
      r.idLigne = db.insert(ReglePresence::kTable,
                            newRow(p, jour, h, p.heure, {}, {}, r.statut, 0, r.ecart, iu), Conflit::Replace);
    } else {
      // The planned end is stored with the class, so the row keeps the hours it was judged by even
      // if the schedule changes later.
      db.update(ReglePresence::kTable,
                Row{{QStringLiteral("heure_retour"), p.heure},
                    {QStringLiteral("statut_depart"), r.statut},
                    {QStringLiteral("minutes_ecart_depart"), r.ecart},
                    {QStringLiteral("heure_fin_prevue"), h.heureFin},
                    {QStringLiteral("etat"), QStringLiteral("no")}},
                QStringLiteral("id=?"), {r.idLigne});
    }
    return r;
  }

  // Tests the arrival time and not the row's existence, so a row made by a departure still accepts
  // its arrival.
  if (ligne && !enTexte::champ(*ligne, "heure_arrivee").trimmed().isEmpty()) {
    r.refuse = true;
    r.heure = enTexte::champ(*ligne, "heure_arrivee");
    return r;
  }
  r.tolerance = h.minutesTolere;
  const auto debut = hm2min(h.heureDebut);
  const auto pointe = hm2min(p.heure);
  // The tolerance comes off the pointed time before the comparison, and the floor of 0 keeps a
  // pointing just after midnight in its day: 00:05 with a tolerance of 10 counts as 00:00.
  const int compte = std::max(0, pointe.value_or(0) - r.tolerance);
  r.heure = min2hm(compte);
  r.statut = QStringLiteral("non_defini");
  // With a start at 08:00 (480) and a tolerance of 10, 08:25 counts as 08:15 (495) and is 15 late,
  // 08:10 is on time, and 08:07 counts as 07:57, 3 early.
  if (debut && pointe) {
    r.ecart = compte - *debut;
    r.statut = r.ecart > 0    ? QStringLiteral("retard")
               : r.ecart == 0 ? QStringLiteral("a_lheure")
                              : QStringLiteral("avance");
  }
  // `heure_arrivee` gets the counted time and `heure_arrivee_reelle` the pointed one; swapping
  // them would lose the deduction.
  if (!ligne) {
    r.idLigne =
        db.insert(ReglePresence::kTable, newRow(p, jour, h, r.heure, p.heure, r.statut, {}, r.ecart, 0, iu),
                  Conflit::Replace);
  } else {
    // The departure columns are left out, so a departure recorded earlier keeps its time and
    // class.
    db.update(ReglePresence::kTable,
              Row{{QStringLiteral("heure_arrivee"), r.heure},
                  {QStringLiteral("heure_arrivee_reelle"), p.heure},
                  {QStringLiteral("statut_arrivee"), r.statut},
                  {QStringLiteral("minutes_ecart_arrivee"), r.ecart},
                  {QStringLiteral("heure_debut_prevue"), h.heureDebut},
                  {QStringLiteral("minutes_tolere"), r.tolerance},
                  {QStringLiteral("etat"), QStringLiteral("no")}},
              QStringLiteral("id=?"), {r.idLigne});
  }
  return r;
}

QString ReglePresence::messageRefus(const ResultatPointage& r) {
  if (!r.refuse) return {};
  // Checked before the other texts because this refusal carries no time to print.
  if (!r.ailleurs.isEmpty()) return r.ailleurs;
  return r.type == QLatin1String("arrivee")
             ? QStringLiteral("Arrivée déjà enregistrée à ") + r.heure + QLatin1Char('.')
             : QStringLiteral("Départ déjà enregistré à ") + r.heure + QLatin1Char('.');
}

QString ReglePresence::messageScan(const ResultatPointage& r, const QString& nom) {
  const bool arrivee = r.type == QLatin1String("arrivee");
  if (r.refuse) return messageRefus(r);
  if (!arrivee)
    return QStringLiteral("Départ de ") + nom + QStringLiteral(" enregistré à ") + r.heure + QLatin1Char('.');
  QString m = QStringLiteral("Arrivée de ") + nom + QStringLiteral(" à ") + r.heure;
  if (r.heure != r.heurePointee)
    m += QStringLiteral(" (scan ") + r.heurePointee + QStringLiteral(", tolérance -") +
         QString::number(r.tolerance) + QStringLiteral(" min)");
  // A late gap is positive and an early one negative, hence the minus sign below. "a_lheure" and
  // "non_defini" add nothing: 08:25 against 08:00 with a tolerance of 10 ends in "en retard de 15
  // min.", while 08:10 ends after the scan note.
  if (r.statut == QLatin1String("retard"))
    m += QStringLiteral(" — en retard de ") + QString::number(r.ecart) + QStringLiteral(" min");
  else if (r.statut == QLatin1String("avance"))
    m += QStringLiteral(" — en avance de ") + QString::number(-r.ecart) + QStringLiteral(" min");
  return m + QLatin1Char('.');
}
