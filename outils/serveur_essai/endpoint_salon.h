#pragma once

#include <QJsonArray>
#include <QString>
#include <optional>

class ServeurEssai;

// The salon's hairdressers and services (sync_coiffeurs.php, recuperer_coiffeurs.php,
// sync_services_salon.php, recuperer_services_salon.php), the firm's pushed rows of the devices'
// coiffeurs and services_salon: a sync takes its rows in as a whole-table send
// (lignes_poussees_essai::recevoirTableEntiere) and answers success; a recuperer answers the pushed rows of
// the firm and branch (idsuc for the hairdressers, id_suc for the services). Refusals, HTTP errors,
// broken bodies and slow answers are scripted with setComportement.
namespace salon_essai {
// "coiffeurs" or "services": the JSON text of the rows field last posted for the firm and branch, none
// when nothing came.
std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& liste, const QString& idm,
                                    const QString& idSuc);
// Scripts every later recuperer of that list to answer these objects as given, rows no device could
// push among them (one without `nom` or key, an unknown column...), until the path's behaviour is reset.
void repondre(ServeurEssai& serveur, const QString& liste, const QJsonArray& lignes);
}  // namespace salon_essai
