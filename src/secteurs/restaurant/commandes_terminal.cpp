/*
 * Reads and writes a table's open order lines (ventes rows at status 3) for two kinds of terminal:
 * the server functions call the stock engine around their writes, the client ones write the lines
 * alone. A tap adds a unit to the product's oldest unprinted line or inserts one, while an edit
 * goes through appliquerReste, which keeps printed quantities apart from those still to print.
 * Nothing here opens a transaction, so the caller must pass an executor already in one for a group
 * of writes to stand or fall together. An edit to zero can leave a zero line, which
 * purgerZeroOuNegatif deletes. The remaining functions total the lines for display, and cut,
 * compare and fingerprint lists of rows.
 */
#include "secteurs/restaurant/commandes_terminal.h"

#include "core/lecteur_nombre.h"
#include "secteurs/restaurant/chiffres_restaurant.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QHash>
#include <functional>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "stock/stock_service.h"
#include "vente/ecriture_vente.h"

namespace commandesTerminal {
namespace {

const QString kVentes = QStringLiteral("ventes");

QString ouNo(const QString& v) { return v.isEmpty() ? QStringLiteral("no") : v; }
// Decides whether a tap or an edit runs the stock steps. The match is exact: a missing nature, or
// one in another case, counts as not stocked.
bool estProduit(const Row& p) {
  return p.value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
}

// The columns every line of a network terminal carries.
void contexte(Row& l, const ContexteTerminal& c) {
  // The three date columns come from the same instant of the context, so they can't disagree when
  // a write runs across midnight.
  l.insert(QStringLiteral("mois"), c.quand.toString(formatsDate::kMois));
  l.insert(QStringLiteral("annee"), c.quand.toString(formatsDate::kAnnee));
  l.insert(QStringLiteral("date_operation"), c.quand.toString(formatsDate::kJourStocke));
  // The column names don't follow the values: facture takes the user's id, user the name and
  // id_user the email.
  l.insert(QStringLiteral("facture"), c.userId);
  l.insert(QStringLiteral("user"), c.nom);
  l.insert(QStringLiteral("id_user"), c.email);
  l.insert(QStringLiteral("idm"), c.idm);
  l.insert(QStringLiteral("id_suc"), c.idSuc);
  l.insert(QStringLiteral("status"), 3);
  l.insert(QStringLiteral("mode_paiement"), QStringLiteral("Cash"));
  l.insert(QStringLiteral("operation"), QStringLiteral("Sortie"));
  l.insert(QStringLiteral("tableid"), c.table);
  l.insert(QStringLiteral("serveur"), c.serveur);
  // Each row starts as not printed, which is what lets the next tap find it and the unprinted
  // totals count it. appliquerReste overrides this when it rewrites a printed line.
  l.insert(QStringLiteral("print_rired"), QStringLiteral("no"));
}

// Copies what ties a line to its product. The id is stored as an integer, the type the line
// lookups bind, and an id that isn't numeric becomes 0. The barcode goes in as the product has it,
// whereas the stock engine receives it through StockService::bcStr.
void identite(Row& l, const Row& p) {
  l.insert(QStringLiteral("produit"), p.value(QStringLiteral("produit")));
  l.insert(QStringLiteral("id_produit"), p.value(QStringLiteral("id")).toLongLong());
  l.insert(QStringLiteral("devise"), p.value(QStringLiteral("devise")));
  l.insert(QStringLiteral("id_categorie"), p.value(QStringLiteral("id_categorie")));
  l.insert(QStringLiteral("nature"), p.value(QStringLiteral("nature")));
  l.insert(QStringLiteral("barcode"), p.value(QStringLiteral("barcode")));
}

void inserer(Executor& t, const Row& l) {
  ecritureVente::ajouterLignePanier(t, DatabaseService::filtrerColonnes(t, kVentes, l), Conflit::Replace);
}

// The product's open lines on the table, oldest first.
Rows lignesProduit(Executor& t, qint64 idProduit, const QString& table) {
  // Printed and unprinted lines come back together, and appliquerReste sorts them out. The order
  // by id matters: ecrireLigne keeps the first row, hence the oldest.
  return t.rawQuery(
      QStringLiteral("SELECT * FROM ventes WHERE id_produit = ? AND status = 3 AND tableid = ? ORDER BY id"),
      {idProduit, table});
}

// Writes the row on a set of lines: inserted when the set is empty, else the first line takes every
// column but its iu and the others go.
void ecrireLigne(Executor& t, const Rows& lignes, Row l) {
  if (lignes.isEmpty()) {
    commandesTerminal::inserer(t, l);
    return;
  }
  // The surviving line keeps its own iu, so whoever already knows the line by it still finds it.
  // The iu given by the caller serves only for an insertion.
  l.remove(QStringLiteral("iu"));
  ecritureVente::changerLignesPanier(t, DatabaseService::filtrerColonnes(t, kVentes, l),
                                     QStringLiteral("id = ?"), {lignes.first().value(QStringLiteral("id"))});
  // The first line now holds the whole quantity, so leaving the others would count their units
  // twice.
  for (qsizetype i = 1; i < lignes.size(); ++i)
    ecritureVente::retirerLignesPanier(t, QStringLiteral("id = ?"), {lignes[i].value(QStringLiteral("id"))});
}

void supprimer(Executor& t, const Rows& lignes) {
  for (const Row& x : lignes)
    ecritureVente::retirerLignesPanier(t, QStringLiteral("id = ?"), {x.value(QStringLiteral("id"))});
}

// The editor's rule for printed lines, shared by both terminals: what was printed stays, the rest
// goes on one line to print; below what was printed, the printed lines become one printed line.
void appliquerReste(Executor& t, const Rows& lignes, double quantite, double multiplicateur,
                    const std::function<Row(double)>& ligneDe) {
  // The typed quantity is in the unit sold, packets or pieces, while the stored qte is in pieces;
  // multiplicateur is the pieces per unit sold and must not be 0. Example with packets of 12 and
  // 24 pieces printed: typing 5 gives a rest of 5 - 24/12 = 3 packets to print, typing 2 gives 0
  // and only drops the unprinted lines, typing 1 gives -1 and the printed lines become one line of
  // 1 packet.
  Rows imprimees, aImprimer;
  double qteImprimee = 0;
  for (const Row& x : lignes) {
    if (x.value(QStringLiteral("print_rired")).toString() == QLatin1String("ok")) {
      imprimees << x;
      qteImprimee += lecteurNombre::champ(x, "qte");
    } else {
      aImprimer << x;
    }
  }
  // With nothing printed the product ends on one line at the typed quantity, even when that is 0;
  // the zero line stays until the purge.
  if (imprimees.isEmpty()) {
    commandesTerminal::ecrireLigne(t, aImprimer, ligneDe(quantite));
    return;
  }
  // The rest can be a fraction: 3 packets of 12 typed over 30 printed pieces leaves 3 - 2.5 = 0.5
  // packet, stored as 6 pieces.
  const double reste = quantite - qteImprimee / multiplicateur;
  if (reste > 0) {
    commandesTerminal::ecrireLigne(t, aImprimer, ligneDe(reste));
    return;
  }
  // The printed lines already cover the typed quantity, so anything still waiting to print would
  // be in excess.
  commandesTerminal::supprimer(t, aImprimer);
  if (reste < 0) {
    Row l = ligneDe(quantite);
    // ligneDe marks its rows as not printed; without this the reduced line would count again among
    // those to print.
    l.insert(QStringLiteral("print_rired"), QStringLiteral("ok"));
    commandesTerminal::ecrireLigne(t, imprimees, l);
  }
}

}  // namespace
}  // namespace commandesTerminal

ContexteTerminal ContexteTerminal::depuisPreferences(const QString& table, const QString& serveur) {
  // The preferences and the clock are read once here, so all the lines written from one context
  // carry the same user, place and instant. Empty texts become "no", which means the line columns
  // never receive an empty user or place.
  ContexteTerminal c;
  c.table = table;
  c.serveur = serveur;
  c.userId = commandesTerminal::ouNo(preference::texte(QStringLiteral("id")));
  c.nom = commandesTerminal::ouNo(preference::texte(QStringLiteral("nom")));
  c.email = commandesTerminal::ouNo(preference::texte(QStringLiteral("email")));
  c.idm = commandesTerminal::ouNo(preference::texte(QStringLiteral("idm")));
  c.idSuc = commandesTerminal::ouNo(preference::texte(QStringLiteral("idsuc")));
  c.vendreSansStock = preference::estOui(QStringLiteral("vendre_sans_stock"));
  c.venteStockInsuffisant = preference::estOui(QStringLiteral("vente_stock_insuffisant"));
  c.quand = horloge::maintenant();
  return c;
}

namespace commandesTerminal {

// A missing category gives "no" here but an empty text in categorieClient; the two terminals store
// different values, so the functions can't replace each other. An empty text that isn't null still
// goes to getCategorie, which returns an id not made of digits as it is.
QString categorieServeur(Executor& db, const QVariant& idCategorie) {
  if (!idCategorie.isValid() || idCategorie.isNull()) return QStringLiteral("no");
  return CommandesRestaurant::getCategorie(db, idCategorie.toString());
}

QString categorieClient(Executor& db, const QVariant& idCategorie) {
  const QString id = idCategorie.isNull() ? QString() : idCategorie.toString();
  if (id.isEmpty()) return {};
  return CommandesRestaurant::getCategorie(db, id);
}

// Adds one unit and returns the recomputed stock, or nothing for a product that isn't stocked. The
// given iu is used only if a line is inserted: when an unprinted line exists, that line keeps its
// own.
std::optional<double> tapServeur(Executor& t, const Row& produit, const ContexteTerminal& c,
                                 const QString& iu) {
  const bool stocke = estProduit(produit);
  const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  const double pa = lecteurNombre::champ(produit, "pa"), pv = lecteurNombre::champ(produit, "pv"),
               taux = lecteurNombre::champ(produit, "tva");
  // The report is the journal's own, taken from the preferences as they stand ("no" absent aside).
  const QString idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc"));
  // The initial report has to exist before the line is written, since the recomputation at the end
  // starts from a journal that already holds the new unit.
  if (stocke) StockService::ensureReportInitial(t, barcode, idSuc, idm);
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  // Printed lines are left out on purpose: adding to one would hide the new unit from what is
  // still to print. A product already printed therefore gets a second line at its next tap.
  const Rows aImprimer = t.rawQuery(
      QStringLiteral("SELECT id, qte FROM ventes WHERE id_produit = ? AND status = 3 AND tableid = ? AND "
                     "print_rired = 'no' ORDER BY id LIMIT 1"),
      {id, c.table});
  if (aImprimer.isEmpty()) {
    Row l;
    identite(l, produit);
    commandesTerminal::contexte(l, c);
    l.insert(QStringLiteral("categorie_rired"),
             categorieServeur(t, produit.value(QStringLiteral("id_categorie"))));
    l.insert(QStringLiteral("qte"), 1.0);
    l.insert(QStringLiteral("pa"), pa);
    l.insert(QStringLiteral("pv"), pv);
    l.insert(QStringLiteral("tot_pa"), pa);
    l.insert(QStringLiteral("tot_pv"), pv);
    // The product's tva is a percentage, the line's is an amount: a price of 1000 at 18 gives 180.
    l.insert(QStringLiteral("tva"), pv * taux / 100);
    l.insert(QStringLiteral("remise"), 0.0);
    l.insert(QStringLiteral("client"), stocke ? QVariant() : QVariant(QString()));
    l.insert(QStringLiteral("tel_client"), stocke ? QVariant() : QVariant(QString()));
    l.insert(QStringLiteral("iu"), iu);
    l.insert(QStringLiteral("vendre_sans_stock"),
             c.vendreSansStock ? QStringLiteral("oui") : QStringLiteral("non"));
    commandesTerminal::inserer(t, l);
  } else {
    // The amounts are worked out again from the whole quantity instead of being added to. From 2
    // units at a price of 1000 and a rate of 18, the line goes to qte 3, tot_pv 3000 and tva 540.
    // A fractional quantity keeps its fraction here, 2.5 becoming 3.5, unlike a client's tap.
    const double q = lecteurNombre::champ(aImprimer.first(), "qte") + 1;
    ecritureVente::changerLignesPanier(t,
                                       Row{{"qte", q},
                                           {"tot_pa", pa * q},
                                           {"tot_pv", pv * q},
                                           {"tva", q * pv * taux / 100},
                                           {"date_operation", c.quand.toString(formatsDate::kJourStocke)},
                                           {"nature", produit.value(QStringLiteral("nature"))}},
                                       QStringLiteral("id = ?"),
                                       {aImprimer.first().value(QStringLiteral("id"))});
  }
  if (!stocke) return std::nullopt;
  return StockService::recomputeProduit(t, barcode, idSuc, idm);
}

// Sets the product's total quantity on the table to the typed one and returns the recomputed
// stock, if it is stocked. The product is read again from the database, so cost, tax rate and
// packet size are the current ones; only quantity, price and discount come from the editor.
std::optional<double> editionServeur(Executor& t, const SaisieTerminal& s, const ContexteTerminal& c,
                                     const QString& iu) {
  const Rows produits =
      t.rawQuery(QStringLiteral("SELECT * FROM produits WHERE id = ? LIMIT 1"), {s.idProduit});
  // Thrown before any write, so a vanished product leaves the order as it was.
  if (produits.isEmpty()) throw ErreurMeruva(CommandesRestaurant::kProduitNonTrouve);
  const Row& produit = produits.first();
  const bool stocke = estProduit(produit);
  const double pa = lecteurNombre::champ(produit, "pa"), taux = lecteurNombre::champ(produit, "tva"),
               parPaquet = lecteurNombre::champ(produit, "qte_par_gros");
  // A wholesale entry for a product without a packet size is handled as retail. This also keeps
  // the multiplier at 1 or at a positive packet size, which the division in appliquerReste relies
  // on.
  const bool enGros = s.gros && parPaquet > 0;
  const double mult = enGros ? parPaquet : 1;
  const QString categorie = categorieServeur(t, produit.value(QStringLiteral("id_categorie")));
  // Builds the row for q units sold. For 2 packets of 12 at 5000 each: qte is 24 pieces, qte_vente
  // 2, pa the cost of 12 pieces, and tot_pv 10000. appliquerReste chooses q, either the full
  // quantity or what remains to print, so the amounts must all derive from q and not from the
  // typed quantity.
  const auto ligneDe = [&](double q) {
    Row l;
    identite(l, produit);
    commandesTerminal::contexte(l, c);
    l.insert(QStringLiteral("categorie_rired"), categorie);
    l.insert(QStringLiteral("qte"), q * mult);
    l.insert(QStringLiteral("qte_vente"), q);
    l.insert(QStringLiteral("pa"), pa * mult);
    l.insert(QStringLiteral("pv"), s.prix);
    l.insert(QStringLiteral("pv_gros"), s.prix);
    l.insert(QStringLiteral("tot_pa"), pa * mult * q);
    l.insert(QStringLiteral("tot_pv"), s.prix * q);
    l.insert(QStringLiteral("tva"), taux > 0 ? s.prix * taux / 100 * q : 0.0);
    // The discount is counted per unit sold: 10 on 2 packets gives 20, whatever the packet size.
    l.insert(QStringLiteral("remise"), s.remise * q);
    l.insert(QStringLiteral("qte_par_gros"), parPaquet);
    l.insert(QStringLiteral("unite_vente"), enGros ? QStringLiteral("gros") : QStringLiteral("detail"));
    l.insert(QStringLiteral("client"), QString());
    l.insert(QStringLiteral("tel_client"), QString());
    l.insert(QStringLiteral("iu"), iu);
    if (stocke)
      l.insert(QStringLiteral("vendre_sans_stock"),
               c.vendreSansStock ? QStringLiteral("oui") : QStringLiteral("non"));
    return l;
  };
  const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  const QString idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc"));
  if (stocke) StockService::ensureReportInitial(t, barcode, idSuc, idm);
  // Comes between the two stock calls, so that the recomputation sees the order as the edit leaves
  // it.
  appliquerReste(t, lignesProduit(t, s.idProduit, c.table), s.quantite, mult, ligneDe);
  if (!stocke) return std::nullopt;
  return StockService::recomputeProduit(t, barcode, idSuc, idm);
}

// Deletes one line, then recomputes the stock so that its units come back. The stock journal is
// found through the product's own idm and id_suc, not through the preferences as in a tap or an
// edit.
void retirerLigneServeur(Executor& t, const Row& ligne) {
  const Rows produits =
      t.rawQuery(QStringLiteral("SELECT barcode, idm, id_suc FROM produits WHERE id = ? LIMIT 1"),
                 {ligne.value(QStringLiteral("id_produit"))});
  QString barcode, idm, idSuc;
  if (!produits.isEmpty()) {
    const Row& p = produits.first();
    barcode = StockService::bcStr(p.value(QStringLiteral("barcode")));
    idm = p.value(QStringLiteral("idm")).isNull() ? QString() : p.value(QStringLiteral("idm")).toString();
    idSuc =
        p.value(QStringLiteral("id_suc")).isNull() ? QString() : p.value(QStringLiteral("id_suc")).toString();
  }
  // The line is deleted in any case; the stock steps need a product that still exists, a barcode,
  // and a line that isn't a "Service". This test is wider than estProduit, since other natures
  // pass it too.
  const bool etapesStock = !produits.isEmpty() &&
                           ligne.value(QStringLiteral("nature")).toString() != QLatin1String("Service") &&
                           !barcode.isEmpty();
  if (etapesStock) StockService::ensureReportInitial(t, barcode, idSuc, idm);
  ecritureVente::retirerLignesPanier(t, QStringLiteral("id = ?"), {ligne.value(QStringLiteral("id"))});
  if (etapesStock) StockService::recomputeProduit(t, barcode, idSuc, idm);
}

// Acts on the open lines of all tables, not just the current one. A line whose quantity is NULL
// stays, because the SQL comparison isn't true for it. The message is logged even when nothing was
// deleted.
int purgerZeroOuNegatif(Executor& db) {
  const int n = ecritureVente::retirerLignesPanier(db, QStringLiteral("status = 3 AND qte <= 0"));
  qInfo().noquote() << QStringLiteral("vente avec 0 supprimé avec succès");
  return n;
}

// The columns listed include those a tap reads from its product row, so dropping one would
// silently write an empty or zero value on new lines. Products with a NULL nature are left out as
// well, as <> is not true for NULL. No order is requested, so the caller can't count on one.
Rows produitsServeur(Executor& db, const QString& idm, const QString& idSuc) {
  return db.rawQuery(
      QStringLiteral(
          "SELECT id, produit, barcode, pa, pv, qte, nature, id_categorie, devise, qte_par_gros, "
          "prix_gros, remise, tva FROM produits WHERE status = '0' AND nature <> 'Consommable' AND "
          "idm = ? AND id_suc = ?"),
      {idm, idSuc});
}

// Counts the distinct currencies among the lines still to print; NULL currencies aren't counted
// and no line gives 0. The result tells whether totalNonImprime adds amounts of one currency.
int nombreDevises(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT COUNT(DISTINCT devise) AS n FROM ventes WHERE status = 3 AND idm = ? AND "
                     "id_suc = ? AND tableid = ? AND print_rired = 'no'"),
      {idm, idSuc, table});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
}

// With several currencies on the table, which one is returned isn't fixed, so the answer only
// means something when nombreDevises gives 1. No unprinted line gives an empty text.
QString deviseNonImprimee(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT devise FROM ventes WHERE status = 3 AND idm = ? AND id_suc = ? AND tableid = ? "
                     "AND print_rired = 'no' LIMIT 1"),
      {idm, idSuc, table});
  return r.isEmpty() ? QString() : r.first().value(QStringLiteral("devise")).toString();
}

// Sums the price with the tax amount, without regard to currency. When no line matches, SQL
// returns NULL, which nombre reads as 0. A line whose tot_pv or tva is NULL adds nothing at all,
// since their sum is then NULL.
double totalNonImprime(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT SUM(tot_pv + tva) AS t FROM ventes WHERE status = 3 AND idm = ? AND id_suc = ? "
                     "AND tableid = ? AND print_rired = 'no'"),
      {idm, idSuc, table});
  return r.isEmpty() ? 0 : commandesRestaurant::nombre(r.first().value(QStringLiteral("t")));
}

// Covers printed and unprinted lines alike, unlike the totals above. The discount is returned
// beside the amount and isn't subtracted from it.
StatsTable statsProduit(Executor& db, const QString& table, qint64 idProduit) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT SUM(qte) AS c, SUM(remise) AS r, SUM(tot_pv + tva) AS m FROM ventes WHERE "
                     "id_produit = ? AND tableid = ? AND status = 3"),
      {idProduit, table});
  if (r.isEmpty()) return {};
  return StatsTable{lecteurNombre::champ(r.first(), "c"), lecteurNombre::champ(r.first(), "r"),
                    lecteurNombre::champ(r.first(), "m")};
}

// Gives the figures of statsProduit for a whole table in one query instead of one per product. A
// product without an open line has no entry, so a lookup must allow for a missing key.
QHash<qint64, StatsTable> statsTable(Executor& db, const QString& table) {
  QHash<qint64, StatsTable> parProduit;
  const Rows lignes = db.rawQuery(
      QStringLiteral("SELECT id_produit, SUM(qte) AS c, SUM(remise) AS r, SUM(tot_pv + tva) AS m FROM ventes "
                     "WHERE tableid = ? AND status = 3 GROUP BY id_produit"),
      {table});
  for (const Row& l : lignes)
    parProduit.insert(
        l.value(QStringLiteral("id_produit")).toLongLong(),
        StatsTable{lecteurNombre::champ(l, "c"), lecteurNombre::champ(l, "r"), lecteurNombre::champ(l, "m")});
  return parProduit;
}

namespace {
// The line a client's tap adds to: the product's first unprinted line on the table.
Rows ligneATaper(Executor& t, qint64 idProduit, const QString& table) {
  return t.rawQuery(
      QStringLiteral("SELECT id, qte, iu FROM ventes WHERE id_produit = ? AND status = 3 AND tableid = ? AND "
                     "print_rired = 'no' ORDER BY id LIMIT 1"),
      {idProduit, table});
}
// The stored quantity's whole part: a line edited to 2.5 counts 2 before the new unit.
double qteApresTape(const Row& ligne) {
  // A quantity that can't be read as a number counts as 0, so the line restarts at 1.
  bool ok = false;
  const double lu = ligne.value(QStringLiteral("qte")).toDouble(&ok);
  return double(ok ? qint64(lu) : 0) + 1;
}
}  // namespace

// Tells, without writing, which line tapClient will touch and the quantity it will leave. It must
// run before the tap: afterwards it would count one unit more. Both share ligneATaper and
// qteApresTape, which keeps the forecast equal to the write. An unprinted line at 2.5 gives its
// own iu and 3; with no such line the answer is the given iu and 1.
QPair<QString, double> ligneApresTape(Executor& db, qint64 idProduit, const QString& table,
                                      const QString& iu) {
  const Rows x = ligneATaper(db, idProduit, table);
  if (x.isEmpty()) return {iu, 1};
  return {x.first().value(QStringLiteral("iu")).toString(), qteApresTape(x.first())};
}

// Lists the printed lines too, because an edit can leave a product on both a printed line and one
// to print.
QList<QPair<QString, double>> lignesNotifiees(Executor& db, qint64 idProduit, const QString& table) {
  QList<QPair<QString, double>> l;
  for (const Row& x : lignesProduit(db, idProduit, table))
    l.append({x.value(QStringLiteral("iu")).toString(), lecteurNombre::champ(x, "qte")});
  return l;
}

// Same choice of line as tapServeur, but without a stock call and with nothing to return. The
// given iu is again used only for a new line.
void tapClient(Executor& t, const Row& produit, const ContexteTerminal& c, const QString& iu) {
  const double pa = lecteurNombre::champ(produit, "pa"), pv = lecteurNombre::champ(produit, "pv"),
               taux = lecteurNombre::champ(produit, "tva");
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  const Rows aImprimer = ligneATaper(t, id, c.table);
  if (aImprimer.isEmpty()) {
    Row l;
    identite(l, produit);
    commandesTerminal::contexte(l, c);
    l.insert(QStringLiteral("qte_par_gros"), produit.value(QStringLiteral("qte_par_gros")));
    l.insert(QStringLiteral("qte"), 1);
    l.insert(QStringLiteral("qte_vente"), 1.0);
    l.insert(QStringLiteral("unite_vente"), QStringLiteral("detail"));
    l.insert(QStringLiteral("pa"), pa);
    l.insert(QStringLiteral("pv"), pv);
    l.insert(QStringLiteral("pv_gros"), pv);
    l.insert(QStringLiteral("tot_pa"), pa);
    l.insert(QStringLiteral("tot_pv"), pv);
    l.insert(QStringLiteral("tva"), pv * taux / 100);
    l.insert(QStringLiteral("remise"), 0.0);
    l.insert(QStringLiteral("categorie_rired"),
             categorieClient(t, produit.value(QStringLiteral("id_categorie"))));
    l.insert(QStringLiteral("iu"), iu);
    if (c.vendreSansStock) l.insert(QStringLiteral("vendre_sans_stock"), QStringLiteral("oui"));
    commandesTerminal::inserer(t, l);
    return;
  }
  // qte and qte_vente receive the same number and the amounts are multiplied afresh from it, so
  // the fraction dropped by qteApresTape disappears from the totals too.
  const double n = qteApresTape(aImprimer.first());
  ecritureVente::changerLignesPanier(t,
                                     Row{{"qte", n},
                                         {"qte_vente", n},
                                         {"tot_pa", n * pa},
                                         {"tot_pv", n * pv},
                                         {"tva", n * (pv * taux / 100)},
                                         {"nature", produit.value(QStringLiteral("nature"))},
                                         {"date_operation", c.quand.toString(formatsDate::kJourStocke)}},
                                     QStringLiteral("id = ?"),
                                     {aImprimer.first().value(QStringLiteral("id"))});
}

// The caller supplies the product row, which isn't read again here. It must be the product named
// by s.idProduit: the lines are looked up by that id but written from the row.
void editionClient(Executor& t, const Row& produit, const SaisieTerminal& s, const ContexteTerminal& c,
                   const QString& iu) {
  const double pa = lecteurNombre::champ(produit, "pa"), taux = lecteurNombre::champ(produit, "tva"),
               parPaquet = lecteurNombre::champ(produit, "qte_par_gros");
  const bool enGros = s.gros && parPaquet > 0;
  const double mult = enGros ? parPaquet : 1;
  const bool stocke = estProduit(produit);
  const QVariant client = !stocke || c.vendreSansStock ? QVariant() : QVariant(QStringLiteral(" "));
  const auto ligneDe = [&](double q) {
    // At zero packets the unit cost and unit price are cleared as well, while pv_gros keeps the
    // typed price. A zero in retail keeps both.
    const bool zeroEnGros = enGros && q == 0;
    const double paLigne = zeroEnGros ? 0 : pa * mult;
    Row l;
    identite(l, produit);
    commandesTerminal::contexte(l, c);
    l.insert(QStringLiteral("qte_par_gros"), produit.value(QStringLiteral("qte_par_gros")));
    l.insert(QStringLiteral("qte"), q * mult);
    l.insert(QStringLiteral("qte_vente"), q);
    l.insert(QStringLiteral("unite_vente"), enGros ? QStringLiteral("gros") : QStringLiteral("detail"));
    l.insert(QStringLiteral("pa"), paLigne);
    l.insert(QStringLiteral("pv"), zeroEnGros ? 0.0 : s.prix);
    l.insert(QStringLiteral("pv_gros"), s.prix);
    l.insert(QStringLiteral("tot_pa"), paLigne * q);
    l.insert(QStringLiteral("tot_pv"), s.prix * q);
    l.insert(QStringLiteral("tva"), taux > 0 ? s.prix * taux / 100 * q : 0.0);
    // The discount is multiplied by the pieces here: 10 on 2 packets of 12 gives 240, where
    // editionServeur would store 20.
    l.insert(QStringLiteral("remise"), s.remise * q * mult);
    l.insert(QStringLiteral("client"), client);
    l.insert(QStringLiteral("tel_client"), client);
    // As a tap's line: without it the kitchen ticket never sees the line.
    l.insert(QStringLiteral("categorie_rired"),
             categorieClient(t, produit.value(QStringLiteral("id_categorie"))));
    l.insert(QStringLiteral("iu"), iu);
    if (c.vendreSansStock) l.insert(QStringLiteral("vendre_sans_stock"), QStringLiteral("oui"));
    return l;
  };
  appliquerReste(t, lignesProduit(t, s.idProduit, c.table), s.quantite, mult, ligneDe);
}

// Printed lines count too, so a table whose order has gone entirely to the kitchen still gives a
// number above 0.
int nombreLignesClient(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE status = '3' AND idm = ? AND id_suc = ? AND "
                     "tableid = ?"),
      {idm, idSuc, table});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
}

QList<QPair<QString, double>> totalClient(Executor& db, const QString& idm, const QString& idSuc,
                                          const QString& table, const QString& bureau) {
  return chiffresRestaurant::sommesTable(db, QStringLiteral("SUM(tot_pv + tva)"), idm, idSuc, table, bureau);
}

// Replaces each row by its previous copy when the id and all the values match, so the content of
// the list doesn't change. A new or altered row is left as it is. If an id appears twice in the
// previous list, only its last row is compared.
void partagerInchangees(Rows& lignes, const Rows& precedentes) {
  QHash<QString, qsizetype> rang;
  rang.reserve(precedentes.size());
  for (qsizetype i = 0; i < precedentes.size(); ++i)
    rang.insert(precedentes[i].value(QStringLiteral("id")).toString(), i);
  for (Row& l : lignes) {
    const auto it = rang.constFind(l.value(QStringLiteral("id")).toString());
    if (it != rang.cend() && precedentes[*it] == l) l = precedentes[*it];
  }
}

// Cuts the "produits" list of a JSON object into its elements without parsing them:
// {"produits":[{"id":1},{"id":2}]} gives the two inner objects as text. The views point into
// corps, which must stay alive and unchanged while they are used. An empty list succeeds with no
// element. After a false return, elements may still hold the pieces cut so far and must be
// ignored.
bool decouperProduits(const QByteArray& corps, QList<QByteArrayView>& elements) {
  elements.clear();
  const char* p = corps.constData();
  const qsizetype n = corps.size();
  int profondeur = 0;
  bool dansListe = false, vue = false, attendListe = false, ouvert = false, virgule = false;
  QByteArrayView cle;
  // Start of the element being read, or -1 between two elements. That is how a comma with nothing
  // before it is noticed.
  qsizetype debut = -1;
  const auto fermer = [&](qsizetype fin) {
    while (fin > debut &&
           (p[fin - 1] == ' ' || p[fin - 1] == '\n' || p[fin - 1] == '\r' || p[fin - 1] == '\t'))
      --fin;
    elements << QByteArrayView(p + debut, fin - debut);
    debut = -1;
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char c = p[i];
    // Taken before the character changes the depth: the bracket that closes the list is still seen
    // from inside it, and the one that opens it from outside.
    const bool element = dansListe && profondeur == 2;
    // virgule stays true from a comma until something other than a blank follows, which makes [1,]
    // refused at the closing bracket.
    if (element && c != ',' && c != ']' && c != ' ' && c != '\n' && c != '\r' && c != '\t') virgule = false;
    if (c == '"') {
      const qsizetype d = i;
      // Strings are skipped whole, so brackets and commas inside them don't count. The character
      // after a backslash is passed over too, otherwise \" would end the string early.
      for (++i; i < n && p[i] != '"'; ++i)
        if (p[i] == '\\') ++i;
      if (i >= n) return false;
      if (element && debut < 0) debut = d;
      // Any string directly in the root object is noted, value or key alike; only the colon that
      // follows makes it a key. Its escapes aren't decoded.
      if (profondeur == 1) cle = QByteArrayView(p + d + 1, i - d - 1);
      continue;
    }
    switch (c) {
      case '{':
      case '[':
        if (element && debut < 0) debut = i;
        if (profondeur == 0 && c != '{') return false;
        ouvert = true;
        ++profondeur;
        if (c == '[' && profondeur == 2 && attendListe) {
          if (vue) return false;  // a second list under the same name
          dansListe = vue = true;
        }
        // The key applies to the very next value only: if "produits" holds an object or a number,
        // a later list isn't taken for it.
        attendListe = false;
        break;
      case '}':
      case ']':
        if (element) {
          if (c != ']' || virgule) return false;
          if (debut >= 0) fermer(i);
          dansListe = false;
        }
        if (--profondeur < 0) return false;
        break;
      case ',':
        if (element) {
          if (debut < 0) return false;
          fermer(i);
          virgule = true;
        }
        if (profondeur == 1) attendListe = false;
        break;
      case ':':
        if (profondeur == 1) attendListe = cle == QByteArrayView("produits");
        break;
      case ' ':
      case '\n':
      case '\r':
      case '\t':
        break;
      default:
        if (element && debut < 0) debut = i;
        if (profondeur == 1) attendListe = false;
        break;
    }
    // The depth is also 0 before the first brace, hence the test on ouvert.
    if (ouvert && profondeur == 0) {
      // Only blanks may follow the answer's object.
      for (qsizetype j = i + 1; j < n; ++j)
        if (p[j] != ' ' && p[j] != '\n' && p[j] != '\r' && p[j] != '\t') return false;
      break;
    }
  }
  // A body cut short leaves the depth above 0 and is refused, as is an object without a "produits"
  // list.
  return ouvert && profondeur == 0 && vue && !dansListe;
}

// Fingerprint of a list of rows, for telling whether two lists are the same. The order of the rows
// counts. Values are hashed as text, so the number 1 and the text "1" give the same result.
QByteArray empreinte(const Rows& lignes) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  for (const Row& l : lignes) {
    for (auto it = l.cbegin(); it != l.cend(); ++it) {
      h.addData(it.key().toUtf8());
      // The separators keep neighbouring texts apart: without them "ab" then "c" would hash like
      // "a" then "bc". A different one closes each row, so moving a column to the next row changes
      // the result.
      h.addData(QByteArrayView("\x1f"));
      // A null is hashed as one zero byte, which keeps it distinct from an empty text.
      h.addData(it.value().isNull() ? QByteArray("\x00", 1) : it.value().toString().toUtf8());
      h.addData(QByteArrayView("\x1f"));
    }
    h.addData(QByteArrayView("\x1e"));
  }
  return h.result();
}

}  // namespace commandesTerminal
