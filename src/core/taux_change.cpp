#include "core/taux_change.h"

#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"

namespace tauxChange {
namespace {
const QString kCle = QStringLiteral("taux");

QVariant garde() { return PreferencesStore::instance().valeur(kCle); }
// Kept at all, as the preference store's text reads it.
bool present(const QVariant& v) { return v.isValid(); }
std::optional<double> lu(const QVariant& v) { return present(v) ? lecteurNombre::valeur(v) : std::nullopt; }
}  // namespace

double effectif(double taux, double defaut) { return taux > 1 ? taux : defaut; }  // NaN too

double effectif(const QVariant& valeur, double defaut) {
  return effectif(lecteurNombre::valeur(valeur).value_or(0), defaut);
}

double preference(double defaut) { return effectif(garde(), defaut); }

QString texte(const QString& defaut) { return PreferencesStore::instance().texte(kCle, defaut); }

double rapport() { return lu(garde()).value_or(0); }

double paiementMobile() { return preference(2800); }

double ticketCommande() {
  const QVariant v = garde();
  return present(v) ? lu(v).value_or(1) : 0;
}

double additionTerminal() {
  const QVariant v = garde();
  return present(v) ? lu(v).value_or(2800) : 0;
}

double sejourClinique() { return lu(garde()).value_or(1); }

}  // namespace tauxChange
