/*
 * Answers the credit requests by recomputing what a customer owes from sale and payment lines, and
 * by keeping the stored debt row in step. Each request builds a converter to the pivot currency,
 * and facturesCE uses it to rebuild the unpaid invoices that listing, recalculation and payment
 * share. A payment is first planned in memory, then written in one transaction with its draws, its
 * debt change and its replayable answer. The registration creates the payment, debt and answer
 * tables before the endpoint is added, since the handlers query them directly.
 */
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <variant>

#include "core/horloge.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Credit of an online-only firm, on the stand-in's sale lines (ventes_essai), payment lines
// (journaliers_essai) and customer debts (clients_essai), each with the firm's pushed rows; a payment
// the route takes is a pushed payment line, so that every device's next reception carries it:
//   api_credit.php  action=clients_credit_actif|get_factures|get_situation|recalculer|payer|
//                   annuler_dettes|get_paiements|get_articles|retirer_article|fix_dates_journaliers
// Unpaid invoices and the allocation of "payer" follow the device's own rules (oldest first or the
// target first, then the earlier debt); "payer" answers a known `ref` with its first answer.
// Refusals answer {"status":"error","message":...}; failures are scripted with setComportement.
namespace {
// Tolerance for sums of doubles: a remainder of 0.009 or less counts as settled, so rounding
// leftovers neither keep an invoice open nor produce a payment line.
constexpr double kMargeCE = 0.009;
constexpr char kDetteFacture[] = "dette_facture";

// Converts amounts to the pivot, with taux as the number of FC for one USD. At 2300, 10 USD
// becomes 23000 under an FC pivot, and 4600 FC becomes 2 under a USD pivot. An empty currency is
// taken as the pivot, and a pair other than FC and USD passes through unchanged.
struct MonnaieCE {
  QString pivot;
  double taux;
  double conv(QString devise, double m) const {
    devise = devise.isEmpty() ? pivot.toUpper() : devise.toUpper();
    const QString p = pivot.toUpper();
    if (devise == p) return m;
    if (p == QLatin1String("FC") && devise == QLatin1String("USD")) return m * taux;
    if (p == QLatin1String("USD") && devise == QLatin1String("FC")) return taux > 0 ? m / taux : m;
    return m;
  }
};

MonnaieCE monnaieCE(const RequeteHttp& r) {
  const QString pivot = r.valeur(QStringLiteral("pivot")).trimmed();
  const double taux = r.valeur(QStringLiteral("taux")).toDouble();
  return {pivot.isEmpty() ? QStringLiteral("FC") : pivot, taux > 1 ? taux : 2300};
}

QJsonArray tableauCE(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// Rebuilds the unpaid credit invoices in two passes: sale lines are grouped into totals by
// invoice, then payments are added to the invoice they name. Everything is summed in the pivot,
// because one invoice may mix currencies. The result runs from the oldest invoice to the newest,
// an order payerCE relies on.
QJsonArray facturesCE(ConnexionSqlite& b, const QString& idm, const QString& client, const MonnaieCE& m) {
  struct F {
    QString facture, date;
    double total = 0, paye = 0;
    bool credit = false;
  };
  QList<F> liste;
  for (const Row& l :
       b.rawQuery(QStringLiteral("SELECT facture, tot_pv + tva - remise AS net, devise, status, "
                                 "date_operation FROM %1 WHERE idm = ? AND client = ? "
                                 "AND status IN ('0', '5') AND COALESCE(facture, '') <> '' "
                                 "ORDER BY id")
                      .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("ventes_essai"))),
                  {idm, client})) {
    const QString f = l.value(QStringLiteral("facture")).toString();
    auto it = std::find_if(liste.begin(), liste.end(), [&](const F& x) { return x.facture == f; });
    // insert returns the iterator to the new element; the one from find_if must not be reused,
    // since the list may have moved its storage.
    if (it == liste.end()) it = liste.insert(liste.end(), F{f, {}, 0, 0, false});
    it->total +=
        m.conv(l.value(QStringLiteral("devise")).toString(), l.value(QStringLiteral("net")).toDouble());
    // One line with status 5 makes the whole invoice a credit invoice, yet its lines with status 0
    // still count in the total. An invoice with no such line is dropped at the end.
    it->credit = it->credit || l.value(QStringLiteral("status")).toString() == QLatin1String("5");
    const QString d = l.value(QStringLiteral("date_operation")).toString();
    // Keeps the earliest date among the lines. Dates are compared as text, which follows time as
    // long as they are written year first.
    if (!d.isEmpty() && (it->date.isEmpty() || d < it->date)) it->date = d;
  }
  // Payments with status 1 are left out. One that names no invoice, or an invoice not in the list,
  // lowers nothing here; get_paiements reports those without an invoice as hors_facture.
  for (const Row& p :
       b.rawQuery(QStringLiteral("SELECT facture, montant, devise FROM %1 WHERE idm = ? AND client = ? "
                                 "AND status <> '1'")
                      .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("journaliers_essai"))),
                  {idm, client}))
    for (F& f : liste)
      if (f.facture == p.value(QStringLiteral("facture")).toString())
        f.paye += m.conv(p.value(QStringLiteral("devise")).toString(),
                         p.value(QStringLiteral("montant")).toDouble());
  // Stable, so invoices of the same date stay in the order of their first sale line. An invoice
  // without a date sorts ahead of the dated ones.
  std::stable_sort(liste.begin(), liste.end(), [](const F& a, const F& c) { return a.date < c.date; });
  QJsonArray a;
  for (const F& f : std::as_const(liste))
    if (f.credit && f.total - f.paye > kMargeCE)
      a.append(QJsonObject{{QStringLiteral("facture"), f.facture},
                           {QStringLiteral("total"), f.total},
                           {QStringLiteral("paye"), f.paye},
                           {QStringLiteral("reste"), f.total - f.paye},
                           {QStringLiteral("date"), f.date},
                           {QStringLiteral("devise"), m.pivot}});
  return a;
}

double sommeCE(const QJsonArray& a, const char* cle) {
  double s = 0;
  for (const QJsonValue& v : a) s += v.toObject().value(QLatin1String(cle)).toDouble();
  return s;
}

// The customer's debt rows, those the devices pushed as well as the stand-in's own.
Rows dettesCE(ConnexionSqlite& b, const QString& idm, const QString& client) {
  // The order by id decides which row is first, and both restantCE and get_situation answer from
  // that first row.
  return b.rawQuery(
      QStringLiteral("SELECT id, montant, montant_paye, montant_restant, devise FROM \"%1\" WHERE "
                     "idm = ? AND client = ? ORDER BY id")
          .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("clients_essai"))),
      {idm, client});
}

// A customer without a debt row yields 0: value(0) returns an empty row when the list is empty,
// and its missing column converts to zero.
double restantCE(ConnexionSqlite& b, const QString& idm, const QString& client) {
  return dettesCE(b, idm, client).value(0).value(QStringLiteral("montant_restant")).toDouble();
}

// Each debt row of the customer takes what `valeurs` makes of it, a pushed one as a push would change it,
// so that every device's next reception carries the debt.
void changerDettesCE(ConnexionSqlite& b, const QString& idm, const QString& client,
                     const std::function<QVariantMap(const Row&)>& valeurs) {
  // The rows are read in full before the first change, so valeurs works on the values as they
  // stood, whatever the updates do to the table.
  for (const Row& d : dettesCE(b, idm, client))
    lignes_poussees_essai::changerEnLigne(b, QStringLiteral("clients_essai"), QStringLiteral("id = ?"),
                                          {d.value(QStringLiteral("id"))}, valeurs(d));
}

double montantCE(const Row& d, const char* colonne) { return d.value(QLatin1String(colonne)).toDouble(); }

// The payment's allocation, each invoice's share drawn on its debt as the devices draw theirs: a share
// that no longer fits (another device repaid it) refuses the whole payment, which writes nothing.
std::variant<QJsonObject, ReponseHttp> payerCE(ConnexionSqlite& b, const RequeteHttp& r, const MonnaieCE& m) {
  // Works in two stages: the allocation is computed from the current invoices while draws and row
  // writes are only queued, then all of it is carried out in one transaction. This lets a refusal
  // come before any payment line is written. It returns the success object, or the refusal as a
  // ready response.
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString client = r.valeur(QStringLiteral("client"));
  const QString devise = r.valeur(QStringLiteral("devise"));
  const QString cible = r.valeur(QStringLiteral("facture_cible")).trimmed();
  const double montant = r.valeur(QStringLiteral("montant")).toDouble();
  QJsonArray factures = facturesCE(b, idm, client, m);
  QList<QJsonObject> ordre;
  for (const QJsonValue& v : std::as_const(factures)) ordre << v.toObject();
  // With a target, its invoice moves to the front and the others keep date order; a target that
  // matches no unpaid invoice leaves the order oldest first.
  if (!cible.isEmpty())
    std::stable_sort(ordre.begin(), ordre.end(), [&](const QJsonObject& a, const QJsonObject& c) {
      const bool ca = a.value(QStringLiteral("facture")).toString() == cible;
      const bool cc = c.value(QStringLiteral("facture")).toString() == cible;
      if (ca != cc) return ca;
      return a.value(QStringLiteral("date")).toString() < c.value(QStringLiteral("date")).toString();
    });
  // The firm's day, as the devices date their rows: the way back imports by it.
  const QString jour = horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"));
  // A device that says what it received has the rows kept in that currency; the debt falls in the pivot.
  const QString recue = r.valeur(QStringLiteral("devise_recue")).trimmed();
  const double montantRecu = r.valeur(QStringLiteral("montant_recu")).toDouble();
  // All three conditions are needed: the shares below are scaled by montantRecu / montant, so a
  // zero montant would divide by zero.
  const bool enRecu = !recue.isEmpty() && montantRecu > 0 && montant > 0;
  QList<plafonds::Demande> tirages;
  QList<std::function<void()>> ecritures;
  // Queues one share. The same iu goes into the draw and the payment row, which ties them
  // together.
  auto ecrire = [&](const QString& facture, double applique) {
    const QString iu = lignes_poussees_essai::cleOuTiree({}, QStringLiteral("JCE"));
    // Each share is scaled to what was handed over: for 23000 FC received as 10 USD, a share of
    // 11500 is kept as 5 USD.
    const double verse = enRecu ? applique * montantRecu / montant : applique;
    const QString deviseVerse = enRecu ? recue : devise;
    // A share of the earlier debt has no invoice to draw on, so it adds a payment row but no draw.
    if (!facture.isEmpty())
      tirages << plafonds::Demande{QString::fromLatin1(kDetteFacture), facture, iu, verse, deviseVerse};
    // Runs after the allocation loop has ended, so the values of this share are captured by copy;
    // b and r are references that last as long as this call.
    ecritures << [&b, &r, idm, client, facture, iu, verse, deviseVerse, jour] {
      lignes_poussees_essai::enregistrer(b, QStringLiteral("journaliers_essai"), idm,
                                         r.valeur(QStringLiteral("id_suc")),
                                         {{QStringLiteral("iu"), iu},
                                          {QStringLiteral("client"), client},
                                          {QStringLiteral("facture"), facture},
                                          {QStringLiteral("montant"), verse},
                                          {QStringLiteral("devise"), deviseVerse},
                                          {QStringLiteral("mode_paiement"), r.valeur(QStringLiteral("mode"))},
                                          {QStringLiteral("user"), r.valeur(QStringLiteral("user"))},
                                          {QStringLiteral("iduser"), r.valeur(QStringLiteral("id_user"))},
                                          {QStringLiteral("status"), QStringLiteral("0")},
                                          {QStringLiteral("date_operation"), jour}});
    };
  };
  // Example: 100 paid on invoices owing 30 and 50, with a stored debt of 95. The invoices take 30
  // and 50, leaving 20; the earlier debt is 95 - 80 = 15 and takes 15. So alloue is 95 and
  // reste_non_alloue is 5.
  double reste = montant;
  QJsonArray allocations;
  for (const QJsonObject& f : std::as_const(ordre)) {
    if (reste <= kMargeCE) break;
    const double du = f.value(QStringLiteral("reste")).toDouble();
    const double applique = std::min(reste, du);
    ecrire(f.value(QStringLiteral("facture")).toString(), applique);
    allocations.append(QJsonObject{{QStringLiteral("facture"), f.value(QStringLiteral("facture"))},
                                   {QStringLiteral("montant"), applique},
                                   {QStringLiteral("nouveau_reste"), du - applique}});
    reste -= applique;
  }
  if (reste > kMargeCE) {
    // The earlier debt is the part of the stored debt that the unpaid invoices do not explain. It
    // is floored at 0 because the invoices may add up to more than the stored figure. factures
    // still holds the amounts from before this payment, as does the debt row.
    const double anterieure = std::max(0.0, restantCE(b, idm, client) - sommeCE(factures, "reste"));
    const double applique = std::min(reste, anterieure);
    if (applique > kMargeCE) {
      ecrire(QString(), applique);
      allocations.append(QJsonObject{{QStringLiteral("facture"), QStringLiteral("(dette antérieure)")},
                                     {QStringLiteral("montant"), applique},
                                     {QStringLiteral("nouveau_reste"), anterieure - applique}});
      reste -= applique;
    }
  }
  // Only the allocated part is written and taken off the debt; a surplus is reported to the device
  // and leaves no row.
  const double alloue = montant - reste;
  QJsonObject reponse{{QStringLiteral("status"), QStringLiteral("success")},
                      {QStringLiteral("alloue"), alloue},
                      {QStringLiteral("reste_non_alloue"), reste},
                      {QStringLiteral("allocations"), allocations}};
  if (enRecu) {
    reponse.insert(QStringLiteral("alloue_recu"), alloue * montantRecu / montant);
    reponse.insert(QStringLiteral("reste_non_alloue_recu"), reste * montantRecu / montant);
    reponse.insert(QStringLiteral("devise_recue"), recue);
  }
  // Opened before the try, so the rollback in the catch belongs to a transaction that did start.
  b.commencer();
  try {
    // The draws are made inside the transaction, so when one is refused annuler also removes those
    // already accepted. This path returns without passing through the catch and has to roll back
    // itself.
    if (std::optional<ReponseHttp> non = plafonds_essai::refusEnLigne(
            b, idm, tirages, r.valeur(QStringLiteral("poste")), r.valeur(QStringLiteral("user")))) {
      b.annuler();
      return *std::move(non);
    }
    for (const auto& e : std::as_const(ecritures)) e();
    // The debt's montant stays as it was; only paid and remaining move. With 20 paid and 80
    // remaining, an allocation of 80 gives 100 and 0, and the status becomes clos. The status is
    // judged on the figure before the floor at 0.
    if (alloue > kMargeCE)
      changerDettesCE(b, idm, client, [alloue](const Row& d) {
        const double reste = montantCE(d, "montant_restant") - alloue;
        return QVariantMap{{QStringLiteral("montant_paye"), montantCE(d, "montant_paye") + alloue},
                           {QStringLiteral("montant_restant"), std::max(0.0, reste)},
                           {QStringLiteral("status_commande"),
                            reste <= kMargeCE ? QStringLiteral("clos") : QStringLiteral("encours")}};
      });
    // With the rows it answers for: a retry after a cut answers it, never pays again.
    if (const QString ref = r.valeur(QStringLiteral("ref")); !ref.isEmpty())
      b.execute(QStringLiteral("INSERT INTO paiements_ref_essai (idm, ref, reponse) VALUES (?, ?, ?)"),
                {idm, ref, QJsonDocument(reponse).toJson(QJsonDocument::Compact)});
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  return reponse;
}

ReponseHttp creditCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  const QString client = r.valeur(QStringLiteral("client")).trimmed();
  const MonnaieCE m = monnaieCE(r);
  // Checked ahead of the actions because their queries are confined to one firm by idm.
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Entreprise manquante."));
  // Payments are not looked at: a customer stays in this list as long as one sale line has status
  // 5, even if the invoice is fully paid.
  if (action == QLatin1String("clients_credit_actif")) {
    QJsonArray noms;
    for (const Row& c :
         b.rawQuery(QStringLiteral("SELECT DISTINCT client FROM %1 WHERE idm = ? AND "
                                   "status = '5' AND COALESCE(client, '') <> '' ORDER BY client")
                        .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("ventes_essai"))),
                    {idm}))
      noms.append(c.value(QStringLiteral("client")).toString());
    return reponseEssai::succes({{QStringLiteral("data"), noms}});
  }
  if (action == QLatin1String("get_factures"))
    return reponseEssai::succes({{QStringLiteral("data"), facturesCE(b, idm, client, m)}});
  if (action == QLatin1String("get_situation")) {
    Rows c = dettesCE(b, idm, client);
    // No debt row is a success with a null data, not a refusal. The id is only needed to address
    // the row for changes, so it is taken out of the answer.
    if (c.isEmpty()) return reponseEssai::succes({{QStringLiteral("data"), QJsonValue()}});
    c.first().remove(QStringLiteral("id"));
    return reponseEssai::succes({{QStringLiteral("data"), QJsonObject::fromVariantMap(c.first())}});
  }
  if (action == QLatin1String("recalculer")) {
    const QJsonArray f = facturesCE(b, idm, client, m);
    double du = sommeCE(f, "reste");
    if (du < kMargeCE) du = 0;
    // Rewrites the debt only when the invoices account for it, within 0.5. With invoices owing 80,
    // a stored 80.3 becomes 80, but a stored 95 is left alone: the extra 15 is earlier debt with
    // no invoice behind it, and overwriting the row would erase it.
    if (restantCE(b, idm, client) <= du + 0.5)
      lignes_poussees_essai::changerEnLigne(
          b, QStringLiteral("clients_essai"), QStringLiteral("idm = ? AND client = ?"), {idm, client},
          {{QStringLiteral("montant"), sommeCE(f, "total")},
           {QStringLiteral("montant_paye"), sommeCE(f, "paye")},
           {QStringLiteral("montant_restant"), du},
           {QStringLiteral("status_commande"), du > 0 ? QStringLiteral("encours") : QStringLiteral("clos")}});
    return reponseEssai::succes();
  }
  if (action == QLatin1String("payer")) {
    const QString ref = r.valeur(QStringLiteral("ref"));
    // Looked up before any other check or computation, so a repeated ref gets the stored answer
    // even though the invoices have changed since. Without a ref, each call is a new payment.
    if (!ref.isEmpty()) {
      const Rows vu = b.rawQuery(
          QStringLiteral("SELECT reponse FROM paiements_ref_essai WHERE idm = ? AND ref = ?"), {idm, ref});
      if (!vu.isEmpty())
        return ReponseHttp::json(
            QJsonDocument::fromJson(vu.first().value(QStringLiteral("reponse")).toByteArray()).object());
    }
    if (client.isEmpty()) return reponseEssai::refus(QStringLiteral("Client manquant."));
    auto issue = payerCE(b, r, m);
    // The variant holds a response when the draws were refused; otherwise it holds the allocation
    // object, sent as JSON.
    if (ReponseHttp* non = std::get_if<ReponseHttp>(&issue)) return *non;
    return ReponseHttp::json(std::get<QJsonObject>(issue));
  }
  if (action == QLatin1String("annuler_dettes")) {
    // Both changes belong together. Moving the sale lines from status 5 to 0 takes the invoices
    // out of facturesCE, and the debt is cut to what was paid: 100 owed with 40 paid becomes
    // montant 40, remaining 0. Payment lines are untouched.
    dansTransaction(b, [&] {
      lignes_poussees_essai::changerEnLigne(b, QStringLiteral("ventes_essai"),
                                            QStringLiteral("idm = ? AND client = ? AND status = '5'"),
                                            {idm, client}, {{QStringLiteral("status"), QStringLiteral("0")}});
      changerDettesCE(b, idm, client, [](const Row& d) {
        return QVariantMap{{QStringLiteral("montant"), montantCE(d, "montant_paye")},
                           {QStringLiteral("montant_restant"), 0.0},
                           {QStringLiteral("status_commande"), QStringLiteral("clos")}};
      });
    });
    return reponseEssai::succes();
  }
  if (action == QLatin1String("get_paiements")) {
    const QString journaliers = lignes_poussees_essai::enLigne(b, QStringLiteral("journaliers_essai"));
    QJsonArray lignes;
    // Lists the payments of one invoice, those with status 1 included, so the caller has to read
    // the status before adding them up. The loop takes a copy of each row to add the pivot amount
    // beside the original montant and currency.
    for (Row l :
         b.rawQuery(QStringLiteral("SELECT id, iu, facture, montant, devise, mode_paiement, user, status, "
                                   "date_operation, id_suc FROM %1 WHERE idm = ? AND client = ? AND "
                                   "facture = ? ORDER BY date_operation, id")
                        .arg(journaliers),
                    {idm, client, r.valeur(QStringLiteral("facture"))})) {
      l[QStringLiteral("montant_pivot")] =
          m.conv(l.value(QStringLiteral("devise")).toString(), l.value(QStringLiteral("montant")).toDouble());
      lignes.append(QJsonObject::fromVariantMap(l));
    }
    // Sums the customer's payments tied to no invoice, in the pivot; unlike the list above, status
    // 1 is excluded.
    double hors = 0;
    for (const Row& p :
         b.rawQuery(QStringLiteral("SELECT montant, devise FROM %1 WHERE idm = ? AND client = ? AND "
                                   "status <> '1' AND COALESCE(facture, '') = ''")
                        .arg(journaliers),
                    {idm, client}))
      hors +=
          m.conv(p.value(QStringLiteral("devise")).toString(), p.value(QStringLiteral("montant")).toDouble());
    return reponseEssai::succes({{QStringLiteral("data"), lignes}, {QStringLiteral("hors_facture"), hors}});
  }
  if (action == QLatin1String("get_articles"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauCE(b.rawQuery(QStringLiteral("SELECT id, produit, qte, pv, tot_pv, remise, tva, devise, "
                                              "status, id_suc FROM %1 WHERE idm = ? AND "
                                              "facture = ? AND status <> '1' ORDER BY id")
                                   .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("ventes_essai"))),
                               {idm, r.valeur(QStringLiteral("facture"))}))}});
  if (action == QLatin1String("retirer_article")) {
    const Rows l = b.rawQuery(QStringLiteral("SELECT client, tot_pv + tva - remise AS net, devise FROM %1 "
                                             "WHERE idm = ? AND id = ? AND status <> '1'")
                                  .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("ventes_essai"))),
                              {idm, r.valeur(QStringLiteral("vente_id")).toLongLong()});
    // An unknown line, or one already removed, is answered as a success without changes, so
    // repeating the request cannot lower the debt twice.
    if (l.isEmpty()) return reponseEssai::succes();
    const double net = m.conv(l.first().value(QStringLiteral("devise")).toString(),
                              l.first().value(QStringLiteral("net")).toDouble());
    // net was read before the status changes, as the query above no longer finds the line once it
    // is 1. For a net of 30, a debt of 100 with 20 remaining becomes 70 and 0; montant_paye does
    // not move.
    dansTransaction(b, [&] {
      lignes_poussees_essai::changerEnLigne(b, QStringLiteral("ventes_essai"),
                                            QStringLiteral("idm = ? AND id = ?"),
                                            {idm, r.valeur(QStringLiteral("vente_id")).toLongLong()},
                                            {{QStringLiteral("status"), QStringLiteral("1")}});
      changerDettesCE(b, idm, l.first().value(QStringLiteral("client")).toString(), [net](const Row& d) {
        return QVariantMap{
            {QStringLiteral("montant"), std::max(0.0, montantCE(d, "montant") - net)},
            {QStringLiteral("montant_restant"), std::max(0.0, montantCE(d, "montant_restant") - net)}};
      });
    });
    return reponseEssai::succes();
  }
  if (action == QLatin1String("fix_dates_journaliers")) {
    dansTransaction(b, [&] {
      // Picks dates shaped yyyy-MM-ddT... by testing characters 5, 8 and 11 (substr counts from
      // 1), then keeps the first ten, yyyy-MM-dd. A date already cut has no T, so running this
      // again changes nothing.
      for (const Row& l : b.rawQuery(
               QStringLiteral("SELECT id, date_operation FROM %1 WHERE idm = ? AND substr(date_operation, 5, "
                              "1) = '-' AND substr(date_operation, 8, 1) = '-' AND "
                              "substr(date_operation, 11, 1) = 'T'")
                   .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("journaliers_essai"))),
               {idm}))
        lignes_poussees_essai::changerEnLigne(
            b, QStringLiteral("journaliers_essai"), QStringLiteral("id = ?"), {l.value(QStringLiteral("id"))},
            {{QStringLiteral("date_operation"),
              l.value(QStringLiteral("date_operation")).toString().left(10)}});
    });
    return reponseEssai::succes();
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}
}  // namespace

void enregistrerCredit(ServeurEssai& serveur) {
  // IF NOT EXISTS leaves the tables and their rows in place when they are already there.
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS journaliers_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, "
        "client TEXT, facture TEXT, montant REAL DEFAULT 0, devise TEXT, mode_paiement TEXT, user TEXT, "
        "iduser TEXT, iu TEXT, status TEXT DEFAULT '0', date_operation TEXT)"));
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS clients_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, client "
        "TEXT, "
        "montant REAL DEFAULT 0, montant_paye REAL DEFAULT 0, montant_restant REAL DEFAULT 0, devise TEXT, "
        "status_commande TEXT DEFAULT 'clos')"));
    // The primary key allows one stored answer for each pair of firm and ref, so two firms may use
    // the same ref independently.
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS paiements_ref_essai (idm TEXT, ref TEXT, reponse TEXT, "
                       "PRIMARY KEY (idm, ref))"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_credit.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& base) { return creditCE(base, r); });
  });
}
