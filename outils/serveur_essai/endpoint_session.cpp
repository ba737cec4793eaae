/*
 * Plays the account side of a test server: email verification by code, password recovery, and the
 * purchase of SMS credit. The handlers keep their state in session_ tables of the server's base,
 * so a code, balance or payment left by one request is found by the next. enregistrerSession
 * creates those tables and must run before the helpers at the end, which seed accounts, read state
 * back and script payments. A purchase takes two steps: sessionPaiement stores a transaction, then
 * repeated calls to sessionStatutPaiement bring it to its outcome and add the credit.
 */
#include "serveur_essai/endpoint_session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "serveur_essai/endpoint_portail_parent.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// The default applies only when the key has no row; a stored empty value is returned as it is.
QString sessionReglage(ConnexionSqlite& b, const QString& cle, const QString& defaut) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT valeur FROM session_reglages WHERE cle = ?"), {cle});
  return r.isEmpty() ? defaut : r.first().value(QStringLiteral("valeur")).toString();
}

// The column name only picks between two fixed queries and never enters the SQL text; anything
// other than "email" searches by telephone. An empty Row means no account, which the callers test
// before reading fields.
Row sessionCompte(ConnexionSqlite& b, const QString& colonne, const QString& valeur) {
  const QString sql = colonne == QLatin1String("email")
                          ? QStringLiteral("SELECT * FROM session_comptes WHERE email = ? LIMIT 1")
                          : QStringLiteral("SELECT * FROM session_comptes WHERE telephone = ? LIMIT 1");
  const Rows r = b.rawQuery(sql, {valeur});
  return r.isEmpty() ? Row() : r.first();
}

// The account is found by its login email for each action, so an unknown username gets "Compte
// introuvable." even when the action is unknown too.
ReponseHttp sessionEmail(ServeurEssai& s, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString username = r.valeur(QStringLiteral("username"));
  return s.avecBase([&](ConnexionSqlite& b) {
    const Row compte = sessionCompte(b, QStringLiteral("email"), username);
    if (compte.isEmpty())
      return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Compte introuvable."}});
    if (action == QLatin1String("status"))
      return ReponseHttp::json(QJsonObject{{"status", "success"},
                                           {"verifie", compte.value("email_verifie").toInt()},
                                           {"email", compte.value("email_confirme").toString()}});
    if (action == QLatin1String("envoyer_otp")) {
      const QString adresse = r.valeur(QStringLiteral("email")).trimmed();
      // bounded(900000) yields 0 to 899999, so the code runs from 100000 to 999999 and has six
      // digits with no leading zero.
      const QString code = QString::number(100000 + QRandomGenerator::global()->bounded(900000));
      // The address waits in email_otp until the code is confirmed. A second request overwrites
      // both values, so only the latest code works.
      b.rawUpdate(QStringLiteral("UPDATE session_comptes SET code_otp = ?, email_otp = ? WHERE email = ?"),
                  {code, adresse, username});
      return ReponseHttp::json(QJsonObject{
          {"status", "success"}, {"message", QStringLiteral("Un code a été envoyé à %1.").arg(adresse)}});
    }
    if (action == QLatin1String("verifier_otp")) {
      const QString code = r.valeur(QStringLiteral("code")).trimmed();
      // The empty test matters: code_otp is NULL before a code is sent and after one is used, and
      // reads as an empty string, which an empty posted code would otherwise match.
      if (code.isEmpty() || code != compte.value("code_otp").toString())
        return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Code incorrect ou expiré."}});
      const QString adresse = compte.value("email_otp").toString();
      // Clearing code_otp makes the code single use. The login column email keeps its value; only
      // email_confirme takes the new address.
      b.rawUpdate(
          QStringLiteral("UPDATE session_comptes SET email_verifie = 1, email_confirme = ?, code_otp = NULL "
                         "WHERE email = ?"),
          {adresse, username});
      return ReponseHttp::json(QJsonObject{{"status", "success"}, {"email", adresse}});
    }
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Action inconnue."}});
  });
}

// Nothing is really sent: the answers only announce a message. Of the three actions, recover_sms
// lowers a balance and request_help stores a row, while recover_email changes nothing.
ReponseHttp sessionRecuperation(ServeurEssai& s, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  return s.avecBase([&](ConnexionSqlite& b) {
    if (action == QLatin1String("recover_email")) {
      const Row compte = sessionCompte(b, QStringLiteral("email"), r.valeur(QStringLiteral("email")));
      if (compte.isEmpty())
        return ReponseHttp::json(
            QJsonObject{{"status", "error"}, {"message", "Aucun compte n'est lié à cette adresse email."}});
      return ReponseHttp::json(QJsonObject{
          {"status", "success"},
          {"message",
           QStringLiteral("Votre mot de passe a été envoyé à %1.").arg(compte.value("email").toString())}});
    }
    if (action == QLatin1String("recover_sms")) {
      const QString telephone = r.valeur(QStringLiteral("telephone"));
      const Row compte = sessionCompte(b, QStringLiteral("telephone"), telephone);
      if (compte.isEmpty())
        return ReponseHttp::json(
            QJsonObject{{"status", "error"}, {"message", "Numéro non reconnu par nos services."}});
      const QString idm = compte.value("idm").toString();
      const Rows credit =
          b.rawQuery(QStringLiteral("SELECT solde FROM session_credit_sms WHERE idm = ?"), {idm});
      // A firm without a credit row counts as having 0, and so gets the no_credit answer, which
      // carries the price, idm and telephone along with it.
      const int solde = credit.isEmpty() ? 0 : credit.first().value("solde").toInt();
      if (solde <= 0)
        return ReponseHttp::json(QJsonObject{{"status", "no_credit"},
                                             {"prix_sms", sessionReglage(b, "prix_sms", "0.05")},
                                             {"idm", idm},
                                             {"telephone", telephone}});
      // The balance belongs to the idm, so accounts sharing one idm draw on the same credit. With
      // 3 left, the row drops to 2 and the answer reports 2.
      b.rawUpdate(QStringLiteral("UPDATE session_credit_sms SET solde = solde - 1 WHERE idm = ?"), {idm});
      return ReponseHttp::json(QJsonObject{
          {"status", "success"},
          {"message", QStringLiteral("Vos identifiants ont été envoyés par SMS au %1.").arg(telephone)},
          {"solde", solde - 1}});
    }
    if (action == QLatin1String("request_help")) {
      const QString nom = r.valeur(QStringLiteral("nom")).trimmed();
      const QString telephone = r.valeur(QStringLiteral("telephone")).trimmed();
      if (nom.isEmpty() || telephone.isEmpty())
        return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Nom et téléphone requis."}});
      b.rawUpdate(
          QStringLiteral("INSERT INTO session_demandes (nom, entreprise, telephone) VALUES (?, ?, ?)"),
          {nom, r.valeur(QStringLiteral("entreprise")), telephone});
      return ReponseHttp::json(QJsonObject{
          {"status", "success"}, {"message", "Votre demande a été enregistrée. Nous vous recontacterons."}});
    }
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Action inconnue."}});
  });
}

ReponseHttp sessionPaiement(ServeurEssai& s, const RequeteHttp& r) {
  // The request is read as a JSON body, not as form fields. Text that does not parse gives an
  // empty object, which ends in "Demande incomplète." unless the scenario refuses first.
  const QJsonObject corps = QJsonDocument::fromJson(r.corps).object();
  return s.avecBase([&](ConnexionSqlite& b) {
    const QString issue = sessionReglage(b, "issue", "accepte");
    // This outcome is tested before the fields, so it refuses even an incomplete request. No
    // transaction is stored.
    if (issue == QLatin1String("demande_refusee"))
      return ReponseHttp::json(QJsonObject{{"ResponseStatus", "Failed"},
                                           {"ResponseError", "Numéro Mobile Money non pris en charge."}});
    const QString telephone = corps.value("Telephone").toString();
    const double montant = corps.value("Amount").toDouble();
    // The amount must be a JSON number above zero; "5" sent as a string is turned down.
    if (telephone.isEmpty() || !(montant > 0) || (!corps.value("Amount").isDouble()))
      return ReponseHttp::json(
          QJsonObject{{"ResponseStatus", "Failed"}, {"ResponseError", "Demande incomplète."}});
    // The gateway accepted the request but gave no transaction to follow.
    if (issue == QLatin1String("sans_id"))
      return ReponseHttp::json(QJsonObject{{"ResponseStatus", "Success"}});
    const Rows n = b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM session_paiements"));
    // Numbers follow the count of stored payments: the first is TX1001, the second TX1002.
    // transaction_id is the primary key, so this relies on payments not being deleted.
    const QString id = QStringLiteral("TX%1").arg(n.first().value("n").toInt() + 1001);
    // The outcome and the number of waits are copied into the payment, so a later
    // scenarioPaiementSms affects new payments and not those already begun.
    b.rawUpdate(
        QStringLiteral("INSERT INTO session_paiements (transaction_id, idm, telephone, issue, attentes, "
                       "montant, tel_parent) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {id, corps.value("idm_sms").toString(), telephone, issue, sessionReglage(b, "attentes", "1").toInt(),
         montant, corps.value("tel_parent").toString()});
    return ReponseHttp::json(QJsonObject{{"ResponseStatus", "Success"}, {"TransactionID", id}});
  });
}

// Code 2 means still waiting, 1 refused or unknown, 0 confirmed. Asking is what moves a payment
// forward, as no timer is involved.
ReponseHttp sessionStatutPaiement(ServeurEssai& s, const RequeteHttp& r) {
  const QString id = r.valeur(QStringLiteral("transactionId"));
  return s.avecBase([&](ConnexionSqlite& b) {
    const Rows t =
        b.rawQuery(QStringLiteral("SELECT * FROM session_paiements WHERE transaction_id = ?"), {id});
    if (t.isEmpty())
      return ReponseHttp::json(QJsonObject{{"code", "1"}, {"message", "Transaction inconnue."}});
    const Row p = t.first();
    const QString issue = p.value("issue").toString();
    const int attentes = p.value("attentes").toInt();
    // With attentes at 1, the first call answers code 2 and lowers it to 0, and the second gives
    // the outcome. "silence" stays on this branch whatever the count.
    if (issue == QLatin1String("silence") || attentes > 0) {
      b.rawUpdate(
          QStringLiteral("UPDATE session_paiements SET attentes = attentes - 1 WHERE transaction_id = ?"),
          {id});
      return ReponseHttp::json(QJsonObject{{"code", "2"}, {"message", "Paiement en attente de validation…"}});
    }
    // Tested after the waits, so a refusal also comes only once they are used up. Any outcome
    // other than this one and "silence" goes on to be confirmed.
    if (issue == QLatin1String("refuse"))
      return ReponseHttp::json(
          QJsonObject{{"code", "1"}, {"message", "Paiement refusé : solde insuffisant."}});
    // The credite flag keeps the credit to one time: later calls for the same transaction still
    // answer code 0 but add nothing.
    if (!p.value("credite").toBool()) {
      // A parent's purchase credits the parent's telephone, a firm's its account.
      const QString tel = p.value("tel_parent").toString();
      const QString idm = tel.isEmpty() ? p.value("idm").toString() : compteSmsParent(tel);
      // Whole messages bought, with the fraction dropped. The small addition makes up for floating
      // point: 0.15 / 0.05 comes out just under 3 and would be cut to 2 without it. The price is
      // the one set at confirmation, not at the request.
      const int pack =
          int(p.value("montant").toDouble() / sessionReglage(b, "prix_sms", "0.05").toDouble() + 1e-9);
      // Makes sure a row exists for the UPDATE to act on; an existing balance is left alone by OR
      // IGNORE and then increased.
      b.rawUpdate(QStringLiteral("INSERT OR IGNORE INTO session_credit_sms (idm, solde) VALUES (?, 0)"),
                  {idm});
      b.rawUpdate(QStringLiteral("UPDATE session_credit_sms SET solde = solde + ? WHERE idm = ?"),
                  {pack, idm});
      b.rawUpdate(QStringLiteral("UPDATE session_paiements SET credite = 1 WHERE transaction_id = ?"), {id});
    }
    return ReponseHttp::json(QJsonObject{{"code", "0"}, {"message", "Paiement confirmé."}});
  });
}
}  // namespace

void enregistrerSession(ServeurEssai& serveur) {
  // IF NOT EXISTS keeps rows already in the base. session_reglages starts without defaults, since
  // sessionReglage supplies them at each read.
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS session_comptes (email TEXT, telephone TEXT, idm TEXT, "
                       "email_verifie INTEGER "
                       "DEFAULT 0, email_confirme TEXT, code_otp TEXT, email_otp TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS session_credit_sms (idm TEXT PRIMARY KEY, solde INTEGER)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS session_demandes (nom TEXT, entreprise TEXT, telephone TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS session_paiements (transaction_id TEXT PRIMARY KEY, idm "
        "TEXT, telephone TEXT, "
        "issue TEXT, attentes INTEGER, credite INTEGER DEFAULT 0, montant REAL, tel_parent TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS session_reglages (cle TEXT PRIMARY KEY, valeur TEXT)"));
  });
  // The handlers keep this pointer, so the server must outlive them.
  ServeurEssai* s = &serveur;
  serveur.endpoint(QStringLiteral("/meruva/mob/api_email_verification.php"),
                   [s](const RequeteHttp& r) { return sessionEmail(*s, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperation_mdp.php"),
                   [s](const RequeteHttp& r) { return sessionRecuperation(*s, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/process_payment_sms.php"),
                   [s](const RequeteHttp& r) { return sessionPaiement(*s, r); });
  serveur.endpoint(QStringLiteral("/prelk/mob/transactionid_brivexpos.php"),
                   [s](const RequeteHttp& r) { return sessionStatutPaiement(*s, r); });
}

// email_confirme is filled even when emailVerifie is false, so a status request then gives verifie
// 0 along with the address. The balance for the idm is replaced, not added to, whereas a repeated
// email adds another account row.
void ajouterCompteSession(ServeurEssai& serveur, const QString& email, const QString& telephone,
                          const QString& idm, bool emailVerifie, int soldeSms) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(
        QStringLiteral("INSERT INTO session_comptes (email, telephone, idm, email_verifie, email_confirme) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {email, telephone, idm, emailVerifie ? 1 : 0, email});
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO session_credit_sms (idm, solde) VALUES (?, ?)"),
                {idm, soldeSms});
  });
}

// An idm without a row gives 0, the same reading recover_sms makes of it.
int soldeSmsSession(ServeurEssai& serveur, const QString& idm) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const Rows r = b.rawQuery(QStringLiteral("SELECT solde FROM session_credit_sms WHERE idm = ?"), {idm});
    return r.isEmpty() ? 0 : r.first().value("solde").toInt();
  });
}

// Gives access to the code that the envoyer_otp answer leaves out. The result is empty for an
// unknown account, before a code is requested and after it has been confirmed.
QString codeOtpSession(ServeurEssai& serveur, const QString& email) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const Rows r =
        b.rawQuery(QStringLiteral("SELECT code_otp FROM session_comptes WHERE email = ?"), {email});
    return r.isEmpty() ? QString() : r.first().value("code_otp").toString();
  });
}

// Replaces the three settings together, and they hold until the next call. The issue and attentes
// values act on payments requested afterwards, while prixSms also applies to pending ones, being
// read when the credit is added. It is stored as text and must parse as a number, such as "0.05".
void scenarioPaiementSms(ServeurEssai& serveur, const QString& issue, int attentes, const QString& prixSms) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO session_reglages (cle, valeur) VALUES (?, ?)");
    b.rawUpdate(sql, {QStringLiteral("issue"), issue});
    b.rawUpdate(sql, {QStringLiteral("attentes"), QString::number(attentes)});
    b.rawUpdate(sql, {QStringLiteral("prix_sms"), prixSms});
  });
}
