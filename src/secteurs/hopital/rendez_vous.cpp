#include "secteurs/hopital/rendez_vous.h"

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/tables_hopital.h"

namespace rendezVous {
namespace {
QString prefRV(const char* cle) {
  return PreferencesStore::instance().texte(QString::fromLatin1(cle), QStringLiteral("no"));
}
}  // namespace

QString prendre(const SaisieRendezVous& s) {
  for (const QString* c : {&s.motif, &s.date, &s.heure, &s.medecin})
    if (c->isEmpty()) throw RefusHopital(QStringLiteral("Tous les champs sont requis!"));
  const QString iu = identifiantHopital();
  DatabaseService::instance().insert(QStringLiteral("consultations"),
                                     {{QStringLiteral("id_patient"), s.iuPatient},
                                      {QStringLiteral("nom"), s.nom},
                                      {QStringLiteral("prenom"), s.prenom},
                                      {QStringLiteral("idm"), prefRV("idm")},
                                      {QStringLiteral("id_suc"), prefRV("idsuc")},
                                      {QStringLiteral("iu"), iu},
                                      {QStringLiteral("id_medecin"), s.idMedecin},
                                      {QStringLiteral("medecin"), s.medecin},
                                      {QStringLiteral("heure_prochain"), s.heure},
                                      {QStringLiteral("date_consultation"),
                                       horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"))},
                                      {QStringLiteral("motif_consultation"), s.motif},
                                      {QStringLiteral("statut_paiement"), QStringLiteral("Pas de paiement")},
                                      {QStringLiteral("catego"), QStringLiteral("RDV")},
                                      {QStringLiteral("telephone"), s.telephone},
                                      {QStringLiteral("user"), prefRV("nom")},
                                      {QStringLiteral("iduser"), prefRV("email")},
                                      {QStringLiteral("prochaine_consultation"), s.date}},
                                     Conflit::Replace);
  return iu;
}

QString confirmation(const SaisieRendezVous& s) {
  return QStringLiteral("✅ Rendez-vous de ") + s.nom + QStringLiteral(" programmé avec succès pour ") +
         s.date + QStringLiteral(" avec le Médecin : ") + s.medecin + QStringLiteral(" à ") + s.heure;
}
}  // namespace rendezVous
