#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class PreferencesStore;

// What became of an option change. Only three forms occur: accepted; refused (the previous value
// is back, `message` is for the user); no answer (the change stays pending on this device).
struct ResultatOption {
  bool accepte = false;
  bool refuse = false;
  QString message;

  bool sansReponse() const { return !accepte && !refuse; }
};

// The four optional features a firm switches for all of its devices. The account server holds the
// reference value; each device keeps a copy in its preferences ("<option>_active", "oui" = on),
// which feature code reads offline. A change made here is applied at once and stays pending
// ("<option>_active_envoi") until the server accepts or refuses it; while pending, this device
// ignores the server's value and resends the change at each successful refresh.
class OptionsTenant {
 public:
  OptionsTenant() = delete;

  static const QString kChemin;     // "/meruva/mob/api_options_tenant.php"
  static const QString kCleReluLe;  // moment of the last successful read, epoch ms as digits
  static const QString kMessageRefusDefaut;
  static constexpr qint64 kIntervalleRelectureMs = 30 * 60 * 1000;
  static constexpr int kDelaiRequeteMs = 20000;

  // dime, fidelite_reseau, messagerie_financiere, fidelite_recompense: always in this order.
  static const QStringList& options();
  static QString prefActive(const QString& option);
  static QString cleEnAttente(const QString& option);

  static bool active(const QString& option);
  static bool dimeActive();

  // The sign-in copies the options found in its answer; pending changes and the refresh moment
  // stay as they are.
  static void appliquerDepuisConnexion(PreferencesStore& prefs, const QJsonObject& record);
  static void appliquerDepuisConnexion(PreferencesStore& prefs, const QVariantMap& record);

  // Re-reads the options, at most every 30 minutes unless forced; true when the server answered
  // with success and the options were applied. Never throws.
  static QCoro::Task<bool> rafraichir(bool force = false);
  // Switches one option for the whole firm. Never throws.
  static QCoro::Task<ResultatOption> activer(QString option, bool on);
  static QCoro::Task<ResultatOption> activerDime(bool on);

  // Where the signed-in user's password is read back from (the protected preference `password`).
  // Without a reader the change requests carry an empty password.
  using LecteurMotDePasse = std::function<std::optional<QString>()>;
  static void setLecteurMotDePasse(LecteurMotDePasse lecteur);

 private:
  static QCoro::Task<ResultatOption> changer(QString option, bool on, bool formeDime);
  static ResultatOption revenirEnArriere(PreferencesStore& prefs, const QString& option,
                                         const QVariant& precedente, const QString& message);
};
