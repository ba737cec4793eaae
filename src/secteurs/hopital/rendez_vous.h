#pragma once

#include <QString>

// An appointment booked from the patient register: the patient's values as received, the rest as
// typed or picked in the dialog.
struct SaisieRendezVous {
  QString telephone, nom, prenom, iuPatient;
  QString motif, date, heure, medecin, idMedecin;
};

namespace rendezVous {
// Writes the appointment as one consultations row of catego "RDV" without amounts, dated the booking
// day; its iu. Throws RefusHopital "Tous les champs sont requis!" when the reason, the date, the
// time or the doctor is empty (blanks count as typed).
QString prendre(const SaisieRendezVous& s);
// "✅ Rendez-vous de … programmé avec succès pour … avec le Médecin : … à …".
QString confirmation(const SaisieRendezVous& s);
}  // namespace rendezVous
