/*
 * Answers the form's requests from the firm's rows in the trial server's SQLite base, and writes
 * there what the form adds. Handlers choose their branch by the request's action. Products and
 * entries are checked in full before a write, and an entry sent with its product is stored in the
 * same transaction. A product, entry or category sent again under its accepted key finds the row
 * already kept and adds no second one. The tables are created before the endpoints that use them
 * are registered.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "serveur_essai/controle_envois_essai.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_clients.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The add-product form's endpoints, on the firm's pushed products and the stand-in's own lists:
//   api_ajout_produit.php  check_product_exists, restore_product (data: the form's name and prices,
//                          mouvement: its entry, recorded with it), add_product (data, mouvement: the
//                          server records the short movement itself and answers mouvement "1"),
//                          add_mouvement, get_categories, get_emplacements, get_fournisseurs,
//                          get_unites, add_categorie
//   api_fournisseurs.php   add
//   api_produits.php       get_succursales (the firm's branches), charges_lister, charges_enregistrer
//   (replaces the product's lines)
// A request without idm is refused with a message; an unknown action without one. A product sent under
// its key, and its entries, are pushed rows (produits, entre_sorties), which every device's next
// reception carries and the online lists read; one without a key gets one drawn here.
namespace {

// The message field is left out when there is no text, so a caller can tell a bare refusal,
// {"status":"error"}, from one with words to show.
ReponseHttp refusAP(const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")}};
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

// Text that is empty, malformed or a JSON array gives an empty object, not a failure, so callers
// test isEmpty() or let the later checks refuse the absent fields.
QJsonObject objetAP(const QString& texte) { return QJsonDocument::fromJson(texte.toUtf8()).object(); }

// Flattens one column into a JSON list of texts in the order of the rows, which is therefore set
// by the query that made them.
QJsonArray colonneAP(const Rows& rows, const QString& colonne) {
  QJsonArray a;
  for (const Row& r : rows) a.append(r.value(colonne).toString());
  return a;
}

// The branch's pushed product of that barcode: id (negative) and produit; `status` 0 live, 1 deleted.
Row produitAP(ConnexionSqlite& b, const QString& idm, const QString& suc, const QString& barcode,
              int status) {
  // Ids here are rowids with the sign turned, so the ascending order puts the latest row first:
  // rowids 3 and 8 read as -3 and -8, and -8 is taken. With no match, value(0) gives an empty Row,
  // which the callers test for.
  return b
      .rawQuery(QStringLiteral("SELECT id, produit FROM ") + lignes_poussees_essai::sqlProduits() +
                    QStringLiteral(" AS p WHERE idm = ? AND id_suc = ? AND barcode = ? AND status = ? "
                                   "ORDER BY id LIMIT 1"),
                {idm, suc, barcode, QString::number(status)})
      .value(0);
}

// A product's entry as the device's form writes it in its journal: what the screen sent, the product's
// name, code and prices, an entry of stock.
QJsonObject entreeAP(const QJsonObject& produit, const QJsonObject& mouvement) {
  // What the screen sent wins for the name, code and prices, and the product only fills the gaps.
  // The fields set further down are overwritten whatever was sent, so an entry cannot name another
  // firm or branch than its product's. A field the product lacks too stays absent, since inserting
  // an undefined JSON value adds nothing.
  QJsonObject e = mouvement;
  for (const char* c : {"produit", "barcode", "pa", "pv"})
    if (!e.contains(QLatin1String(c))) e.insert(QLatin1String(c), produit.value(QLatin1String(c)));
  // The device's own product id: the pull finds the receiving device's by the barcode.
  for (const char* c : {"id", "id_produit", "etat"}) e.remove(QLatin1String(c));
  e.insert(QStringLiteral("operation"), QStringLiteral("Entree"));
  e.insert(QStringLiteral("provenance"), QStringLiteral("stock"));
  e.insert(QStringLiteral("status"), QStringLiteral("0"));
  e.insert(QStringLiteral("idm"), produit.value(QLatin1String("idm")));
  e.insert(QStringLiteral("id_suc"), produit.value(QLatin1String("id_suc")));
  return e;
}

// Why the entry cannot be kept; empty when it can.
QString refusEntreeAP(const QJsonObject& e) {
  // The key comes first, because it is what later recognises an entry sent twice; without a usable
  // one each send would add stock again.
  if (const QString cle = auto_sync_essai::refusCle(serveur::texte(e.value(QLatin1String("iu"))));
      !cle.isEmpty())
    return cle;
  // The quantity must be readable and above zero: 0.5 passes, 0 and -2 are refused. Written as !(x
  // > 0), the test also turns away a value that is not a number, which x <= 0 would let through.
  const std::optional<double> qte = lecteurNombre::valeur(e.value(QLatin1String("qte")));
  if (!qte || !(*qte > 0)) return QStringLiteral("Quantité invalide");
  return controleEnvoisEssai::refus(QStringLiteral("entre_sorties"), e, QStringLiteral("_lid"));
}

// Files the entry under the branch it carries, which entreeAP has set. It does not look for an
// entry with the same key, so callers settle that before they come here.
void deposerEntreeAP(ConnexionSqlite& b, const QString& idm, const QJsonObject& e) {
  lignes_poussees_essai::deposer(b, QStringLiteral("entre_sorties"), idm,
                                 serveur::texte(e.value(QLatin1String("id_suc"))), e);
}

}  // namespace

// A balance of 0 before its journal, so that its stock is the entry's.
ReponseHttp ajoutProduitEssai::ajouterPousse(ConnexionSqlite& b, QJsonObject produit,
                                             const QString& mouvement) {
  // The firm, branch and key are read once from the product and serve all the steps below: finding
  // an earlier send, checking the barcode, storing the row and reading its id back.
  const QString idm = serveur::texte(produit.value(QLatin1String("idm")));
  const QString suc = serveur::texte(produit.value(QLatin1String("id_suc")));
  const QString iu = serveur::texte(produit.value(QLatin1String("iu")));
  // One answer for a first send and a repeated one, so a device that lost the first reply gets the
  // same id the second time.
  const auto reponse = [&](qint64 id) {
    QJsonObject rep{{QStringLiteral("id"), id}};
    if (!mouvement.isEmpty()) rep.insert(QStringLiteral("mouvement"), QStringLiteral("1"));
    return reponseEssai::succes(rep);
  };
  // This has to come before the barcode check. A product sent again would otherwise meet its own
  // live row there and be refused as a duplicate, although its first send succeeded.
  if (const std::optional<qint64> deja = lignes_poussees_essai::idProduit(b, idm, iu)) return reponse(*deja);
  if (idm.isEmpty() || suc.isEmpty()) return refusAP(QStringLiteral("Données manquantes"));
  // Only live products of the same firm and branch block a barcode. A deleted one does not, and
  // neither does the same code in another branch.
  if (!produitAP(b, idm, suc, serveur::texte(produit.value(QLatin1String("barcode"))), 0).isEmpty())
    return refusAP(QStringLiteral("Code-barres déjà utilisé"));
  // The sender's own id and etat have no meaning for the other devices that will receive the row,
  // so they are dropped before it is checked and stored.
  for (const char* c : {"id", "etat"}) produit.remove(QLatin1String(c));
  produit.insert(QStringLiteral("_base"), 0);
  if (const QString motif =
          controleEnvoisEssai::refus(QStringLiteral("produits"), produit, QStringLiteral("_lid"));
      !motif.isEmpty())
    return refusAP(motif);
  // The entry is built and checked before anything is written: a bad quantity refuses the whole
  // request and leaves no product without its opening stock.
  std::optional<QJsonObject> entree;
  if (!mouvement.isEmpty()) {
    entree = entreeAP(produit, objetAP(mouvement));
    if (const QString motif = refusEntreeAP(*entree); !motif.isEmpty()) return refusAP(motif);
  }
  // Both rows go in together, so that a failure between them does not leave a product whose entry
  // is missing.
  dansTransaction(b, [&] {
    lignes_poussees_essai::deposer(b, QStringLiteral("produits"), idm, suc, produit);
    if (entree) deposerEntreeAP(b, idm, *entree);
  });
  // The id is read back by the product's key, the same way as for a repeated send. The dereference
  // relies on the row having just been stored under that firm and key.
  return reponse(*lignes_poussees_essai::idProduit(b, idm, iu));
}

namespace {

// A deleted product live again with the form's name and prices and its entry, as the local restoration
// writes them, together; sent again, the entry is there already.
ReponseHttp restaurerAP(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm) {
  // The form sends back the negative id it was given: -42 points to rowid 42. A missing or
  // unreadable id becomes 0 and is refused below with the positive ones. The query does not look
  // at the status, so a restoration sent again still finds its product, live by then.
  const qint64 id = r.valeur(QStringLiteral("id")).toLongLong();
  const Rows p = b.rawQuery(QStringLiteral("SELECT id_suc, donnees FROM auto_sync_lignes WHERE rowid = ? AND "
                                           "tbl = 'produits' AND idm = ?"),
                            {-id, idm});
  if (id >= 0 || p.isEmpty()) return refusAP(QStringLiteral("Produit introuvable"));
  // Only what must change is gathered here: the live status, and the name and prices the form
  // really sent. A price absent from data is not in the list, rather than being set to nothing.
  QVariantMap valeurs{{QStringLiteral("status"), 0}};
  const QJsonObject data = objetAP(r.valeur(QStringLiteral("data")));
  for (const char* c : {"produit", "pa", "pv"})
    if (data.contains(QLatin1String(c)))
      valeurs.insert(QLatin1String(c), data.value(QLatin1String(c)).toVariant());
  const QString mouvement = r.valeur(QStringLiteral("mouvement"));
  std::optional<QJsonObject> entree;
  if (!mouvement.isEmpty()) {
    // The entry must describe the product as it will be once restored, so the new values are laid
    // over the stored row first. If the row holds pv 500 and the form sends 650, an entry without
    // its own pv gets 650.
    QJsonObject cible = objetAP(p.first().value(QStringLiteral("donnees")).toString());
    for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it)
      cible.insert(it.key(), QJsonValue::fromVariant(it.value()));
    // The firm and branch come from the request's checked firm and the row's own column, not from
    // the stored JSON, so the entry is filed where the product is.
    cible.insert(QStringLiteral("idm"), idm);
    cible.insert(QStringLiteral("id_suc"), p.first().value(QStringLiteral("id_suc")).toString());
    entree = entreeAP(cible, objetAP(mouvement));
    if (const QString motif = refusEntreeAP(*entree); !motif.isEmpty()) return refusAP(motif);
  }
  dansTransaction(b, [&] {
    // The sign is turned back to reach the rowid. Doing this again with the same values changes
    // nothing, while the entry needs the test on its key to avoid counting its stock twice.
    lignes_poussees_essai::changerPoussee(b, -id, valeurs);
    if (entree && !lignes_poussees_essai::poussee(b, QStringLiteral("entre_sorties"), idm,
                                                  serveur::texte(entree->value(QLatin1String("iu")))))
      deposerEntreeAP(b, idm, *entree);
  });
  if (entree) return reponseEssai::succes({{QStringLiteral("mouvement"), QStringLiteral("1")}});
  return reponseEssai::succes();
}

// Sorts the requests by action. The two adding actions come first because they take their firm
// from inside data; the others need the request's own idm, which is tested only after them.
ReponseHttp ajoutProduitAP(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (action == QLatin1String("add_product") || action == QLatin1String("add_mouvement")) {
    const QJsonObject data = objetAP(r.valeur(QStringLiteral("data")));
    if (data.isEmpty()) return refusAP(QStringLiteral("Données manquantes"));
    const QString firme = data.value(QStringLiteral("idm")).toString();
    const QString branche = data.value(QStringLiteral("id_suc")).toString();
    if (action == QLatin1String("add_mouvement")) {
      // The entry joins the firm's journal under its key, which the branch's devices pull and match to
      // their product by its barcode, as a device's pushed entry.
      return serveur.avecBase([&](ConnexionSqlite& b) {
        // No product is at hand here, so only the firm and branch are passed in its place. The
        // name, code and prices are then those the screen sent, and a missing one stays missing.
        const QJsonObject e =
            entreeAP({{QStringLiteral("idm"), firme}, {QStringLiteral("id_suc"), branche}}, data);
        if (const QString motif = refusEntreeAP(e); !motif.isEmpty()) return refusAP(motif);
        // An entry whose key is already in the firm's journal is not stored again but is still
        // answered with success, so the device can stop sending it.
        if (!lignes_poussees_essai::poussee(b, QStringLiteral("entre_sorties"), firme,
                                            serveur::texte(e.value(QLatin1String("iu")))))
          deposerEntreeAP(b, firme, e);
        return reponseEssai::succes();
      });
    }
    QJsonObject produit = data;
    QString mouvement = r.valeur(QStringLiteral("mouvement"));
    // An older caller sends its product without a key of its own: the server draws one, and one for its
    // opening entry, so that both are pushed rows like any device's.
    const QString envoyee = serveur::texte(data.value(QLatin1String("iu")));
    // A key that comes back different from the one sent was drawn here, and only then are the
    // product and its entry rewritten. A product with a usable key goes on untouched.
    if (const QString cle = lignes_poussees_essai::cleOuTiree(envoyee, QStringLiteral("PR"));
        cle != envoyee) {
      produit.insert(QStringLiteral("iu"), cle);
      QJsonObject entree = objetAP(mouvement);
      // The entry keeps its own key if that is acceptable. Otherwise it takes the product's with
      // an E in front, so PR12 would give EPR12, and the two stay distinct. It is turned back into
      // text because ajouterPousse expects the movement as it was received.
      if (!mouvement.isEmpty() &&
          !auto_sync_essai::refusCle(serveur::texte(entree.value(QLatin1String("iu")))).isEmpty()) {
        entree.insert(QStringLiteral("iu"), QStringLiteral("E") + cle);
        mouvement = QString::fromUtf8(QJsonDocument(entree).toJson(QJsonDocument::Compact));
      }
    }
    return serveur.avecBase(
        [&](ConnexionSqlite& b) { return ajoutProduitEssai::ajouterPousse(b, produit, mouvement); });
  }
  if (idm.isEmpty()) return refusAP(QStringLiteral("Identifiant de l'entreprise manquant"));
  if (action == QLatin1String("check_product_exists")) {
    // Status 1 is asked for, so existe speaks of a deleted product. Its row goes along under
    // supprime, with the negative id that restore_product expects back.
    const Row s = serveur.avecBase(
        [&](ConnexionSqlite& b) { return produitAP(b, idm, suc, r.valeur(QStringLiteral("barcode")), 1); });
    QJsonObject rep{{QStringLiteral("existe"), !s.isEmpty()}};
    if (!s.isEmpty()) rep.insert(QStringLiteral("supprime"), QJsonObject::fromVariantMap(s));
    return reponseEssai::succes(rep);
  }
  if (action == QLatin1String("restore_product"))
    return serveur.avecBase([&](ConnexionSqlite& b) { return restaurerAP(b, r, idm); });
  if (action == QLatin1String("get_categories")) {
    QJsonArray a;
    for (const Row& l : serveur.avecBase([&](ConnexionSqlite& b) { return categoriesProduitsEssai(b, idm); }))
      a.append(QJsonObject{{QStringLiteral("categorie"), l.value(QStringLiteral("categorie")).toString()},
                           {QStringLiteral("iu"), l.value(QStringLiteral("iu")).toString()}});
    return reponseEssai::succes({{QStringLiteral("data"), a}});
  }
  if (action == QLatin1String("get_emplacements"))
    return reponseEssai::succes({{QStringLiteral("data"), colonneAP(serveur.avecBase([&](ConnexionSqlite& b) {
                                    return emplacementsEssai(b, idm, suc, QStringLiteral("code"));
                                  }),
                                                                    QStringLiteral("code"))}});
  if (action == QLatin1String("get_fournisseurs"))
    return reponseEssai::succes({{QStringLiteral("data"), colonneAP(serveur.avecBase([&](ConnexionSqlite& b) {
                                    return nomsFournisseursEssai(b, idm);
                                  }),
                                                                    QStringLiteral("nom"))}});
  if (action == QLatin1String("get_unites")) {
    QJsonArray a;
    // The sort puts ids of zero and above first, since id < 0 is 0 for them and 1 for the negative
    // ones, then orders each group upwards: 1, 4, -9, -2.
    for (const Row& l : serveur.avecBase([&](ConnexionSqlite& b) {
           return unitesEssai(b, idm, QStringLiteral("id, unite, contenant"), QStringLiteral("id < 0, id"));
         }))
      a.append(QJsonObject::fromVariantMap(l));
    return reponseEssai::succes({{QStringLiteral("data"), a}});
  }
  if (action == QLatin1String("add_categorie")) {
    const QString nom = r.valeur(QStringLiteral("categorie")).trimmed();
    // Spaces alone count as no name, because the text is trimmed before the test.
    if (nom.isEmpty()) return refusAP();
    serveur.avecBase([&](ConnexionSqlite& b) {
      // Each early return below leaves only the lambda, so a category already there is answered
      // with success like a new one.
      const QString iu = r.valeur(QStringLiteral("iu"));
      // Sent again under its key, it is there already; a live category of that name is the one a device
      // would select, as its own form does.
      if (auto_sync_essai::refusCle(iu).isEmpty() &&
          lignes_poussees_essai::existe(b, QStringLiteral("categories_essai"), iu))
        return;
      // A category without a status counts as live, through COALESCE. Only the firm is compared,
      // not the branch, as categories are shared by the whole firm.
      if (!b.rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND upper(categorie) = ? AND "
                                     "COALESCE(status, '0') = '0' LIMIT 1")
                          .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("categories_essai"))),
                      {idm, nom.toUpper()})
               .isEmpty())
        return;
      // The same key is written to id_enligne and iu, so the row is found again whichever of the
      // two is read.
      const QString cle = lignes_poussees_essai::cleOuTiree(iu, QStringLiteral("CAT"));
      lignes_poussees_essai::enregistrer(b, QStringLiteral("categories_essai"), idm, {},
                                         {{QStringLiteral("categorie"), nom},
                                          {QStringLiteral("id_enligne"), cle},
                                          {QStringLiteral("iu"), cle},
                                          {QStringLiteral("status"), QStringLiteral("0")}});
    });
    return reponseEssai::succes();
  }
  return refusAP();
}

}  // namespace

void enregistrerAjoutProduit(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    // An existing table is left as it is by IF NOT EXISTS, which is why its columns are then
    // tested one by one. The first word of "id_enligne TEXT" is the name looked up, and the whole
    // text completes the ALTER TABLE. SQLite refuses to add a column twice, so the test lets the
    // server start again on the same base.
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
                       "TEXT, unite TEXT, contenant TEXT, status INTEGER DEFAULT 0, iu TEXT)"));
  });

  serveur.endpoint(QStringLiteral("/meruva/mob/api_ajout_produit.php"),
                   [&serveur](const RequeteHttp& r) { return ajoutProduitAP(serveur, r); });

  serveur.endpoint(QStringLiteral("/meruva/mob/api_fournisseurs.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    // The supplier handler sees the request before the idm test, so whatever it answers stands,
    // and the refusals below serve only for what it leaves.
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
    // Each handler returns an answer only for a request it takes, and the first to do so ends the
    // search. An action added to one of them therefore hides the same name in those after it and
    // in the branches below.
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
             // Lines belong to a firm, branch and barcode together. The order by id gives them
             // back as they stood in the list last saved.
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
      // Tested before the deletion, so that unreadable data leaves the stored lines in place. An
      // empty list is valid and simply removes them all.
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
