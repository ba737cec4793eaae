/*
 * Closes the till's open basket into an invoice in the device's database, or lists the form fields
 * that ask the server for the same. A local sale first brings the typed amounts into one currency
 * and checks the credit rule, then opens a transaction that takes an invoice number, looks up the
 * client, converts and closes the lines and writes what goes with them. A refusal comes back as
 * text in the result, whereas an unreadable amount is thrown. The last invoice number given is
 * remembered for the life of the process.
 */
#include "caisse/finalisation_caisse.h"

#include <QDebug>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "caisse/panier_caisse.h"
#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "stock/stock_service.h"
#include "vente/ecriture_vente.h"

namespace secteursTill {
// True for either kind of sector. It decides both whether montants keeps an unpaid rest and
// whether the local sale is written as a followed order, so widening one of the tests below
// changes both.
bool listeT(const QString& s) { return clientele(s) || medical(s); }
bool medical(const QString& s) { return secteurMedical(s); }
bool clientele(const QString& s) { return secteurParmi(s, secteursClientele()); }
}  // namespace secteursTill

namespace finalisationCaisse {

QString deviseRecue(const SaisieVente& s, const ReglagesCaisse& r) {
  // Both fields are parsed before the choice is made, so a bad francs amount is refused even when
  // the dollar field alone would have decided.
  return caissePanier::deviseRecue(
      finalisations::montantSaisi(s.montant, QStringLiteral("Montant reçu")),
      finalisations::montantSaisi(s.montantFc, QStringLiteral("Montant reçu FC")), s.payerEnUSD, r);
}

MontantsVente montants(double totalTTC, const SaisieVente& s, const ReglagesCaisse& r,
                       const QString& secteur) {
  MontantsVente m;
  // One currency received: the sale is counted in it, its total and discount with it.
  m.devise = deviseRecue(s, r);
  // Worth of one unit of the totals' currency in the received one. The discount takes it too,
  // being typed in the totals' currency: with a factor of 2800, a total of 10 and a discount of 1
  // become 28000 and 2800, which leaves 25200 net.
  const double facteur = convertirVersDeviseTotal(r.deviseTotaux(), m.devise, 1.0, r.tauxUSD);
  m.total = totalTTC * facteur;
  m.remise = finalisations::montantSaisi(s.remise, QStringLiteral("Remise")) * facteur;
  m.net = m.total - m.remise;
  m.saisi = finalisations::montantSaisi(s.montant, QStringLiteral("Montant reçu"));
  // As the change computation reads the same fields.
  const double fc = s.payerEnUSD && r.dollars()
                        ? finalisations::montantSaisi(s.montantFc, QStringLiteral("Montant reçu FC"))
                        : 0;
  m.recu = caissePanier::recuEnDevise(m.devise, m.saisi, fc, s.payerEnUSD, r);
  // Compared in cents, so that a floating-point residue does not turn a paid sale into a debt.
  // Receiving 25000 for 25200 is short: it is a credit if the sector sells on credit, and a rest
  // of 200 if listeT accepts the sector. The two tests are independent.
  const bool sousPaye = ::montants::centimes(m.recu) < ::montants::centimes(m.net);
  m.credit = sousPaye && secteurVendACredit(secteur);
  m.reste = sousPaye && secteursTill::listeT(secteur) ? m.net - m.recu : 0;
  return m;
}

QString refusCredit(const MontantsVente& m, const SaisieVente& s) {
  if (m.credit && s.client.trimmed().isEmpty()) return QStringLiteral("Le nom du client est obligatoire.");
  return {};
}

QString numeroFacture(Executor& db, const QString& idm, const QString& idSuc, const QDateTime& quand) {
  // Not undone by a rollback: a number taken by a sale that was then refused is absent from
  // ventes, yet the next sale in the same second still does not get it.
  static QString dernier;
  const QString base = QStringLiteral("FS") + quand.toString(formatsDate::kHorodatage);
  QString n = base;
  // The stamp stops at the second, so two quick sales share a base. The first pass tries it bare
  // and the suffix starts at 2: with the base and its "-2" both taken, the third pass settles on
  // "-3".
  for (int i = 2;; ++i) {
    const Rows pris = db.rawQuery(
        QStringLiteral("SELECT 1 FROM ventes WHERE facture = ? AND idm = ? AND id_suc = ? LIMIT 1"),
        {n, idm, idSuc});
    if (pris.isEmpty() && n != dernier) break;
    n = base + QLatin1Char('-') + QString::number(i);
  }
  dernier = n;
  return n;
}

QString cleVente(const QString& id, const QDateTime& quand) {
  return QStringLiteral("C") + id + quand.toString(formatsDate::kHorodatage) + queueIu();
}

ChampsFormulaire champsValiderVente(const PreferencesVente& p, const SaisieVente& s, const QString& facture,
                                    const QString& cle) {
  return {{QStringLiteral("action"), QStringLiteral("valider_vente")},
          {QStringLiteral("idm"), p.idm},
          {QStringLiteral("id_suc"), p.idSuc},
          {QStringLiteral("facture"), facture},
          {QStringLiteral("panier"), p.id},
          {QStringLiteral("client"), s.client},
          {QStringLiteral("tel_client"), s.telephone},
          {QStringLiteral("mode_paiement"), s.modePaiement},
          // As read here, a decimal comma included: the server reads plain numbers.
          {QStringLiteral("montant_recu"),
           enTexte::decimal(finalisations::montantSaisi(s.montant, QStringLiteral("Montant reçu")))},
          {QStringLiteral("remise"),
           enTexte::decimal(finalisations::montantSaisi(s.remise, QStringLiteral("Remise")))},
          {QStringLiteral("devise"), p.devise},
          {QStringLiteral("secteur"), p.secteur},
          {QStringLiteral("nom"), p.nom},
          {QStringLiteral("email"), p.email},
          {QStringLiteral("iu"), cle}};
}

ResultatVente enregistrerLocal(DatabaseService& db, const ReglagesCaisse& r, const PreferencesVente& p,
                               double totalTTC, const SaisieVente& s, const QDateTime& quand) {
  const QString secteur = p.secteurMajuscules();
  // Read before the transaction opens, so a typed amount that is no number throws with the
  // database untouched.
  const MontantsVente m = montants(totalTTC, s, r, secteur);
  const QString horodatage = quand.toString(formatsDate::kHorodatage);
  const QString cle = cleVente(p.id, quand);
  const QString idPatient = QStringLiteral("PMRV") + p.id + horodatage + queueIu();
  const QString idConsultation = QStringLiteral("IUhOP") + p.id + horodatage;
  const bool clientele = secteursTill::clientele(secteur);
  const bool medical = secteursTill::medical(secteur);
  const ecritureVente::Regles regles = ecritureVente::Regles::caisse();

  ResultatVente res;
  if (const QString refus = refusCredit(m, s); !refus.isEmpty()) {
    res.refus = refus;
    return res;
  }
  // Returning false undoes the transaction. res.facture may already hold a number by then, so a
  // caller must go by enregistre to know whether the sale exists.
  const bool enregistre = db.transaction([&](Executor& t) {
    res.facture = numeroFacture(t, p.idm, p.idSuc, quand);
    const ecritureVente::Vente ecriture{.t = t,
                                        .p = p,
                                        .s = s,
                                        .m = m,
                                        .regles = regles,
                                        .quand = quand,
                                        .facture = res.facture,
                                        .cleVente = cle,
                                        .idPatient = idPatient,
                                        .idConsultation = idConsultation,
                                        .commandeSuivie = secteursTill::listeT(secteur)};
    const ecritureVente::Client trouve =
        clientele ? ecritureVente::chercherClient(ecriture) : ecritureVente::Client::Nouveau;
    // Checked before any write, so that a refused client leaves the basket and the books as they were.
    if (clientele && p.clientsPre == QLatin1String("oui") && trouve != ecritureVente::Client::ParNom) {
      // A match by telephone alone does not pass here: the name itself must be registered.
      res.refus = QStringLiteral("Le client n'existe pas");
      return false;
    }

    // The sale is counted in the currency it is paid in, its lines with it: the drawer then holds what
    // it received, and a product priced in francs keeps its price on a sale paid in francs.
    if (!medical)
      panierCaisse::ramenerLignesALaDevise(t, p.idm, p.idSuc, false, p.id, m.devise,
                                           r.totauxEnFc() ? r.tauxUSD : r.taux);
    if (m.remise > 0) ecritureVente::ecrireRemise(ecriture);
    if (medical) {
      res.iup = ecritureVente::ecrireConsultation(ecriture);
    } else if (clientele) {
      ecritureVente::tenirCompteClient(ecriture, trouve);
      qInfo().noquote() << (trouve == ecritureVente::Client::Nouveau
                                ? QStringLiteral("Client enregistré avec succès.")
                            : trouve == ecritureVente::Client::ParNom
                                ? QStringLiteral("Ce nom de client est déjà enregistré.")
                                : QStringLiteral("Ce numéro de téléphone est déjà enregistré."));
    }
    // Paid, or left on credit with the day-book line of what was received.
    ecritureVente::cloreLignes(ecriture, QStringLiteral("facture"), p.id, m.credit);
    if (m.credit) ecritureVente::ecrireJournalier(ecriture);
    return true;
  });
  if (!enregistre) return res;

  res.enregistre = true;
  res.cleVente = cle;
  // Reached only after the commit, so a refused sale leaves the previous receipt keys in place.
  // iup is empty unless a consultation was written.
  finalisations::remettreRecu(res.facture, s.client, s.telephone, s.modePaiement, res.iup);
  return res;
}

}  // namespace finalisationCaisse
