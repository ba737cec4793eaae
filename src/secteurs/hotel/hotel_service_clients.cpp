// The guests' side of the stays: one stay's activity for the client file, and the clients' history.
#include <algorithm>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"

namespace hotelServiceClients {
namespace {
// The two plain marks take numbers 1 and 2, so ?3 and ?4 follow them and the bound values must
// keep that order. date() gives NULL for text it cannot read, and IS NOT then holds, so such a
// stay is kept. A rolled-over day, such as 2024-02-30 turned into 2024-03-01, differs from its own
// text and is kept too.
const QString kSqlHistorique = QStringLiteral(
    "SELECT * FROM hotel_sejours WHERE idm = ? AND id_suc = ? AND status = '0' AND statut IN ('en_cours', "
    "'cloture') AND (substr(COALESCE(date_entree, ''), 1, 10) BETWEEN ?3 AND ?4 OR "
    "date(substr(COALESCE(date_entree, ''), 1, 10)) IS NOT substr(COALESCE(date_entree, ''), 1, 10)) "
    "ORDER BY CASE statut WHEN 'en_cours' THEN 0 ELSE 1 END, date_entree DESC");

}  // namespace
}  // namespace hotelServiceClients

ActiviteSejourHotel HotelService::activiteDepuis(const Row& s, const Row& config, const Rows& consos,
                                                 const QDateTime& maintenant, const Rows& factures,
                                                 const Rows& paiementsFactures) {
  ActiviteSejourHotel a;
  a.devise = enTexte::champOu(s, "devise", QStringLiteral("FC"));
  a.montantChambre = hotelCalculs::montantChambre(s, config, maintenant);
  a.nbUnites = lecteurNombre::champ(s, "nb_unites");
  // A closed stay keeps the unit count stored on its row; an open one is counted up to
  // `maintenant`, so its figure grows between two calls.
  a.unitesFacturees = enTexte::champ(s, "statut") == QLatin1String("cloture")
                          ? a.nbUnites
                          : hotelCalculs::unitesFacturees(s, config, maintenant);
  a.mode = enTexte::champOu(s, "mode_tarif", QStringLiteral("nuitee"));
  // The actual departure comes before the planned one; if the chosen text reads as no date, the
  // stay is measured up to now.
  const QString sortie = enTexte::champOu(s, "date_sortie_reelle", enTexte::champ(s, "date_sortie_prevue"));
  const QDateTime entree =
      hotelCalculs::lireDate(s.value(QStringLiteral("date_entree"))).value_or(maintenant);
  const QDateTime fin = hotelCalculs::lireDate(sortie).value_or(maintenant);
  // Whole 24-hour spans, at least one: 36 hours is 129600 / 86400 = 1, ten minutes gives 0 and is
  // raised to 1, as is an end before the arrival.
  a.nbJours = int(std::max<qint64>(1, entree.secsTo(fin) / 86400));
  a.consommations = consos;
  monnaie::Sommes conso;
  for (const Row& c : consos) {
    const double m = lecteurNombre::champ(c, "montant");
    const QString devise = enTexte::champOu(c, "devise", a.devise);
    // `totalConso` holds the stay's currency alone. On a stay in FC, a consumption of 5 USD leaves
    // it unchanged and shows up in `consoParDevise`.
    if (devise == a.devise) a.totalConso += m;
    conso.ajouter(devise, m);
  }
  a.consoParDevise = conso.liste();
  a.totalParDevise = monnaie::Sommes().ajouter(a.devise, a.montantChambre).ajouter(conso).liste();
  a.acompte = lecteurNombre::champ(s, "acompte");
  a.du = duDepuis(s, a.montantChambre, consos, factures, paiementsFactures);
  a.dejaPaye = a.du.dejaPaye;
  a.resteParDevise = a.du.resteParDevise;
  a.reste = a.du.reste;
  // A figure in the stay's currency; amounts in other currencies are found in `totalParDevise`.
  a.totalGeneral = a.montantChambre + a.totalConso;
  return a;
}

QCoro::Task<ActiviteSejourHotel> HotelService::activiteSejour(Row sejour) {
  _ensure();
  const Row config = co_await getConfig();
  const QString iu = enTexte::champ(sejour, "iu");
  const Rows consos = co_await getConsommations(iu);
  const FacturesSejourHotel f = co_await facturesDuSejour(iu);
  // The clock is read after the last wait, so an open stay is priced at the moment its rows are
  // all in hand.
  co_return activiteDepuis(sejour, config, consos, horloge::maintenant(), f.factures, f.paiements);
}

Rows HotelService::filtrerHistorique(Rows sejours, const QDateTime& debut, const QDateTime& fin,
                                     const QString& recherche) {
  // The bounds widen to whole days: from 3 May 14:00 to 5 May 09:00 covers 3 May 00:00 to 5 May
  // 23:59:59.
  const QDateTime premier(debut.date(), QTime(0, 0));
  const QDateTime dernier(fin.date(), QTime(23, 59, 59));
  const QString q = recherche.trimmed().toLower();
  Rows r;
  for (const Row& s : sejours) {
    // Both bounds are included. An arrival that reads as no date passes, so that a badly dated
    // stay still shows in the history.
    if (const auto entree = hotelCalculs::lireDate(s.value(QStringLiteral("date_entree")));
        entree && (*entree < premier || *entree > dernier))
      continue;
    // The spaces keep the end of one field from joining the start of the next: a phone ending in 1
    // and room 2 do not answer a search for "12".
    const QString texte = enTexte::champ(s, "client_nom") + QLatin1Char(' ') + enTexte::champ(s, "societe") +
                          QLatin1Char(' ') + enTexte::champ(s, "client_tel") + QLatin1Char(' ') +
                          enTexte::champ(s, "chambre_numero");
    if (!q.isEmpty() && !texte.toLower().contains(q)) continue;
    r << s;
  }
  // The dates are compared as text, so newest first holds for dates written year first; an empty
  // one goes last. The sort is stable: at equal dates the open stays, loaded first, stay ahead of
  // the closed ones.
  std::stable_sort(r.begin(), r.end(), [](const Row& a, const Row& b) {
    return enTexte::champ(a, "date_entree") > enTexte::champ(b, "date_entree");
  });
  return r;
}

QCoro::Task<Rows> HotelService::historiqueClients(QDateTime debut, QDateTime fin, QString recherche) {
  _ensure();
  Rows tous;
  if (online()) {
    tous = co_await getSejours(QStringLiteral("en_cours"));
    tous += co_await getSejours(QStringLiteral("cloture"));
  } else {
    // Years of closed stays: only those the period can keep leave the database, the arrivals within
    // its days and those that read as no date; the exact rule then applies to them.
    co_await DatabaseService::instance().database();
    tous = DatabaseService::instance().rawQuery(
        hotelServiceClients::kSqlHistorique, {_idm, _idSuc, debut.date().toString(formatsDate::kJourStocke),
                                              fin.date().toString(formatsDate::kJourStocke)});
  }
  // Both sources pass through the same filter. The search text is applied nowhere else, and online
  // the period isn't either.
  co_return filtrerHistorique(std::move(tous), debut, fin, recherche);
}
