/*
 * Adds, edits and removes the lines of a restaurant table's open order, which are rows of ventes
 * with status 3 and the table's tableid. ajouter and modifier are the asynchronous entries:
 * depending on enLigne they post a form to the server or call their local counterpart, and both
 * ways end in an IssueCommande. The table methods, such as enregistrerTable and
 * modifierTableLocal, work on the local database only. Adding or editing locally folds a product's
 * lines into the first one, then recomputes its stock. On a line qte_par_gros is the quantity not
 * yet sent, while on a product it is the pack size.
 */
#include "secteurs/restaurant/commandes_restaurant.h"

#include <QDebug>
#include <QJsonObject>
#include <cmath>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "stock/stock_service.h"
#include "vente/ecriture_vente.h"

const QString CommandesRestaurant::kStockInsuffisant = QStringLiteral("Stock insuffisant pour cette vente.");
const QString CommandesRestaurant::kLigneEnGros =
    QStringLiteral("Ligne en gros : modifiez la quantité depuis le panier.");
const QString CommandesRestaurant::kProduitNonTrouve = QStringLiteral("Produit non trouvé.");
const QString CommandesRestaurant::kChoisirTable = QStringLiteral("Veuillez choisir une table!");

namespace commandesRestaurant {
namespace {

QString ouNo(const QString& v) { return v.isEmpty() ? QStringLiteral("no") : v; }

// An empty text gives false, so getCategorie handles an empty id like one with letters.
// QChar::isDigit accepts the decimal digits of every script, not just 0 to 9.
bool chiffresSeuls(const QString& t) {
  if (t.isEmpty()) return false;
  for (const QChar c : t)
    if (!c.isDigit()) return false;
  return true;
}

// Only the exact spelling "Produit" counts as stocked. Anything else is sold without the stock
// report, the recomputation or the check for an empty stock.
bool estProduit(const Row& p) {
  return p.value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
}

// The columns every line of the desk carries, whoever writes it.
void poserContexte(Row& l, const ContexteCommande& c) {
  // Status 3 is what marks a line as open: lignesProduit, purgerLocal and the table's closing all
  // select on it.
  l.insert(QStringLiteral("status"), 3);
  l.insert(QStringLiteral("tableid"), c.table);
  l.insert(QStringLiteral("serveur"), c.serveur);
  // An open line has no invoice number yet, so facture carries the user's id.
  l.insert(QStringLiteral("facture"), c.userId);
  l.insert(QStringLiteral("user"), c.nom);
  l.insert(QStringLiteral("id_user"), c.email);
  l.insert(QStringLiteral("idm"), ouNo(c.idm));
  l.insert(QStringLiteral("id_suc"), ouNo(c.idSuc));
  l.insert(QStringLiteral("mois"), c.quand.toString(formatsDate::kMois));
  l.insert(QStringLiteral("annee"), c.quand.toString(formatsDate::kAnnee));
  l.insert(QStringLiteral("date_operation"), c.quand.toString(formatsDate::kJourStocke));
  l.insert(QStringLiteral("mode_paiement"), QStringLiteral("Cash"));
  l.insert(QStringLiteral("operation"), QStringLiteral("Sortie"));
  l.insert(QStringLiteral("print_rired"), QStringLiteral("no"));
  l.insert(QStringLiteral("etat"), QStringLiteral("no"));
}

// The order by id matters: callers keep the first line, the one with the lowest id, and
// supprimerAutres deletes the rest. Only ajouterLocal asks for the extra filter on idm and id_suc;
// the other callers search by product and table alone.
Rows lignesProduit(Executor& t, const QString& idProduit, const ContexteCommande& c, bool avecFirme) {
  if (avecFirme)
    return t.rawQuery(
        QStringLiteral("SELECT * FROM ventes WHERE id_produit = ? AND status = 3 AND tableid = ? "
                       "AND idm = ? AND id_suc = ? ORDER BY id"),
        {idProduit, c.table, c.idm, c.idSuc});
  return t.rawQuery(
      QStringLiteral("SELECT * FROM ventes WHERE id_produit = ? AND status = 3 AND tableid = ? ORDER BY id"),
      {idProduit, c.table});
}

// Starts at index 1 to spare the line that holds, or is about to hold, the merged figures. The
// list must come from lignesProduit so that this is the same line the caller updates. With no line
// or a single one, nothing happens.
void supprimerAutres(Executor& t, const Rows& lignes) {
  for (qsizetype i = 1; i < lignes.size(); ++i)
    ecritureVente::retirerLignesPanier(t, QStringLiteral("id = ?"), {lignes[i].value(QStringLiteral("id"))});
}

// Who writes the line and when, the same in a new line's form and an edited one's.
ChampsFormulaire champsVente(const QString& devise, const ContexteCommande& c, const QString& iu) {
  return ChampsFormulaire{{QStringLiteral("devise"), devise},
                          {QStringLiteral("serveur"), c.serveur},
                          {QStringLiteral("id_user"), c.email},
                          {QStringLiteral("user"), c.nom},
                          {QStringLiteral("iu"), iu},
                          {QStringLiteral("mois"), c.quand.toString(formatsDate::kMois)},
                          {QStringLiteral("annee"), c.quand.toString(formatsDate::kAnnee)},
                          {QStringLiteral("date_operation"), c.quand.toString(formatsDate::kJourStocke)}};
}

// An online write's answer: none, a refusal and its message, or the stock it left.
void lireIssueEnLigne(IssueCommande& r, const std::optional<QJsonObject>& rep) {
  // No answer at all is told apart from a refusal: connexion is raised and message stays empty, so
  // the caller can show a connection problem.
  if (!rep) {
    r.connexion = true;
    return;
  }
  if (!apiRired::succes(rep)) {
    const QString m = rep->value(QStringLiteral("message")).toString();
    r.message = m.isEmpty() ? QStringLiteral("Erreur serveur") : m;
    return;
  }
  // The stock is optional in the answer. When it is absent, or sent as text rather than as a JSON
  // number, nouveauStock stays unset and the write still counts as done.
  if (rep->value(QStringLiteral("new_stock")).isDouble())
    r.nouveauStock = rep->value(QStringLiteral("new_stock")).toDouble();
  r.ecrit = true;
}

// The form describes the product and not a quantity, since this action adds the product to the
// table. The tax goes out as a rate in tva_pct, whereas champsModifier sends a computed amount in
// tva.
ChampsFormulaire champsEnregistrer(const Row& produit, const ContexteCommande& c, const QString& iu,
                                   const QString& categorie) {
  const QString idProduit = produit.value(QStringLiteral("id")).toString();
  const auto texte = [&](const char* cle) { return produit.value(QLatin1String(cle)).toString(); };
  // Fifteen significant digits keep large prices in plain notation: 1500000 stays "1500000", where
  // the default precision of six would give "1.5e+06".
  const auto chiffre = [&](const char* cle) {
    return QString::number(commandesRestaurant::nombre(produit.value(QLatin1String(cle))), 'g', 15);
  };
  return ChampsFormulaire{{QStringLiteral("action"), QStringLiteral("enregistrer_vente")},
                          {QStringLiteral("id_produit"), idProduit},
                          {QStringLiteral("tableid"), c.table},
                          {QStringLiteral("facture"), c.userId},
                          {QStringLiteral("produit"), texte("produit")},
                          {QStringLiteral("pv"), chiffre("pv")},
                          {QStringLiteral("pa"), chiffre("pa")},
                          {QStringLiteral("tva_pct"), chiffre("tva")},
                          {QStringLiteral("nature"), texte("nature")},
                          {QStringLiteral("barcode"), texte("barcode")},
                          {QStringLiteral("id_categorie"), texte("id_categorie")},
                          {QStringLiteral("categorie_rired"), categorie}} +
         champsVente(texte("devise"), c, iu) +
         ChampsFormulaire{{QStringLiteral("vendresansstock"), c.vendreSansStock},
                          {QStringLiteral("vente_stock_insuffisant"), c.venteStockInsuffisant}};
}

// The amounts come from ligneEditeur, the same calculation modifierLocal stores, so an online edit
// and a local one agree on the figures. For 2 packs of 12, qte_converti is 24 and qte_controller
// is 2.
ChampsFormulaire champsModifier(const Row& prod, const EditionLigneTable& e, const ContexteCommande& c,
                                const QString& iu) {
  const Row* produit = &prod;
  const Row l = CommandesRestaurant::ligneEditeur(prod, e);
  // Two sources feed this form: texte reads the product as it was loaded, and reel reads the line
  // just computed. Mixing them up would send the product's unit cost or tax rate in place of the
  // line's figures.
  const auto texte = [&](const char* cle) { return produit->value(QLatin1String(cle)).toString(); };
  const auto reel = [&](const char* cle) {
    return montants::formatSimple(l.value(QLatin1String(cle)).toDouble());
  };
  // The two stock settings are read from the preferences at this moment, not from the context, and
  // an empty one is sent as "non".
  const auto nonSiVide = [](const QString& v) { return v.isEmpty() ? QStringLiteral("non") : v; };
  return ChampsFormulaire{{QStringLiteral("action"), QStringLiteral("modifier_vente")},
                          {QStringLiteral("id_produit"), e.idProduit},
                          {QStringLiteral("tableid"), c.table},
                          {QStringLiteral("facture"), c.userId},
                          {QStringLiteral("produit"), texte("produit")},
                          {QStringLiteral("pv_gros"), montants::formatSimple(e.prix)},
                          {QStringLiteral("qte_converti"), reel("qte")},
                          {QStringLiteral("qte_controller"), montants::formatSimple(e.quantite)},
                          {QStringLiteral("pv"), reel("pv")},
                          {QStringLiteral("pa"), reel("pa")},
                          {QStringLiteral("remise"), reel("remise")},
                          {QStringLiteral("tva"), reel("tva")},
                          {QStringLiteral("tot_pa"), reel("tot_pa")},
                          {QStringLiteral("tot_pv"), reel("tot_pv")},
                          {QStringLiteral("unite_vente"), l.value(QStringLiteral("unite_vente")).toString()},
                          {QStringLiteral("nature"), texte("nature")},
                          {QStringLiteral("barcode"), texte("barcode")},
                          {QStringLiteral("id_categorie"), texte("id_categorie")}} +
         champsVente(texte("devise"), c, iu) +
         ChampsFormulaire{{QStringLiteral("insert_ajustement"), QStringLiteral("false")},
                          {QStringLiteral("is_produit"),
                           estProduit(*produit) ? QStringLiteral("true") : QStringLiteral("false")},
                          {QStringLiteral("vendresansstock"),
                           nonSiVide(preference::texte(QStringLiteral("vendre_sans_stock")))},
                          {QStringLiteral("vente_stock_insuffisant"),
                           nonSiVide(preference::texte(QStringLiteral("vente_stock_insuffisant")))}};
}

const QString& kVentes();

// The standalone screen's category: "no" without an id.
QString tableRiredCategorie(Executor& t, const QString& idCategorie) {
  if (idCategorie.isEmpty()) return QStringLiteral("no");
  return CommandesRestaurant::getCategorie(t, idCategorie);
}

// The name is built on first use inside the function, so it does not depend on the order in which
// static objects of different source files are initialised.
const QString& kVentes() {
  static const QString t = QStringLiteral("ventes");
  return t;
}

}  // namespace
}  // namespace commandesRestaurant

namespace commandesRestaurant {
double nombre(const QVariant& v) { return chiffresRestaurant::nombre(v); }
}  // namespace commandesRestaurant

// Takes a snapshot of the user, the firm and the stock settings, so one operation keeps the same
// values even if a preference changes while it waits. The id, name and email fall back to "no", a
// value modifier tests for when it builds its key.
ContexteCommande ContexteCommande::depuisPreferences(const QString& table, const QString& serveur) {
  ContexteCommande c;
  c.idm = preference::texte(QStringLiteral("idm"));
  c.idSuc = preference::texte(QStringLiteral("idsuc"));
  c.table = table;
  c.serveur = serveur;
  c.userId = preference::texte(QStringLiteral("id"), QStringLiteral("no"));
  c.nom = preference::texte(QStringLiteral("nom"), QStringLiteral("no"));
  c.email = preference::texte(QStringLiteral("email"), QStringLiteral("no"));
  c.vendreSansStock = preference::texte(QStringLiteral("vendre_sans_stock"), QStringLiteral("no"));
  c.venteStockInsuffisant =
      preference::texte(QStringLiteral("vente_stock_insuffisant"), QStringLiteral("non"));
  c.enLigne =
      preference::texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  // One clock reading serves the whole operation, so the month, year and day written on a line
  // cannot fall on two sides of midnight.
  c.quand = horloge::maintenant();
  return c;
}

// Either setting is enough. Only "oui" permits it, so the differing fallbacks "no" and "non" both
// mean a refusal.
bool ContexteCommande::sansStockPermis() const {
  return vendreSansStock == QLatin1String("oui") || venteStockInsuffisant == QLatin1String("oui");
}

// Always gives something to print: the category's name if there is one, else the id it was given.
// The id is compared as text, so a stored number 17 matches "17" and references with letters go
// through the same query.
QString CommandesRestaurant::getCategorie(Executor& db, const QString& idCategorie) {
  // A category made on this device is known by its own reference ("A…L…"), one from the server by its
  // number: both are its id_enligne, which the kitchen and bar tickets need as a name.
  const Rows r = idCategorie.isEmpty() ? Rows{}
                                       : db.rawQuery(QStringLiteral("SELECT categorie FROM categories WHERE "
                                                                    "CAST(id_enligne AS TEXT) = ? LIMIT 1"),
                                                     {idCategorie});
  const QString nom = r.isEmpty() ? QString() : r.first().value(QStringLiteral("categorie")).toString();
  // An id with letters and no matching row may already be a name, so it is returned as it is. A
  // row whose categorie is empty is treated like no row.
  if (nom.isEmpty() && !commandesRestaurant::chiffresSeuls(idCategorie)) {
    qInfo().noquote() << QStringLiteral(
        "⚠️ id_categorie contient des lettres ou caractères non numériques.");
    return idCategorie;
  }
  // Here the id is made of digits only. It is returned too, but logged as a lookup that found
  // nothing.
  if (nom.isEmpty()) {
    qInfo().noquote() << QStringLiteral("❌ Aucun résultat trouvé pour id_enligne = ") + idCategorie +
                             QLatin1Char('.');
    return idCategorie;
  }
  qInfo().noquote() << QStringLiteral("✅ Catégorie trouvée : ") + nom;
  return nom;
}

// Adds one unit of a product to the table, creating its line or raising the existing one.
// Everything happens in one transaction, and an exception is left to ajouter, which turns it into
// a message. ecrit stays false when the addition is refused.
IssueCommande CommandesRestaurant::ajouterLocal(const Row& produit, const ContexteCommande& c,
                                                const QString& iu) {
  auto& db = DatabaseService::instance();
  IssueCommande r;
  const QString idProduit = produit.value(QStringLiteral("id")).toString();
  const QVariant barcode = produit.value(QStringLiteral("barcode"));
  r.barcode = barcode.toString();
  const bool produitStocke = commandesRestaurant::estProduit(produit);
  const double pa = commandesRestaurant::nombre(produit.value(QStringLiteral("pa")));
  const double pv = commandesRestaurant::nombre(produit.value(QStringLiteral("pv")));
  const double taux = commandesRestaurant::nombre(produit.value(QStringLiteral("tva")));
  const QString jour = c.quand.toString(formatsDate::kJourStocke);
  db.transaction([&](Executor& t) {
    // The stock report is prepared before any line changes, and in the same transaction. The other
    // local methods that touch stock keep this order: prepare, write, recompute.
    if (produitStocke) StockService::ensureReportInitial(t, barcode, c.idSuc, c.idm);
    const Rows lignes = commandesRestaurant::lignesProduit(t, idProduit, c, true);
    const QString categorie = getCategorie(t, produit.value(QStringLiteral("id_categorie")).toString());
    if (lignes.isEmpty()) {
      // A new line starts with one unit sold by the piece and that unit still to send, hence
      // qte_par_gros at 1. The tax is stored as an amount: a price of 10 at 16 percent gives 1.6.
      Row l{{"produit", produit.value(QStringLiteral("produit"))},
            {"id_produit", idProduit},
            {"barcode", barcode},
            {"nature", produit.value(QStringLiteral("nature"))},
            {"devise", produit.value(QStringLiteral("devise"))},
            {"id_categorie", produit.value(QStringLiteral("id_categorie"))},
            {"categorie_rired", categorie},
            {"qte", 1},
            {"qte_vente", 1.0},
            {"qte_par_gros", 1},
            {"unite_vente", QStringLiteral("detail")},
            {"pa", pa},
            {"pv", pv},
            {"pv_gros", pv},
            {"tot_pa", pa},
            {"tot_pv", pv},
            {"tva", pv * taux / 100},
            {"remise", 0.0},
            {"iu", iu},
            {"vendre_sans_stock", c.vendreSansStock}};
      commandesRestaurant::poserContexte(l, c);
      ecritureVente::ajouterLignePanier(
          t, DatabaseService::filtrerColonnes(t, commandesRestaurant::kVentes(), l), Conflit::Replace);
    } else {
      const Row& premiere = lignes.first();
      // A line sold by the pack counts its price and qte_vente in packs, so adding a single piece
      // would mix units. Returning here leaves the sale lines untouched, with ecrit still false.
      if (premiere.value(QStringLiteral("unite_vente")).toString() == QLatin1String("gros")) {
        r.message = kLigneEnGros;
        return;
      }
      double qte = 0;
      double aEnvoyer = 0;
      // A product can have several open lines on the table. Their quantities and unsent parts are
      // summed first, because the extra lines are deleted next.
      for (const Row& l : lignes) {
        qte += commandesRestaurant::nombre(l.value(QStringLiteral("qte")));
        aEnvoyer += commandesRestaurant::nombre(l.value(QStringLiteral("qte_par_gros")));
      }
      commandesRestaurant::supprimerAutres(t, lignes);
      const double nouvelle = qte + 1;
      // Totals are recomputed from the merged quantity instead of being added up. Lines of 2 and 1
      // with 1 unit unsent become a quantity of 4 with 2 unsent, and at a price of 5 tot_pv is 20.
      // The floor keeps the unsent count whole: 1.5 becomes 2.
      ecritureVente::changerLignesPanier(t,
                                         Row{{"qte", nouvelle},
                                             {"qte_par_gros", std::floor(aEnvoyer) + 1},
                                             {"qte_vente", nouvelle},
                                             {"tot_pa", pa * nouvelle},
                                             {"tot_pv", pv * nouvelle},
                                             {"tva", pv * taux / 100 * nouvelle},
                                             {"nature", produit.value(QStringLiteral("nature"))},
                                             {"date_operation", jour},
                                             {"etat", QStringLiteral("no")}},
                                         QStringLiteral("id = ?"), {premiere.value(QStringLiteral("id"))});
    }
    // Must come after the line writes, inside the transaction, so that the recomputation sees the
    // new quantity. A product that is not stocked leaves nouveauStock unset.
    if (produitStocke) r.nouveauStock = StockService::recomputeProduit(t, barcode, c.idSuc, c.idm);
    r.ecrit = true;
  });
  return r;
}

// Turns what was typed in the editor into a line's figures, without touching the database. With 2
// packs of 12 at 100 a pack, a unit cost of 5, 16 percent tax and a discount of 1: qte is 24, pa
// 60, tot_pa 120, tot_pv 200, tva 32 and remise 24. The discount is thus counted per piece, even
// when selling by the pack.
Row CommandesRestaurant::ligneEditeur(const Row& produit, const EditionLigneTable& e) {
  const double g = commandesRestaurant::nombre(produit.value(QStringLiteral("qte_par_gros")));
  const double cout = commandesRestaurant::nombre(produit.value(QStringLiteral("pa")));
  const double taux = commandesRestaurant::nombre(produit.value(QStringLiteral("tva")));
  const double q = e.quantite;
  // Selling by the pack needs a pack size above zero. Without one the quantity is taken as pieces
  // and the line is stored as "detail".
  const bool gros = e.gros && g > 0;
  const double base = gros ? q * g : q;
  double prix = e.prix;
  double coutLigne = cout;
  // For packs, the price and cost drop to 0 when the quantity is 0. A line sold by the piece keeps
  // its price and cost, and only its totals become 0.
  if (gros) {
    prix = base > 0 ? e.prix : 0;
    coutLigne = base > 0 ? cout * g : 0;
  }
  // qte_par_gros starts as the whole quantity, as if nothing had been sent yet. modifierLocal
  // lowers it when the product already has lines on the table.
  return Row{{"qte", base},
             {"qte_vente", q},
             {"qte_par_gros", base},
             {"unite_vente", gros ? QStringLiteral("gros") : QStringLiteral("detail")},
             {"pa", coutLigne},
             {"pv", prix},
             {"pv_gros", e.prix},
             {"tot_pa", coutLigne * q},
             {"tot_pv", prix * q},
             {"tva", taux > 0 ? taux * prix / 100 * q : 0.0},
             {"remise", base * e.remise}};
}

// Replaces the line's figures with those of the editor, where ajouterLocal adds to them. If the
// product has no open line on the table, one is created.
IssueCommande CommandesRestaurant::modifierLocal(const Row& produit, const EditionLigneTable& e,
                                                 const ContexteCommande& c, const QString& iu) {
  auto& db = DatabaseService::instance();
  IssueCommande r;
  const QVariant barcode = produit.value(QStringLiteral("barcode"));
  r.barcode = StockService::bcStr(barcode);
  const bool produitStocke = commandesRestaurant::estProduit(produit);
  db.transaction([&](Executor& t) {
    const Rows lignes = commandesRestaurant::lignesProduit(t, e.idProduit, c, false);
    Row l = ligneEditeur(produit, e);
    l.insert(QStringLiteral("produit"), produit.value(QStringLiteral("produit")));
    l.insert(QStringLiteral("id_produit"), e.idProduit);
    l.insert(QStringLiteral("barcode"), r.barcode);
    l.insert(QStringLiteral("nature"), produit.value(QStringLiteral("nature")));
    l.insert(QStringLiteral("devise"), produit.value(QStringLiteral("devise")));
    l.insert(QStringLiteral("id_categorie"), produit.value(QStringLiteral("id_categorie")));
    l.insert(QStringLiteral("client"), QString());
    l.insert(QStringLiteral("tel_client"), QString());
    // Everything other than "oui" is stored as "non", including the "no" that the context uses as
    // its fallback.
    l.insert(QStringLiteral("vendre_sans_stock"),
             c.vendreSansStock == QLatin1String("oui") ? QStringLiteral("oui") : QStringLiteral("non"));
    commandesRestaurant::poserContexte(l, c);
    if (!lignes.isEmpty()) {
      double qte = 0;
      double aEnvoyer = 0;
      for (const Row& x : lignes) {
        qte += commandesRestaurant::nombre(x.value(QStringLiteral("qte")));
        aEnvoyer += commandesRestaurant::nombre(x.value(QStringLiteral("qte_par_gros")));
      }
      // What was already sent must not be sent again. With 5 on the table and 2 unsent, 3 have
      // gone: raising the quantity to 7 leaves 4 to send, and lowering it to 2 leaves 0 rather
      // than a negative number.
      const double envoye = std::max(0.0, qte - aEnvoyer);
      l.insert(QStringLiteral("qte_par_gros"),
               std::max(0.0, l.value(QStringLiteral("qte")).toDouble() - envoye));
    }
    if (produitStocke) StockService::ensureReportInitial(t, barcode, c.idSuc, c.idm);
    const Row valeurs = DatabaseService::filtrerColonnes(t, commandesRestaurant::kVentes(), l);
    if (lignes.isEmpty()) {
      // Only a new line receives the iu, added after the columns have been filtered. An existing
      // line keeps the key it was created with.
      Row avecIu = valeurs;
      avecIu.insert(QStringLiteral("iu"), iu);
      ecritureVente::ajouterLignePanier(t, avecIu, Conflit::Replace);
    } else {
      // The first line takes the new figures and the duplicates go in the same transaction, so the
      // table is never left with the quantity counted twice or lost.
      ecritureVente::changerLignesPanier(t, valeurs, QStringLiteral("id = ?"),
                                         {lignes.first().value(QStringLiteral("id"))});
      commandesRestaurant::supprimerAutres(t, lignes);
    }
    if (produitStocke) r.nouveauStock = StockService::recomputeProduit(t, barcode, c.idSuc, c.idm);
    r.ecrit = true;
  });
  return r;
}

// Builds the full row for one unit of a product sold by the piece, with no database access. The
// caller supplies the category, already resolved to a name. The whole unit starts as unsent, so
// qte_par_gros is 1.
Row CommandesRestaurant::ligneTable(const Row& produit, const ContexteCommande& c, const QString& iu,
                                    const QString& categorie) {
  const auto n = [&](const char* cle) {
    return commandesRestaurant::nombre(produit.value(QLatin1String(cle)));
  };
  const double pa = n("pa"), pv = n("pv"), taux = n("tva");
  const QString jour = c.quand.toString(formatsDate::kJourStocke);
  return Row{{"produit", produit.value(QStringLiteral("produit"))},
             {"id_produit", produit.value(QStringLiteral("id")).toString().toLongLong()},
             {"devise", produit.value(QStringLiteral("devise")).toString()},
             {"pa", pa},
             {"pv", pv},
             {"mois", c.quand.toString(formatsDate::kMois)},
             {"annee", c.quand.toString(formatsDate::kAnnee)},
             {"id_categorie", produit.value(QStringLiteral("id_categorie"))},
             {"categorie_rired", categorie},
             {"facture", c.userId},
             {"date_operation", jour},
             {"tva", pv * taux / 100},
             {"user", c.nom},
             {"status", QStringLiteral("3")},
             {"idm", c.idm},
             {"id_suc", c.idSuc},
             {"mode_paiement", QStringLiteral("Cash")},
             {"operation", QStringLiteral("Sortie")},
             {"id_user", c.email},
             {"barcode", StockService::bcStr(produit.value(QStringLiteral("barcode")))},
             {"controle_stock", QStringLiteral("oui")},
             {"vente_stock_insuffisant", c.venteStockInsuffisant},
             {"tableid", c.table},
             {"print_rired", QStringLiteral("no")},
             {"iu", iu},
             {"serveur", c.serveur},
             {"nature", produit.value(QStringLiteral("nature")).toString()},
             {"remise", 0.0},
             {"qte", 1.0},
             {"tot_pa", pa},
             {"tot_pv", pv},
             {"client", QString()},
             {"tel_client", QString()},
             {"qte_par_gros", 1.0},
             {"unite_vente", QStringLiteral("detail")},
             {"qte_vente", 1.0},
             {"pv_gros", pv},
             {"vendre_sans_stock", c.vendreSansStock},
             {"etat", QStringLiteral("no")}};
}

// Works on the caller's executor and opens no transaction, so it must be called inside one: the
// merge, the deletions and the stock have to succeed or fail together. Returns the recomputed
// stock, or nothing for a product that is not stocked.
std::optional<double> CommandesRestaurant::enregistrerTable(Executor& t, const Row& produit,
                                                            const ContexteCommande& c, const QString& iu,
                                                            const QString& categorie) {
  const auto n = [&](const char* cle) {
    return commandesRestaurant::nombre(produit.value(QLatin1String(cle)));
  };
  const qint64 idProduit = produit.value(QStringLiteral("id")).toLongLong();
  const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  const bool produitStocke = commandesRestaurant::estProduit(produit);
  const double pa = n("pa"), pv = n("pv"), taux = n("tva");
  const QString nature = produit.value(QStringLiteral("nature")).toString();
  const QString jour = c.quand.toString(formatsDate::kJourStocke);
  if (produitStocke) StockService::ensureReportInitial(t, barcode, c.idSuc, c.idm);
  const Rows lignes = commandesRestaurant::lignesProduit(t, QString::number(idProduit), c, false);
  if (lignes.isEmpty()) {
    ecritureVente::ajouterLignePanier(t,
                                      DatabaseService::filtrerColonnes(t, commandesRestaurant::kVentes(),
                                                                       ligneTable(produit, c, iu, categorie)),
                                      Conflit::Replace);
  } else {
    // Both sums start at 1 to include the unit being added. Existing lines of 2 and 3 give a
    // quantity of 6, and if 1 of those units was unsent, p becomes 2.
    double q = 1, p = 1;
    for (const Row& x : lignes) {
      q += commandesRestaurant::nombre(x.value(QStringLiteral("qte")));
      p += commandesRestaurant::nombre(x.value(QStringLiteral("qte_par_gros")));
    }
    // The merged line takes totals derived from q, so the amounts on the duplicates need not be
    // read. At a price of 10 and 16 percent tax, a quantity of 6 gives a tot_pv of 60 and a tva of
    // 9.6.
    ecritureVente::changerLignesPanier(t,
                                       Row{{"qte", q},
                                           {"qte_vente", q},
                                           {"qte_par_gros", p},
                                           {"tot_pa", pa * q},
                                           {"tot_pv", pv * q},
                                           {"tva", pv * q * taux / 100},
                                           {"date_operation", jour},
                                           {"nature", nature},
                                           {"etat", QStringLiteral("no")}},
                                       QStringLiteral("id = ?"),
                                       {lignes.first().value(QStringLiteral("id"))});
    commandesRestaurant::supprimerAutres(t, lignes);
  }
  if (!produitStocke) return std::nullopt;
  return StockService::recomputeProduit(t, barcode, c.idSuc, c.idm);
}

// Supplies the transaction enregistrerTable needs and resolves the category inside it, so the name
// and the line come from the same state of the database.
std::optional<double> CommandesRestaurant::enregistrerTableLocal(const Row& produit,
                                                                 const ContexteCommande& c,
                                                                 const QString& iu) {
  auto& db = DatabaseService::instance();
  const std::optional<double> stock = db.transaction([&](Executor& t) {
    const QString categorie =
        commandesRestaurant::tableRiredCategorie(t, produit.value(QStringLiteral("id_categorie")).toString());
    return enregistrerTable(t, produit, c, iu, categorie);
  });
  return stock;
}

// Sets a product's quantity, price and discount on the table and returns the figures to display.
// Unlike modifier, it lets exceptions reach its caller.
ResultatEditionTable CommandesRestaurant::modifierTableLocal(const EditionTable& e, const ContexteCommande& c,
                                                             const QString& iu) {
  auto& db = DatabaseService::instance();
  ResultatEditionTable r = db.transaction([&](Executor& t) {
    const Rows produits = t.rawQuery(QStringLiteral("SELECT * FROM produits WHERE id = ?"), {e.idProduit});
    // Thrown before any write, so a product that no longer exists changes nothing on the table.
    if (produits.isEmpty()) throw ErreurMeruva(QStringLiteral("Produit non trouvé"));
    const Row& produit = produits.first();
    const auto n = [&](const char* cle) {
      return commandesRestaurant::nombre(produit.value(QLatin1String(cle)));
    };
    ResultatEditionTable res;
    res.devise = produit.value(QStringLiteral("devise")).toString();
    const double parPaquet = n("qte_par_gros");
    const bool enPaquets = e.gros && parPaquet > 0;
    // qteStock is in pieces while e.quantite stays in the unit sold: 3 packs of 6 take 18 pieces,
    // and the unit cost becomes six times the product's pa. A pack size of 0 falls back to pieces.
    const double qteStock = enPaquets ? e.quantite * parPaquet : e.quantite;
    const double coutUnite = enPaquets ? n("pa") * parPaquet : n("pa");
    const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
    // The product's tva is a rate and this is an amount for the whole line: 16 percent on 2 at 100
    // gives 32.
    const double tva = n("tva") * e.prix / 100 * e.quantite;
    Row l{{"produit", produit.value(QStringLiteral("produit"))},
          {"id_produit", e.idProduit},
          {"qte", qteStock},
          {"qte_vente", e.quantite},
          {"pa", coutUnite},
          {"pv", e.prix},
          {"pv_gros", e.prix},
          {"mois", c.quand.toString(formatsDate::kMois)},
          {"annee", c.quand.toString(formatsDate::kAnnee)},
          {"id_categorie", produit.value(QStringLiteral("id_categorie"))},
          {"categorie_rired", commandesRestaurant::tableRiredCategorie(
                                  t, produit.value(QStringLiteral("id_categorie")).toString())},
          {"facture", c.userId},
          {"date_operation", c.quand.toString(formatsDate::kJourStocke)},
          {"remise", e.quantite * e.remise},
          {"tva", tva},
          {"user", c.nom},
          {"status", QStringLiteral("3")},
          {"idm", c.idm},
          {"id_suc", c.idSuc},
          {"tot_pa", coutUnite * e.quantite},
          {"tot_pv", e.quantite * e.prix},
          {"mode_paiement", QStringLiteral("Cash")},
          {"operation", QStringLiteral("Sortie")},
          {"id_user", c.email},
          {"iu", iu},
          {"barcode", barcode},
          {"nature", e.nature},
          {"devise", res.devise},
          {"tableid", c.table},
          {"serveur", c.serveur},
          {"print_rired", QStringLiteral("no")},
          {"unite_vente", enPaquets ? QStringLiteral("gros") : QStringLiteral("detail")},
          {"vendre_sans_stock", c.vendreSansStock.isEmpty() ? QStringLiteral("non") : c.vendreSansStock},
          {"etat", QStringLiteral("no")}};
    const Rows lignes = commandesRestaurant::lignesProduit(t, QString::number(e.idProduit), c, false);
    // For a product new to the table, the whole quantity is still to be sent.
    double enAttente = qteStock;
    if (!lignes.isEmpty()) {
      double qte = 0, restant = 0;
      for (const Row& x : lignes) {
        qte += commandesRestaurant::nombre(x.value(QStringLiteral("qte")));
        restant += commandesRestaurant::nombre(x.value(QStringLiteral("qte_par_gros")));
      }
      // The part already sent, qte minus restant, is taken off the new quantity. With 10 on the
      // lines and 4 unsent, 6 have gone, so an edit to 18 leaves 12 to send and an edit to 5
      // leaves 0.
      enAttente = std::max(0.0, qteStock - (qte - restant));
    }
    l.insert(QStringLiteral("qte_par_gros"), enAttente);
    // The nature given with the edit decides here, the same value that is stored on the line, and
    // not the product's own.
    const bool stocke = e.nature == QLatin1String("Produit");
    if (stocke) StockService::ensureReportInitial(t, barcode, c.idSuc, c.idm);
    // A quantity of zero or less removes the product from the table instead of keeping an empty
    // line. Above zero, the first line is updated or a new one is inserted.
    if (e.quantite > 0) {
      const Row valeurs = DatabaseService::filtrerColonnes(t, commandesRestaurant::kVentes(), l);
      if (lignes.isEmpty()) {
        ecritureVente::ajouterLignePanier(t, valeurs, Conflit::Replace);
      } else {
        ecritureVente::changerLignesPanier(t, valeurs, QStringLiteral("id = ?"),
                                           {lignes.first().value(QStringLiteral("id"))});
        commandesRestaurant::supprimerAutres(t, lignes);
      }
    } else {
      // All the product's lines go, the first included, which is why supprimerAutres is not used.
      for (const Row& x : lignes)
        ecritureVente::retirerLignesPanier(t, QStringLiteral("id = ?"), {x.value(QStringLiteral("id"))});
    }
    if (stocke) {
      res.stock = StockService::recomputeProduit(t, barcode, c.idSuc, c.idm);
      // Used when the recomputation gives no figure. The product was read before the write, so its
      // stock gets back the earlier quantity and loses the new one: 10 in stock, 3 before and 5
      // now give 8.
      if (!res.stock) res.stock = n("qte") + e.quantiteAvant - qteStock;
    }
    // The amount includes the tax, 200 plus 32 making 232. The discount is not deducted from it
    // but returned separately, counted per unit as sold.
    res.montant = e.quantite * e.prix + tva;
    res.remise = e.quantite * e.remise;
    return res;
  });
  return r;
}

// Removes one line by its id and gives its quantity back by recomputing the stock. The barcode is
// read from the product, not from the line.
void CommandesRestaurant::retirerLigneTableLocal(const Row& ligne, const ContexteCommande& c) {
  auto& db = DatabaseService::instance();
  db.transaction([&](Executor& t) {
    const Rows produits = t.rawQuery(QStringLiteral("SELECT barcode FROM produits WHERE id = ?"),
                                     {ligne.value(QStringLiteral("id_produit"))});
    // If the product has been deleted there is no barcode to recompute. The stock steps are then
    // skipped and the line is still removed.
    const bool stocke =
        !produits.isEmpty() && ligne.value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
    const QString barcode = produits.isEmpty()
                                ? QString()
                                : StockService::bcStr(produits.first().value(QStringLiteral("barcode")));
    if (stocke) StockService::ensureReportInitial(t, barcode, c.idSuc, c.idm);
    ecritureVente::retirerLignesPanier(t, QStringLiteral("id = ?"), {ligne.value(QStringLiteral("id"))});
    if (stocke) StockService::recomputeProduit(t, barcode, c.idSuc, c.idm);
  });
}

// Clears the table's open lines that have no quantity left. NULL needs its own test, because in
// SQL a comparison such as qte <= 0 is not true for NULL. The stock is not recomputed here, and
// the caller chooses the executor.
void CommandesRestaurant::purgerLocal(Executor& db, const QString& idm, const QString& idSuc,
                                      const QString& table) {
  ecritureVente::retirerLignesPanier(
      db,
      QStringLiteral("status = 3 AND tableid = ? AND idm = ? AND id_suc = ? AND (qte IS NULL OR qte <= 0)"),
      {table, idm, idSuc});
}

// Asks the server for a category's name and remembers it, so adding several products of one
// category costs one request. An empty id comes back at once, without a request.
QCoro::Task<QString> CommandesRestaurant::categorieEnLigne(QString idCategorie) {
  if (idCategorie.isEmpty()) co_return idCategorie;
  if (const auto it = _categories.constFind(idCategorie); it != _categories.cend()) co_return *it;
  // A category made on a device is known by its reference ("A…L…"), one made online by its number: the
  // server holds both. An id that is a name already is one it does not know.
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_categorie")},
                                {QStringLiteral("id_enligne"), idCategorie}};
  const auto r = co_await apiRired::poster(champs);
  // With no answer the id stands in for the name and is not remembered, so the next call asks
  // again.
  if (!r) co_return idCategorie;
  // Going through QVariant also turns a number into text, where QJsonValue's own toString would
  // give an empty string.
  QString nom =
      apiRired::succes(r) ? r->value(QStringLiteral("categorie")).toVariant().toString() : QString();
  // A refusal or an empty name settles on the id itself, and that result is remembered, unlike the
  // case with no answer.
  if (nom.isEmpty()) nom = idCategorie;
  _categories.insert(idCategorie, nom);
  co_return nom;
}

// Adds one unit of a product to the chosen table, online or locally. The table and the stock are
// checked before anything is written, and failures come back in the result instead of being
// thrown.
QCoro::Task<IssueCommande> CommandesRestaurant::ajouter(Row produit, ContexteCommande c) {
  IssueCommande r;
  if (c.table.isEmpty()) {
    r.message = kChoisirTable;
    co_return r;
  }
  const QString idProduit = produit.value(QStringLiteral("id")).toString();
  // The key is kept per product until the addition has been written. After a failed try the next
  // one carries the same iu instead of a new one, so both can be recognised as a single addition.
  QString iu = _enAttente.value(idProduit);
  if (iu.isEmpty()) {
    iu = newIu(c.userId);
    _enAttente.insert(idProduit, iu);
  }
  // Compares with the stock carried by the product row as it was passed in, not a fresh reading.
  // It applies only to stocked products, and only when neither setting allows selling without
  // stock.
  if (commandesRestaurant::estProduit(produit) && !c.sansStockPermis() &&
      commandesRestaurant::nombre(produit.value(QStringLiteral("qte"))) <= 0) {
    r.message = kStockInsuffisant;
    co_return r;
  }
  try {
    if (!c.enLigne) {
      // Waits for the database to be open. The returned pointer is not needed, since ajouterLocal
      // goes through the instance.
      co_await DatabaseService::instance().database();
      r = ajouterLocal(produit, c, iu);
      // Only a completed write releases the key. A refusal, such as a line sold by the pack, keeps
      // it for the next try.
      if (r.ecrit) _enAttente.remove(idProduit);
      co_return r;
    }
    // The form carries the category's name, so it has to be resolved before the fields are built.
    const QString categorie =
        co_await categorieEnLigne(produit.value(QStringLiteral("id_categorie")).toString());
    const ChampsFormulaire champs = commandesRestaurant::champsEnregistrer(produit, c, iu, categorie);
    const auto rep = co_await apiRired::poster(champs);
    r.barcode = produit.value(QStringLiteral("barcode")).toString();
    commandesRestaurant::lireIssueEnLigne(r, rep);
    if (r.ecrit) _enAttente.remove(idProduit);
  } catch (const std::exception& e) {
    // Starts from a blank result, so a barcode or stock set before the exception cannot pass for
    // an outcome. toast tells these errors apart from ordinary refusals.
    r = IssueCommande{};
    r.toast = true;
    r.message = QStringLiteral("Erreur: ") + texteErreur(e);
  }
  co_return r;
}

// Loads the product from the side that will take the write, the server or the device, then applies
// the edit there. Both sources end up in the same Row type, so the calculation that follows is
// shared.
QCoro::Task<IssueCommande> CommandesRestaurant::modifier(EditionLigneTable e, ContexteCommande c) {
  IssueCommande r;
  try {
    std::optional<Row> produit;
    if (c.enLigne) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_produit")},
                                    {QStringLiteral("id"), e.idProduit}};
      const auto rep = co_await apiRired::poster(champs);
      // A refusal, or a data field that is not an object, leaves produit empty and ends below as
      // kProduitNonTrouve.
      if (apiRired::succes(rep) && rep->value(QStringLiteral("data")).isObject())
        produit = rep->value(QStringLiteral("data")).toObject().toVariantMap();
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      const Rows p = db->rawQuery(QStringLiteral("SELECT * FROM produits WHERE id = ?"), {e.idProduit});
      if (!p.isEmpty()) produit = p.first();
    }
    if (!produit) {
      r.message = kProduitNonTrouve;
      co_return r;
    }
    // "no" is the context's fallback for an unknown user, so it is replaced by an empty text and
    // kept out of the key. Each edit gets a new iu; _enAttente serves only additions.
    const QString iu = newIu(c.userId == QLatin1String("no") ? QString() : c.userId);
    if (!c.enLigne) {
      r = modifierLocal(*produit, e, c, iu);
      co_return r;
    }
    const ChampsFormulaire champs = commandesRestaurant::champsModifier(*produit, e, c, iu);
    const auto rep = co_await apiRired::poster(champs);
    r.barcode = produit->value(QStringLiteral("barcode")).toString();
    commandesRestaurant::lireIssueEnLigne(r, rep);
  } catch (const std::exception& ex) {
    // As in ajouter, the result is rebuilt from scratch, so that nothing set before the exception
    // remains beside the error message.
    r = IssueCommande{};
    r.toast = true;
    r.message = QStringLiteral("Erreur: ") + texteErreur(ex);
  }
  co_return r;
}
