/*
 * Maps four loyalty screen names to factories in the Pages registry; each factory ignores the
 * argument map it receives and builds a new screen at every call, so arguments given when opening
 * one of these names do not reach its constructor.
 */
#include "fidelite/pages_fidelite.h"

#include "fidelite/fidelite_client_screen.h"
#include "fidelite/fidelite_comptes_screen.h"
#include "fidelite/fidelite_rapport_screen.h"
#include "fidelite/fidelite_reseau_screen.h"
#include "ui/navigateur.h"

void enregistrerPagesFidelite() {
  Pages::enregistrer(QStringLiteral("FideliteReseauScreen"),
                     [](const QVariantMap&) { return new FideliteReseauScreen; });
  Pages::enregistrer(QStringLiteral("FideliteComptesScreen"),
                     [](const QVariantMap&) { return new FideliteComptesScreen; });
  Pages::enregistrer(QStringLiteral("FideliteRapportScreen"),
                     [](const QVariantMap&) { return new FideliteRapportScreen; });
  Pages::enregistrer(QStringLiteral("FideliteClientScreen"),
                     [](const QVariantMap&) { return new FideliteClientScreen; });
}
