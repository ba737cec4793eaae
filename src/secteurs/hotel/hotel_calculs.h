#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/types.h"

// The hotel's arithmetic and display rules, free of any screen or storage: billing units, the room
// part of a stay, the end of a booked quantity, the period lines of a receipt, room conflicts, and
// the reading and writing of the hotel's stored date-times.
namespace hotelCalculs {

// A stored hotel date-time: a date alone (midnight), or a date and time joined by "T" or a blank,
// with optional seconds and 1 to 6 fraction digits, no zone; read as local time. Nothing otherwise.
std::optional<QDateTime> lireDate(const QVariant& valeur);
// The local date-time as the hotel stores it: ISO 8601 with microseconds, no zone.
QString ecrireDate(const QDateTime& moment);

// "dd/MM/yyyy HH:mm" of a stored date-time; "" for nothing, "" or "null"; the text before its
// first "T" when it is no date.
QString fmtDateConso(const QVariant& valeur);
// A form value as the server reads it: a real keeps its point ("25.0"), a whole count has none.
QString texteFormulaire(const QVariant& v);
// A figure of a hotel row: a number as is, text read with a point or a comma, anything else 0.
double nombre(const QVariant& valeur);
// `montant` of currency `de` in currency `vers` at `taux` francs per dollar, rounded to the cent;
// nothing when no rate links the two (a currency other than FC and USD).
std::optional<double> convertir(double montant, const QString& de, const QString& vers, double taux);
// The reservation's deposit in `devise`, the stay's, at `taux`: it was taken in the reservation's
// `devise`. Nothing when the two cannot be converted.
std::optional<double> acompteEn(const Row& reservation, const QString& devise, double taux);

// The start of a booked period: the day at midnight, or at the time for an hourly rate.
QDateTime debutPeriode(const QDate& jour, const QTime& heure, const QString& mode);
// The word of a billing unit: "heure(s)", "demi-journée(s)", "mois", and "nuit(s)" for any other.
QString motUnite(const QString& mode);
// Units between two instants by billing mode ("heure", "demi_journee", "mois", anything else a
// night by `nuiteeType` "24h" or "cutoff" at `cutoff` "HH:mm"); never below 1.
double calculerUnites(const QDateTime& entree, const QString& cutoff, const QString& mode,
                      const QString& nuiteeType, const QDateTime& sortie);
// The larger of the units used up to `sortie` and the units booked up to the planned departure.
double unitesFacturees(const Row& sejour, const Row& config, const QDateTime& sortie);
// The room part of a stay at `maintenant`: a closed stay its frozen units less its discount, an open
// one its billed units without the discount; never below 0.
double montantChambre(const Row& sejour, const Row& config, const QDateTime& maintenant);
// The start plus `quantite` units of the mode (below 1 counts as 1).
QDateTime finDepuisQuantite(const QDateTime& debut, const QString& mode, int quantite);
// Up to two lines "<label>: <date>\n"; a line whose date shows empty is left out.
QString lignesPeriode(const QVariant& debut, const QVariant& fin,
                      const QString& libelleDebut = QStringLiteral("Entree"),
                      const QString& libelleFin = QStringLiteral("Sortie prevue"));
// The first of one branch's `reservations` that holds a night of room `numero` from `debut` to `fin`,
// other than reservation `sauf`: the nights as the server counts them for the firm. A row that does
// not say its state (an answer's partial row) counts as live.
std::optional<Row> reservationSurNuits(const Rows& reservations, const QString& numero,
                                       const QDateTime& debut, const QDateTime& fin,
                                       const QString& sauf = {});
// "Réservation Martin du 01/01/2027 au 02/01/2027".
QString libelleReservation(const Row& reservation);
// The first booking of the room over [debut, fin): a live reservation, then an open stay, which
// holds its room up to the later of its planned departure and `maintenant`. Nothing when free.
std::optional<QString> conflitChambre(const Rows& reservations, const Rows& sejoursEnCours,
                                      const QString& numero, const QDateTime& debut, const QDateTime& fin,
                                      const QDateTime& maintenant, const QString& excludeReservationIu = {},
                                      const QString& excludeSejourIu = {});

}  // namespace hotelCalculs
