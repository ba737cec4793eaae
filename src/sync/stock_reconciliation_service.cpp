/*
 * Compares the stock this device computes from its journal with the server's figures, stores each
 * difference in stock_ecarts, and carries out the decisions taken on them. A run completes the
 * journal, recomputes the branch in one worker transaction, fetches the server's sheets, then
 * rewrites the gaps in a second one. Decisions start from the stored gaps, delete the rows they
 * settle and reload the list so that the published count follows. The count, the busy flag and the
 * last message are process-wide variables, touched by the coroutines and never inside the worker
 * jobs.
 */
#include "sync/stock_reconciliation_service.h"

#include <QDebug>
#include <QJsonObject>
#include <cmath>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/travailleur_base.h"
#include "stock/stock_service.h"
#include "sync/auto_sync_service.h"
#include "sync/journal_pull_service.h"
#include "sync/pull_commun.h"

namespace {
// Last count announced. It changes in publier alone, so the value and the signal stay in step.
int ecartsPublies = 0;
// Set by reconcilier to turn away a second run while the first is suspended at an await.
bool comparaisonEnCours = false;
// Shown by the review screen when a run succeeds without comparing (online-only mode).
QString messageReconciliation = QStringLiteral("réconciliation : aucune comparaison dans cette session");

const QString kTableEcarts = QStringLiteral("stock_ecarts");

void logReconciliation(const QString& texte) {
  qInfo().noquote() << QStringLiteral("[Reconciliation] ") + texte;
}

QString jourRec() { return horloge::maintenant().date().toString(formatsDate::kJourStocke); }

// Shortest decimal form that still shows it is a decimal: 12.0, 3.5.
QString nombreMotifRec(double x) {
  // The 'f' format never yields an exponent such as 1e+06, so appending ".0" to a text without a
  // point gives a readable decimal. QString::number ignores the user's locale, so the separator is
  // a point.
  QString t = QString::number(x, 'f', QLocale::FloatingPointShortest);
  if (!t.contains(QLatin1Char('.'))) t += QStringLiteral(".0");
  return t;
}

}  // namespace

// Named namespace: coroutine frames hold these.
namespace reconciliation_stock {
struct BrancheRec {
  QString idm;
  QString idSuc;
};
// Clears the comparison flag on every way out.
struct FinComparaison {
  ~FinComparaison();
};
}  // namespace reconciliation_stock

namespace {
using reconciliation_stock::BrancheRec;

BrancheRec brancheRec() {
  const auto& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc"))};
}

// The branch's gaps replaced by the products whose figure differs from their sheet's.
int reecrireEcarts(Executor& t, const BrancheRec& b, const QHash<QString, QJsonObject>& fiches,
                   const QString& jour) {
  // The whole list is replaced: a product whose figures now agree drops off, and one taken off the
  // list without a change comes back if it still differs.
  t.rawUpdate(QStringLiteral("DELETE FROM stock_ecarts WHERE idm = ? AND id_suc = ?"), {b.idm, b.idSuc});
  // The cast lets a status stored as the integer 0 or as the text '0' match alike.
  const LignesBrutes produits = t.rawQueryListes(
      QStringLiteral(
          "SELECT barcode, produit, qte FROM produits WHERE idm = ? AND id_suc = ? "
          "AND CAST(status AS TEXT) = '0' AND nature <> 'Service' AND COALESCE(barcode, '') <> ''"),
      {b.idm, b.idSuc});
  // Column positions are looked up once, before the loop, instead of by name for each product.
  const int iBarcode = produits.colonnes.indexOf(QStringLiteral("barcode"));
  const int iProduit = produits.colonnes.indexOf(QStringLiteral("produit"));
  const int iQte = produits.colonnes.indexOf(QStringLiteral("qte"));
  auto insertion = t.insertionEnBloc(
      kTableEcarts,
      {QStringLiteral("idm"), QStringLiteral("id_suc"), QStringLiteral("barcode"), QStringLiteral("produit"),
       QStringLiteral("local"), QStringLiteral("serveur"), QStringLiteral("date_calcul")});
  int n = 0;
  for (const QVariantList& p : produits.lignes) {
    // The normalised barcode is the lookup key into the sheets. A product without a sheet is
    // skipped below: there is no server figure to compare it with.
    const QString bc = StockService::bcStr(p.at(iBarcode));
    const auto fiche = fiches.constFind(bc);
    if (bc.isEmpty() || fiche == fiches.cend()) continue;
    // A quantity that cannot be read counts as 0 on either side, so it can itself give rise to a
    // gap.
    const double local = lecteurNombre::valeur(p.at(iQte)).value_or(0);
    const double serveur = lecteurNombre::valeur(fiche->value(QLatin1String("qte")).toVariant()).value_or(0);
    // Sums of decimals carry rounding noise, hence a threshold instead of an equality test. Local
    // 12 against server 10 is kept as a gap; two equal figures are not.
    if (std::abs(local - serveur) < StockService::kEpsilon) continue;
    // The local name wins; the sheet's name only fills an empty one.
    QString nom = p.at(iProduit).toString();
    if (nom.isEmpty()) nom = fiche->value(QLatin1String("produit")).toVariant().toString();
    insertion->ajouter({b.idm, b.idSuc, bc, nom, local, serveur, jour});
    ++n;
  }
  return n;
}

void insererMouvementRec(Executor& t, const Row& ligne) { StockService::insererMouvement(t, ligne); }

// The journal rows that make `local` the figure of the whole firm: the opening balance lowered by
// the gap here, the gap itself as an inventory movement for the server and the other devices.
void ecrireGarde(Executor& t, const BrancheRec& b, const QString& bc, const Row& produit, double local,
                 double serveur, double g, const Row& contexte) {
  // The opening balance is ensured before it is lowered, so that the next step has a row to work
  // on where one can be made.
  StockService::ensureReportInitial(t, bc, b.idSuc, b.idm);
  const QString vide;
  // With local 12 and server 10, g is 2: the opening balance goes down by 2 and the movement below
  // adds 2, so the sum here stays 12. With local 7 and server 10, g is -3: the opening balance
  // rises by 3 and the movement takes 3 away.
  const int baisses = StockService::abaisserReportInitial(t, bc, b.idSuc, b.idm, g);
  const QString jour = contexte.value(QStringLiteral("jour")).toString();
  // No opening row was lowered, so one is inserted that holds the opposite of the gap. Without it
  // the movement below would shift this device's own total.
  if (baisses == 0) {
    StockService::insererReportInitial(t, produit, bc, b.idSuc, b.idm, StockService::_r4(-g), jour, local);
  }
  // The millisecond stamp is shared by all products of one decision; the barcode and the branch
  // tell their numbers apart.
  const QString num = QStringLiteral("RECON_") + bc + QLatin1Char('_') + b.idSuc + QLatin1Char('_') +
                      contexte.value(QStringLiteral("ms")).toString();
  insererMouvementRec(
      t, {{QStringLiteral("operation"), QStringLiteral("Inventaire")},
          {QStringLiteral("qte"), g},
          {QStringLiteral("num"), num},
          {QStringLiteral("iu"), num + queueIu()},
          {QStringLiteral("new_qte"), local},
          {QStringLiteral("user"), contexte.value(QStringLiteral("user"))},
          {QStringLiteral("id_user"), contexte.value(QStringLiteral("id_user"))},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("date_operation"), jour},
          {QStringLiteral("produit"), produit.value(QStringLiteral("produit")).toString()},
          {QStringLiteral("pa"), lecteurNombre::valeur(produit.value(QStringLiteral("pa"))).value_or(0)},
          {QStringLiteral("pv"), 0.0},
          {QStringLiteral("id_produit"), produit.value(QStringLiteral("id")).toString()},
          {QStringLiteral("idm"), b.idm},
          {QStringLiteral("id_suc"), b.idSuc},
          {QStringLiteral("barcode"), bc},
          {QStringLiteral("provenance"), vide},
          {QStringLiteral("destination"), vide},
          {QStringLiteral("type_entree"), vide},
          {QStringLiteral("numero_facture"), vide},
          {QStringLiteral("fournisseur"), vide},
          {QStringLiteral("devise"), vide},
          {QStringLiteral("numero_lot"), vide},
          {QStringLiteral("date_expiration"), vide},
          {QStringLiteral("qte_gros"), 0.0},
          {QStringLiteral("qte_detail"), 0.0},
          {QStringLiteral("qte_par_gros"), 0.0},
          {QStringLiteral("motif"),
           QStringLiteral("Reconciliation : quantite de l appareil retenue par l administrateur (local ") +
               nombreMotifRec(local) + QStringLiteral(", serveur ") + nombreMotifRec(serveur) +
               QLatin1Char(')')}});
  // Last, once both journal rows are in place, because the product's figure is recomputed from
  // them.
  StockService::recomputeProduit(t, bc, b.idSuc, b.idm);
}

// Settles each barcode inside the caller's transaction and returns how many products had rows
// written. A barcode without a stored gap is passed over, which also covers the second occurrence
// of a duplicate, its row being gone by then.
int garderDansTransaction(Executor& t, const BrancheRec& b, const QStringList& barcodes,
                          const Row& contexte) {
  int n = 0;
  for (const QString& brut : barcodes) {
    const QString bc = StockService::bcStr(brut);
    const Rows ecart = t.rawQuery(
        QStringLiteral("SELECT local, serveur FROM stock_ecarts WHERE idm = ? AND id_suc = ? AND barcode = ? "
                       "ORDER BY id LIMIT 1"),
        {b.idm, b.idSuc, bc});
    if (ecart.isEmpty()) continue;
    const Rows produit = t.rawQuery(QStringLiteral("SELECT id, produit, pa, pv FROM produits "
                                                   "WHERE barcode = ? AND idm = ? AND id_suc = ? LIMIT 1"),
                                    {bc, b.idm, b.idSuc});
    // The decision rests on the figures stored by the comparison, the ones shown to the
    // administrator, and not on the stock at this moment.
    const double local = lecteurNombre::valeur(ecart.first().value(QStringLiteral("local"))).value_or(0);
    const double serveur = lecteurNombre::valeur(ecart.first().value(QStringLiteral("serveur"))).value_or(0);
    const double g = StockService::_r4(local - serveur);
    // If the product no longer exists or the rounded gap is nil, nothing is written to the
    // journal, yet the gap row is still deleted. Such a product is not counted.
    const bool ecrire = !produit.isEmpty() && !StockService::estNul(g);
    if (ecrire) ecrireGarde(t, b, bc, produit.first(), local, serveur, g, contexte);
    // Every row of the product: a barcode given twice must not be decided twice.
    t.rawUpdate(QStringLiteral("DELETE FROM stock_ecarts WHERE idm = ? AND id_suc = ? AND barcode = ?"),
                {b.idm, b.idSuc, bc});
    if (ecrire) ++n;
  }
  return n;
}
}  // namespace

reconciliation_stock::FinComparaison::~FinComparaison() { comparaisonEnCours = false; }

const QString StockReconciliationService::kServeurInjoignable =
    QStringLiteral("Serveur injoignable : réessayez avec une connexion.");

StockReconciliationService& StockReconciliationService::instance() {
  static StockReconciliationService service;
  return service;
}

int StockReconciliationService::ecarts() { return ecartsPublies; }
bool StockReconciliationService::_enCours() { return comparaisonEnCours; }
const QString& StockReconciliationService::dernierMessage() { return messageReconciliation; }

void StockReconciliationService::publier(int n) {
  // An unchanged count sends no signal, which spares listeners a needless rebuild.
  if (n == ecartsPublies) return;
  ecartsPublies = n;
  Q_EMIT instance().ecartsChange(n);
}

void StockReconciliationService::reinitialiser() {
  // Goes through publier, so listeners hear of the reset when the count was not already 0.
  publier(0);
  comparaisonEnCours = false;
  messageReconciliation = QStringLiteral("réconciliation : aucune comparaison dans cette session");
}

QCoro::Task<bool> StockReconciliationService::reconcilier() {
  if (comparaisonEnCours) co_return false;
  comparaisonEnCours = true;
  // Declared after the busy test: a call that was turned away must not clear the flag of the run
  // in progress.
  reconciliation_stock::FinComparaison fin;
  try {
    const auto& p = PreferencesStore::instance();
    if (p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui"))
      co_return true;
    // Read once, before the first await. Both worker jobs get a copy, so they work on the same
    // branch even if the preferences change meanwhile.
    const BrancheRec b = brancheRec();
    if (b.idm.isEmpty() || b.idSuc.isEmpty()) co_return false;

    const std::optional<int> ajoutees = co_await JournalPullService::instance().completerJournalLocal();
    if (!ajoutees) co_return false;

    // Awaited for its effect alone: the jobs below use the connection the worker hands them, not
    // this executor.
    co_await DatabaseService::instance().database();
    // Seconds on a large branch: on the worker, while the UI goes on.
    QCoro::Task<> recalcul = pull::travailleur().executer([b](ConnexionSqlite& c) {
      c.commencer();
      try {
        // Both steps share one transaction, so a failure in the recomputation also undoes the
        // removal before it.
        StockService::supprimerReportsPosterieurs(c, b.idSuc, b.idm);
        StockService::recalculerToutDepuisJournal(c, b.idSuc, b.idm);
        c.valider();
      } catch (...) {
        c.annuler();
        throw;
      }
    });
    co_await std::move(recalcul);

    // The recomputation is already committed here. If the sheets do not come, the new stock stays
    // and the previous gaps are left as they were.
    const auto fiches = co_await JournalPullService::instance().fichesServeur();
    if (!fiches) co_return false;

    // The whole branch read against its sheets: on the worker too.
    QCoro::Task<int> comparaison =
        pull::travailleur().executer([b, fiches = std::move(*fiches), jour = jourRec()](ConnexionSqlite& c) {
          // The job owns the sheets, moved into it, and the day, worked out before it starts.
          // Deleting and rewriting the gaps in one transaction means a failure brings the old list
          // back.
          c.commencer();
          try {
            const int n = reecrireEcarts(c, b, fiches, jour);
            c.valider();
            return n;
          } catch (...) {
            c.annuler();
            throw;
          }
        });
    const int n = co_await std::move(comparaison);
    // Published after the commit, so the count never announces rows that were rolled back.
    publier(n);
    messageReconciliation =
        QStringLiteral("réconciliation : %1 ligne(s) de journal ajoutée(s), %2 écart(s) à décider")
            .arg(*ajoutees)
            .arg(n);
    logReconciliation(messageReconciliation);
    co_return true;
  } catch (const std::exception& e) {
    messageReconciliation = QStringLiteral("réconciliation : ") + texteErreur(e);
    logReconciliation(texteErreur(e));
    co_return false;
  }
}

QCoro::Task<Rows> StockReconciliationService::charger() {
  Executor* db = co_await DatabaseService::instance().database();
  const BrancheRec b = brancheRec();
  Rows lignes = db->rawQuery(
      QStringLiteral(
          "SELECT id, idm, id_suc, barcode, produit, local, serveur, date_calcul FROM stock_ecarts "
          "WHERE idm = ? AND id_suc = ? ORDER BY produit ASC"),
      {b.idm, b.idSuc});
  publier(static_cast<int>(lignes.size()));
  co_return lignes;
}

QCoro::Task<int> StockReconciliationService::rafraichirCompteur() {
  try {
    // charger publishes the count itself; this method only turns a database failure into the last
    // known figure.
    const Rows lignes = co_await charger();
    co_return static_cast<int>(lignes.size());
  } catch (const std::exception& e) {
    qWarning().noquote() << "rafraichirCompteur:" << texteErreur(e);
  }
  co_return ecartsPublies;
}

QCoro::Task<int> StockReconciliationService::garderLocal(QStringList barcodes) {
  if (barcodes.isEmpty()) co_return 0;
  const auto& p = PreferencesStore::instance();
  const BrancheRec b = brancheRec();
  // Built before the first await and used for the whole selection, so that every movement carries
  // the same user, day and stamp.
  const Row contexte{
      {QStringLiteral("user"), p.getString(QStringLiteral("nom")).value_or(QStringLiteral("Admin"))},
      {QStringLiteral("id_user"), p.texte(QStringLiteral("email"))},
      {QStringLiteral("jour"), jourRec()},
      {QStringLiteral("ms"), QString::number(horloge::epochMs())}};
  co_await DatabaseService::instance().database();
  // Capturing by reference is enough: the transaction returns its result before the coroutine can
  // suspend again. All barcodes are settled together or none is.
  const int n = DatabaseService::instance().transaction(
      [&](Executor& t) { return garderDansTransaction(t, b, barcodes, contexte); });
  co_await rafraichirCompteur();
  co_return n;
}

QCoro::Task<int> StockReconciliationService::prendreServeur(QStringList barcodes) {
  if (barcodes.isEmpty()) co_return 0;
  const auto fiches = co_await JournalPullService::instance().fichesServeur();
  // Thrown before anything is altered, so the gaps remain on the list for another try.
  if (!fiches) throw ErreurMeruva(kServeurInjoignable);
  const int m = co_await JournalPullService::instance().alignerSurServeur(barcodes, *fiches);
  // Only after the alignment: if that throws, the gaps are still there. Every requested barcode
  // leaves the list, even when fewer products were aligned, and the caller gets the number
  // aligned.
  co_await _retirer(barcodes);
  co_return m;
}

QCoro::Task<int> StockReconciliationService::_retirer(QStringList barcodes) {
  if (barcodes.isEmpty()) co_return 0;
  co_await DatabaseService::instance().database();
  const BrancheRec b = brancheRec();
  const int n = DatabaseService::instance().transaction([&](Executor& t) {
    int total = 0;
    // Barcodes are compared exactly as given, without the normalisation garderLocal applies. A
    // duplicate deletes nothing the second time, so it adds 0 to the total.
    for (const QString& bc : barcodes)
      total +=
          t.rawUpdate(QStringLiteral("DELETE FROM stock_ecarts WHERE idm = ? AND id_suc = ? AND barcode = ?"),
                      {b.idm, b.idSuc, bc});
    return total;
  });
  co_await rafraichirCompteur();
  co_return n;
}
