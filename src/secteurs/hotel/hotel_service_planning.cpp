// The occupation planning: 14 days of every room, from the rooms, the stays in progress and the
// pending reservations.
#include <optional>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"

namespace hotelServicePlanning {
namespace {
// Counted from the start date itself: a planning opened on 1 March runs through 14 March.
constexpr int kJours = 14;

// A booking's calendar dates, both included; nothing when either end cannot be read.
struct Periode {
  QDate debut;
  QDate fin;
};
// The times of day are dropped: an entry on the 3rd at 23:00 with an exit on the 5th at 09:00
// gives the three days 3, 4 and 5.
std::optional<Periode> periode(const QVariant& debut, const QVariant& fin) {
  const auto d = hotelCalculs::lireDate(debut);
  const auto f = hotelCalculs::lireDate(fin);
  if (!d || !f) return std::nullopt;
  return Periode{d->date(), f->date()};
}
// Each room number's readable periods, in the order the rows came: dates are read once per row rather
// than once per room and day.
QHash<QString, QList<Periode>> parChambre(const Rows& lignes, const char* debut, const char* fin) {
  QHash<QString, QList<Periode>> r;
  for (const Row& l : lignes)
    if (const auto p =
            hotelServicePlanning::periode(l.value(QLatin1String(debut)), l.value(QLatin1String(fin))))
      r[enTexte::champ(l, "chambre_numero")].append(*p);
  return r;
}
// Both bounds count as covered. A room without periods, or a period whose end precedes its start,
// covers nothing.
bool couvre(const QList<Periode>& periodes, const QDate& jour) {
  for (const Periode& p : periodes)
    if (jour >= p.debut && jour <= p.fin) return true;
  return false;
}
}  // namespace
}  // namespace hotelServicePlanning

QString HotelService::_jour(const QDate& jour) { return jour.toString(formatsDate::kJourStocke); }

// Each day's state is chosen in order: a stay in progress, then a reservation, then the room's own
// status. A room under maintenance and reserved from the 3rd to the 5th shows "reservee" on those
// three days and "maintenance" on the others.
HotelService::PlanningHotel HotelService::planningDepuis(const Rows& chambres, const Rows& sejours,
                                                         const Rows& reservations, const QDateTime& debut) {
  PlanningHotel p;
  const QDate premier = debut.date();
  const QHash<QString, QList<hotelServicePlanning::Periode>> occupations =
      hotelServicePlanning::parChambre(sejours, "date_entree", "date_sortie_prevue");
  const QHash<QString, QList<hotelServicePlanning::Periode>> reservees =
      hotelServicePlanning::parChambre(reservations, "date_debut", "date_fin");
  for (const Row& c : chambres) {
    const QString numero = enTexte::champ(c, "numero");
    QString statut = enTexte::champ(c, "statut");
    if (statut.isEmpty()) statut = QStringLiteral("libre");
    QHash<QString, QString> jours;
    for (int i = 0; i < hotelServicePlanning::kJours; ++i) {
      const QDate jour = premier.addDays(i);
      QString etat;
      if (hotelServicePlanning::couvre(occupations.value(numero), jour))
        etat = QStringLiteral("occupee");
      else if (hotelServicePlanning::couvre(reservees.value(numero), jour))
        etat = QStringLiteral("reservee");
      // Only "occupee" and "maintenance" pass from the room to a day without a booking; any other
      // status shows as "libre".
      if (etat.isEmpty())
        etat = statut == QLatin1String("occupee") || statut == QLatin1String("maintenance")
                   ? statut
                   : QStringLiteral("libre");
      jours.insert(_jour(jour), etat);
    }
    // The result holds one entry per room number: a later row with the same number replaces the
    // days but keeps the first row's place.
    bool remplace = false;
    for (auto& [n, j] : p)
      if (n == numero) {
        j = jours;
        remplace = true;
      }
    if (!remplace) p.append({numero, jours});
  }
  return p;
}

// The start date is taken by value so that the coroutine still holds it after waiting for the
// three reads.
QCoro::Task<HotelService::PlanningHotel> HotelService::planning(QDateTime debut) {
  _ensure();
  const Rows chambres = co_await getChambres();
  const Rows sejours = co_await getSejours(QStringLiteral("en_cours"));
  const Rows reservations = co_await getReservations();
  co_return planningDepuis(chambres, sejours, reservations, debut);
}
