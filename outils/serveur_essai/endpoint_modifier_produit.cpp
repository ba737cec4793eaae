#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "produits/produits_excel_service.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_clients.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/stock_service.h"

// The edit form's and the workbook import's endpoints, on the products the devices pushed, which change
// as a push would change them, so that every device's next reception carries it:
//   api_produit_update.php   stock_produit (the figured stock), get_categories, get_fournisseurs,
//                            get_emplacements (lists of names), update_produit_v2 (row, barcode across
//                            the branches, champs_toutes into the other branches' live copies, as
//                            propager_champs),
//                            changer_barcode (refused when another product holds the new code; sent
//                            again once done, a success: the product of its iu, or of update's id,
//                            holds it), propager_champs
//   api_import_produits.php  one batch of product maps, each a pushed product with its opening entry
//                            as the local import writes them (under the map's iu, else a key drawn
//                            here); a live name of the branch is ignored
namespace {

ReponseHttp refusMP(const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")}};
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

QJsonObject objetMP(const QString& texte) { return QJsonDocument::fromJson(texte.toUtf8()).object(); }

// The rows (auto_sync_lignes) of the pushed products that meet `where`, on idm, id_suc and barcode.
QList<qint64> poussesMP(ConnexionSqlite& b, const QString& where, const QVariantList& args) {
  QList<qint64> rangs;
  for (const Row& l :
       b.rawQuery(QStringLiteral("SELECT -id AS r FROM ") + lignes_poussees_essai::sqlProduits() +
                      QStringLiteral(" AS p WHERE id < 0 AND ") + where,
                  args))
    rangs << l.value(QStringLiteral("r")).toLongLong();
  return rangs;
}

// The other branches' copies of a product (idm, barcode, the editing branch) that a field for every
// branch reaches: the live ones, as the local edit's; a deleted copy keeps what it had.
const QString kAutresCopiesMP = QStringLiteral("idm = ? AND barcode = ? AND id_suc != ? AND status = '0'");

// Writes the fields into the pushed products selected.
void fusionnerMP(ConnexionSqlite& b, const QString& where, const QVariantList& args,
                 const QJsonObject& champs) {
  // The keys and the stock are the push's and the journal's, never an edit's.
  QVariantMap pousses = champs.toVariantMap();
  for (const char* c : {"id", "idm", "id_suc", "iu", "etat", "qte", "_lid", "_base"})
    pousses.remove(QLatin1String(c));
  if (pousses.isEmpty()) return;
  for (const qint64 rang : poussesMP(b, where, args)) lignes_poussees_essai::changerPoussee(b, rang, pousses);
}

bool tenuMP(ConnexionSqlite& b, const QString& idm, const QString& barcode) {
  return !poussesMP(b, QStringLiteral("idm = ? AND barcode = ?"), {idm, barcode}).isEmpty();
}

// False when another product of the firm holds the new code.
bool changerBarcodeMP(ConnexionSqlite& b, const QString& idm, const QString& ancien, const QString& nouveau) {
  if (ancien == nouveau) return true;
  if (tenuMP(b, idm, nouveau)) return false;
  // The firm's pushed rows follow, as the device's cascade renames its own.
  const QString tables = QStringLiteral("'") +
                         StockService::tablesDuCodeBarres().join(QStringLiteral("', '")) +
                         QStringLiteral("'");
  dansTransaction(b, [&] {
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT rowid AS r FROM auto_sync_lignes WHERE tbl IN (%1) AND "
                                   "idm = ? AND CAST(json_extract(donnees, '$.barcode') AS TEXT) = ?")
                        .arg(tables),
                    {idm, ancien}))
      lignes_poussees_essai::changerPoussee(b, l.value(QStringLiteral("r")).toLongLong(),
                                            {{QStringLiteral("barcode"), nouveau}});
  });
  return true;
}

QJsonArray colonneMP(const Rows& rows, const QString& colonne) {
  QJsonArray a;
  for (const Row& r : rows) a.append(r.value(colonne).toString());
  return a;
}

ReponseHttp modifierProduitMP(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return refusMP(QStringLiteral("Identifiant de l'entreprise manquant"));
  if (action == QLatin1String("stock_produit")) {
    const std::optional<double> pousse = serveur.avecBase([&](ConnexionSqlite& b) {
      return lignes_poussees_essai::stock(b, idm, suc, r.valeur(QStringLiteral("barcode")));
    });
    if (!pousse) return refusMP(QStringLiteral("Produit introuvable"));
    return reponseEssai::succes({{QStringLiteral("qte"), *pousse}});
  }
  if (action == QLatin1String("get_categories"))
    return reponseEssai::succes({{QStringLiteral("data"), colonneMP(serveur.avecBase([&](ConnexionSqlite& b) {
                                    return categoriesProduitsEssai(b, idm);
                                  }),
                                                                    QStringLiteral("categorie"))}});
  if (action == QLatin1String("get_fournisseurs"))
    return reponseEssai::succes({{QStringLiteral("data"), colonneMP(serveur.avecBase([&](ConnexionSqlite& b) {
                                    return nomsFournisseursEssai(b, idm);
                                  }),
                                                                    QStringLiteral("nom"))}});
  if (action == QLatin1String("get_emplacements"))
    return reponseEssai::succes({{QStringLiteral("data"), colonneMP(serveur.avecBase([&](ConnexionSqlite& b) {
                                    return emplacementsEssai(b, idm, suc, QStringLiteral("code"));
                                  }),
                                                                    QStringLiteral("code"))}});
  if (action == QLatin1String("changer_barcode")) {
    const QString nouveau = r.valeur(QStringLiteral("nouveau"));
    const QString iu = r.valeur(QStringLiteral("iu"));
    const bool ok = serveur.avecBase([&](ConnexionSqlite& b) {
      // Sent again after a cut: the product of that key holds the new code already.
      return (!iu.isEmpty() &&
              !poussesMP(b, QStringLiteral("idm = ? AND iu = ? AND barcode = ?"), {idm, iu, nouveau})
                   .isEmpty()) ||
             changerBarcodeMP(b, idm, r.valeur(QStringLiteral("ancien")), nouveau);
    });
    return ok ? reponseEssai::succes() : refusMP(QStringLiteral("Code-barres déjà utilisé"));
  }
  if (action == QLatin1String("propager_champs")) {
    const QJsonObject champs = objetMP(r.valeur(QStringLiteral("champs")));
    if (champs.isEmpty()) return refusMP(QStringLiteral("Champs manquants"));
    serveur.avecBase([&](ConnexionSqlite& b) {
      dansTransaction(b, [&] {
        fusionnerMP(b, kAutresCopiesMP,
                    {idm, r.valeur(QStringLiteral("barcode")), r.valeur(QStringLiteral("suc_origine"))},
                    champs);
      });
    });
    return reponseEssai::succes();
  }
  if (action == QLatin1String("update_produit_v2")) {
    const QString ancien = r.valeur(QStringLiteral("barcode"));
    const QString nouveau = r.valeur(QStringLiteral("nouveau_barcode"));
    const QJsonObject data = objetMP(r.valeur(QStringLiteral("data")));
    const QJsonObject toutes = objetMP(r.valeur(QStringLiteral("champs_toutes")));
    const QString refus = serveur.avecBase([&](ConnexionSqlite& b) -> QString {
      const QString branche = QStringLiteral("idm = ? AND id_suc = ? AND barcode = ?");
      // Sent again after a cut: the product of that id holds the new code already.
      const qint64 id = r.valeur(QStringLiteral("id")).toLongLong();
      const bool fait =
          ancien != nouveau && id < 0 &&
          !poussesMP(b, branche + QStringLiteral(" AND id = ?"), {idm, suc, nouveau, id}).isEmpty();
      if (!fait && poussesMP(b, branche, {idm, suc, ancien}).isEmpty())
        return QStringLiteral("Produit introuvable");
      QString refus;
      // The new code, the row and the other branches' copies: one change, whole or not at all.
      dansTransaction(b, [&] {
        if (!fait && !changerBarcodeMP(b, idm, ancien, nouveau)) {
          refus = QStringLiteral("Code-barres déjà utilisé");
          return;
        }
        fusionnerMP(b, branche, {idm, suc, nouveau}, data);
        if (!toutes.isEmpty()) fusionnerMP(b, kAutresCopiesMP, {idm, nouveau, suc}, toutes);
      });
      return refus;
    });
    if (!refus.isEmpty()) return refusMP(refus);
    return reponseEssai::succes(
        {{QStringLiteral("action"),
          ancien == nouveau ? QStringLiteral("update") : QStringLiteral("update+barcode")}});
  }
  return refusMP();
}

// The import's category of that name, a pushed row made on first use as the categories screen makes one.
QString categorieMP(ConnexionSqlite& b, const QString& idm, const QString& nom) {
  if (nom.isEmpty()) return {};
  for (const Row& c : categoriesProduitsEssai(b, idm))
    if (c.value(QStringLiteral("categorie")).toString().trimmed().compare(nom, Qt::CaseInsensitive) == 0)
      return c.value(QStringLiteral("iu")).toString();
  const QString iu = lignes_poussees_essai::cleOuTiree({}, QStringLiteral("A"));
  lignes_poussees_essai::enregistrer(b, QStringLiteral("categories_essai"), idm, {},
                                     {{QStringLiteral("categorie"), nom},
                                      {QStringLiteral("id_enligne"), iu},
                                      {QStringLiteral("iu"), iu},
                                      {QStringLiteral("status"), QStringLiteral("0")}});
  return iu;
}

// One product map of the workbook as the local import writes it, with its opening entry: a pushed
// product and journal row, through the add-product form's own creation. Its key, when the device sent
// none, is drawn here. False when it is ignored (no name, a live name of the branch, a refusal).
bool importerMP(ConnexionSqlite& b, const QString& idm, const QString& suc, QJsonObject p, qint64 tampon) {
  const auto nombre = [&](const char* c) {
    return ProduitsExcelService::_lireNombre(serveur::texte(p.value(QLatin1String(c))));
  };
  const auto texte = [&](const char* c) { return serveur::texte(p.value(QLatin1String(c))).trimmed(); };
  QString iu = texte("iu");
  iu = lignes_poussees_essai::cleOuTiree(iu, QStringLiteral("PR"));
  // The batch sent again after a cut: the product is there already.
  if (lignes_poussees_essai::idProduit(b, idm, iu)) return true;
  const QString nom = texte("produit");
  if (nom.isEmpty() ||
      !poussesMP(
           b, QStringLiteral("idm = ? AND id_suc = ? AND status = '0' AND upper(trim(produit)) = upper(?)"),
           {idm, suc, nom})
           .isEmpty())
    return false;
  const double pv = nombre("pv");
  double pa = nombre("pa");
  if (!(pa > 0)) pa = pv;
  const double qte = nombre("qte");
  QString nature = texte("nature");
  if (nature.isEmpty()) nature = QStringLiteral("Produit");
  QString barcode = texte("barcode");
  for (qint64 k = 0; barcode.isEmpty() || tenuMP(b, idm, barcode); ++k)
    barcode = QString::number(tampon + 7919 * k).right(13).rightJustified(13, QLatin1Char('0'));
  const QJsonObject produit{{QStringLiteral("produit"), nom},
                            {QStringLiteral("pa"), pa},
                            {QStringLiteral("pv"), pv},
                            {QStringLiteral("prix_gros"), 0},
                            {QStringLiteral("remise"), 0},
                            {QStringLiteral("tva"), 0},
                            {QStringLiteral("id_categorie"), categorieMP(b, idm, texte("categorie"))},
                            {QStringLiteral("qte"), qte},
                            {QStringLiteral("idm"), idm},
                            {QStringLiteral("id_suc"), suc},
                            {QStringLiteral("barcode"), barcode},
                            {QStringLiteral("tot_pa"), pa * qte},
                            {QStringLiteral("tot_pv"), pv * qte},
                            {QStringLiteral("stoc_risque"), qint64(nombre("stoc_risque"))},
                            {QStringLiteral("nature"), nature},
                            {QStringLiteral("dateexp"), texte("dateexp")},
                            {QStringLiteral("point_acheteur"), nombre("point_acheteur")},
                            {QStringLiteral("point_parrain1"), nombre("point_parrain1")},
                            {QStringLiteral("point_parrain2"), nombre("point_parrain2")},
                            {QStringLiteral("devise"), texte("devise")},
                            {QStringLiteral("qte_par_gros"), 0},
                            {QStringLiteral("status"), QStringLiteral("0")},
                            {QStringLiteral("iu"), iu}};
  QString mouvement;
  if (qte > 0 && nature.toLower() != QLatin1String("service")) {
    const QString cle = QStringLiteral("E") + iu;
    mouvement = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("qte"), qte},
                                  {QStringLiteral("iu"), cle},
                                  {QStringLiteral("num"), cle},
                                  {QStringLiteral("numero_facture"), cle},
                                  {QStringLiteral("date_operation"),
                                   horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"))},
                                  {QStringLiteral("destination"), suc}})
            .toJson(QJsonDocument::Compact));
  }
  const ReponseHttp rep = ajoutProduitEssai::ajouterPousse(b, produit, mouvement);
  return serveur::status(QJsonDocument::fromJson(rep.corps).object());
}

ReponseHttp importProduitsMP(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8());
  if (idm.isEmpty() || !doc.isArray()) return refusMP(QStringLiteral("Données manquantes"));
  int importes = 0, ignores = 0;
  const qint64 tampon = horloge::epochMs() * 1000;
  // One batch, one transaction: a batch cut half-way leaves nothing, and sent again it is whole.
  serveur.avecBase([&](ConnexionSqlite& b) {
    dansTransaction(b, [&] {
      for (qsizetype i = 0; i < doc.array().size(); ++i)
        ++(importerMP(b, idm, suc, doc.array().at(i).toObject(), tampon + i) ? importes : ignores);
    });
  });
  // Counts as texts, as the real server sends them.
  return reponseEssai::succes(
      {{QStringLiteral("imported"), QString::number(importes)}, {QStringLiteral("ignored"), ignores}});
}

}  // namespace

void enregistrerModifierProduit(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/api_produit_update.php"),
                   [&serveur](const RequeteHttp& r) { return modifierProduitMP(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_import_produits.php"),
                   [&serveur](const RequeteHttp& r) { return importProduitsMP(serveur, r); });
}
