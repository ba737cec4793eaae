/*
 * Closes a checkout basket as an invoice, either in full with its amounts or without amounts. The
 * full path first settles the currency and the amounts, then fixes one moment, its keys and the
 * branch the sector takes, and only then opens a transaction that picks a free number, may refuse,
 * converts the lines, writes the discount and the client or consultation, and closes the lines
 * last. The caller's EtatFinalisation carries the invoice number and the write guards from one
 * attempt to the next; numeroFacture and the guards change only once the transaction has gone
 * through. The receipt comes after that, so it cannot undo the sale.
 */
#include "caisse/finalisation_vente.h"

#include <QDebug>
#include <QSet>
#include <cmath>

#include "core/bordereau.h"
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
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "core/termes_secteur.h"
#include "stock/stock_service.h"
#include "vente/ecriture_vente.h"
#include "vente/service_produit_en_attente.h"

namespace {

// Built once, on the first call, from the shared client sectors plus the six named here. Lists A
// and C are both derived from this one, so a sector added here also changes the order state, the
// credit rule and the client refusal.
const QStringList& secteursListeB() {
  static const QStringList l =
      secteursClientele() + QStringList{QStringLiteral("RESTAURANT"),
                                        QStringLiteral("SALON DE COIFFURE MIXTE"),
                                        QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"),
                                        QStringLiteral("EPARGNE ET CREDIT"),
                                        QStringLiteral("BUREAU DE TRANSFERT ET CHANGE"),
                                        QStringLiteral("BOULANGERIE / PATISSERIE")};
  return l;
}

// The same moment never gives two sales the same key on this device.
QString cleHorodatee(const QString& prefixe, const QString& id, const QString& horodatage) {
  return prefixe + id + horodatage + queueIu();
}

// The day's register of keys learns the client; its outcome is only logged.
QCoro::Task<> marquerClientDuJour(QString client) {
  const bool insere = co_await serviceProduitEnAttente().fonctionVerification(client);
  qInfo().noquote() << (insere ? QStringLiteral("Barcode inséré avec succès")
                               : QStringLiteral("Barcode existe déjà ou erreur"));
}

// Starts from the number the screen already holds and moves on while closed lines use it. It must
// run on the transaction's executor, so that the number is tested against the same data the sale
// is then written to.
QString numeroDeLaTentative(Executor& t, EtatFinalisation& etat, const PreferencesVente& p,
                            const QString& prefixe) {
  return panierCaisse::numeroFactureLibre(t, etat.numeroFacture, prefixe, p.idm, p.idSuc);
}

}  // namespace

namespace finalisations {
// Both finalisations reach this before they open their transaction, so an undecided currency stops
// the sale with nothing written.
QString deviseReglementExigee(const TotauxPanier& totaux, const QString& affichage, const QString& secteur,
                              const SaisieVente& s) {
  const std::optional<QString> devise = panierCaisse::deviseReglement(totaux, affichage, secteur, s);
  if (!devise)
    throw ErreurMeruva(
        QStringLiteral("Le panier est en dollars et en francs : dites dans quelle devise le client a payé."));
  return *devise;
}
}  // namespace finalisations

namespace secteursCaisse {
// A sector of list B is in A and in C too. A adds the medical sectors and C adds SUPERMARCHE:
// RESTAURANT is in all three.
bool listeB(const QString& s) { return secteurParmi(s, secteursListeB()); }
bool medical(const QString& s) { return secteurMedical(s); }
bool listeA(const QString& s) { return listeB(s) || medical(s); }
bool listeC(const QString& s) { return listeB(s) || estSecteur(s, u"SUPERMARCHE"); }
}  // namespace secteursCaisse

namespace {
// The basket's lines become the invoice's, paid or left on credit, and a served table is freed. A sale
// on credit also writes its day-book line when `journalierDu`; gives whether it did.
bool cloreVenteFinalisation(const ecritureVente::Vente& v, const CadreFinalisation& f, bool journalierDu) {
  // Until it is closed, a basket line is found by its table, or else by the user's id, which sits
  // in the `facture` column in place of an invoice number.
  const QString cleColonne = f.parTable ? QStringLiteral("tableid") : QStringLiteral("facture");
  const QString cleValeur = f.parTable ? v.p.tableIu : v.p.id;
  bool journalierEcrit = false;
  // Credit goes first because it closes the lines with the credit flag, for a table or not. A
  // restaurant bill of 100 with 80 received comes here; the same bill paid in full takes the next
  // branch.
  if (f.listeC && v.m.credit) {
    ecritureVente::cloreLignes(v, cleColonne, cleValeur, true);
    // When the line is not due, the basket still closes but the result stays false, so the caller
    // leaves its guard as it was.
    if (journalierDu) {
      ecritureVente::ecrireJournalier(v);
      journalierEcrit = true;
    }
    if (f.parTable) ecritureVente::libererTable(v);
  } else if (f.listeC && f.parTable) {
    ecritureVente::libererTable(v);
    ecritureVente::cloreLignes(v, cleColonne, cleValeur, false);
  } else if (!f.medical) {
    // Reached by sales that are neither on credit nor by table. A medical sale closes no lines
    // here, its consultation being written by the caller beforehand.
    ecritureVente::cloreLignes(v, QStringLiteral("facture"), v.p.id, false);
  }
  return journalierEcrit;
}
}  // namespace

namespace finalisationVente {
namespace {
// A reward another sale of this device, or one received, already gives.
bool recompenseDejaDonnee(Executor& t, const PreferencesVente& p, const SaisieVente& s) {
  // The search takes `idm` but not `id_suc`, so a reward given under one `id_suc` also counts
  // under the others of the same `idm`.
  return !t.rawQuery(
               QStringLiteral("SELECT 1 FROM ventes WHERE idm = ? AND client = ? AND recompense = ? AND "
                              "id_produit = 'R88SIR1' AND status = '0' LIMIT 1"),
               {p.idm, s.client, s.recompense})
              .isEmpty();
}
}  // namespace
}  // namespace finalisationVente

CadreFinalisation CadreFinalisation::pour(const PreferencesVente& p, const MontantsVente& m,
                                          const SaisieVente& s) {
  CadreFinalisation f;
  // The clock is read once and everything below derives from this value. With several reads, a
  // sale made around midnight could get a day, an hour and keys that disagree.
  f.maintenant = horloge::maintenant();
  const QString horodatage = f.maintenant.toString(formatsDate::kHorodatage);
  f.heure = f.maintenant.toString(formatsDate::kHeure);
  f.jour = f.maintenant.date().toString(formatsDate::kJourStocke);
  f.cleVente = cleHorodatee(QStringLiteral("C"), p.id, horodatage);
  f.idPatient = cleHorodatee(QStringLiteral("PMRV"), p.id, horodatage);
  f.idConsultation = QStringLiteral("IUhOP") + p.id + horodatage;

  f.listeA = secteursCaisse::listeA(p.secteur);
  f.listeC = secteursCaisse::listeC(p.secteur);
  f.medical = secteursCaisse::medical(p.secteur);
  f.parTable = panierCaisse::secteurParTable(p.secteur);
  // List A sectors leave the order open with the collection date that was entered; for the others
  // it is closed at once and dated today.
  f.etatCommande = f.listeA ? QStringLiteral("encours") : QStringLiteral("clos");
  f.dateRetrait = f.listeA ? s.dateRetrait : f.jour;
  // Without a preferred currency, the client's record follows the currency of the sale.
  f.deviseClient = p.devise.isEmpty() ? m.devise : p.devise;
  return f;
}

// Rounds after converting, so the record gets a rounded amount whatever the rate.
double CadreFinalisation::enDeviseClient(const MontantsVente& m, double x, double taux) const {
  return ::montants::arrondi(convertirVersDeviseTotal(m.devise, deviseClient, x, taux));
}

MontantsVente FinalisationVente::montants(const Rows& ventes, const TotauxPanier& totaux,
                                          const PreferencesVente& p, const SaisieVente& s) {
  // The settlement currency comes first because the total, the money received and the discount are
  // all brought into it before they are compared.
  MontantsVente m;
  const QString affichage = panierCaisse::deviseAffichage(totaux, p.devise);
  m.devise = finalisations::deviseReglementExigee(totaux, affichage, p.secteur, s);
  // Only a basket holding both dollars and francs is recomputed in the settlement currency;
  // otherwise the amount is the one the basket already gives.
  m.total =
      ::montants::arrondi(panierCaisse::panierMixte(totaux) ? panierCaisse::totalEn(totaux, m.devise, p.taux)
                                                            : panierCaisse::montantAPayer(ventes, totaux));
  // The money may be typed in another currency than the sale's. It is rounded as typed, converted,
  // then rounded again, since the conversion can bring new decimals.
  const QString deviseRecu = deviseSaisieEffective(s.deviseMontant, affichage, p.secteur);
  m.recu = ::montants::arrondi(convertirVersDeviseTotal(
      deviseRecu, m.devise,
      ::montants::arrondi(finalisations::montantSaisi(s.montant, QStringLiteral("Montant payé"))), p.taux));
  // The discount has its own currency and stays unrounded after conversion; the rounding is left
  // to the net amount.
  m.remise = convertirVersDeviseTotal(
      s.deviseRemise, m.devise, finalisations::montantSaisi(s.remise, QStringLiteral("Remise")), p.taux);
  // A discount larger than the total gives a net of zero, not a negative one: 50 less 60 leaves 0.
  m.net = ::montants::arrondi(std::max(m.total - m.remise, 0.0));
  m.saisi = m.recu;
  // Only list C sectors can sell on credit, and only when strictly less than the net came in. With
  // a net of 100, receiving 80 is credit while 100 or 120 is not.
  m.credit = secteursCaisse::listeC(p.secteur) && ::montants::centimes(m.net) > ::montants::centimes(m.recu);
  // For a net of 100 and 80 received, 10000 less 8000 cents leaves 20.00; 120 received leaves 0,
  // not a negative rest. Outside list A the field keeps its default.
  if (secteursCaisse::listeA(p.secteur)) {
    // In whole cents, as the credit test above: 99.995 received on 100 leaves nothing.
    m.reste = double(std::max<qint64>(::montants::centimes(m.net) - ::montants::centimes(m.recu), 0)) / 100;
  }
  return m;
}

ResultatVente FinalisationVente::enregistrer(const PreferencesVente& p, const Rows& ventes,
                                             const TotauxPanier& totaux, const SaisieVente& s,
                                             EtatFinalisation& etat, const QString& prefixeFacture) {
  // Amounts and keys are worked out before the transaction, so an unreadable amount throws with
  // the database and `etat` untouched.
  const MontantsVente m = montants(ventes, totaux, p, s);
  const CadreFinalisation f = CadreFinalisation::pour(p, m, s);
  const ecritureVente::Regles regles = ecritureVente::Regles::finalisation();

  ResultatVente res;
  // These two record what this attempt wrote. They reach `etat` only after success: set inside the
  // transaction, a guard would survive a rollback and the next attempt would skip a line that was
  // never kept.
  bool remiseEcrite = false;
  bool journalierEcrit = false;

  const bool enregistre = _db.transaction([&](Executor& t) {
    const QString facture = numeroDeLaTentative(t, etat, p, prefixeFacture);
    // Set during the attempt, so it names the last number tried even when the sale is refused or
    // fails; numeroFacture waits for success.
    etat.factureCourante = facture;
    res.facture = facture;
    const ecritureVente::Vente ecriture{.t = t,
                                        .p = p,
                                        .s = s,
                                        .m = m,
                                        .regles = regles,
                                        .quand = f.maintenant,
                                        .facture = facture,
                                        .cleVente = f.cleVente,
                                        .idPatient = f.idPatient,
                                        .idConsultation = f.idConsultation,
                                        .commandeSuivie = f.listeA,
                                        .deviseClient = f.deviseClient};

    // Refused before anything is written, so the basket stays as it was.
    const ecritureVente::Client trouve = ecritureVente::chercherClient(ecriture);
    // All three conditions are needed to refuse. Elsewhere a new client passes, and the same
    // search result later tells tenirCompteClient which case it has.
    if (secteursCaisse::listeB(p.secteur) && p.clientsPre == QLatin1String("oui") &&
        trouve == ecritureVente::Client::Nouveau) {
      res.refus = QStringLiteral("Le client n'existe pas");
      return false;
    }
    // Read again inside the write: the verdict was counted before it.
    if (!s.recompense.isEmpty() && finalisationVente::recompenseDejaDonnee(t, p, s)) {
      res.refus = QStringLiteral("Récompense déjà accordée à ce client : retirez sa remise.");
      return false;
    }

    // The sale is counted in the currency it is paid in, its lines with it.
    if (!f.medical)
      panierCaisse::ramenerLignesALaDevise(t, p.idm, p.idSuc, f.parTable, f.parTable ? p.tableIu : p.id,
                                           m.devise, p.taux);
    // The guard holds an invoice number, not a flag: if the attempt moves on to another number,
    // the discount line is due again.
    if (m.remise > 0 && etat.factureRemiseEcrite != facture) {
      ecritureVente::ecrireRemise(ecriture);
      remiseEcrite = true;
    }
    // A medical sale writes a consultation, whose identifier goes on to the receipt, and leaves
    // the client account alone. For other sales `iup` stays empty.
    if (f.medical) {
      res.iup = ecritureVente::ecrireConsultation(ecriture);
    } else if (secteursCaisse::listeB(p.secteur)) {
      ecritureVente::tenirCompteClient(ecriture, trouve);
    }
    // Closing comes last because the currency conversion above finds its lines by the open status
    // and the basket key.
    journalierEcrit = cloreVenteFinalisation(ecriture, f, etat.factureJournalierEcrit != facture);
    return true;
  });

  // A refusal returns the number and the reason but changes neither the guards nor numeroFacture,
  // so the user can correct the entry and try again.
  if (!enregistre) return res;
  if (remiseEcrite) etat.factureRemiseEcrite = res.facture;
  if (journalierEcrit) etat.factureJournalierEcrit = res.facture;
  etat.numeroFacture = res.facture;
  res.cleVente = f.cleVente;
  res.enregistre = true;

  // From here the sale is committed. The client's registration is started without being awaited,
  // and the deposit reference has its own transaction, as it is looked up by the final invoice
  // number.
  finalisations::remettreRecu(res.facture, s.client, s.telephone, s.modePaiement, res.iup);
  lancerTache(marquerClientDuJour(s.client), QStringLiteral("fonctionVerification"));
  poserBordereau(res.facture, s.modePaiement, s.bordereau, p.idm, p.idSuc);
  return res;
}

ResultatVente FinalisationVente::ignorer(const PreferencesVente& p, const TotauxPanier& totaux,
                                         const SaisieVente& s, EtatFinalisation& etat,
                                         const QString& prefixeFacture) {
  // The amounts are ignored on this path but the currency is not: a mixed basket without a
  // settlement currency still throws here, before any write.
  const QString devise = finalisations::deviseReglementExigee(
      totaux, panierCaisse::deviseAffichage(totaux, p.devise), p.secteur, s);
  const QDateTime maintenant = horloge::maintenant();
  const QString cleVente =
      cleHorodatee(QStringLiteral("C"), p.id, maintenant.toString(formatsDate::kHorodatage));
  const QString client = s.client.trimmed();
  const bool parTable = panierCaisse::secteurParTable(p.secteur);

  ResultatVente res;
  _db.transaction([&](Executor& t) {
    const QString facture = numeroDeLaTentative(t, etat, p, prefixeFacture);
    etat.factureCourante = facture;
    res.facture = facture;
    // Nothing paid and nothing owed: the lines close with the client's name alone, and a new client
    // gets an empty record.
    SaisieVente saisie = s;
    // The writes get trimmed copies, so a name made only of spaces counts as no client.
    saisie.client = client;
    saisie.telephone = s.telephone.trimmed();
    saisie.detail = s.detail.trimmed();
    const MontantsVente rien;
    const ecritureVente::Regles regles = ecritureVente::Regles::finalisation();
    const ecritureVente::Vente v{.t = t,
                                 .p = p,
                                 .s = saisie,
                                 .m = rien,
                                 .regles = regles,
                                 .quand = maintenant,
                                 .facture = facture,
                                 .cleVente = cleVente,
                                 .idPatient = {},
                                 .idConsultation = {}};
    // Booked as the full finalisation books it: in the currency the money came in.
    panierCaisse::ramenerLignesALaDevise(t, p.idm, p.idSuc, parTable, parTable ? p.tableIu : p.id, devise,
                                         p.taux);
    if (parTable) ecritureVente::libererTable(v);
    ecritureVente::cloreLignes(v, parTable ? QStringLiteral("tableid") : QStringLiteral("facture"),
                               parTable ? p.tableIu : p.id, false, false);
    // No record is made for an empty name, and a known client is left untouched, as there is no
    // amount to add. `clientsPre` is not consulted here, so an unknown client does not stop the
    // closing.
    if (!client.isEmpty() && ecritureVente::chercherClient(v) == ecritureVente::Client::Nouveau)
      ecritureVente::tenirCompteClient(v, ecritureVente::Client::Nouveau);
  });
  // An error in the transaction leaves the method before this point, so the number is kept only
  // for a basket that was closed.
  etat.numeroFacture = res.facture;
  res.enregistre = true;
  res.cleVente = cleVente;

  finalisations::remettreRecu(res.facture, client, s.telephone.trimmed(), s.modePaiement, QString());
  return res;
}

void FinalisationVente::poserBordereau(const QString& facture, const QString& modePaiement,
                                       const QString& bordereau, const QString& idm, const QString& idSuc) {
  const QString numero = Bordereau::propre(bordereau);
  // Does nothing without an invoice, for a payment mode that takes no reference, or when nothing
  // remains of the reference once cleaned.
  if (facture.isEmpty() || !Bordereau::pertinent(modePaiement) || numero.isEmpty()) return;
  try {
    // A separate transaction, with its errors caught: the sale is already committed, and a lost
    // reference must not make it look failed to the caller.
    _db.transaction([&](Executor& t) { ecritureVente::poserBordereau(t, numero, idm, idSuc, facture); });
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("N° de bordereau non enregistré : ") + texteErreur(e);
  }
}
