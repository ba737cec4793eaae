/*
 * Keeps a till user's open basket in the local `ventes` table, and works out its totals and the
 * change to give back. A line belongs to the basket while its status is 3 and its facture, idm and
 * id_suc match the settings, so the basket lookups filter on those four values.
 * ReglagesCaisse::depuisPreferences takes the snapshot of settings that the other functions
 * receive as an argument. ajouterProduit and modifierLigne write a line and have StockService
 * recompute the product in one transaction. For the payment, totaux gives the amount due,
 * deviseRecue the currency received, recuEnDevise the sum in it, and rendu the difference.
 */
#include "caisse/caisse_panier.h"

#include <QDebug>
#include <QRegularExpression>
#include <cmath>

#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/ecart_paiement.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_session.h"
#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "stock/stock_service.h"
#include "vente/ecriture_vente.h"

namespace caissePanier {
namespace {

const QString kVentes = QStringLiteral("ventes");

// Finds the open line that already holds this product, so that a second scan adds to it and an
// edit replaces it instead of creating another line. Call it on the executor of the transaction
// that will write, so that the lookup and the write see the same basket. The query asks for no
// order: if several lines matched, which one comes back is not defined.
std::optional<Row> ligneDuProduit(Executor& t, const ReglagesCaisse& r, const QVariant& idProduit) {
  const Rows l = t.query(
      kVentes,
      {.where = QStringLiteral("id_produit = ? AND status = ? AND idm = ? AND id_suc = ? AND facture = ?"),
       .whereArgs = {idProduit, 3, r.idm, r.idSuc, r.idUser},
       .limit = 1});
  if (l.isEmpty()) return std::nullopt;
  return l.first();
}

// An id that reads as a whole number is bound as a number, other ids as text: " 42 " binds 42,
// "A7" binds the string. SQLite can treat the number 42 and the text "42" as different values, so
// the bound type may decide whether the row is found.
std::optional<Row> produitParId(Executor& t, const QString& id) {
  bool entier = false;
  const qint64 n = id.trimmed().toLongLong(&entier);
  const Rows p = t.query(
      QStringLiteral("produits"),
      {.where = QStringLiteral("id = ?"), .whereArgs = {entier ? QVariant(n) : QVariant(id)}, .limit = 1});
  if (p.isEmpty()) return std::nullopt;
  return p.first();
}

// The columns every new till line carries, from the product and the signed-in context.
Row nouvelleLigne(const ReglagesCaisse& r, const Row& produit, double q, double pv, double remise,
                  const QString& devise, const QDateTime& quand) {
  // pa and the tax rate come from the product row, while price and discount are arguments because
  // the line editor can set its own. The rate is a percentage: 3 units at 10 with a rate of 16
  // give tot_pv 30 and tva 3 * 10 * 16 / 100 = 4.8.
  const double pa = lecteurNombre::champ(produit, "pa");
  const double taxe = lecteurNombre::champ(produit, "tva");
  // While the line is open, `facture` holds the user's id, which is how the basket queries find
  // it. `remise` is stored as received and covers the whole line, so a caller with a discount per
  // unit must multiply it first.
  return {{"produit", enTexte::champ(produit, "produit")},
          {"id_produit", produit.value(QStringLiteral("id"))},
          {"qte", q},
          {"qte_vente", q},
          {"unite_vente", QStringLiteral("detail")},
          {"pa", pa},
          {"pv", pv},
          {"pv_gros", pv},
          {"tot_pa", pa * q},
          {"tot_pv", pv * q},
          {"remise", remise},
          {"tva", taxe > 0 ? q * pv * taxe / 100 : 0.0},
          {"mois", quand.toString(formatsDate::kMois)},
          {"annee", quand.toString(formatsDate::kAnnee)},
          {"date_operation", quand.date().toString(formatsDate::kJourStocke)},
          {"id_categorie", produit.value(QStringLiteral("id_categorie"))},
          {"facture", r.idUser},
          {"user", r.nomUtilisateur},
          {"id_user", r.email},
          {"idm", r.idm},
          {"id_suc", r.idSuc},
          {"status", 3},
          {"mode_paiement", QStringLiteral("Cash")},
          {"operation", QStringLiteral("Sortie")},
          {"iu", newIu(r.idUser)},
          {"barcode", produit.value(QStringLiteral("barcode"))},
          {"nature", produit.value(QStringLiteral("nature"))},
          {"devise", devise},
          {"qte_par_gros", produit.value(QStringLiteral("qte_par_gros"))},
          {"vendre_sans_stock",
           r.vendreSansStockPref == QLatin1String("oui") ? QStringLiteral("oui") : QStringLiteral("non")},
          {"vente_stock_insuffisant",
           r.venteStockInsuffisant == QLatin1String("oui") ? QStringLiteral("oui") : QStringLiteral("non")},
          {"etat", QStringLiteral("no")}};
}

// Either preference is enough to let a sale go beyond the known stock. ajouterProduit then skips
// its stock check only; modifierLigne also skips the opening balance and the recomputation.
bool stockAttendu(const ReglagesCaisse& r) {
  return r.vendreSansStockPref == QLatin1String("oui") || r.venteStockInsuffisant == QLatin1String("oui");
}

}  // namespace
}  // namespace caissePanier

// The result is a snapshot that does not follow later changes of the preferences, which is why the
// screen calls this again before it writes a line. The order inside matters: devise and taux must
// be set before tauxUSD is derived from them.
ReglagesCaisse ReglagesCaisse::depuisPreferences() {
  ReglagesCaisse r;
  r.internetOnly = preference::texte("internet_only", QStringLiteral("non"));
  r.fideliteClient = preference::estOui("fidelite_client");
  const PreferencesSession session = PreferencesSession::lire(QStringLiteral("Entreprise"));
  r.idm = session.idm;
  r.idSuc = session.idSuc;
  r.idUser = session.id;
  r.nomSuccursale = preference::texte("nomsuccursale");
  r.entreprise = preference::texte("entreprise");
  r.nomUtilisateur = session.nom;
  r.email = preference::texte("email");
  r.voirRapportVente = preference::texte("voir_rapport_vente");
  r.conditionnerSuppression = preference::texte("conditionner_suppression_commande");
  r.devise = session.devise;
  r.deviseTaux = r.devise;
  r.taux = tauxChange::caisse();
  r.convertirEnFc = preference::texte("convertir_enfc", QStringLiteral("0"));
  r.vendreSansStockPref = preference::texte("vendre_sans_stock");
  r.venteStockInsuffisant = preference::texte("vente_stock_insuffisant");
  // Permission to sell with too little stock gives "oui" here whatever the other preference says.
  // The raw preference stays apart in vendreSansStockPref, because that is the value the lines
  // record.
  r.vendreSansStock = r.venteStockInsuffisant == QLatin1String("oui")
                          ? QStringLiteral("oui")
                          : preference::texte("vendre_sans_stock", "0");
  // The rate means francs per dollar only when the working currency is USD. In other currencies
  // the 0 turns the dollar features off, since dollars() and totauxEnFc() both ask for a rate
  // above 0.
  r.tauxUSD = r.deviseTaux == QLatin1String("USD") ? r.taux : 0;
  return r;
}

namespace caissePanier {

// Infinity would pass the test above 0, so isfinite stops it before it reaches a line's totals.
// "2.5" gives 2.5, while "0", "-3" and "abc" give 1, so a caller can multiply the result without
// checking it.
double quantiteDemandee(const QString& texte) {
  const auto q = lecteurNombre::lire(texte);
  return q && std::isfinite(*q) && *q > 0 ? *q : 1;
}

// Cash comes first, so a combo box filled from this list starts on it; nouvelleLigne writes the
// same text on new lines.
QStringList modesPaiement() {
  return {QStringLiteral("Cash"),         QStringLiteral("Carte bancaire"), QStringLiteral("MPESA"),
          QStringLiteral("Orange Money"), QStringLiteral("Airtel Money"),   QStringLiteral("AfriMoney"),
          QStringLiteral("Autre")};
}

// The expression is static, so it is compiled once although the screen calls this at each change
// of the search text. "1234567" fails on its length, "12345678" passes, "1234567A" fails on its
// letter.
bool codeBarreComplet(const QString& texte) {
  static const QRegularExpression chiffres(QStringLiteral("^[0-9]+$"));
  return texte.size() >= 8 && chiffres.match(texte).hasMatch();
}

// An empty basket gives an empty list. The order of the rows is left to SQLite.
Rows chargerVentes(Executor& db, const ReglagesCaisse& r) {
  return db.query(kVentes, {.where = QStringLiteral("facture = ? AND status = ? AND idm = ? AND id_suc = ?"),
                            .whereArgs = {r.idUser, 3, r.idm, r.idSuc}});
}

// Counts lines, not units: one line of 5 pieces counts as 1. The conditions must stay the same as
// in chargerVentes, or the number in the title would not match the table.
int compterVentes(Executor& db, const ReglagesCaisse& r) {
  const Rows n = db.rawQuery(
      QStringLiteral(
          "SELECT COUNT(*) as count FROM ventes WHERE status = ? AND idm = ? AND id_suc = ? AND facture = ?"),
      {QStringLiteral("3"), r.idm, r.idSuc, r.idUser});
  return n.isEmpty() ? 0 : int(lecteurNombre::champ(n.first(), "count"));
}

TotauxCaisse totaux(const Rows& ventes, const ReglagesCaisse& r) {
  const bool convertible = r.devise == QLatin1String("USD") || r.devise == QLatin1String("FC");
  const double taux = r.taux;
  TotauxCaisse t;
  for (const Row& l : ventes) {
    const QString d = enTexte::champ(l, "devise");
    // Only the pair USD and FC converts. A line with an empty or third currency is added at face
    // value, and so is every line when the working currency is neither of the two.
    const bool autre =
        convertible && d != r.devise && (d == QLatin1String("USD") || d == QLatin1String("FC"));
    const auto dans = [&](double x) { return autre ? convertirVersDeviseTotal(d, r.devise, x, taux) : x; };
    t.totalHT += dans(lecteurNombre::champ(l, "tot_pv"));
    t.totalTVA += dans(lecteurNombre::champ(l, "tva"));
    t.totalRemise += dans(lecteurNombre::champ(l, "remise"));
  }
  // At this point the sums are in dollars, because totauxEnFc() needs a tauxUSD above 0, which
  // depuisPreferences sets only for a USD firm. At a rate of 2000, HT 10, tax 1.6 and discount 0.6
  // become 20000, 3200 and 1200, and the total below is 22000.
  if (r.totauxEnFc()) {
    t.totalHT *= r.tauxUSD;
    t.totalTVA *= r.tauxUSD;
    t.totalRemise *= r.tauxUSD;
  }
  t.totalTTC = t.totalHT + t.totalTVA - t.totalRemise;
  return t;
}

double recuEnDeviseTotaux(double montant, double montantFc, bool payerEnUSD, const ReglagesCaisse& r) {
  // Without the dollar box the francs field is ignored. The dollars() test also protects the
  // division below from a rate of 0. With 5 dollars and 4000 francs at 2000, the result is 14000
  // for totals in francs and 7 for totals in dollars.
  if (!payerEnUSD || !r.dollars()) return montant;
  // Dollars and francs together: the dollars become francs when the totals are in francs, the
  // francs dollars otherwise.
  return r.totauxEnFc() ? montant * r.tauxUSD + montantFc : montant + montantFc / r.tauxUSD;
}

QString deviseRecue(double montant, double montantFc, bool payerEnUSD, const ReglagesCaisse& r) {
  if (!payerEnUSD || !r.dollars()) return r.deviseTotaux();
  // Amounts are compared in centimes, so a residue too small to be money does not count as a
  // filled field.
  const bool dollars = ::montants::centimes(montant) != 0;
  // Both, or neither: the money is counted in the totals' currency.
  if (dollars == (::montants::centimes(montantFc) != 0)) return r.deviseTotaux();
  // Exactly one of the two fields holds money here: 20 and 0 give USD, 0 and 4000 give FC.
  return dollars ? QStringLiteral("USD") : QStringLiteral("FC");
}

// `devise` is expected to come from deviseRecue with the same amounts. When it differs from the
// totals' currency, only one field holds money, and that field is returned unconverted: 4000
// francs handed over for a dollar basket stay 4000.
double recuEnDevise(const QString& devise, double montant, double montantFc, bool payerEnUSD,
                    const ReglagesCaisse& r) {
  if (devise == r.deviseTotaux()) return recuEnDeviseTotaux(montant, montantFc, payerEnUSD, r);
  return devise == QLatin1String("FC") ? montantFc : montant;
}

RenduCaisse rendu(double totalAPayer, const QString& montant, const QString& montantFc, const QString& remise,
                  bool payerEnUSD, const ReglagesCaisse& r) {
  RenduCaisse c;
  c.montantRecu = lecteurNombre::lire(montant).value_or(0);
  c.remise = lecteurNombre::lire(remise).value_or(0);
  c.totalApresRemise = totalAPayer - c.remise;
  // Read only when the francs field is on offer, so text left in it after the box is unticked does
  // not change the result. It must be set before deviseRecue is called, which decides from both
  // amounts.
  if (payerEnUSD && r.dollars()) c.montantRecuFC = lecteurNombre::lire(montantFc).value_or(0);
  c.devise = deviseRecue(c.montantRecu, c.montantRecuFC, payerEnUSD, r);
  // The sum received goes in with its own currency and the amount due with the totals' currency;
  // the rate links the two.
  const ecartPaiement::Ecart e =
      ecartPaiement::calculer(recuEnDevise(c.devise, c.montantRecu, c.montantRecuFC, payerEnUSD, r), c.devise,
                              c.totalApresRemise, r.deviseTotaux(), r.tauxUSD);
  c.difference = e.montant();
  // The difference is counted in c.devise, so the dollar figure is converted from that currency.
  // In the other cases renduUSD keeps its 0.
  if (payerEnUSD && r.dollars())
    c.renduUSD = conversionDevise::usdFc(c.difference, c.devise, QStringLiteral("USD"), r.tauxUSD);
  return c;
}

// Status 0 and the firm and branch are part of the match: a barcode known only to another branch
// is not found.
std::optional<Row> chercherProduit(Executor& db, const QString& code, const QString& idm,
                                   const QString& idSuc) {
  const Rows p = db.query(QStringLiteral("produits"),
                          {.where = QStringLiteral("barcode = ? AND idm = ? AND id_suc = ? AND status=?"),
                           .whereArgs = {code, idm, idSuc, 0},
                           .limit = 1});
  if (p.isEmpty()) return std::nullopt;
  return p.first();
}

Rows chercherClients(Executor& db, const QString& texte, const QString& idm, qint64 apresId, int limite) {
  // The same pattern serves name and telephone. An empty text gives "%%", which matches any value
  // that is not null, so the first page then lists the firm's customers from the lowest id.
  const QString motif = QLatin1Char('%') + texte + QLatin1Char('%');
  return db.rawQuery(
      // In the order they were written, whatever plan SQLite picks: the list keeps its rows in place
      // from one keystroke to the next, and a page starts where the one before ended.
      QStringLiteral("SELECT * FROM clients WHERE (client LIKE ? OR tel LIKE ?) AND idm = ? AND status = ? "
                     "AND id > ? ORDER BY id LIMIT ?"),
      {motif, motif, idm, QStringLiteral("0"), apresId, limite});
}

// A failed read is logged and not passed on, so the editor still opens, with the fallback as its
// stock. A product that no longer exists gives the fallback too.
double stockProduit(Executor& db, const QString& idProduit, double repli) {
  try {
    if (const auto p = produitParId(db, idProduit)) return lecteurNombre::champ(*p, "qte");
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[CAISSE] stock illisible: ") + texteErreur(e);
  }
  return repli;
}

EcritureCaisse ajouterProduit(DatabaseService& db, const ReglagesCaisse& r, const Row& produit, double q,
                              const QDateTime& quand) {
  const bool stocke = enTexte::champ(produit, "nature") == QLatin1String("Produit");
  if (stocke && !stockAttendu(r)) {
    // The caller's row may be old, so the quantity is read again; the row's own figure serves only
    // if the product is no longer in the table. With 3 in stock, a request for 3 passes and one
    // for 4 is refused.
    double stock = lecteurNombre::champ(produit, "qte");
    const Rows p = db.query(
        QStringLiteral("produits"),
        {.where = QStringLiteral("id = ?"), .whereArgs = {produit.value(QStringLiteral("id"))}, .limit = 1});
    if (!p.isEmpty()) stock = lecteurNombre::champ(p.first(), "qte");
    if (stock < q) {
      qInfo().noquote() << QStringLiteral("[CAISSE] stock insuffisant stock=") + enTexte::decimal(stock) +
                               QStringLiteral(" qte=") + enTexte::decimal(q);
      return {false, QStringLiteral("Stock insuffisant pour cette vente.")};
    }
  }
  const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  // The stock is followed only for goods of nature "Produit" that have a barcode, and not under
  // vendre_sans_stock. Permission for insufficient stock alone skips the check above but keeps the
  // movement.
  const bool mouvement = stocke && r.vendreSansStockPref != QLatin1String("oui") && !barcode.isEmpty();
  const double pv = lecteurNombre::champ(produit, "pv");
  const double pa = lecteurNombre::champ(produit, "pa");
  const double taxe = lecteurNombre::champ(produit, "tva");
  const QString deviseProduit = enTexte::champ(produit, "devise");
  db.transaction([&](Executor& t) {
    // The opening balance must be in place before the basket changes, and the recomputation at the
    // end must come after the line is written, so that it takes the line into account.
    if (mouvement) StockService::ensureReportInitial(t, barcode, r.idSuc, r.idm);
    if (const auto ligne = ligneDuProduit(t, r, produit.value(QStringLiteral("id")))) {
      // The totals are worked out again from the whole new quantity. A line of 2 that receives 3
      // more at a price of 10 and a rate of 16 ends with qte 5, tot_pv 50 and tva 8.
      const double n = lecteurNombre::champ(*ligne, "qte") + q;
      ecritureVente::changerLignesPanier(t,
                                         {{"qte", n},
                                          {"qte_vente", n},
                                          {"tot_pa", n * pa},
                                          {"tot_pv", n * pv},
                                          {"tva", n * pv * taxe / 100},
                                          {"nature", produit.value(QStringLiteral("nature"))},
                                          {"date_operation", quand.date().toString(formatsDate::kJourStocke)},
                                          {"etat", QStringLiteral("no")}},
                                         QStringLiteral("id = ?"), {ligne->value(QStringLiteral("id"))});
    } else {
      // A scanned line starts without discount. A product with no currency of its own takes the
      // working currency.
      ecritureVente::ajouterLignePanier(
          t, DatabaseService::filtrerColonnes(
                 t, kVentes,
                 nouvelleLigne(r, produit, q, pv, 0, deviseProduit.isEmpty() ? r.devise : deviseProduit,
                               quand)));
    }
    if (mouvement) StockService::recomputeProduit(t, barcode, r.idSuc, r.idm);
  });
  return {true, {}};
}

int supprimerQuantitesNulles(Executor& db, const ReglagesCaisse& r) {
  // Without a firm id no line can be told to be the user's own, so nothing is removed. In the
  // condition below NULL has its own test, because in SQL NULL <= 0 is not true.
  if (r.idm.isEmpty()) return 0;
  return ecritureVente::retirerLignesPanier(
      db,
      QStringLiteral("status = 3 AND facture = ? AND idm = ? AND id_suc = ? AND (qte IS NULL OR qte <= 0)"),
      {r.idUser, r.idm, r.idSuc});
}

EcritureCaisse modifierLigne(DatabaseService& db, const ReglagesCaisse& r, const EditionCaisse& e,
                             const QDateTime& quand) {
  return db.transaction([&](Executor& t) -> EcritureCaisse {
    const auto produit = produitParId(t, e.idProduit);
    if (!produit) return {false, QStringLiteral("Produit non trouvé.")};
    const double q = e.quantite;
    const double pa = lecteurNombre::champ(*produit, "pa");
    const double taxe = lecteurNombre::champ(*produit, "tva");
    // The editor shows the discount per unit; the line keeps it for its whole quantity.
    const double remise = e.remise * q;
    // Decides the stock limit, the opening balance and the recomputation together, so that these
    // three steps run or are skipped as one.
    const bool controle = enTexte::champ(*produit, "nature") == QLatin1String("Produit") && !stockAttendu(r);
    const QString barcode = StockService::bcStr(produit->value(QStringLiteral("barcode")));
    // The stock engine is called with the branch and firm of the product row here, not with those
    // of the settings.
    const QString idSucProduit = enTexte::champ(*produit, "id_suc");
    const QString idmProduit = enTexte::champ(*produit, "idm");
    if (controle) {
      // What the line held before is added back to the stock: with 4 in stock and 2 on the line,
      // up to 6 is accepted. kEpsilon leaves room for rounding in decimal quantities.
      const double plafond = lecteurNombre::champ(*produit, "qte") + e.quantitePrecedente;
      if (q > plafond + StockService::kEpsilon)
        return {false,
                QStringLiteral("Stock insuffisant pour cette vente. ") + montants::formatQuantiteFr(plafond)};
      StockService::ensureReportInitial(t, barcode, idSucProduit, idmProduit);
    }
    // Where a scan adds to the line, an edit replaces its quantity, price and discount with the
    // editor's values.
    if (const auto ligne = ligneDuProduit(t, r, produit->value(QStringLiteral("id")))) {
      ecritureVente::changerLignesPanier(t,
                                         {{"qte", q},
                                          {"pa", pa},
                                          {"pv", e.prix},
                                          {"tot_pa", pa * q},
                                          {"tot_pv", e.prix * q},
                                          {"nature", produit->value(QStringLiteral("nature"))},
                                          {"tva", taxe > 0 ? q * e.prix * taxe / 100 : 0.0},
                                          {"remise", remise},
                                          {"date_operation", quand.date().toString(formatsDate::kJourStocke)},
                                          {"unite_vente", QStringLiteral("detail")},
                                          {"qte_vente", q},
                                          {"pv_gros", e.prix},
                                          {"etat", QStringLiteral("no")}},
                                         QStringLiteral("id = ?"), {ligne->value(QStringLiteral("id"))});
    } else {
      // No open line holds the product any more, for instance because the basket was emptied while
      // the editor was open. The edit then creates the line instead of being lost.
      Row l = nouvelleLigne(r, *produit, q, e.prix, remise, enTexte::champ(*produit, "devise"), quand);
      l.insert(QStringLiteral("client"), QString());
      l.insert(QStringLiteral("tel_client"), QString());
      ecritureVente::ajouterLignePanier(t, DatabaseService::filtrerColonnes(t, kVentes, l));
    }
    if (controle) StockService::recomputeProduit(t, barcode, idSucProduit, idmProduit);
    // An edit to 0 is first written on the line, then the line leaves the basket here, within the
    // same transaction.
    supprimerQuantitesNulles(t, r);
    return {true, {}};
  });
}

}  // namespace caissePanier
