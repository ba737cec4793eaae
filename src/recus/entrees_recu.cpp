/*
 * Gathers what a receipt prints into one EntreesTicket, so that the layout has nothing left to
 * load. rassemblerEntreesRecu reads the preferences first, because the invoice, customer, sector
 * and currency found there drive the later loads. It then loads the invoice data, computes the
 * totals, and converts the school fee, monthly takings, order and patient figures to match the way
 * the totals are shown. The customer's open invoices and the logo come last, and a failure to load
 * those invoices does not stop the receipt.
 */
#include "recus/entrees_recu.h"

#include <QBuffer>
#include <QImageReader>

#include "clients/credit_service.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/taux_change.h"
#include "core/termes_secteur.h"
#include "recus/numero_ordre_facture.h"

namespace {
void lirePreferencesRecu(EntreesTicket& e, double enteteDefaut, double normalDefaut) {
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  e.entreprise = firme.entreprise;
  e.nomsuccursale = firme.succursale;
  e.adresse = firme.adresse;
  e.telephone = firme.telephone;
  e.info = firme.info;
  e.nom = firme.nom;
  e.devise = preference::texte("devise");
  e.secteur = preference::texte("secteur");
  e.idm = preference::texte("idm");
  e.idsuc = preference::texte("idsuc");
  // The handed-over receipt data supplies the invoice, customer and points that
  // rassemblerEntreesRecu uses after this call.
  e.remise = TransmissionRecu::lire();
  const QString non = QStringLiteral("non");
  e.afficherLogo = preference::texte("afficher_logo", non);
  e.afficherQrcode = preference::texte("afficher_qrcode", non);
  e.alignerGauche = preference::texte("aligner_entete_pied_gauche", non);
  e.nePasAfficherReste = preference::texte("ne_pas_afficher_reste_payer", non);
  e.nePasAfficherConverti = preference::texte("ne_pas_afficher_total_converti_sur_facture");
  e.mentionFacture = preference::texte("mention_facture");
  e.mentionPersonalisee = preference::texte("mention_facture_personalise");
  e.convertirEnFc = preference::texte("convertir_enfc", non);
  e.totCa = preference::texte("tot_ca", non);
  e.fideliteClient = preference::texte("fidelite_client");
  e.meruva = preference::texte("meruva");
  // A size that cannot be read as a number falls back to the default the caller chose for its page
  // format.
  e.tailleEntete = lecteurNombre::valeur(preference::texte("taille_entete")).value_or(enteteDefaut);
  e.tailleNormal = lecteurNombre::valeur(preference::texte("taille_normal")).value_or(normalDefaut);
}

// The three figures of an invoice are added under the same currency code, which keeps the three
// sums aligned. Two USD invoices with 10 and 5 left and one FC invoice with 2000 left give 15
// under USD and 2000 under FC.
void sommerCredit(EntreesTicket& e) {
  for (const Row& f : std::as_const(e.facturesNonSoldees)) {
    const QString code = f.value(QStringLiteral("devise")).toString();
    e.creditTotal.ajouter(code, lecteurNombre::champ(f, "total"));
    e.creditPaye.ajouter(code, lecteurNombre::champ(f, "paye"));
    e.creditReste.ajouter(code, lecteurNombre::champ(f, "reste"));
  }
}
}  // namespace

QString EntreesTicket::heureImpression() const { return moment.toString(formatsDate::kMomentStocke); }

bool EntreesTicket::ecole() const { return estSecteurEcole(secteur); }

namespace {
// The logo prints at most 60 pt wide: a phone photo is decoded straight at a size that still
// gives the printer its full resolution there, which also spares decoding millions of pixels.
constexpr int kCoteLogoRecu = 512;

QImage logoImprimable(const QByteArray& octets) {
  QBuffer tampon;
  tampon.setData(octets);
  tampon.open(QIODevice::ReadOnly);
  QImageReader lecteur(&tampon);
  lecteur.setAutoTransform(true);
  const QSize taille = lecteur.size();
  // A 4000 by 3000 photo is decoded at 512 by 384, while a 300 by 200 logo is not enlarged. The
  // size is read before any rotation, but the bounding box is square, so orientation does not
  // change the result. When the size is unknown, the image is decoded as it is.
  if (taille.isValid() && std::max(taille.width(), taille.height()) > kCoteLogoRecu)
    lecteur.setScaledSize(taille.scaled(kCoteLogoRecu, kCoteLogoRecu, Qt::KeepAspectRatio));
  // Bytes that cannot be decoded give a null image and raise no exception.
  return lecteur.read();
}
}  // namespace

QCoro::Task<EntreesTicket> rassemblerEntreesRecu(QByteArray logo, double enteteDefaut, double normalDefaut) {
  EntreesTicket e;
  lirePreferencesRecu(e, enteteDefaut, normalDefaut);
  TermesSecteur::setSecteur(e.secteur);

  e.pointsAchat = montants::formatQuantiteFr(lecteurNombre::valeur(e.remise.pointFacture).value_or(0));
  e.pointsSolde = montants::formatQuantiteFr(lecteurNombre::valeur(e.remise.soldePointsRestant).value_or(0));
  e.libelleOrdre = co_await NumeroOrdreFacture::libelle(e.remise.facture);
  // The rate is read once, before the totals. The conversions below all reuse it, so the figures
  // of one receipt agree even if the preference changes during a later wait.
  e.taux_ = tauxChange::preference();
  e.moment = horloge::maintenant();
  e.contexte = co_await DonneesFacture::chargerDonneesFacture(e.remise.client, e.remise.facture, e.idm,
                                                              e.remise.iup, e.idsuc, e.secteur, e.totCa);
  e.totaux = TotauxFacture::depuisLignes(e.contexte.produits, e.devise,
                                         e.convertirEnFc == QLatin1String("oui"), e.taux_);
  const TotauxFacture& t = e.totaux;

  QString deviseFrais = e.contexte.deviseFrais;
  // The fee's own currency comes first, then the default currency of the invoice totals, then
  // francs, so `deviseFrais` is not empty past this point.
  if (deviseFrais.isEmpty()) deviseFrais = t.deviseDefaut;
  if (deviseFrais.isEmpty()) deviseFrais = QStringLiteral("FC");
  e.deviseFrais = deviseFrais;
  // Only a fee in dollars is converted, and only when the totals themselves went from dollars to
  // francs. At a rate of 2800, a fee of 50 USD becomes 140000 with the suffix FC; a fee already in
  // francs keeps a factor of 1.
  e.fraisConvertis = t.dollarsEnFc && deviseFrais == QLatin1String("USD");
  const double f = e.fraisConvertis ? e.taux_ : 1;
  e.fraisAPayer = e.contexte.totalAPayer * f;
  e.fraisPaye = e.contexte.totalPaye * f;
  e.fraisSolde = e.contexte.soldeFrais * f;
  e.suffixeFrais = e.fraisConvertis ? QStringLiteral("FC") : TotauxFacture::suffixeDe(deviseFrais);

  const QString deviseFirme = e.devise.trimmed().toUpper();
  // The currency of the takings follows the converted totals first, then the firm's setting, and
  // is deduced from the displayed suffix only when that setting is blank.
  if (t.dollarsEnFc)
    e.deviseMois = QStringLiteral("FC");
  else if (!deviseFirme.isEmpty())
    e.deviseMois = deviseFirme;
  else
    e.deviseMois = t.suffixeAffichage() == QLatin1String("$") ? QStringLiteral("USD") : QStringLiteral("FC");
  // Without a breakdown per currency there is a single figure, multiplied by the rate only when
  // the totals were turned into francs. With a breakdown, the amounts are brought together in
  // `deviseMois`, which must therefore be settled first.
  if (e.contexte.totalCaParDevise.isEmpty())
    e.totalMois = e.contexte.totalCaClient * (t.dollarsEnFc ? e.taux_ : 1);
  else
    e.totalMois = consoliderVers(e.contexte.totalCaParDevise, e.deviseMois, e.taux_);

  // One factor serves the six order and patient figures, so the amounts due, paid and left stay
  // consistent with each other.
  const double d = t.detteAConvertir() ? e.taux_ : 1;
  e.montant = e.contexte.montant * d;
  e.montantPaye = e.contexte.montantPaye * d;
  e.montantRestant = e.contexte.montantRestant * d;
  e.montantpatient = e.contexte.montantpatient * d;
  e.montanpayepatient = e.contexte.montanpayepatient * d;
  e.restepayerpatient = e.contexte.restepayerpatient * d;

  // A blank customer skips the query, which leaves the list empty and makes aDuCredit() false.
  if (!e.remise.client.trimmed().isEmpty()) {
    try {
      CreditService credit;
      e.facturesNonSoldees = co_await credit.facturesNonSoldees(e.remise.client);
    } catch (const std::exception& ex) {
      // The receipt still prints, without the credit situation.
      qWarning().noquote() << QStringLiteral("Credit non charge: ") + texteErreur(ex);
      e.facturesNonSoldees.clear();
    }
  }
  // Runs whether the query succeeded, failed or was skipped; an empty list adds nothing to the
  // sums.
  sommerCredit(e);
  if (!logo.isEmpty()) e.logo = logoImprimable(logo);
  co_return e;
}
