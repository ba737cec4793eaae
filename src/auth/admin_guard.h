#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QVariantMap>

class PreferencesStore;
class QWidget;

// Firm setting: deleting or changing recorded business data needs the admin password. State lives
// in the preferences (`conditionner_suppression_commande`, protected `mdpadmin`); nothing is kept
// between calls.
class AdminGuard {
 public:
  AdminGuard() = delete;

  static const QString kCleCondition;  // "conditionner_suppression_commande"
  static const QString kChemin;        // "/meruva/mob/api_securite_admin.php"
  static constexpr int kDelaiRequeteMs = 15000;

  // From a sign-in answer or a local user row: missing, null, empty and "null" values change nothing.
  static void appliquerDepuisConnexion(PreferencesStore& prefs, const QVariantMap& record);
  static bool actif();
  // Trimmed admin password, empty when none ("null" and "no" count as none).
  static QString mdpDepuis(PreferencesStore& prefs);

  // Asks only when the gate is active; false when the asking screen has gone.
  static QCoro::Task<bool> autoriser(QWidget* contexte, QString raison);
  // Always asks.
  static QCoro::Task<bool> verifier(QWidget* contexte, QString raison);
  // Exact, case-sensitive, constant-time comparison; the typed text is trimmed, the own password is not.
  static bool _correspond(const QString& saisi, const QString& mdpAdmin, const QString& mdpPropre);

  // Applies on the device at once; true when the server accepted it too. Network failures give false.
  static QCoro::Task<bool> enregistrer(bool exiger, QString motDePasse);
};
