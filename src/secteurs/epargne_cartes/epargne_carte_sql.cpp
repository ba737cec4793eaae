/*
 * Holds the SQL of the savings cards: lists, sums and figures for the screens, the writes of
 * deposits, withdrawals and deletions, and the exchange of whole tables with the server. The
 * functions take an Executor, so the same code runs on the plain database or inside a caller's
 * transaction; those that write several rows count on the latter. Reads are bounded by the firm
 * and branch of ContexteEpargne, and an empty filter means no limit. Rows are deleted by setting
 * `status` to '1', and `etat` = 'no' marks a local change not yet sent, which the import respects.
 */
#include "secteurs/epargne_cartes/epargne_carte_sql.h"

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/proprietaires.h"

namespace epargneCarteSql {
namespace {
QString nomTable(const char* t) { return QString::fromLatin1(t); }

// The member sub-select of a limited user: his live members of the branch.
const QString kMembresDuUser = QStringLiteral(
    " AND iu_membre IN (SELECT iu FROM membres_epargnes_cartes WHERE idm = ? AND id_suc = ? "
    "AND status = '0' AND user = ?)");

// Gives 0 when there is no row, and also when the column is missing or NULL, so a sum can be used
// without a test.
double reel(const Rows& r, const char* cle) {
  return r.isEmpty() ? 0.0 : r.first().value(QLatin1String(cle)).toDouble();
}
// Takes the first value of the first row whatever its name, so it suits only a query that selects
// a single column, such as COUNT(*).
qint64 entier(const Rows& r) { return r.isEmpty() ? 0 : r.first().first().toLongLong(); }

// Rows of a transfer, both days included since date() drops the time. There is no test on
// `status`: deleted rows are sent as well, which is how a deletion reaches the other side.
Rows periode(Executor& ex, const char* table, const ContexteEpargne& c, const QString& debut,
             const QString& fin) {
  return ex.rawQuery(
      QStringLiteral("SELECT * FROM ") + nomTable(table) +
          QStringLiteral(" WHERE idm = ? AND id_suc = ? AND date(date_operation) BETWEEN ? AND ? "
                         "ORDER BY id"),
      {c.idm, c.idSuc, debut, fin});
}

// Merges one table of the server's batch, matching rows by firm and `iu`. An unknown row is
// inserted, a known one updated, and one with an unsent local change skipped. The result leaves
// the skipped ones out: 10 rows of which 2 are new, 7 known and 1 unsent give 9.
int importerTable(Executor& ex, const QString& idm, const char* table, const Rows& lignes) {
  // Held until the function returns, because the update below goes straight to the executor and
  // not through inserer, which opens such a scope for itself.
  const proprietaires::Portee portee(proprietaires::Proprietaire::epargne_cartes);
  const QString t = nomTable(table);
  int n = 0;
  for (Row ligne : lignes) {
    // `id` numbers rows within one database, so the server's value means nothing here. The row is
    // recognised by `iu`, and the local numbering is left to itself.
    ligne.remove(QStringLiteral("id"));
    const QString iu = ligne.value(QStringLiteral("iu")).toString();
    if (!ligne.contains(QStringLiteral("idm"))) ligne.insert(QStringLiteral("idm"), idm);
    // A row without `iu` has nothing to be matched on and goes to the insert. `etat` is read along
    // with the row, as it decides below whether the server's copy may replace it.
    const Rows locale = iu.isEmpty()
                            ? Rows{}
                            : ex.rawQuery(QStringLiteral("SELECT id, etat FROM ") + t +
                                              QStringLiteral(" WHERE idm = ? AND iu = ? ORDER BY id"),
                                          {idm, iu});
    if (locale.isEmpty()) {
      epargneSql::inserer(ex, t, ligne);
      ++n;
      continue;
    }
    // A change made here and not yet sent wins over the server's copy.
    if (locale.first().value(QStringLiteral("etat")).toString() == QLatin1String("no")) continue;
    const Row valeurs = DatabaseService::filtrerColonnes(ex, t, ligne);
    // Nothing left to set for this table: the row is passed over without being counted, and no
    // UPDATE with an empty list is sent.
    if (valeurs.isEmpty()) continue;
    ex.update(t, valeurs, QStringLiteral("idm = ? AND iu = ?"), {idm, iu});
    ++n;
  }
  return n;
}
}  // namespace
}  // namespace epargneCarteSql

namespace epargneSql {

// Lists the live members of the branch. Conditions are added in the same order as their arguments,
// since the "?" are bound by position: firm, branch, user, then the three search patterns.
Rows membres(Executor& ex, const ContexteEpargne& c, const QString& recherche) {
  QString sql =
      QStringLiteral("SELECT * FROM membres_epargnes_cartes WHERE idm = ? AND id_suc = ? AND status = '0'");
  QVariantList args{c.idm, c.idSuc};
  if (!c.filtreMembres.isEmpty()) {
    sql += QStringLiteral(" AND user = ?");
    args << c.filtreMembres;
  }
  const QString q = recherche.trimmed();
  if (!q.isEmpty()) {
    // The parentheses hold the three OR together. Without them a match on first name or phone
    // would escape the conditions before it and bring in other firms' or deleted members.
    sql += QStringLiteral(" AND (nom LIKE ? OR prenom LIKE ? OR telephone LIKE ?)");
    const QString motif = QLatin1Char('%') + q + QLatin1Char('%');
    args << motif << motif << motif;
  }
  sql += QStringLiteral(" ORDER BY nom COLLATE NOCASE, prenom COLLATE NOCASE");
  return ex.rawQuery(sql, args);
}

// A card is listed while it is neither deleted nor paid out: `status` tells the first,
// `status_retrait` the second.
Rows cartesActives(Executor& ex, const ContexteEpargne& c, const QString& iuMembre) {
  QString sql = QStringLiteral(
      "SELECT * FROM cartes_membres WHERE idm = ? AND id_suc = ? AND iu_membre = ? AND status = '0' "
      "AND status_retrait = 'en cours'");
  QVariantList args{c.idm, c.idSuc, iuMembre};
  if (!c.filtreMembres.isEmpty()) {
    sql += epargneCarteSql::kMembresDuUser;
    // The sub-select has its own firm, branch and user, bound after the card's three arguments.
    // The limit is on who owns the member, not on who created the card.
    args << c.idm << c.idSuc << c.filtreMembres;
  }
  sql += QStringLiteral(" ORDER BY date_operation DESC, id DESC");
  return ex.rawQuery(sql, args);
}

// The card's rows are read within the current branch as well, so that the card index serves them.
bool aDepot(Executor& ex, const ContexteEpargne& c, const QString& iuCarte) {
  // Deleted deposits do not count. When a card's only deposit is deleted, its fee goes with it and
  // the next deposit is again the first, so the fee is taken anew.
  return epargneCarteSql::entier(ex.rawQuery(
             QStringLiteral("SELECT COUNT(*) FROM operations_epargne_carte WHERE idm = ? AND id_suc = ? "
                            "AND iu_carte = ? AND operation = 'depot' AND status = '0'"),
             {c.idm, c.idSuc, iuCarte})) > 0;
}

// Sums the card by kind in a single pass. TOTAL gives 0.0 where SUM would give NULL, so a card
// with no withdrawal still has a number to subtract. The "carte" rows, the price of the card
// itself, are left out.
Row sommesCarte(Executor& ex, const ContexteEpargne& c, const QString& iuCarte) {
  const Rows r = ex.rawQuery(
      QStringLiteral("SELECT TOTAL(CASE WHEN operation = 'depot' THEN montant END) AS depot, "
                     "TOTAL(CASE WHEN operation = 'retrait' THEN montant END) AS retrait, "
                     "TOTAL(CASE WHEN operation = 'frais' THEN montant END) AS frais "
                     "FROM operations_epargne_carte WHERE idm = ? AND id_suc = ? AND iu_carte = ? "
                     "AND operation IN ('depot', 'retrait', 'frais') AND status = '0'"),
      {c.idm, c.idSuc, iuCarte});
  return Row{{QStringLiteral("depot"), epargneCarteSql::reel(r, "depot")},
             {QStringLiteral("retrait"), epargneCarteSql::reel(r, "retrait")},
             {QStringLiteral("frais"), epargneCarteSql::reel(r, "frais")}};
}

// Returns all kinds of live operations, the card's sale among them, oldest first; `id` settles the
// order within one date.
Rows operationsCarte(Executor& ex, const ContexteEpargne& c, const QString& iuCarte) {
  return ex.rawQuery(QStringLiteral("SELECT * FROM operations_epargne_carte WHERE idm = ? AND id_suc = ? "
                                    "AND iu_carte = ? AND status = '0' ORDER BY date_operation, id"),
                     {c.idm, c.idSuc, iuCarte});
}

// The LEFT JOIN keeps an operation whose card is not in the local table; its `numero` is then
// NULL. The card's own status is not tested, so operations of a deleted card still show its
// number.
Rows operationsPeriode(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin,
                       const QString& user, const QString& operation) {
  QString sql = QStringLiteral(
      "SELECT o.*, cm.numero AS numero FROM operations_epargne_carte o "
      "LEFT JOIN cartes_membres cm ON cm.iu = o.iu_carte AND cm.idm = o.idm "
      "WHERE o.idm = ? AND o.id_suc = ? AND o.status = '0' AND date(o.date_operation) BETWEEN ? AND ? "
      // The same days as a plain range, so that the date index narrows the read.
      "AND o.date_operation >= ? AND o.date_operation < date(?, '+1 day')");
  // The two days are bound twice, once for BETWEEN and once for the plain range. The range ends
  // before the day after `fin`: with `fin` on the 30th, a row of the 30th at 18:00 is kept, which
  // "<= fin" would lose.
  QVariantList args{c.idm, c.idSuc, debut, fin, debut, fin};
  if (!user.isEmpty()) {
    sql += QStringLiteral(" AND o.user = ?");
    args << user;
  }
  if (!operation.isEmpty()) {
    sql += QStringLiteral(" AND o.operation = ?");
    args << operation;
  }
  sql += QStringLiteral(" ORDER BY o.date_operation, o.id");
  return ex.rawQuery(sql, args);
}

// Reads the same period as operationsPeriode, with a search and fewer columns. Adding a column
// that the index lacks would send the read back to the table's rows.
Rows historiquePeriode(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin,
                       const QString& user, const QString& recherche) {
  // Only the columns of the history's index: a month of a large branch is then read without
  // visiting its rows, which lie scattered over the whole table. "+" keeps the plain date index out.
  QString sql = QStringLiteral(
      "SELECT o.id, o.iu, o.date_operation, o.operation, o.membre, o.montant, o.devise, cm.numero AS numero "
      "FROM operations_epargne_carte o LEFT JOIN cartes_membres cm ON cm.iu = o.iu_carte AND cm.idm = o.idm "
      "WHERE +o.idm = ? AND +o.id_suc = ? AND o.status = '0' AND date(o.date_operation) BETWEEN ? AND ? "
      "AND o.date_operation >= ? AND o.date_operation < date(?, '+1 day')");
  QVariantList args{c.idm, c.idSuc, debut, fin, debut, fin};
  if (!user.isEmpty()) {
    sql += QStringLiteral(" AND o.user = ?");
    args << user;
  }
  // Filtered here rather than after the read, so that only the rows kept are converted; the same
  // lower case as the screen's own filter (Qt's, beyond ASCII).
  const QString q = recherche.trimmed().toLower();
  if (!q.isEmpty()) {
    // The search text is bound once but used three times, so it needs a numbered place. Its number
    // is the size of the list after the append: with six arguments before it, it is ?7, and ?8
    // when a user filter was added.
    args << q;
    const QString p = QLatin1Char('?') + QString::number(args.size());
    // A card without a number gives NULL here, which does not match, so the row must be found by
    // member or operation. minuscule_unicode is no SQLite built-in: the connection has to have it
    // registered.
    sql += QStringLiteral(
               " AND (instr(minuscule_unicode(o.membre), %1) > 0 OR instr(minuscule_unicode(cm.numero), "
               "%1) > 0 OR instr(minuscule_unicode(o.operation), %1) > 0)")
               .arg(p);
  }
  sql += QStringLiteral(" ORDER BY o.date_operation, o.id");
  return ex.rawQuery(sql, args);
}

// Lists the cards paid out, each with the date of its latest live withdrawal. The inner query
// works that date out under the name `date_retrait`, and the outer one can then filter and sort on
// it.
Rows cartesArchivees(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin,
                     const QString& recherche) {
  // The member's filters sit in the inner query: a column selected only to filter on would be
  // read and converted for each of thousands of cards.
  QString interne = QStringLiteral(
      "SELECT cm.*, TRIM(COALESCE(m.nom, '') || ' ' || COALESCE(m.prenom, '')) AS membre, "
      "m.telephone AS telephone, "
      // "+" keeps the date index out: the card's own index finds its few withdrawals at once.
      "(SELECT MAX(+o.date_operation) FROM operations_epargne_carte o WHERE o.idm = cm.idm "
      "AND o.id_suc = cm.id_suc AND o.iu_carte = cm.iu AND o.operation = 'retrait' AND o.status = '0') "
      "AS date_retrait "
      "FROM cartes_membres cm LEFT JOIN membres_epargnes_cartes m ON m.iu = cm.iu_membre AND m.idm = cm.idm "
      "WHERE cm.idm = ? AND cm.id_suc = ? AND cm.status = '0' AND cm.status_retrait = 'fait'");
  QVariantList args{c.idm, c.idSuc};
  if (!c.filtreMembres.isEmpty()) {
    // For a limited user this also drops cards whose member is not found, as a NULL `user` equals
    // nothing. Without the limit the LEFT JOIN keeps them with an empty name.
    interne += QStringLiteral(" AND m.user = ?");
    args << c.filtreMembres;
  }
  const QString q = recherche.trimmed();
  if (!q.isEmpty()) {
    interne += QStringLiteral(" AND (m.nom LIKE ? OR m.prenom LIKE ? OR cm.numero LIKE ?)");
    const QString motif = QLatin1Char('%') + q + QLatin1Char('%');
    args << motif << motif << motif;
  }
  // "WHERE 1 = 1" is true for every row; it lets the condition below start with AND whether or not
  // it is added.
  QString sql = QStringLiteral("SELECT * FROM (") + interne + QStringLiteral(") WHERE 1 = 1");
  // The period applies only when both ends are given. It then also excludes cards with no live
  // withdrawal, whose `date_retrait` is NULL; without a period they stay, sorted last.
  if (!debut.isEmpty() && !fin.isEmpty()) {
    sql += QStringLiteral(" AND date_retrait BETWEEN ? AND ?");
    args << debut << fin;
  }
  sql += QStringLiteral(" ORDER BY date_retrait DESC, id DESC");
  return ex.rawQuery(sql, args);
}

// Works out the home figures with three queries. Members and cards follow the members' filter,
// savings the operations' filter, so the two parts may cover different users.
Row stats(Executor& ex, const ContexteEpargne& c) {
  QString sqlMembres = QStringLiteral(
      "SELECT COUNT(*) FROM membres_epargnes_cartes WHERE idm = ? AND id_suc = ? AND status = '0'");
  QVariantList argsMembres{c.idm, c.idSuc};
  // One read gives both counts: the comparison is worth 1 or 0, and TOTAL adds them up. Of 5 cards
  // with 2 paid out, `cartes` is 5 and `actives` 3.
  QString sqlCartes = QStringLiteral(
      "SELECT COUNT(*) AS cartes, TOTAL(status_retrait = 'en cours') AS actives FROM cartes_membres "
      "WHERE idm = ? AND id_suc = ? AND status = '0'");
  QVariantList argsCartes{c.idm, c.idSuc};
  if (!c.filtreMembres.isEmpty()) {
    sqlMembres += QStringLiteral(" AND user = ?");
    argsMembres << c.filtreMembres;
    sqlCartes += epargneCarteSql::kMembresDuUser;
    argsCartes << c.idm << c.idSuc << c.filtreMembres;
  }
  // One balance per currency, as amounts in different currencies cannot be added. The sale of a
  // card matches none of the three cases and adds nothing, so a currency used only for such sales
  // appears with 0.
  QString sqlEpargne = QStringLiteral(
      "SELECT devise, TOTAL(CASE WHEN operation = 'depot' THEN montant END) - "
      "TOTAL(CASE WHEN operation = 'retrait' THEN montant END) - "
      "TOTAL(CASE WHEN operation = 'frais' THEN montant END) AS solde "
      "FROM operations_epargne_carte WHERE idm = ? AND id_suc = ? AND status = '0'");
  QVariantList argsEpargne{c.idm, c.idSuc};
  if (!c.filtreOperations.isEmpty()) {
    sqlEpargne += QStringLiteral(" AND user = ?");
    argsEpargne << c.filtreOperations;
  }
  sqlEpargne += QStringLiteral(" GROUP BY devise ORDER BY devise");

  const Rows cartes = ex.rawQuery(sqlCartes, argsCartes);
  QVariantList epargne;
  for (const Row& r : ex.rawQuery(sqlEpargne, argsEpargne))
    epargne << Row{{QStringLiteral("devise"), r.value(QStringLiteral("devise")).toString()},
                   {QStringLiteral("solde"), r.value(QStringLiteral("solde")).toDouble()}};
  return Row{{QStringLiteral("membres"), epargneCarteSql::entier(ex.rawQuery(sqlMembres, argsMembres))},
             {QStringLiteral("cartes"), qint64(epargneCarteSql::reel(cartes, "cartes"))},
             {QStringLiteral("cartes_actives"), qint64(epargneCarteSql::reel(cartes, "actives"))},
             {QStringLiteral("epargne_par_devise"), epargne}};
}

// Has no test on `status` and applies no permission: whoever entered an operation in the branch is
// listed, even if it was deleted since.
QStringList users(Executor& ex, const ContexteEpargne& c) {
  QStringList u;
  for (const Row& r : ex.rawQuery(QStringLiteral("SELECT DISTINCT user FROM operations_epargne_carte WHERE "
                                                 "idm = ? AND id_suc = ? AND COALESCE(user, '') <> '' "
                                                 "ORDER BY user"),
                                  {c.idm, c.idSuc}))
    u << r.value(QStringLiteral("user")).toString();
  return u;
}

// Reads the `depenses` table, which this code never writes, and gives one total per currency for
// the live expenses of the period.
Rows depensesPeriode(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin) {
  return ex.rawQuery(
      QStringLiteral("SELECT devise, TOTAL(montant) AS total FROM depenses WHERE idm = ? "
                     "AND id_suc = ? AND status = '0' AND date(date_operation) BETWEEN ? AND ? "
                     "GROUP BY devise ORDER BY devise"),
      {c.idm, c.idSuc, debut, fin});
}

// The common way in for a new row. filtrerColonnes is given the table so that the row can be
// fitted to it first, and Replace lets a row that conflicts with a stored one take its place
// instead of failing.
void inserer(Executor& ex, const QString& table, const Row& ligne) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::epargne_cartes);
  ex.insert(table, DatabaseService::filtrerColonnes(ex, table, ligne), Conflit::Replace);
}

// Derives the fee from a deposit: same card, member, date and event, but one box and the amount of
// one stake. A deposit "x" of 5 boxes at 200, so 1000, gives a fee "xF" of 200.
Row ligneFrais(const Row& depot) {
  Row frais = depot;
  frais.insert(QStringLiteral("montant"), depot.value(QStringLiteral("mise")).toDouble());
  frais.insert(QStringLiteral("nombre_case"), 1);
  frais.insert(QStringLiteral("operation"), QStringLiteral("frais"));
  // The suffix is the only link between the two rows. supprimerOperation rebuilds it to find the
  // fee, so the two must change together.
  frais.insert(QStringLiteral("iu"), depot.value(QStringLiteral("iu")).toString() + QLatin1Char('F'));
  return frais;
}

// Writes one or two rows and opens no transaction of its own; the caller has to supply one for the
// deposit and fee to stand or fall together.
void ecrireDepot(Executor& ex, const Row& depot, bool premier) {
  inserer(ex, epargneCarteSql::nomTable(kOperations), depot);
  if (premier) inserer(ex, epargneCarteSql::nomTable(kOperations), ligneFrais(depot));
}

// Checks, records the withdrawal, then closes the card. It has to run inside a transaction:
// otherwise the check could be outdated by the time of the write, or a failure could leave a
// payment on a card still open. A card missing from the local table does not stop the withdrawal;
// the closing then changes no row.
void ecrireRetrait(Executor& ex, const Row& retrait) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::epargne_cartes);
  // Read again inside the write: the sheet may have been open while the card was paid out elsewhere.
  const Rows carte = ex.rawQuery(
      QStringLiteral("SELECT status_retrait FROM cartes_membres WHERE iu = ? AND idm = ? LIMIT 1"),
      {retrait.value(QStringLiteral("iu_carte")), retrait.value(QStringLiteral("idm"))});
  if (!carte.isEmpty() &&
      carte.first().value(QStringLiteral("status_retrait")).toString() == QLatin1String("fait"))
    throw ErreurMeruva(QStringLiteral("Carte déjà clôturée : elle a déjà été payée."));
  inserer(ex, epargneCarteSql::nomTable(kOperations), retrait);
  // 'fait' moves the card from cartesActives to cartesArchivees. `etat` goes back to 'no' as the
  // card has changed, so an import does not reopen it with an older copy.
  ex.rawUpdate(QStringLiteral("UPDATE cartes_membres SET status_retrait = 'fait', etat = 'no' "
                              "WHERE iu = ? AND idm = ?"),
               {retrait.value(QStringLiteral("iu_carte")), retrait.value(QStringLiteral("idm"))});
}

// Marks an operation as deleted, with its fee if it is a deposit. An unknown `iu` is no error: the
// kind stays empty, the refusal does not apply and the update changes nothing.
void supprimerOperation(Executor& ex, const QString& idm, const QString& iu) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::epargne_cartes);
  const Rows op = ex.rawQuery(
      QStringLiteral(
          "SELECT operation, iu_carte FROM operations_epargne_carte WHERE iu = ? AND idm = ? LIMIT 1"),
      {iu, idm});
  // A pay-out was worked out from the card's deposits and fee: taking one away after it would leave
  // money paid that the card never held.
  const QString genre = op.isEmpty() ? QString() : op.first().value(QStringLiteral("operation")).toString();
  // Only a live withdrawal blocks; one that was itself deleted no longer does. The CAST makes the
  // test hold whether the status is stored as the number 0 or as text.
  if ((genre == QLatin1String("depot") || genre == QLatin1String("frais")) &&
      !ex.rawQuery(QStringLiteral("SELECT 1 FROM operations_epargne_carte WHERE iu_carte = ? AND idm = ? AND "
                                  "operation = 'retrait' AND CAST(status AS TEXT) = '0' LIMIT 1"),
                   {op.first().value(QStringLiteral("iu_carte")), idm})
           .isEmpty())
    throw ErreurMeruva(
        QStringLiteral("Suppression refusée : la carte a déjà été payée, ses dépôts restent."));
  const QString maj = QStringLiteral(
      "UPDATE operations_epargne_carte SET status = '1', etat = 'no' WHERE iu = ? AND idm = ?");
  ex.rawUpdate(maj, {iu, idm});
  // Looks for the fee under the deposit's `iu` plus "F". Only a first deposit has one; for the
  // others this update finds no row and does nothing.
  if (!op.isEmpty() && op.first().value(QStringLiteral("operation")).toString() == QLatin1String("depot"))
    ex.rawUpdate(maj, {iu + QLatin1Char('F'), idm});
}

// Gathers a batch to send. The members are taken without regard to the period, because a card
// opened within it may belong to a member entered long before, and the receiver would lack the
// person it refers to.
LotEpargne lignesPeriode(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin) {
  LotEpargne lot;
  lot.membres = ex.rawQuery(
      QStringLiteral("SELECT * FROM membres_epargnes_cartes WHERE idm = ? AND id_suc = ? ORDER BY id"),
      {c.idm, c.idSuc});
  lot.cartes = epargneCarteSql::periode(ex, kCartes, c, debut, fin);
  lot.operations = epargneCarteSql::periode(ex, kOperations, c, debut, fin);
  return lot;
}

// Adds up the rows changed in the three tables. The language does not fix which call runs first,
// and nothing depends on it: each table is matched on its own `iu`. The caller's transaction makes
// the three a single import.
int importer(Executor& ex, const QString& idm, const LotEpargne& lot) {
  return epargneCarteSql::importerTable(ex, idm, kMembres, lot.membres) +
         epargneCarteSql::importerTable(ex, idm, kCartes, lot.cartes) +
         epargneCarteSql::importerTable(ex, idm, kOperations, lot.operations);
}

}  // namespace epargneSql
