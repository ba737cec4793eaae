/*
 * Saves an edited product and loads what its form needs, by one of two routes: the device's
 * database with the server behind it, or the server alone. In the local save a new barcode is
 * checked on the device, changed on the server, then written in one transaction, and the fields
 * shared with the other branches are propagated last. That order matters, because a refusal at one
 * step must leave the following ones undone. Save errors reach the caller as exceptions, while the
 * loading of the lists and of the stock figure catches them and gives back what it has.
 */
#include "produits/modification_produit.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/categories_produits.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/json_brut.h"
#include "core/lecteur_nombre.h"
#include "core/reponse_api.h"
#include "produits/produit_propagation_service.h"
#include "stock/stock_service.h"
#include "sync/auto_sync_service.h"

namespace modificationProduit {
namespace {

const QString kChemin = QStringLiteral("/meruva/mob/api_produit_update.php");

void journal(const QString& ligne) { qInfo().noquote() << ligne; }

// QJsonObject sorts its keys, so the order of the pairs is lost here and a repeated key keeps its
// last value. Where the order counts, ModificationProduit::json writes the text instead.
QJsonObject objetChamps(const ValeursOrdonnees& v) {
  QJsonObject o;
  for (const auto& [cle, valeur] : v) o.insert(cle, QJsonValue::fromVariant(valeur));
  return o;
}

// A missing `data`, or one that is not an array, gives an empty list rather than an error.
QStringList textes(const QJsonObject& rep) {
  QStringList t;
  for (const QJsonValue& v : rep.value(QStringLiteral("data")).toArray()) t << serveur::texte(v);
  return t;
}

QStringList colonne(const Rows& rows, const QString& c) {
  QStringList t;
  for (const Row& r : rows) t << r.value(c).toString();
  return t;
}

// The length of the server's branch list; nothing when it cannot tell.
QCoro::Task<std::optional<int>> succursalesEnLigne(QString idm, int delaiMs) {
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_succursales")},
                                {QStringLiteral("idm"), idm}};
  const ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/api_produits.php"), champs, horloge::delaiMs(delaiMs));
  const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
  // A status of 0 means that no answer came. An empty array is still an answer and gives 0, which
  // the caller can tell from nothing.
  if (rep.statutHttp == 0 || !doc.isObject() || !doc.object().value(QStringLiteral("data")).isArray())
    co_return std::nullopt;
  co_return int(doc.object().value(QStringLiteral("data")).toArray().size());
}

}  // namespace
}  // namespace modificationProduit

// Writes the members in the order of the list, which a QJsonObject would not keep.
QByteArray ModificationProduit::json(const ValeursOrdonnees& valeurs) {
  EcrivainJson w;
  w.debutObjet();
  for (const auto& [cle, valeur] : valeurs) w.membre(cle, valeur);
  w.finObjet();
  return w.texte();
}

QCoro::Task<QJsonObject> ModificationProduit::appelerLeServeur(QString action, ChampsFormulaire champs,
                                                               int delaiMs) {
  // Collected before the action is prepended, so the journal line does not name it twice.
  QStringList noms;
  for (const auto& c : champs) noms << c.first;
  // Field names only: the firm id is these endpoints' only credential.
  modificationProduit::journal(QStringLiteral("📡 API call: ") + action + QStringLiteral(" avec body=") +
                               noms.join(QLatin1Char(',')));
  champs.prepend(qMakePair(QStringLiteral("action"), action));
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(modificationProduit::kChemin, champs,
                                                                         horloge::delaiMs(delaiMs));
  // Cut at 500 bytes, for the journal only; the whole body is judged below.
  modificationProduit::journal(QStringLiteral("📡 Réponse brute (") + QString::number(rep.statutHttp) +
                               QStringLiteral("): ") + QString::fromUtf8(rep.corps.left(500)));
  co_return reponseApi::exiger(rep);
}

QCoro::Task<> ModificationProduit::_changerBarcodeServeur(QString idm, QString ancien, QString nouveau,
                                                          QString iu) {
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("changer_barcode")},
                                {QStringLiteral("idm"), idm},
                                {QStringLiteral("ancien"), ancien},
                                {QStringLiteral("nouveau"), nouveau},
                                {QStringLiteral("iu"), iu}};
  const ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      modificationProduit::kChemin, champs, horloge::delaiMs(kDelaiBarcodeMs));
  // No answer at all has its own message, because this change is not queued for later: the user
  // has to try again once online.
  if (rep.statutHttp == 0)
    throw ErreurMeruva(QStringLiteral(
        "Le changement de code-barres nécessite une connexion internet (il s'applique à toutes "
        "vos succursales). Réessayez en ligne."));
  // The body decides, whatever the status code.
  const qsizetype debut = jsonBrut::sauterBlancs(rep.corps, 0);
  // An empty body, or one that opens with something other than an object such as an HTML error
  // page, is reported as an unavailable server. The size is tested first to keep at() within the
  // body.
  if (debut >= rep.corps.size() || rep.corps.at(debut) != '{')
    throw ErreurMeruva(QStringLiteral("Serveur indisponible pour le changement de code-barres"));
  const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
  const QJsonObject o = doc.object();
  // Success needs both a body that parses and a good status. A body that starts with a brace but
  // is broken gives an empty object and ends as a refusal below.
  if (doc.isObject() && serveur::status(o)) co_return;
  const QString message = serveur::message(o);
  throw ErreurMeruva(message.isEmpty() ? QStringLiteral("Refus serveur") : message);
}

bool ModificationProduit::codeBarresPris(Executor& ex, const QString& idm, const QString& code,
                                         const QString& ancien) {
  // This product's own copies hold the old code: any row on the new one is another product's.
  return !ex.rawQuery(QStringLiteral("SELECT 1 FROM produits WHERE idm = ? AND barcode = ? AND barcode != ? "
                                     "LIMIT 1"),
                      {idm, code, ancien})
              .isEmpty();
}

void ModificationProduit::ecrireLocal(const DemandeModification& d, const Row& valeurs, const Row& toutes) {
  // The cascade, the row and the other branches' copies: one change, whole or not at all.
  DatabaseService::instance().transaction([&](Executor& t) {
    // Must come first: the last update looks for the other branches' copies under the new code,
    // where this renaming has put them.
    if (d.barcodeChange()) StockService::renommerCodeBarres(t, d.idm, d.ancienBarcode, d.nouveauBarcode);
    t.update(CreationProduit::kTableProduits,
             DatabaseService::filtrerColonnes(t, CreationProduit::kTableProduits, valeurs),
             QStringLiteral("id = ?"), {d.id});
    // Skipped when no field is shared. The edited branch is left out, as its row was written just
    // above with the full set of values. The CAST matches a status stored as the number 0 or as
    // the text '0'.
    if (!toutes.isEmpty())
      t.update(CreationProduit::kTableProduits,
               DatabaseService::filtrerColonnes(t, CreationProduit::kTableProduits, toutes),
               QStringLiteral("barcode = ? AND idm = ? AND id_suc != ? AND CAST(status AS TEXT) = '0'"),
               {d.nouveauBarcode, d.idm, d.idsuc});
  });
}

QCoro::Task<> ModificationProduit::enregistrerLocal(DemandeModification d) {
  auto& db = DatabaseService::instance();
  const bool changement = d.barcodeChange();
  // Refused before the server moves anything: the cascade would merge two products' journals.
  QString iu;
  if (changement) {
    Executor* ex = co_await db.database();
    if (codeBarresPris(*ex, d.idm, d.nouveauBarcode, d.ancienBarcode))
      throw ErreurMeruva(QStringLiteral("Code-barres déjà utilisé"));
    // The row's key is read before anything moves. value(0) on an empty result gives an empty row,
    // so a missing product yields an empty key rather than an access out of range.
    iu = ex->rawQuery(QStringLiteral("SELECT iu FROM produits WHERE id = ?"), {d.id})
             .value(0)
             .value(QStringLiteral("iu"))
             .toString();
  }
  Row valeurs;
  for (const auto& [cle, valeur] : d.data) valeurs.insert(cle, valeur);
  valeurs.insert(QStringLiteral("etat"), QStringLiteral("no"));
  Row toutes;
  for (const auto& [cle, valeur] : d.champsToutes) toutes.insert(cle, valeur);
  // Marked only when it already holds a field. The mark alone would make the set non-empty, and so
  // start an update of the other branches and a propagation with nothing to carry.
  if (!toutes.isEmpty()) toutes.insert(QStringLiteral("etat"), QStringLiteral("no"));
  if (changement) {
    // No push pass may send rows while their barcode is being changed; the pause is lifted on every path.
    co_await AutoSyncService::pauserEnvoi();
    try {
      // The server goes first. If it refuses or cannot be reached, the exception skips the local
      // write and the device keeps the old code everywhere.
      co_await _changerBarcodeServeur(d.idm, d.ancienBarcode, d.nouveauBarcode, iu);
      ecrireLocal(d, valeurs, toutes);
    } catch (...) {
      AutoSyncService::reprendreEnvoi();
      throw;
    }
    AutoSyncService::reprendreEnvoi();
  } else {
    ecrireLocal(d, valeurs, toutes);
  }
  modificationProduit::journal(QStringLiteral("✅ Modification locale réussie"));
  // Runs after the local transaction has succeeded. It sends champsToutes and not `toutes`, so the
  // local `etat` mark stays on the device.
  if (!toutes.isEmpty()) {
    // Its outcome does not change the save's: a failure waits in the queue.
    co_await ProduitPropagationService::propager(
        d.nouveauBarcode, modificationProduit::objetChamps(d.champsToutes), d.idm, d.idsuc);
  }
}

QCoro::Task<QString> ModificationProduit::enregistrerEnLigne(DemandeModification d) {
  // `barcode` names the product as the server knows it now, and `nouveau_barcode` the code wanted.
  // From 111 to 123 they are 111 and 123; a product that had no code sends 123 in both.
  const ChampsFormulaire champs{
      {QStringLiteral("id"), QString::number(d.id)},
      {QStringLiteral("barcode"), d.ancienBarcode.isEmpty() ? d.nouveauBarcode : d.ancienBarcode},
      {QStringLiteral("nouveau_barcode"), d.nouveauBarcode},
      {QStringLiteral("idm"), d.idm},
      {QStringLiteral("id_suc"), d.idsuc},
      {QStringLiteral("data"), QString::fromUtf8(json(d.data))},
      {QStringLiteral("champs_toutes"), QString::fromUtf8(json(d.champsToutes))}};
  // The two sets of values travel as JSON text inside form fields. An answer that is not a success
  // throws here, so the lines below see only accepted saves.
  const QJsonObject rep = co_await appelerLeServeur(QStringLiteral("update_produit_v2"), champs);
  const QString action = serveur::texte(rep.value(QStringLiteral("action")));
  modificationProduit::journal(QStringLiteral("✅ Modification en ligne réussie (") + action +
                               QLatin1Char(')'));
  co_return action;
}

QString ModificationProduit::idCategorie(const QString& nom, const QString& idm) {
  // Categories whose online id is null, empty or 0 are passed over, and the lowest local id wins
  // between namesakes. With no match the name itself is the reference: a category with id_enligne
  // 42 gives "42", one not yet online gives its name.
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT id_enligne FROM categories WHERE idm = ? AND categorie = ? AND id_enligne IS NOT NULL "
          "AND CAST(id_enligne AS TEXT) NOT IN ('', '0') AND ") +
          categoriesProduits::kVivante + QStringLiteral(" ORDER BY id LIMIT 1"),
      {idm, nom});
  return r.isEmpty() ? nom : r.first().value(QStringLiteral("id_enligne")).toString();
}

QCoro::Task<ListesModification> ModificationProduit::chargerListes(bool enLigne, QString idm, QString idsuc) {
  // Filled list by list outside the try, so a failure keeps what was already read. If the
  // suppliers fail, the categories stay and the other two lists are empty; the form opens all the
  // same.
  ListesModification l;
  try {
    if (enLigne) {
      const ChampsFormulaire firme{{QStringLiteral("idm"), idm}};
      // Locations belong to a branch, whereas categories and suppliers are asked for the whole
      // firm.
      const ChampsFormulaire branche{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idsuc}};
      l.categories =
          modificationProduit::textes(co_await appelerLeServeur(QStringLiteral("get_categories"), firme));
      l.fournisseurs =
          modificationProduit::textes(co_await appelerLeServeur(QStringLiteral("get_fournisseurs"), firme));
      l.emplacements =
          modificationProduit::textes(co_await appelerLeServeur(QStringLiteral("get_emplacements"), branche));
    } else {
      auto& db = DatabaseService::instance();
      l.categories = categoriesProduits::noms(idm);
      l.fournisseurs = modificationProduit::colonne(
          db.rawQuery(
              QStringLiteral("SELECT nom FROM fournisseurs WHERE idm = ? AND status = '0' ORDER BY id"),
              {idm}),
          QStringLiteral("nom"));
      l.emplacements = modificationProduit::colonne(
          db.rawQuery(QStringLiteral("SELECT code FROM emplacement_produits WHERE idm = ? AND "
                                     "id_suc = ? AND status = '0' ORDER BY id"),
                      {idm, idsuc}),
          QStringLiteral("code"));
    }
  } catch (const std::exception& e) {
    modificationProduit::journal(QStringLiteral("Erreur chargement listes: ") + texteErreur(e));
  }
  co_return l;
}

QCoro::Task<int> ModificationProduit::nombreSuccursales(bool enLigne, QString idm) {
  int n = 2;
  if (enLigne) {
    // No usable answer counts as 2 branches, so the caller still asks where a new price applies.
    n = (co_await modificationProduit::succursalesEnLigne(idm, 20000)).value_or(2);
  } else {
    try {
      n = DatabaseService::instance()
              .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM succursal WHERE idm = ?"), {idm})
              .value(0)
              .value(QStringLiteral("n"), 1)
              .toInt();
      // A local count above 1 is taken as it is. At 0 or 1 the server is asked, with a wait of 6
      // seconds instead of 20, and the local count stands if it does not answer.
      if (n <= 1) n = (co_await modificationProduit::succursalesEnLigne(idm, 6000)).value_or(n);
    } catch (const std::exception&) {
      n = 2;
    }
  }
  // A firm has at least one branch: a local count of 0 with a silent server gives 1.
  co_return std::max(n, 1);
}

QCoro::Task<std::optional<double>> ModificationProduit::stockReel(bool enLigne, QString idm, QString idsuc,
                                                                  QVariant barcode) {
  const QString bc = StockService::bcStr(barcode);
  // Without a barcode there is nothing to look up, so neither the database nor the server is
  // asked.
  if (bc.isEmpty()) co_return std::nullopt;
  try {
    // In a transaction because the recomputation also stores its figure in the product's row.
    if (!enLigne)
      co_return DatabaseService::instance().transaction(
          [&](Executor& t) { return StockService::recomputeProduit(t, bc, idsuc, idm); });
    const ChampsFormulaire champs{
        {QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idsuc}, {QStringLiteral("barcode"), bc}};
    const QJsonObject rep = co_await appelerLeServeur(QStringLiteral("stock_produit"), champs, kDelaiStockMs);
    const QJsonValue q = rep.value(QStringLiteral("qte"));
    // An absent quantity is unknown, not 0. The caller then leaves the figure on screen as it was.
    if (q.isUndefined() || q.isNull()) co_return std::nullopt;
    co_return lecteurNombre::valeur(q);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}
