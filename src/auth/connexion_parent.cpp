#include "auth/connexion_parent.h"

#include "auth/preferences_protegees.h"
#include "core/preferences_store.h"

const QString ConnexionParent::kTelephone = QStringLiteral("parent_tel");
const QString ConnexionParent::kToken = QStringLiteral("parent_token");

namespace {
// A value the protected store cannot read back is either plain (an earlier version) or another
// account's copy; only a plain one is moved. Checked at every read: it costs one lookup.
void deplacerJetonParentClair() {
  auto& prefs = PreferencesStore::instance();
  const auto brut = prefs.getString(ConnexionParent::kToken);
  if (!brut || brut->startsWith(QLatin1String("protege:"))) return;
  prefs.remove(ConnexionParent::kToken);
  PreferencesProtegees::ecrire(ConnexionParent::kToken, *brut);
}
}  // namespace

ConnexionParent ConnexionParent::lire() {
  deplacerJetonParentClair();
  ConnexionParent c;
  c.telephone = PreferencesStore::instance().getString(kTelephone).value_or(QString());
  c.token = PreferencesProtegees::lire(kToken).value_or(QString());
  return c;
}

void ConnexionParent::ecrire(const QString& telephone, const QString& token) {
  PreferencesStore::instance().setString(kTelephone, telephone);
  PreferencesProtegees::ecrire(kToken, token);
}

void ConnexionParent::effacer() {
  PreferencesStore::instance().remove(kTelephone);
  PreferencesProtegees::effacer(kToken);
}
