#include "secteurs/hopital/raccordement_hopital.h"

#include "secteurs/hopital/historique_consulations_screen.h"
#include "secteurs/hopital/imprimer_consultation_screen.h"
#include "secteurs/hopital/patients_screen.h"
#include "secteurs/hopital/registre_hopital_screen.h"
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
}
