#pragma once

#include <QString>
#include <optional>

class ServeurEssai;

// The hospital screens' whole-table uploads (sync_patients.php, sync_medecins.php ... nine paths):
// each keeps the last rows field received per path, firm and branch, and answers success; a post
// without its rows field or whose rows are no JSON array is refused with a message. Refusals, HTTP
// errors, broken bodies and slow answers are scripted with setComportement.
namespace hopital_essai {
// The JSON text of the rows last received on that file (as "sync_patients.php") for the firm and
// branch, none when nothing came.
std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& fichier, const QString& idm,
                                    const QString& idSuc);
}  // namespace hopital_essai
