#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/serveur_http.h"

class ServeurEssai;
class ConnexionSqlite;

// Where api_ecole_mobile.php keeps the uploaded pupil photos it serves at /meruva/images_apprenants/<name>
// (tests drop files there, an empty one included).
QString dossierPhotosEcoleEssai(ServeurEssai& serveur);

// A school fee payment row as the desk posts it (add_paiement_scolaire), inside the caller's transaction:
// judged by the fee's ceiling as the push judges it, then kept as the firm's pushed sale row, which every
// device's next reception carries. A row without a key gets one drawn. The refusal, nothing kept; else none.
std::optional<ReponseHttp> paiementScolaireEssai(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                                                 QVariantMap ligne);
// The pupil's live enrolment for the year takes the paid total its payments make in the enrolment's
// currency (the payment's where it names none), as a push would change it. No enrolment: nothing.
void majPayeInscriptionEssai(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                             const QString& matricule, const QString& annee, const QString& devisePaiement);
