#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <functional>

// Makes sure the account server holds the firm's e-mail address as confirmed: a status request at
// most once a day, a warning in the notification bell while it is not, and now and then the time for
// the dialog in which the user has a code sent to the address and types it back (the screen opens it).
class EmailVerificationService {
 public:
  static constexpr qint64 kIntervalleStatutMs = 86'400'000;     // 24 hours
  static constexpr qint64 kIntervalleDialogueMs = 259'200'000;  // 3 days
  static const QString kChemin;

  // The status part of the check made each time a sector home opens: true when the dialog is due
  // (not confirmed, not offered for three days). The screen that still shows offers it and calls
  // dialogueOffert(). Never fails on the server's account; a failure of the preference store passes on.
  static QCoro::Task<bool> check();
  static void dialogueOffert();

  // The bell's e-mail warning belongs to the notifications service, which plugs itself here.
  using Avertissement = std::function<void(bool leve, const QString& message)>;
  static void setAvertissement(Avertissement a);
  static void setEmailWarning(bool leve, const QString& message = {});
  static bool avertissementLeve();  // the last state given to the bell
  static QString texteAvertissement();

  // Support contacts closing the warning (system settings).
  static QString telephoneSupport();
  static QString emailSupport();

  // The three requests, with the account's `username` and `idm` from the preferences. The answer
  // is the body's JSON object; a failure (network, time-out, not an object) throws.
  static QCoro::Task<QJsonObject> demander(QString action, QString nomChamp = {}, QString valeur = {},
                                           int delaiMs = 25000);
  // The server's `verifie` read as verified: 1, "1", true or "oui".
  static bool estVerifie(const QJsonValue& verifie);
  // Writes the confirmed state and the address the server gives, when it gives one.
  static void enregistrerVerifie(bool verifie, const QJsonObject& reponse);
};
