#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "auth/permissions_utilisateur.h"

class PreferencesStore;

// The savings-card rights of the signed-in user, as the last service call loaded them. Until the
// first `charger` every key takes its default, with no admin and no identity.
namespace EpargnePermissions {
const QList<PermEpargneDef>& definitions();
QStringList cles();

void charger(const PreferencesStore& preferences);
// Back to the state before any `charger` (tests).
void reinitialiser();

// Admin grants all; then "oui", "1", "true" grant and "non", "0", "false" refuse (trimmed, any
// case); anything else falls back to the key's default.
bool a(const QString& key);
bool estAdmin();
QString identite();

bool peutAjouterMembre();
bool peutModifierMembre();
bool peutSupprimerMembre();
bool peutVendreCarte();
bool peutDeposer();
bool peutRetirer();
bool peutVoirHistorique();
bool peutVoirRapports();
bool peutVoirArchives();

bool membresLimites();
bool operationsLimitees();
// The identity to filter on; none when not limited or when the identity is empty.
std::optional<QString> filtreMembres();
std::optional<QString> filtreOperations();
std::optional<QString> mentionPortee();
}  // namespace EpargnePermissions
