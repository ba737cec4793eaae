#include "secteurs/personnel/raccordement_personnel.h"

#include "secteurs/personnel/gestion_personnel.h"
#include "ui/navigateur.h"

void raccorderPersonnel() {
  Pages::enregistrer(QStringLiteral("GestionPersonnel"),
                     [](const QVariantMap&) { return new GestionPersonnel; });
}
