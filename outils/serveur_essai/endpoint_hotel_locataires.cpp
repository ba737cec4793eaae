// api_hotel_mobile.php, the monthly tenants' actions: records, the rent ledger with its instalments
// and the deposit account, over the hotel store (table "hotel_<x>", rows keyed by firm and `iu`).
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/reglement_du.h"
#include "core/serveur_http.h"
#include "core/types.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"

namespace {
// The three tables share one store and one row shape: a JSON object with `iu`, `idm`, `id_suc` and
// `status`, where "0" means live and "1" cancelled. Loans between them go by `iu_locataire`, which
// ledger and deposit rows carry to point at a tenant's `iu`.
const QString kLocatairesEL = QStringLiteral("hotel_locataires");
const QString kLoyersEL = QStringLiteral("hotel_loyers");
const QString kGarantiesEL = QStringLiteral("hotel_garanties");

// Text of fixed width down to the millisecond, so that comparing two stamps as strings compares
// them as times.
QString maintenantEL() { return horloge::maintenant().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// Amounts come as JSON numbers from stored rows and as text from requests; both pass here. A
// decimal comma is accepted: " 12,5 " gives 12.5. Text that does not read as a number, the empty
// one included, counts as 0 and raises no error.
double nombreEL(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  bool ok = false;
  const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  return ok ? d : 0;
}
// Comparisons of money go through whole cents so that the noise of doubles does not decide them:
// 0.1 + 0.2 and 0.3 both give 30. An amount such as 0.004 gives 0 and is treated as nothing.
qint64 centimesEL(double d) { return qRound64(d * 100); }

using LigneEL = import_essai::Ligne;

// The firm's live rows of the table whose field equals the value (every row when `champ` is empty).
QList<LigneEL> lignesEL(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& champ,
                        const QString& valeur) {
  // Rows come out by ascending id, which the rent actions rely on when they take the first row of
  // a month.
  QList<LigneEL> r;
  const Rows lignes =
      b.rawQuery(QStringLiteral("SELECT id, donnees FROM %1 AS d WHERE tbl = ? AND idm = ? ORDER BY id")
                     .arg(lignes_poussees_essai::sqlDepot()),
                 {table, idm});
  for (const Row& l : lignes) {
    const QJsonObject o =
        QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8()).object();
    const QString s = o.value(QStringLiteral("status")).toString();
    // A missing status reads as an empty string and counts as live; any text other than "0" hides
    // the row. This is what makes a cancelled rent or deposit movement vanish from the sums
    // without being erased.
    if (!s.isEmpty() && s != QLatin1String("0")) continue;
    if (!champ.isEmpty() && o.value(champ).toString() != valeur) continue;
    r << LigneEL{l.value(QStringLiteral("id")).toLongLong(), o};
  }
  return r;
}

// An id of 0 stands for a row not yet stored, as in a default LigneEL: it is deposited as new.
// With any other id the row's content is replaced as a whole, so `o` must hold the fields to keep
// and not just the changed ones.
void ecrireEL(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc, qint64 id,
              const QJsonObject& o) {
  if (id != 0)
    lignes_poussees_essai::changer(b, id, o);
  else
    lignes_poussees_essai::deposer(b, table, idm, idSuc, o);
}

// The values stay the text the request sent; amounts among them are read later through nombreEL.
QJsonObject champsEL(const RequeteHttp& r, const QStringList& cles) {
  QJsonObject o;
  for (const QString& c : cles) o.insert(c, r.valeur(c));
  return o;
}

// The amount is stored as given, without a sign for the direction: solde_garantie decides from
// `type` whether it adds or subtracts. The date is the server's, not the device's.
QJsonObject mouvementEL(const QString& iu, const QString& iuLocataire, const QString& type, double montant,
                        const QString& devise, const QString& motif, const QString& idm,
                        const QString& idSuc) {
  return {{QStringLiteral("iu"), iu},
          {QStringLiteral("iu_locataire"), iuLocataire},
          {QStringLiteral("type"), type},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("motif"), motif},
          {QStringLiteral("date_op"), maintenantEL()},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("status"), QStringLiteral("0")}};
}

// An instalment above what its month still owes is refused as the device refuses it.
std::optional<ReponseHttp> excesTrancheEL(const QJsonObject& mois, double du, double recu,
                                          const QString& devise) {
  // A request that brings no money, such as one with only a deduction from the deposit, has
  // nothing to compare and passes.
  if (centimesEL(recu) <= 0) return std::nullopt;
  try {
    // What remains is `du` less what the row already holds. With 100 due and 60 paid, 40 remains:
    // an instalment of 50 is refused. `mois` must therefore still carry the old montant_paye when
    // this is called.
    reglementDu::verifier(recu, montants::arrondi(du - nombreEL(mois.value(QStringLiteral("montant_paye")))),
                          devise, reglementDu::Exces::refuse, QStringLiteral("Ce versement"));
  } catch (const ErreurMeruva& e) {
    // The rule reports an excess by throwing; it is turned into an ordinary refusal here, so the
    // exception does not cross the transaction around the action.
    return reponseEssai::refus(e.message());
  }
  return std::nullopt;
}

// Cancels by marking: the row stays in the store with status "1" and lignesEL skips it from then
// on. An unknown `iu` changes nothing, and marking a row twice leaves it the same.
void marquerEL(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
               const QString& iu) {
  if (auto l = import_essai::parIu(b, table, idm, iu)) {
    l->donnees.insert(QStringLiteral("status"), QStringLiteral("1"));
    ecrireEL(b, table, idm, idSuc, l->id, l->donnees);
  }
}
}  // namespace

// The tenant actions; nothing for any other action.
std::optional<ReponseHttp> locatairesHotelEssai(ConnexionSqlite& b, const RequeteHttp& r,
                                                const QString& action) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString iu = r.valeur(QStringLiteral("iu"));
  const QString iuLocataire = r.valeur(QStringLiteral("iu_locataire"));
  // A month is read, checked and written in one transaction: another device may be opening it.
  if ((action == QLatin1String("payer_tranche_loyer") || action == QLatin1String("enregistrer_loyer")) &&
      !b.dansTransaction()) {
    // The function calls itself inside the transaction; on that second pass dansTransaction() is
    // true, so this block is skipped and the work is done. The answer is carried out through
    // `reponse` because the lambda returns nothing.
    std::optional<ReponseHttp> reponse;
    dansTransaction(b, [&] { reponse = locatairesHotelEssai(b, r, action); });
    return reponse;
  }
  if (action == QLatin1String("save_locataire")) {
    if (iu.isEmpty()) return reponseEssai::refus(QStringLiteral("iu manquant"));
    // parIu also finds cancelled rows. Saving such a tenant again takes up the old row, and the
    // status "0" set below brings it back to life.
    const std::optional<LigneEL> existant = import_essai::parIu(b, kLocatairesEL, idm, iu);
    // Starting from the stored object keeps the fields that this action does not list. The listed
    // ones are overwritten from the request without comparison, so a save has to carry the
    // complete form.
    QJsonObject o = existant ? existant->donnees : QJsonObject{};
    const QJsonObject champs =
        champsEL(r, {QStringLiteral("iu"), QStringLiteral("nom"), QStringLiteral("tel"),
                     QStringLiteral("id_chambre"), QStringLiteral("bien"), QStringLiteral("loyer_mensuel"),
                     QStringLiteral("devise"), QStringLiteral("date_debut_bail"),
                     QStringLiteral("jour_echeance"), QStringLiteral("statut"), QStringLiteral("note")});
    for (auto it = champs.begin(); it != champs.end(); ++it) o.insert(it.key(), it.value());
    o.insert(QStringLiteral("idm"), idm);
    o.insert(QStringLiteral("id_suc"), idSuc);
    o.insert(QStringLiteral("status"), QStringLiteral("0"));
    ecrireEL(b, kLocatairesEL, idm, idSuc, existant ? existant->id : 0, o);
    // The opening deposit is entered at the tenant's first save only; a later save finds
    // `existant` and leaves the deposit account alone, so a repeated request does not credit it
    // twice.
    const double garantie = nombreEL(r.valeur(QStringLiteral("garantie_initiale")));
    if (!existant && centimesEL(garantie) > 0)
      ecrireEL(
          b, kGarantiesEL, idm, idSuc, 0,
          mouvementEL(QStringLiteral("HGA") + iu.mid(3), iu, QStringLiteral("depot"), garantie,
                      r.valeur(QStringLiteral("devise")), QStringLiteral("Garantie initiale"), idm, idSuc));
    return reponseEssai::succes({{QStringLiteral("iu"), iu}});
  }
  // The three cancellations differ only by their table. Success is answered even when no row has
  // this `iu`, so a device may repeat the request without getting an error.
  if (action == QLatin1String("supprimer_locataire") || action == QLatin1String("annuler_loyer") ||
      action == QLatin1String("annuler_garantie")) {
    if (iu.isEmpty()) return reponseEssai::refus(QStringLiteral("iu manquant"));
    const QString table = action == QLatin1String("supprimer_locataire") ? kLocatairesEL
                          : action == QLatin1String("annuler_loyer")     ? kLoyersEL
                                                                         : kGarantiesEL;
    marquerEL(b, table, idm, idSuc, iu);
    return reponseEssai::succes();
  }
  if (action == QLatin1String("enregistrer_loyer") || action == QLatin1String("payer_tranche_loyer")) {
    const QString periode = r.valeur(QStringLiteral("periode"));
    if (iuLocataire.isEmpty() || periode.isEmpty())
      return reponseEssai::refus(QStringLiteral("locataire ou période manquant"));
    QList<LigneEL> mois;
    // Cancelled months are already left out by lignesEL, so a month whose rent was cancelled
    // counts as not opened and gets a new row.
    for (const LigneEL& l : lignesEL(b, kLoyersEL, idm, QStringLiteral("iu_locataire"), iuLocataire))
      if (l.donnees.value(QStringLiteral("periode")).toString() == periode) mois << l;
    // With no live row, a new one is prepared with id 0 and an empty list of instalments. If the
    // month exists, its first row is taken up and keeps its own `iu`; the one in the request is
    // then not used.
    LigneEL ligne =
        mois.isEmpty()
            ? LigneEL{0,
                      {{QStringLiteral("iu"), iu}, {QStringLiteral("paiements_json"), QStringLiteral("[]")}}}
            : mois.first();
    // A reference, so that filling `o` fills the row that is written at the end.
    QJsonObject& o = ligne.donnees;
    // Opening the month is what happens once per tenant; an instalment on an open month is not.
    const auto ouvrir = [&]() -> std::optional<ReponseHttp> {
      if (!mois.isEmpty()) return std::nullopt;
      // An empty text means the opening is accepted; otherwise it is the message of the refusal.
      // `o` is captured by reference and handed over as it stands at the time of the call, which
      // is why ouvrir() is called after the month's fields are set and just before the write.
      const QString non = une_fois_essai::tenirEnLigne(
          b, kLoyersEL, idm, o, r.valeur(QStringLiteral("poste")), r.valeur(QStringLiteral("utilisateur")));
      if (non.isEmpty()) return std::nullopt;
      return reponseEssai::refus(non);
    };
    // The amount due comes with the request and replaces the stored one, so a changed rent applies
    // to the month from this request on.
    const double du = nombreEL(r.valeur(QStringLiteral("montant_du")));
    const QString devise = r.valeur(QStringLiteral("devise"));
    const QString maintenant = maintenantEL();
    o.insert(QStringLiteral("iu_locataire"), iuLocataire);
    o.insert(QStringLiteral("periode"), periode);
    o.insert(QStringLiteral("montant_du"), du);
    o.insert(QStringLiteral("devise"), devise);
    o.insert(QStringLiteral("idm"), idm);
    o.insert(QStringLiteral("id_suc"), idSuc);
    o.insert(QStringLiteral("status"), QStringLiteral("0"));
    if (action == QLatin1String("enregistrer_loyer")) {
      // A rent entered in one go sets the amount paid and resets the deduction, where an
      // instalment adds to both. Sending the same request again therefore does not double the
      // amount.
      const double paye = nombreEL(r.valeur(QStringLiteral("montant_paye")));
      o.insert(QStringLiteral("montant_paye"), paye);
      o.insert(QStringLiteral("deduit_garantie"), 0.0);
      o.insert(QStringLiteral("statut"), QStringLiteral("paye"));
      o.insert(QStringLiteral("date_paiement"), centimesEL(paye) > 0 ? maintenant : QString());
      if (std::optional<ReponseHttp> refus = ouvrir()) return refus;
      ecrireEL(b, kLoyersEL, idm, idSuc, ligne.id, o);
      return reponseEssai::succes();
    }
    const double recu = nombreEL(r.valeur(QStringLiteral("montant_tranche")));
    const double deduit = nombreEL(r.valeur(QStringLiteral("deduit_garantie")));
    // This must stay ahead of the insertion of montant_paye below: the check reads from `o` what
    // was paid before this instalment.
    if (std::optional<ReponseHttp> refus = excesTrancheEL(o, du, recu, devise)) return refus;
    // What is taken from the deposit is kept apart in deduit_garantie and does not enter `paye`.
    // Nothing is written to the deposit table here, so solde_garantie does not move with it.
    const double paye = nombreEL(o.value(QStringLiteral("montant_paye"))) + recu;
    // A row without a readable list gives an empty array, and the history then starts with this
    // instalment.
    QJsonArray historique =
        QJsonDocument::fromJson(o.value(QStringLiteral("paiements_json")).toString().toUtf8()).array();
    // With both amounts at zero cents the month is still written, but the history gets no empty
    // entry.
    if (centimesEL(recu) > 0 || centimesEL(deduit) > 0)
      historique.append(QJsonObject{{QStringLiteral("montant"), recu},
                                    {QStringLiteral("deduit_garantie"), deduit},
                                    {QStringLiteral("devise"), devise},
                                    {QStringLiteral("mode"), r.valeur(QStringLiteral("mode"))},
                                    {QStringLiteral("note"), QString()},
                                    {QStringLiteral("date"), maintenant}});
    // With 100 due, 100 paid gives "paye", 40 gives "partiel" and 0 gives "impaye". A month with
    // nothing due does not become "paye" by this rule: the first test asks for an amount due above
    // zero.
    const QString statut = centimesEL(du) > 0 && centimesEL(paye) >= centimesEL(du) ? QStringLiteral("paye")
                           : centimesEL(paye) > 0 ? QStringLiteral("partiel")
                                                  : QStringLiteral("impaye");
    o.insert(QStringLiteral("montant_paye"), paye);
    o.insert(QStringLiteral("deduit_garantie"),
             nombreEL(o.value(QStringLiteral("deduit_garantie"))) + deduit);
    o.insert(QStringLiteral("statut"), statut);
    o.insert(QStringLiteral("date_paiement"), centimesEL(paye) > 0 ? maintenant : QString());
    o.insert(QStringLiteral("paiements_json"),
             QString::fromUtf8(QJsonDocument(historique).toJson(QJsonDocument::Compact)));
    // For a new month the refusal comes before the write, so a refused opening leaves no row of
    // this request in the ledger.
    if (std::optional<ReponseHttp> refus = ouvrir()) return refus;
    ecrireEL(b, kLoyersEL, idm, idSuc, ligne.id, o);
    // The totals after this instalment go back to the device, which can show them without reading
    // the month again.
    return reponseEssai::succes({{QStringLiteral("montant_paye"), paye},
                                 {QStringLiteral("statut"), statut},
                                 {QStringLiteral("date_paiement"), maintenant}});
  }
  if (action == QLatin1String("add_garantie")) {
    if (iu.isEmpty() || iuLocataire.isEmpty()) return reponseEssai::refus(QStringLiteral("iu manquant"));
    // The movement is built before it is accepted because the ceiling check works on the same
    // object that will be stored.
    const QJsonObject mouvement = mouvementEL(
        iu, iuLocataire, r.valeur(QStringLiteral("type")), nombreEL(r.valeur(QStringLiteral("montant"))),
        r.valeur(QStringLiteral("devise")), r.valeur(QStringLiteral("motif")), idm, idSuc);
    // What the guarantee holds, by the rule the devices and the push hold.
    const plafonds::Plafond& garantie = *plafonds::parNom(QString::fromLatin1(plafonds::kGarantieLocataire));
    if (std::optional<ReponseHttp> non = plafonds_essai::refusEnLigne(
            b, idm, plafonds::demandes(garantie, {mouvement}), r.valeur(QStringLiteral("poste")),
            r.valeur(QStringLiteral("utilisateur"))))
      return non;
    // Written after the check has passed, with id 0: each accepted request adds a movement, and
    // existing ones are not altered.
    ecrireEL(b, kGarantiesEL, idm, idSuc, 0, mouvement);
    return reponseEssai::succes();
  }
  if (action == QLatin1String("solde_garantie")) {
    // The balance is not stored but summed again from the live movements. "depot" adds and any
    // other type subtracts: a deposit of 100 and a withdrawal of 30 give 70. A tenant with no
    // movement gets 0.
    double solde = 0;
    for (const LigneEL& l : lignesEL(b, kGarantiesEL, idm, QStringLiteral("iu_locataire"), iuLocataire)) {
      const double m = nombreEL(l.donnees.value(QStringLiteral("montant")));
      solde += l.donnees.value(QStringLiteral("type")).toString() == QLatin1String("depot") ? m : -m;
    }
    return reponseEssai::succes({{QStringLiteral("solde"), solde}});
  }
  // No answer, as opposed to a refusal, tells the caller that the action is not one of these.
  return std::nullopt;
}
