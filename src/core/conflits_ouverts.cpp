/*
 * Keeps the count of open conflicts in the preferences and signals its changes, so reading it back
 * needs no server.
 */
#include "core/conflits_ouverts.h"

#include "core/preferences_store.h"

namespace conflitsOuverts {
namespace {
const QString kCle = QStringLiteral("conflits_ouverts");
constexpr int kMaximum = 1000000;
}  // namespace
}  // namespace conflitsOuverts

ConflitsOuverts& ConflitsOuverts::instance() {
  static ConflitsOuverts c;
  return c;
}

int ConflitsOuverts::nombre() {
  const qint64 n = PreferencesStore::instance().getInt(conflitsOuverts::kCle).value_or(0);
  // A stored value outside 0 to 1000000 reads as 0.
  return n < 0 || n > conflitsOuverts::kMaximum ? 0 : static_cast<int>(n);
}

void ConflitsOuverts::fixer(int n) {
  // An unchanged count is neither written nor signalled.
  if (n < 0 || n > conflitsOuverts::kMaximum || n == nombre()) return;
  PreferencesStore::instance().setInt(conflitsOuverts::kCle, n);
  // Emitted after the write, so a slot that calls nombre() reads the new count.
  Q_EMIT instance().change(n);
}

QString ConflitsOuverts::enMots(int n) {
  if (n <= 0) return QStringLiteral("Aucun conflit à régler.");
  return n == 1 ? QStringLiteral("1 conflit à régler.") : QStringLiteral("%1 conflits à régler.").arg(n);
}
