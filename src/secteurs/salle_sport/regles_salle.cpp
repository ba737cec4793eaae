/*
 * Holds the gym's subscription rules: reading amounts and dates, working out when a period starts
 * and ends, and wording the result. calculerEcheance relies on debutPeriode, which asks `prolonge`
 * whether the current period is still running. For display, joursRestants counts the days,
 * puceEcheance turns them into a text and a tone, and couleurPuce gives the tone its colour. The
 * current day and the payment time come in as arguments, so the date rules never read the clock.
 */
#include "secteurs/salle_sport/regles_salle.h"

#include <QVariant>

#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"

namespace salleSport {

// Relies on the order of kModes, whose first two entries are not mobile money. An unknown mode has
// index -1 and gives false.
bool estMobileMoney(const QString& mode) { return kModes.indexOf(mode) >= 2; }

QString nouvelIu() { return iuMicro12() + queueIu(); }

QString texte(const QVariant& v) { return v.isNull() || !v.isValid() ? QString() : v.toString(); }

double lireMontant(const QString& saisie) { return lecteurNombre::lire(saisie).value_or(0); }

// A native number is taken as it is and a text is parsed; anything else, an absent value included,
// counts as 0.
double montantValeur(const QVariant& v) {
  if (const std::optional<double> n = lecteurNombre::nombreNatif(v)) return *n;
  if (v.typeId() == QMetaType::QString) return lireMontant(v.toString());
  return 0;
}

std::optional<int> joursRestants(const QString& echeance, const QDate& aujourdhui) {
  if (echeance.size() < 10) return std::nullopt;
  // Only the first ten characters are read, so a time after the day is ignored. Due on the 10th,
  // the result is 3 on the 7th, 0 on the 10th and -2 on the 12th.
  const QDate d = QDate::fromString(echeance.left(10), formatsDate::kJourStocke);
  if (!d.isValid()) return std::nullopt;
  return int(aujourdhui.daysTo(d));
}

// The tests run from the most overdue up, each relying on those before it: -2 gives "expiré (2
// j)", 0 "expire ce jour", 3 "J-3" and 4 "4 j". No readable date gives a grey dash.
PuceEcheance puceEcheance(const QString& libelle, std::optional<int> jours) {
  if (!jours) return {libelle + QStringLiteral(" : —"), TonPuce::gris, QStringLiteral("⊖")};
  const int d = *jours;
  if (d < 0)
    return {libelle + QStringLiteral(" : expiré (") + QString::number(-d) + QStringLiteral(" j)"),
            TonPuce::rouge, QStringLiteral("✕")};
  if (d == 0)
    return {libelle + QStringLiteral(" : expire ce jour"), TonPuce::orangeFonce, QStringLiteral("⚠")};
  if (d <= 3)
    return {libelle + QStringLiteral(" : J-") + QString::number(d), TonPuce::ambre, QStringLiteral("⌛")};
  return {libelle + QStringLiteral(" : ") + QString::number(d) + QStringLiteral(" j"), TonPuce::vert,
          QStringLiteral("✓")};
}

QString couleurPuce(TonPuce ton, bool sombre) {
  // Dark enough on a light chip, light enough on a dark one, both at 4.5:1.
  switch (ton) {
    case TonPuce::rouge:
      return sombre ? QStringLiteral("#EF9A9A") : QStringLiteral("#C62828");
    case TonPuce::orangeFonce:
      return sombre ? QStringLiteral("#FFAB91") : QStringLiteral("#BF360C");
    case TonPuce::ambre:
      return sombre ? QStringLiteral("#FFD54F") : QStringLiteral("#8D6E00");
    case TonPuce::vert:
      return sombre ? QStringLiteral("#A5D6A7") : QStringLiteral("#2E7D32");
    // Grey uses the return after the switch. With no default case, a compiler can warn when a new
    // tone is left out.
    case TonPuce::gris:
      break;
  }
  return sombre ? QStringLiteral("#BDBDBD") : QStringLiteral("#616161");
}

std::optional<QDateTime> lireDateHeure(const QString& t) {
  const QString s = t.trimmed();
  if (s.isEmpty()) return std::nullopt;
  // The first format that fits the whole text wins. A day alone is tried last and counts as
  // midnight, which matters when `prolonge` compares it with a payment time.
  for (const QString& f : {formatsDate::kMomentStocke, formatsDate::kMomentStockeMinute,
                           formatsDate::kMomentIso, formatsDate::kMomentIsoMinute}) {
    const QDateTime dt = QDateTime::fromString(s, f);
    if (dt.isValid()) return dt;
  }
  const QDate d = QDate::fromString(s, formatsDate::kJourStocke);
  if (d.isValid()) return QDateTime(d, QTime(0, 0));
  return std::nullopt;
}

QDate ajouterMoisCalendrier(const QDate& base, int mois) {
  const int total = base.month() - 1 + mois;
  // Integer division rounds towards zero, so a negative total is shifted by 11 to reach the year
  // before: one month back from January gives a total of -1, hence year -1 and month index 11,
  // December. In the other direction, 31 January plus one month is 1 February plus 30 days, 3
  // March in a common year.
  const int annee = base.year() + (total >= 0 ? total / 12 : (total - 11) / 12);
  const int mois0 = ((total % 12) + 12) % 12;
  // QDate::addMonths would clamp the day to the month's end; the day's overflow runs on instead.
  return QDate(annee, mois0 + 1, 1).addDays(base.day() - 1);
}

// An unreadable due date, or one equal to the payment time, doesn't extend. A due date stored
// without a time is midnight, so a payment at 09:00 that same day starts a new period.
bool prolonge(const QString& echeanceActuelle, const QDateTime& paiement) {
  const std::optional<QDateTime> e = lireDateHeure(echeanceActuelle);
  return e && *e > paiement;
}

QDate debutPeriode(const QString& echeanceActuelle, const QString& categorie, const QDateTime& paiement) {
  if (categorie == QLatin1String("JOUR")) return paiement.date();
  // The date can be dereferenced because `prolonge` is true only when the same text was read.
  // Starting at the current end keeps the days already paid for.
  return prolonge(echeanceActuelle, paiement) ? lireDateHeure(echeanceActuelle)->date() : paiement.date();
}

// Daily access ends on the day it is paid, whatever `mois` says. Otherwise, two months paid on 5
// May run to 20 July if the current period ends on 20 May, and to 5 July if it has already ended.
QDate calculerEcheance(const QString& echeanceActuelle, const QString& categorie, const QDateTime& paiement,
                       int mois) {
  if (categorie == QLatin1String("JOUR")) return paiement.date();
  return ajouterMoisCalendrier(debutPeriode(echeanceActuelle, categorie, paiement), mois);
}

QString categorieVente(const QString& categorie) { return QStringLiteral("SALLE_") + categorie; }

QString produitVente(const QString& categorie, const QString& nom) {
  if (categorie == QLatin1String("JOUR")) return QStringLiteral("Accès journalier salle - ") + nom;
  return QStringLiteral("Abonnement salle - ") + categorie + QStringLiteral(" - ") + nom;
}

QString libelleChipCategorie(const QString& categorie) {
  if (categorie == QLatin1String("COACHING")) return QStringLiteral("Coaching");
  if (categorie == QLatin1String("JOUR")) return QStringLiteral("Journalier (1 jour)");
  return QStringLiteral("Accès salle");
}

QString jourSemaine(const QDate& jour) {
  static const QStringList kJours{QStringLiteral("Lundi"),    QStringLiteral("Mardi"),
                                  QStringLiteral("Mercredi"), QStringLiteral("Jeudi"),
                                  QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
                                  QStringLiteral("Dimanche")};
  // Qt counts Monday as 1. An invalid date has day 0, hence index -1, for which `value` gives an
  // empty text.
  return kJours.value(jour.dayOfWeek() - 1);
}
}  // namespace salleSport
