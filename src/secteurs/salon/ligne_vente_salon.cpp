#include "secteurs/salon/ligne_vente_salon.h"

#include "auth/permissions_utilisateur.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "secteurs/salon/salon_donnees.h"
#include "vente/ecriture_vente.h"

ecritureVente::Regles ecritureVente::Prereglage<ligneVenteSalon::Vente>::regles() {
  Reglages r;
  r.clientParNomEtTelephone = true;
  r.clientDeLaSuccursale = true;
  r.clientInscritSeulement = true;
  return Regles(r);
}

namespace ligneVenteSalon {
namespace {
// Seconds alone give two sales of one second the same key; newIu's tail is unique on the device.
QString queue() { return newIu().right(4); }

// The sheet's sale as the writer takes it.
struct Ecriture {
  PreferencesVente preferences = PreferencesVente::depuisStore();
  SaisieVente saisie;
  MontantsVente montants;
  ecritureVente::Article article;

  explicit Ecriture(const Vente& v) {
    saisie.client = v.client.trimmed();
    saisie.telephone = v.telClient.trimmed();
    saisie.modePaiement = v.modePaiement;
    const QString devise = salonDonnees::texte(v.service, "devise");
    montants.devise = devise.isEmpty() ? QStringLiteral("USD") : devise;
    article.prix = v.service.value(QStringLiteral("prix"));
    article.qte = v.qte;
    montants.total = article.brut();
    montants.remise = v.remise;
    montants.net = v.total;
    montants.saisi = montants.recu = v.total;
    article.iu = salonDonnees::texte(v.service, "iu");
    article.produit = salonDonnees::texte(v.service, "nom_service");
    article.categorie = salonDonnees::texte(v.service, "categorie");
    article.nature = QStringLiteral("Service");
    article.unite = QStringLiteral("detail");
    article.serveur = v.coiffeurNom;
    article.serveurIu = v.coiffeurIu;
  }
};
}  // namespace
}  // namespace ligneVenteSalon

namespace ligneVenteSalon {

const QStringList& colonnes() {
  static const QStringList c = [] {
    QStringList l;
    for (const char* n :
         {kIdProduit, kBarcode,      kProduit, kCategorie,     kPa,         kPv,       kQte,       kRemise,
          kTva,       kTotPv,        kTotPa,   kFacture,       kIu,         kClient,   kTelClient, kServeur,
          kTableId,   kModePaiement, kDevise,  kDateOperation, kMois,       kAnnee,    kUser,      kIdUser,
          kIdm,       kIdSuc,        kStatus,  kNature,        kUniteVente, kOperation})
      l << QString::fromLatin1(n);
    return l;
  }();
  return c;
}

double total(double prix, double qte, double remise) {
  const double t = prix * qte - remise;
  return montants::centimes(t) < 0 ? 0.0 : t;
}

double quantiteSaisie(const QString& texte) { return lecteurNombre::lire(texte).value_or(1.0); }

QString numeroFacture(const QDateTime& moment) {
  return QStringLiteral("F") + moment.toString(formatsDate::kHorodatage) + ligneVenteSalon::queue();
}

QString iuClient(const QString& idm, const QDateTime& moment) {
  return QStringLiteral("C") + idm + moment.toString(formatsDate::kHorodatage) + ligneVenteSalon::queue();
}

Row _enregistrerVenteService(const Vente& v) {
  permissions::exigerRemiseAccordee(v.remise);
  const QDateTime moment = horloge::maintenant();
  const Ecriture e(v);
  const ecritureVente::Regles r = ecritureVente::regles<Vente>();
  return DatabaseService::instance().transaction([&](Executor& t) {
    const ecritureVente::Vente ev{.t = t,
                                  .p = e.preferences,
                                  .s = e.saisie,
                                  .m = e.montants,
                                  .regles = r,
                                  .quand = moment,
                                  .facture = numeroFacture(moment),
                                  .cleVente = iuClient(e.preferences.idm, moment),
                                  .idPatient = {},
                                  .idConsultation = {}};
    ecritureVente::tenirCompteClient(ev, ecritureVente::chercherClient(ev));
    return ecritureVente::ecrireLigneVendue(ev, e.article);
  });
}

}  // namespace ligneVenteSalon
