/*
 * Prepares the generic mobile-money screen for a school fee: the desk's arguments are turned into
 * labelled detail lines and a finalising action, both stored back in the map handed to the base
 * screen. When that action runs, it converts the amount sent into the fee's currency, resolves
 * class and section, and writes the sale row through PaiementScolaire. The receipt data and the
 * parent's notice follow only once the writing has returned. Invoice number and iu come in with
 * the arguments and are not generated here.
 */
#include "secteurs/ecole/paiement_mobile_ecole.h"
#include "core/conversion_devise.h"

#include "core/en_texte.h"
#include "core/montants.h"
#include "core/termes_secteur.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/paiement_scolaire.h"
#include "ui/avis.h"

namespace {
// A key missing from the pupil row reads as an empty string, so it shows as N/A instead of a bare
// label.
QString ouNA(const QString& v) { return v.isEmpty() ? QStringLiteral("N/A") : v; }
}  // namespace

QVariantMap PaiementMobileEcoleScreen::argumentsEcole(QVariantMap args) {
  const Row apprenant = args.value(QStringLiteral("apprenant")).toMap();
  const QString devise = enTexte::champ(args, "devise");
  const double montant = args.value(QStringLiteral("montant")).toDouble();
  const QString libelle = enTexte::champ(args, "libelle");
  // Each entry is a label and value pair. The amount here is the fee as typed at the desk, while
  // libelleMontant below names the final amount separately, since the two can differ.
  QVariantList lignes{
      QStringList{TermesSecteur::etudiant() + QLatin1Char(':'), enTexte::champ(args, "nomClient")},
      QStringList{QStringLiteral("Mode de paiement:"), enTexte::champ(args, "modePaiement")},
      QStringList{QStringLiteral("Frais:"), enTexte::champ(args, "codeFrais")},
      QStringList{TermesSecteur::anneeScolaire() + QLatin1Char(':'), enTexte::champ(args, "anneeScolaire")},
      QStringList{QStringLiteral("Montant initial:"), montants::formatMontant(montant, devise)}};
  if (!libelle.isEmpty()) lignes.append(QStringList{QStringLiteral("Détails:"), libelle});
  lignes << QStringList{QStringLiteral("Date:"), enTexte::champ(args, "dateOperation")}
         << QStringList{TermesSecteur::classe() + QLatin1Char(':'),
                        ouNA(apprenant.value(QStringLiteral("classe")).toString())}
         << QStringList{QStringLiteral("Section:"),
                        ouNA(apprenant.value(QStringLiteral("section")).toString())}
         << QStringList{QStringLiteral("Code:"), ouNA(apprenant.value(QStringLiteral("code")).toString())};
  args.insert(QStringLiteral("lignesDetail"), lignes);
  args.insert(QStringLiteral("libelleMontant"), QStringLiteral("Montant final:"));

  // A snapshot of the desk's entry, captured by the action below. Its montant is only the initial
  // amount and is replaced at finalising.
  PaiementScolaire::Saisie s;
  s.apprenant = apprenant;
  s.codeFrais = enTexte::champ(args, "codeFrais");
  s.libelleFrais = enTexte::champ(args, "libelleFrais");
  s.montant = montant;
  s.devise = devise;
  s.date = enTexte::champ(args, "dateOperation");
  s.payePar = enTexte::champ(args, "nomClient");  // the payer's name is not handed over: the pupil's stands
  s.telephone = enTexte::champ(args, "telephone");
  s.modePaiement = enTexte::champ(args, "modePaiement");
  s.anneeScolaire = enTexte::champ(args, "anneeScolaire");
  s.idm = enTexte::champ(args, "idm");
  s.idSuc = enTexte::champ(args, "idsuc");
  s.user = enTexte::champ(args, "nom");
  s.email = enTexte::champ(args, "email");
  // Built once by the desk: a second try after a failed recording writes the same row, never two.
  const PaiementScolaire::Horodatage h{enTexte::champ(args, "mois"), enTexte::champ(args, "anneeCivile"),
                                       enTexte::champ(args, "iu"), enTexte::champ(args, "facture")};
  // The captures live in the action object, not in the coroutine, and h is still read after the
  // awaits, so the stored action must outlive the task it returns.
  const ActionPaiementMobile action = [s, h](double envoye, QString deviseEnvoyee) -> QCoro::Task<bool> {
    PaiementScolaire::Saisie saisie = s;
    // The row must carry the amount in the fee's own currency, because ligneVente writes montant
    // beside s.devise, whatever currency was sent.
    saisie.montant =
        conversionDevise::paiementMobile(envoye, deviseEnvoyee, s.devise, PaiementMobileScreen::taux());
    // The money is received: the payment stands whatever the fee's ceiling says by now.
    saisie.excesConfirme = true;
    // Local to the coroutine, so both services stay alive across the awaits that take them by
    // reference.
    EcoleDataService ecole;
    InscriptionEcoleService inscriptions;
    const auto [classe, section] =
        co_await PaiementScolaire::classeEtSection(inscriptions, saisie.apprenant, saisie.anneeScolaire);
    const QString code = saisie.apprenant.value(QStringLiteral("code")).toString();
    const QString avertissement = co_await PaiementScolaire::ecrireAvecTotal(
        ecole, inscriptions, PaiementScolaire::ligneVente(saisie, h, classe, section), code,
        saisie.anneeScolaire);
    // A warning means the payment was written but the pupil's total was not updated, so the flow
    // goes on to the receipt. A failed writing throws instead and skips everything below.
    if (!avertissement.isEmpty()) Avis::erreur(avertissement, 4000);
    PaiementScolaire::remettreRecu(h.facture, saisie.modePaiement,
                                   PaiementScolaire::nomComplet(saisie.apprenant), saisie.anneeScolaire);
    ecole.refresh();
    PaiementScolaire::lancerNotice(saisie, h.facture, ecole.online());
    co_return true;
  };
  // Wrapped under the exact type ActionPaiementMobile, as QVariant gives a value back by its type;
  // a bare lambda would be stored as another one.
  args.insert(QStringLiteral("onFinalize"), QVariant::fromValue(action));
  return args;
}

// argumentsEcole runs before the base is constructed, hence static: it can rely on no member of
// the screen.
PaiementMobileEcoleScreen::PaiementMobileEcoleScreen(const QVariantMap& args, QWidget* parent)
    : PaiementMobileScreen(argumentsEcole(args), parent) {
  setObjectName(QStringLiteral("PaiementMobileEcoleScreen"));
}

QWidget* creerPaiementMobileEcole(const QVariantMap& args) { return new PaiementMobileEcoleScreen(args); }
