#include "secteurs/salon/ligne_vente_salon.h"

#include "auth/permissions_utilisateur.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/salon/salon_donnees.h"

namespace ligneVenteSalon {
namespace {
QString cle(const char* c) { return QString::fromLatin1(c); }
// Seconds alone give two sales of one second the same key; newIu's tail is unique on the device.
QString queue() { return newIu().right(4); }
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

Row ligne(const Vente& v, const QString& facture, const QDateTime& moment) {
  const PreferencesStore& p = PreferencesStore::instance();
  const QString devise = salonDonnees::texte(v.service, "devise");
  const QVariant prix = v.service.value(QStringLiteral("prix"));
  const QString iuService = salonDonnees::texte(v.service, "iu");
  // As the shop's lines: the total before the discount, the discount beside it (never above it).
  const double brut = prix.toDouble() * v.qte;
  const double remise = montants::centimes(v.remise) > montants::centimes(brut) ? brut : v.remise;
  return {{cle(kIdProduit), iuService},
          {cle(kBarcode), iuService},
          {cle(kProduit), salonDonnees::texte(v.service, "nom_service")},
          {cle(kCategorie), salonDonnees::texte(v.service, "categorie")},
          {cle(kPa), prix},
          {cle(kPv), prix},
          {cle(kQte), v.qte},
          {cle(kRemise), remise},
          {cle(kTva), 0},
          {cle(kTotPv), brut},
          {cle(kTotPa), brut},
          {cle(kFacture), facture},
          {cle(kIu), facture},
          {cle(kClient), v.client.trimmed()},
          {cle(kTelClient), v.telClient.trimmed()},
          {cle(kServeur), v.coiffeurNom},
          {cle(kTableId), v.coiffeurIu},
          {cle(kModePaiement), v.modePaiement},
          {cle(kDevise), devise.isEmpty() ? QStringLiteral("USD") : devise},
          {cle(kDateOperation), moment.toString(formatsDate::kJourStocke)},
          {cle(kMois), moment.toString(formatsDate::kMois)},
          {cle(kAnnee), moment.toString(formatsDate::kAnnee)},
          {cle(kUser), p.texte(QStringLiteral("nom"))},
          {cle(kIdUser), p.texte(QStringLiteral("email"))},
          {cle(kIdm), p.texte(QStringLiteral("idm"))},
          {cle(kIdSuc), p.texte(QStringLiteral("idsuc"))},
          {cle(kStatus), QStringLiteral("0")},
          {cle(kNature), QStringLiteral("Service")},
          {cle(kUniteVente), QStringLiteral("detail")},
          {cle(kOperation), QStringLiteral("Sortie")}};
}

Row _enregistrerVenteService(const Vente& v) {
  permissions::exigerRemiseAccordee(v.remise);
  const PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm")), idSuc = p.texte(QStringLiteral("idsuc"));
  const QDateTime moment = horloge::maintenant();
  const Row l = ligne(v, numeroFacture(moment), moment);
  auto& db = DatabaseService::instance();
  db.transaction([&](Executor& t) {
    const QString nom = v.client.trimmed(), tel = v.telClient.trimmed();
    if (!nom.isEmpty() &&
        t.query(QStringLiteral("clients"),
                {{QStringLiteral("id")},
                 QStringLiteral("client = ? AND tel = ? AND idm = ? AND id_suc = ? AND status = ?"),
                 {nom, tel, idm, idSuc, QStringLiteral("0")},
                 {},
                 1})
            .isEmpty())
      t.insert(QStringLiteral("clients"),
               {{QStringLiteral("client"), nom},
                {QStringLiteral("tel"), tel},
                {QStringLiteral("idm"), idm},
                {QStringLiteral("id_suc"), idSuc},
                {QStringLiteral("iu"), iuClient(idm, moment)},
                {QStringLiteral("status"), QStringLiteral("0")}},
               Conflit::Replace);
    t.insert(QStringLiteral("ventes"), l, Conflit::Replace);
  });
  return l;
}

}  // namespace ligneVenteSalon
