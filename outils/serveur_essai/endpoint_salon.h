#pragma once

#include <QJsonArray>
#include <QString>
#include <optional>

class ServeurEssai;

// The salon's hairdressers and services (sync_coiffeurs.php, recuperer_coiffeurs.php,
// sync_services_salon.php, recuperer_services_salon.php). A sync keeps the rows field received per
// firm and branch and answers success; a recuperer answers the list held for the firm and branch
// (idsuc for the hairdressers, id_suc for the services). Refusals, HTTP errors, broken bodies and
// slow answers are scripted with setComportement.
namespace salon_essai {
// "coiffeurs" or "services": the JSON text of the rows last received, none when nothing came.
std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& liste, const QString& idm,
                                    const QString& idSuc);
// What the next recuperer answers for the firm and branch, objects as given (one without `nom`,
// an unknown key...).
void deposer(ServeurEssai& serveur, const QString& liste, const QJsonArray& lignes, const QString& idm,
             const QString& idSuc);
}  // namespace salon_essai
