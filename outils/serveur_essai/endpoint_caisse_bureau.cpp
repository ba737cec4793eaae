/*
 * Answers the till's requests by running one database action per request, chosen by the `action`
 * field, mostly over the open lines that share a firm, a branch and an invoice number. Adding a
 * line and closing a sale each record their request key in a table of their own, so a repeat is
 * answered with success and changes nothing. Closing goes through fermerLignesCaisseEssai, with a
 * callback that holds this till's own changes. enregistrerCaisseBureau must run first: it creates
 * both key tables and installs the handler.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/montants.h"
#include "core/termes_secteur.h"
#include "serveur_essai/endpoint_caisse.h"
#include "serveur_essai/endpoint_clients.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The desktop till of an online-only device. Its basket is the checkout's (caisse_ventes, status '3'),
// and a sale it closes is pushed sale rows, which every device's next reception carries; its products
// and customers are the firm's pushed ones.
namespace {

const QString kCheminCB = QStringLiteral("/meruva/mob/api_caisse.php");

QJsonObject reponseCB(const char* statut) { return QJsonObject{{"status", QString::fromLatin1(statut)}}; }

// The JSON names are the query's column names, so an alias in a SELECT is part of the answer the
// till reads.
QJsonArray jsonCB(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// Column names cannot be bound as parameters, so they are joined into the text after
// verifierIdentifiant, while the values are bound. One loop fills both lists, which keeps the nth
// value under the nth column. `table` is joined as it stands: pass a literal.
void insererCB(ConnexionSqlite& b, const QString& table, const QVariantMap& valeurs) {
  QStringList cols;
  QVariantList vals;
  for (auto it = valeurs.begin(); it != valeurs.end(); ++it) {
    cols << verifierIdentifiant(it.key());
    vals << it.value();
  }
  b.rawUpdate(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(',') +
                  QStringLiteral(") VALUES (") + QStringList(cols.size(), "?").join(',') + ')',
              vals);
}

// A line is merged into the basket's line of its product; a repeated iu is the same request again.
ReponseHttp enregistrerVenteCB(ConnexionSqlite& b, const RequeteHttp& r) {
  const QJsonObject d = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8()).object();
  if (d.isEmpty()) return ReponseHttp::json(QJsonObject{{"status", "error"}});
  const QString iu = d.value("iu").toString();
  // The key has its own table because a merged line keeps the iu of its first request; a later
  // request's iu would not be found in caisse_ventes.
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM caisse_bureau_iu WHERE iu = ?"), {iu}).isEmpty())
    return ReponseHttp::json(reponseCB("success"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  const double q = d.value("qte").toDouble();
  const QString idProduit = d.value("id_produit").toString();
  // Its stock already less what the open baskets hold, this one's included.
  bool nombre = false;
  const qint64 id = idProduit.toLongLong(&nombre);
  const Rows p =
      nombre
          ? b.rawQuery(QStringLiteral("SELECT qte, nature FROM %1 WHERE id = ?").arg(produitsEnVenteEssai()),
                       {id})
          : Rows{};
  // For a negative id, what this basket holds is added back before the comparison; otherwise the
  // stock read must cover the whole line. With 3 in stock, 2 held and 2 more asked, a negative id
  // passes (3 + 2 against 4) and another is refused (3 against 4).
  const bool horsPaniers = nombre && id < 0;
  const Rows ligne = b.rawQuery(
      QStringLiteral(
          "SELECT iu, qte FROM caisse_ventes WHERE CAST(id_produit AS TEXT) = ? AND facture = ? AND "
          "idm = ? AND id_suc = ? AND status = '3'"),
      {idProduit, d.value("facture").toString(), idm, idSuc});
  const double deja = ligne.isEmpty() ? 0 : ligne.first().value("qte").toDouble();
  const bool sansStock = d.value("vendresansstock").toString() == QLatin1String("oui") ||
                         d.value("vente_stock_insuffisant").toString() == QLatin1String("oui");
  // Only a found product of nature "Produit" is held to its stock: an id that is not a number, an
  // unknown product or another nature passes.
  if (!sansStock && !p.isEmpty() && p.first().value("nature").toString() == QLatin1String("Produit") &&
      p.first().value("qte").toDouble() + (horsPaniers ? deja : 0) < deja + q)
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Stock insuffisant"}});
  const double pv = d.value("pv").toDouble();
  // A new line stores its tax as an amount worked out from the percentage sent: pv 10, q 3 and tva
  // 16 give 4.8. An existing line keeps its iu and its stored pv: 2 held and 3 more give qte 5 and
  // tot_pv 5 * pv.
  if (ligne.isEmpty())
    insererCB(b, QStringLiteral("caisse_ventes"),
              {{"iu", iu},
               {"id_produit", idProduit},
               {"produit", d.value("produit").toString()},
               {"barcode", d.value("barcode").toString()},
               {"qte", q},
               {"qte_vente", q},
               {"pv", pv},
               {"pa", d.value("pa").toDouble()},
               {"tot_pv", pv * q},
               {"tot_pa", d.value("pa").toDouble() * q},
               {"tva", pv * q * d.value("tva").toDouble() / 100},
               {"remise", 0},
               {"nature", d.value("nature").toString()},
               {"devise", d.value("devise").toString()},
               {"user", d.value("user").toString()},
               {"facture", d.value("facture").toString()},
               {"idm", idm},
               {"id_suc", idSuc},
               {"status", "3"}});
  else
    b.rawUpdate(QStringLiteral(
                    "UPDATE caisse_ventes SET qte = ?1, qte_vente = ?1, tot_pv = ?1 * pv, tot_pa = ?1 * pa "
                    "WHERE iu = ?2"),
                {deja + q, ligne.first().value("iu")});
  // Recorded after the write, so a line refused for lack of stock can be sent again under the same
  // iu.
  b.rawUpdate(QStringLiteral("INSERT INTO caisse_bureau_iu (iu) VALUES (?)"), {iu});
  return ReponseHttp::json(reponseCB("success"));
}

ReponseHttp validerVenteCB(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto v = [&](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM caisse_bureau_factures WHERE iu = ?"), {v("iu")}).isEmpty())
    return ReponseHttp::json(reponseCB("success"));
  // Two invoice numbers are in play: `panier` is the one the open lines carry, `facture` the one
  // they take once closed. The values follow the order of the placeholders in duPanier.
  const QVariantList panier{v("idm"), v("id_suc"), v("panier")};
  const QString duPanier = QStringLiteral("idm = ? AND id_suc = ? AND facture = ? AND status = '3'");
  // An aggregate without GROUP BY returns one row even for an empty basket, so first() is valid
  // and emptiness is read from n.
  const Rows t = b.rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n, SUM(tot_pv + tva - remise) AS total FROM caisse_ventes WHERE ") +
          duPanier,
      panier);
  if (t.first().value("n").toInt() == 0)
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Panier vide"}});
  // The line discounts are already in the total; the sale's own comes off here. A line of 100 with
  // tax 16 and discount 6 counts 110, and a sale discount of 10 leaves 100 to pay.
  const double net = t.first().value("total").toDouble() - v("remise").toDouble();
  const double recu = v("montant_recu").toDouble();
  // Both sides go through centimes so that floating-point residue does not turn a full payment
  // into a credit. For a net of 100, receiving 60 gives status '5' where the sector sells on
  // credit and '0' elsewhere; receiving 100 gives '0'.
  const bool credit = montants::centimes(recu) < montants::centimes(net) && secteurVendACredit(v("secteur"));
  const QString statut = credit ? QStringLiteral("5") : QStringLiteral("0");
  // The UPDATE changes status and facture, two columns duPanier tests, so a later statement in the
  // callback could not find the lines by that filter. The sale's key is inserted in the same
  // callback, so a refused closing leaves it free for another try.
  const QString refus = fermerLignesCaisseEssai(b, v("idm"), {}, v("user"), duPanier, panier, statut, [&] {
    b.rawUpdate(
        QStringLiteral("UPDATE caisse_ventes SET status = ?, facture = ?, client = ?, tel_client = ?, "
                       "mode_paiement = ? WHERE ") +
            duPanier,
        QVariantList{statut, v("facture"), v("client"), v("tel_client"), v("mode_paiement")} + panier);
    insererCB(b, QStringLiteral("caisse_bureau_factures"),
              {{"iu", v("iu")},
               {"facture", v("facture")},
               {"client", v("client")},
               {"montant_recu", recu},
               {"remise", v("remise").toDouble()},
               {"credit", credit ? 1 : 0}});
  });
  if (!refus.isEmpty()) return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", refus}});
  return ReponseHttp::json(reponseCB("success"));
}

ReponseHttp caisseBureau(ServeurEssai& s, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const auto v = [&](const char* nom) { return r.valeur(QString::fromLatin1(nom)); };
  return s.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    if (action == QLatin1String("enregistrer_vente")) return enregistrerVenteCB(b, r);
    if (action == QLatin1String("valider_vente")) return validerVenteCB(b, r);
    const QVariantList panier{v("idm"), v("id_suc"), v("facture")};
    // The fragment starts at FROM so that the reads, the count and the DELETE share one definition
    // of the open basket.
    const QString duPanier =
        QStringLiteral(" FROM caisse_ventes WHERE idm = ? AND id_suc = ? AND facture = ? AND status = '3'");
    if (action == QLatin1String("get_ventes")) {
      QJsonObject o = reponseCB("success");
      o.insert("ventes",
               jsonCB(b.rawQuery(QStringLiteral("SELECT id_produit, produit, qte, pa, pv, remise, tot_pv, "
                                                "tva, nature, devise") +
                                     duPanier + QStringLiteral(" ORDER BY rowid"),
                                 panier)));
      return ReponseHttp::json(o);
    }
    if (action == QLatin1String("get_ventes_count")) {
      QJsonObject o = reponseCB("success");
      o.insert(
          "count",
          b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n") + duPanier, panier).first().value("n").toInt());
      return ReponseHttp::json(o);
    }
    if (action == QLatin1String("modifier_vente")) {
      const double q = v("nouvelle_qte").toDouble();
      if (q <= 0)
        b.rawUpdate(QStringLiteral("DELETE") + duPanier + QStringLiteral(" AND CAST(id_produit AS TEXT) = ?"),
                    panier + QVariantList{v("id_produit")});
      else
        b.rawUpdate(
            QStringLiteral(
                "UPDATE caisse_ventes SET qte = ?, pv = ?, remise = ?, tot_pv = ? WHERE idm = ? AND id_suc = "
                "? AND facture = ? AND status = '3' AND CAST(id_produit AS TEXT) = ?"),
            QVariantList{q, v("pv").toDouble(), v("remise").toDouble(), q * v("pv").toDouble()} + panier +
                QVariantList{v("id_produit")});
      return ReponseHttp::json(reponseCB("success"));
    }
    if (action == QLatin1String("rechercher_produit")) {
      const Rows p = b.rawQuery(
          QStringLiteral("SELECT id, barcode, produit, pa, pv, prix_gros AS pv_gros, qte, "
                         "qte_par_gros, tva, nature, devise, id_categorie, idm, id_suc FROM %1 WHERE "
                         "barcode = ? AND idm = ? AND id_suc = ? AND status = '0' LIMIT 1")
              .arg(produitsEnVenteEssai()),
          {v("barcode"), v("idm"), v("id_suc")});
      // An unknown barcode has a status of its own, distinct from "error", which this endpoint
      // uses for refused requests.
      if (p.isEmpty()) return ReponseHttp::json(reponseCB("not_found"));
      QJsonObject o = reponseCB("success");
      o.insert("produit", QJsonObject::fromVariantMap(p.first()));
      return ReponseHttp::json(o);
    }
    if (action == QLatin1String("search_clients")) {
      QJsonObject o = reponseCB("success");
      o.insert("clients", jsonCB(clientsTrouvesEssai(b, {}, v("idm"), v("query"))));
      return ReponseHttp::json(o);
    }
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Action inconnue"}});
  });
}

}  // namespace

// The tables are created only if absent, so a base that already has them keeps its keys. The
// handler holds `serveur` by reference and needs it alive for as long as requests come.
void enregistrerCaisseBureau(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS caisse_bureau_iu (iu TEXT PRIMARY KEY)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS caisse_bureau_factures (iu TEXT PRIMARY KEY, facture TEXT, client TEXT, "
        "montant_recu REAL, remise REAL, credit INTEGER)"));
  });
  serveur.endpoint(kCheminCB, [&serveur](const RequeteHttp& r) { return caisseBureau(serveur, r); });
}
