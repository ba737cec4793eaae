#pragma once

#include <QString>
#include <QVariant>

#include "core/types.h"

class ServeurEssai;

// Test helpers over the stand-in's branches (api_succursal.php and its neighbours).
namespace succursalesEssai {
// A branch of the firm; lastSys is stored as given (text, or null for a branch without sales).
qint64 ajouter(ServeurEssai& serveur, const QString& idm, const QString& nom, const QString& secteur = {},
               const QVariant& lastSys = {});
// The firm's branches by name: idsuc, nomsuccursale, secteur, last_sys.
Rows lire(ServeurEssai& serveur, const QString& idm);
}  // namespace succursalesEssai
