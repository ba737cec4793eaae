#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The profile as the server takes it: field sent -> text.
using ProfilTexte = QMap<QString, QString>;

// Writes the signed-in user's identity on the device, sends it to the account server, and keeps
// one pending update (the whole profile) when the server could not take it. No state but the
// reason of the last failed send.
class ProfilLocalService {
 public:
  ProfilLocalService() = delete;
  static const QString kChemin;  // "/meruva/mob/signup10.php"
  static constexpr int kDelaiMs = 25000;
  // The thirteen fields sent, in their order.
  static const QStringList& champsEnvoyes();
  // Sent field -> preference key and `login` column, for the fields kept on the device.
  static QString cleLocale(const QString& champ);

  // Preferences and the user's `login` row; a database failure is logged and ignored.
  static QCoro::Task<> enregistrerLocal(ProfilTexte profil);
  // The server's answer when it accepted the profile; none otherwise (the reason is kept). A new
  // password goes with the current credential (`ancien_password`), the server's proof of the account.
  static QCoro::Task<std::optional<QJsonObject>> pousser(ProfilTexte profil);
  static void mettreEnAttente(const ProfilTexte& profil);
  static void oublierAttente();
  static bool enAttente();
  // True when a pending update was sent and accepted.
  static QCoro::Task<bool> rejouerSiEnAttente();
  // The credential, and the `login` row's verifiers; a database failure is logged and ignored.
  static QCoro::Task<> appliquerMotDePasse(QString motDePasse);

  static QString message(bool envoye);
  static QString derniereErreur();
  static void reinitialiserEtat();  // tests
};
