#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QVariant>
#include <optional>

class PreferencesStore;

// The firm's working currency, kept in the preference `devise`: the default currency of a sale,
// a total or a report. The administrator's change goes to the firm's server, which hands it to
// every device at sign-in; anyone else changes it on this device only.
class DeviseDefautService {
 public:
  DeviseDefautService() = delete;

  static const QString kChemin;  // "/meruva/mob/api_facture_reglages.php"
  static constexpr int kDelaiRequeteMs = 20000;

  // The value as text, trimmed, in upper case; nothing when that is empty or "NULL". A server
  // value in JSON passes as QJsonValue::toVariant().
  static std::optional<QString> lire(const QVariant& valeur);
  // At sign-in: a usable server value replaces `devise`; anything else leaves it.
  static void appliquerDepuisServeur(PreferencesStore& prefs, const QVariant& valeur);
  // Saves on the device (preference and the user's `login` row), then for the administrator on
  // the server. True only when the server accepted it for the whole firm. Never throws.
  static QCoro::Task<bool> enregistrer(QString code);
  static QString message(bool resultat, const QString& code);

  static QString raisonDerniereSauvegarde();
  static void reinitialiserEtat();  // tests
};

// What differs between the two invoice settings when they are saved: the preference and `login`
// column, the value, the server action, the log prefix and the reason given to a non-administrator.
struct ReglageFacture {
  QString cle;
  QString valeur;
  QString action;
  QString prefixeJournal;
  QString raisonNonAdministrateur;
};
// Writes the setting on the device, then for the administrator posts it to the server; gives true
// only when the server accepted it, and leaves in `raison` why not (empty on success).
QCoro::Task<bool> enregistrerReglageFacture(ReglageFacture reglage, QString* raison);
