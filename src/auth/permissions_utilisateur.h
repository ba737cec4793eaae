#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Executor;

// One per-user permission flag: a column of `login` and a field of the server's user row.
struct PermDef {
  QString key;
  QString label;
  QString aide;  // help text under the switch, empty when none
};

// A savings-card permission with its own default.
struct PermEpargneDef {
  QString key;
  QString label;
  QString defaut;  // "oui" or "non"
  QString aide;
};

namespace permissions {
// The 20 sales flags in the order of the user form.
const QList<PermDef>& flagsVente();
// The 12 savings-card flags, in their fixed order.
const QList<PermEpargneDef>& flagsEpargne();
// The sector that shows the savings-card flags ("EPARGNE A LA CARTE", compared upper-cased).
bool estSecteurEpargne(const QString& secteur);
// The flags the form shows and a save writes for that sector.
QList<PermDef> permDefsActives(const QString& secteur);
// The value used when a flag is empty or missing: granted for faire_vente, the card flag's
// own default, refused for every other key.
bool parDefaut(const QString& key);
// Reading rule: trimmed text; non-empty grants only when exactly "oui"; empty takes the default.
bool accordee(const QString& key, const QVariant& valeur);
inline QString ecrire(bool accorde) { return accorde ? QStringLiteral("oui") : QStringLiteral("non"); }
// Whether the signed-in user may grant a discount ("Accorder des remises", the flag `tva`): the Admin
// always may.
bool remisesAccordees();
// For the services that take a discount from their caller: one above zero from a user who may not
// grant it is refused with the system's own words, and nothing is written.
void exigerRemiseAccordee(double remise);
}  // namespace permissions

namespace EpargnePermissions {
// The default of the first card flag with that key; "oui" for an unknown key.
QString defautDe(const QString& key);
}  // namespace EpargnePermissions
