/*
 * Marks a product as deleted and brings its remaining stock to zero with one journal movement,
 * either on the device or through the server. The figures gathered by infos() feed both the
 * confirmation texts and supprimerLocal(), so the quantity announced to the user is the one
 * written to the journal. Locally, the movement and the mark share one transaction. In online
 * mode, supprimerEnLigne() posts the ids and the user's name and writes nothing here, while
 * envoiProduits2() sends the device's live row to the server.
 */
#include "produits/suppression_produit.h"

#include <QDebug>
#include <cmath>

#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/montants.h"
#include "core/preference.h"
#include "produits/catalogue_service.h"
#include "stock/ecriture_stock.h"
#include "stock/stock_service.h"

// Stored in the "motif" column of the movement, so changing this text leaves the rows already
// written with the old one.
const QString SuppressionProduit::kMotif = QStringLiteral("Suppression du produit (stock restant sorti)");

namespace suppressionProduit {
namespace {

// Reads the column named "n", which is why the counting queries below alias COUNT(*) that way. No
// row counts as 0.
int entier(const Rows& r) { return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt(); }

// "SUPPR" + epoch ms + "_" + barcode, never twice on this device even within one millisecond.
QString numeroSuppression(Executor& t, const QString& barcode) {
  // Remembers the last number given while the program runs. If it was made at ms 1000 and the
  // clock still reads 1000, or has gone back, the next try starts at 1001.
  static qint64 dernier = 0;
  qint64 ms = std::max(horloge::epochMs(), dernier + 1);
  for (;; ++ms) {
    const QString num = QStringLiteral("SUPPR") + QString::number(ms) + QLatin1Char('_') + barcode;
    // The static restarts at 0 with the program, so the journal itself is searched too; a number
    // already taken moves the search on by one millisecond.
    if (t.rawQuery(QStringLiteral("SELECT 1 FROM entre_sorties WHERE num = ? LIMIT 1"), {num}).isEmpty()) {
      dernier = ms;
      return num;
    }
  }
}

}  // namespace
}  // namespace suppressionProduit

// Missing keys fall back to an empty text or 0. The numbers must arrive as JSON numbers: a
// quantity sent as a string reads as 0.
InfosSuppression InfosSuppression::depuisJson(const QJsonObject& o) {
  InfosSuppression i;
  i.produit = serveur::texte(o.value(QStringLiteral("produit")));
  i.qte = o.value(QStringLiteral("qte")).toDouble();
  i.nature = serveur::texte(o.value(QStringLiteral("nature")));
  i.nbVentes = o.value(QStringLiteral("nb_ventes")).toInt();
  i.nbMouvements = o.value(QStringLiteral("nb_mouvements")).toInt();
  // Strict on type: a JSON true sets the flag, while 1 or "true" leaves it false.
  i.enPanier = o.value(QStringLiteral("en_panier")) == QJsonValue(true);
  return i;
}

// The name, stock and nature come from the row `id`, but the history is counted by barcode within
// one `idm` and `id_suc`. When no row has this id, the name stays empty, the stock 0 and the
// nature empty, which suivi() treats as a tracked product.
InfosSuppression SuppressionProduit::infosLocales(Executor& db, qint64 id, const QString& barcode,
                                                  const QString& idm, const QString& idSuc) {
  InfosSuppression i;
  const Rows p =
      db.rawQuery(QStringLiteral("SELECT produit, qte, nature FROM produits WHERE id = ? LIMIT 1"), {id});
  if (!p.isEmpty()) {
    i.produit = p.first().value(QStringLiteral("produit")).toString();
    i.qte = p.first().value(QStringLiteral("qte")).toDouble();
    i.nature = p.first().value(QStringLiteral("nature")).toString();
  }
  // The cast lets a status stored as the number 1 or as the text '1' be excluded alike. Rows with
  // status 3 are left out here because they set `enPanier` below.
  i.nbVentes = suppressionProduit::entier(db.rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE idm = ? AND id_suc = ? AND barcode = ? "
                     "AND CAST(status AS TEXT) NOT IN ('1', '3')"),
      {idm, idSuc, barcode}));
  // The NULL test is needed: in SQL, NULL <> 'Report initial' is not true, so movements without an
  // operation would drop out of the count.
  i.nbMouvements = suppressionProduit::entier(db.rawQuery(
      QStringLiteral(
          "SELECT COUNT(*) AS n FROM entre_sorties WHERE idm = ? AND id_suc = ? AND barcode = ? AND "
          "(operation IS NULL OR operation <> 'Report initial')"),
      {idm, idSuc, barcode}));
  // Both storage forms of status 3 are listed. A line may match by barcode or by product id, and
  // the id is compared as text.
  i.enPanier = !db.rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE idm = ? AND id_suc = ? AND "
                                           "status IN ('3', 3) AND (barcode = ? OR id_produit = ?) LIMIT 1"),
                            {idm, idSuc, barcode, QString::number(id)})
                    .isEmpty();
  return i;
}

// The context and the barcode are taken by value so that they live in the coroutine's frame across
// each co_await. The server is given the ids without the barcode, and an answer without "infos"
// yields the default figures.
QCoro::Task<InfosSuppression> SuppressionProduit::infos(ContexteCatalogue c, qint64 id, QString barcode) {
  if (c.enLigne()) {
    const ChampsFormulaire champs{{QStringLiteral("id"), QString::number(id)},
                                  {QStringLiteral("idm"), c.idm},
                                  {QStringLiteral("id_suc"), c.idSuc}};
    const QJsonObject rep = co_await CatalogueService::appelerLeServeur(
        c.internetOnly, QStringLiteral("infos_suppression"), champs);
    co_return InfosSuppression::depuisJson(rep.value(QStringLiteral("infos")).toObject());
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return infosLocales(*db, id, barcode, c.idm, c.idSuc);
}

QStringList SuppressionProduit::lignesConfirmation(const InfosSuppression& i) {
  QStringList l{QStringLiteral("« ") + i.produit + QStringLiteral(" »"), QStringLiteral("Conséquences :")};
  // A service has no stock line at all. For other products the sign of the stock picks one of
  // three texts, matching what supprimerLocal() will write: an outgoing movement, a correcting
  // entry, or none.
  if (i.suivi()) {
    if (i.qte > 0)
      l << QStringLiteral("• Son stock actuel de ") + montants::formatQuantiteFr(i.qte) +
               QStringLiteral(
                   " sera SORTI du stock par un mouvement tracé « Suppression du produit » (la valeur "
                   "de votre inventaire baisse d'autant).");
    else if (i.qte < 0)
      l << QStringLiteral("• Son stock est négatif (") + montants::formatQuantiteFr(i.qte) +
               QStringLiteral(") : un mouvement de régularisation le ramènera à 0.");
    else
      l << QStringLiteral("• Son stock est à 0 : aucune sortie ne sera enregistrée.");
  }
  l << QStringLiteral(
           "• Le produit disparaît des listes et de la caisse, mais son historique reste consultable (") +
           QString::number(i.nbVentes) + QStringLiteral(" vente(s), ") + QString::number(i.nbMouvements) +
           QStringLiteral(" mouvement(s)).")
    << QStringLiteral(
           "• Son code-barres reste réservé : en créant un produit avec le même code, l'application "
           "proposera de "
           "RESTAURER celui-ci au lieu d'en créer un nouveau.")
    << QStringLiteral("• L'opération est réversible : un administrateur peut restaurer la fiche.")
    << QStringLiteral("Rien n'est effacé physiquement.");
  return l;
}

// Completes ligneSortie() with what belongs to this device: a fresh number checked against the
// journal, the user's name and email from the preferences, and the product's id. Call it inside
// the transaction that inserts the row, so that the number is still free at the insertion.
Row SuppressionProduit::mouvementSortie(Executor& t, qint64 id, const QString& barcode,
                                        const InfosSuppression& i, const QString& idm, const QString& idSuc) {
  Row l = ligneSortie(suppressionProduit::numeroSuppression(t, barcode), barcode, i, idm, idSuc,
                      preference::texte(QStringLiteral("nom")), preference::texte(QStringLiteral("email")));
  l.insert(QStringLiteral("id_produit"), QString::number(id));
  return l;
}

Row SuppressionProduit::ligneSortie(const QString& num, const QString& barcode, const InfosSuppression& i,
                                    const QString& idm, const QString& idSuc, const QString& utilisateur,
                                    const QString& idUtilisateur) {
  const QString vide;
  // The quantity is written without its sign and the operation carries the direction: a stock of
  // 12 gives "Sortie" 12, a stock of -3 gives "Entree" 3, and both end at 0. A stock of 0 would
  // give an empty "Entree", so the caller rules it out first.
  return {{QStringLiteral("produit"), i.produit},
          {QStringLiteral("operation"), i.qte > 0 ? QStringLiteral("Sortie") : QStringLiteral("Entree")},
          {QStringLiteral("qte"), std::abs(i.qte)},
          {QStringLiteral("pa"), 0},
          {QStringLiteral("pv"), 0},
          {QStringLiteral("user"), utilisateur},
          {QStringLiteral("id_user"), idUtilisateur},
          {QStringLiteral("date_operation"), horloge::maintenant().date().toString(formatsDate::kJourStocke)},
          {QStringLiteral("provenance"), vide},
          {QStringLiteral("destination"), vide},
          {QStringLiteral("barcode"), barcode},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("num"), num},
          // A merge key built from the clock also carries a random tail.
          {QStringLiteral("iu"), num + queueIu()},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("motif"), kMotif},
          {QStringLiteral("type_entree"), vide},
          {QStringLiteral("numero_facture"), vide},
          {QStringLiteral("fournisseur"), vide},
          {QStringLiteral("devise"), vide},
          {QStringLiteral("numero_lot"), vide},
          {QStringLiteral("date_expiration"), vide},
          {QStringLiteral("qte_gros"), 0},
          {QStringLiteral("qte_detail"), 0},
          {QStringLiteral("qte_par_gros"), 0},
          {QStringLiteral("new_qte"), 0}};
}

void SuppressionProduit::supprimerLocal(DatabaseService& db, qint64 id, const QString& barcode,
                                        const InfosSuppression& i, const QString& idm, const QString& idSuc) {
  db.transaction([&](Executor& t) {
    // Takes its executor as a parameter because it runs either inside the stock write or directly
    // in the outer transaction.
    const auto marquer = [&](Executor& e) {
      e.rawUpdate(QStringLiteral("UPDATE produits SET status = '1', etat = 'no' WHERE id = ?"), {id});
    };
    // A movement needs a tracked product, a barcode to attach it to and a stock other than 0. Its
    // quantity comes from `i` and is not read again here, so `i` must still describe the stored
    // stock.
    if (i.suivi() && !barcode.isEmpty() && i.qte != 0) {
      EcritureStock::dansTransaction(t, barcode, idSuc, idm, [&](Executor& e) {
        // The movement and the mark stay in the same transaction: a product marked without its
        // movement would keep stock in the journal.
        StockService::insererMouvement(e, mouvementSortie(e, id, barcode, i, idm, idSuc));
        marquer(e);
      });
      return;
    }
    marquer(t);
    // No movement was written on this path, so the stock is recomputed directly. Without a barcode
    // there is nothing to recompute by.
    if (!barcode.isEmpty()) StockService::recomputeProduit(t, barcode, idSuc, idm);
  });
}

// The server's answer is not used, and an exception from the call reaches the awaiting caller,
// unlike in envoiProduits2().
QCoro::Task<> SuppressionProduit::supprimerEnLigne(ContexteCatalogue c, qint64 id) {
  const ChampsFormulaire champs{{QStringLiteral("id"), QString::number(id)},
                                {QStringLiteral("idm"), c.idm},
                                {QStringLiteral("id_suc"), c.idSuc},
                                {QStringLiteral("user"), preference::texte(QStringLiteral("nom"))}};
  co_await CatalogueService::appelerLeServeur(c.internetOnly, QStringLiteral("delete_produit"), champs);
}

QCoro::Task<> SuppressionProduit::envoiProduits2(ContexteCatalogue c, QString barcode) {
  if (!c.enLigne()) co_return;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    // Status '0' selects the live row; one marked '1' by supprimerLocal() is not sent, and the
    // function then ends quietly.
    const Rows r =
        db->rawQuery(QStringLiteral("SELECT * FROM produits WHERE idm = ? AND id_suc = ? AND barcode = ? "
                                    "AND status = '0' LIMIT 1"),
                     {c.idm, c.idSuc, barcode});
    if (r.isEmpty()) co_return;
    EcrivainJson w;
    // The whole row goes out as one JSON text in the "data" field, with every column of the table,
    // since the query selects *.
    w.valeur(r.first());
    const ChampsFormulaire champs{{QStringLiteral("id"), r.first().value(QStringLiteral("id")).toString()},
                                  {QStringLiteral("data"), QString::fromUtf8(w.texte())}};
    co_await CatalogueService::appelerLeServeur(c.internetOnly, QStringLiteral("update_produit"), champs);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("envoiProduits2 échec (") + barcode + QStringLiteral("): ") +
                                texteErreur(e);
  }
}
