/*
 * Registers the factories that build the hospital screens, each under a string name, and gives the
 * home menu its action for printing the care to administer. Running the function creates no
 * screen: a lambda makes a new, parentless one when it is called. The bed detail and the treatment
 * page read their constructor arguments from the map by key, so page names and keys must match,
 * letter for letter, what the opener passes.
 */
#include "secteurs/hopital/raccordement_hopital.h"

#include "accueil/menu_dashboard.h"
#include "core/taches.h"
#include "secteurs/hopital/chambres_lits_screen.h"
#include "secteurs/hopital/detail_lit.h"
#include "secteurs/hopital/historique_consulations_screen.h"
#include "secteurs/hopital/imprimer_consultation_screen.h"
#include "secteurs/hopital/litige_hopital_screen.h"
#include "secteurs/hopital/patients_screen.h"
#include "secteurs/hopital/registre_hopital_screen.h"
#include "secteurs/hopital/sortie_hopital.h"
#include "secteurs/hopital/traitement_patient.h"
#include "ui/navigateur.h"

void raccorderHopital() {
  Pages::enregistrer(QStringLiteral("MedecinsScreen"), [](const QVariantMap&) { return new MedecinsScreen; });
  Pages::enregistrer(QStringLiteral("PersonnelMedecinsScreen"),
                     [](const QVariantMap&) { return new PersonnelMedecinsScreen; });
  Pages::enregistrer(QStringLiteral("ImprimerConsultationScreen"),
                     [](const QVariantMap&) { return new ImprimerConsultationScreen; });
  Pages::enregistrer(QStringLiteral("HistoriqueConsulationsScreen"),
                     [](const QVariantMap&) { return new HistoriqueConsulationsScreen; });
  Pages::enregistrer(QStringLiteral("PatientsScreen"), [](const QVariantMap&) { return new PatientsScreen; });
  Pages::enregistrer(QStringLiteral("ChambreHopitalScreen"),
                     [](const QVariantMap&) { return new ChambreHopitalScreen; });
  Pages::enregistrer(QStringLiteral("LitScreen"), [](const QVariantMap&) { return new LitScreen; });
  // A key absent from the map raises no error: QVariantMap::value gives an invalid QVariant, which
  // reads as an empty string or as 0, so a misspelt tarifJournalier opens the page with a daily
  // rate of 0.
  Pages::enregistrer(QStringLiteral("DetailLit"), [](const QVariantMap& a) {
    return new DetailLit(a.value(QStringLiteral("descriptionChambre")).toString(),
                         a.value(QStringLiteral("tarifJournalier")).toDouble(),
                         a.value(QStringLiteral("codeChambre")).toString());
  });
  // Five of the six arguments are strings, so the compiler can't catch two of them swapped; keep
  // this order in step with the constructor.
  Pages::enregistrer(QStringLiteral("Traitementpatient"), [](const QVariantMap& a) {
    return new Traitementpatient(
        a.value(QStringLiteral("codeLit")).toString(), a.value(QStringLiteral("codeChambre")).toString(),
        a.value(QStringLiteral("tarifJournalier")).toDouble(),
        a.value(QStringLiteral("idPatient")).toString(), a.value(QStringLiteral("nomPatient")).toString(),
        a.value(QStringLiteral("iuHospital")).toString());
  });
  Pages::enregistrer(QStringLiteral("LitigeHopitalScreen"),
                     [](const QVariantMap&) { return new LitigeHopitalScreen; });
  // The home menu's list of care to administer, printed without being awaited.
  menuDashboard::setOpenBonsdeSortie([](QWidget*) {
    // The coroutine is handed over with a label, so the menu callback returns without its result.
    // The widget the menu passes is not used.
    lancerTache(sortieHopital::_openBonsdeSortie(), QStringLiteral("Administration des soins"));
  });
}
