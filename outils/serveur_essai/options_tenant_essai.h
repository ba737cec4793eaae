#pragma once

#include <QString>

class ServeurEssai;

// /meruva/mob/api_options_tenant.php: the firm options as the account server keeps them, one row
// per firm and option in the stand-in's table `options_tenant`.
//   action=get, idm                                   -> {"status":"success","<option>_active":...}
//   action=activer, idm, email, password, cle, valeur -> {"status":"success"}
//   action=activer, idm, email, password, dime        -> {"status":"success"}
// Refusals answer {"status":"error","message":...}: no firm id, no credentials, unknown option,
// value other than "oui"/"non", unknown action.
void enregistrerOptionsTenant(ServeurEssai& serveur);

namespace options_tenant_essai {
// Tests and local trials: sets a firm's option on the server side, or reads it ("" when unknown).
void definir(ServeurEssai& serveur, const QString& idm, const QString& option, const QString& valeur);
QString valeur(ServeurEssai& serveur, const QString& idm, const QString& option);
}  // namespace options_tenant_essai
