/*
 * Derives product quantities as the journal of movements minus the counted sales. Two SQL
 * fragments, the sign of a movement and the test for a counted sale line, feed the sums, so
 * single, batch and branch-wide recomputations share one rule. A `Report initial` row is the
 * opening balance that makes the journal reproduce a quantity its movements do not explain.
 * Inserting, cancelling or lowering a movement leaves the stored quantity as it was: callers write
 * first, then recompute. Journal writes run under a `Portee` naming the stock as owner.
 */
#include "stock/stock_service.h"

#include <QRegularExpression>
#include <cmath>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/evenement_refuse.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/proprietaires.h"
#include "core/schema/etapes_48_a_51.h"

// Also written out as a literal in the SQL below, so changing the text here alone would split new
// rows from those the statements look for.
const QString StockService::kReportInitial = QStringLiteral("Report initial");
const QString StockService::kMotifBascule =
    QStringLiteral("Report de solde a la bascule stock par mouvements");
const QString StockService::kMotifImport = QStringLiteral("Report de solde apres import du stock serveur");
const QString StockService::kMotifPurge = QStringLiteral("Report recree apres purge du journal");
// Starts with a space because it is appended to whatever motif the row already has.
const QString StockService::kMotifCorrection =
    QStringLiteral(" [corrige : report negatif contre stock positif]");

namespace {

QString stkPrefixe(const QString& alias) { return alias.isEmpty() ? QString() : alias + QLatin1Char('.'); }

QString stkJourLocal(const QDateTime& moment) { return moment.date().toString(formatsDate::kJourStocke); }

// Journal sum and sold sum of the product row named `produit` (a table name or alias), for the
// correlated statements of the branch-wide operations; seulementOk keeps the rows the server knows.
QString stkJournalCorrele(const QString& produit, bool seulementOk = false) {
  // Only rows with status '0' count, and a product without any gets 0 through COALESCE; a NULL
  // here would make the whole quantity NULL.
  return QStringLiteral(
             "(SELECT COALESCE(SUM(%1), 0) FROM entre_sorties e WHERE e.idm = %2.idm "
             "AND e.id_suc = %2.id_suc AND e.barcode = %2.barcode "
             "AND CAST(e.status AS TEXT) = '0'%3)")
      .arg(StockService::sqlSigneMouvement(QStringLiteral("e")), produit,
           seulementOk ? QStringLiteral(" AND e.etat = 'ok'") : QString());
}

QString stkVenduCorrele(const QString& produit, bool seulementOk = false) {
  return QStringLiteral(
             "(SELECT COALESCE(SUM(v.qte), 0) FROM ventes v WHERE v.idm = %1.idm "
             "AND v.id_suc = %1.id_suc AND v.barcode = %1.barcode AND %2%3)")
      .arg(produit, StockService::sqlLigneVenteComptee(QStringLiteral("v")),
           seulementOk ? QStringLiteral(" AND v.etat = 'ok'") : QString());
}

// The counted quantity of the sale lines under one merge key (the statement's first parameter) of
// the product row named `produit`; found through the key's index, not the product's lines (the
// unary plus keeps the planner off the product's index, as long a match without statistics).
QString stkVenduCle(const QString& produit) {
  // `?1` is numbered, so a statement using this fragment binds the key first and numbers its other
  // parameters from `?2`.
  return QStringLiteral(
             "(SELECT COALESCE(SUM(v.qte), 0) FROM ventes v WHERE v.iu = ?1 AND v.idm = %1.idm "
             "AND v.id_suc = %1.id_suc AND +v.barcode = %1.barcode AND %2)")
      .arg(produit, StockService::sqlLigneVenteComptee(QStringLiteral("v")));
}

// No key matches no line (a bare recomputation), without a look-up of the keyless lines.
QVariant stkCle(const QString& iu) { return iu.isEmpty() ? QVariant() : QVariant(iu); }

// Stores a product's derived quantity; a product whose figures already hold is not rewritten.
void stkEcrireQuantite(Executor& executor, double q, const QString& bc, const QString& idm,
                       const QString& idSuc) {
  // `IS NOT` treats NULL as an ordinary value: a product with no quantity yet is written, while a
  // NULL total beside a NULL price does not count as a change.
  executor.rawUpdate(QStringLiteral("UPDATE produits SET qte = ?1, tot_pa = pa * ?1, tot_pv = pv * ?1 "
                                    "WHERE barcode = ?2 AND idm = ?3 AND id_suc = ?4 AND (qte IS NOT ?1 "
                                    "OR tot_pa IS NOT pa * ?1 OR tot_pv IS NOT pv * ?1)"),
                     {q, bc, idm, idSuc});
}

// Writes the quantities worked out in `s` with the totals that follow them. `s` is materialised:
// flattened, its sums would be evaluated once for each column set. A row already right is left
// alone: rewriting it would move its catalogue index entry and grow the commit for nothing.
const QString kStkMajDepuisQuantites = QStringLiteral(
    "UPDATE produits SET qte = s.q, tot_pa = produits.pa * s.q, tot_pv = produits.pv * s.q FROM s "
    "WHERE produits.rowid = s.rid AND (produits.qte IS NOT s.q OR produits.tot_pa IS NOT produits.pa * s.q "
    "OR produits.tot_pv IS NOT produits.pv * s.q)");

// "AND <colonne> IN (?, ...)" for a list of barcodes, or nothing for the whole branch.
struct StkPortee {
  QString clause;
  QVariantList args;
};

// Codes are normalised and deduplicated before being bound: "12", "12.0" and "" leave the single
// code 12. No list, no usable code or more than 500 codes gives an empty clause, and the statement
// then covers the whole branch.
StkPortee stkPortee(const std::optional<QStringList>& barcodes, const QString& colonne) {
  if (!barcodes) return {};
  QStringList uniques;
  for (const QString& b : *barcodes) {
    const QString n = StockService::bcStr(b);
    if (!n.isEmpty() && !uniques.contains(n)) uniques << n;
  }
  if (uniques.isEmpty() || uniques.size() > 500) return {};
  StkPortee p;
  QStringList marques;
  for (const QString& b : uniques) {
    marques << QStringLiteral("?");
    p.args << b;
  }
  p.clause = QStringLiteral(" AND ") + colonne + QStringLiteral(" IN (") +
             marques.join(QStringLiteral(", ")) + QLatin1Char(')');
  return p;
}

// One opening balance per non-Service product of the branch in scope, its quantity making the
// journal reproduce the stored quantity. Columns the table lacks are left out.
void stkInsererReports(Executor& e, const QString& idSuc, const QString& idm, const StkPortee& portee,
                       bool seulementOk, const QString& motif) {
  struct Colonne {
    const char* nom;
    QString expression;
    QVariant valeur;
  };
  // With 10 in stock, movements adding 4 and 3 sold, the opening is 10 - 4 + 3 = 9, and 9 + 4 - 3
  // gives 10 again. Former openings still live would be counted as movements, so callers delete
  // them first.
  const QString stocke = QStringLiteral("CAST(COALESCE(p.qte, 0) AS REAL)");
  // The same key as insererReportInitial builds; renommerCodeBarres relies on its prefix and
  // underscores.
  const QString num = QStringLiteral("'REPINIT_' || p.barcode || '_' || p.id_suc");
  const QList<Colonne> colonnes = {
      {"produit", QStringLiteral("p.produit"), {}},
      {"id_produit", QStringLiteral("CAST(p.id AS TEXT)"), {}},
      {"operation", QStringLiteral("'Report initial'"), {}},
      {"qte",
       QStringLiteral("%1 - %2 + %3")
           .arg(stocke, stkJournalCorrele(QStringLiteral("p"), seulementOk),
                stkVenduCorrele(QStringLiteral("p"), seulementOk)),
       {}},
      {"user", QStringLiteral("'SYSTEME'"), {}},
      {"date_operation", QStringLiteral("?"), stkJourLocal(horloge::maintenant())},
      {"pa", QStringLiteral("p.pa"), {}},
      {"pv", QStringLiteral("p.pv"), {}},
      {"provenance", QStringLiteral("''"), {}},
      {"destination", QStringLiteral("''"), {}},
      {"barcode", QStringLiteral("p.barcode"), {}},
      {"status", QStringLiteral("'0'"), {}},
      {"id_user", QStringLiteral("'SYSTEME'"), {}},
      {"idm", QStringLiteral("p.idm"), {}},
      {"id_suc", QStringLiteral("p.id_suc"), {}},
      {"num", num, {}},
      {"etat", QStringLiteral("'ok'"), {}},
      {"iu", num, {}},
      {"type_entree", QStringLiteral("''"), {}},
      {"qte_gros", QStringLiteral("0"), {}},
      {"new_qte", stocke, {}},
      {"qte_detail", QStringLiteral("0"), {}},
      {"qte_par_gros", QStringLiteral("0"), {}},
      {"numero_facture", QStringLiteral("''"), {}},
      {"date_expiration", QStringLiteral("''"), {}},
      {"numero_lot", QStringLiteral("''"), {}},
      {"fournisseur", QStringLiteral("''"), {}},
      {"devise", QStringLiteral("COALESCE(NULLIF(UPPER(TRIM(p.devise)), ''), ?)"),
       devisesEntreprise::deFirme()},
      {"motif", QStringLiteral("?"), motif},
  };
  const auto existantes = DatabaseService::colonnesDe(e, QStringLiteral("entre_sorties"));
  QStringList noms, expressions;
  QVariantList args;
  for (const Colonne& c : colonnes) {
    const QString nom = QLatin1String(c.nom);
    // Name, expression and bound value are skipped together, which keeps the `?` marks and `args`
    // aligned. Without a column list, all are used.
    if (existantes && !existantes->contains(nom)) continue;
    noms << nom;
    expressions << c.expression;
    if (c.valeur.isValid()) args << c.valeur;
  }
  args << idm << idSuc;
  args += portee.args;
  e.rawUpdate(
      QStringLiteral("INSERT INTO entre_sorties (") + noms.join(QStringLiteral(", ")) +
          QStringLiteral(") SELECT ") + expressions.join(QStringLiteral(", ")) +
          QStringLiteral(" FROM produits p WHERE p.idm = ? AND p.id_suc = ? AND p.nature <> 'Service' "
                         "AND COALESCE(p.barcode, '') <> ''") +
          portee.clause,
      args);
}

const QString kJournal = QStringLiteral("entre_sorties");

using Portee = proprietaires::Portee;
constexpr auto kStock = proprietaires::Proprietaire::stock;

}  // namespace

// The row passes through `filtrerColonnes` for the journal before the insert. The product's
// quantity keeps its old figure until a recomputation.
qint64 StockService::insererMouvement(Executor& executor, const Row& ligne, Conflit conflit) {
  const Portee stock(kStock);
  return executor.insert(kJournal, DatabaseService::filtrerColonnes(executor, kJournal, ligne), conflit);
}

// For many rows sharing the same columns: the list is passed on as given, without the column
// filter of insererMouvement.
std::unique_ptr<InsertionEnBloc> StockService::insertionMouvements(Executor& executor,
                                                                   const QStringList& colonnes,
                                                                   Conflit conflit) {
  // The owner is checked when the statement is prepared, once for all its rows.
  const Portee stock(kStock);
  return executor.insertionEnBloc(kJournal, colonnes, conflit);
}

// Rows are marked rather than erased: status '1' takes them out of the journal sums, which count
// status '0' only. `trace` adds columns to set; its keys become column names in the text and its
// values are bound, ahead of `args` because SET comes before WHERE. The caller recomputes the
// products touched.
int StockService::supprimerMouvements(Executor& executor, const QString& where, const QVariantList& args,
                                      const Row& trace) {
  QString sql = QStringLiteral("UPDATE entre_sorties SET status = '1', etat = 'no'");
  QVariantList valeurs;
  for (auto it = trace.cbegin(); it != trace.cend(); ++it) {
    sql += QStringLiteral(", ") + it.key() + QStringLiteral(" = ?");
    valeurs << it.value();
  }
  const Portee stock(kStock);
  return executor.rawUpdate(sql + QStringLiteral(" WHERE ") + where, valeurs + args);
}

// Renames a code across all branches of the firm. Openings carry the code inside `num` and `iu`,
// so REPINIT_12_7 becomes REPINIT_34_7 when 12 becomes 34. No transaction is opened here; one
// covering all the tables has to come from the caller.
void StockService::renommerCodeBarres(Executor& executor, const QString& idm, const QString& ancien,
                                      const QString& nouveau) {
  // The closing underscore keeps code 12 from matching inside REPINIT_123_7.
  const QString avant = QStringLiteral("REPINIT_") + ancien + QLatin1Char('_');
  const QString apres = QStringLiteral("REPINIT_") + nouveau + QLatin1Char('_');
  const Portee stock(kStock);
  executor.rawUpdate(QStringLiteral("UPDATE entre_sorties SET barcode = ?, num = replace(num, ?, ?), "
                                    "iu = replace(iu, ?, ?) WHERE idm = ? AND barcode = ?"),
                     {nouveau, avant, apres, avant, apres, idm, ancien});
  // The journal is skipped because its codes were changed above together with the keys.
  for (const QString& table : tablesDuCodeBarres())
    if (table != kJournal)
      executor.rawUpdate(QStringLiteral("UPDATE %1 SET barcode = ? WHERE idm = ? AND barcode = ?").arg(table),
                         {nouveau, idm, ancien});
}

const QStringList& StockService::tablesDuCodeBarres() {
  static const QStringList tables{QStringLiteral("produits"),        QStringLiteral("entre_sorties"),
                                  QStringLiteral("ventes"),          QStringLiteral("proforma"),
                                  QStringLiteral("bons_commandes"),  QStringLiteral("inventaire_lignes"),
                                  QStringLiteral("charges_produit"), QStringLiteral("stock_ecarts")};
  return tables;
}

// Takes `qte` off the live opening without touching `new_qte` or the product: an opening of 9
// lowered by 2 becomes 7, and the derived quantity drops by 2 at the next recomputation. Gives 0
// when the product has no live opening.
int StockService::abaisserReportInitial(Executor& executor, const QVariant& barcode, const QString& idSuc,
                                        const QString& idm, double qte) {
  const Portee stock(kStock);
  return executor.rawUpdate(
      QStringLiteral("UPDATE entre_sorties SET qte = qte - ? WHERE idm = ? AND id_suc = ? AND barcode = ? "
                     "AND operation = 'Report initial' AND CAST(status AS TEXT) = '0'"),
      {qte, idm, idSuc, bcStr(barcode)});
}

// Natures whose sale lines never lower the stock. They are compared with LOWER(nature) and quoted
// as they stand, so an entry must be lower case and hold no apostrophe.
const QStringList& StockService::naturesArgent() {
  static const QStringList natures = {QStringLiteral("remise"),
                                      QStringLiteral("paiement frais"),
                                      QStringLiteral("consultation"),
                                      QStringLiteral("hospitalisation"),
                                      QStringLiteral("abonnement"),
                                      QStringLiteral("bien"),
                                      QStringLiteral("location"),
                                      QStringLiteral("acompte hotel"),
                                      QStringLiteral("paiement sejour hotel"),
                                      QStringLiteral("paiement loyer"),
                                      QStringLiteral("garantie locataire")};
  return natures;
}

// Entree 10, Sortie 3 and Inventaire -1 sum to 6: an inventory row is added as stored, so its own
// sign decides. An operation outside both lists counts 0, and the names must match exactly, case
// included.
QString StockService::sqlSigneMouvement(const QString& alias) {
  const QString a = stkPrefixe(alias);
  return QStringLiteral(
             "CASE WHEN %1operation IN ('Entree', 'Retour', 'Report initial', 'Inventaire') "
             "THEN %1qte WHEN %1operation IN ('Sortie', 'Perdu', 'Avarie', 'Transfert') "
             "THEN -%1qte ELSE 0 END")
      .arg(a);
}

// Single test for a sale line that lowers the stock. Status '1', the refused status, services, the
// natures above and lines marked as sold without stock stay out. A NULL nature or status makes its
// comparison NULL, so such a line is not counted either.
QString StockService::sqlLigneVenteComptee(const QString& alias) {
  const QString a = stkPrefixe(alias);
  // The natures are constants of this file, never outside text.
  QStringList natures;
  for (const QString& n : naturesArgent()) natures << QLatin1Char('\'') + n + QLatin1Char('\'');
  return QStringLiteral(
             "%1nature <> 'Service' AND CAST(%1status AS TEXT) NOT IN ('1', '%3') "
             "AND LOWER(COALESCE(%1nature, '')) NOT IN (%2) "
             "AND (%1vendre_sans_stock IS NULL OR %1vendre_sans_stock <> 'oui')")
      .arg(a, natures.join(QStringLiteral(", ")), QLatin1String(evenementRefuse::kStatut));
}

QString StockService::deviseProduit(const QVariant& devise) {
  const QString d = devisesEntreprise::normaliser(devise.toString());
  return d.isEmpty() ? devisesEntreprise::deFirme() : d;
}

// Brings a code to one text form whatever its type: 12345 as an integer, 12345.0 as a real and "
// 12345.0 " as text all give "12345". Null and the text "null" give an empty string, which the
// recomputations treat as no product.
QString StockService::bcStr(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // 9.0e18 stays under the qint64 limit of about 9.22e18, beyond which the cast would be
      // undefined.
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
        return QString::number(static_cast<qint64>(d));
      return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    default:
      break;
  }
  const QString t = value.toString().trimmed();
  if (t == QLatin1String("null")) return {};
  // Only a fraction made of zeros is cut, and leading zeros stay: "00123.0" gives "00123", "12.50"
  // is left alone.
  static const QRegularExpression zeros(QStringLiteral("^(\\d+)\\.0+$"));
  if (const auto m = zeros.match(t); m.hasMatch()) return m.captured(1);
  return t;
}

// Sums of reals drift, so 0.1 + 0.2 comes back as 0.3 here. The SQL recomputations use ROUND(...,
// 4), and both must keep the same precision or rows would be rewritten over tiny differences. NaN
// and infinities become 0.
double StockService::_r4(double x) {
  if (!std::isfinite(x)) return 0.0;
  const double r = std::round(x * 10000.0) / 10000.0;
  return r == 0.0 ? 0.0 : r;  // no -0
}

// Journal minus counted sales for one product, read but not stored. `sansReportInitial` drops the
// openings to show what the movements explain alone; `jusquA` stops both sums at a date, that date
// included, by comparing text.
double StockService::sommeJournal(Executor& executor, const QVariant& barcode, const QString& idSuc,
                                  const QString& idm, bool sansReportInitial, const QString& jusquA) {
  const QString bc = bcStr(barcode);
  QString filtreJournal, filtreVentes;
  if (sansReportInitial) filtreJournal += QStringLiteral(" AND operation <> 'Report initial'");
  if (!jusquA.isEmpty()) {
    filtreJournal += QStringLiteral(" AND date_operation <= ?");
    // Unary plus: without statistics the planner would walk the branch's date index instead.
    filtreVentes += QStringLiteral(" AND +date_operation <= ?");
  }
  // One block of arguments for each subquery, journal then sales, the date last in both because
  // its filter is appended last.
  QVariantList args = {idm, idSuc, bc};
  if (!jusquA.isEmpty()) args << jusquA;
  args << idm << idSuc << bc;
  if (!jusquA.isEmpty()) args << jusquA;
  const Rows r = executor.rawQuery(
      QStringLiteral("SELECT (SELECT COALESCE(SUM(%1), 0) FROM entre_sorties WHERE idm = ? AND id_suc = ? "
                     "AND barcode = ? AND CAST(status AS TEXT) = '0'%2) AS journal, "
                     "(SELECT COALESCE(SUM(qte), 0) FROM ventes WHERE idm = ? AND id_suc = ? AND barcode = ? "
                     "AND %3%4) AS vendu")
          .arg(sqlSigneMouvement(), filtreJournal, sqlLigneVenteComptee(), filtreVentes),
      args);
  if (r.isEmpty()) return 0.0;
  return _r4(lecteurNombre::valeur(r.first().value(QStringLiteral("journal"))).value_or(0) -
             lecteurNombre::valeur(r.first().value(QStringLiteral("vendu"))).value_or(0));
}

// Recomputes and stores one product: a journal of 13 and 3 sold give 10, which is written with its
// totals and returned. No value means an empty code, an unknown product or a service, and nothing
// is written.
std::optional<double> StockService::recomputeProduit(Executor& executor, const QVariant& barcode,
                                                     const QString& idSuc, const QString& idm) {
  const QString bc = bcStr(barcode);
  if (bc.isEmpty()) return std::nullopt;
  // The product and both sums in one statement, its text built once: on this hot path the layer
  // around the aggregate costs more than the aggregate itself.
  static const QString sql =
      QStringLiteral(
          "SELECT p.nature AS nature, CASE WHEN p.nature = 'Service' THEN NULL ELSE %1 END AS journal, "
          "CASE WHEN p.nature = 'Service' THEN NULL ELSE %2 END AS vendu FROM produits p "
          "WHERE p.barcode = ? AND p.idm = ? AND p.id_suc = ? LIMIT 1")
          .arg(stkJournalCorrele(QStringLiteral("p")), stkVenduCorrele(QStringLiteral("p")));
  const Rows p = executor.rawQuery(sql, {bc, idm, idSuc});
  if (p.isEmpty()) return std::nullopt;
  const Row& ligne = p.first();
  if (ligne.value(QStringLiteral("nature")).toString() == QLatin1String("Service")) return std::nullopt;
  const double q = _r4(lecteurNombre::valeur(ligne.value(QStringLiteral("journal"))).value_or(0) -
                       lecteurNombre::valeur(ligne.value(QStringLiteral("vendu"))).value_or(0));
  stkEcrireQuantite(executor, q, bc, idm, idSuc);
  return q;
}

// First half of a pair with recomputeProduitDepuis. It sums the journal and the sales, then sets
// apart the lines under key `iu`: 13 in the journal and 5 sold, of which 2 under the key, give a
// `venduHors` of 3. An empty key sets nothing apart. The result holds for the second half as long
// as the journal and the other sale lines do not change.
std::optional<StockService::Sommes> StockService::sommesHorsLignes(Executor& executor,
                                                                   const QVariant& barcode,
                                                                   const QString& idSuc, const QString& idm,
                                                                   const QString& iu) {
  const QString bc = bcStr(barcode);
  if (bc.isEmpty()) return std::nullopt;
  static const QString sql =
      QStringLiteral(
          "SELECT p.nature AS nature, p.qte AS quantite, "
          "CASE WHEN p.nature = 'Service' THEN NULL ELSE %1 END AS journal, "
          "CASE WHEN p.nature = 'Service' THEN NULL ELSE %2 END AS vendu, "
          "CASE WHEN p.nature = 'Service' THEN NULL ELSE %3 END AS cle FROM produits p "
          "WHERE p.barcode = ?2 AND p.idm = ?3 AND p.id_suc = ?4 LIMIT 1")
          .arg(stkJournalCorrele(QStringLiteral("p")), stkVenduCorrele(QStringLiteral("p")),
               stkVenduCle(QStringLiteral("p")));
  const Rows p = executor.rawQuery(sql, {stkCle(iu), bc, idm, idSuc});
  if (p.isEmpty()) return std::nullopt;
  const Row& ligne = p.first();
  if (ligne.value(QStringLiteral("nature")).toString() == QLatin1String("Service")) return std::nullopt;
  const auto champ = [&](const char* nom) {
    return lecteurNombre::valeur(ligne.value(QLatin1String(nom))).value_or(0);
  };
  return Sommes{champ("journal"), champ("vendu") - champ("cle"), champ("quantite"), champ("cle")};
}

// Lighter variant of sommesHorsLignes that works back from the stored quantity instead of summing
// everything: 8 in stock with 2 sold under the key means 10 before them. It relies on the stored
// quantity being right, as a gap between it and the journal is carried into the result.
std::optional<StockService::Sommes> StockService::sommesDepuisQuantite(Executor& executor,
                                                                       const QVariant& barcode,
                                                                       const QString& idSuc,
                                                                       const QString& idm,
                                                                       const QString& iu) {
  const QString bc = bcStr(barcode);
  if (bc.isEmpty()) return std::nullopt;
  static const QString sql =
      QStringLiteral(
          "SELECT p.nature AS nature, p.qte AS quantite, %1 AS cle FROM produits p WHERE p.barcode = ?2 "
          "AND p.idm = ?3 AND p.id_suc = ?4 LIMIT 1")
          .arg(stkVenduCle(QStringLiteral("p")));
  const Rows p = executor.rawQuery(sql, {stkCle(iu), bc, idm, idSuc});
  if (p.isEmpty()) return std::nullopt;
  const Row& ligne = p.first();
  if (ligne.value(QStringLiteral("nature")).toString() == QLatin1String("Service")) return std::nullopt;
  const double quantite = lecteurNombre::valeur(ligne.value(QStringLiteral("quantite"))).value_or(0);
  const double cle = lecteurNombre::valeur(ligne.value(QStringLiteral("cle"))).value_or(0);
  // `journal` here is the stock without the key's lines, not a real journal sum, and `venduHors`
  // is 0 because the other sales are already deducted in it.
  return Sommes{_r4(quantite + cle), 0, quantite, cle};
}

// Second half of the pair: once the lines under `iu` have been written, only those are summed
// again. With a journal of 13 and 3 sold elsewhere, key lines now at 4 give 13 - (3 + 4) = 6. It
// needs the product and key that `sommes` was read for.
std::optional<double> StockService::recomputeProduitDepuis(Executor& executor, const QVariant& barcode,
                                                           const QString& idSuc, const QString& idm,
                                                           const QString& iu, const Sommes& sommes) {
  const QString bc = bcStr(barcode);
  if (bc.isEmpty()) return std::nullopt;
  static const QString sql =
      QStringLiteral(
          "SELECT p.nature AS nature, %1 AS cle FROM produits p WHERE p.barcode = ?2 AND p.idm = ?3 "
          "AND p.id_suc = ?4 LIMIT 1")
          .arg(stkVenduCle(QStringLiteral("p")));
  const Rows p = executor.rawQuery(sql, {stkCle(iu), bc, idm, idSuc});
  if (p.isEmpty()) return std::nullopt;
  if (p.first().value(QStringLiteral("nature")).toString() == QLatin1String("Service")) return std::nullopt;
  const double cle = lecteurNombre::valeur(p.first().value(QStringLiteral("cle"))).value_or(0);
  const double q = _r4(sommes.journal - (sommes.venduHors + cle));
  stkEcrireQuantite(executor, q, bc, idm, idSuc);
  return q;
}

// Batch form of recomputeProduit. Codes are normalised and deduplicated first; services and
// unknown codes match no row, and an empty list runs no statement, unlike in stkPortee, where it
// means the whole branch.
void StockService::recomputeProduits(Executor& executor, const QStringList& barcodes, const QString& idSuc,
                                     const QString& idm) {
  QStringList uniques;
  QSet<QString> vus;
  for (const QString& b : barcodes) {
    const QString n = bcStr(b);
    if (!n.isEmpty() && !vus.contains(n)) {
      vus.insert(n);
      uniques << n;
    }
  }
  // Slices keep the number of bound parameters bounded: 1200 codes run as 500, 500 and 200, each
  // with two more for firm and branch.
  for (qsizetype debut = 0; debut < uniques.size(); debut += 500) {
    const QStringList tranche = uniques.mid(debut, 500);
    QVariantList args{idm, idSuc};
    for (const QString& b : tranche) args << b;
    // The totals follow the new quantity in the same pass rather than a second one over the rows.
    executor.rawUpdate(
        (QStringLiteral(
             "WITH s AS MATERIALIZED (SELECT p.rowid AS rid, ROUND(%1 - %2, 4) AS q FROM produits p "
             "WHERE p.idm = ? AND p.id_suc = ? AND COALESCE(p.nature, '') <> 'Service' "
             "AND p.barcode IN (%3)) ") +
         kStkMajDepuisQuantites)
            .arg(stkJournalCorrele(QStringLiteral("p")), stkVenduCorrele(QStringLiteral("p")),
                 QStringList(tranche.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        args);
  }
}

// Differs from recomputeProduit for a product with sales but no live movement: that one would give
// 0 - 3 = -3 for 3 sold, this one keeps the stored quantity and only brings the totals in line
// with it. The LEFT JOINs keep such products, and those without sales, in `s`.
void StockService::recalculerToutDepuisJournal(Executor& database, const QString& idSuc, const QString& idm) {
  // One pass over the branch: the journal and the sales are each summed in one walk of their index,
  // grouped by product, rather than looked up product by product; the totals follow the quantity.
  // A product without a live journal row keeps its quantity.
  static const QString sql =
      (QStringLiteral(
           "WITH j AS MATERIALIZED (SELECT barcode, SUM(%1) AS n FROM entre_sorties WHERE idm = ?1 "
           "AND id_suc = ?2 AND CAST(status AS TEXT) = '0' GROUP BY barcode), "
           "v AS MATERIALIZED (SELECT barcode, SUM(qte) AS n FROM ventes WHERE idm = ?1 AND id_suc = ?2 "
           "AND %2 GROUP BY barcode), "
           "s AS MATERIALIZED (SELECT p.rowid AS rid, CASE WHEN COALESCE(p.barcode, '') <> '' "
           "AND j.barcode IS NOT NULL THEN ROUND(j.n - COALESCE(v.n, 0), 4) ELSE p.qte END AS q "
           "FROM produits p LEFT JOIN j ON j.barcode = p.barcode LEFT JOIN v ON v.barcode = p.barcode "
           "WHERE p.idm = ?1 AND p.id_suc = ?2 AND p.nature <> 'Service') ") +
       kStkMajDepuisQuantites)
          .arg(sqlSigneMouvement(), sqlLigneVenteComptee());
  database.rawUpdate(sql, {idm, idSuc});
}

// Adds the opening balance a product lacks so that its journal explains its stored quantity. With
// 10 stored, movements of 4 and 3 sold, the journal alone gives 1 and the opening is 9. It belongs
// before a new movement is written: an entry of 5 already in the journal but not in the quantity
// would shrink the opening to 4 and vanish from the next recomputation. False means nothing was
// inserted.
bool StockService::ensureReportInitial(Executor& executor, const QVariant& barcode, const QString& idSuc,
                                       const QString& idm) {
  const QString bc = bcStr(barcode);
  if (bc.isEmpty()) return false;
  const Rows p =
      executor.rawQuery(QStringLiteral("SELECT id, produit, pa, pv, qte, nature, devise FROM produits "
                                       "WHERE barcode = ? AND idm = ? AND id_suc = ? LIMIT 1"),
                        {bc, idm, idSuc});
  if (p.isEmpty()) return false;
  const Row& produit = p.first();
  if (produit.value(QStringLiteral("nature")).toString() == QLatin1String("Service")) return false;
  const Rows existant = executor.rawQuery(
      QStringLiteral("SELECT 1 AS x FROM entre_sorties WHERE idm = ? AND id_suc = ? AND barcode = ? "
                     "AND operation = 'Report initial' AND CAST(status AS TEXT) = '0' LIMIT 1"),
      {idm, idSuc, bc});
  // One live opening per product: a second would be added to the first.
  if (!existant.isEmpty()) return false;

  const double a = sommeJournal(executor, bc, idSuc, idm, true);
  const double b = lecteurNombre::valeur(produit.value(QStringLiteral("qte"))).value_or(0);
  // Cases of a negative difference: -5 stored against a journal of -2 gives -3, accepted; -5
  // against 3 gives -8 and 2 against 5 gives -3, both refused below.
  const double d = _r4(b - a);
  if (estNul(d)) return false;
  // A negative balance only for a product stored negative whose journal shows no positive stock.
  if (d < 0 && !(b < 0 && (a <= 0 || a + d >= 0))) return false;

  insererReportInitial(executor, produit, bc, idSuc, idm, d, stkJourLocal(horloge::maintenant()), b);
  return true;
}

// Writes the opening with the key stkInsererReports builds in SQL, so either path gives a product
// and branch the same `num` and `iu`. `qte` is the balance, `nouvelleQte` the stock it was meant
// to reproduce; supprimerReportsPosterieurs and reparerReportsNegatifs later judge the row by that
// second figure. The columns set here and in the SQL list have to stay in step.
void StockService::insererReportInitial(Executor& executor, const Row& produit, const QString& bc,
                                        const QString& idSuc, const QString& idm, double qte,
                                        const QString& jour, double nouvelleQte) {
  const QString num = QStringLiteral("REPINIT_") + bc + QLatin1Char('_') + idSuc;
  const QString vide;
  const Row ligne = {
      {QStringLiteral("produit"), produit.value(QStringLiteral("produit"))},
      {QStringLiteral("id_produit"), produit.value(QStringLiteral("id")).toString()},
      {QStringLiteral("operation"), kReportInitial},
      {QStringLiteral("qte"), qte},
      {QStringLiteral("user"), QStringLiteral("SYSTEME")},
      {QStringLiteral("date_operation"), jour},
      {QStringLiteral("pa"), produit.value(QStringLiteral("pa"))},
      {QStringLiteral("pv"), produit.value(QStringLiteral("pv"))},
      {QStringLiteral("provenance"), vide},
      {QStringLiteral("destination"), vide},
      {QStringLiteral("barcode"), bc},
      {QStringLiteral("status"), QStringLiteral("0")},
      {QStringLiteral("id_user"), QStringLiteral("SYSTEME")},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("id_suc"), idSuc},
      {QStringLiteral("num"), num},
      {QStringLiteral("etat"), QStringLiteral("ok")},
      {QStringLiteral("iu"), num},
      {QStringLiteral("type_entree"), vide},
      {QStringLiteral("qte_gros"), 0.0},
      {QStringLiteral("new_qte"), nouvelleQte},
      {QStringLiteral("qte_detail"), 0.0},
      {QStringLiteral("qte_par_gros"), 0.0},
      {QStringLiteral("numero_facture"), vide},
      {QStringLiteral("date_expiration"), vide},
      {QStringLiteral("numero_lot"), vide},
      {QStringLiteral("fournisseur"), vide},
      {QStringLiteral("devise"), deviseProduit(produit.value(QStringLiteral("devise")))},
      {QStringLiteral("motif"), kMotifBascule},
  };
  insererMouvement(executor, ligne);
}

// Rebuilds the openings once imported quantities are stored, then derives the quantities again
// with the local rows included. Imported 10 with known movements of 4 and known sales of 3 gives
// an opening of 9; a sale of 2 the server does not know yet brings the stock to 9 + 4 - 5 = 8.
void StockService::reconstruireBaselineApresImport(Executor& executor, const QString& idSuc,
                                                   const QString& idm,
                                                   const std::optional<QStringList>& barcodes) {
  const Portee stock(kStock);
  const StkPortee porteeEs = stkPortee(barcodes, QStringLiteral("barcode"));
  const StkPortee porteeP = stkPortee(barcodes, QStringLiteral("p.barcode"));
  QVariantList args = {idm, idSuc};
  args += porteeEs.args;
  const QString reports =
      QStringLiteral("WHERE idm = ? AND id_suc = ? AND operation = 'Report initial'") + porteeEs.clause;
  const QString produits =
      QStringLiteral("WHERE idm = ? AND id_suc = ? AND nature <> 'Service'") + porteeEs.clause;
  // One transaction, since stopping halfway would leave products without an opening. The order
  // matters: old openings go first, or live ones would count as movements in the new balance, and
  // quantities are derived only after the unusable openings are gone.
  dansTransaction(executor, [&] {
    executor.rawUpdate(QStringLiteral("DELETE FROM entre_sorties ") + reports, args);
    // The imported quantity already holds every row the server knows: only those are taken out.
    stkInsererReports(executor, idSuc, idm, porteeP, true, kMotifImport);
    // A negative opening for a non-negative stock is not kept. Imported 2 against known movements
    // of 5 gives -3, set to 0 here and deleted by the next statement, so the quantity then comes
    // from the movements alone.
    executor.rawUpdate(QStringLiteral("UPDATE entre_sorties SET qte = 0 ") + reports +
                           QStringLiteral(" AND qte < 0 AND new_qte >= 0"),
                       args);
    executor.rawUpdate(
        QStringLiteral("DELETE FROM entre_sorties ") + reports + QStringLiteral(" AND ABS(qte) < 0.0001"),
        args);
    // After an import the balance reproduces the stored quantity: only the rows it changes are
    // written, each rewrite of the quantity moving the row's catalogue index entry.
    executor.rawUpdate(
        QStringLiteral("WITH s AS MATERIALIZED (SELECT p.rowid AS rid, ROUND(%1 - %2, 4) AS q "
                       "FROM produits p WHERE p.idm = ? AND p.id_suc = ? AND p.nature <> "
                       "'Service' AND COALESCE(p.barcode, '') <> ''%3) UPDATE produits SET "
                       "qte = s.q FROM s WHERE produits.rowid = s.rid AND produits.qte IS NOT s.q")
            .arg(stkJournalCorrele(QStringLiteral("p")), stkVenduCorrele(QStringLiteral("p")),
                 porteeP.clause),
        args);
    // Runs after the quantity, which the totals multiply; it also catches rows whose quantity held
    // but whose totals did not.
    executor.rawUpdate(QStringLiteral("UPDATE produits SET tot_pa = pa * qte, tot_pv = pv * qte ") +
                           produits +
                           QStringLiteral(" AND (tot_pa IS NOT pa * qte OR tot_pv IS NOT pv * qte)"),
                       args);
  });
}

// Removes openings that would count stock twice, in two passes, and returns how many went. First
// those dated after a live movement of the same product, then, among the rest, those whose
// movements already reach the carried quantity. Quantities are not recomputed here.
int StockService::supprimerReportsPosterieurs(Executor& database, const QString& idSuc, const QString& idm) {
  const Portee stock(kStock);
  int n = database.rawUpdate(
      QStringLiteral(
          "DELETE FROM entre_sorties WHERE idm = ? AND id_suc = ? AND operation = 'Report initial' "
          "AND EXISTS (SELECT 1 FROM entre_sorties m WHERE m.idm = entre_sorties.idm "
          "AND m.id_suc = entre_sorties.id_suc AND m.barcode = entre_sorties.barcode "
          "AND m.operation <> 'Report initial' AND CAST(m.status AS TEXT) = '0' "
          "AND m.date_operation < entre_sorties.date_operation)"),
      {idm, idSuc});
  const Rows restants = database.rawQuery(
      QStringLiteral("SELECT id, barcode, new_qte, date_operation FROM entre_sorties WHERE idm = ? "
                     "AND id_suc = ? AND operation = 'Report initial' AND CAST(status AS TEXT) = '0' "
                     "AND COALESCE(barcode, '') <> '' AND COALESCE(date_operation, '') <> '' ORDER BY id"),
      {idm, idSuc});
  for (const Row& r : restants) {
    // The sum stops at the opening's own date. With 10 carried, movements reaching 10 by then make
    // it redundant and it goes; movements reaching 4 leave it a part to explain and it stays.
    const double a = sommeJournal(database, r.value(QStringLiteral("barcode")), idSuc, idm, true,
                                  r.value(QStringLiteral("date_operation")).toString());
    if (a + kEpsilon >= lecteurNombre::valeur(r.value(QStringLiteral("new_qte"))).value_or(0)) {
      n += database.rawUpdate(QStringLiteral("DELETE FROM entre_sorties WHERE id = ?"),
                              {r.value(QStringLiteral("id"))});
    }
  }
  return n;
}

// Cancels negative openings that contradict the stock they carried, `limite` at most per call and
// lowest id first, and returns the branch and code of those repaired. A failed first read gives an
// empty result; later errors reach the caller, except in the final recomputations.
Rows StockService::reparerReportsNegatifs(Executor& database, const QString& idm, int limite) {
  const Portee stock(kStock);
  if (idm.isEmpty()) return {};
  Rows negatifs;
  try {
    negatifs = database.rawQuery(
        QStringLiteral("SELECT id, id_suc, barcode, qte, new_qte FROM entre_sorties WHERE idm = ? "
                       "AND operation = 'Report initial' AND CAST(status AS TEXT) = '0' AND qte < 0 "
                       "ORDER BY id LIMIT ?"),
        {idm, limite});
  } catch (const std::exception&) {
    return {};
  }
  // Without a column list, `motif` is assumed present.
  const auto colonnes = DatabaseService::colonnesDe(database, QStringLiteral("entre_sorties"));
  const bool avecMotif = !colonnes || colonnes->contains(QStringLiteral("motif"));
  Rows repares;
  for (const Row& r : negatifs) {
    const QString bc = bcStr(r.value(QStringLiteral("barcode")));
    const QString idSuc = r.value(QStringLiteral("id_suc")).toString();
    if (bc.isEmpty() || idSuc.isEmpty()) continue;
    const QVariant nouvelle = r.value(QStringLiteral("new_qte"));
    // A balance that carried a non-negative quantity cannot be negative; failing that, one that
    // turns positive stock negative is wrong too.
    bool reparer = !nouvelle.isNull() && !nouvelle.toString().trimmed().isEmpty() &&
                   lecteurNombre::valeur(nouvelle).value_or(0) >= 0;
    if (!reparer) {
      // Movements of 4 with an opening of -6 give 4 without it and -2 with it: the opening is what
      // makes the stock negative, so it is repaired.
      const double sans = sommeJournal(database, bc, idSuc, idm, true);
      const double avec = sommeJournal(database, bc, idSuc, idm, false);
      reparer = sans > 0 && avec < 0;
    }
    if (!reparer) continue;
    if (avecMotif) {
      database.rawUpdate(
          QStringLiteral("UPDATE entre_sorties SET qte = 0, motif = COALESCE(motif, '') || ? WHERE id = ?"),
          {kMotifCorrection, r.value(QStringLiteral("id"))});
    } else {
      database.rawUpdate(QStringLiteral("UPDATE entre_sorties SET qte = 0 WHERE id = ?"),
                         {r.value(QStringLiteral("id"))});
    }
    repares << Row{{QStringLiteral("id_suc"), idSuc}, {QStringLiteral("barcode"), bc}};
  }
  if (repares.isEmpty()) return repares;
  database.rawUpdate(
      QStringLiteral("DELETE FROM entre_sorties WHERE idm = ? AND operation = 'Report initial' "
                     "AND ABS(qte) < 0.0001"),
      {idm});
  // Done after the deletion, so each stored quantity is derived from the journal as it now stands.
  for (const Row& p : repares) {
    try {
      recomputeProduit(database, p.value(QStringLiteral("barcode")),
                       p.value(QStringLiteral("id_suc")).toString(), idm);
    } catch (const std::exception&) {
      // one product that cannot be recomputed must not stop the others
    }
  }
  return repares;
}

// Registers the repair as a function the schema code can call without naming this service; 20000
// caps the openings read in one call, and the function returns the number repaired.
void StockService::raccorderAuSchema() {
  setReparationReportsNegatifs(
      [](Executor& db, const QString& idm) { return reparerReportsNegatifs(db, idm, 20000).size(); });
}

// Deletes open basket lines without a `tableid` once they are more than two days old, or undated.
// Lines with a `tableid` stay whatever their age. No quantity is recomputed here.
int StockService::purgerPaniersFantomes(Executor& database, const QString& idSuc, const QString& idm) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::stock);
  // 172800 seconds are two days, and the comparison is strict: run on the 10th, a line dated the
  // 8th stays and one dated the 7th goes.
  const QString limite = stkJourLocal(horloge::maintenant().addSecs(-172800));
  return database.rawUpdate(
      // status has TEXT affinity, so the plain comparison matches what the cast did and lets the
      // basket index find the open lines instead of walking every sale of the branch.
      QStringLiteral("DELETE FROM ventes WHERE idm = ? AND id_suc = ? AND status = '3' "
                     "AND COALESCE(tableid, '') = '' "
                     "AND (date_operation IS NULL OR date_operation = '' OR date_operation < ?)"),
      {idm, idSuc, limite});
}

// Rebuilds the openings after journal rows were removed, taking the stored quantity as the
// reference. With 10 stored and 4 left in the journal, the opening is 6. It has to run before any
// recomputation, which would bring the stock down to 4.
void StockService::rebaselineApresPurge(Executor& database, const QString& idSuc, const QString& idm) {
  const Portee stock(kStock);
  database.rawUpdate(QStringLiteral("DELETE FROM entre_sorties WHERE idm = ? AND id_suc = ? "
                                    "AND operation = 'Report initial'"),
                     {idm, idSuc});
  // All live rows are deducted, not only those the server knows as after an import, because the
  // stored quantity already includes the local ones.
  stkInsererReports(database, idSuc, idm, {}, false, kMotifPurge);
}
