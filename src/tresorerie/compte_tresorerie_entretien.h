#pragma once

// Start-up upkeep of the payment accounts' table on a device that keeps its data locally; logs its own
// outcome and never throws.
namespace compteTresorerieEntretien {
// Keeps one row per name and firm: the oldest live one, or the oldest when none is live.
void removeDuplicateComptes();
}  // namespace compteTresorerieEntretien
