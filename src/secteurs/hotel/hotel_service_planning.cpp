// The occupation planning: 14 days of every room, from the rooms, the stays in progress and the
// pending reservations.
#include "core/en_texte.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"

namespace {
constexpr int kJoursHPL = 14;

// A day lies within the calendar dates of a start and an end, both included; unreadable ends cover nothing.
bool couvreHPL(const QDate& jour, const QVariant& debut, const QVariant& fin) {
  const auto d = hotelCalculs::lireDate(debut);
  const auto f = hotelCalculs::lireDate(fin);
  if (!d || !f) return false;
  return jour >= d->date() && jour <= f->date();
}
}  // namespace

QString HotelService::_jour(const QDate& jour) { return jour.toString(QStringLiteral("yyyy-MM-dd")); }

HotelService::PlanningHotel HotelService::planningDepuis(const Rows& chambres, const Rows& sejours,
                                                         const Rows& reservations, const QDateTime& debut) {
  PlanningHotel p;
  const QDate premier = debut.date();
  for (const Row& c : chambres) {
    const QString numero = enTexte::champ(c, "numero");
    QString statut = enTexte::champ(c, "statut");
    if (statut.isEmpty()) statut = QStringLiteral("libre");
    QHash<QString, QString> jours;
    for (int i = 0; i < kJoursHPL; ++i) {
      const QDate jour = premier.addDays(i);
      QString etat;
      for (const Row& s : sejours)
        if (enTexte::champ(s, "chambre_numero") == numero &&
            couvreHPL(jour, s.value(QStringLiteral("date_entree")),
                      s.value(QStringLiteral("date_sortie_prevue")))) {
          etat = QStringLiteral("occupee");
          break;
        }
      if (etat.isEmpty())
        for (const Row& r : reservations)
          if (enTexte::champ(r, "chambre_numero") == numero &&
              couvreHPL(jour, r.value(QStringLiteral("date_debut")), r.value(QStringLiteral("date_fin")))) {
            etat = QStringLiteral("reservee");
            break;
          }
      if (etat.isEmpty())
        etat = statut == QLatin1String("occupee") || statut == QLatin1String("maintenance")
                   ? statut
                   : QStringLiteral("libre");
      jours.insert(_jour(jour), etat);
    }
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

QCoro::Task<HotelService::PlanningHotel> HotelService::planning(QDateTime debut) {
  _ensure();
  const Rows chambres = co_await getChambres();
  const Rows sejours = co_await getSejours(QStringLiteral("en_cours"));
  const Rows reservations = co_await getReservations();
  co_return planningDepuis(chambres, sejours, reservations, debut);
}
