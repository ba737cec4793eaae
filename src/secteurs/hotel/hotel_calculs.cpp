/*
 * Holds the hotel's calculations: reading and writing dates, turning a quantity into an end,
 * counting and pricing billed units, converting deposits and finding what holds a room. The
 * functions keep no state, and those that depend on the present moment receive it as a parameter.
 * Billing goes from calculerUnites() to unitesFacturees(), which compares the real and the planned
 * departure, then to montantChambre(). Conflicts go through conflitChambre(), which combines an
 * overlap in hours with the nights test of reservationSurNuits(). The modes are plain text, and an
 * unknown one is treated as a night.
 */
#include "secteurs/hotel/hotel_calculs.h"

#include <cmath>

#include "core/conversion_devise.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/une_fois.h"

namespace hotelCalculs {

namespace {
// The LL suffix keeps the arithmetic in 64 bits: 30 days are 2,592,000,000 ms, more than a 32-bit
// int holds.
constexpr qint64 kMsHeure = 3600LL * 1000;
constexpr qint64 kMsJour = 24 * kMsHeure;

// One unit of a mode when a quantity is turned into an end.
qint64 dureeUniteMs(const QString& mode) {
  // A month is a fixed 30 days, the same as the 720 hours calculerUnites() divides by. The two
  // must change together, or a planned month would no longer be billed as one unit.
  if (mode == QLatin1String("heure")) return kMsHeure;
  if (mode == QLatin1String("demi_journee")) return 12 * kMsHeure;
  if (mode == QLatin1String("mois")) return 30 * kMsJour;
  return kMsJour;
}

// Both comparisons are strict, so periods that only touch do not overlap: a stay ending at 12:00
// leaves the room free for one starting at 12:00.
bool chevauche(const QDateTime& debut, const QDateTime& fin, const QDateTime& autreDebut,
               const QDateTime& autreFin) {
  return debut < autreFin && fin > autreDebut;
}

// "2024-03-10T14:00" gives "2024-03-10"; a text without a "T" comes back whole.
QString partieDate(const QString& t) { return t.section(QLatin1Char('T'), 0, 0); }
}  // namespace

// Accepts a valid QDateTime, or a text "yyyy-mm-dd" optionally followed by "T" or a space,
// "hh:mm", ":ss" and a fraction of 1 to 6 digits. Anything else gives nothing, including a
// trailing zone such as "Z". The date and time read are taken as local time.
std::optional<QDateTime> lireDate(const QVariant& valeur) {
  if (!valeur.isValid() || valeur.isNull()) return std::nullopt;
  if (valeur.typeId() == QMetaType::QDateTime) {
    const QDateTime d = valeur.toDateTime();
    return d.isValid() ? std::optional(d) : std::nullopt;
  }
  // Read by hand: lists of thousands of reservations read every date of them.
  const QString texte = valeur.toString().trimmed();
  const QStringView t(texte);
  // Checks the bounds before reading, so callers may ask past the end of the text. `sortie` is
  // written only when all n characters are digits.
  const auto chiffres = [&t](qsizetype debut, qsizetype n, int& sortie) {
    if (debut + n > t.size()) return false;
    int v = 0;
    for (qsizetype i = debut; i < debut + n; ++i) {
      const QChar c = t.at(i);
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
      v = v * 10 + (c.unicode() - '0');
    }
    sortie = v;
    return true;
  };
  int an = 0, mois = 0, jourMois = 0, h = 0, mi = 0, se = 0, ms = 0;
  // The size test must come before the at() calls: it guarantees that positions 4 and 7 exist.
  if (!chiffres(0, 4, an) || t.size() < 10 || t.at(4) != QLatin1Char('-') || !chiffres(5, 2, mois) ||
      t.at(7) != QLatin1Char('-') || !chiffres(8, 2, jourMois))
    return std::nullopt;
  // A text that ends here is a date alone, read as midnight. Once a time begins, hours and minutes
  // are both required.
  qsizetype pos = 10;
  if (pos < t.size()) {
    if ((t.at(pos) != QLatin1Char('T') && t.at(pos) != QLatin1Char(' ')) || !chiffres(pos + 1, 2, h) ||
        pos + 3 >= t.size() || t.at(pos + 3) != QLatin1Char(':') || !chiffres(pos + 4, 2, mi))
      return std::nullopt;
    // Past the separator and "hh:mm": the position goes from 10 to 16, where the seconds may
    // begin.
    pos += 6;
    if (pos < t.size()) {
      if (t.at(pos) != QLatin1Char(':') || !chiffres(pos + 1, 2, se)) return std::nullopt;
      pos += 3;
      if (pos < t.size()) {
        // The digits after the point, scaled to milliseconds: ".5" reads as 5 and becomes 500,
        // while ".123456" is cut down to 123 without rounding. Six digits at most also keep the
        // number well within an int.
        const qsizetype n = t.size() - pos - 1;
        int fraction = 0;
        if (t.at(pos) != QLatin1Char('.') || n < 1 || n > 6 || !chiffres(pos + 1, n, fraction))
          return std::nullopt;
        // Milliseconds: the first three digits.
        for (qsizetype i = n; i < 3; ++i) fraction *= 10;
        for (qsizetype i = 3; i < n; ++i) fraction /= 10;
        ms = fraction;
      }
    }
  }
  // Digits alone prove nothing: this rejects a 31 February or an hour of 24.
  const QDate jour(an, mois, jourMois);
  const QTime heure(h, mi, se, ms);
  if (!jour.isValid() || !heure.isValid()) return std::nullopt;
  return QDateTime(jour, heure);
}

// The last three digits are constant, since a QDateTime holds nothing finer than the millisecond.
QString ecrireDate(const QDateTime& moment) {
  return moment.toString(formatsDate::kMomentIsoMs) + QStringLiteral("000");
}

// For display. An empty value or the text "null" gives an empty string, which lignesPeriode() uses
// to drop a line. A text lireDate() cannot read is still shown, cut at its "T" if it has one.
QString fmtDateConso(const QVariant& valeur) {
  if (!valeur.isValid() || valeur.isNull()) return {};
  const QString t = valeur.toString();
  if (t.isEmpty() || t == QLatin1String("null")) return {};
  if (const auto d = lireDate(valeur)) return d->toString(formatsDate::kMoment);
  return partieDate(t);
}

QString texteFormulaire(const QVariant& v) {
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return enTexte::decimal(v.toDouble());
  return enTexte::valeur(v);
}

// A native number is used as it is, other values go through their text, and what is absent or
// unreadable counts as 0. Callers can therefore multiply without testing, but cannot tell a
// missing amount from a zero.
double nombre(const QVariant& valeur) {
  if (const auto n = lecteurNombre::nombreNatif(valeur)) return *n;
  if (!valeur.isValid() || valeur.isNull()) return 0;
  return lecteurNombre::valeur(valeur.toString()).value_or(0);
}

// Codes are compared trimmed and in upper case. The same currency on both sides returns the amount
// untouched, without rounding, even for one that cannot be converted: "FCFA" to "FCFA" works,
// "FCFA" to "USD" gives nothing. Only "FC" and "USD" convert into each other, and that result is
// rounded.
std::optional<double> convertir(double montant, const QString& de, const QString& vers, double taux) {
  const QString a = de.trimmed().toUpper(), b = vers.trimmed().toUpper();
  if (a == b) return montant;
  const auto convertible = [](const QString& d) {
    return d == QLatin1String("FC") || d == QLatin1String("USD");
  };
  if (!convertible(a) || !convertible(b)) return std::nullopt;
  return montants::arrondi(convertirVersDeviseTotal(a, b, montant, taux));
}

// A reservation that names no currency is taken to be in "FC". Nothing comes back when the two
// currencies cannot be converted, so the caller must handle that case.
std::optional<double> acompteEn(const Row& reservation, const QString& devise, double taux) {
  const double acompte = nombre(reservation.value(QStringLiteral("acompte")));
  return convertir(acompte, enTexte::champOu(reservation, "devise", QStringLiteral("FC")), devise, taux);
}

// Hourly stays start at the chosen minute, with the seconds dropped: 14:37:25 becomes 14:37:00.
// Other modes start at midnight, whatever the time given.
QDateTime debutPeriode(const QDate& jour, const QTime& heure, const QString& mode) {
  const QTime t = mode == QLatin1String("heure") ? QTime(heure.hour(), heure.minute()) : QTime(0, 0);
  return QDateTime(jour, t);
}

QString motUnite(const QString& mode) {
  // Any other mode bills by the night, as the unit count does.
  const bool connu = mode == QLatin1String("heure") || mode == QLatin1String("demi_journee") ||
                     mode == QLatin1String("mois");
  return libellesCodes::libelleCode(connu ? mode : QStringLiteral("nuitee"));
}

// Counts started units, never fewer than 1, and also 1 when the departure is not after the
// arrival. By the hour, 10:00 to 12:01 is 121 minutes, or 2.02 hours, billed as 3. `cutoff` and
// `nuiteeType` matter only for nights; with any type other than "cutoff", a night is a started 24
// hours.
double calculerUnites(const QDateTime& entree, const QString& cutoff, const QString& mode,
                      const QString& nuiteeType, const QDateTime& sortie) {
  if (!(sortie > entree)) return 1;
  // Whole minutes: 60 minutes and 59 seconds are one hour.
  const qint64 minutes = entree.msecsTo(sortie) / 60000;
  const double h = double(minutes) / 60.0;
  double u = 0;
  if (mode == QLatin1String("heure")) {
    u = std::ceil(h);
  } else if (mode == QLatin1String("demi_journee")) {
    u = std::ceil(h / 12);
  } else if (mode == QLatin1String("mois")) {
    u = std::ceil(h / 720);
  } else if (nuiteeType == QLatin1String("cutoff")) {
    // Takes "hh:mm" or the hour alone. An unreadable or empty hour becomes 10, and unreadable
    // minutes become 0.
    const QStringList morceaux = cutoff.split(QLatin1Char(':'));
    bool ok = false;
    int heure = morceaux.value(0).toInt(&ok);
    if (!ok) heure = 10;
    int minute = morceaux.size() > 1 ? morceaux.at(1).toInt(&ok) : 0;
    if (morceaux.size() > 1 && !ok) minute = 0;
    // An hour past 23 runs into the next day, as the clock would.
    QDateTime premier = QDateTime(entree.date(), QTime(0, 0)).addSecs(qint64(heure) * 3600 + minute * 60);
    // Moves to the first cutoff strictly after the arrival. With "10:00", a guest arriving on 10
    // March at 14:00 has it on 11 March at 10:00.
    if (!(premier > entree)) premier = premier.addMSecs(kMsJour);
    if (premier > sortie) return 1;
    // The first cutoff, plus one for each full day after it. From 11 March 10:00 to 12 March 11:00
    // there are 25 hours, so 1 full day, and the result is 2.
    const qint64 passes = premier.msecsTo(sortie) / kMsJour + 1;
    return double(passes);
  } else {
    u = std::ceil(h / 24);
  }
  // The floor matters for stays under a minute: whole minutes give 0, and so would the rounding
  // up.
  return std::max(1.0, u);
}

// Bills the greater of the real and the planned stay. With three nights planned, leaving after one
// still bills 3, and staying four bills 4. Without a planned departure only the real one counts;
// without a readable arrival, `sortie` stands in for it and the real count is 1.
double unitesFacturees(const Row& sejour, const Row& config, const QDateTime& sortie) {
  const QString mode = enTexte::champOu(sejour, "mode_tarif", QStringLiteral("nuitee"));
  const QString nuitee = enTexte::champOu(config, "nuitee_type", QStringLiteral("24h"));
  const QString cutoff = enTexte::champOu(config, "heure_cutoff", QStringLiteral("10:00"));
  const QDateTime entree = lireDate(sejour.value(QStringLiteral("date_entree"))).value_or(sortie);
  const double reel = calculerUnites(entree, cutoff, mode, nuitee, sortie);
  const auto prevue = lireDate(sejour.value(QStringLiteral("date_sortie_prevue")));
  const double prevu = prevue ? calculerUnites(entree, cutoff, mode, nuitee, *prevue) : reel;
  return std::max(reel, prevu);
}

// A closed stay is priced from its stored units less its discount: 3 units at 50 with 20 off make
// 130. Any other state is counted afresh up to `maintenant`, without a discount. The result never
// goes below 0, even if the discount exceeds the price.
double montantChambre(const Row& sejour, const Row& config, const QDateTime& maintenant) {
  const double prix = nombre(sejour.value(QStringLiteral("prix_unitaire")));
  double m = 0;
  if (enTexte::champ(sejour, "statut") == QLatin1String("cloture"))
    m = prix * nombre(sejour.value(QStringLiteral("nb_unites"))) -
        nombre(sejour.value(QStringLiteral("remise")));
  else
    m = prix * unitesFacturees(sejour, config, maintenant);
  return std::max(0.0, m);
}

// A quantity under 1 counts as 1, so the end always falls after the start. The product is done in
// 64 bits, as 30 days in milliseconds already exceed an int.
QDateTime finDepuisQuantite(const QDateTime& debut, const QString& mode, int quantite) {
  return debut.addMSecs(qint64(std::max(1, quantite)) * dureeUniteMs(mode));
}

// Each date that is present gives one line ended by a newline, so the result can be put directly
// before other text; with neither date it is empty.
QString lignesPeriode(const QVariant& debut, const QVariant& fin, const QString& libelleDebut,
                      const QString& libelleFin) {
  QString r;
  if (const QString d = fmtDateConso(debut); !d.isEmpty())
    r += libelleDebut + QStringLiteral(": ") + d + QLatin1Char('\n');
  if (const QString f = fmtDateConso(fin); !f.isEmpty())
    r += libelleFin + QStringLiteral(": ") + f + QLatin1Char('\n');
  return r;
}

// Gives the first reservation of the room that the nights rule sets against the new period. Rows
// are tested one at a time, so the one that holds the room is known, and the row returned is the
// original without the defaults added for the test. `sauf` becomes the new row's own iu.
std::optional<Row> reservationSurNuits(const Rows& reservations, const QString& numero,
                                       const QDateTime& debut, const QDateTime& fin, const QString& sauf) {
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(uneFois::kNuitsChambre));
  // Works on a copy and fills in what a row may lack: without a state it counts as a live
  // reservation. The branch placeholder is then copied into the new row, so both sides carry the
  // same one.
  const auto vivante = [](Row r) {
    if (!r.contains(QStringLiteral("statut"))) r.insert(QStringLiteral("statut"), QStringLiteral("reservee"));
    if (!r.contains(QStringLiteral("status"))) r.insert(QStringLiteral("status"), QStringLiteral("0"));
    if (enTexte::champ(r, "id_suc").isEmpty()) r.insert(QStringLiteral("id_suc"), QStringLiteral("-"));
    return r;
  };
  for (const Row& r : reservations) {
    if (enTexte::champ(r, "chambre_numero") != numero) continue;
    // The rows are one branch's: the new one is of the same.
    const Row autre = vivante(r);
    const Row nouvelle{{QStringLiteral("iu"), sauf.isEmpty() ? QStringLiteral("\n") : sauf},
                       {QStringLiteral("id_suc"), autre.value(QStringLiteral("id_suc"))},
                       {QStringLiteral("chambre_numero"), numero},
                       {QStringLiteral("date_debut"), debut.toString(Qt::ISODate)},
                       {QStringLiteral("date_fin"), fin.toString(Qt::ISODate)},
                       {QStringLiteral("statut"), QStringLiteral("reservee")},
                       {QStringLiteral("status"), QStringLiteral("0")}};
    if (uneFois::tenuePar(e, Rows{autre}, nouvelle)) return r;
  }
  return std::nullopt;
}

// Shows the days only, since the times are cut off at the "T".
QString libelleReservation(const Row& r) {
  return QStringLiteral("Réservation ") + enTexte::champ(r, "client_nom") + QStringLiteral(" du ") +
         partieDate(enTexte::champ(r, "date_debut")) + QStringLiteral(" au ") +
         partieDate(enTexte::champ(r, "date_fin"));
}

// Returns the text of the first conflict found, reservations before running stays, or nothing when
// the room is free. The two excluded iu let a record be checked without meeting itself.
std::optional<QString> conflitChambre(const Rows& reservations, const Rows& sejoursEnCours,
                                      const QString& numero, const QDateTime& debut, const QDateTime& fin,
                                      const QDateTime& maintenant, const QString& excludeReservationIu,
                                      const QString& excludeSejourIu) {
  for (const Row& r : reservations) {
    if (enTexte::champ(r, "chambre_numero") != numero) continue;
    if (enTexte::champ(r, "iu") == excludeReservationIu) continue;
    // Only "reservee" holds a room, but a row with no state field at all is counted as holding it.
    if (enTexte::champ(r, "statut") != QLatin1String("reservee") && r.contains(QStringLiteral("statut")))
      continue;
    const auto rd = lireDate(r.value(QStringLiteral("date_debut")));
    const auto rf = lireDate(r.value(QStringLiteral("date_fin")));
    // The hours the room is held, and the nights the server counts for the firm, whichever is stricter.
    const bool heures = rd && rf && chevauche(debut, fin, *rd, *rf);
    // If a date cannot be read the hours test is false, and the nights test alone decides.
    if (heures || reservationSurNuits({r}, numero, debut, fin, excludeReservationIu))
      return libelleReservation(r);
  }
  for (const Row& s : sejoursEnCours) {
    if (enTexte::champ(s, "chambre_numero") != numero) continue;
    if (!excludeSejourIu.isEmpty() && enTexte::champ(s, "iu") == excludeSejourIu) continue;
    // As for reservations, a row without a state field counts as active.
    if (s.contains(QStringLiteral("statut")) && enTexte::champ(s, "statut") != QLatin1String("en_cours"))
      continue;
    const auto se = lireDate(s.value(QStringLiteral("date_entree")));
    const auto sp = lireDate(s.value(QStringLiteral("date_sortie_prevue")));
    if (!se || !sp) continue;
    // A guest who stays past the planned departure still holds the room.
    const QDateTime finOccupation = std::max(*sp, maintenant);
    // If the departure was planned yesterday at 11:00 and it is now 09:00, the stay is taken to
    // run until 09:00 today, so a nightly booking starting today at 00:00 conflicts with it.
    if (!chevauche(debut, fin, *se, finOccupation)) continue;
    return QStringLiteral("Séjour en cours (") + enTexte::champ(s, "client_nom") + QLatin1Char(')');
  }
  return std::nullopt;
}

}  // namespace hotelCalculs
