#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

class Executor;

// What user management reads from the preferences once, when its screen opens.
struct ContexteUtilisateurs {
  bool enLigne = false;  // `internet_only` "oui": the server is the record
  QString idm;
  QString idsuc;
  QString role;
  QString secteur;

  static ContexteUtilisateurs depuisPreferences();
  bool estAdmin() const;
};

// The form's values, as a save hands them over.
struct SaisieUtilisateur {
  QString id;  // local row id (local mode) or server id (online mode); empty when adding
  QString civilite;
  QString idSuc;
  QString nom;
  QString password;  // empty on an edit: unchanged
  QMap<QString, bool> flags;
  QString role;
  QString smsSenderName;
  QString tel;
  QString username;
};

// What an operation came to, for the screen's bottom message (red when `erreur`).
struct IssueUtilisateurs {
  bool ok = false;
  QString message;
  bool erreur = false;
  static IssueUtilisateurs succes(const QString& m) { return {true, m, false}; }
  static IssueUtilisateurs echec(const QString& m) { return {false, m, true}; }
};

// The user records behind the user management screen: the local `login` rows of the firm and
// the exchange with the account server's users endpoint.
class UtilisateursService {
 public:
  static constexpr auto kChemin = "/meruva/mob/api_utilisateurs_mobile.php";
  // Deletions still to be sent to the server: JSON texts {"idm", "username"}.
  static constexpr auto kCleSuppressions = "utilisateurs_suppressions_en_attente";

  explicit UtilisateursService(ContexteUtilisateurs contexte);
  const ContexteUtilisateurs& contexte() const { return _ctx; }

  // Telephone comparison key: the digits, the last nine when there are ten or more.
  static QString digits9(const QString& tel);
  // The refusal message, or nothing when the username and telephone are free.
  QCoro::Task<std::optional<QString>> verifierUnicite(QString tel, QString username,
                                                      QString excludeLocalId = {},
                                                      QString excludeUsername = {});

  Rows fetchOffline();
  // Throws ErreurMeruva with the server's message.
  QCoro::Task<Rows> fetchOnline();
  // Position fields of the server rows merged into the local ones; also sends pending deletions.
  QCoro::Task<Rows> enrichWithServerCoords(Rows lignes);

  QCoro::Task<IssueUtilisateurs> addUser(SaisieUtilisateur s);
  QCoro::Task<IssueUtilisateurs> updateUser(SaisieUtilisateur s);
  // The user as listed (local row or server row).
  QCoro::Task<IssueUtilisateurs> deleteUser(Row utilisateur);
  void upsertLocalUser(SaisieUtilisateur s);
  QCoro::Task<> pushUserToServer(QString username, QString password = {});
  QCoro::Task<IssueUtilisateurs> exportToServer();
  QCoro::Task<IssueUtilisateurs> importFromServer();
  Row serverToLocal(const QJsonObject& serveur) const;

  // Sends the queued deletions of this firm; `liste` is the server's list when already read.
  // Gives the number still waiting.
  QCoro::Task<int> rejouerSuppressions(std::optional<QJsonArray> liste = std::nullopt);
  QStringList suppressionsEnAttente() const;  // usernames of this firm

  // The `users` field of a batch: every column but the two password columns.
  static QString lignesPourLot(const Rows& lignes, const QString& username = {},
                               const QString& password = {});
  // Before a row is written under a server id: a row of another user holding that local id moves
  // to a fresh id, so that it is not replaced.
  static void libererIdentifiant(Executor& db, qint64 id, const QString& email);

  // The firm's branches as (id_suc, nom_succursal): from the server, or the local table. Never fails.
  static QCoro::Task<QList<QPair<QString, QString>>> loadSuccursalesList(QString idm, bool serveur);

 private:
  void mettreEnFile(const QString& username);
  void retirerDeFile(const QString& username);

  ContexteUtilisateurs _ctx;
};
