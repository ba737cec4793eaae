#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "core/connexion_sqlite.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_clients.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The add-product form's endpoints, on the stand-in's own tables (a product added is a pushed row too):
//   api_ajout_produit.php  check_product_exists, restore_product, add_product (data, mouvement: the
//                          server records the short movement itself and answers mouvement "1"),
//                          add_mouvement, get_categories, get_emplacements, get_fournisseurs,
//                          get_unites, add_categorie
//   api_fournisseurs.php   add
//   api_produits.php       get_succursales (the firm's branches), charges_lister, charges_enregistrer
//   (replaces the product's lines)
// A request without idm is refused with a message; an unknown action without one.
namespace {

ReponseHttp refusAP(const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")}};
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

QJsonObject objetAP(const QString& texte) { return QJsonDocument::fromJson(texte.toUtf8()).object(); }

QJsonArray colonneAP(const Rows& rows, const QString& colonne) {
  QJsonArray a;
  for (const Row& r : rows) a.append(r.value(colonne).toString());
  return a;
}

ReponseHttp ajoutProduitAP(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (action == QLatin1String("add_product") || action == QLatin1String("add_mouvement")) {
    const QJsonObject data = objetAP(r.valeur(QStringLiteral("data")));
    if (data.isEmpty()) return refusAP(QStringLiteral("Données manquantes"));
    const QString firme = data.value(QStringLiteral("idm")).toString();
    const QString branche = data.value(QStringLiteral("id_suc")).toString();
    const QString texte = r.valeur(QStringLiteral("data"));
    if (action == QLatin1String("add_mouvement")) {
      serveur.avecBase([&](ConnexionSqlite& b) {
        b.execute(QStringLiteral("INSERT INTO mouvements_essai (idm, data) VALUES (?, ?)"), {firme, texte});
      });
      return reponseEssai::succes();
    }
    const QString barcode = data.value(QStringLiteral("barcode")).toString();
    const QString mouvement = r.valeur(QStringLiteral("mouvement"));
    const qint64 id = serveur.avecBase([&](ConnexionSqlite& b) -> qint64 {
      if (!b.rawQuery(
                QStringLiteral("SELECT 1 FROM produits_essai WHERE idm = ? AND id_suc = ? AND barcode = ? "
                               "AND status = 0"),
                {firme, branche, barcode})
               .isEmpty() ||
          lignes_poussees_essai::stock(b, firme, branche, barcode))
        return 0;
      qint64 nouveau = 0;
      // The form's row, the pushed product and its opening entry go together.
      dansTransaction(b, [&] {
        b.execute(
            QStringLiteral("INSERT INTO produits_essai (idm, id_suc, barcode, produit, status, data) VALUES "
                           "(?, ?, ?, ?, 0, ?)"),
            {firme, branche, barcode, data.value(QStringLiteral("produit")).toString(), texte});
        nouveau = b.rawQuery(QStringLiteral("SELECT last_insert_rowid() AS id"))[0]
                      .value(QStringLiteral("id"))
                      .toLongLong();
        // The product is the firm's pushed row too, which every device's next reception carries and the
        // online lists read.
        QJsonObject produit = data;
        produit.remove(QStringLiteral("etat"));
        if (!auto_sync_essai::refusCle(serveur::texte(produit.value(QStringLiteral("iu")))).isEmpty())
          produit.insert(QStringLiteral("iu"),
                         QStringLiteral("PR") + QUuid::createUuid().toString(QUuid::Id128));
        lignes_poussees_essai::deposer(b, QStringLiteral("produits"), firme, branche, produit);
        if (!mouvement.isEmpty())
          b.execute(QStringLiteral("INSERT INTO mouvements_essai (idm, data) VALUES (?, ?)"),
                    {firme, mouvement});
      });
      return nouveau;
    });
    if (!id) return refusAP(QStringLiteral("Code-barres déjà utilisé"));
    QJsonObject rep{{QStringLiteral("id"), id}};
    if (!mouvement.isEmpty()) rep.insert(QStringLiteral("mouvement"), QStringLiteral("1"));
    return reponseEssai::succes(rep);
  }
  if (idm.isEmpty()) return refusAP(QStringLiteral("Identifiant de l'entreprise manquant"));
  if (action == QLatin1String("check_product_exists")) {
    const Rows s = serveur.avecBase([&](ConnexionSqlite& b) {
      return b.rawQuery(
          QStringLiteral("SELECT id, produit FROM produits_essai WHERE idm = ? AND id_suc = ? AND "
                         "barcode = ? AND status = 1 LIMIT 1"),
          {idm, suc, r.valeur(QStringLiteral("barcode"))});
    });
    QJsonObject rep{{QStringLiteral("existe"), !s.isEmpty()}};
    if (!s.isEmpty()) rep.insert(QStringLiteral("supprime"), QJsonObject::fromVariantMap(s.first()));
    return reponseEssai::succes(rep);
  }
  if (action == QLatin1String("restore_product")) {
    const int n = serveur.avecBase([&](ConnexionSqlite& b) {
      return b.rawUpdate(QStringLiteral("UPDATE produits_essai SET status = 0 WHERE id = ? AND idm = ?"),
                         {r.valeur(QStringLiteral("id")).toLongLong(), idm});
    });
    return n ? reponseEssai::succes() : refusAP(QStringLiteral("Produit introuvable"));
  }
  const auto lister = [&](const QString& sql, const QVariantList& args) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return b.rawQuery(sql, args); });
  };
  if (action == QLatin1String("get_categories")) {
    QJsonArray a;
    for (const Row& l : serveur.avecBase([&](ConnexionSqlite& b) { return categoriesProduitsEssai(b, idm); }))
      a.append(QJsonObject{{QStringLiteral("categorie"), l.value(QStringLiteral("categorie")).toString()},
                           {QStringLiteral("iu"), l.value(QStringLiteral("iu")).toString()}});
    return reponseEssai::succes({{QStringLiteral("data"), a}});
  }
  if (action == QLatin1String("get_emplacements"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          colonneAP(lister(QStringLiteral("SELECT code FROM emplacements_essai WHERE idm = ? AND id_suc = ? "
                                          "AND status = '0' ORDER BY id"),
                           {idm, suc}),
                    QStringLiteral("code"))}});
  if (action == QLatin1String("get_fournisseurs"))
    return reponseEssai::succes({{QStringLiteral("data"), colonneAP(serveur.avecBase([&](ConnexionSqlite& b) {
                                    return nomsFournisseursEssai(b, idm);
                                  }),
                                                                    QStringLiteral("nom"))}});
  if (action == QLatin1String("get_unites")) {
    QJsonArray a;
    for (const Row& l :
         lister(QStringLiteral("SELECT id, unite, contenant FROM unites_essai WHERE idm = ? AND "
                               "status = 0 ORDER BY id"),
                {idm}))
      a.append(QJsonObject::fromVariantMap(l));
    return reponseEssai::succes({{QStringLiteral("data"), a}});
  }
  if (action == QLatin1String("add_categorie")) {
    const QString nom = r.valeur(QStringLiteral("categorie")).trimmed();
    if (nom.isEmpty()) return refusAP();
    serveur.avecBase([&](ConnexionSqlite& b) {
      const QString iu = r.valeur(QStringLiteral("iu"));
      // Under the device's key, a pushed row as a device's would be; sent again, it is there already.
      if (auto_sync_essai::refusCle(iu).isEmpty()) {
        if (!lignes_poussees_essai::existe(b, QStringLiteral("categories_essai"), iu))
          lignes_poussees_essai::enregistrer(b, QStringLiteral("categories_essai"), idm, {},
                                             {{QStringLiteral("categorie"), nom},
                                              {QStringLiteral("id_enligne"), iu},
                                              {QStringLiteral("iu"), iu},
                                              {QStringLiteral("status"), QStringLiteral("0")}});
        return;
      }
      b.execute(QStringLiteral("INSERT INTO categories_essai (idm, categorie, iu) VALUES (?, ?, ?)"),
                {idm, nom, iu});
    });
    return reponseEssai::succes();
  }
  return refusAP();
}

}  // namespace

void enregistrerAjoutProduit(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS produits_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm "
        "TEXT, id_suc TEXT, barcode TEXT, produit TEXT, status INTEGER DEFAULT 0, data TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS mouvements_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "idm TEXT, data TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS categories_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm "
        "TEXT, categorie TEXT, iu TEXT, id_enligne TEXT, status TEXT DEFAULT '0')"));
    // A trial database made before the devices' categories were read here lacks their columns.
    for (const char* c : {"id_enligne TEXT", "status TEXT DEFAULT '0'"})
      if (b.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('categories_essai') WHERE name = ?"),
                     {QString::fromLatin1(c).section(QLatin1Char(' '), 0, 0)})
              .isEmpty())
        b.execute(QStringLiteral("ALTER TABLE categories_essai ADD COLUMN ") + QLatin1String(c));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS fournisseurs_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "idm TEXT, id_suc TEXT, nom TEXT, iu TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS charges_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm "
                       "TEXT, id_suc TEXT, barcode TEXT, iu TEXT, libelle TEXT, montant REAL)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS emplacements_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "idm TEXT, id_suc TEXT, code TEXT, iu TEXT, status TEXT DEFAULT '0')"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS unites_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm "
                       "TEXT, unite TEXT, contenant TEXT, status INTEGER DEFAULT 0)"));
  });

  serveur.endpoint(QStringLiteral("/meruva/mob/api_ajout_produit.php"),
                   [&serveur](const RequeteHttp& r) { return ajoutProduitAP(serveur, r); });

  serveur.endpoint(QStringLiteral("/meruva/mob/api_fournisseurs.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    if (auto f = fournisseursEssai(serveur, r)) return *f;
    if (idm.isEmpty()) return refusAP(QStringLiteral("Identifiant de l'entreprise manquant"));
    return refusAP();
  });

  serveur.endpoint(QStringLiteral("/meruva/mob/api_produits.php"), [&serveur](const RequeteHttp& r) {
    const QString action = r.valeur(QStringLiteral("action"));
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    const QString suc = r.valeur(QStringLiteral("id_suc"));
    const QString bc = r.valeur(QStringLiteral("barcode"));
    if (action == QLatin1String("get_lots"))
      return serveur.avecBase([&](ConnexionSqlite& b) { return produitsVentesEssai(b, r); });
    if (auto stock = produitsStockEssai(serveur, r)) return *stock;
    if (auto catalogue = produitsCatalogueEssai(serveur, r)) return *catalogue;
    if (auto outils = produitsOutilsEssai(serveur, r)) return *outils;
    if (idm.isEmpty()) return refusAP(QStringLiteral("Identifiant de l'entreprise manquant"));
    if (action == QLatin1String("get_succursales")) {
      QJsonArray a;
      for (const Row& l : serveur.avecBase([&](ConnexionSqlite& b) {
             return b.rawQuery(
                 QStringLiteral("SELECT idsuc, nomsuccursale FROM succursales WHERE idm = ? ORDER BY idsuc"),
                 {idm});
           }))
        a.append(QJsonObject::fromVariantMap(l));
      return reponseEssai::succes({{QStringLiteral("data"), a}});
    }
    if (action == QLatin1String("charges_lister")) {
      QJsonArray a;
      for (const Row& l : serveur.avecBase([&](ConnexionSqlite& b) {
             return b.rawQuery(
                 QStringLiteral("SELECT iu, libelle, montant FROM charges_essai WHERE idm = ? AND "
                                "id_suc = ? AND barcode = ? ORDER BY id"),
                 {idm, suc, bc});
           }))
        a.append(QJsonObject::fromVariantMap(l));
      return reponseEssai::succes({{QStringLiteral("data"), a}});
    }
    if (action == QLatin1String("charges_enregistrer")) {
      const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8());
      if (!doc.isArray()) return refusAP();
      serveur.avecBase([&](ConnexionSqlite& b) {
        b.execute(QStringLiteral("DELETE FROM charges_essai WHERE idm = ? AND id_suc = ? AND barcode = ?"),
                  {idm, suc, bc});
        for (const QJsonValue& v : doc.array()) {
          const QJsonObject o = v.toObject();
          b.execute(
              QStringLiteral(
                  "INSERT INTO charges_essai (idm, id_suc, barcode, iu, libelle, montant) VALUES (?, "
                  "?, ?, ?, ?, ?)"),
              {idm, suc, bc, o.value(QStringLiteral("iu")).toString(),
               o.value(QStringLiteral("libelle")).toString(), o.value(QStringLiteral("montant")).toDouble()});
        }
      });
      return reponseEssai::succes();
    }
    return refusAP();
  });
}
