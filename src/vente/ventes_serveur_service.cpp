/*
 * Reads and changes the open basket rows of `ventes`. A product's line is found by product id,
 * basket status, idm, id_suc and facture, so each user has a separate basket. The three methods
 * that add or replace a line read a Contexte once at their start and use it throughout. Where
 * stock steps apply, a write keeps one order inside its transaction:
 * StockService::ensureReportInitial, the change to the line, then StockService::recomputeProduit.
 * Quantities in `qte` are in retail units, while the money columns hold totals for the whole line.
 */
#include "vente/ventes_serveur_service.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/recherche_trigrammes.h"
#include "stock/stock_service.h"
#include "vente/ecriture_vente.h"
#include "vente/ligne_vente.h"
#include "vente/panier_ventes.h"

const QString VentesServeurService::kDepasseStock = QStringLiteral("Quantité dépasse le stock disponible");

namespace {

// The comparison is exact, case included: any other nature, an empty one too, gets no stock check
// and no stock steps when a line is added or edited. supprimerLigne uses a different test.
bool estProduit(const QString& nature) { return nature == QLatin1String("Produit"); }

// The five placeholders are bound by position: product, status, idm, id_suc, facture. ligneOuverte
// and ajouterParMontant both bind them, so a change of order must be made in both. At most one row
// comes back, which is why callers look only at first().
const QString& sqlLigneOuverte() {
  static const QString s = QStringLiteral(
      "SELECT id, qte, qte_vente FROM ventes WHERE id_produit = ? AND status = ? AND idm = ? AND id_suc = ? "
      "AND facture = ? LIMIT 1");
  return s;
}

// Reads through the caller's transaction, so it sees what that transaction has already written.
// The product id is bound as text, as in the removal done by enregistrerVente2.
Rows ligneOuverte(Executor& tx, qint64 idProduit, const VentesServeurService::Contexte& c) {
  return tx.rawQuery(sqlLigneOuverte(),
                     {QString::number(idProduit), LigneVente::kPanier, c.idm, c.idSuc, c.facture});
}

void insererLigne(Executor& tx, const Row& ligne) {
  ecritureVente::ajouterLignePanier(tx, DatabaseService::filtrerColonnes(tx, QStringLiteral("ventes"), ligne),
                                    Conflit::Replace);
}

// Addresses one row by its own id, not by the basket key, so the caller must have found the line
// first.
void majLigne(Executor& tx, const QVariant& id, const Row& valeurs) {
  ecritureVente::changerLignesPanier(tx,
                                     DatabaseService::filtrerColonnes(tx, QStringLiteral("ventes"), valeurs),
                                     QStringLiteral("id = ?"), {id});
}

// A missing product gives an empty Row, and callers must test isEmpty() before reading a column.
Row produitParId(Executor& tx, qint64 id) {
  const Rows r = tx.rawQuery(QStringLiteral("SELECT * FROM produits WHERE id = ? LIMIT 1"), {id});
  return r.isEmpty() ? Row() : r.first();
}

}  // namespace

// In SQL a NULL nature does not satisfy `!=`, so products without a nature are left out along with
// the 'Consommable' ones.
Rows VentesServeurService::pageProduits(Executor& db, const std::optional<QString>& recherche, int limite,
                                        int offset) {
  QString sql = QStringLiteral(
      "SELECT * FROM produits WHERE status = '0' AND nature != 'Consommable' AND idm = ? AND id_suc = ?");
  // Arguments follow the order of the placeholders: idm, id_suc, those of the search, then limit
  // and offset. With a limit of 50, the third page is read with an offset of 100.
  QVariantList args{preference::texte("idm"), preference::texte("idsuc")};
  if (recherche && !recherche->isEmpty()) {
    // The till's search: names compared without their accents, so "cable" finds "Câble".
    const rechercheTrigrammes::RechercheProduits r = rechercheTrigrammes::rechercheProduits(db, *recherche);
    // The condition is glued to the WHERE clause as it is, so it has to bring its own leading
    // space and connector and must be added before ORDER BY.
    sql += r.condition;
    args += r.arguments;
  }
  sql += QStringLiteral(" ORDER BY produit ASC LIMIT ? OFFSET ?");
  args << limite << offset;
  return db.rawQuery(sql, args);
}

// There is no test on facture here, unlike in nombreLignesUtilisateur, which in turn does not look
// at the quantity. The two counts can therefore differ even with a single user.
int VentesServeurService::nombreLignesOuvertes(Executor& db) {
  const Rows r = db.rawQuery(
      QStringLiteral(
          "SELECT COUNT(*) as count FROM ventes WHERE status = ? AND idm = ? AND id_suc = ? AND qte>0"),
      {LigneVente::kPanier, preference::texte("idm"), preference::texte("idsuc")});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toInt();
}

// The columns summed are already line totals, so nothing is multiplied by the quantity. Two units
// at 10 with 16 % tax and a discount of 1 each are stored as tot_pv 20, tva 3.2 and remise 2, and
// count for 21.2.
QMap<QString, double> VentesServeurService::chercherTotauxParDevise(Executor& db) {
  const Rows rows = db.rawQuery(
      QStringLiteral("SELECT devise, SUM(tot_pv + tva)-SUM(remise) AS total FROM ventes WHERE status = ? AND "
                     "idm = ? AND id_suc = ? GROUP BY devise"),
      {LigneVente::kPanier, preference::renseigne(QStringLiteral("idm"), QStringLiteral("no")),
       preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("no"))});
  // SQL groups a NULL currency apart from an empty one, yet both can end on the same key. Adding
  // to the entry, which starts at 0, keeps both amounts where an assignment would keep the last.
  QMap<QString, double> totaux;
  // A line without any currency counts with those whose currency is the empty text.
  for (const Row& r : rows) totaux[enTexte::champ(r, "devise")] += lecteurNombre::champ(r, "total");
  return totaux;
}

// For an open line, facture is compared with the preference `id`: this is what separates users who
// share idm and id_suc.
Rows VentesServeurService::lignesPanier(Executor& db) {
  return db.rawQuery(
      QStringLiteral("SELECT * FROM ventes WHERE status = ? AND idm = ? AND id_suc = ? AND facture = ?"),
      {LigneVente::kPanier, preference::texte("idm"), preference::texte("idsuc"), preference::texte("id")});
}

int VentesServeurService::nombreLignesUtilisateur(Executor& db) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT COUNT(*) AS count FROM ventes WHERE status = ? AND facture = ? AND idm = ? AND "
                     "id_suc = ?"),
      {LigneVente::kPanier, preference::texte("id"), preference::texte("idm"), preference::texte("idsuc")});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toInt();
}

// Any other value, as well as a missing preference, gives a step of 1.
double VentesServeurService::pasQuantite() {
  const QString q = preference::texte("quantite_vente", QStringLiteral("one"));
  if (q == QLatin1String("zero5")) return 0.5;
  if (q == QLatin1String("zero25")) return 0.25;
  return 1;
}

// Compares the stock with the step alone, not with the line's new total: with a step of 1, a stock
// of 1 passes and 0.5 does not. ajouterParTape does not repeat this check, so the caller has to
// make it first.
bool VentesServeurService::stockInsuffisantPourTape(const Row& produit, double pas) {
  if (!estProduit(enTexte::champ(produit, "nature"))) return false;
  if (Contexte::depuisPreferences().manquePermis) return false;
  return lecteurNombre::champ(produit, "qte") < pas;
}

// Prices, tax and discount come from the row the caller passes, and the totals are computed again
// for the whole new quantity, so a changed price also applies to units already in the basket. A
// line of 2 tapped with a step of 0.5 at pv 10, tva 16 and remise 1 becomes qte 2.5, tot_pv 25,
// tva 4 and remise 2.5.
std::optional<double> VentesServeurService::ajouterParTape(const Row& produit, double pas) {
  const Contexte c = Contexte::depuisPreferences();
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  const QString nature = enTexte::champ(produit, "nature");
  const bool stock = estProduit(nature);
  const QString bc = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  const double pa = lecteurNombre::champ(produit, "pa"), pv = lecteurNombre::champ(produit, "pv");
  const double remise = lecteurNombre::champ(produit, "remise");
  // Tax for one unit, taken on the full price: the discount does not lower it.
  const double taxe = pv * lecteurNombre::champ(produit, "tva") / 100.0;

  std::optional<double> nouveau;
  DatabaseService::instance().transaction([&](Executor& tx) {
    // Read in the same transaction as the write, so the step is added to the quantity that is
    // about to be replaced.
    const Rows existante = ligneOuverte(tx, id, c);
    if (stock) StockService::ensureReportInitial(tx, bc, c.idSuc, c.idm);
    const double q = existante.isEmpty() ? pas : lecteurNombre::champ(existante.first(), "qte") + pas;
    Row l = LigneVente::baseLigne(c, enTexte::champ(produit, "produit"), id);
    l.insert(QStringLiteral("qte"), q);
    l.insert(QStringLiteral("pa"), pa);
    l.insert(QStringLiteral("pv"), pv);
    l.insert(QStringLiteral("id_categorie"), produit.value(QStringLiteral("id_categorie")));
    l.insert(QStringLiteral("remise"), remise * q);
    l.insert(QStringLiteral("tva"), taxe * q);
    l.insert(QStringLiteral("tot_pa"), pa * q);
    l.insert(QStringLiteral("tot_pv"), pv * q);
    l.insert(QStringLiteral("barcode"), produit.value(QStringLiteral("barcode")));
    l.insert(QStringLiteral("nature"), produit.value(QStringLiteral("nature")));
    l.insert(QStringLiteral("devise"), produit.value(QStringLiteral("devise")));
    l.insert(QStringLiteral("qte_par_gros"), produit.value(QStringLiteral("qte_par_gros")));
    // A tap counts in retail units, so a line entered as wholesale turns into a retail one: 2
    // packs of 12 are stored as qte 24, and a tap with a step of 1 makes it 25 units, all at the
    // retail price.
    l.insert(QStringLiteral("unite_vente"), QStringLiteral("detail"));
    l.insert(QStringLiteral("pv_gros"), pv);
    l.insert(QStringLiteral("vendre_sans_stock"),
             c.vendreSansStock ? QStringLiteral("oui") : QStringLiteral("non"));
    if (existante.isEmpty()) {
      // Client and phone are put in the row only for a new line. On an update these keys are not
      // added here, so a tap does not blank them.
      const QVariant vide = stock ? QVariant() : QVariant(QString(""));
      l.insert(QStringLiteral("client"), vide);
      l.insert(QStringLiteral("tel_client"), vide);
      insererLigne(tx, l);
    } else {
      // A line the editor wrote keeps its entered quantity in step with the retail one.
      if (!existante.first().value(QStringLiteral("qte_vente")).isNull())
        l.insert(QStringLiteral("qte_vente"), q);
      majLigne(tx, existante.first().value(QStringLiteral("id")), l);
    }
    // Runs after the line is written and on the same transaction, so the recomputed stock can take
    // the new quantity into account. Without stock the result stays empty.
    if (stock) nouveau = StockService::recomputeProduit(tx, bc, c.idSuc, c.idm);
  });
  return nouveau;
}

// `quantite`, `prix` and `remise` are all per unit sold, pack or piece. For 2 packs of 12 with pa
// 1 and prix 15, qte is 24, the cost per pack 12, tot_pa 24 and tot_pv 30.
VentesServeurService::Remplacement VentesServeurService::enregistrerVente2(qint64 idProduit, bool gros,
                                                                           double quantite, double remise,
                                                                           double prix,
                                                                           double quantitePanier) {
  const Contexte c = Contexte::depuisPreferences();
  Remplacement r;
  DatabaseService::instance().transaction([&](Executor& tx) {
    const Row p = produitParId(tx, idProduit);
    if (p.isEmpty()) return;
    r.trouve = true;
    const QString nature = enTexte::champ(p, "nature");
    const bool stock = estProduit(nature);
    const double pa = lecteurNombre::champ(p, "pa"), tva = lecteurNombre::champ(p, "tva"),
                 qteStock = lecteurNombre::champ(p, "qte");
    const double qteParGros = lecteurNombre::champ(p, "qte_par_gros");
    // Wholesale needs a positive pack size. Otherwise the sale is handled, and recorded, as
    // retail.
    const bool enGros = gros && qteParGros > 0;
    const double detail = enGros ? quantite * qteParGros : quantite;
    const double coutUnitaire = enGros ? pa * qteParGros : pa;
    // `quantitePanier` is added back because this edit replaces what the basket holds: with 5 in
    // stock and 3 in the basket, up to 8 retail units pass. The throw comes before the first
    // write.
    if (stock && !c.manquePermis && detail > qteStock + quantitePanier) throw ErreurMeruva(kDepasseStock);
    const double taxe = tva > 0 ? prix * tva / 100.0 : 0;
    const QString bc = StockService::bcStr(p.value(QStringLiteral("barcode")));
    if (stock) StockService::ensureReportInitial(tx, bc, c.idSuc, c.idm);
    // Removes all the matching lines, so duplicates are merged into the one written below. With a
    // quantity of 0 or less this removal is the whole edit, and the stock is still recomputed.
    ecritureVente::retirerLignesPanier(
        tx, QStringLiteral("id_produit = ? AND status = ? AND idm = ? AND id_suc = ? AND facture = ?"),
        {QString::number(idProduit), LigneVente::kPanier, c.idm, c.idSuc, c.facture});
    if (quantite > 0) {
      Row l = LigneVente::baseLigne(c, enTexte::champ(p, "produit"), idProduit);
      l.insert(QStringLiteral("qte"), detail);
      // The quantity as entered, in the unit sold. ajouterParTape tests this column for NULL to
      // know whether it must update it too.
      l.insert(QStringLiteral("qte_vente"), quantite);
      l.insert(QStringLiteral("pa"), coutUnitaire);
      l.insert(QStringLiteral("pv"), prix);
      l.insert(QStringLiteral("id_categorie"), p.value(QStringLiteral("id_categorie")));
      l.insert(QStringLiteral("client"), stock ? QVariant(QStringLiteral(" ")) : QVariant());
      l.insert(QStringLiteral("remise"), remise * quantite);
      l.insert(QStringLiteral("tva"), taxe * quantite);
      l.insert(QStringLiteral("tot_pa"), coutUnitaire * quantite);
      l.insert(QStringLiteral("tot_pv"), prix * quantite);
      l.insert(QStringLiteral("tel_client"), stock ? QVariant(QString("")) : QVariant());
      l.insert(QStringLiteral("barcode"), p.value(QStringLiteral("barcode")));
      l.insert(QStringLiteral("nature"), p.value(QStringLiteral("nature")));
      l.insert(QStringLiteral("devise"), p.value(QStringLiteral("devise")));
      l.insert(QStringLiteral("qte_par_gros"), p.value(QStringLiteral("qte_par_gros")));
      l.insert(QStringLiteral("unite_vente"), enGros ? QStringLiteral("gros") : QStringLiteral("detail"));
      l.insert(QStringLiteral("pv_gros"), prix);
      l.insert(QStringLiteral("vendre_sans_stock"),
               c.vendreSansStock ? QStringLiteral("oui") : QStringLiteral("non"));
      insererLigne(tx, l);
    }
    if (stock) r.stock = StockService::recomputeProduit(tx, bc, c.idSuc, c.idm);
  });
  return r;
}

// The stock steps use the idm and id_suc of the product row, not those of the current context.
std::optional<double> VentesServeurService::supprimerLigne(const Row& ligne, bool sansEtapesStock) {
  std::optional<double> nouveau;
  DatabaseService::instance().transaction([&](Executor& tx) {
    const qint64 idProduit = enTexte::champ(ligne, "id_produit").trimmed().toLongLong();
    // Skipping the read leaves the row empty, which alone turns off the stock steps below. The
    // line itself is deleted by its id in either case.
    const Row p = sansEtapesStock ? Row() : produitParId(tx, idProduit);
    const QString bc = StockService::bcStr(p.value(QStringLiteral("barcode")));
    const QString idm = enTexte::champ(p, "idm"), idSuc = enTexte::champ(p, "id_suc");
    const bool etapes = !p.isEmpty() && enTexte::champ(ligne, "nature") != QLatin1String("Service") &&
                        !bc.isEmpty() && !idm.isEmpty() && !idSuc.isEmpty();
    if (etapes) StockService::ensureReportInitial(tx, bc, idSuc, idm);
    ecritureVente::retirerLignesPanier(tx, QStringLiteral("id = ?"), {ligne.value(QStringLiteral("id"))});
    if (etapes) nouveau = StockService::recomputeProduit(tx, bc, idSuc, idm);
  });
  return nouveau;
}

// Sets the quantity instead of adding to it, so repeating the call with the same figures leaves
// the same quantity. `l` is the full row for a new line, `maj` the few columns changed on an
// existing one.
VentesServeurService::Ajout VentesServeurService::ajouterParMontant(const ProduitMontant& p, double quantite,
                                                                    bool sansLigneProduit) {
  const Contexte c = Contexte::depuisPreferences();
  auto& db = DatabaseService::instance();
  const double tva = quantite * p.pv * p.tva / 100.0;
  Row l = LigneVente::baseLigne(c, p.nom, p.id);
  l.insert(QStringLiteral("qte"), quantite);
  l.insert(QStringLiteral("pa"), p.pa);
  l.insert(QStringLiteral("pv"), p.pv);
  l.insert(QStringLiteral("id_categorie"), p.categorie);
  l.insert(QStringLiteral("remise"), 0.0);
  l.insert(QStringLiteral("tva"), tva);
  l.insert(QStringLiteral("tot_pa"), p.pa * quantite);
  l.insert(QStringLiteral("tot_pv"), p.pv * quantite);
  l.insert(QStringLiteral("barcode"), p.barcode);
  l.insert(QStringLiteral("nature"), p.nature);
  // An existing line keeps its other columns, its iu included.
  const Row maj{{QStringLiteral("qte"), quantite},
                {QStringLiteral("remise"), 0.0},
                {QStringLiteral("tot_pa"), p.pa * quantite},
                {QStringLiteral("tot_pv"), p.pv * quantite},
                {QStringLiteral("tva"), tva},
                {QStringLiteral("nature"), p.nature},
                {QStringLiteral("date_operation"), c.date}};

  // Goods without stock return from this branch, before any stock check or stock step.
  if (!estProduit(p.nature)) {
    l.insert(QStringLiteral("client"), QString(""));
    l.insert(QStringLiteral("tel_client"), QString(""));
    const Rows existante = db.rawQuery(
        sqlLigneOuverte(), {QString::number(p.id), LigneVente::kPanier, c.idm, c.idSuc, c.facture});
    db.transaction([&](Executor& tx) {
      if (existante.isEmpty()) {
        insererLigne(tx, l);
        return;
      }
      // Marked to send, as every edit of a basket line.
      Row envoi = maj;
      envoi.insert(QStringLiteral("etat"), QStringLiteral("no"));
      majLigne(tx, existante.first().value(QStringLiteral("id")), envoi);
    });
    return Ajout::Ecrit;
  }

  const Rows ligneProduit =
      sansLigneProduit ? Rows()
                       : db.rawQuery(QStringLiteral("SELECT qte FROM produits WHERE id = ? LIMIT 1"), {p.id});
  // The stored quantity already counts the open baskets: the basket is added back only without it.
  const double stockActuel =
      ligneProduit.isEmpty() ? p.quantitePanier + p.stock : lecteurNombre::champ(ligneProduit.first(), "qte");
  // Without a product row, a stock of 5 and 3 in the basket allow 8; asking for 9 returns here
  // with nothing written.
  if (!c.manquePermis && stockActuel < quantite) return Ajout::StockInsuffisant;

  const QString bc = StockService::bcStr(p.barcode);
  // Here selling without stock switches the stock steps off, whereas ajouterParTape and
  // enregistrerVente2 run them for every stocked product. A missing barcode switches them off too.
  const bool etapes = !c.vendreSansStock && !bc.isEmpty();
  l.insert(QStringLiteral("client"), QVariant());
  l.insert(QStringLiteral("tel_client"), QVariant());
  l.insert(QStringLiteral("vendre_sans_stock"),
           c.vendreSansStock ? QStringLiteral("oui") : QStringLiteral("non"));
  l.insert(QStringLiteral("etat"), QStringLiteral("no"));
  Row majStock = maj;
  majStock.insert(QStringLiteral("etat"), QStringLiteral("no"));
  db.transaction([&](Executor& tx) {
    if (etapes) StockService::ensureReportInitial(tx, bc, c.idSuc, c.idm);
    const Rows existante = ligneOuverte(tx, p.id, c);
    if (existante.isEmpty())
      insererLigne(tx, l);
    else
      majLigne(tx, existante.first().value(QStringLiteral("id")), majStock);
    if (etapes) StockService::recomputeProduit(tx, bc, c.idSuc, c.idm);
  });
  return Ajout::Ecrit;
}
