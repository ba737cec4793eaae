/*
 * Handles what the counter does with a member's cooperative account: saving, listing and deleting
 * operations, computing balances, and exchanging whole tables with the devices. An operation is
 * stored as a pushed row, and a delete marks that row instead of removing it. After either write,
 * tenirCompteOCE sums the operations again and refreshes the matching account row, so it must run
 * last in the transaction. The balance reads skip those account rows and aggregate the operations
 * themselves. Refusals are decided inside the same transaction, before the first operation is
 * deposited.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

// A member's operations at the counter as the firm's server holds them: every column the device
// sends, one row per reference and firm. Accounts and figures are read from these rows.
namespace {
// Columns copied as posted into the principal row and the fee row alike. The amount, key and
// status are missing here because enregistrerOCE sets them separately for each row.
const char* const kColonnesOCE[] = {
    "iu_membre", "iu_produit",     "nom_produit", "numero_compte", "type", "devise", "operation",    "sys",
    "id_user",   "date_operation", "telephone",   "depose_par",    "idm",  "id_suc", "mode_paiement"};

ReponseHttp jsonOCE(QJsonObject o, bool succes = true) {
  // Inserted last, so the flag decides the status even when the object already carries that key.
  o.insert(QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error"));
  return ReponseHttp::json(o);
}

QJsonArray tableauOCE(const Rows& lignes) {
  // An empty result gives an empty array, so the reply keeps its key with no entries.
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// A withdrawal or a repayment draws on the account's ceiling the push judges, by the same declaration:
// the refusal keeps the route's words ("solde_insuffisant" and the balance, "depasse_du").
std::optional<ReponseHttp> refusPlafondOCE(ConnexionSqlite& b, const RequeteHttp& r,
                                           const QList<QJsonObject>& lignes) {
  // Two pairs are judged: "Epargne" with "retrait", and "Credit" with "rembours" or
  // "remboursement". Anything else, a "Cotisation" withdrawal included, passes without a ceiling.
  const QString type = r.valeur(QStringLiteral("type")), operation = r.valeur(QStringLiteral("operation"));
  const bool retrait = type == QLatin1String("Epargne") && operation == QLatin1String("retrait");
  const bool rembours = type == QLatin1String("Credit") && (operation == QLatin1String("rembours") ||
                                                            operation == QLatin1String("remboursement"));
  if (!retrait && !rembours) return std::nullopt;
  // The result is dereferenced at once, so both names passed here must exist among the declared
  // ceilings.
  const plafonds::Plafond& p = *plafonds::parNom(
      QString::fromLatin1(retrait ? plafonds::kSoldeEpargne : plafonds::kRemboursementPret));
  // The rows handed over include the fee row when there is one, so the declaration is given the
  // whole request and not the principal alone.
  const std::optional<ReponseHttp> non =
      plafonds_essai::refusSeulJuge(b, r.valeur(QStringLiteral("idm")), plafonds::demandes(p, lignes),
                                    r.valeur(QStringLiteral("poste")), r.valeur(QStringLiteral("id_user")));
  if (!non) return std::nullopt;
  // The judge answers with a complete HTTP reply, so its body is parsed again to recast it in this
  // route's words: "reste" becomes "solde", and a missing or non-numeric figure reads as 0.
  const QJsonObject o = QJsonDocument::fromJson(non->corps).object();
  if (retrait)
    return jsonOCE({{"message", o.value(QStringLiteral("message"))},
                    {"code", "solde_insuffisant"},
                    {"solde", o.value(QStringLiteral("reste")).toDouble()}},
                   false);
  // A refused repayment carries the message and the code but no figure, unlike a refused
  // withdrawal.
  return jsonOCE({{"message", o.value(QStringLiteral("message"))}, {"code", "depasse_du"}}, false);
}

// An operation the route writes is a pushed row of the devices' table, which every device's next
// reception carries.
void deposerOCE(ConnexionSqlite& b, const QString& idm, const QJsonObject& ligne) {
  // The branch comes from the row itself, so the principal and its fee, built from the same
  // columns, are filed under the same branch.
  lignes_poussees_essai::deposerLigne(b, QStringLiteral("cooperative_operations_membres"), idm,
                                      ligne.value(QStringLiteral("id_suc")).toString(), ligne.toVariantMap());
}

// The firm's pushed row of a device table that meets the account's key; none when no device holds it.
std::optional<qint64> compteOCE(ConnexionSqlite& b, const QString& table, const QString& idm,
                                const QVariantList& cle) {
  // The key is read by position: member, account number, product, currency. `mid(0, 4)` drops the
  // type that tenirCompteOCE appends for a loan. The casts let a number stored in the JSON as 12
  // or as "12" match the same bound text. A row without a status counts as live, and when several
  // rows match, the one with the lowest rowid is taken.
  const Rows r = b.rawQuery(
      QStringLiteral(
          "SELECT rowid AS r FROM main.auto_sync_lignes WHERE tbl = ? AND idm = ? AND "
          "CAST(json_extract(donnees, '$.iu_membre') AS TEXT) = ? AND CAST(json_extract(donnees, "
          "'$.numero_compte') AS TEXT) = ? AND CAST(json_extract(donnees, '$.iu_produit') AS TEXT) = ? AND "
          "CAST(json_extract(donnees, '$.devise') AS TEXT) = ? AND COALESCE(CAST(json_extract(donnees, "
          "'$.status') AS TEXT), '0') = '0' ORDER BY rowid LIMIT 1"),
      QVariantList{table, idm} + cle.mid(0, 4));
  // None tells refusOuvertureOCE that an account would be opened, and tells tenirCompteOCE to
  // create the row.
  if (r.isEmpty()) return std::nullopt;
  return r.first().value(QStringLiteral("r")).toLongLong();
}

// The account table of an operation's type, empty for a type without account.
QString tableCompteOCE(const QString& type) {
  // Savings and contributions share one table. Both callers stop on the empty name, so an
  // operation of another type neither opens nor updates an account.
  if (type == QLatin1String("Credit")) return QStringLiteral("comptes_credit");
  if (type == QLatin1String("Epargne") || type == QLatin1String("Cotisation"))
    return QStringLiteral("comptes_epargne");
  return {};
}

// An operation on a number the member has no account under opens it, by the declaration the push
// applies: refused, where and by whom, when another device opened the member's account for the product
// and currency; otherwise the account `iuCompte` holds it for the firm.
std::optional<ReponseHttp> refusOuvertureOCE(ConnexionSqlite& b, const RequeteHttp& r,
                                             const QString& iuCompte) {
  // Three ways lead to no refusal: the type or number calls for no account, the account already
  // exists, or the hold is granted. The hold is requested only after the first two are ruled out,
  // so an operation on a known account never asks for one.
  const QString table = tableCompteOCE(r.valeur(QStringLiteral("type")));
  const QString idm = r.valeur(QStringLiteral("idm")), numero = r.valeur(QStringLiteral("numero_compte"));
  if (table.isEmpty() || numero.isEmpty()) return std::nullopt;
  // The candidate carries the same `iuCompte` that tenirCompteOCE later gives the pushed row. With
  // two different keys, the hold and the stored account would no longer name the same thing.
  const QJsonObject compte{{"iu", iuCompte},
                           {"iu_membre", r.valeur(QStringLiteral("iu_membre"))},
                           {"iu_produit", r.valeur(QStringLiteral("iu_produit"))},
                           {"devise", r.valeur(QStringLiteral("devise"))},
                           {"numero_compte", numero},
                           {"status", "0"}};
  if (compteOCE(b, table, idm,
                {compte.value("iu_membre").toString(), numero, compte.value("iu_produit").toString(),
                 compte.value("devise").toString()}))
    return std::nullopt;
  // An empty text means the account is held for this device; any other text is the message shown
  // to the user.
  const QString non = une_fois_essai::tenirEnLigne(b, table, idm, compte, r.valeur(QStringLiteral("poste")),
                                                   r.valeur(QStringLiteral("utilisateur")));
  if (non.isEmpty()) return std::nullopt;
  return jsonOCE({{"message", non}, {"code", "compte_deja_ouvert"}}, false);
}

// The account of the operation `o` (its columns), as a device keeps it beside its operations: a pushed
// row of the device table, made on the first operation (under `iuCompte` when given), its totals summed
// by the devices' own statement over the firm's operations. Else another device, which reads its
// accounts from that table, would open a second one and judge a repayment against nothing owed.
void tenirCompteOCE(ConnexionSqlite& b, const QString& idm, const QVariantMap& o,
                    const QString& iuCompte = {}) {
  // A column missing from the map reads as empty text, which the test on the account number below
  // relies on.
  const auto champ = [&o](const char* c) { return o.value(QLatin1String(c)).toString(); };
  const QString type = champ("type");
  const bool credit = type == QLatin1String("Credit");
  const QString numero = champ("numero_compte");
  const QString table = tableCompteOCE(type);
  if (table.isEmpty() || numero.isEmpty()) return;
  const QString membre = champ("iu_membre");
  // The order matters twice: these values bind the summing statement, and compteOCE reads the
  // first four by position. A loan adds its type as a fifth value for the statement.
  QVariantList cle{membre, numero, champ("iu_produit"), champ("devise")};
  if (credit) cle << type;
  // The totals are summed afresh from the operations, not adjusted by the amount just written, so
  // saving and deleting can share this method. It has to run after the rows are deposited or
  // marked. With no row returned, `value(0)` gives an empty row and each total becomes 0.
  const Row s =
      b.rawQuery(
           operationsCooperative::sqlSommesCompte(
               credit, lignes_poussees_essai::enLigne(b, QStringLiteral("cooperative_operations_membres"))),
           cle)
          .value(0);
  QVariantMap totaux{{QStringLiteral("sys"), champ("sys")}};
  // The names must match the columns the summing statement returns: a name it does not return
  // would be stored as 0 without an error.
  const QStringList colonnes = credit ? QStringList{"octroi", "rembours", "penalite", "taux"}
                                      : QStringList{"entree", "sortie", "interet"};
  for (const QString& c : colonnes) totaux.insert(c, s.value(c).toDouble());
  // An account already present gets new totals and the operation's `sys`; its key, product name
  // and other fields stay as they were.
  if (const std::optional<qint64> rang = compteOCE(b, table, idm, cle)) {
    lignes_poussees_essai::changerPoussee(b, *rang, totaux);
    return;
  }
  // First operation on this account: the row starts from the totals and then receives the four key
  // fields, which compteOCE will look for next time.
  QJsonObject compte = QJsonObject::fromVariantMap(totaux);
  // Saving passes the key already used for the hold. Deleting passes none, so a key is drawn if
  // the account row has to be created there.
  compte.insert(QStringLiteral("iu"), lignes_poussees_essai::cleOuTiree(iuCompte, QStringLiteral("CPT")));
  compte.insert(QStringLiteral("iu_membre"), membre);
  compte.insert(QStringLiteral("numero_compte"), numero);
  compte.insert(QStringLiteral("iu_produit"), cle.at(2).toString());
  compte.insert(QStringLiteral("devise"), cle.at(3).toString());
  compte.insert(QStringLiteral("nom_produit"), champ("nom_produit"));
  // Marks the account live, as compteOCE requires to find it again.
  compte.insert(QStringLiteral("status"), QStringLiteral("0"));
  if (credit) {
    // The member's first savings account, as the device links a loan to it.
    const Rows epargne = b.rawQuery(
        QStringLiteral("SELECT CAST(json_extract(donnees, '$.numero_compte') AS TEXT) AS n FROM "
                       "main.auto_sync_lignes WHERE tbl = 'comptes_epargne' AND idm = ? AND "
                       "CAST(json_extract(donnees, '$.iu_membre') AS TEXT) = ? ORDER BY rowid LIMIT 1"),
        {idm, membre});
    // Stays empty when the member has no savings row yet, since `value(0)` of an empty result is
    // an empty row.
    compte.insert(QStringLiteral("numero_epargne"), epargne.value(0).value(QStringLiteral("n")).toString());
  }
  lignes_poussees_essai::deposer(b, table, idm, champ("id_suc"), compte);
}

// Checks the input, recognises a retry, builds one or two rows, then judges and writes them in a
// single transaction. The retry test comes before the ceilings: judged again, an operation already
// stored would count against the balance it has itself reduced.
ReponseHttp enregistrerOCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")), iu = r.valeur(QStringLiteral("iu"));
  if (idm.isEmpty() || iu.isEmpty()) return jsonOCE({{"message", "Champs manquants"}}, false);
  bool ok = false;
  // `ok` separates text that is not a number from a real 0; both are refused, as is a negative
  // amount.
  const double montant = r.valeur(QStringLiteral("montant")).toDouble(&ok);
  if (!ok || montant <= 0) return jsonOCE({{"message", "Montant invalide"}}, false);
  // Text that is not a number reads as 0 here. The value is used only when the request also names
  // a key for the fee row.
  const double frais = r.valeur(QStringLiteral("frais_montant")).toDouble();
  // The same reference again is the retry of an answer the device lost: stored once, and said so.
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM enligne_operations WHERE iu=? AND idm=?"), {iu, idm})
           .isEmpty())
    return jsonOCE({{"deja_fait", true}});
  QJsonObject ligne;
  // Fields common to both rows. The copies taken below then differ by operation, amount and key.
  for (const char* c : kColonnesOCE) ligne.insert(QLatin1String(c), r.valeur(QString::fromLatin1(c)));
  ligne.insert(QStringLiteral("idm"), idm);
  // "0" marks a live row; the balance, statistics and list queries filter on it.
  ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
  QList<QJsonObject> lignes;
  QJsonObject principal = ligne;
  principal.insert(QStringLiteral("montant"), montant);
  principal.insert(QStringLiteral("iu"), iu);
  lignes << principal;
  // The fee is an operation of its own with its own key, filed on the same account. On a savings
  // account, a withdrawal of 100 with a "frais" of 2 gives two rows, and situationOCE counts 102
  // as going out.
  if (const QString fraisIu = r.valeur(QStringLiteral("frais_iu")); !fraisIu.isEmpty()) {
    QJsonObject second = ligne;
    second.insert(QStringLiteral("operation"), r.valeur(QStringLiteral("frais_operation")));
    second.insert(QStringLiteral("montant"), frais);
    second.insert(QStringLiteral("iu"), fraisIu);
    lignes << second;
  }
  std::optional<ReponseHttp> refus;
  // Drawn once, before the transaction, because the hold and the account row must receive the same
  // key.
  const QString iuCompte = lignes_poussees_essai::cleOuTiree({}, QStringLiteral("CPT"));
  // The order is fixed: ceiling, account opening, operations, account totals. A refusal returns
  // before any operation is deposited, and the totals come last because they are summed from the
  // rows just deposited.
  dansTransaction(b, [&] {
    // The assignment inside the condition is intended: it keeps the refusal for the reply after
    // the transaction and leaves the block when there is one.
    if ((refus = refusPlafondOCE(b, r, lignes))) return;
    if ((refus = refusOuvertureOCE(b, r, iuCompte))) return;
    for (const QJsonObject& l : std::as_const(lignes)) deposerOCE(b, idm, l);
    tenirCompteOCE(b, idm, principal.toVariantMap(), iuCompte);
  });
  // Success carries the status alone; a retry is told apart by "deja_fait".
  return refus ? *refus : jsonOCE({});
}

ReponseHttp situationOCE(ConnexionSqlite& b, const QString& idm, const QString& membre) {
  // One statement serves savings and loans: %1 takes the sums, %2 the types, %3 the direction of
  // the last sort term. `MIN(id < 0)` is 0 as soon as the group holds an id that is not negative,
  // so such accounts come first: ids -4 and 7 give (0, 4), ahead of a lone -2 with (1, 2).
  // Operations without an account number are left out.
  const QString sql = QStringLiteral(
      "SELECT numero_compte, iu_produit, MAX(nom_produit) AS nom_produit, devise, iu_membre, %1 "
      "FROM enligne_operations WHERE idm=? AND iu_membre=? AND status='0' AND numero_compte != '' "
      "AND type IN (%2) GROUP BY numero_compte, iu_produit, devise ORDER BY MIN(id < 0), MIN(ABS(id)) %3");
  // Interest is counted in "entree" and again by itself in "interet". A deposit of 100, interest
  // of 5, a withdrawal of 30 and a fee of 2 give entree 105, sortie 32, interet 5; adding interet
  // to entree would count it twice.
  const Rows e = b.rawQuery(
      sql.arg(
          QStringLiteral("SUM(CASE WHEN operation IN ('depot','interet') THEN montant ELSE 0 END) AS entree, "
                         "SUM(CASE WHEN operation IN ('retrait','frais') THEN montant ELSE 0 END) AS sortie, "
                         "SUM(CASE WHEN operation = 'interet' THEN montant ELSE 0 END) AS interet"),
          QStringLiteral("'Epargne','Cotisation'"), QStringLiteral("ASC")),
      {idm, membre});
  // The same grouping over loans, with the last sort term descending, so within the same sign the
  // account with the larger lowest id comes first.
  const Rows c = b.rawQuery(
      sql.arg(QStringLiteral("SUM(CASE WHEN operation = 'octroi' THEN montant ELSE 0 END) AS octroi, "
                             "SUM(CASE WHEN operation = 'rembours' THEN montant ELSE 0 END) AS rembours, "
                             "SUM(CASE WHEN operation = 'penalite' THEN montant ELSE 0 END) AS penalite"),
              QStringLiteral("'Credit'"), QStringLiteral("DESC")),
      {idm, membre});
  return jsonOCE({{"comptes_epargne", tableauOCE(e)}, {"comptes_credit", tableauOCE(c)}});
}

ReponseHttp statsOCE(ConnexionSqlite& b, const QString& idm, const QString& membre) {
  // One row per currency, over the member's live operations of every type: the operation's name
  // alone decides which total an amount joins. The granted total also takes the "Taux interet"
  // rows, which the "octroi" sum of situationOCE does not.
  const Rows l = b.rawQuery(
      QStringLiteral(
          "SELECT devise, SUM(CASE WHEN operation IN ('depot','interet') THEN montant ELSE 0 END) AS "
          "total_depot, "
          "SUM(CASE WHEN operation IN ('retrait','frais') THEN montant ELSE 0 END) AS total_retrait, "
          "SUM(CASE WHEN operation IN ('octroi','Taux interet') THEN montant ELSE 0 END) AS total_octroi, "
          "SUM(CASE WHEN operation = 'rembours' THEN montant ELSE 0 END) AS total_rembours, "
          "SUM(CASE WHEN operation = 'penalite' THEN montant ELSE 0 END) AS total_penalite "
          "FROM enligne_operations WHERE idm=? AND iu_membre=? AND status='0' GROUP BY devise "
          "ORDER BY devise"),
      {idm, membre});
  QJsonArray epargne, credit;
  // Each currency adds an entry to both arrays, so a member who only saves in a currency still
  // gets a loan entry of zeros for it.
  for (const Row& r : l) {
    const double d = r.value("total_depot").toDouble(), t = r.value("total_retrait").toDouble();
    const double o = r.value("total_octroi").toDouble(), rb = r.value("total_rembours").toDouble(),
                 p = r.value("total_penalite").toDouble();
    const QString devise = r.value("devise").toString();
    // With 105 in and 32 out, the savings balance is 73.
    epargne.append(
        QJsonObject{{"devise", devise}, {"total_depot", d}, {"total_retrait", t}, {"solde", d - t}});
    credit.append(QJsonObject{{"devise", devise},
                              {"total_octroi", o},
                              {"total_rembours", rb},
                              {"total_penalite", p},
                              {"solde", o - rb - p}});
  }
  return jsonOCE({{"epargne", epargne}, {"credit", credit}});
}
}  // namespace

void creerTableOperationsCooperative(ConnexionSqlite& b) {
  // Running it again keeps the existing table and its rows. The columns are those of kColonnesOCE
  // plus the amount, key and status that enregistrerOCE adds.
  b.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS cooperative_operations_membres (iu_membre TEXT, iu_produit TEXT, "
      "nom_produit TEXT, numero_compte TEXT, type TEXT, montant REAL, devise TEXT, operation TEXT, sys TEXT, "
      "id_user TEXT, date_operation TEXT, telephone TEXT, depose_par TEXT, idm TEXT, id_suc TEXT, iu TEXT, "
      "mode_paiement TEXT, status TEXT)"));
}

namespace {
// A member's live operations, newest first.
ReponseHttp listeOCE(ConnexionSqlite& b, const QString& idm, const QString& membre) {
  // Positive ids come before negative ones, each group by falling absolute value: 5, 3, -9, -2.
  return jsonOCE(
      {{"data", tableauOCE(b.rawQuery(
                    QStringLiteral("SELECT * FROM enligne_operations WHERE idm=? AND iu_membre=? AND "
                                   "status='0' ORDER BY id > 0 DESC, ABS(id) DESC"),
                    {idm, membre}))}});
}

// The operation and, for a withdrawal or a grant, its fee or interest row, as the device does.
ReponseHttp suppressionOCE(ConnexionSqlite& b, const RequeteHttp& r) {
  // Marks the operation with status "1" instead of erasing it, so recupererOperationsCooperative
  // can still hand the deletion to a device. A second delete of the same key finds the row again
  // and writes the same status.
  const QString idm = r.valeur(QStringLiteral("idm")), iu = r.valeur(QStringLiteral("iu"));
  // Read before the change, because the operation and type choose the companion row and the
  // columns name the account to recompute.
  const Rows l =
      b.rawQuery(QStringLiteral("SELECT * FROM enligne_operations WHERE iu=? AND idm=?"), {iu, idm});
  if (iu.isEmpty() || l.isEmpty()) return jsonOCE({{"message", "Opération introuvable"}}, false);
  const QString op = l.first().value("operation").toString(), type = l.first().value("type").toString();
  const QVariantMap supprimee{{QStringLiteral("status"), QStringLiteral("1")}};
  dansTransaction(b, [&] {
    lignes_poussees_essai::changerEnLigne(b, QStringLiteral("cooperative_operations_membres"),
                                          QStringLiteral("iu = ? AND idm = ?"), {iu, idm}, supprimee);
    const QChar lettre = op == QLatin1String("retrait") && type == QLatin1String("Epargne") ? QLatin1Char('F')
                         : op == QLatin1String("octroi")                                    ? QLatin1Char('I')
                                                                                            : QChar();
    // The filter on the operation keeps an unrelated row that happens to carry the derived key
    // from being marked.
    if (!lettre.isNull())
      lignes_poussees_essai::changerEnLigne(
          b, QStringLiteral("cooperative_operations_membres"),
          QStringLiteral("iu = ? AND idm = ? AND operation IN ('frais','Taux interet')"),
          {QString(lettre) + iu.mid(1), idm}, supprimee);
    // Last, so the account is summed once both rows are marked. The earlier copy of the row is
    // enough, since only its account fields are read.
    tenirCompteOCE(b, idm, l.first());
  });
  return jsonOCE({{"message", "Opération supprimée"}});
}
}  // namespace

// Routes the five operation actions, and answers with no value for any other, which tells the
// caller that the request is not handled here.
std::optional<ReponseHttp> operationsCooperativeEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  // This list and the dispatch below must stay in step: an action accepted here without a branch
  // of its own would fall through to the statistics.
  if (action != QLatin1String("save_operation") && action != QLatin1String("get_situation_membre") &&
      action != QLatin1String("get_stats_membre") && action != QLatin1String("get_operations_membre") &&
      action != QLatin1String("delete_operation"))
    return std::nullopt;
  return serveur.avecBase([&](ConnexionSqlite& b) {
    // The reads take the stand-in's operations and those the devices pushed, under the device's name.
    lignes_poussees_essai::enLigne(b, QStringLiteral("cooperative_operations_membres"));
    const QString idm = r.valeur(QStringLiteral("idm")), membre = r.valeur(QStringLiteral("iu_membre"));
    if (action == QLatin1String("save_operation")) return enregistrerOCE(b, r);
    if (action == QLatin1String("get_situation_membre")) return situationOCE(b, idm, membre);
    if (action == QLatin1String("get_operations_membre")) return listeOCE(b, idm, membre);
    if (action == QLatin1String("delete_operation")) return suppressionOCE(b, r);
    return statsOCE(b, idm, membre);
  });
}

// sync_operationsFinances.php: the member's rows as the device holds them, a whole-table send
// (lignes_poussees_essai::recevoirTableEntiere): an older copy would undo a deletion made on another
// device.
ReponseHttp syncOperationsCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  // The rows arrive as JSON text inside a form field. Malformed text gives a null document, which
  // is refused like any other value that is not an array; an empty array is accepted.
  const QJsonDocument d = QJsonDocument::fromJson(r.valeur(QStringLiteral("operations")).toUtf8());
  if (!d.isArray()) return jsonOCE({{"message", "Données invalides"}}, false);
  // Returns the rows that were not taken. Note the field "idsuc" on this route, where the others
  // read "id_suc".
  const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::recevoirTableEntiere(b, QStringLiteral("operations"),
                                                       r.valeur(QStringLiteral("idm")),
                                                       r.valeur(QStringLiteral("idsuc")), d.array());
  });
  // The rejected rows and the size of the send decide whether the whole send is refused. Otherwise
  // the reply is a success that still lists the rejected rows.
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, d.array().size());
      !refus.isEmpty())
    return jsonOCE({{"message", refus}}, false);
  return jsonOCE({{"message", "Opérations synchronisées"}, {"rejected", rejetees}});
}

// recuperer_operations.php: the member's rows of the firm and branch, deleted ones too.
ReponseHttp recupererOperationsCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  // No filter on the status, so that a deletion reaches the device. The order is the reverse of
  // the list's: -2, -9, 3, 5. The member comes from "iumembre", spelled without an underscore on
  // this route.
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return jsonOCE(
        {{"data",
          tableauOCE(b.rawQuery(
              QStringLiteral("SELECT * FROM ") +
                  lignes_poussees_essai::enLigne(b, QStringLiteral("cooperative_operations_membres")) +
                  QStringLiteral(" WHERE idm=? AND id_suc=? AND iu_membre=? ORDER BY id < 0 "
                                 "DESC, ABS(id)"),
              {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
               r.valeur(QStringLiteral("iumembre"))}))}});
  });
}
