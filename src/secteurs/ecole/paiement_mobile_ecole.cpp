#include "secteurs/ecole/paiement_mobile_ecole.h"

#include "core/montants.h"
#include "core/sector_terms.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/paiement_scolaire.h"
#include "ui/avis.h"

namespace {
QString texteMME(const QVariantMap& a, const char* cle) {
  return a.value(QString::fromLatin1(cle)).toString();
}
QString ouNA(const QString& v) { return v.isEmpty() ? QStringLiteral("N/A") : v; }
}  // namespace

double PaiementMobileEcoleScreen::montantDansDeviseFrais(double montant, const QString& devise,
                                                         const QString& deviseFrais, double taux) {
  if (devise == deviseFrais || taux <= 0) return montant;
  if (devise == QLatin1String("FC") && deviseFrais == QLatin1String("USD"))
    return montants::arrondi(montant / taux);
  if (devise == QLatin1String("USD") && deviseFrais == QLatin1String("FC"))
    return montants::arrondi(montant * taux);
  return montant;
}

QVariantMap PaiementMobileEcoleScreen::argumentsEcole(QVariantMap args) {
  const Row apprenant = args.value(QStringLiteral("apprenant")).toMap();
  const QString devise = texteMME(args, "devise");
  const double montant = args.value(QStringLiteral("montant")).toDouble();
  const QString libelle = texteMME(args, "libelle");
  QVariantList lignes{QStringList{Terms::etudiant() + QLatin1Char(':'), texteMME(args, "nomClient")},
                      QStringList{QStringLiteral("Mode de paiement:"), texteMME(args, "modePaiement")},
                      QStringList{QStringLiteral("Frais:"), texteMME(args, "codeFrais")},
                      QStringList{Terms::anneeScolaire() + QLatin1Char(':'), texteMME(args, "anneeScolaire")},
                      QStringList{QStringLiteral("Montant initial:"),
                                  montants::formatFixe(montant, 2) + QLatin1Char(' ') + devise}};
  if (!libelle.isEmpty()) lignes.append(QStringList{QStringLiteral("Détails:"), libelle});
  lignes << QStringList{QStringLiteral("Date:"), texteMME(args, "dateOperation")}
         << QStringList{Terms::classe() + QLatin1Char(':'),
                        ouNA(apprenant.value(QStringLiteral("classe")).toString())}
         << QStringList{QStringLiteral("Section:"),
                        ouNA(apprenant.value(QStringLiteral("section")).toString())}
         << QStringList{QStringLiteral("Code:"), ouNA(apprenant.value(QStringLiteral("code")).toString())};
  args.insert(QStringLiteral("lignesDetail"), lignes);
  args.insert(QStringLiteral("libelleMontant"), QStringLiteral("Montant final:"));

  PaiementScolaire::Saisie s;
  s.apprenant = apprenant;
  s.codeFrais = texteMME(args, "codeFrais");
  s.libelleFrais = texteMME(args, "libelleFrais");
  s.montant = montant;
  s.devise = devise;
  s.date = texteMME(args, "dateOperation");
  s.payePar = texteMME(args, "nomClient");  // the payer's name is not handed over: the pupil's stands
  s.telephone = texteMME(args, "telephone");
  s.modePaiement = texteMME(args, "modePaiement");
  s.anneeScolaire = texteMME(args, "anneeScolaire");
  s.idm = texteMME(args, "idm");
  s.idSuc = texteMME(args, "idsuc");
  s.user = texteMME(args, "nom");
  s.email = texteMME(args, "email");
  // Built once by the desk: a second try after a failed recording writes the same row, never two.
  const PaiementScolaire::Horodatage h{texteMME(args, "mois"), texteMME(args, "anneeCivile"),
                                       texteMME(args, "iu"), texteMME(args, "facture")};
  const ActionPaiementMobile action = [s, h](double envoye, QString deviseEnvoyee) -> QCoro::Task<bool> {
    PaiementScolaire::Saisie saisie = s;
    saisie.montant = montantDansDeviseFrais(envoye, deviseEnvoyee, s.devise, PaiementMobileScreen::taux());
    EcoleDataService ecole;
    InscriptionEcoleService inscriptions;
    const auto [classe, section] =
        co_await PaiementScolaire::classeEtSection(inscriptions, saisie.apprenant, saisie.anneeScolaire);
    const QString code = saisie.apprenant.value(QStringLiteral("code")).toString();
    const QString avertissement = co_await PaiementScolaire::ecrireAvecTotal(
        ecole, inscriptions, PaiementScolaire::ligneVente(saisie, h, classe, section), code,
        saisie.anneeScolaire);
    if (!avertissement.isEmpty()) Avis::erreur(avertissement, 4000);
    PaiementScolaire::remettreRecu(h.facture, saisie.modePaiement,
                                   PaiementScolaire::nomComplet(saisie.apprenant), saisie.anneeScolaire);
    ecole.refresh();
    PaiementScolaire::lancerNotice(saisie, h.facture, ecole.online());
    co_return true;
  };
  args.insert(QStringLiteral("onFinalize"), QVariant::fromValue(action));
  return args;
}

PaiementMobileEcoleScreen::PaiementMobileEcoleScreen(const QVariantMap& args, QWidget* parent)
    : PaiementMobileScreen(argumentsEcole(args), parent) {
  setObjectName(QStringLiteral("PaiementMobileEcoleScreen"));
}

QWidget* creerPaiementMobileEcole(const QVariantMap& args) { return new PaiementMobileEcoleScreen(args); }
