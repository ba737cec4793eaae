#pragma once

#include <QString>

class ServeurEssai;

// Where api_ecole_mobile.php keeps the uploaded pupil photos it serves at /meruva/images_apprenants/<name>
// (tests drop files there, an empty one included).
QString dossierPhotosEcoleEssai(ServeurEssai& serveur);
