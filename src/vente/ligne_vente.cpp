#include "vente/ligne_vente.h"

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "stock/stock_service.h"
#include "vente/contexte_vente.h"

const QString LigneVente::kPanier = QStringLiteral("3");
const QString LigneVente::kPaye = QStringLiteral("0");
const QString LigneVente::kSupprime = QStringLiteral("1");
const QString LigneVente::kCredit = QStringLiteral("5");
const QString LigneVente::kLocationBus = QStringLiteral("6");

Row LigneVente::baseLigne(const ContexteVente& c, const QVariant& produit, qint64 idProduit) {
  return {{QStringLiteral("produit"), produit},
          {QStringLiteral("id_produit"), QString::number(idProduit)},
          {QStringLiteral("mois"), c.mois},
          {QStringLiteral("annee"), c.annee},
          {QStringLiteral("date_operation"), c.date},
          {QStringLiteral("facture"), c.facture},
          {QStringLiteral("user"), c.nom},
          {QStringLiteral("status"), kPanier},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSuc},
          {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
          {QStringLiteral("operation"), QStringLiteral("Sortie")},
          {QStringLiteral("id_user"), c.email},
          {QStringLiteral("iu"), newIu(c.idUser)}};
}

Row LigneVente::valeursAugmentees(const Row& produit, double qte) {
  const double pa = lecteurNombre::champ(produit, "pa");
  const double pv = lecteurNombre::champ(produit, "pv");
  return {
      {QStringLiteral("qte"), qte},
      {QStringLiteral("qte_vente"), qte},
      {QStringLiteral("remise"), lecteurNombre::champ(produit, "remise") * qte},
      {QStringLiteral("tva"), lecteurNombre::champ(produit, "tva") * pv / 100.0 * qte},
      {QStringLiteral("tot_pa"), pa * qte},
      {QStringLiteral("tot_pv"), pv * qte},
  };
}

Row LigneVente::nouvelleLignePanier(const Row& produit, double qte, const ContexteVente& c,
                                    const QString& numeroLot, const QString& dateExpiration) {
  const QDateTime maintenant = horloge::maintenant();
  const double pv = lecteurNombre::champ(produit, "pv");
  // A text id is parsed; the server wants a number.
  const QVariant id = produit.value(QStringLiteral("id"));
  const qint64 idProduit = id.toString().trimmed().toLongLong();
  Row l = valeursAugmentees(produit, qte);
  l.insert(QStringLiteral("produit"), enTexte::champ(produit, "produit"));
  l.insert(QStringLiteral("id_produit"), idProduit);
  l.insert(QStringLiteral("pa"), lecteurNombre::champ(produit, "pa"));
  l.insert(QStringLiteral("pv"), pv);
  l.insert(QStringLiteral("mois"), maintenant.date().toString(formatsDate::kMois));
  l.insert(QStringLiteral("annee"), maintenant.date().toString(formatsDate::kAnnee));
  l.insert(QStringLiteral("id_categorie"), enTexte::champ(produit, "id_categorie"));
  l.insert(QStringLiteral("facture"), c.idUser);
  l.insert(QStringLiteral("client"), QString());
  l.insert(QStringLiteral("date_operation"), maintenant.date().toString(formatsDate::kJourStocke));
  l.insert(QStringLiteral("user"), c.nom);
  l.insert(QStringLiteral("status"), kPanier);
  l.insert(QStringLiteral("idm"), c.idm);
  l.insert(QStringLiteral("id_suc"), c.idSuc);
  l.insert(QStringLiteral("mode_paiement"), QStringLiteral("Cash"));
  l.insert(QStringLiteral("tel_client"), QString());
  l.insert(QStringLiteral("operation"), QStringLiteral("Sortie"));
  l.insert(QStringLiteral("id_user"), c.email);
  l.insert(QStringLiteral("iu"), newIu(c.idUser));
  l.insert(QStringLiteral("barcode"), StockService::bcStr(produit.value(QStringLiteral("barcode"))));
  l.insert(QStringLiteral("devise"), enTexte::champ(produit, "devise"));
  l.insert(QStringLiteral("unite_vente"), QStringLiteral("detail"));
  l.insert(QStringLiteral("qte_par_gros"), lecteurNombre::champ(produit, "qte_par_gros"));
  l.insert(QStringLiteral("date_expiration"), dateExpiration);
  l.insert(QStringLiteral("numero_lot"), numeroLot);
  l.insert(QStringLiteral("pv_gros"), pv);
  l.insert(QStringLiteral("nature"), enTexte::champ(produit, "nature"));
  l.insert(QStringLiteral("vendre_sans_stock"),
           c.vendreSansStock ? QStringLiteral("oui") : QStringLiteral("non"));
  l.insert(QStringLiteral("controle_stock"), QStringLiteral("oui"));
  l.insert(QStringLiteral("vente_stock_insuffisant"),
           c.venteStockInsuffisant ? QStringLiteral("oui") : QStringLiteral("non"));
  return l;
}

QJsonObject LigneVente::formeEnLigne(const Row& ligne) { return QJsonObject::fromVariantMap(ligne); }
