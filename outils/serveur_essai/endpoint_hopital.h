#pragma once

#include <QString>
#include <optional>

class ServeurEssai;

// The hospital screens' whole-table uploads (sync_patients.php, sync_medecins.php ... nine paths):
// each takes its rows in as the firm's pushed rows of its device table
// (lignes_poussees_essai::recevoirTableEntiere), so that every device receives them, and answers success
// with the rows turned down; a post without its rows field or whose rows are no JSON array is refused
// with a message. Refusals, HTTP errors, broken bodies and slow answers are scripted with setComportement.
namespace hopital_essai {
// The JSON text of the rows field last posted to that file (as "sync_patients.php") for the firm and
// branch, none when nothing came.
std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& fichier, const QString& idm,
                                    const QString& idSuc);
}  // namespace hopital_essai
