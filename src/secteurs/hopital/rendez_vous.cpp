/*
 * Books an appointment as one row of the consultations table and words the message that announces
 * it. prendre() refuses incomplete input before it writes anything; confirmation() only assembles
 * text from the same input, so it belongs after a prendre() that did not throw.
 */
#include "secteurs/hopital/rendez_vous.h"

#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/tables_hopital.h"

namespace rendezVous {

QString prendre(const SaisieRendezVous& s) {
  for (const QString* c : {&s.motif, &s.date, &s.heure, &s.medecin})
    if (c->isEmpty()) throw RefusHopital(QStringLiteral("Tous les champs sont requis!"));
  const QString iu = identifiantHopital();
  // Lasts until the function returns and so covers the insert. It needs a name: an unnamed
  // temporary would end on this very line.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  // The row carries two days: date_consultation is the day of booking, prochaine_consultation the
  // day of the visit. Booked on 3 March for 10 March, it holds the 3rd in the first and the 10th
  // in the second, with the time in heure_prochain.
  DatabaseService::instance().insert(
      QStringLiteral("consultations"),
      {{QStringLiteral("id_patient"), s.iuPatient},
       {QStringLiteral("nom"), s.nom},
       {QStringLiteral("prenom"), s.prenom},
       {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"), QStringLiteral("no"))},
       {QStringLiteral("id_suc"), preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))},
       {QStringLiteral("iu"), iu},
       {QStringLiteral("id_medecin"), s.idMedecin},
       {QStringLiteral("medecin"), s.medecin},
       {QStringLiteral("heure_prochain"), s.heure},
       {QStringLiteral("date_consultation"), horloge::maintenant().date().toString(formatsDate::kJourStocke)},
       {QStringLiteral("motif_consultation"), s.motif},
       {QStringLiteral("statut_paiement"), QStringLiteral("Pas de paiement")},
       {QStringLiteral("catego"), QStringLiteral("RDV")},
       {QStringLiteral("telephone"), s.telephone},
       {QStringLiteral("user"), preference::texte(QStringLiteral("nom"), QStringLiteral("no"))},
       {QStringLiteral("iduser"), preference::texte(QStringLiteral("email"), QStringLiteral("no"))},
       {QStringLiteral("prochaine_consultation"), s.date}},
      Conflit::Replace);
  return iu;
}

QString confirmation(const SaisieRendezVous& s) {
  return QStringLiteral("✅ Rendez-vous de ") + s.nom + QStringLiteral(" programmé avec succès pour ") +
         s.date + QStringLiteral(" avec le Médecin : ") + s.medecin + QStringLiteral(" à ") + s.heure;
}
}  // namespace rendezVous
