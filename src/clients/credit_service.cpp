/*
 * Works out what customers owe on credit and records what they pay, either in the local SQLite
 * database or, when the preference internet_only is "oui", by form posts to the server. Local debt
 * is rebuilt from sale lines and payment rows per invoice, in the pivot currency, while the
 * clients row stores totals that may also hold earlier debt tied to no invoice. A local payment is
 * first split into parts, then drawn against the debt ceilings on the server, then written in one
 * transaction. Public operations reload the shared context _ctx before using it, so a changed
 * currency, rate or mode applies from the next call.
 */
#include "clients/credit_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/connexion_sqlite.h"
#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/plafonds.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taux_change.h"
#include "core/travailleur_base.h"
#include "core/une_fois.h"
#include "stock/stock_service.h"
#include "vente/ecriture_vente.h"

const QString CreditService::kCheminCredit = QStringLiteral("/meruva/mob/api_credit.php");
// Label put in the allocations of a payment where a part has no invoice. The payment row itself is
// written with the empty invoice, and the queries here recognise earlier debt by that emptiness,
// not by this text.
const QString CreditService::kDetteAnterieure = QStringLiteral("(dette antérieure)");

namespace creditService {
namespace {

// A sale line that still counts: not deleted, on an invoice, paid or on credit.
const char* const kVenteValide =
    "(delete_time IS NULL OR delete_time = '' OR delete_time = 'no') AND status IN ('0', '5')";
}  // namespace
}  // namespace creditService

// Takes a snapshot of the preferences, so one operation works with a single pivot, rate and mode
// from start to end. Without a stored mode the service works locally, and without a stored
// currency the pivot is FC.
ContexteCredit ContexteCredit::lire() {
  const auto& p = PreferencesStore::instance();
  ContexteCredit c;
  c.idm = p.texte(QStringLiteral("idm"));
  c.idSuc = p.texte(QStringLiteral("idsuc"));
  c.nom = p.texte(QStringLiteral("nom"));
  c.email = p.texte(QStringLiteral("email"));
  c.enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  const QString devise = p.texte(QStringLiteral("devise"));
  c.pivot = devise.isEmpty() ? QStringLiteral("FC") : devise;
  c.taux = tauxChange::preference();
  return c;
}

// Turns an amount into the pivot. An empty currency is read as the pivot itself, and both codes
// are put in upper case first, so "usd" and "USD" convert alike.
double ContexteCredit::conv(const QString& devise, double montant) const {
  const QString p = pivot.toUpper();
  return conversionDevise::usdFc(montant, devise.isEmpty() ? p : devise.toUpper(), p, taux);
}

// The context is read here too, so that _ctx holds real values before the first operation reloads
// it.
CreditService::CreditService() : _ctx(ContexteCredit::lire()) {}

// Gives a new identifier at each call. A payment part must therefore keep the one it got in
// repartir, as a second split of the same payment would carry other identifiers.
QString CreditService::nouvelIu() { return QStringLiteral("JCR") + iuMicro12() + queueIu(); }

QCoro::Task<Executor*> CreditService::local() { co_return co_await DatabaseService::instance().database(); }

// ---- local side ----

namespace creditService {
namespace {
// The summaries of one customer's credit invoices from its grouped sale lines and payments.
Rows resumesDe(const ContexteCredit& ctx, const Rows& groupes, const Rows& paiements) {
  // Paid per invoice, in the pivot. Payments without an invoice gather under the empty key, which
  // no sale group has, so they lower no invoice here.
  QHash<QString, double> payes;
  // What was paid on each invoice, per currency received.
  QHash<QString, QList<QPair<QString, double>>> recus;
  for (const Row& p : paiements) {
    const QString facture = p.value(QStringLiteral("facture")).toString();
    const QString devise = enTexte::valeur(p.value(QStringLiteral("devise")));
    const double montant = lecteurNombre::valeur(p.value(QStringLiteral("montant"))).value_or(0);
    payes[facture] += ctx.conv(devise, montant);
    recus[facture].append({devise, montant});
  }

  // One invoice while its currency groups are added up: total is in the pivot, parDevise keeps the
  // amounts as sold.
  struct FactureCredit {
    QString facture, date;
    double total = 0;
    bool credit = false;
    qint64 premier = 0;
    QHash<QString, double> parDevise;  // its lines' totals, as sold
  };
  QList<FactureCredit> factures;
  // Maps an invoice to its index in factures. An index stays right when the list grows and moves
  // its elements, which a pointer would not.
  QHash<QString, qsizetype> rang;
  for (const Row& g : groupes) {
    const QString facture = g.value(QStringLiteral("facture")).toString();
    auto it = rang.constFind(facture);
    if (it == rang.constEnd()) {
      it = rang.insert(facture, factures.size());
      factures.append({facture, {}, 0, false, g.value(QStringLiteral("premier")).toLongLong(), {}});
    }
    // Taken after the append above, since growing the list would invalidate a reference taken
    // earlier.
    FactureCredit& f = factures[*it];
    const QString devise = enTexte::valeur(g.value(QStringLiteral("devise")));
    const double total = lecteurNombre::valeur(g.value(QStringLiteral("total"))).value_or(0);
    f.total += ctx.conv(devise, total);
    // Keyed in upper case, with an empty currency counted as the pivot, so that spelling alone
    // doesn't turn an invoice of one currency into one of two.
    f.parDevise[devise.isEmpty() ? ctx.pivot : devise.toUpper()] += total;
    // A single credit line marks the whole invoice as credit. Its lines with status '0' then count
    // in the total as well.
    f.credit = f.credit || g.value(QStringLiteral("credit")).toInt() > 0;
    const QString date = enTexte::valeur(g.value(QStringLiteral("date")));
    // Keeps the earliest date among the groups by comparing text, which follows time as long as
    // the dates are stored year first. A group without a date changes nothing.
    if (!date.isEmpty() && (f.date.isEmpty() || date < f.date)) f.date = date;
  }
  // Groups came by their first line; a later currency group of an earlier invoice kept its place.
  Rows resultat;
  for (const FactureCredit& f : std::as_const(factures)) {
    // Invoices with no credit line are dropped only now, because the credit line may sit in a
    // later currency group than the one that created the entry.
    if (!f.credit) continue;
    const double paye = payes.value(f.facture);
    // May be negative, when lines were removed after the customer had paid. The negative value is
    // kept in "reste" and shown positive in "a_rendre".
    const double reste = f.total - paye;
    // An invoice of one currency is owed in it; one of two, in the pivot.
    const bool uneDevise = f.parDevise.size() == 1;
    const QString devise = uneDevise ? f.parDevise.cbegin().key() : ctx.pivot;
    // For an invoice of one currency, payments are converted from what was received straight into
    // the sale's currency. With 1 USD worth 2,000 FC, an invoice of 100 USD that received 40 USD
    // and 20,000 FC has 50 USD paid and 50 USD left, while its pivot figures in FC are 200,000,
    // 100,000 and 100,000.
    double payeVente = uneDevise ? 0 : paye;
    if (uneDevise)
      for (const auto& [recue, montant] : recus.value(f.facture))
        payeVente +=
            conversionDevise::usdFc(montant, recue.isEmpty() ? ctx.pivot : recue.toUpper(), devise, ctx.taux);
    const double totalVente = uneDevise ? f.parDevise.cbegin().value() : f.total;
    // The plain keys are in the pivot and the keys ending in "_vente" in the currency of the sale.
    // Sums across invoices must use the plain ones, since two invoices may have different sale
    // currencies.
    resultat << Row{{QStringLiteral("facture"), f.facture},
                    {QStringLiteral("total"), f.total},
                    {QStringLiteral("paye"), paye},
                    {QStringLiteral("reste"), reste},
                    {QStringLiteral("date"), f.date},
                    {QStringLiteral("devise"), ctx.pivot},
                    {QStringLiteral("devise_vente"), devise},
                    {QStringLiteral("total_vente"), totalVente},
                    {QStringLiteral("paye_vente"), payeVente},
                    {QStringLiteral("reste_vente"), totalVente - payeVente},
                    // Paid beyond what it now holds (a line taken back): owed to the client.
                    {QStringLiteral("a_rendre"), std::max(0.0, -reste)},
                    {QStringLiteral("a_rendre_vente"), std::max(0.0, payeVente - totalVente)}};
  }
  // Oldest first, which is the order in which repartir settles invoices. Being stable, the sort
  // leaves invoices of the same date in the order of their first line; those without a date come
  // first.
  std::stable_sort(resultat.begin(), resultat.end(), [](const Row& a, const Row& b) {
    return a.value(QStringLiteral("date")).toString() < b.value(QStringLiteral("date")).toString();
  });
  return resultat;
}

// Summed per invoice and currency in SQL: conversion is linear, and a customer may hold thousands of
// lines. `qui` picks the customers: one by name, or every one with a credit line.
QString sqlGroupes(const QString& qui) {
  // The customer condition comes before "idm = ?", so its own parameters must be bound first. A
  // line counts as price plus tax less discount: 100 + 16 - 6 gives 110, and a NULL part counts 0.
  // NULLIF keeps an empty date from winning MIN, and MAX(status = '5') is 1 as soon as one line of
  // the group is on credit.
  return QStringLiteral(
             "SELECT client, facture, devise, SUM(COALESCE(tot_pv, 0) + COALESCE(tva, 0) - "
             "COALESCE(remise, 0)) AS total, MIN(NULLIF(date_operation, '')) AS date, MAX(status = '5') "
             "AS credit, MIN(id) AS premier FROM ventes WHERE %1 AND idm = ? AND facture IS NOT NULL "
             "AND facture <> '' AND %2 GROUP BY client, facture, devise ORDER BY premier")
      .arg(qui, QLatin1String(creditService::kVenteValide));
}

// Cancelled payments, those with status '1', are left out. NULL and empty invoices fall in one
// group, and the parameters are bound in the same order as for sqlGroupes.
QString sqlPaiements(const QString& qui) {
  return QStringLiteral(
             "SELECT client, COALESCE(facture, '') AS facture, devise, SUM(montant) AS montant FROM "
             "journaliers WHERE %1 AND idm = ? AND (status IS NULL OR status <> '1') GROUP BY client, "
             "COALESCE(facture, ''), devise")
      .arg(qui);
}

// Credit lines are few: walked from the status index.
const QString kClientsACredit = QStringLiteral(
    "client IN (SELECT client FROM ventes WHERE idm = ? AND status = '5' AND delete_time = 'no' AND +client "
    "IS NOT NULL AND +client <> '')");
}  // namespace
}  // namespace creditService

// Returns the credit invoices of one customer whatever is left on them, settled and overpaid ones
// included. facturesLocales narrows this to the unpaid ones.
Rows CreditService::resumesLocaux(Executor& db, const ContexteCredit& ctx, const QString& client) {
  const QString qui = QStringLiteral("client = ?");
  return creditService::resumesDe(ctx, db.rawQuery(creditService::sqlGroupes(qui), {client, ctx.idm}),
                                  db.rawQuery(creditService::sqlPaiements(qui), {client, ctx.idm}));
}

// Reads the whole firm with two queries instead of two per customer, then sorts the rows by name
// and summarises them one customer at a time. The idm is bound twice, once inside the customer
// condition and once for the outer filter.
QHash<QString, Rows> CreditService::resumesDesClientsACredit(Executor& db, const ContexteCredit& ctx) {
  QHash<QString, Rows> groupes, paiements;
  for (const Row& g :
       db.rawQuery(creditService::sqlGroupes(creditService::kClientsACredit), {ctx.idm, ctx.idm}))
    groupes[g.value(QStringLiteral("client")).toString()] << g;
  for (const Row& p :
       db.rawQuery(creditService::sqlPaiements(creditService::kClientsACredit), {ctx.idm, ctx.idm}))
    paiements[p.value(QStringLiteral("client")).toString()] << p;
  QHash<QString, Rows> resumes;
  // Walks the sales, so a customer needs sale lines to appear. One without payments gets an empty
  // list from value() and owes the full totals.
  for (auto it = groupes.cbegin(); it != groupes.cend(); ++it)
    resumes.insert(it.key(), creditService::resumesDe(ctx, it.value(), paiements.value(it.key())));
  return resumes;
}

namespace creditService {
namespace {
// Has the same keys as situationDe, so a customer without a record reads as zero amounts and
// callers need no separate case.
Row situationVide() {
  return {{QStringLiteral("montant"), 0.0},
          {QStringLiteral("paye"), 0.0},
          {QStringLiteral("restant"), 0.0},
          {QStringLiteral("devise"), QString()}};
}

// From the columns of a clients row.
Row situationDe(const Row& c) {
  // Renames the columns: montant_paye becomes "paye" and montant_restant becomes "restant". A
  // value that can't be read as a number counts 0, which is why situationClient checks a server's
  // row before passing it here.
  return {
      {QStringLiteral("montant"), lecteurNombre::valeur(c.value(QStringLiteral("montant"))).value_or(0)},
      {QStringLiteral("paye"), lecteurNombre::valeur(c.value(QStringLiteral("montant_paye"))).value_or(0)},
      {QStringLiteral("restant"),
       lecteurNombre::valeur(c.value(QStringLiteral("montant_restant"))).value_or(0)},
      {QStringLiteral("devise"), enTexte::valeur(c.value(QStringLiteral("devise")))}};
}

// The full shape of a paiementsFacture answer, returned as it stands when there is nothing to look
// up.
Row paiementsVides(const QString& pivot) {
  return {{QStringLiteral("lignes"), QVariantList{}},
          {QStringLiteral("total"), 0.0},
          {QStringLiteral("hors_facture"), 0.0},
          {QStringLiteral("pivot"), pivot}};
}

// Adds one column over the rows without any conversion, so the key must name amounts of a single
// currency. A missing key adds 0.
double somme(const Rows& lignes, const char* cle) {
  double s = 0;
  for (const Row& l : lignes) s += l.value(QLatin1String(cle)).toDouble();
  return s;
}
}  // namespace
}  // namespace creditService

// Compares total and paid in centimes, so that the tiny residue of a floating conversion doesn't
// keep a settled invoice in the list. Overpaid invoices drop out too, so they don't reduce what is
// owed on the others.
Rows CreditService::facturesLocales(Executor& db, const ContexteCredit& ctx, const QString& client) {
  Rows nonSoldees;
  for (const Row& f : resumesLocaux(db, ctx, client))
    if (montants::centimes(lecteurNombre::champ(f, "total")) >
        montants::centimes(lecteurNombre::champ(f, "paye")))
      nonSoldees << f;
  return nonSoldees;
}

// Reads the debt from the customer's record alone. The list has exactly one entry, which lets
// duClient take first() without a check; an empty or "inconnu" currency becomes the pivot.
QList<CreditService::Du> CreditService::duFiche(const Row& fiche, const QString& pivot) {
  const QString devise = enTexte::valeur(fiche.value(QStringLiteral("devise")));
  return {Du{devise.isEmpty() || devise == QLatin1String("inconnu") ? pivot : devise,
             lecteurNombre::valeur(fiche.value(QStringLiteral("montant"))).value_or(0),
             lecteurNombre::valeur(fiche.value(QStringLiteral("montant_paye"))).value_or(0),
             lecteurNombre::valeur(fiche.value(QStringLiteral("montant_restant"))).value_or(0)}};
}

// Gives what is owed in each currency, from the invoices and then from the record. Say the pivot
// is FC and 1 USD is worth 2,000 FC: with 50 USD and 30,000 FC left on invoices, they explain
// 130,000 FC. A record holding 150,000 FC then adds 20,000 of earlier debt, and the result is 50
// USD and 50,000 FC.
QList<CreditService::Du> CreditService::duClient(const ContexteCredit& ctx, const Row& fiche,
                                                 const Rows& resumes) {
  Rows factures;
  QList<Du> du;
  // Adds to the entry of that currency, or opens one at the end, so the currencies stay in order
  // of first appearance.
  const auto ajouter = [&du](const QString& devise, double total, double paye, double reste, double rendre) {
    auto it = std::find_if(du.begin(), du.end(), [&](const Du& d) { return d.devise == devise; });
    if (it == du.end()) it = du.insert(du.end(), Du{devise});
    it->total += total;
    it->paye += paye;
    it->reste += reste;
    it->rendre += rendre;
  };
  const auto nombre = [](const Row& f, const char* cle) { return lecteurNombre::champ(f, cle); };
  for (const Row& f : resumes) {
    const QString devise = f.value(QStringLiteral("devise_vente")).toString();
    // Whether an invoice is owed is decided in the pivot, but its amounts are added in the
    // currency of the sale. An overpaid invoice goes to "rendre" alone and stays out of factures:
    // its negative remainder would otherwise swell the earlier debt computed below.
    if (montants::centimes(nombre(f, "reste")) > 0) {
      factures << f;
      ajouter(devise, nombre(f, "total_vente"), nombre(f, "paye_vente"), nombre(f, "reste_vente"), 0);
    } else if (montants::centimes(nombre(f, "a_rendre_vente")) > 0) {
      ajouter(devise, 0, 0, 0, nombre(f, "a_rendre_vente"));
    }
  }
  // With nothing owed or to give back on invoices, the record is the sole source, including for a
  // debt that has no invoice at all.
  if (du.isEmpty()) return duFiche(fiche, ctx.pivot);
  // The record's remainder beyond the invoices is earlier debt, as a payment settles it.
  const Du tenu = duFiche(fiche, ctx.pivot).first();
  const double anterieure = ctx.conv(tenu.devise, tenu.reste) - creditService::somme(factures, "reste");
  // A gap of 50 centimes or less is taken as rounding, the same tolerance as in recalculerLocal.
  // The difference was computed in the pivot, so it is converted back to the record's currency
  // before it is added.
  if (montants::centimes(anterieure) > 50) {
    const double enFiche = conversionDevise::usdFc(anterieure, ctx.pivot, tenu.devise, ctx.taux);
    ajouter(tenu.devise, enFiche, 0, enFiche, 0);
  }
  return du;
}

// Writes the list under the keys that depuisVariant reads back. A field added to one must be added
// to the other, or it is lost on the way.
QVariantList CreditService::enVariant(const QList<Du>& du) {
  QVariantList l;
  for (const Du& d : du)
    l << QVariantMap{{QStringLiteral("devise"), d.devise},
                     {QStringLiteral("total"), d.total},
                     {QStringLiteral("paye"), d.paye},
                     {QStringLiteral("reste"), d.reste},
                     {QStringLiteral("rendre"), d.rendre}};
  return l;
}

QList<CreditService::Du> CreditService::depuisVariant(const QVariant& v) {
  QList<Du> du;
  for (const QVariant& e : v.toList()) {
    const QVariantMap m = e.toMap();
    du << Du{m.value(QStringLiteral("devise")).toString(), lecteurNombre::champ(m, "total"),
             lecteurNombre::champ(m, "paye"), lecteurNombre::champ(m, "reste"),
             lecteurNombre::champ(m, "rendre")};
  }
  return du;
}

// If several rows bear the name, the one with the lowest id is read. No row gives zeros, not an
// error.
Row CreditService::situationLocale(Executor& db, const ContexteCredit& ctx, const QString& client) {
  const Rows r =
      db.rawQuery(QStringLiteral("SELECT montant, montant_paye, montant_restant, devise FROM clients "
                                 "WHERE client = ? AND idm = ? ORDER BY id LIMIT 1"),
                  {client, ctx.idm});
  if (r.isEmpty()) return creditService::situationVide();
  return creditService::situationDe(r.first());
}

// Rewrites the stored totals from the unpaid invoices, unless that would erase earlier debt. With
// 80,000 left on invoices and 100,000 in the record, it returns false and writes nothing; with
// 80,000.30 in the record, the 30 centimes pass as rounding and the row is rewritten. A customer
// with no unpaid invoice and no remainder gets zeros and 'clos'.
bool CreditService::recalculerLocal(Executor& db, const ContexteCredit& ctx, const QString& client) {
  const Rows factures = facturesLocales(db, ctx, client);
  double du = creditService::somme(factures, "reste");
  if (montants::centimes(du) <= 0) du = 0;
  const double restant = situationLocale(db, ctx, client).value(QStringLiteral("restant")).toDouble();
  // More than the invoices explain: the stored remainder holds earlier debt.
  if (montants::centimes(restant) - montants::centimes(du) > 50) return false;
  // Held until the function returns, so that it covers the update that follows. The other writes
  // to clients here open the same scope first.
  const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
  db.rawUpdate(QStringLiteral("UPDATE clients SET montant = ?, montant_paye = ?, montant_restant = ?, "
                              "status_commande = ?, etat = 'no' WHERE client = ? AND idm = ?"),
               {creditService::somme(factures, "total"), creditService::somme(factures, "paye"), du,
                du > 0 ? QStringLiteral("encours") : QStringLiteral("clos"), client, ctx.idm});
  return true;
}

// Splits a payment over the unpaid invoices, oldest first, and writes nothing. With 1 USD worth
// 2,000 FC, 60 USD is 120,000 FC: on debts of 100,000 and 50,000 the first part takes 100,000 (50
// USD) and the second 20,000 (10 USD), leaving 30,000. What exceeds invoices and earlier debt is
// in no part.
QList<CreditService::Affectation> CreditService::repartir(Executor& db, const ContexteCredit& ctx,
                                                          const QString& client, const QString& devise,
                                                          const QString& factureCible, double montant) {
  Rows liste = facturesLocales(db, ctx, client);
  const QString cible = factureCible.trimmed();
  if (!cible.isEmpty())
    std::stable_sort(liste.begin(), liste.end(), [&](const Row& a, const Row& b) {
      // Puts the chosen invoice first and keeps the others by date. In the example above, choosing
      // the second invoice gives it 50,000, then 70,000 goes to the older one. A name that matches
      // no invoice leaves the plain date order.
      const bool ca = a.value(QStringLiteral("facture")).toString() == cible;
      const bool cb = b.value(QStringLiteral("facture")).toString() == cible;
      if (ca != cb) return ca;
      return a.value(QStringLiteral("date")).toString() < b.value(QStringLiteral("date")).toString();
    });
  // The debt falls by the pivot's value; each row keeps its share of what was received, in its currency.
  const QString recue = devise.trimmed().isEmpty() ? ctx.pivot : devise.trimmed();
  const double converti = ctx.conv(recue, montant);
  // Brings a pivot share back to the received currency by the ratio of this payment, so that the
  // shares add up to the amount handed over. A payment in the pivot needs no ratio, and a
  // converted amount of 0 must not become a divisor.
  const auto partRecue = [&](double enPivot) {
    return recue.compare(ctx.pivot, Qt::CaseInsensitive) == 0 || converti == 0 ? enPivot
                                                                               : enPivot * montant / converti;
  };
  QList<Affectation> parts;
  double reste = converti;
  for (const Row& f : std::as_const(liste)) {
    if (montants::centimes(reste) <= 0) break;
    const double du = f.value(QStringLiteral("reste")).toDouble();
    // The list was filtered by comparing total and paid in centimes one against the other. Their
    // difference can still be less than one centime, and would make a payment row of nothing.
    if (montants::centimes(du) <= 0) continue;
    const double applique = std::min(reste, du);
    parts << Affectation{f.value(QStringLiteral("facture")).toString(),
                         applique,
                         partRecue(applique),
                         du - applique,
                         recue,
                         nouvelIu()};
    reste -= applique;
  }
  // What the invoices didn't absorb goes to earlier debt: the record's remainder less what is left
  // on all the invoices, and not below 0. With 150,000 in the record and 130,000 on invoices, at
  // most 20,000 goes there, as a part whose invoice is empty.
  if (montants::centimes(reste) > 0) {
    const double anterieure =
        std::max(0.0, situationLocale(db, ctx, client).value(QStringLiteral("restant")).toDouble() -
                          creditService::somme(liste, "reste"));
    const double applique = std::min(reste, anterieure);
    if (montants::centimes(applique) > 0)
      parts << Affectation{QString(), applique,  partRecue(applique), anterieure - applique,
                           recue,     nouvelIu()};
  }
  return parts;
}

// Writes the payment rows, then lowers the customer's record. It must run inside a transaction, as
// payer does, because a refused ceiling throws after earlier parts may have been written. Parts
// already split are passed in so that their identifiers stay those announced to the server;
// without them the split is made here.
Row CreditService::payerLocal(Executor& db, const ContexteCredit& ctx, const QString& client,
                              const QString& devise, const QString& factureCible, const QString& mode,
                              double montant, std::optional<QList<Affectation>> dejaReparties) {
  const QList<Affectation> parts =
      dejaReparties ? *dejaReparties : repartir(db, ctx, client, devise, factureCible, montant);
  // Same currency rule and same ratio as in repartir, so the totals returned at the end agree with
  // the parts.
  const QString recue = devise.trimmed().isEmpty() ? ctx.pivot : devise.trimmed();
  const double converti = ctx.conv(recue, montant);
  const auto partRecue = [&](double enPivot) {
    return recue.compare(ctx.pivot, Qt::CaseInsensitive) == 0 || converti == 0 ? enPivot
                                                                               : enPivot * montant / converti;
  };
  // Dereferenced without a test, so kPlafondDette has to be a name that parNom knows.
  const plafonds::Plafond& dette = *plafonds::parNom(QString::fromLatin1(kPlafondDette));
  const QString jour = horloge::maintenant().date().toString(formatsDate::kJourStocke);
  // Counts down from the converted amount as parts are written; whatever remains at the end was
  // not allocated.
  double reste = converti;
  QVariantList allocations;
  PreferencesVente vendeur;
  vendeur.email = ctx.email;
  vendeur.nom = ctx.nom;
  vendeur.idm = ctx.idm;
  vendeur.idSuc = ctx.idSuc;
  SaisieVente saisie;
  saisie.client = client;
  saisie.modePaiement = mode;
  for (const Affectation& p : parts) {
    // The rule the server holds the firm's devices to, on what this device knows.
    if (!p.facture.isEmpty())
      if (const QString non = plafonds::refus(dette, plafonds::etatLocal(db, dette, ctx.idm, p.facture),
                                              p.devise, plafonds::unites(dette.tirages, p.recu));
          !non.isEmpty())
        throw plafonds::Depasse(non + QLatin1Char('.'));
    MontantsVente verse;
    verse.devise = p.devise;
    verse.recu = p.recu;
    // The row takes the identifier given in repartir, the same one payer puts in its request to
    // draw on the ceiling.
    ecritureVente::ecrireVersement(db, vendeur, saisie, verse, jour, p.facture, p.iu);
    allocations << Row{{QStringLiteral("facture"), p.facture.isEmpty() ? kDetteAnterieure : p.facture},
                       {QStringLiteral("montant"), p.enPivot},
                       {QStringLiteral("nouveau_reste"), p.nouveauReste}};
    reste -= p.enPivot;
  }
  // Only what found a debt counts as paid. With 100 USD received, worth 200,000 FC, on a debt of
  // 150,000 FC, alloue is 150,000 and 50,000 is returned as not allocated, which is 75 and 25 USD
  // in the received currency.
  const double alloue = converti - reste;
  const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
  // When nothing was allocated the record stays untouched. In the UPDATE, SQLite evaluates the
  // right-hand sides on the old row, so the CASE compares the remainder before this payment with
  // the amount paid. centimes() is not built into SQLite, so the connection in use has to provide
  // it.
  if (montants::centimes(alloue) > 0)
    db.rawUpdate(
        QStringLiteral("UPDATE clients SET montant_paye = COALESCE(montant_paye, 0) + ?1, "
                       "montant_restant = MAX(0, COALESCE(montant_restant, 0) - ?1), "
                       "status_commande = CASE WHEN centimes(COALESCE(montant_restant, 0)) <= centimes(?1) "
                       "THEN 'clos' ELSE 'encours' END, etat = 'no' WHERE client = ?2 AND idm = ?3"),
        {alloue, client, ctx.idm});
  // Figures come in pairs, in the pivot and with "_recu" in the currency received, so that a
  // receipt can show what was handed over without converting again.
  return {{QStringLiteral("status"), QStringLiteral("success")},
          {QStringLiteral("alloue"), alloue},
          {QStringLiteral("reste_non_alloue"), reste},
          {QStringLiteral("alloue_recu"), partRecue(alloue)},
          {QStringLiteral("reste_non_alloue_recu"), partRecue(reste)},
          {QStringLiteral("devise_recue"), recue},
          {QStringLiteral("allocations"), allocations}};
}

// ---- server side ----

namespace creditService {
namespace {
ChampsFormulaire champs(const QString& action, const ContexteCredit& ctx) {
  return {{QStringLiteral("action"), action}, {QStringLiteral("idm"), ctx.idm}};
}

void ajouter(ChampsFormulaire& c, const char* cle, const QString& valeur) {
  c.append({QString::fromLatin1(cle), valeur});
}

// Writes a number without exponent or useless zeros: 12.5 goes from "12.500000" to "12.5" and 2000
// from "2000.000000" to "2000". The six fixed decimals matter, since without a decimal point the
// pattern would strip the zeros of 2000 itself.
QString decimal(double v) {
  return QString::number(v, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Sends the pivot and rate of this device along, so that the request states the terms in which its
// amounts are to be read.
void pivotTaux(ChampsFormulaire& c, const ContexteCredit& ctx) {
  creditService::ajouter(c, "pivot", ctx.pivot);
  creditService::ajouter(c, "taux", creditService::decimal(ctx.taux));
}

// An answer whose data is not an array gives an empty list. An element that is no object still
// gives a row, an empty one.
Rows liste(const QJsonValue& data) {
  Rows r;
  if (!data.isArray()) return r;
  for (const QJsonValue& v : data.toArray()) r << v.toObject().toVariantMap();
  return r;
}

// A server's amounts; missing ones count 0, one that is no number refuses the answer.
void lireNombres(Row& r, std::initializer_list<const char*> cles) {
  for (const char* cle : cles) r[QString::fromLatin1(cle)] = nombresRecus::champ(r, cle);
}
}  // namespace
}  // namespace creditService

// Sends one request and turns failures into exceptions. refusEstErreur decides what a "status" of
// "error" means: true throws with the server's message, false hands the answer back, as the
// background upkeep calls and the list of credit customers want.
QCoro::Task<QJsonObject> CreditService::post(ChampsFormulaire champs, bool refusEstErreur) {
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kCheminCredit, champs, horloge::delaiMs(kDelaiMs));
  if (r.echec == EchecServeur::ErreurHttp)
    throw ErreurServeur(r.echec, QStringLiteral("HTTP %1").arg(r.statutHttp));
  r.lireJson();
  r.leverSiEchec();
  // A refusal is no answer: shown as one, a payment would read as recorded.
  if (refusEstErreur && r.json.value(QStringLiteral("status")).toString() == QLatin1String("error")) {
    const QString m = serveur::message(r.json);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Le serveur a refusé l'opération de crédit.") : m);
  }
  co_return r.json;
}

// ---- operations ----

QCoro::Task<Rows> CreditService::facturesNonSoldees(QString client) {
  // Reloaded at the start of each operation, because this object may outlive a change of
  // preferences.
  _ctx = ContexteCredit::lire();
  client = client.trimmed();
  if (client.isEmpty()) co_return Rows{};
  if (_ctx.enLigne) {
    ChampsFormulaire c = creditService::champs(QStringLiteral("get_factures"), _ctx);
    creditService::ajouter(c, "client", client);
    creditService::pivotTaux(c, _ctx);
    const QJsonObject r = co_await post(c, true);
    Rows liste = creditService::liste(r.value(QStringLiteral("data")));
    for (Row& f : liste) {
      creditService::lireNombres(f, {"total", "paye", "reste"});
      f[QStringLiteral("facture")] =
          serveur::texte(QJsonValue::fromVariant(f.value(QStringLiteral("facture"))));
      // The request named the pivot, so amounts that come without a currency are labelled with it.
      if (enTexte::valeur(f.value(QStringLiteral("devise"))).isEmpty())
        f[QStringLiteral("devise")] = _ctx.pivot;
    }
    co_return liste;
  }
  Executor* db = co_await local();
  co_return facturesLocales(*db, _ctx, client);
}

// Looks among all the credit invoices, settled ones included, so an invoice just paid off is still
// found. Online, or for an unknown invoice, there is no summary. The invoice must match exactly,
// as only the customer's name is trimmed.
QCoro::Task<std::optional<Row>> CreditService::resumeFacture(QString client, QString facture) {
  _ctx = ContexteCredit::lire();
  client = client.trimmed();
  if (client.isEmpty() || _ctx.enLigne) co_return std::nullopt;
  Executor* db = co_await local();
  for (const Row& f : resumesLocaux(*db, _ctx, client))
    if (f.value(QStringLiteral("facture")).toString() == facture) co_return f;
  co_return std::nullopt;
}

// Sums the unpaid invoices in the pivot. Earlier debt is not part of it; that has to be read
// through situationClient.
QCoro::Task<double> CreditService::soldeClient(QString client) {
  const Rows f = co_await facturesNonSoldees(client);
  co_return creditService::somme(f, "reste");
}

// A failure reaches the caller: an empty situation would drop the earlier debt from the total owed.
QCoro::Task<Row> CreditService::situationClient(QString client) {
  _ctx = ContexteCredit::lire();
  client = client.trimmed();
  if (_ctx.enLigne) {
    ChampsFormulaire c = creditService::champs(QStringLiteral("get_situation"), _ctx);
    creditService::ajouter(c, "client", client);
    const QJsonObject r = co_await post(c, true);
    const QJsonValue data = r.value(QStringLiteral("data"));
    if (!data.isObject()) co_return creditService::situationVide();  // a customer without a record
    QVariantMap ligne = data.toObject().toVariantMap();
    // Checked before situationDe, which would read an unusable figure as 0 and so as no debt.
    nombresRecus::exigerLigne(ligne, {QStringLiteral("montant"), QStringLiteral("montant_paye"),
                                      QStringLiteral("montant_restant")});
    co_return creditService::situationDe(ligne);
  }
  Executor* db = co_await local();
  co_return situationLocale(*db, _ctx, client);
}

// Online, a failure is logged and the caller goes on, as this only refreshes stored totals.
// Locally, an exception reaches the caller, and a record holding earlier debt is left as it was.
QCoro::Task<> CreditService::recalculerCacheClient(QString client) {
  _ctx = ContexteCredit::lire();
  client = client.trimmed();
  if (client.isEmpty()) co_return;
  if (_ctx.enLigne) {
    try {
      ChampsFormulaire c = creditService::champs(QStringLiteral("recalculer"), _ctx);
      creditService::ajouter(c, "client", client);
      creditService::pivotTaux(c, _ctx);
      co_await post(c, false);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Recalcul crédit non fait: ") + texteErreur(e);
    }
    co_return;
  }
  Executor* db = co_await local();
  recalculerLocal(*db, _ctx, client);
}

namespace creditService {
namespace {
// A scan of every sale line: on a reader of its own, so a large firm's register stays fluid.
// Credit lines are few: walked from the status index, not from the customer index (which spares
// the DISTINCT its sort but reads every line of the firm).
const QString kClientsCredit = QStringLiteral(
    "SELECT DISTINCT client FROM (SELECT client FROM ventes WHERE idm = ? AND status = '5' AND delete_time = "
    "'no' AND +client IS NOT NULL AND +client <> '' LIMIT -1)");

// idm is captured by value because the job runs later, on the worker, when the caller's reference
// may be gone. The static reader is created at the first call and kept for the next ones.
QCoro::Task<QSet<QString>> clientsCreditSurLecteur(const QString& idm) {
  static TravailleurBase lecteur;
  return lecteur.executer([idm](ConnexionSqlite& c) {
    QSet<QString> n;
    for (const Row& r : c.rawQuery(kClientsCredit, {idm}))
      n.insert(r.value(QStringLiteral("client")).toString());
    return n;
  });
}
}  // namespace
}  // namespace creditService

// Meant to mark names in a list, so a failure is logged and gives an empty set. An empty result
// can therefore mean no credit customers or a reading that failed.
QCoro::Task<QSet<QString>> CreditService::clientsAvecCreditParFacture() {
  _ctx = ContexteCredit::lire();
  QSet<QString> noms;
  try {
    if (_ctx.enLigne) {
      const QJsonObject r =
          co_await post(creditService::champs(QStringLiteral("clients_credit_actif"), _ctx), false);
      for (const QJsonValue& v : r.value(QStringLiteral("data")).toArray()) noms.insert(serveur::texte(v));
      co_return noms;
    }
    // The executor it returns is not used: the wait makes sure the main database has been opened
    // before the reader goes to it.
    co_await local();
    noms = co_await creditService::clientsCreditSurLecteur(_ctx.idm);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Clients à crédit non lus: ") + texteErreur(e);
    noms.clear();
  }
  co_return noms;
}

// Records a payment and returns the allocations. Online, one request carries it all and the
// reference goes with it; locally, the reference plays no part and the steps are split, draw on
// the ceilings, then write. An exception means the caller must not show the payment as recorded.
QCoro::Task<Row> CreditService::payer(QString client, QString devise, QString factureCible, QString mode,
                                      QString reference, double montant) {
  _ctx = ContexteCredit::lire();
  if (_ctx.enLigne) {
    ChampsFormulaire c = creditService::champs(QStringLiteral("payer"), _ctx);
    creditService::ajouter(c, "id_suc", _ctx.idSuc);
    creditService::ajouter(c, "client", client);
    // The debt's figure in the pivot, and what was received for the payment rows.
    const QString recue = devise.trimmed().isEmpty() ? _ctx.pivot : devise.trimmed();
    // The debt falls in the pivot but the cash came in its own currency, so both go out. For 60
    // USD with 1 USD worth 2,000 FC and FC as pivot, montant is 120000 with devise FC, and
    // montant_recu is 60 with devise_recue USD.
    creditService::ajouter(c, "montant", creditService::decimal(_ctx.conv(recue, montant)));
    creditService::ajouter(c, "mode", mode);
    creditService::ajouter(c, "devise", _ctx.pivot);
    creditService::ajouter(c, "montant_recu", creditService::decimal(montant));
    creditService::ajouter(c, "devise_recue", recue);
    creditService::ajouter(c, "user", _ctx.nom);
    creditService::ajouter(c, "id_user", _ctx.email);
    creditService::pivotTaux(c, _ctx);
    if (!factureCible.trimmed().isEmpty()) creditService::ajouter(c, "facture_cible", factureCible);
    // Optional fields go in before uneFois::signer, which has to be given the complete list.
    if (!reference.isEmpty()) creditService::ajouter(c, "ref", reference);
    // The route draws on the firm's debts as this device would: its refusal says where.
    uneFois::signer(c);
    const QJsonObject r = co_await post(c, true);
    co_return r.toVariantMap();
  }
  Executor* db = co_await local();
  // A copy, because _ctx belongs to the object: another operation started during the wait below
  // would replace it, and the payment would be split at one rate and written at another.
  const ContexteCredit ctx = _ctx;
  // Each invoice's share drawn from the server first, so that two devices cannot both settle it.
  const QList<Affectation> parts = repartir(*db, ctx, client, devise, factureCible, montant);
  QList<plafonds::Demande> demandes;
  // Earlier debt has no invoice to draw on, so its part is left out of the requests and is written
  // locally without a draw.
  for (const Affectation& p : parts)
    if (!p.facture.isEmpty())
      demandes << plafonds::Demande{QString::fromLatin1(kPlafondDette), p.facture, p.iu, p.recu, p.devise};
  // Done before the transaction opens: waiting for the network inside it would keep the database
  // locked.
  const plafonds::Issue issue = co_await plafonds::tirer(demandes);
  plafonds::RenduSiEchec rendu(issue, demandes);
  // Every line and the cache in one transaction: a failure midway leaves the debt as it was.
  Row resultat = DatabaseService::instance().transaction(
      [&](Executor& tx) { return payerLocal(tx, ctx, client, devise, factureCible, mode, montant, parts); });
  // Reached only when the transaction returned normally. If it throws, rendu is destroyed without
  // this call and the draws are not taken as used.
  rendu.fait();
  co_return resultat;
}

// Forgives the debt without recording a payment. A customer with 150,000 due and 50,000 paid ends
// with a total of 50,000, 50,000 paid and 0 left, so the amount really received stays visible.
QCoro::Task<> CreditService::annulerToutesLesDettes(QString client) {
  _ctx = ContexteCredit::lire();
  client = client.trimmed();
  if (client.isEmpty()) co_return;
  if (_ctx.enLigne) {
    ChampsFormulaire c = creditService::champs(QStringLiteral("annuler_dettes"), _ctx);
    creditService::ajouter(c, "id_suc", _ctx.idSuc);
    creditService::ajouter(c, "client", client);
    creditService::ajouter(c, "user", _ctx.nom);
    co_await post(c, true);
    co_return;
  }
  co_await local();
  const QString idm = _ctx.idm;
  DatabaseService::instance().transaction([&](Executor& tx) {
    const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
    // The credit lines are settled in the same transaction as the record. Changing the record
    // alone would let the debt come back at the next recalculation from the invoices.
    ecritureVente::solderCredits(tx, idm, client);
    tx.rawUpdate(
        QStringLiteral("UPDATE clients SET montant = COALESCE(montant_paye, 0), montant_restant = 0, "
                       "status_commande = 'clos', etat = 'no' WHERE client = ? AND idm = ?"),
        {client, idm});
  });
}

// Lists the payments of one invoice, cancelled ones included and marked "annule", with their total
// in the pivot. "hors_facture" is separate: it covers the customer's payments tied to no invoice,
// whichever invoice is asked for.
QCoro::Task<Row> CreditService::paiementsFacture(QString client, QString facture) {
  _ctx = ContexteCredit::lire();
  client = client.trimmed();
  facture = facture.trimmed();
  Row resultat = creditService::paiementsVides(_ctx.pivot);
  if (client.isEmpty() || facture.isEmpty()) co_return resultat;
  QVariantList lignes;
  double horsFacture = 0;
  if (_ctx.enLigne) {
    ChampsFormulaire c = creditService::champs(QStringLiteral("get_paiements"), _ctx);
    creditService::ajouter(c, "client", client);
    creditService::ajouter(c, "facture", facture);
    creditService::pivotTaux(c, _ctx);
    const QJsonObject r = co_await post(c, true);
    if (!r.value(QStringLiteral("data")).isArray()) co_return resultat;
    for (Row l : creditService::liste(r.value(QStringLiteral("data")))) {
      creditService::lireNombres(l, {"montant", "montant_pivot"});
      l[QStringLiteral("annule")] = enTexte::valeur(l.value(QStringLiteral("status"))) == QLatin1String("1");
      lignes << l;
    }
    horsFacture =
        nombresRecus::exiger(r.value(QStringLiteral("hors_facture")), QStringLiteral("hors_facture"));
  } else {
    Executor* db = co_await local();
    for (Row l :
         db->rawQuery(QStringLiteral("SELECT id, iu, facture, montant, devise, mode_paiement, user, status, "
                                     "date_operation, id_suc FROM journaliers WHERE client = ? AND idm = ? "
                                     "AND facture = ? ORDER BY date_operation, id"),
                      {client, _ctx.idm, facture})) {
      const double m = lecteurNombre::valeur(l.value(QStringLiteral("montant"))).value_or(0);
      // Adds the keys that the server's rows carry, so that the total below and the screen treat
      // both sources alike.
      l[QStringLiteral("montant")] = m;
      l[QStringLiteral("montant_pivot")] = _ctx.conv(enTexte::valeur(l.value(QStringLiteral("devise"))), m);
      l[QStringLiteral("annule")] = enTexte::valeur(l.value(QStringLiteral("status"))) == QLatin1String("1");
      lignes << l;
    }
    for (const Row& p :
         db->rawQuery(QStringLiteral("SELECT devise, SUM(montant) AS montant FROM journaliers "
                                     "WHERE client = ? AND idm = ? AND (status IS NULL OR status "
                                     "<> '1') AND (facture IS NULL OR facture = '') GROUP BY devise"),
                      {client, _ctx.idm}))
      horsFacture += _ctx.conv(enTexte::valeur(p.value(QStringLiteral("devise"))),
                               lecteurNombre::valeur(p.value(QStringLiteral("montant"))).value_or(0));
  }
  double total = 0;
  for (const QVariant& v : std::as_const(lignes)) {
    const Row l = v.toMap();
    // Cancelled payments stay in the list for the record but add nothing to the total.
    if (!l.value(QStringLiteral("annule")).toBool())
      total += l.value(QStringLiteral("montant_pivot")).toDouble();
  }
  resultat[QStringLiteral("lignes")] = lignes;
  resultat[QStringLiteral("total")] = montants::arrondi(total);
  resultat[QStringLiteral("hors_facture")] = montants::arrondi(horsFacture);
  co_return resultat;
}

// Locally, lines of any status are given as long as they are not deleted, in the order they were
// entered.
QCoro::Task<Rows> CreditService::articlesFacture(QString facture) {
  _ctx = ContexteCredit::lire();
  if (_ctx.enLigne) {
    ChampsFormulaire c = creditService::champs(QStringLiteral("get_articles"), _ctx);
    creditService::ajouter(c, "facture", facture);
    const QJsonObject r = co_await post(c, true);
    Rows liste = creditService::liste(r.value(QStringLiteral("data")));
    for (Row& l : liste) creditService::lireNombres(l, {"qte", "pv", "tot_pv", "remise"});
    co_return liste;
  }
  Executor* db = co_await local();
  co_return db->rawQuery(
      QStringLiteral(
          "SELECT id, produit, id_produit, barcode, qte, pv, pa, tot_pv, remise, tva, devise, status, "
          "id_suc, numero_lot FROM ventes WHERE facture = ? AND idm = ? AND (delete_time IS NULL OR "
          "delete_time = '' OR delete_time = 'no') ORDER BY id"),
      {facture, _ctx.idm});
}

// Takes one line off an invoice. Online, the id is enough and the server does the rest. Locally,
// the row passed in must carry its quantity, barcode, amounts and customer: without a customer the
// clients record stays unchanged, and without a barcode or a positive quantity the stock does.
QCoro::Task<> CreditService::retirerArticle(Row ligne) {
  _ctx = ContexteCredit::lire();
  const double qte = lecteurNombre::valeur(ligne.value(QStringLiteral("qte"))).value_or(0);
  if (_ctx.enLigne) {
    ChampsFormulaire c = creditService::champs(QStringLiteral("retirer_article"), _ctx);
    creditService::ajouter(c, "id_suc", _ctx.idSuc);
    creditService::ajouter(c, "vente_id", enTexte::valeur(ligne.value(QStringLiteral("id"))));
    creditService::ajouter(c, "user", _ctx.nom);
    creditService::ajouter(c, "restock", QStringLiteral("1"));
    creditService::pivotTaux(c, _ctx);
    co_await post(c, true);
    co_return;
  }
  co_await local();
  const QString barcode = StockService::bcStr(ligne.value(QStringLiteral("barcode")));
  const QString idSucLigne = enTexte::valeur(ligne.value(QStringLiteral("id_suc")));
  // Stock goes back to the branch that made the sale, and to the current one only when the line
  // names none.
  const QString succursale = idSucLigne.isEmpty() ? _ctx.idSuc : idSucLigne;
  const bool stock = qte > 0 && !barcode.isEmpty();
  const ContexteCredit ctx = _ctx;
  const QString maintenant = horloge::maintenant().toString(formatsDate::kMomentIsoMs);
  // Same sum as in sqlGroupes, price plus tax less discount, so that the record falls by what the
  // invoice loses.
  const double montant =
      ctx.conv(enTexte::valeur(ligne.value(QStringLiteral("devise"))),
               lecteurNombre::valeur(ligne.value(QStringLiteral("tot_pv"))).value_or(0) +
                   lecteurNombre::valeur(ligne.value(QStringLiteral("tva"))).value_or(0) -
                   lecteurNombre::valeur(ligne.value(QStringLiteral("remise"))).value_or(0));
  const QString client = enTexte::valeur(ligne.value(QStringLiteral("client"))).trimmed();
  // The line, its stock and the customer's debt change together or not at all.
  DatabaseService::instance().transaction([&](Executor& tx) {
    // Runs while the sale line still stands; recomputeProduit comes after the deletion, so that
    // the recomputed stock no longer holds this sale.
    if (stock) StockService::ensureReportInitial(tx, barcode, succursale, ctx.idm);
    // Nothing else changes when no line was deleted. Otherwise a removal asked twice would lower
    // the customer's debt twice.
    if (!ecritureVente::supprimerLigne(tx, ligne.value(QStringLiteral("id")), ctx.nom, maintenant)) return;
    const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
    if (stock) StockService::recomputeProduit(tx, barcode, succursale, ctx.idm);
    // Both amounts stop at 0: a line of 50,000 on a remainder of 30,000 leaves 0 and 'clos'. The
    // amount paid is not touched, so an excess then shows as money to give back in the invoice
    // summary.
    if (!client.isEmpty() && montant > 0)
      tx.rawUpdate(
          QStringLiteral("UPDATE clients SET montant = MAX(0, COALESCE(montant, 0) - ?1), "
                         "montant_restant = MAX(0, COALESCE(montant_restant, 0) - ?1), "
                         "status_commande = CASE WHEN centimes(COALESCE(montant_restant, 0)) <= centimes(?1) "
                         "THEN 'clos' ELSE 'encours' END, etat = 'no' WHERE client = ?2 AND idm = ?3"),
          {montant, client, ctx.idm});
  });
}

namespace creditService {
namespace {
// The credit service's one worker: its jobs run one after another on their own connection.
TravailleurBase& travailleur() {
  // Shared by the date correction and the backfill, and apart from the reader of
  // clientsCreditSurLecteur, so that a long backfill doesn't hold up the list of credit customers.
  static TravailleurBase travailleur;
  return travailleur;
}

// A scan of every payment line: on a worker, so the screen that asked stays responsive.
QCoro::Task<> datesSurTravailleur(const QString& idm) {
  return creditService::travailleur().executer([idm](ConnexionSqlite& c) {
    const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
    // Cuts "2024-03-05T10:20:30" down to "2024-03-05". The tests on the fifth, eighth and eleventh
    // characters pick only dates in that form, so rows already cut no longer match and the job can
    // run again without effect.
    c.rawUpdate(
        QStringLiteral("UPDATE journaliers SET date_operation = substr(date_operation, 1, 10), etat = 'no' "
                       "WHERE idm = ? AND substr(date_operation, 5, 1) = '-' AND "
                       "substr(date_operation, 8, 1) = '-' AND substr(date_operation, 11, 1) = 'T'"),
        {idm});
  });
}
}  // namespace
}  // namespace creditService

// Shortens the stored payment dates once, then sets a preference so that later calls return at
// once.
QCoro::Task<> CreditService::normaliserDatesJournaliers() {
  _ctx = ContexteCredit::lire();
  auto& prefs = PreferencesStore::instance();
  const QString cle = QStringLiteral("journaliers_date_fix_v1");
  if (prefs.texte(cle) == QLatin1String("1")) co_return;
  if (_ctx.enLigne) {
    try {
      co_await post(creditService::champs(QStringLiteral("fix_dates_journaliers"), _ctx), false);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Correction des dates non faite: ") + texteErreur(e);
    }
    // Also set when the request failed and was logged, so online this is tried a single time.
    // Locally, the mark is written only after the update succeeded.
    prefs.setString(cle, QStringLiteral("1"));
    co_return;
  }
  try {
    co_await local();
    co_await creditService::datesSurTravailleur(_ctx.idm);
    prefs.setString(cle, QStringLiteral("1"));
  } catch (const std::exception& e) {
    // Tried again at the next opening of the customers screen.
    qWarning().noquote() << QStringLiteral("Correction des dates non faite: ") + texteErreur(e);
  }
}

namespace {
// Every credit customer of the firm, on a worker's connection.
QCoro::Task<> recalculerTousSurTravailleur(const ContexteCredit& ctx) {
  return creditService::travailleur().executer([ctx](ConnexionSqlite& c) {
    // The names are read in full before the first write, so that no query is still open on ventes
    // while the records change.
    QStringList noms;
    for (const Row& r : c.rawQuery(creditService::kClientsCredit, {ctx.idm}))
      noms << r.value(QStringLiteral("client")).toString();
    // In short transactions: the screens keep writing meanwhile.
    for (qsizetype i = 0; i < noms.size(); i += 200) {
      // Batches of 200 names: 450 customers make transactions of 200, 200 and 50.
      c.commencer();
      try {
        for (qsizetype j = i; j < std::min(noms.size(), i + 200); ++j)
          CreditService::recalculerLocal(c, ctx, noms[j]);
        c.valider();
      } catch (...) {
        // Undoes the current batch only; those already committed stay. The exception keeps
        // backfillSiNecessaire from setting its mark, and starting over from the first name does
        // no harm, since the totals are recomputed from the invoices.
        c.annuler();
        throw;
      }
    }
  });
}
}  // namespace

// Fills the stored totals of all the firm's credit customers once. The mark holds the firm's idm
// instead of a plain flag, so a device that changes firm does the work again for the new one.
QCoro::Task<> CreditService::backfillSiNecessaire() {
  _ctx = ContexteCredit::lire();
  auto& prefs = PreferencesStore::instance();
  const QString cle = QStringLiteral("credit_backfill_v1");
  if (_ctx.idm.isEmpty() || prefs.texte(cle) == _ctx.idm) co_return;
  if (_ctx.enLigne) {
    prefs.setString(cle, _ctx.idm);
    co_return;
  }
  try {
    co_await local();
    co_await recalculerTousSurTravailleur(_ctx);
    // Written last, so a failure above leaves no mark and the next call tries again.
    prefs.setString(cle, _ctx.idm);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Reprise du cache crédit non faite: ") + texteErreur(e);
  }
}

// For callers outside an operation. It reloads _ctx, so the rate is the one set now and not that
// of the last operation.
double CreditService::convertirVersPivot(const QString& devise, double montant) {
  _ctx = ContexteCredit::lire();
  return _ctx.conv(devise, montant);
}

QString CreditService::pivotCourant() {
  _ctx = ContexteCredit::lire();
  return _ctx.pivot;
}
