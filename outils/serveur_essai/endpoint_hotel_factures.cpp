// api_hotel_mobile.php, the invoices' writes: issue (a number the firm already has is refused), an
// instalment with the invoice's figures as the client computed them, cancellation, and the settlement
// a check-out brings; over the hotel store (table "hotel_<x>", rows keyed by firm and `iu`).
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/reglement_du.h"
#include "core/serveur_http.h"
#include "core/types.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"

namespace {
// These are values for the tbl column, not SQL table names: invoices and payments sit in the one
// relation that sqlDepot() names, told apart by tbl and then by idm.
const QString kFacturesEF = QStringLiteral("hotel_factures");
const QString kPaiementsEF = QStringLiteral("hotel_paiements");

ReponseHttp succesEF() {
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}});
}

// Lenient reading: text that is not a number counts as 0 instead of being reported. The C locale
// applies, so "12.5" gives 12.5 but "12,5" gives 0. Where a bad amount must be told from a zero,
// montantEF is used instead.
double nombreEF(const QString& t) {
  bool ok = false;
  const double d = t.trimmed().toDouble(&ok);
  return ok ? d : 0;
}

// The firm's live rows of the table whose field holds the value: (row id, data).
QList<QPair<qint64, QJsonObject>> lignesEF(ConnexionSqlite& b, const QString& table, const QString& idm,
                                           const QString& champ, const QString& valeur) {
  // Rows come in id order, so callers that take first() get the oldest match. An empty valeur
  // matches rows whose field is missing or not text, since both read as an empty string.
  QList<QPair<qint64, QJsonObject>> r;
  const Rows lignes =
      b.rawQuery(QStringLiteral("SELECT id, donnees FROM %1 AS d WHERE tbl = ? AND idm = ? ORDER BY id")
                     .arg(lignes_poussees_essai::sqlDepot()),
                 {table, idm});
  for (const Row& l : lignes) {
    const QJsonObject o =
        QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8()).object();
    // Live means that status is missing, empty or "0". This is a different field from statut, the
    // invoice's state: a cancelled invoice keeps its status and is still returned here, so callers
    // that care must test statut themselves.
    const QString s = o.value(QStringLiteral("status")).toString();
    if (!s.isEmpty() && s != QLatin1String("0")) continue;
    if (o.value(champ).toString() != valeur) continue;
    r.append({l.value(QStringLiteral("id")).toLongLong(), o});
  }
  return r;
}

// Sets status to "0" over whatever the object carried, so a status field posted by a client cannot
// hide the new row from lignesEF.
void insererEF(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
               QJsonObject o) {
  o.insert(QStringLiteral("status"), QStringLiteral("0"));
  lignes_poussees_essai::deposer(b, table, idm, idSuc, o);
}

// Lays champs over the caller's copy of the row and hands on the whole object. The merge starts
// from o as it was read earlier, not from a fresh read, so o must be the full data of row id and
// not a partial object.
void majEF(ConnexionSqlite& b, qint64 id, QJsonObject o, const QJsonObject& champs) {
  for (auto it = champs.begin(); it != champs.end(); ++it) o.insert(it.key(), it.value());
  lignes_poussees_essai::changer(b, id, o);
}

QString maintenantEF() { return horloge::maintenant().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// A posted amount: a finite number, 0 or more (a number or its text).
std::optional<double> montantEF(const QJsonValue& v) {
  bool ok = v.isDouble();
  double d = v.toDouble();
  if (v.isString()) d = v.toString().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(d) || d < 0) return std::nullopt;
  return d;
}

// Accepts only an array made up of objects. "[]" is valid and gives an empty array, while empty
// text is a parse error and gives nullopt, so a caller can tell "nothing to do" from "unreadable".
std::optional<QJsonArray> tableauEF(const QString& texte) {
  QJsonParseError e;
  const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8(), &e);
  if (e.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
  for (const QJsonValue& v : doc.array())
    if (!v.isObject()) return std::nullopt;
  return doc.array();
}

// What the invoice bills per currency, in cents: its lines, else its total in its currency.
QHash<QString, qint64> totauxEF(const QJsonObject& f) {
  // FC applies when devise is missing or not text; an empty string stays empty and becomes the key
  // as it is.
  const QString devise = f.value(QStringLiteral("devise")).toString(QStringLiteral("FC"));
  QHash<QString, qint64> t;
  for (const QJsonValue& v :
       tableauEF(f.value(QStringLiteral("lignes_json")).toString()).value_or(QJsonArray{})) {
    const QJsonObject l = v.toObject();
    const QString d = l.value(QStringLiteral("devise")).toString();
    // A line without its own currency falls under the invoice's. On an invoice in FC, lines of
    // 10.50 USD and 5000 with no currency give USD 1050 and FC 500000. Once there is a line,
    // montant_total plays no part, even if the lines add up to 0.
    t[d.isEmpty() ? devise : d] += montants::centimes(l.value(QStringLiteral("montant")).toDouble());
  }
  if (t.isEmpty())
    t[devise] = montants::centimes(montantEF(f.value(QStringLiteral("montant_total"))).value_or(0));
  return t;
}

// An instalment above what the invoice still bills in its currency is refused as the device refuses
// it: a surplus would be money the invoice cannot account for.
std::optional<ReponseHttp> excesEncaissementEF(ConnexionSqlite& b, const QString& idm,
                                               const QString& iuFacture, const QJsonObject& facture,
                                               double montant, QString devise) {
  const QString principale = facture.value(QStringLiteral("devise")).toString(QStringLiteral("FC"));
  // Without a posted currency the instalment counts in the invoice's own, the same rule as for
  // stored payments below, so that both sides of the comparison use one key.
  if (devise.isEmpty()) devise = principale;
  qint64 paye = 0;
  for (const auto& [id, p] : lignesEF(b, kPaiementsEF, idm, QStringLiteral("iu_facture"), iuFacture)) {
    const QString d = p.value(QStringLiteral("devise")).toString();
    if ((d.isEmpty() ? principale : d) == devise)
      paye += montants::centimes(p.value(QStringLiteral("montant")).toDouble());
  }
  try {
    // What remains is worked out in whole cents and only then divided. With 100.00 billed and
    // 60.00 paid, (10000 - 6000) / 100.0 gives 40.00 as the limit. A currency the invoice does not
    // bill has a total of 0, so nothing remains in it. An ErreurMeruva thrown by the check becomes
    // the refusal, carrying its message.
    reglementDu::verifier(montant, double(totauxEF(facture).value(devise) - paye) / 100.0, devise,
                          reglementDu::Exces::refuse);
  } catch (const ErreurMeruva& e) {
    return reponseEssai::refus(e.message());
  }
  return std::nullopt;
}

// Whether the invoice is paid whole in every currency it bills once this instalment is added, by the
// server's own payments: what a device reckoned on an older reading does not decide it.
bool regleeApresEF(ConnexionSqlite& b, const QString& idm, const QString& iuFacture,
                   const QJsonObject& facture, double montant, QString devise) {
  const QString principale = facture.value(QStringLiteral("devise")).toString(QStringLiteral("FC"));
  if (devise.isEmpty()) devise = principale;
  QHash<QString, qint64> payes;
  // The instalment is counted here because it is not stored yet. Calling this after the payment
  // has been inserted would count it twice.
  payes[devise] += montants::centimes(montant);
  for (const auto& [id, p] : lignesEF(b, kPaiementsEF, idm, QStringLiteral("iu_facture"), iuFacture)) {
    const QString d = p.value(QStringLiteral("devise")).toString();
    payes[d.isEmpty() ? principale : d] += montants::centimes(p.value(QStringLiteral("montant")).toDouble());
  }
  const QHash<QString, qint64> totaux = totauxEF(facture);
  // Each billed currency must be covered by payments in that same currency; nothing is converted.
  // If USD 1050 and FC 500000 are billed and only the FC is paid, USD reads 0 < 1050 and the
  // invoice stays open. An invoice that bills 0 is settled at once.
  for (auto it = totaux.cbegin(); it != totaux.cend(); ++it)
    if (payes.value(it.key()) < it.value()) return false;
  return true;
}

// One invoice's pending update: its row id, its data as read, and the checked fields to lay over
// it. The two objects stay apart so that the checks can build the merged view while majEF does the
// same merge at write time.
struct ReglementEF {
  qint64 id;
  QJsonObject facture;
  QJsonObject champs;
};
}  // namespace

// The check-out's settlement of the stay's invoices as the client reckoned it, checked whole before
// anything is written: each invoice the stay's own and live, each instalment new, above 0, on one of
// them and within what it still bills in its currency. Written with the closing in one transaction,
// so the stay never closes with its invoices left open. Gives the refusal, or nothing once written.
std::optional<ReponseHttp> checkoutHotelEssai(ConnexionSqlite& b, const RequeteHttp& r,
                                              const std::function<void()>& cloturer) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString iuSejour = r.valeur(QStringLiteral("iu"));
  // A field that was not sent stands for an empty list, so a check-out without invoices goes
  // through. A field sent empty is unreadable and is refused.
  const std::optional<QJsonArray> majs =
      tableauEF(r.aChamp(QStringLiteral("factures_reglees")) ? r.valeur(QStringLiteral("factures_reglees"))
                                                             : QStringLiteral("[]"));
  const std::optional<QJsonArray> nouveaux = tableauEF(r.aChamp(QStringLiteral("paiements_factures"))
                                                           ? r.valeur(QStringLiteral("paiements_factures"))
                                                           : QStringLiteral("[]"));
  if (!majs || !nouveaux) return reponseEssai::refus(QStringLiteral("Règlement des factures illisible"));
  // Keyed by the invoice's iu, so if the client lists the same invoice twice, the later entry
  // replaces the earlier one.
  QHash<QString, ReglementEF> reglees;
  for (const QJsonValue& v : *majs) {
    const QJsonObject o = v.toObject();
    const QString iu = o.value(QStringLiteral("iu")).toString();
    const auto trouvees = lignesEF(b, kFacturesEF, idm, QStringLiteral("iu"), iu);
    // The order of these tests matters: first() may be read only once trouvees is known not to be
    // empty.
    if (iu.isEmpty() || trouvees.isEmpty() ||
        trouvees.first().second.value(QStringLiteral("sejour_iu")).toString() != iuSejour ||
        trouvees.first().second.value(QStringLiteral("statut")).toString() == QLatin1String("annulee"))
      return reponseEssai::refus(QStringLiteral("Facture introuvable"));
    const QString statut = o.value(QStringLiteral("statut")).toString();
    if (statut != QLatin1String("payee") && statut != QLatin1String("partiel"))
      return reponseEssai::refus(QStringLiteral("Statut de facture invalide"));
    QJsonObject champs{{QStringLiteral("statut"), statut}};
    // The paid figures always come; the discount's only with a discount.
    for (const auto& [cle, requis] : {std::pair{"montant_paye", true}, std::pair{"solde", true},
                                      std::pair{"remise", false}, std::pair{"montant_total", false}}) {
      const QJsonValue x = o.value(QLatin1String(cle));
      // Only a field that is absent may be skipped. An optional one sent as null is not undefined,
      // so it reaches montantEF and is refused.
      if (x.isUndefined() && !requis) continue;
      const std::optional<double> m = montantEF(x);
      if (!m) return reponseEssai::refus(QStringLiteral("Montant de facture invalide"));
      champs.insert(QLatin1String(cle), *m);
    }
    // The instalment that settles it, named as a device names it; checked against the new payments below.
    if (const QString reglement = o.value(QStringLiteral("iu_reglement")).toString(); !reglement.isEmpty()) {
      // A settling instalment makes sense only on an invoice declared paid; with "partiel" the
      // whole check-out is refused.
      if (statut != QLatin1String("payee"))
        return reponseEssai::refus(QStringLiteral("Règlement de facture invalide"));
      champs.insert(QStringLiteral("iu_reglement"), reglement);
    }
    if (o.contains(QStringLiteral("lignes_json"))) {
      // The lines must come as JSON text, not as a nested array: a nested array reads as an empty
      // string here and is refused. They are stored as text too, which is the form totauxEF
      // parses.
      const QString lignes = o.value(QStringLiteral("lignes_json")).toString();
      if (!tableauEF(lignes)) return reponseEssai::refus(QStringLiteral("Lignes de facture illisibles"));
      champs.insert(QStringLiteral("lignes_json"), lignes);
    }
    reglees.insert(iu, {trouvees.first().first, trouvees.first().second, champs});
  }
  // Per invoice and currency, what is already paid on it in cents, then what comes now.
  QHash<QString, QHash<QString, qint64>> payes;
  for (auto it = reglees.cbegin(); it != reglees.cend(); ++it)
    for (const auto& [id, p] : lignesEF(b, kPaiementsEF, idm, QStringLiteral("iu_facture"), it.key()))
      payes[it.key()][p.value(QStringLiteral("devise")).toString()] +=
          montants::centimes(p.value(QStringLiteral("montant")).toDouble());
  QList<QJsonObject> paiements;
  for (const QJsonValue& v : *nouveaux) {
    const QJsonObject o = v.toObject();
    const QString iu = o.value(QStringLiteral("iu")).toString();
    const QString iuFacture = o.value(QStringLiteral("iu_facture")).toString();
    const QString devise = o.value(QStringLiteral("devise")).toString();
    const std::optional<double> montant = montantEF(o.value(QStringLiteral("montant")));
    // Stricter than encaisser_facture: the currency must be named, and the invoice must be among
    // those updated in this same request. The sign is tested in cents, so an amount that comes to
    // 0 cents is refused although montantEF accepts it.
    if (iu.isEmpty() || !reglees.contains(iuFacture) || devise.isEmpty() || !montant ||
        montants::centimes(*montant) <= 0)
      return reponseEssai::refus(QStringLiteral("Paiement de facture invalide"));
    // This query does not filter on status, so an iu held by a payment that is no longer live
    // still counts as taken. The any_of covers a repeat within the request, which the store cannot
    // show because nothing has been inserted yet.
    if (!b.rawQuery(QStringLiteral("SELECT 1 FROM %1 AS d WHERE tbl = ? AND idm = ? AND "
                                   "json_extract(donnees, '$.iu') = ? LIMIT 1")
                        .arg(lignes_poussees_essai::sqlDepot()),
                    {kPaiementsEF, idm, iu})
             .isEmpty() ||
        std::any_of(paiements.cbegin(), paiements.cend(),
                    [&iu](const QJsonObject& p) { return p.value(QStringLiteral("iu")).toString() == iu; }))
      return reponseEssai::refus(QStringLiteral("Paiement déjà enregistré"));
    const ReglementEF& reglee = reglees[iuFacture];
    // The limit comes from the invoice as it will stand after the update, so a discount posted now
    // already lowers it. For an invoice without lines, with a stored total of 100, a posted total
    // of 90 and 60 already paid, a payment of 30 passes and one of 40 is refused.
    QJsonObject facture = reglee.facture;
    for (auto it = reglee.champs.begin(); it != reglee.champs.end(); ++it)
      facture.insert(it.key(), it.value());
    // A reference, so that payments in one request add up: with 30 left, two payments of 20 each
    // fail at the second. A currency the invoice does not bill has a total of 0 and is refused.
    qint64& paye = payes[iuFacture][devise];
    paye += montants::centimes(*montant);
    if (paye > totauxEF(facture).value(devise))
      return reponseEssai::refus(QStringLiteral("Le paiement dépasse le solde de la facture"));
    QJsonObject p{{QStringLiteral("iu"), iu},
                  {QStringLiteral("iu_facture"), iuFacture},
                  {QStringLiteral("montant"), *montant},
                  {QStringLiteral("devise"), devise},
                  {QStringLiteral("date_paiement"), maintenantEF()}};
    // These fields are copied only when sent, and as text; a value that is not text is stored as
    // an empty string.
    for (const char* cle : {"mode_paiement", "note", "user", "num_bordereau"})
      if (o.contains(QLatin1String(cle)))
        p.insert(QLatin1String(cle), o.value(QLatin1String(cle)).toString());
    paiements << p;
  }
  // A settlement another device took or kept refuses the check-out; this one is kept as the invoice's.
  for (auto it = reglees.cbegin(); it != reglees.cend(); ++it) {
    const QString reglement = it->champs.value(QStringLiteral("iu_reglement")).toString();
    if (reglement.isEmpty()) continue;
    // The named settlement must be one of the payments of this very request, and on this same
    // invoice; an instalment recorded earlier does not qualify.
    if (std::none_of(paiements.cbegin(), paiements.cend(), [&](const QJsonObject& p) {
          return p.value(QStringLiteral("iu")).toString() == reglement &&
                 p.value(QStringLiteral("iu_facture")).toString() == it.key();
        }))
      return reponseEssai::refus(QStringLiteral("Règlement de facture invalide"));
    // The invoice is passed on with its new fields laid over it, iu_reglement included. A
    // non-empty answer is the text of the refusal.
    QJsonObject reglee = it->facture;
    for (auto c = it->champs.begin(); c != it->champs.end(); ++c) reglee.insert(c.key(), c.value());
    const QString non =
        une_fois_essai::tenirEnLigne(b, kFacturesEF, idm, reglee, r.valeur(QStringLiteral("poste")),
                                     r.valeur(QStringLiteral("utilisateur")));
    if (!non.isEmpty()) return reponseEssai::refus(non);
  }
  // cloturer is called nowhere else in this function, so every refusal above returns with the stay
  // not closed by it.
  dansTransaction(b, [&] {
    for (const ReglementEF& f : reglees) majEF(b, f.id, f.facture, f.champs);
    for (const QJsonObject& p : paiements) insererEF(b, kPaiementsEF, idm, idSuc, p);
    cloturer();
  });
  return std::nullopt;
}

std::optional<ReponseHttp> facturesHotelEssai(ConnexionSqlite& b, const RequeteHttp& r,
                                              const QString& action) {
  // Here nullopt means that the action belongs to someone else and the caller should look further.
  // In checkoutHotelEssai it means success, so the two results must not be handled alike.
  if (action != QLatin1String("save_facture") && action != QLatin1String("encaisser_facture") &&
      action != QLatin1String("annuler_facture"))
    return std::nullopt;
  // An instalment's invoice and payments are read, checked and written in one transaction.
  if (action == QLatin1String("encaisser_facture") && !b.dansTransaction()) {
    std::optional<ReponseHttp> reponse;
    dansTransaction(b, [&] { reponse = facturesHotelEssai(b, r, action); });
    return reponse;
  }
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  // For save_facture and annuler_facture this is the invoice's iu; for encaisser_facture it is the
  // new payment's, and the invoice comes in iu_facture.
  const QString iu = r.valeur(QStringLiteral("iu"));
  if (iu.isEmpty()) return reponseEssai::refus(QStringLiteral("iu manquant"));
  if (action == QLatin1String("save_facture")) {
    const QString numero = r.valeur(QStringLiteral("numero"));
    if (numero.isEmpty()) return reponseEssai::refus(QStringLiteral("numero manquant"));
    // Cancelling changes statut and not status, so a cancelled invoice is still found here and its
    // number stays taken.
    if (!lignesEF(b, kFacturesEF, idm, QStringLiteral("numero"), numero).isEmpty())
      return reponseEssai::refus(QStringLiteral("Numéro de facture déjà utilisé"));
    QJsonObject o;
    // The posted fields are copied as text, apart from the three used for routing. The inserts
    // that follow must stay after this loop: they replace the posted figures with numbers and set
    // the opening state, so a client cannot issue an invoice as already paid.
    for (const auto& [cle, valeur] : r.champs)
      if (cle != QLatin1String("action") && cle != QLatin1String("idm") && cle != QLatin1String("id_suc"))
        o.insert(cle, valeur);
    const double total = nombreEF(r.valeur(QStringLiteral("montant_total")));
    o.insert(QStringLiteral("montant_total"), total);
    o.insert(QStringLiteral("remise"), nombreEF(r.valeur(QStringLiteral("remise"))));
    o.insert(QStringLiteral("montant_paye"), 0.0);
    o.insert(QStringLiteral("solde"), total);
    o.insert(QStringLiteral("statut"), QStringLiteral("emise"));
    o.insert(QStringLiteral("date_emission"), maintenantEF());
    insererEF(b, kFacturesEF, idm, idSuc, o);
    return succesEF();
  }
  const QString iuFacture =
      action == QLatin1String("annuler_facture") ? iu : r.valeur(QStringLiteral("iu_facture"));
  const auto factures = lignesEF(b, kFacturesEF, idm, QStringLiteral("iu"), iuFacture);
  if (factures.isEmpty()) return reponseEssai::refus(QStringLiteral("Facture introuvable"));
  if (action == QLatin1String("annuler_facture")) {
    // Only the state changes: the figures stay as they were and the payments already taken are not
    // touched.
    for (const auto& [id, o] : factures)
      majEF(b, id, o, {{QStringLiteral("statut"), QStringLiteral("annulee")}});
    return succesEF();
  }
  if (std::optional<ReponseHttp> refus = excesEncaissementEF(b, idm, iuFacture, factures.first().second,
                                                             nombreEF(r.valeur(QStringLiteral("montant"))),
                                                             r.valeur(QStringLiteral("devise"))))
    return refus;
  // The instalment that settles the invoice names the settlement, as a device's does; another device's
  // take or settlement of it refuses this one.
  const bool reglee =
      regleeApresEF(b, idm, iuFacture, factures.first().second, nombreEF(r.valeur(QStringLiteral("montant"))),
                    r.valeur(QStringLiteral("devise")));
  // The posted state holds only where the server's payments do not contradict it. With 100 billed
  // and 60 paid, an instalment of 30 posted as "payee" is stored as "partiel", since 9000 < 10000;
  // one of 40 gives "payee" whatever was posted.
  QString statut = r.valeur(QStringLiteral("statut"));
  if (reglee)
    statut = QStringLiteral("payee");
  else if (statut == QLatin1String("payee"))
    statut = QStringLiteral("partiel");
  QJsonObject facture{{QStringLiteral("montant_paye"), nombreEF(r.valeur(QStringLiteral("montant_paye")))},
                      {QStringLiteral("solde"), nombreEF(r.valeur(QStringLiteral("solde")))},
                      {QStringLiteral("statut"), statut}};
  if (reglee) {
    facture.insert(QStringLiteral("iu_reglement"), iu);
    // Within this block reglee is the merged invoice and hides the flag of the same name. The hold
    // is requested before the payment and the invoice are written, so a refusal leaves both
    // unwritten.
    QJsonObject reglee = factures.first().second;
    for (auto it = facture.begin(); it != facture.end(); ++it) reglee.insert(it.key(), it.value());
    const QString non =
        une_fois_essai::tenirEnLigne(b, kFacturesEF, idm, reglee, r.valeur(QStringLiteral("poste")),
                                     r.valeur(QStringLiteral("utilisateur")));
    if (!non.isEmpty()) return reponseEssai::refus(non);
  }
  QJsonObject p{{QStringLiteral("iu"), iu},
                {QStringLiteral("iu_facture"), iuFacture},
                {QStringLiteral("montant"), nombreEF(r.valeur(QStringLiteral("montant")))},
                {QStringLiteral("devise"), r.valeur(QStringLiteral("devise"))},
                {QStringLiteral("mode_paiement"), r.valeur(QStringLiteral("mode_paiement"))},
                {QStringLiteral("note"), r.valeur(QStringLiteral("note"))},
                {QStringLiteral("user"), r.valeur(QStringLiteral("user"))},
                {QStringLiteral("date_paiement"), maintenantEF()}};
  if (r.aChamp(QStringLiteral("num_bordereau")))
    p.insert(QStringLiteral("num_bordereau"), r.valeur(QStringLiteral("num_bordereau")));
  insererEF(b, kPaiementsEF, idm, idSuc, p);
  // Every live row with this iu gets the same fields, while the checks above were made on the
  // first one.
  for (const auto& [id, o] : factures) majEF(b, id, o, facture);
  return succesEF();
}
