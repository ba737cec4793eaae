/*
 * Holds the signed-in user's savings-card rights in one process-wide record and answers from it
 * whether an action is allowed and whether lists are narrowed to that user's own rows. `charger`
 * fills the record from the preferences; the `peut…`, `…Limites` and `…Limitees` questions then
 * all go through `a`, so the admin rule and the defaults apply alike everywhere. The two
 * namespaces differ only in their first letter: the lower-case one keeps the record, the other is
 * the interface.
 */
#include "secteurs/epargne_cartes/epargne_permissions.h"

#include <QHash>

#include "core/preferences_store.h"

namespace {
struct EtatPermissionsEpargne {
  bool admin = false;
  // The preference `email`, or `nom` when the email is empty.
  QString identite;
  // Trimmed but not lower-cased; `a` folds the case when it reads.
  QHash<QString, QString> valeurs;
};
}  // namespace

namespace epargnePermissions {
namespace {
EtatPermissionsEpargne& etat() {
  static EtatPermissionsEpargne e;
  return e;
}

std::optional<QString> filtre(bool limite) {
  if (!limite || etat().identite.isEmpty()) return std::nullopt;
  return etat().identite;
}
}  // namespace
}  // namespace epargnePermissions

namespace EpargnePermissions {

const QList<PermEpargneDef>& definitions() { return permissions::flagsEpargne(); }

QStringList cles() {
  QStringList c;
  for (const PermEpargneDef& d : definitions()) c << d.key;
  return c;
}

void charger(const PreferencesStore& p) {
  // Built apart and assigned whole at the end, so no right of a previous user survives a new load.
  EtatPermissionsEpargne e;
  e.admin = p.texte(QStringLiteral("role")).toLower() == QLatin1String("admin");
  e.identite = p.texte(QStringLiteral("email"));
  if (e.identite.isEmpty()) e.identite = p.texte(QStringLiteral("nom"));
  for (const PermEpargneDef& d : definitions()) e.valeurs.insert(d.key, p.texte(d.key).trimmed());
  epargnePermissions::etat() = e;
}

void reinitialiser() { epargnePermissions::etat() = {}; }

bool a(const QString& key) {
  if (epargnePermissions::etat().admin) return true;
  // An absent key gives an empty string, which matches neither list and so reaches the default.
  const QString v = epargnePermissions::etat().valeurs.value(key).toLower();
  if (v == QLatin1String("oui") || v == QLatin1String("1") || v == QLatin1String("true")) return true;
  if (v == QLatin1String("non") || v == QLatin1String("0") || v == QLatin1String("false")) return false;
  return defautDe(key) == QLatin1String("oui");
}

bool estAdmin() { return epargnePermissions::etat().admin; }
QString identite() { return epargnePermissions::etat().identite; }

bool peutAjouterMembre() { return a(QStringLiteral("ec_ajouter_membre")); }
bool peutModifierMembre() { return a(QStringLiteral("ec_modifier_membre")); }
bool peutSupprimerMembre() { return a(QStringLiteral("ec_supprimer_membre")); }
bool peutVendreCarte() { return a(QStringLiteral("ec_vendre_carte")); }
bool peutDeposer() { return a(QStringLiteral("ec_depot")); }
bool peutRetirer() { return a(QStringLiteral("ec_retrait")); }
bool peutVoirHistorique() { return a(QStringLiteral("ec_historique")); }
bool peutVoirRapports() { return a(QStringLiteral("ec_rapports")); }
bool peutVoirArchives() { return a(QStringLiteral("ec_archives")); }

// A limit is the absence of a "see all" right, so an admin never has one.
bool membresLimites() { return !a(QStringLiteral("ec_voir_tous_membres")); }
bool operationsLimitees() { return !a(QStringLiteral("ec_voir_toutes_operations")); }
std::optional<QString> filtreMembres() { return epargnePermissions::filtre(membresLimites()); }
std::optional<QString> filtreOperations() { return epargnePermissions::filtre(operationsLimitees()); }

std::optional<QString> mentionPortee() {
  // Asks the filters, not the limits, so the sentence appears only when a filter is really
  // applied.
  const bool m = filtreMembres().has_value(), o = filtreOperations().has_value();
  if (m && o) return QStringLiteral("Vue limitée à vos membres et à vos opérations.");
  if (m) return QStringLiteral("Vue limitée aux membres que vous avez enregistrés.");
  if (o) return QStringLiteral("Vue limitée à vos propres opérations.");
  return std::nullopt;
}

}  // namespace EpargnePermissions
