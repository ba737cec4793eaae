/*
 * Serves the online entry, transfer and movement history screens by building JSON answers from the
 * rows devices pushed into auto_sync_lignes. Two endpoints read an action field and hand the
 * request to a query or to one of three writers: an entry or exit, a transfer, or a delete. Each
 * writer checks first and writes last, through garderOuRefuser inside a transaction, and stock
 * comes from lignes_poussees_essai::stock. The lists and the writers share one set of journal
 * columns, and a transfer's two rows are tied by the suffix D on both iu and num, which the delete
 * relies on to find the other side.
 */
#include "serveur_essai/endpoint_entrees.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <tuple>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "serveur_essai/controle_envois_essai.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_envois_recu.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/stock_service.h"

namespace {
// Serves two purposes, so a change here acts twice: journalListes selects these columns, and
// ligneJournal keeps only these keys of a posted object. The names are joined into the SQL text
// unquoted, so each must stay a plain constant that SQLite accepts as a column name.
const QStringList& colonnesJournalEE() {
  static const QStringList c{"produit",
                             "id_produit",
                             "operation",
                             "qte",
                             "user",
                             "id_user",
                             "date_operation",
                             "destination",
                             "barcode",
                             "pa",
                             "pv",
                             "status",
                             "idm",
                             "id_suc",
                             "num",
                             "iu",
                             "qte_par_gros",
                             "qte_gros",
                             "qte_detail",
                             "type_entree",
                             "numero_facture",
                             "numero_lot",
                             "date_expiration",
                             "fournisseur",
                             "new_qte",
                             "motif",
                             "devise",
                             "delete_user",
                             "delete_time"};
  return c;
}

QJsonArray tableauEE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// Direction in which an operation moves the stock: three names add, and any other text, Transfert
// included, counts as a removal. operer therefore tests the name against its own list before
// calling this, while supprimerPousse uses the sign to tell which rows take stock back when
// undone.
double signeEE(const QString& op) {
  return (op == QLatin1String("Entree") || op == QLatin1String("Retour") || op == QLatin1String("Inventaire"))
             ? 1.0
             : -1.0;
}

// Text that is not a JSON object gives an empty object instead of an error; the writers then stop
// at their first check, as no idm can be read from it.
QJsonObject donneesEE(const RequeteHttp& r) {
  return QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8()).object();
}

}  // namespace

// The transfer and the lists of an all-online device, on the firm's pushed rows.
namespace endpointEntrees {
namespace {

// The products the devices pushed, their stock figured from their rows.
QString produitsListes() {
  // Callers wrap this text in parentheses as a subquery and add their own firm and branch
  // conditions, as nothing added here restricts the rows to one firm.
  return QStringLiteral(
             "SELECT id, produit, barcode, pa, pv, qte, qte_par_gros, devise, nature, status, idm, id_suc "
             "FROM %1")
      .arg(lignes_poussees_essai::sqlProduits());
}

// The movements the devices pushed or the online screens wrote.
QString journalListes() {
  // Deleted movements are not filtered out here: each caller adds status = '0' where it wants live
  // rows only, and get_details and journal do without it.
  return QStringLiteral("SELECT id, %1 FROM %2")
      .arg(colonnesJournalEE().join(QStringLiteral(", ")),
           lignes_poussees_essai::sqlJournal(colonnesJournalEE()));
}

// A number of the transfer: finite, within the ceiling, above zero where `positif`, never below.
std::optional<double> nombreTransfert(const QJsonValue& v, bool positif) {
  // The finite test must stand beside the ceiling test, because a comparison with NaN is false and
  // fabs(NaN) > kPlafond would let it through.
  const std::optional<double> d = lecteurNombre::valeur(v);
  if (!d || !std::isfinite(*d) || std::fabs(*d) > controleEnvoisEssai::kPlafond) return std::nullopt;
  // The quantity is tested after _r4, the same rounding the stock comparisons use, so an amount
  // that rounds to 0 is refused instead of being written as a movement of nothing. With `positif`
  // false, as for prices, 0 passes and -1 does not.
  if (*d < 0 || (positif && !(StockService::_r4(*d) > 0))) return std::nullopt;
  return d;
}

// The journal columns of a transfer's side, as a device's own row holds them.
QJsonObject ligneJournal(const QJsonObject& o) {
  // Keys of the request that are not journal columns, such as id_suc_prov or id_produit_prov, are
  // left behind here; the caller then sets the columns it decides itself, overwriting what the
  // device posted for them.
  QJsonObject l;
  for (const QString& c : colonnesJournalEE())
    if (o.contains(c)) l.insert(c, o.value(c));
  return l;
}

// A transfer of a product the devices pushed: its two journal rows (and the product in the
// destination when that branch has none) join the firm's rows, so that the online screens and the
// pulls of both branches' devices take them. Empty when written, else why nothing was.
QString transfererPousse(ConnexionSqlite& b, const QJsonObject& sortie, const QJsonObject& entree,
                         const QString& idm) {
  // The iu is the key of the exit row and the base of the other keys of the transfer: "a1" gives
  // "a1D" for the entry and, if needed, "a1P" for the product. Without it nothing could recognise
  // the same transfer received again, so it is refused.
  const QString iu = serveur::texte(sortie.value(QLatin1String("iu")));
  if (iu.isEmpty()) return QStringLiteral("Transfert sans identifiant");
  const QString iuEntree = serveur::texte(entree.value(QLatin1String("iu")));
  const QString bc = serveur::texte(sortie.value(QLatin1String("barcode")));
  const QString prov = serveur::texte(sortie.value(QLatin1String("id_suc")));
  const QString dest = serveur::texte(entree.value(QLatin1String("id_suc")));
  // Each tuple holds the table, the row's key, its branch and its JSON. The branch differs between
  // the two sides, since each row belongs to the branch whose stock it moves.
  QList<std::tuple<QString, QString, QString, QJsonObject>> lignes{
      {QStringLiteral("entre_sorties"), iu, prov, sortie},
      {QStringLiteral("entre_sorties"), iuEntree, dest, entree}};
  // This tests whether the product exists in the destination, not how much of it there is: a stock
  // of 0 is still a value, so a product that has run out there is not created a second time.
  if (!lignes_poussees_essai::stock(b, idm, dest, bc)) {
    // The destination meets the product: its devices take it with the stock the entry gives.
    const Rows source = b.rawQuery(
        QStringLiteral("SELECT l.donnees FROM auto_sync_lignes l JOIN ") +
            lignes_poussees_essai::sqlProduits() +
            QStringLiteral(" p ON p.id = -l.rowid WHERE p.idm = ? AND p.id_suc = ? AND p.barcode = ?"),
        {idm, prov, bc});
    // The new product starts from the full JSON of the source branch's product, so its name,
    // prices and other fields follow. It is found through the product list's id, which is the
    // negative of the rowid in auto_sync_lignes.
    QJsonObject produit =
        QJsonDocument::fromJson(source.value(0).value(QStringLiteral("donnees")).toString().toUtf8())
            .object();
    // These keys belong to the source row and must not follow the copy, which gets its own iu and
    // branch just below.
    for (const char* c : {"id", "_lid", "etat"}) produit.remove(QLatin1String(c));
    const QString iuProduit = iu + QStringLiteral("P");
    produit.insert(QStringLiteral("iu"), iuProduit);
    produit.insert(QStringLiteral("id_suc"), dest);
    // The quantity restarts at 0 because the entry row brings the goods in. Moving 4 out of a
    // source that holds 10 must show 4 in the destination; keeping the source's 10 would count
    // stock that never left the first branch.
    produit.insert(QStringLiteral("qte"), 0);
    produit.insert(QStringLiteral("_base"), 0);
    lignes.append({QStringLiteral("produits"), iuProduit, dest, produit});
  }
  // The whole list is judged before the transaction opens, so a refusal of the last row, for
  // instance the copied product, leaves the exit and the entry unwritten too.
  for (const auto& [table, cle, branche, ligne] : lignes)
    if (const QString motif = controleEnvoisEssai::refus(table, ligne, QStringLiteral("_lid"));
        !motif.isEmpty())
      return motif;
  dansTransaction(b, [&] {
    for (const auto& [table, cle, branche, ligne] : lignes)
      auto_sync_essai::garderOuRefuser(b, table, cle, idm, branche, {}, ligne);
  });
  return {};
}

// Every check comes before the first write, and the rows of one transfer are written together.
ReponseHttp transferer(ConnexionSqlite& b, const QJsonObject& o) {
  const QString idm = serveur::texte(o.value(QLatin1String("idm")));
  // The refusals run from the cheapest to those that query the base, and the device shows the
  // first one met. Their order also matters to the code: the stock is looked up only once the
  // firm, both branches and the quantity are known to be usable.
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  const QString bc = serveur::texte(o.value(QLatin1String("barcode")));
  const QString prov = serveur::texte(o.value(QLatin1String("id_suc_prov")));
  const QString dest = serveur::texte(o.value(QLatin1String("id_suc_dest")));
  if (prov.isEmpty() || dest.isEmpty()) return reponseEssai::refus(QStringLiteral("Succursale manquante"));
  if (prov == dest)
    return reponseEssai::refus(
        QStringLiteral("La succursale de destination doit être différente de la provenance."));
  if (const QString refus = envois_recu_essai::refusSuccursale(b, idm, {prov, dest}); !refus.isEmpty())
    return reponseEssai::refus(refus);
  const std::optional<double> qte = nombreTransfert(o.value(QLatin1String("qte")), true);
  if (!qte) return reponseEssai::refus(QStringLiteral("Quantité invalide"));
  // A price may be absent, but one that is present must be a valid number; 0 is accepted.
  for (const char* prix : {"pa", "pv"})
    if (o.contains(QLatin1String(prix)) && !nombreTransfert(o.value(QLatin1String(prix)), false))
      return reponseEssai::refus(QStringLiteral("Prix invalide"));
  // Received again (an answer lost on the way): moved once.
  const QString iu = serveur::texte(o.value(QLatin1String("iu")));
  // Both keys of the pair are searched, so finding either side is enough to refuse. A transfer
  // "a1" is known by "a1" or "a1D". An empty iu skips this search and is refused later by
  // transfererPousse.
  if (!iu.isEmpty() &&
      !b.rawQuery(
            QStringLiteral("SELECT 1 FROM auto_sync_lignes WHERE tbl = 'entre_sorties' AND iu IN (?, ?)"),
            {iu, iu + QLatin1Char('D')})
           .isEmpty())
    return reponseEssai::refus(QStringLiteral("Transfert déjà enregistré"));
  // An empty barcode is treated as a product not found, without querying the stock.
  const std::optional<double> stock =
      bc.isEmpty() ? std::nullopt : lignes_poussees_essai::stock(b, idm, prov, bc);
  if (!stock)
    return reponseEssai::refus(QStringLiteral("Produit introuvable dans la succursale de provenance"));
  // Both sides are rounded before comparing, so a tiny binary remainder in the computed stock
  // cannot refuse a transfer of everything that is left. Moving 4 out of 4 passes and leaves 0.
  if (StockService::_r4(*stock) < StockService::_r4(*qte))
    return reponseEssai::refus(QStringLiteral("Quantité insuffisante dans la succursale de provenance"));
  const double reste = StockService::_r4(*stock - *qte);

  // The posted fields are only the starting point: branch, operation, status and balance are set
  // here from checked values. With 10 in stock and 4 moved, the exit row carries qte 4 and new_qte
  // 6, and the answer returns the same 6 as new_qte_prov.
  QJsonObject sortie = ligneJournal(o);
  sortie.insert(QStringLiteral("qte"), *qte);
  sortie.insert(QStringLiteral("operation"), QStringLiteral("Transfert"));
  sortie.insert(QStringLiteral("id_suc"), prov);
  sortie.insert(QStringLiteral("destination"), dest);
  sortie.insert(QStringLiteral("status"), QStringLiteral("0"));
  sortie.insert(QStringLiteral("id_produit"), o.value(QStringLiteral("id_produit_prov")));
  sortie.insert(QStringLiteral("new_qte"), reste);
  // Copied only after the exit is complete, so both sides share quantity, product, date and
  // destination; what follows changes just the fields that differ.
  QJsonObject entree = sortie;
  entree.insert(QStringLiteral("operation"), QStringLiteral("Entree"));
  entree.insert(QStringLiteral("id_suc"), dest);
  // The product id and the balance are those of the source branch and would be wrong on the
  // destination's row, so they are removed instead of carried over.
  entree.remove(QStringLiteral("id_produit"));
  entree.remove(QStringLiteral("new_qte"));
  // The suffix is what links the two rows afterwards: num "15" on the exit becomes "15D" on the
  // entry, and supprimerPousse adds or cuts that letter to find the partner. Changing it here
  // means changing it there as well.
  entree.insert(QStringLiteral("num"), serveur::texte(o.value(QLatin1String("num"))) + QLatin1Char('D'));
  entree.insert(QStringLiteral("iu"), iu + QLatin1Char('D'));

  if (const QString refus = transfererPousse(b, sortie, entree, idm); !refus.isEmpty())
    return reponseEssai::refus(refus);
  return reponseEssai::succes({{QStringLiteral("new_qte_prov"), reste}});
}

// An entry or exit in a branch. Every check comes before the first write; a product the devices pushed
// takes the movement as one more row of the firm's journal, which the branch's devices pull.
ReponseHttp operer(ConnexionSqlite& b, const QJsonObject& o) {
  const QString idm = serveur::texte(o.value(QLatin1String("idm")));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  const QString suc = serveur::texte(o.value(QLatin1String("id_suc")));
  if (suc.isEmpty()) return reponseEssai::refus(QStringLiteral("Succursale manquante"));
  if (const QString refus = envois_recu_essai::refusSuccursale(b, idm, {suc}); !refus.isEmpty())
    return reponseEssai::refus(refus);
  const QString op = serveur::texte(o.value(QLatin1String("operation")));
  // Transfert is deliberately absent from the accepted names, as a transfer needs two rows and
  // goes through transferer. This list also protects signeEE, which would take an unknown name for
  // an exit.
  static const QStringList operations{"Entree", "Retour", "Inventaire", "Sortie", "Perdu", "Avarie"};
  if (!operations.contains(op)) return reponseEssai::refus(QStringLiteral("Opération inconnue"));
  const std::optional<double> qte = nombreTransfert(o.value(QLatin1String("qte")), true);
  if (!qte) return reponseEssai::refus(QStringLiteral("Quantité invalide"));
  for (const char* prix : {"pa", "pv"})
    if (o.contains(QLatin1String(prix)) && !nombreTransfert(o.value(QLatin1String(prix)), false))
      return reponseEssai::refus(QStringLiteral("Prix invalide"));
  const QString iu = serveur::texte(o.value(QLatin1String("iu")));
  if (!iu.isEmpty() &&
      !b.rawQuery(QStringLiteral("SELECT 1 FROM auto_sync_lignes WHERE tbl = 'entre_sorties' AND iu = ?"),
                  {iu})
           .isEmpty())
    return reponseEssai::refus(QStringLiteral("Opération déjà enregistrée"));
  const QString bc = serveur::texte(o.value(QLatin1String("barcode")));
  const std::optional<double> stock =
      bc.isEmpty() ? std::nullopt : lignes_poussees_essai::stock(b, idm, suc, bc);
  if (!stock) return reponseEssai::refus(QStringLiteral("Produit introuvable dans cette succursale"));
  // The quantity is posted positive and the operation gives its sign. From a stock of 5, an Entree
  // of 2.5 leaves 7.5, and a Sortie of 8 would leave -3 and is refused by the next test.
  // Inventaire adds its quantity like an entry; it does not replace the stock.
  const double delta = signeEE(op) * *qte;
  const double reste = StockService::_r4(*stock + delta);
  if (reste < 0) return reponseEssai::refus(QStringLiteral("Quantité insuffisante dans cette succursale"));
  if (iu.isEmpty()) return reponseEssai::refus(QStringLiteral("Opération sans identifiant"));
  // The row keeps the posted quantity unsigned, as the operation name carries the direction, and
  // new_qte records the balance just after this movement.
  QJsonObject ligne = ligneJournal(o);
  ligne.insert(QStringLiteral("qte"), *qte);
  ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
  ligne.insert(QStringLiteral("new_qte"), reste);
  if (const QString motif =
          controleEnvoisEssai::refus(QStringLiteral("entre_sorties"), ligne, QStringLiteral("_lid"));
      !motif.isEmpty())
    return reponseEssai::refus(motif);
  // The row goes under the iu the device sent, which is what the search above finds if the same
  // request arrives again.
  dansTransaction(b, [&] {
    auto_sync_essai::garderOuRefuser(b, QStringLiteral("entre_sorties"), iu, idm, suc, {}, ligne);
  });
  return reponseEssai::succes({{QStringLiteral("new_qte"), reste}});
}

// The delete of a pushed movement (and of a transfer's other side): each is rewritten as deleted, in one
// transaction, so that the pulls take it back from the devices' stock. Refused, nothing written, when
// the movement is not the firm's or undoing an entry takes more than its branch holds.
ReponseHttp supprimerPousse(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  // Shared by both lookups below, so that the movement and its partner meet the same conditions:
  // same firm and not yet deleted. A missing status counts as 0, and the cast makes a JSON number
  // 0 and a text "0" equal. Deleting a movement twice therefore answers "Mouvement introuvable"
  // the second time.
  const QString colonnes = QStringLiteral(
      "rowid AS id, iu, lid, COALESCE(id_suc, '') AS id_suc, donnees FROM auto_sync_lignes WHERE tbl = "
      "'entre_sorties' AND idm = ? AND CAST(COALESCE(json_extract(donnees, '$.status'), '0') AS TEXT) = '0'");
  // The lists show a pushed row under the negative of its rowid, so the sign is turned back here:
  // id -42 designates rowid 42.
  const Rows l = b.rawQuery(QStringLiteral("SELECT ") + colonnes + QStringLiteral(" AND rowid = ?"),
                            {idm, -r.valeur(QStringLiteral("id")).toLongLong()});
  if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Mouvement introuvable"));
  const auto objet = [](const Row& ligne) {
    return QJsonDocument::fromJson(ligne.value(QStringLiteral("donnees")).toString().toUtf8()).object();
  };
  QList<Row> touches{l.first()};
  const QJsonObject premier = objet(l.first());
  const QString num = serveur::texte(premier.value(QLatin1String("num")));
  const QString op = serveur::texte(premier.value(QLatin1String("operation")));
  QString partenaire;
  // Finds the number of the other side from either one: a Transfert numbered "15" looks for "15D",
  // and an Entree numbered "15D" looks for "15". Other movements leave it empty and are deleted
  // alone.
  if (op == QLatin1String("Transfert") && !num.isEmpty()) partenaire = num + QLatin1Char('D');
  if (op == QLatin1String("Entree") && num.endsWith(QLatin1Char('D'))) partenaire = num.chopped(1);
  // The barcode must match as well as the number, so that another product's movement under the
  // same number is not taken for the partner. When none is found, only the requested row is
  // deleted.
  if (!partenaire.isEmpty())
    touches += b.rawQuery(QStringLiteral("SELECT ") + colonnes +
                              QStringLiteral(" AND CAST(json_extract(donnees, '$.num') AS TEXT) = ? AND "
                                             "CAST(json_extract(donnees, '$.barcode') AS TEXT) = ? LIMIT 1"),
                          {idm, partenaire, serveur::texte(premier.value(QLatin1String("barcode")))});
  QList<std::tuple<Row, QJsonObject>> ecrits;
  // Every touched row is checked and prepared in this loop and written only after it, so a refusal
  // on the second side leaves the first one as it was.
  for (const Row& t : touches) {
    QJsonObject o = objet(t);
    const QString bc = serveur::texte(o.value(QLatin1String("barcode")));
    const double qte = lecteurNombre::valeur(o.value(QLatin1String("qte"))).value_or(0);
    // Only a movement that added stock takes some away when undone. An Entree of 5 in a branch
    // that now holds 3 cannot be cancelled, as its goods have partly left; undoing an exit gives
    // stock back and needs no test. For a transfer, this checks the destination whichever side was
    // asked for.
    if (signeEE(serveur::texte(o.value(QLatin1String("operation")))) > 0) {
      const std::optional<double> stock =
          lignes_poussees_essai::stock(b, idm, t.value(QStringLiteral("id_suc")).toString(), bc);
      if (stock && StockService::_r4(*stock) < StockService::_r4(qte))
        return reponseEssai::refus(QStringLiteral("Stock insuffisant pour annuler ce mouvement"));
    }
    // The row stays in the table with status 1 and the name and time sent by the device; removing
    // it outright would leave the pulls nothing to carry the deletion to the devices.
    o.insert(QStringLiteral("status"), QStringLiteral("1"));
    o.insert(QStringLiteral("delete_user"), r.valeur(QStringLiteral("nomuser")));
    o.insert(QStringLiteral("delete_time"), r.valeur(QStringLiteral("delete_time")));
    ecrits.append({t, o});
  }
  dansTransaction(b, [&] {
    // Each row is written back under its own iu, branch and lid as read above, so that it replaces
    // the movement and does not add another one.
    for (const auto& [t, o] : ecrits)
      auto_sync_essai::garderOuRefuser(
          b, QStringLiteral("entre_sorties"), t.value(QStringLiteral("iu")).toString(), idm,
          t.value(QStringLiteral("id_suc")).toString(), t.value(QStringLiteral("lid")), o);
  });
  return reponseEssai::succes();
}

}  // namespace
}  // namespace endpointEntrees

namespace {

// Turns the report's label into the operation name stored in the journal. A label outside this
// list gives an empty text, for which the report query has its own test that lifts the operation
// filter.
QString filtreRapportEE(const QString& type) {
  if (type == QStringLiteral("Entrées Stock")) return QStringLiteral("Entree");
  if (type == QLatin1String("Sorties Stock")) return QStringLiteral("Sortie");
  if (type == QLatin1String("Transferts Stock")) return QStringLiteral("Transfert");
  if (type == QLatin1String("Stock Perdu")) return QStringLiteral("Perdu");
  if (type == QLatin1String("Stock Avarie")) return QStringLiteral("Avarie");
  return {};
}

ReponseHttp entreesEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  // The two writing actions are handled before the form's idm is read, because they carry theirs
  // inside the JSON of the data field. Moving the idm check above them would refuse a request that
  // names the firm only there.
  if (action == QLatin1String("insert_operation")) return endpointEntrees::operer(b, donneesEE(r));
  if (action == QLatin1String("insert_transfert")) return endpointEntrees::transferer(b, donneesEE(r));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  // Counts the live movements that brought goods in on that day, not distinct products: two
  // entries of the same article count as 2. The entry side of a transfer is an Entree too and is
  // included.
  if (action == QLatin1String("get_product_count")) {
    const Rows n = b.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM (%1) WHERE idm = ? AND id_suc = ? AND date_operation = ? "
                       "AND operation IN ('Entree', 'Retour') AND status = '0'")
            .arg(endpointEntrees::journalListes()),
        {idm, suc, r.valeur(QStringLiteral("date"))});
    return reponseEssai::succes({{QStringLiteral("count"), n.value(0).value(QStringLiteral("n")).toInt()}});
  }
  if (action == QLatin1String("get_produits")) {
    // An empty search becomes "%%", which matches any text, so the screen gets the full list page
    // by page. The name is lowered on both sides of the comparison.
    const QString q =
        QLatin1Char('%') + r.valeur(QStringLiteral("search")).trimmed().toLower() + QLatin1Char('%');
    // Ordering by name and then id keeps products of the same name in a fixed order, without which
    // one could appear on two pages or on none as the offset advances.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(b.rawQuery(
              QStringLiteral(
                  "SELECT id, produit, barcode, pa, pv, qte, qte_par_gros, devise FROM (%1) WHERE "
                  "idm = ? AND id_suc = ? AND status = '0' AND nature <> 'Service' AND "
                  "(lower(produit) LIKE ? OR barcode LIKE ?) ORDER BY produit, id LIMIT ? OFFSET ?")
                  .arg(endpointEntrees::produitsListes()),
              {idm, suc, q, q, r.valeur(QStringLiteral("limit"), QStringLiteral("30")).toInt(),
               r.valeur(QStringLiteral("offset")).toInt()}))}});
  }
  // Totals the day's incoming quantities per id_produit: entries of 3 and 2 for the same product
  // give one row with totalQte 5.
  if (action == QLatin1String("get_entrees_jour"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(b.rawQuery(
              QStringLiteral("SELECT id_produit, SUM(qte) AS totalQte FROM (%1) WHERE idm = ? AND id_suc = ? "
                             "AND date_operation = ? AND operation IN ('Entree', 'Retour') AND status = '0' "
                             "GROUP BY id_produit")
                  .arg(endpointEntrees::journalListes()),
              {idm, suc, r.valeur(QStringLiteral("date"))}))}});
  if (action == QLatin1String("get_fournisseurs"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(b.rawQuery(
              QStringLiteral("SELECT DISTINCT nom FROM \"%1\" WHERE idm = ? AND status = '0' ORDER BY nom")
                  .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("fournisseurs_essai"))),
              {idm}))}});
  if (action == QLatin1String("rapport_operations")) {
    const QString op = filtreRapportEE(r.valeur(QStringLiteral("type")));
    // The left join only fetches the currency, so a movement whose product is not found in its
    // branch stays in the report, without devise. Both dates are included, and an empty branch
    // covers the whole firm. The succursale and destination_nom columns carry the branch values
    // held by the journal row, with no lookup of a name.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(b.rawQuery(
              QStringLiteral(
                  "SELECT j.produit, j.qte, j.pa, j.qte * j.pa AS tot_pa, j.operation, j.qte_gros, j.motif, "
                  "j.user, j.date_operation, p.devise, j.id_suc, j.id_suc AS succursale, j.destination "
                  "AS destination_nom FROM (%1) j LEFT JOIN (%2) p ON p.idm = j.idm AND p.id_suc = j.id_suc "
                  "AND p.barcode = j.barcode WHERE j.idm = ? AND j.status = '0' AND (? = '' OR j.id_suc = ?) "
                  "AND j.date_operation BETWEEN ? AND ? AND (? = '' OR j.operation = ?) ORDER BY "
                  "j.date_operation DESC LIMIT 5001")
                  .arg(endpointEntrees::journalListes(), endpointEntrees::produitsListes()),
              {idm, suc, suc, r.valeur(QStringLiteral("start_date")), r.valeur(QStringLiteral("end_date")),
               op, op}))}});
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

ReponseHttp historiqueEntreeEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  if (action == QLatin1String("get_list")) {
    const QString idm = r.valeur(QStringLiteral("idm"));
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
    const QString suc = r.valeur(QStringLiteral("id_suc"));
    // Lists the live movements between two dates, both included, for one branch or, when id_suc is
    // empty, for the whole firm. The 'Report initial' rows are left out of this list, though
    // get_details can still open one by its id.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(
              b.rawQuery(QStringLiteral("SELECT j.*, j.id_suc AS succursale FROM (%1) j WHERE j.idm = ? AND "
                                        "j.status = '0' AND j.operation <> 'Report initial' AND (? = '' OR "
                                        "j.id_suc = ?) AND j.date_operation BETWEEN ? AND ? ORDER BY "
                                        "j.date_operation DESC, j.id DESC")
                             .arg(endpointEntrees::journalListes()),
                         {idm, suc, suc, r.valeur(QStringLiteral("startDate")),
                          r.valeur(QStringLiteral("endDate"))}))}});
  }
  if (action == QLatin1String("get_details")) {
    // A pushed movement is shown to its own firm only.
    const Rows l = b.rawQuery(
        QStringLiteral("SELECT * FROM (%1) WHERE id = ? AND idm = ?").arg(endpointEntrees::journalListes()),
        {r.valeur(QStringLiteral("id")).toLongLong(), r.valeur(QStringLiteral("idm"))});
    if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Introuvable"));
    return reponseEssai::succes({{QStringLiteral("data"), QJsonObject::fromVariantMap(l.first())}});
  }
  if (action == QLatin1String("delete")) return endpointEntrees::supprimerPousse(b, r);
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}
}  // namespace

void enregistrerEntrees(ServeurEssai& serveur) {
  // The handlers keep a reference to the server, which must therefore outlive them. Each request
  // runs entirely inside one avecBase call, so its checks and its writes use the same connection.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_entrees.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return entreesEssai(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_historique_entree.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return historiqueEntreeEssai(b, r); });
  });
}

namespace entrees_essai {
// Returns the movements of all firms and branches, deleted ones included, as no condition is added
// to the list; the caller filters by idm or status if needed.
Rows journal(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(
        QStringLiteral("SELECT * FROM (%1) ORDER BY id DESC").arg(endpointEntrees::journalListes()));
  });
}

// Reads the product through the same list the endpoints use, so the caller sees the stock the
// online screens would show. The row is empty when that branch has no such barcode.
Row produit(ServeurEssai& serveur, const QString& idm, const QString& idSuc, const QString& barcode) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return b
        .rawQuery(QStringLiteral("SELECT * FROM (%1) WHERE idm = ? AND id_suc = ? AND barcode = ?")
                      .arg(endpointEntrees::produitsListes()),
                  {idm, idSuc, barcode})
        .value(0);
  });
}
}  // namespace entrees_essai
