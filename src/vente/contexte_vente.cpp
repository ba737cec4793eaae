/*
 * Takes a snapshot of the seller's preferences and the current day, as the values a sale line is
 * written with.
 */
#include "vente/contexte_vente.h"

#include <QDate>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preference.h"

ContexteVente ContexteVente::depuisPreferences() {
  ContexteVente c;
  c.idUser = preference::texte("id");
  // Same preference as idUser, but "no" when missing, where idUser stays empty.
  c.facture = preference::renseigne(QStringLiteral("id"), QStringLiteral("no"));
  c.nom = preference::renseigne(QStringLiteral("nom"), QStringLiteral("no"));
  c.email = preference::renseigne(QStringLiteral("email"), QStringLiteral("no"));
  c.idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("no"));
  c.idSuc = preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("no"));
  c.vendreSansStock = preference::estOui("vendre_sans_stock");
  c.venteStockInsuffisant = preference::estOui("vente_stock_insuffisant");
  c.manquePermis = c.vendreSansStock || c.venteStockInsuffisant;
  // The clock is read once, so day, month and year agree even around midnight.
  const QDate jour = horloge::maintenant().date();
  c.date = jour.toString(formatsDate::kJourStocke);
  c.mois = jour.toString(formatsDate::kMois);
  c.annee = QString::number(jour.year());
  return c;
}
