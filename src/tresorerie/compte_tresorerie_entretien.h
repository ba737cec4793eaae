#pragma once

// Start-up upkeep of the payment accounts' table on a device that keeps its data locally. Each
// step logs its own outcome and never throws, so the next one always runs.
namespace compteTresorerieEntretien {
// Keeps one row per name and firm: the oldest live one, or the oldest when none is live.
void removeDuplicateComptes();
// Creates the table with the firm's six default accounts when it is missing; gives the firm's
// live account count (-1 when it was not counted).
int checkAndCreateCompteTresorerie();
// Rebuilds a table an older release made with a uniqueness constraint, keeping ids and statuses.
void migrateCompteTresorerieRemoveUnique();
}  // namespace compteTresorerieEntretien
