#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QVariant>
#include <optional>

class PreferencesStore;

// Franc invoicing, the preference `convertir_enfc`: "oui" issues invoices whose articles are priced
// in dollars in francs; "non" keeps the articles' currency. Saved like the working currency.
class ConversionFcService {
 public:
  ConversionFcService() = delete;

  static const QString kChemin;  // "/meruva/mob/api_facture_reglages.php"
  static constexpr int kDelaiRequeteMs = 20000;

  // The value as text, trimmed, in lower case: nothing when that is empty or "null"; otherwise
  // true exactly for "oui".
  static std::optional<bool> lire(const QVariant& valeur);
  static void appliquerDepuisServeur(PreferencesStore& prefs, const QVariant& valeur);
  static QCoro::Task<bool> enregistrer(bool enFrancs);
  static QString message(bool resultat, bool enFrancs);

  static QString raisonDerniereSauvegarde();
  static void reinitialiserEtat();  // tests
};
