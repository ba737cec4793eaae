#include "vente/contexte_vente.h"

#include <QDate>

#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preference.h"
#include "vente/ligne_vente.h"

ContexteVente ContexteVente::depuisPreferences() {
  ContexteVente c;
  c.idUser = preference::texte("id");
  c.facture = preference::renseigne(QStringLiteral("id"), QStringLiteral("no"));
  c.nom = preference::renseigne(QStringLiteral("nom"), QStringLiteral("no"));
  c.email = preference::renseigne(QStringLiteral("email"), QStringLiteral("no"));
  c.idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("no"));
  c.idSuc = preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("no"));
  c.vendreSansStock = preference::estOui("vendre_sans_stock");
  c.venteStockInsuffisant = preference::estOui("vente_stock_insuffisant");
  c.manquePermis = c.vendreSansStock || c.venteStockInsuffisant;
  const QDate jour = horloge::maintenant().date();
  c.date = jour.toString(QStringLiteral("yyyy-MM-dd"));
  c.mois = jour.toString(QStringLiteral("MM"));
  c.annee = QString::number(jour.year());
  return c;
}

Row ContexteVente::baseLigne(const QVariant& produit, qint64 idProduit) const {
  return {{QStringLiteral("produit"), produit},
          {QStringLiteral("id_produit"), QString::number(idProduit)},
          {QStringLiteral("mois"), mois},
          {QStringLiteral("annee"), annee},
          {QStringLiteral("date_operation"), date},
          {QStringLiteral("facture"), facture},
          {QStringLiteral("user"), nom},
          {QStringLiteral("status"), LigneVente::kPanier},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
          {QStringLiteral("operation"), QStringLiteral("Sortie")},
          {QStringLiteral("id_user"), email},
          {QStringLiteral("iu"), newIu(idUser)}};
}
