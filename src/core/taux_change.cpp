#include "core/taux_change.h"

#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"

namespace tauxChange {

double effectif(double taux, double defaut) { return taux > 1 ? taux : defaut; }  // NaN too

double effectif(const QVariant& valeur, double defaut) {
  return effectif(lecteurNombre::valeur(valeur).value_or(0), defaut);
}

double preference(double defaut) {
  return effectif(PreferencesStore::instance().valeur(QStringLiteral("taux")), defaut);
}

}  // namespace tauxChange
