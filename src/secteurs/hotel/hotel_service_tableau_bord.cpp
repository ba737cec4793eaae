// The occupancy board: room counts and rate, open stays and reservations, what invoices and rents
// still owe, and the day's departures, arrivals, no-shows and late rents.
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"

namespace hotelServiceTableauBord {
namespace {
// A row without a currency counts as "FC", so its amount still joins a currency total instead of
// forming a nameless one.
QString devise(const Row& r) {
  const QString d = enTexte::champ(r, "devise");
  return d.isEmpty() ? QStringLiteral("FC") : d;
}
// Keeps the text before the first 'T', so "2024-03-05T14:00" gives "2024-03-05" and a value
// without a 'T' comes back whole.
QString jour(const Row& r, const char* cle) { return enTexte::champ(r, cle).section(QLatin1Char('T'), 0, 0); }
}  // namespace
}  // namespace hotelServiceTableauBord

// Works only on the rows and the time it is given, so the result can be reproduced for any moment.
// Each output row has its currency already filled in, which statistiquesDepuis relies on.
Rows HotelService::loyersEnRetardDepuis(const QList<QPair<Row, Rows>>& locatairesEtLoyers,
                                        const QDateTime& maintenant) {
  // Periods are compared with this key as text, so both must share one format whose alphabetical
  // order is also the order of the months.
  const QString mois = maintenant.date().toString(formatsDate::kMoisCle);
  Rows r;
  for (const auto& [locataire, loyers] : locatairesEtLoyers)
    for (const Row& l : loyers) {
      const double du = hotelCalculs::nombre(l.value(QStringLiteral("montant_du")));
      const double paye = hotelCalculs::nombre(l.value(QStringLiteral("montant_paye")));
      const QString periode = enTexte::champ(l, "periode");
      // The current month counts whatever the tenant's due day.
      if (montants::centimes(du) - montants::centimes(paye) <= 0 || periode.isEmpty() || periode > mois)
        continue;
      // Due and paid stay separate here, and the full due amount is kept even after a part
      // payment; statistiquesDepuis does the subtraction.
      r << Row{{QStringLiteral("locataire"), enTexte::champ(locataire, "nom")},
               {QStringLiteral("periode"), periode},
               {QStringLiteral("du"), du},
               {QStringLiteral("paye"), paye},
               {QStringLiteral("devise"), hotelServiceTableauBord::devise(l)}};
    }
  return r;
}

StatistiquesHotel HotelService::statistiquesDepuis(const Rows& chambres, const Rows& sejoursEnCours,
                                                   const Rows& reservations, const Rows& factures,
                                                   const Rows& loyersRetard) {
  StatistiquesHotel s;
  s.chambresTotal = int(chambres.size());
  for (const Row& c : chambres) {
    const QString statut = enTexte::champ(c, "statut");
    // A room with any other status counts in the total only, so occupied plus free can be less
    // than the total.
    if (statut == QLatin1String("occupee")) ++s.chambresOccupees;
    if (statut == QLatin1String("libre")) ++s.chambresLibres;
  }
  // 100.0 forces a floating-point division: 3 occupied rooms out of 8 give 37.5. With no rooms the
  // rate is 0, which avoids dividing by zero.
  s.taux = s.chambresTotal > 0 ? s.chambresOccupees * 100.0 / s.chambresTotal : 0.0;
  s.sejoursEncours = int(sejoursEnCours.size());
  s.reservations = int(reservations.size());
  monnaie::Sommes impayes, arrieres;
  for (const Row& f : factures) {
    const double solde = hotelCalculs::nombre(f.value(QStringLiteral("solde")));
    // Cancelled invoices are left out even if they still carry a balance, and settled or overpaid
    // ones neither count nor reduce what others owe.
    if (enTexte::champ(f, "statut") == QLatin1String("annulee") || !monnaie::positif(solde)) continue;
    ++s.impayesN;
    impayes.ajouter(hotelServiceTableauBord::devise(f), solde);
  }
  s.impayes = impayes.liste();
  s.retardN = int(loyersRetard.size());
  // Adding the due amount and then the negated payment under the same currency leaves the
  // remainder: 100 due and 60 paid adds 40.
  for (const Row& l : loyersRetard)
    arrieres.ajouter(enTexte::champ(l, "devise"), hotelCalculs::nombre(l.value(QStringLiteral("du"))))
        .ajouter(enTexte::champ(l, "devise"), -hotelCalculs::nombre(l.value(QStringLiteral("paye"))));
  s.arrieres = arrieres.liste();
  return s;
}

// Does not test any status itself, so the caller chooses which stays and reservations are
// considered.
AlertesHotel HotelService::alertesDepuis(const Rows& sejoursEnCours, const Rows& reservations,
                                         Rows loyersRetard, const QDateTime& maintenant) {
  AlertesHotel a;
  const QString aujourdhui = _jour(maintenant.date());
  // Midnight is the limit, not the current time: a guest expected at 08:00 today is still an
  // arrival at noon, while one expected yesterday at 23:00 is a no-show.
  const QDateTime minuit(maintenant.date(), QTime(0, 0));
  for (const Row& s : sejoursEnCours)
    if (hotelServiceTableauBord::jour(s, "date_sortie_prevue") == aujourdhui) a.departs << s;
  for (const Row& r : reservations) {
    if (hotelServiceTableauBord::jour(r, "date_debut") == aujourdhui) a.arrivees << r;
    // A start that cannot be read is never a no-show.
    if (const auto d = hotelCalculs::lireDate(r.value(QStringLiteral("date_debut"))); d && *d < minuit)
      a.noshow << r;
  }
  a.loyersRetard = std::move(loyersRetard);
  return a;
}

// Loads rents one tenant at a time, each request waiting for the previous one, so the duration
// grows with the number of tenants.
QCoro::Task<Rows> HotelService::loyersEnRetard() {
  _ensure();
  const Rows locataires = co_await getLocataires();
  QList<QPair<Row, Rows>> parLocataire;
  for (const Row& l : locataires) {
    Rows loyers = co_await getLoyers(enTexte::champ(l, "iu"));
    parLocataire.append({l, std::move(loyers)});
  }
  co_return loyersEnRetardDepuis(parLocataire, horloge::maintenant());
}

// The loads run one after another, so a change made between two of them can show in one figure and
// not in another.
QCoro::Task<StatistiquesHotel> HotelService::statistiques() {
  _ensure();
  const Rows chambres = co_await getChambres();
  const Rows sejours = co_await getSejours(QStringLiteral("en_cours"));
  const Rows reservations = co_await getReservations();
  const Rows factures = co_await getFactures();
  const Rows loyers = co_await loyersEnRetard();
  co_return statistiquesDepuis(chambres, sejours, reservations, factures, loyers);
}

QCoro::Task<AlertesHotel> HotelService::alertes() {
  _ensure();
  const Rows sejours = co_await getSejours(QStringLiteral("en_cours"));
  const Rows reservations = co_await getReservations();
  Rows loyers = co_await loyersEnRetard();
  // The late rents are moved through to the result, so loyers must not be read after this call.
  co_return alertesDepuis(sejours, reservations, std::move(loyers), horloge::maintenant());
}
