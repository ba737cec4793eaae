/*
 * Keeps one process-wide entry in a function-local static, built at first use; setEntree replaces
 * it, and lancer calls it only when disponible would answer true.
 */
#include "sync/import_periode.h"

namespace {
importPeriode::Entree& entreeImportPeriode() {
  static importPeriode::Entree e;
  return e;
}
}  // namespace

namespace importPeriode {
void setEntree(Entree entree) { entreeImportPeriode() = std::move(entree); }
bool disponible() { return static_cast<bool>(entreeImportPeriode()); }
bool lancer(QWidget* contexte, const QDateTime& debut, const QDateTime& fin, const QString& secteur) {
  if (!entreeImportPeriode()) return false;
  entreeImportPeriode()(contexte, debut, fin, secteur);
  return true;
}
}  // namespace importPeriode
