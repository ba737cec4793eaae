/*
 * Reads and writes purchase orders in the bons_commandes table, from open basket to history. While
 * a basket is open, the num column holds the user's id and fournisseur is null. Validation gives
 * its lines an order number and a supplier, which takes them out of the basket. The printed
 * document and the history then find them by that number. Queries are built from shared SQL
 * fragments with positional parameters, so the order of the bound values must follow the order of
 * the fragments in the text.
 */
#include "proforma/bon_commandes.h"
#include "core/lecteur_nombre.h"

#include <QDebug>
#include <cmath>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/transmission_recu.h"

namespace bonCommandes {
namespace {

// Built on the first call, like the fragments below, so no other static object has to be ready
// before it.
const QString& table() {
  static const QString t = QString::fromLatin1(bonsCommandes::kTable);
  return t;
}

// The open basket: this user's lines without supplier in the firm and branch.
const QString& conditionOuverte() {
  // Takes three values in this order: user id, firm, branch. The columns carry no alias, so the
  // same text serves in SELECT, UPDATE and DELETE.
  static const QString c =
      QStringLiteral("num = ? AND status = '0' AND idm = ? AND id_suc = ? AND fournisseur IS NULL");
  return c;
}

// A line's currency: its product's, or else the firm's (a parameter).
const QString& deviseLigne() {
  // Needs the order table under the alias b and binds one value, the firm's currency. A product
  // currency of ' usd ' gives 'USD'; a blank one becomes '' and then NULL, and so falls back to
  // the firm's, as does a product that no longer exists.
  static const QString d = QStringLiteral(
      "COALESCE(NULLIF(UPPER(TRIM((SELECT p.devise FROM produits p WHERE p.id = b.id_produit))), ''), ?)");
  return d;
}

// The open lines, each with its currency (the first parameter is the firm's).
const QString& requeteLignes() {
  // Takes four values: the firm's currency, because it appears in the SELECT list, then the three
  // of conditionOuverte.
  static const QString q = QStringLiteral("SELECT b.*, ") + deviseLigne() +
                           QStringLiteral(" AS devise FROM bons_commandes b WHERE ") + conditionOuverte();
  return q;
}
}  // namespace
}  // namespace bonCommandes

// The values are matched to the members by position, so this order must change together with the
// declaration of ReglagesBon.
ReglagesBon ReglagesBon::depuisPreferences() {
  return {preference::texte("idm"), preference::texte("idsuc"), preference::texte("id"),
          preference::texte("nom"), preference::texte("email"), devisesEntreprise::deFirme()};
}

namespace bonsCommandes {

// Reads through nombreNatif, while totalLigne uses valeur. What it cannot read is written as 0.
QString montantAffiche(const QVariant& v, const QString& devise) {
  return montants::formatMontant(lecteurNombre::nombreNatif(v).value_or(0), devise);
}

QString commeStocke(const QVariant& v, const QString& siVide) {
  if (!v.isValid() || v.isNull()) return siVide;
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      QString t = QString::number(v.toDouble(), 'g', 15);
      // The suffix is added only to a finite number with neither a point nor an exponent: 1e20 is
      // written "1e+20" and must stay so, as must an infinity.
      if (std::isfinite(v.toDouble()) && !t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')))
        t += QStringLiteral(".0");
      return t;
    }
    default:
      return v.toString();
  }
}

// Wraps the open lines in a query grouped by currency. Two lines in USD and one in FC give
// nbLignes = 3 and two sums; an empty basket gives 0 and no sums.
FiguresBon _getProductCount(Executor& db, const ReglagesBon& r) {
  const Rows parDevise =
      db.rawQuery(QStringLiteral("SELECT devise, COUNT(*) AS n, SUM(pa * qte) AS total FROM (") +
                      bonCommandes::requeteLignes() + QStringLiteral(") GROUP BY devise ORDER BY devise"),
                  {r.devise, r.idUser, r.idm, r.idSuc});
  FiguresBon f;
  for (const Row& l : parDevise) {
    f.nbLignes += l.value(QStringLiteral("n")).toInt();
    f.parDevise.append({l.value(QStringLiteral("devise")).toString(),
                        lecteurNombre::valeur(l.value(QStringLiteral("total"))).value_or(0)});
  }
  return f;
}

std::vector<ProduitBon> fetchProduits(Executor& db, const QString& idm, const QString& idSuc) {
  const LignesBrutes b =
      db.rawQueryListes(QStringLiteral("SELECT id, produit, barcode, pa, pv, qte, devise FROM produits "
                                       "WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY id"),
                        {idm, idSuc});
  std::vector<ProduitBon> liste;
  liste.reserve(size_t(b.lignes.size()));
  for (const QVariantList& l : b.lignes) {
    ProduitBon p;
    bool ok = false;
    p.p.id = l.value(0).toString().toLongLong(&ok);
    // toLongLong returns 0 when it fails, so -1 marks an unreadable id apart from a stored 0.
    if (!ok) p.p.id = -1;
    p.p.produit = l.value(1).toString();
    p.p.barcode = l.value(2).toString();
    // Prices and quantity are kept twice: as stored here, and as numbers below, where an
    // unreadable value becomes 0.
    p.paStocke = l.value(3);
    p.pvStocke = l.value(4);
    p.qteStocke = l.value(5);
    p.p.devise = l.value(6).toString();
    p.p.pa = lecteurNombre::valeur(p.paStocke).value_or(0);
    p.p.pv = lecteurNombre::valeur(p.pvStocke).value_or(0);
    p.p.qte = lecteurNombre::valeur(p.qteStocke).value_or(0);
    // The control character keeps the two parts apart: without it, "ab" with barcode "c" and "a"
    // with barcode "bc" would give the same key.
    p.p.cle = p.p.produit.toLower() + QChar(0x1F) + p.p.barcode.toLower();
    liste.push_back(std::move(p));
  }
  return liste;
}

// Adds a line to the open basket. It writes the user's id in num, status '0' and no supplier,
// which is exactly what conditionOuverte looks for. Quantity and prices come from the entry s; the
// product supplies only its name, id and barcode.
qint64 ajouterLigne(const ReglagesBon& r, const ProduitBon& produit, const SaisieBon& s,
                    const QDateTime& moment) {
  // The clock to the second is shared by lines added together on every device: the random tail
  // keeps the branch import from merging them.
  return DatabaseService::instance().insert(
      bonCommandes::table(),
      {{QStringLiteral("produit"), produit.p.produit},
       {QStringLiteral("id_produit"), QString::number(produit.p.id)},
       {QStringLiteral("operation"), QStringLiteral("Entree")},
       {QStringLiteral("qte"), s.qte},
       {QStringLiteral("user"), r.nom},
       {QStringLiteral("date_operation"), moment.toString(formatsDate::kJourStocke)},
       {QStringLiteral("destination"), r.idSuc},
       {QStringLiteral("barcode"), produit.p.barcode},
       {QStringLiteral("pa"), s.pa},
       {QStringLiteral("pv"), s.pv},
       {QStringLiteral("status"), QStringLiteral("0")},
       {QStringLiteral("id_user"), r.email},
       {QStringLiteral("idm"), r.idm},
       {QStringLiteral("id_suc"), r.idSuc},
       {QStringLiteral("iu"), moment.toString(formatsDate::kHorodatage) + queueIu()},
       {QStringLiteral("num"), r.idUser}},
      Conflit::Replace);
}

// Touches the open basket only; zero-quantity lines of orders already validated are kept.
int supprimerVentesQuantiteZero(const ReglagesBon& r) {
  return DatabaseService::instance().supprimerLignes(
      bonCommandes::table(), QStringLiteral("qte = 0 AND ") + bonCommandes::conditionOuverte(),
      {r.idUser, r.idm, r.idSuc});
}

Rows lignesOuvertes(Executor& db, const ReglagesBon& r) {
  return db.rawQuery(bonCommandes::requeteLignes() + QStringLiteral(" ORDER BY b.id"),
                     {r.devise, r.idUser, r.idm, r.idSuc});
}

// A missing price or quantity counts as 0 and so makes the total 0; a price of 2.5 and a quantity
// of 4 give 10.
double totalLigne(const Row& l) {
  return lecteurNombre::valeur(l.value(QStringLiteral("pa"))).value_or(0) *
         lecteurNombre::valeur(l.value(QStringLiteral("qte"))).value_or(0);
}

// Adds the amounts whatever their currency: a line of 10 and one of 5000 give 5010 even if one is
// in USD and the other in FC. For one sum per currency, see _getProductCount.
double _calculateTotalGeneral(const Rows& lignes) {
  double t = 0;
  for (const Row& l : lignes) t += totalLigne(l);
  return t;
}

// The text may stand anywhere in the name. An empty text becomes "%%" and lists every named
// supplier of the branch.
Rows rechercherClients(Executor& db, const ReglagesBon& r, const QString& texte) {
  return db.rawQuery(QStringLiteral("SELECT * FROM fournisseurs WHERE nom LIKE ? AND idm = ? AND id_suc = ? "
                                    "ORDER BY id"),
                     {QLatin1Char('%') + texte + QLatin1Char('%'), r.idm, r.idSuc});
}

// Starts from the given time and moves on one second until no line of the branch has that number.
// If the times ending in 30 and 31 seconds are taken, the one ending in 32 is returned.
QString numeroLibre(Executor& db, const ReglagesBon& r, QDateTime moment) {
  for (;;) {
    const QString n = moment.toString(formatsDate::kHorodatage);
    if (db.rawQuery(QStringLiteral("SELECT 1 FROM bons_commandes WHERE idm = ? AND id_suc = ? AND num = ? "
                                   "LIMIT 1"),
                    {r.idm, r.idSuc, n})
            .isEmpty())
      return n;
    moment = moment.addSecs(1);
  }
}

ResultatValidationBon traiterEnregistrement(const ReglagesBon& r, const QString& nom, const QString& tel,
                                            const QString& email, const QDateTime& moment) {
  auto& db = DatabaseService::instance();
  ResultatValidationBon res;
  // The free number, the supplier and the lines go through one transaction, so the number found is
  // put to use before the transaction ends.
  db.transaction([&](Executor& tx) {
    res.numero = numeroLibre(tx, r, moment);
    // The column name is joined into the SQL, as a placeholder can stand only for a value; it must
    // therefore come from the fixed names used below.
    const auto compte = [&](const char* colonne, const QString& valeur) {
      const Rows n = tx.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM fournisseurs WHERE ") +
                                     QLatin1String(colonne) + QStringLiteral(" = ?"),
                                 {valeur});
      return n.isEmpty() ? 0 : n.first().value(QStringLiteral("n")).toInt();
    };
    // The telephone is tested first, so its message wins when both match. A match only prevents a
    // second supplier record; the order is saved under the entered name either way.
    if (compte("tel", tel) > 0) {
      res.message = kMessageTel;
    } else if (compte("nom", nom) > 0) {
      res.message = kMessageNom;
    } else {
      tx.insert(QStringLiteral("fournisseurs"),
                {{QStringLiteral("nom"), nom},
                 {QStringLiteral("tel"), tel},
                 {QStringLiteral("email"), email},
                 {QStringLiteral("adresse"), QString(QLatin1String(""))},
                 {QStringLiteral("idm"), r.idm},
                 {QStringLiteral("iu"), res.numero + queueIu()},
                 {QStringLiteral("id_suc"), r.idSuc}},
                Conflit::Replace);
    }
    // Setting num and fournisseur takes the lines out of the open basket. The first two values
    // fill the SET part, the last three the condition. An empty basket updates nothing and raises
    // no error here.
    tx.rawUpdate(QStringLiteral("UPDATE bons_commandes SET fournisseur = ?, num = ?, etat = 'no' WHERE ") +
                     bonCommandes::conditionOuverte(),
                 {nom, res.numero, r.idUser, r.idm, r.idSuc});
  });
  // The number and supplier are noted outside the transaction, after it, so an exception thrown by
  // it leaves the earlier ones in place.
  TransmissionRecu h;
  h.facture = res.numero;
  h.ecrire();
  PreferencesStore::instance().setString(QStringLiteral("fournisseur"), nom);
  return res;
}

// Finds the lines by order number and turns them into texts for the document. The firm's currency
// is bound first because its placeholder is in the SELECT list.
QList<LigneDocumentBon> lignesDocument(Executor& db, const QString& num, const QString& idm,
                                       const QString& idSuc) {
  QList<LigneDocumentBon> lignes;
  const LignesBrutes b = db.rawQueryListes(
      QStringLiteral("SELECT b.produit, b.qte, b.pa, b.qte * b.pa AS total, ") + bonCommandes::deviseLigne() +
          QStringLiteral(" FROM bons_commandes b WHERE b.idm = ? AND b.id_suc = ? AND b.num = ? "
                         "ORDER BY b.id"),
      {devisesEntreprise::deFirme(), idm, idSuc, num});
  for (const QVariantList& l : b.lignes) {
    LigneDocumentBon d;
    const QVariant produit = l.value(0), qte = l.value(1), pa = l.value(2), total = l.value(3);
    d.produit = produit.isNull() ? QStringLiteral("Inconnu") : produit.toString();
    // A null quantity is written "0", a number without needless decimals (3.0 gives "3"), and any
    // other text as stored.
    d.qte = qte.isNull() ? QStringLiteral("0")
                         : (lecteurNombre::nombreNatif(qte) ? QString::number(qte.toDouble(), 'g', 15)
                                                            : qte.toString());
    d.pu = montantAffiche(pa);
    d.total = montantAffiche(total);
    const std::optional<double> montant = lecteurNombre::nombreNatif(total);
    // An unreadable or infinite total counts as 0, so that one bad line cannot spoil a sum made
    // from these amounts.
    d.montant = montant && std::isfinite(*montant) ? *montant : 0;
    d.devise = l.value(4).toString();
    lignes << d;
  }
  return lignes;
}

// Lists the orders that have a supplier, oldest first by their smallest line id. Totals are
// grouped by number and by the second column, the currency expression, and joined with IS, which
// also matches two null numbers. The firm's currency is the third value because the first subquery
// already takes two.
QList<EntreeHistoriqueBon> _loadBons(Executor& db, const QString& idm, const QString& idSuc) {
  // The totals come from one grouped pass rather than one query per entry, one sum per currency.
  const LignesBrutes b = db.rawQueryListes(
      QStringLiteral("SELECT e.fournisseur, e.num, e.date_operation, t.devise, t.total FROM "
                     "(SELECT fournisseur, num, date_operation, MIN(id) AS premier FROM bons_commandes "
                     " WHERE idm = ? AND id_suc = ? AND fournisseur IS NOT NULL "
                     " GROUP BY fournisseur, num, date_operation) e "
                     "LEFT JOIN (SELECT num, ") +
          bonCommandes::deviseLigne() +
          QStringLiteral(" AS devise, SUM(pa * qte) AS total FROM bons_commandes b "
                         " WHERE idm = ? AND id_suc = ? GROUP BY num, 2) t ON t.num IS e.num "
                         "ORDER BY e.premier, t.devise"),
      {idm, idSuc, devisesEntreprise::deFirme(), idm, idSuc});
  QList<EntreeHistoriqueBon> entrees;
  entrees.reserve(b.lignes.size());
  for (const QVariantList& l : b.lignes) {
    const QString num = l.value(1).toString(), fournisseur = l.value(0).toString(),
                  date = l.value(2).toString();
    // An order with totals in USD and FC arrives as two neighbouring rows. The first creates the
    // entry and the second only adds its total; the sort on premier is what keeps them together.
    if (entrees.isEmpty() || entrees.last().num != num || entrees.last().fournisseur != fournisseur ||
        entrees.last().date_operation != date)
      entrees << EntreeHistoriqueBon{num, fournisseur, date, {}};
    // The LEFT JOIN leaves the currency null when there is no matching total; the entry is then
    // kept with an empty list.
    if (!l.value(3).isNull())
      entrees.last().totaux.append({l.value(3).toString(), lecteurNombre::valeur(l.value(4)).value_or(0)});
  }
  return entrees;
}

// Keeps the order of the entries and ignores case. The text may be found in the number, the
// supplier or the date, and an empty one returns everything.
QList<EntreeHistoriqueBon> filtrer(const QList<EntreeHistoriqueBon>& entrees, const QString& texte) {
  const QString t = texte.toLower();
  if (t.isEmpty()) return entrees;
  QList<EntreeHistoriqueBon> r;
  for (const EntreeHistoriqueBon& e : entrees)
    if (e.num.toLower().contains(t) || e.fournisseur.toLower().contains(t) ||
        e.date_operation.toLower().contains(t))
      r << e;
  return r;
}

// Removes every line bearing the number in this firm and branch; the supplier's own record is left
// in the register.
int _deleteBon(Executor& db, const QString& num, const QString& idm, const QString& idSuc) {
  return db.supprimerLignes(bonCommandes::table(), QStringLiteral("num = ? AND idm = ? AND id_suc = ?"),
                            {num, idm, idSuc});
}

}  // namespace bonsCommandes
