#pragma once

#include <QObject>
#include <QVariantMap>

class PreferencesStore;

// The firm's settings its server keeps, as a sign-in answer, the profile's save or the reference pull
// carries them: the working currency `devise`, franc invoicing `convertir_enfc` and the current school
// year `annee` at the top, the business day (`jc_actif`, `jc_heure`, `jc_depuis`) under `journee_reglages`,
// the loyalty set under `fidelite_reglages` (the keys of core/fidelite_cles, but those this device has yet
// to send). All of them apply them here, so the firm's other devices take a change without signing in
// again; screens that show these settings follow `change`.
class ReglagesEntreprise : public QObject {
  Q_OBJECT
 public:
  static ReglagesEntreprise& instance();
  // Each setting only when usable: an absent, empty or "null" value leaves the device's. True, and
  // `change` emitted, when a preference took another value. The business day's trigger copy is the
  // caller's to refresh.
  static bool appliquer(PreferencesStore& prefs, const QVariantMap& reglages);

 Q_SIGNALS:
  void change();

 private:
  ReglagesEntreprise() = default;
};
