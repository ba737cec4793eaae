/*
 * Closes a restaurant table's order into one invoice, online through the server or locally in the
 * device's database. cloturer drives it: numeros picks the invoice number from one clock reading,
 * ecrireRemise fills the receipt's hand-over keys, calculer splits the money, then either a form
 * is posted or ecritureLocale is handed to stockVente::vendre to wrap ecrireLocal in a
 * transaction. Points are credited or charged only once that step has succeeded. The conversion
 * helpers share one rule: an amount counts as dollars only when the rate is above zero.
 */
#include "secteurs/restaurant/cloture_restaurant.h"

#include <QDebug>
#include <QJsonObject>

#include "caisse/points_panier.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/transmission_recu.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "vente/ecriture_vente.h"
#include "vente/stock_vente.h"

namespace clotureRestaurant {
namespace {
QString devise() { return preference::texte(QStringLiteral("devise"), QStringLiteral("FC")); }
// A dollar desk with no positive rate is handled as a franc desk, so versBureau never divides by
// zero.
bool dollars(double taux, const QString& devise) { return devise == QLatin1String("USD") && taux > 0; }
}  // namespace
}  // namespace clotureRestaurant

ecritureVente::Regles ecritureVente::Prereglage<DemandeCloture>::regles() {
  Reglages r;
  r.clientParTelephone = true;
  r.clientDeLaFirme = true;
  r.clientAuxChiffresDeLaVente = true;
  r.soldeArrondi = false;
  r.inconnu = QStringLiteral("inconnu");
  r.remiseSuitLeCredit = true;
  r.remiseDeLaTable = true;
  r.remiseCleeAPart = true;
  r.journalierCleeParMoment = true;
  r.heureSurCredit = true;
  return Regles(r);
}

namespace clotureRestaurant {

// For a total of 50 with 10 paid in points and 30 received, net is 40, credit is true and reste is
// 10.
MontantsCloture calculer(double recu, double totalTTC, double pointsPayes) {
  MontantsCloture m;
  m.recu = recu;
  m.points = pointsPayes;
  m.net = std::max(0.0, totalTTC - pointsPayes);
  // One cent of shortfall is forgiven: with a net of 40.00, receiving 39.99 compares 3999 < 3999
  // and counts as paid, while 39.98 is a credit sale. When points cover the whole total, net is 0
  // and the sale is never on credit.
  m.credit = montants::centimes(m.recu) < montants::centimes(m.net) - 1;
  m.reste = m.credit ? std::max(0.0, m.net - m.recu) : 0;
  return m;
}

// With the box ticked, 10 dollars plus 5000 francs at a rate of 2800 give 33000. montantFc counts
// only in that case.
double recuEnFrancs(double montant, double montantFc, bool payerEnUSD, double taux,
                    const QString& deviseBureau) {
  if (payerEnUSD && taux > 0) return montant * taux + montantFc;
  return dollars(taux, deviseBureau) ? montant * taux : montant;
}

// Reverses the dollar desk conversion: 28000 francs at 2800 become 10 dollars, and a franc desk
// gets its amount back unchanged.
double versBureau(double francs, double taux, const QString& deviseBureau) {
  return dollars(taux, deviseBureau) ? francs / taux : francs;
}

double totalEnFrancs(const TotauxRestaurant& t, const QString& deviseBureau, double taux) {
  // Without a breakdown by currency, ttc is taken as being in the desk's own currency.
  if (t.parDevise.isEmpty()) return dollars(taux, deviseBureau) ? t.ttc * taux : t.ttc;
  double total = 0;
  // The loop's devise hides the function of the same name: it is the currency of each entry, not
  // the desk's. At 2800, 10 USD and 5000 FC add up to 33000.
  for (const auto& [devise, m] : t.parDevise)
    total += devise == QLatin1String("USD") && taux > 0 ? m.ttc * taux : m.ttc;
  return total;
}

NumerosCloture numeros(Executor& db, const QString& userId, const QDateTime& quand) {
  NumerosCloture n;
  QDateTime s = quand;
  // Two closings in one second would share an invoice: the next free second is taken.
  for (int i = 0; i < 3600; ++i) {
    n.facture = QStringLiteral("FS") + s.toString(formatsDate::kHorodatage);
    if (db.rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE facture = ? LIMIT 1"), {n.facture}).isEmpty())
      break;
    s = s.addSecs(1);
  }
  // s is still the second used in facture, because the loop leaves before adding to it, so both
  // keys share their digits. The hour and dates below come from quand instead, and keep the real
  // time even when the invoice number was moved forward.
  n.base = QStringLiteral("C") + userId + s.toString(formatsDate::kHorodatage) + queueIu();
  n.heure = quand.toString(formatsDate::kHeure);
  n.mois = quand.toString(formatsDate::kMois);
  n.annee = quand.toString(formatsDate::kAnnee);
  n.jour = quand.toString(formatsDate::kJourStocke);
  return n;
}

// Opens no transaction itself: the steps below belong together, so the caller must run them on the
// executor of one transaction.
void ecrireLocal(Executor& t, const DemandeCloture& d, const NumerosCloture& n, const MontantsCloture& m) {
  PreferencesVente p = PreferencesVente::depuisStore();
  p.tableIu = d.table;
  SaisieVente s;
  s.client = d.client;
  s.telephone = d.telephone;
  s.modePaiement = d.modePaiement;
  // The order is served at the table: it stays open while it is owed, and is collected today.
  s.dateRetrait = n.jour;
  MontantsVente sommes;
  sommes.devise = clotureRestaurant::devise();
  sommes.total = d.totalTTC;
  // The part paid with points travels as the sale's remise, and net has already been reduced by
  // it.
  sommes.remise = m.points;
  sommes.net = m.net;
  sommes.saisi = m.recu;
  sommes.recu = m.recu;
  sommes.credit = m.credit;
  sommes.reste = m.reste;
  const ecritureVente::Regles r = ecritureVente::regles<DemandeCloture>();
  const ecritureVente::Vente v{.t = t,
                               .p = p,
                               .s = s,
                               .m = sommes,
                               .regles = r,
                               .quand = d.quand,
                               .facture = n.facture,
                               .cleVente = n.base,
                               .idPatient = {},
                               .idConsultation = {},
                               .commandeSuivie = m.credit};
  ecritureVente::tenirCompteClient(v, ecritureVente::chercherClient(v));
  // The points line is written only when the points are worth at least one cent.
  if (montants::centimes(m.points) > 0) ecritureVente::ecrireRemise(v);
  ecritureVente::cloreLignes(v, QStringLiteral("tableid"), d.table, m.credit);
  // Only a credit sale with a part payment writes this line, for example 30 received out of 40. A
  // sale paid in full or wholly owed skips it.
  if (m.credit && montants::centimes(m.recu) > 0) ecritureVente::ecrireJournalier(v);
  ecritureVente::libererTable(v);
}

namespace {
// The closing's write as a sale's writer; a lambda held in a coroutine's frame has no linkage for GCC.
std::function<ResultatVente()> ecritureLocale(DatabaseService& base, const DemandeCloture& d,
                                              const NumerosCloture& n, const MontantsCloture& m) {
  // The request, numbers and amounts are captured by copy so the function can run after this call
  // has returned. The database is captured by reference and must outlive it, which the shared
  // instance does.
  return [&base, d, n, m] {
    base.transaction([&](Executor& t) { ecrireLocal(t, d, n, m); });
    ResultatVente r;
    // Reached only when the transaction did not throw. An exception passes through to the caller
    // and no result claims a recorded sale.
    r.enregistre = true;
    r.facture = n.facture;
    return r;
  };
}
}  // namespace

// cloturer calls this before the sale is attempted, with "0" as pointFacture, and hands over the
// real value through ecrirePoints once points have been credited.
void ecrireRemise(const DemandeCloture& d, const QString& facture, const QString& pointFacture) {
  TransmissionRecu h;
  h.facture = facture;
  h.client = d.client;
  h.telClient = d.telephone;
  h.serveur = d.serveur;
  h.tab = d.nomTable;
  h.modepai = d.modePaiement;
  h.pointFacture = pointFacture;
  h.soldePointsRestant = QStringLiteral("0");
  h.ecrire();
}

// The parameters are taken by value because the coroutine suspends several times and must own
// them. Every early return leaves clos false, with the reason in message.
QCoro::Task<IssueCloture> cloturer(DemandeCloture d, EtatFideliteTable fidelite) {
  IssueCloture r;
  const QString userId = preference::texte(QStringLiteral("id"));
  const QString nom = preference::texte(QStringLiteral("nom"));
  auto& base = DatabaseService::instance();
  Executor* db = co_await base.database();
  const NumerosCloture n = numeros(*db, userId, d.quand);
  r.facture = n.facture;
  ecrireRemise(d, n.facture, QStringLiteral("0"));
  // Points reduce the net only when the customer chose to pay with them. Otherwise the
  // montantPoints carried by fidelite is ignored.
  const MontantsCloture m = calculer(d.recu, d.totalTTC, fidelite.payeEnPoints ? fidelite.montantPoints : 0);
  const bool nomme = !d.client.trimmed().isEmpty();
  if (fidelite.active && nomme) {
    // The points to earn are recomputed from the cart. If nothing comes back, the figures that
    // arrived with fidelite stay in use.
    const auto points = co_await fideliteRestaurant::calculerPointsPanierTable(d.panier);
    if (points) {
      fidelite.pointsAGagner = points->points;
      if (points->roles) fidelite.roles = *points->roles;
    }
  }

  if (d.enLigne) {
    // The server receives the net as total and the points as remise: 50 with 10 in points is sent
    // as total 40, remise 10.
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("valider_commande")},
                                  {QStringLiteral("tableid"), d.table},
                                  {QStringLiteral("facture"), n.facture},
                                  {QStringLiteral("client"), d.client},
                                  {QStringLiteral("phone"), d.telephone},
                                  {QStringLiteral("mode_paiement"), d.modePaiement},
                                  {QStringLiteral("heure"), n.heure},
                                  {QStringLiteral("today"), n.jour},
                                  {QStringLiteral("montant"), montants::formatSimple(m.recu)},
                                  {QStringLiteral("total"), montants::formatSimple(m.net)},
                                  {QStringLiteral("remise"), montants::formatSimple(m.points)},
                                  {QStringLiteral("devise"), clotureRestaurant::devise()},
                                  {QStringLiteral("user"), nom}};
    const auto rep = co_await apiRired::poster(champs);
    if (!rep) {
      r.connexion = true;
      r.message = tablesRestaurant::kConnexionImpossible;
      co_return r;
    }
    if (!apiRired::succes(rep)) {
      const QString texte = rep->value(QStringLiteral("message")).toString();
      r.message = texte.isEmpty() ? QStringLiteral("Erreur serveur") : texte;
      co_return r;
    }
  } else {
    ResultatVente vente;
    // Reading the lines, the stock step and the write share one handler, so an exception from any
    // of them ends as a message and the order is not reported closed.
    try {
      const PreferencesVente p = PreferencesVente::depuisStore();
      // The table's open lines are the ones the closing sells.
      const Rows lignes = db->rawQuery(
          QStringLiteral("SELECT * FROM ventes WHERE idm = ? AND id_suc = ? AND status = 3 AND tableid = ?"),
          {p.idm, p.idSuc, d.table});
      vente = co_await stockVente::vendre(lignes, p.idm, ecritureLocale(base, d, n, m));
    } catch (const std::exception& e) {
      r.message = QStringLiteral("Erreur: ") + texteErreur(e);
      qWarning().noquote() << r.message;
      co_return r;
    }
    // A refusal is not an exception: it comes back as enregistre false, with its reason in refus.
    if (!vente.enregistre) {
      r.message = vente.refus;
      co_return r;
    }
  }
  r.clos = true;

  // An order paid with points earns none, and a credit needs a customer name that is not blank.
  if (fidelite.active && nomme && fidelite.pointsAGagner > 0 && !fidelite.payeEnPoints) {
    r.credit = co_await fideliteRestaurant::insertionfidelite(fidelite, d.client, n.jour, n.facture, n.base,
                                                              nom, d.telephone, d.enLigne);
    TransmissionRecu::ecrirePoints(r.credit.pointFacture, std::nullopt, std::nullopt);
  }
  // Awaited whether or not points were used, with the full total before points. A false answer
  // only raises the flag, and clos stays true.
  r.echecPaiementPoints = !(co_await fideliteRestaurant::_ecrirePaiementPointsRired(
      fidelite, d.client, n.jour, n.facture, n.base, d.telephone, d.totalTTC));
  co_return r;
}

}  // namespace clotureRestaurant
