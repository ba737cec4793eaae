#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "produits/releve_stock.h"
#include "produits/suppression_produit.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The catalogue's actions on api_produits.php, over the firm's pushed products and journal, which every
// device's next reception carries; the figures are the device's own statements over those rows:
//   infos_suppression  (id, as the online lists give it) infos: produit, qte, nature, nb_ventes,
//                      nb_mouvements, en_panier (a pushed open basket's line, or the online checkout's)
//   delete_produit     (id, user) what a device's deletion pushes: the product's status "1" and its stock
//                      left by one journal row, together; a product already deleted is left as it is
//   update_produit     (id, data) the device's copy of a pushed product (data's idm and iu) gives its
//                      columns, but its status and stock, which the journal and the deletion own
//   get_mouvements     (barcode, startDate, endDate) the period's sale and journal rows and `report`, the
//                      signed sum of the rows before the period
// A request without idm is refused with a message.
namespace endpointCatalogue {
namespace {

// The firm's pushed rows under the devices' tables, each with the columns the device's statements name
// even where no pushed row carries one (a firm that never sold has no sale table).
void copier(ConnexionSqlite& b, const QString& idm, ConnexionSqlite& copie) {
  copie.ouvrir(QStringLiteral(":memory:"));
  lignes_poussees_essai::copier(b, idm, copie, {"produits", "ventes", "entre_sorties"});
  static const QList<std::pair<QString, QStringList>> voulues{
      {QStringLiteral("produits"), {"id", "produit", "qte", "nature"}},
      {QStringLiteral("ventes"),
       {"idm", "id_suc", "barcode", "status", "id_produit", "date_operation", "qte", "nature",
        "vendre_sans_stock"}},
      {QStringLiteral("entre_sorties"),
       {"idm", "id_suc", "barcode", "status", "date_operation", "operation", "qte", "motif"}}};
  for (const auto& [table, colonnes] : voulues) {
    QStringList presentes;
    for (const Row& c : copie.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
      presentes << c.value(QStringLiteral("name")).toString();
    if (presentes.isEmpty()) {
      copie.execute(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, colonnes.join(QLatin1Char(','))));
      continue;
    }
    for (const QString& c : colonnes)
      if (!presentes.contains(c))
        copie.execute(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2").arg(table, c));
  }
}

// The firm's pushed product of that online id; empty when there is none.
Row produit(ConnexionSqlite& b, qint64 id, const QString& idm) {
  return b
      .rawQuery(QStringLiteral("SELECT id, id_suc, produit, qte, nature, barcode, status FROM ") +
                    lignes_poussees_essai::sqlProduits() + QStringLiteral(" AS p WHERE id = ? AND idm = ?"),
                {id, idm})
      .value(0);
}

InfosSuppression infosDe(const Row& p) {
  InfosSuppression i;
  i.produit = p.value(QStringLiteral("produit")).toString();
  i.qte = p.value(QStringLiteral("qte")).toDouble();
  i.nature = p.value(QStringLiteral("nature")).toString();
  return i;
}

ReponseHttp infos(ConnexionSqlite& b, qint64 id, const QString& idm, const QString& suc) {
  const Row p = produit(b, id, idm);
  if (p.isEmpty()) return reponseEssai::refus(QStringLiteral("Produit introuvable"));
  const QString bc = p.value(QStringLiteral("barcode")).toString();
  ConnexionSqlite copie;
  copier(b, idm, copie);
  const InfosSuppression comptes = SuppressionProduit::infosLocales(copie, id, bc, idm, suc);
  const InfosSuppression i = infosDe(p);
  const bool enCaisse =
      !b.rawQuery(QStringLiteral("SELECT 1 FROM caisse_ventes WHERE CAST(id_produit AS INTEGER) = ? AND "
                                 "idm = ? AND status = '3' LIMIT 1"),
                  {id, idm})
           .isEmpty();
  return reponseEssai::succes(
      {{QStringLiteral("infos"), QJsonObject{{QStringLiteral("produit"), i.produit},
                                             {QStringLiteral("qte"), i.qte},
                                             {QStringLiteral("nature"), i.nature},
                                             {QStringLiteral("nb_ventes"), comptes.nbVentes},
                                             {QStringLiteral("nb_mouvements"), comptes.nbMouvements},
                                             {QStringLiteral("en_panier"), comptes.enPanier || enCaisse}}}});
}

ReponseHttp supprimer(ConnexionSqlite& b, qint64 id, const QString& idm, const QString& suc,
                      const QString& utilisateur) {
  const Row p = produit(b, id, idm);
  if (p.isEmpty() || p.value(QStringLiteral("id_suc")).toString() != suc)
    return reponseEssai::refus(QStringLiteral("Produit introuvable"));
  // Sent again after a cut: its stock left once already.
  if (p.value(QStringLiteral("status")).toString() != QLatin1String("0")) return reponseEssai::succes();
  const InfosSuppression i = infosDe(p);
  const QString bc = p.value(QStringLiteral("barcode")).toString();
  dansTransaction(b, [&] {
    QVariantMap marque{{QStringLiteral("status"), QStringLiteral("1")}};
    if (i.suivi() && !bc.isEmpty() && i.qte != 0) {
      Row sortie = SuppressionProduit::ligneSortie(
          QStringLiteral("SUPPR") + QString::number(horloge::epochMs()) + QLatin1Char('_') + bc, bc, i, idm,
          suc, utilisateur, {});
      sortie.remove(QStringLiteral("etat"));
      lignes_poussees_essai::deposer(b, QStringLiteral("entre_sorties"), idm, suc,
                                     QJsonObject::fromVariantMap(sortie));
      // The stock a device keeps on the row once its journal is out, for a product without a balance.
      marque.insert(QStringLiteral("qte"), 0);
    }
    lignes_poussees_essai::changerPoussee(b, -id, marque);
  });
  return reponseEssai::succes();
}

ReponseHttp miseAJour(ConnexionSqlite& b, const QString& data) {
  QJsonObject o = QJsonDocument::fromJson(data.toUtf8()).object();
  if (o.isEmpty()) return reponseEssai::refus(QStringLiteral("Données manquantes"));
  const std::optional<qint64> id = lignes_poussees_essai::idProduit(
      b, serveur::texte(o.value(QLatin1String("idm"))), serveur::texte(o.value(QLatin1String("iu"))));
  // A product no device pushed has no copy here to follow.
  if (!id) return reponseEssai::succes();
  for (const char* c : {"id", "etat", "status", "qte", "idm", "id_suc", "iu", "_lid", "_base"})
    o.remove(QLatin1String(c));
  lignes_poussees_essai::changerPoussee(b, -*id, o.toVariantMap());
  return reponseEssai::succes();
}

ReponseHttp mouvements(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm, const QString& suc) {
  const QString bc = r.valeur(QStringLiteral("barcode"));
  const QString debut = r.valeur(QStringLiteral("startDate"));
  ConnexionSqlite copie;
  copier(b, idm, copie);
  QJsonArray a;
  for (const Row& m :
       ReleveStock::mouvementsLocaux(copie, bc, idm, suc, debut, r.valeur(QStringLiteral("endDate")))) {
    QJsonObject o = QJsonObject::fromVariantMap(m);
    // As the PHP side sends them: quantities as text.
    o.insert(QStringLiteral("qte"), m.value(QStringLiteral("qte")).toString());
    a.append(o);
  }
  return reponseEssai::succes(
      {{QStringLiteral("data"), a},
       {QStringLiteral("report"), QString::number(ReleveStock::reportLocal(copie, bc, idm, suc, debut))}});
}

ReponseHttp catalogueEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  const qint64 id = r.valeur(QStringLiteral("id")).toLongLong();
  if (action == QLatin1String("update_produit")) return miseAJour(b, r.valeur(QStringLiteral("data")));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  if (action == QLatin1String("infos_suppression")) return infos(b, id, idm, suc);
  if (action == QLatin1String("delete_produit"))
    return supprimer(b, id, idm, suc, r.valeur(QStringLiteral("user")));
  return mouvements(b, r, idm, suc);
}

}  // namespace
}  // namespace endpointCatalogue

std::optional<ReponseHttp> produitsCatalogueEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  static const QStringList actions{"infos_suppression", "delete_produit", "update_produit", "get_mouvements"};
  if (!actions.contains(r.valeur(QStringLiteral("action")))) return std::nullopt;
  return serveur.avecBase([&](ConnexionSqlite& b) { return endpointCatalogue::catalogueEssai(b, r); });
}
