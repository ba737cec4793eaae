/*
 * Opens an account for a new firm, either at once or after a code has been confirmed. signupEssai
 * checks the form and, depending on the stored setting "exiger_code", calls creerCompteEssai
 * directly or sets the form aside with a code under a reference. otpInscriptionEssai takes that
 * reference up again, to confirm the code and create the account or to issue another code. The two
 * requests share nothing but the database, so the waiting row carries the form, the code and both
 * time limits. The functions in inscription_essai change the settings and read a waiting code from
 * the outside.
 */
#include "serveur_essai/endpoint_inscription.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include "core/erreur.h"
#include "core/horloge.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// Sign-up of a new firm with its first Admin user:
//   signup.php             nom, entreprise, telephone, code_pays, email, devise, mdp, adresse, secteur,
//                          device_id, device_name, user_login, latitude, longitude, otp
//                          -> the user record (status "success"), status "otp_requis" with ref and the
//                          channels when codes are required, or status "error" with message
//   api_inscription_otp.php action=verifier, ref, code -> the user record, or "error" with code
//                          "incorrect"/"invalide"; action=renvoyer, ref -> "otp_envoye", or "error"
//                          with code "attendre" and attendre (seconds)
// The pending sign-ups and their codes stay in `inscriptions_attente`.
namespace {

// Nothing is really sent: the program shows the codes on its console (tests leave this off).
Q_LOGGING_CATEGORY(lcCodesInscriptionEssai, "serveur_essai.codes", QtWarningMsg)

void annoncerCodeInscriptionEssai(const QString& email, const QString& code) {
  // Logged at info level while the category starts at warning, so the line appears only once the
  // category has been enabled.
  qCInfo(lcCodesInscriptionEssai).noquote()
      << QStringLiteral("Code de vérification de l'inscription de %1 : %2").arg(email, code);
}

// `code` lets the device tell refusals apart without reading the message; it is left out of the
// answer when there is none.
ReponseHttp refusInscriptionEssai(const QString& message, const QString& code = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}};
  if (!code.isEmpty()) o.insert(QStringLiteral("code"), code);
  return ReponseHttp::json(o);
}

// The default applies when the key has no row, so sign-up works before any setting has been
// written. Values are text, and the numeric ones are converted by the callers.
QString reglageInscriptionEssai(ConnexionSqlite& base, const QString& cle, const QString& defaut) {
  const Rows r =
      base.rawQuery(QStringLiteral("SELECT valeur FROM inscription_reglages WHERE cle = ?"), {cle});
  return r.isEmpty() ? defaut : r.first().value(QStringLiteral("valeur")).toString();
}

QString nouveauCodeInscriptionEssai() {
  // The bound is exclusive, giving 0 to 999999, and the padding keeps six digits: 42 becomes
  // "000042". The code is handled as text from here on, or its leading zeros would be lost.
  return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

// Shows the first five and the last two characters with a dot for each one between: twelve digits
// give five digits, five dots and two digits. The "+" is put in front here, so the number is
// expected without it. Under six characters it is returned unchanged.
QString masquerTelephoneEssai(const QString& tel) {
  if (tel.size() < 6) return tel;
  return QLatin1Char('+') + tel.left(5) + QString(tel.size() - 7, QChar(0x2022)) + tel.right(2);
}

// Keeps the first character and everything from the "@" on. The number of dots is fixed at three,
// so it does not tell the length of the name. Text without "@", or starting with it, is returned
// as it is.
QString masquerEmailEssai(const QString& email) {
  const int at = email.indexOf(QLatin1Char('@'));
  if (at < 1) return email;
  return email.left(1) + QString(3, QChar(0x2022)) + email.mid(at);
}

// The channels and timings of a code just sent.
QJsonObject envoiCodeEssai(const QString& statut, const QString& ref, const QString& telephone,
                           const QString& email, int delaiRenvoi, int expire) {
  // The first sending and a repeat share this answer and differ by `statut`. The two delays are in
  // different units: expire_minutes in minutes, delai_renvoi in seconds.
  return QJsonObject{
      {QStringLiteral("status"), statut},
      {QStringLiteral("ref"), ref},
      {QStringLiteral("whatsapp"), !telephone.isEmpty()},
      {QStringLiteral("telephone_masque"), masquerTelephoneEssai(telephone)},
      {QStringLiteral("email"), !email.isEmpty()},
      {QStringLiteral("email_masque"), masquerEmailEssai(email)},
      {QStringLiteral("expire_minutes"), expire},
      {QStringLiteral("delai_renvoi"), delaiRenvoi},
      {QStringLiteral("message"), QStringLiteral("Un code de vérification vous a été envoyé.")}};
}

// Creates the firm and its Admin, then answers as a sign-in does. A sign-up confirmed by the code sent
// to its address has that address confirmed: the e-mail check does not ask for it again.
QJsonObject creerCompteEssai(ConnexionSqlite& base, const QJsonObject& c, bool emailConfirme) {
  // `c` is the sign-up form, straight from the request or read back from the waiting row; both
  // have the same keys, so the two paths create the same account.
  UtilisateurEssai u;
  u.email = c.value(QStringLiteral("email")).toString();
  u.motDePasse = c.value(QStringLiteral("mdp")).toString();
  u.entreprise = c.value(QStringLiteral("entreprise")).toString();
  u.secteur = c.value(QStringLiteral("secteur")).toString();
  u.nom = c.value(QStringLiteral("nom")).toString();
  u.role = QStringLiteral("Admin");
  utilisateurs_essai::creerUtilisateur(base, u);
  // The user is read back because the firm's `idm`, needed by the two statements below, is not
  // known from the form.
  const auto ligne = utilisateurs_essai::parEmail(base, u.email.trimmed());
  if (!ligne) throw ErreurMeruva(QStringLiteral("Compte introuvable après sa création."));
  // The address, the telephone and the currency are not part of UtilisateurEssai, so they are
  // added to the firm once it exists.
  base.rawUpdate(
      QStringLiteral("UPDATE entreprises SET adresse = ?, telephone = ?, devise = ? WHERE idm = ?"),
      {c.value(QStringLiteral("adresse")).toString(), c.value(QStringLiteral("telephone")).toString(),
       c.value(QStringLiteral("devise")).toString(), ligne->value(QStringLiteral("idm"))});
  // email_verifie is a flag, while email_confirme holds the confirmed address itself and stays
  // null when no code was checked.
  base.rawUpdate(
      QStringLiteral("INSERT INTO session_comptes (email, telephone, idm, email_verifie, email_confirme) "
                     "VALUES (?, ?, ?, ?, ?)"),
      {u.email.trimmed(), c.value(QStringLiteral("telephone")).toString(),
       ligne->value(QStringLiteral("idm")), emailConfirme ? 1 : 0,
       emailConfirme ? u.email.trimmed() : QString()});
  // The account is read through the same check as a sign-in, with the password just given, so the
  // answer is built from what was stored and not from the form.
  const auto complet = utilisateurs_essai::verifier(base, u.email.trimmed(), u.motDePasse);
  if (!complet) throw ErreurMeruva(QStringLiteral("Compte introuvable après sa création."));
  return utilisateurs_essai::reponseConnexion(*complet, u.motDePasse);
}

ReponseHttp signupEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  // The whole form is gathered, optional fields included, because with a code required it is
  // stored and used again later.
  QJsonObject champs;
  for (const char* nom : {"nom", "entreprise", "telephone", "code_pays", "email", "devise", "mdp", "adresse",
                          "secteur", "device_id", "device_name", "user_login", "latitude", "longitude"})
    champs.insert(QLatin1String(nom), r.valeur(QLatin1String(nom)));
  // A field counts as missing when its text is empty; code_pays, adresse, the device's fields and
  // the position may be. This runs before the database is opened.
  for (const char* requis : {"nom", "entreprise", "email", "mdp", "devise", "secteur", "telephone"})
    if (champs.value(QLatin1String(requis)).toString().isEmpty())
      return refusInscriptionEssai(QStringLiteral("Veuillez remplir tous les champs obligatoires."));
  return serveur.avecBase([&](ConnexionSqlite& base) -> ReponseHttp {
    const QString email = champs.value(QStringLiteral("email")).toString().trimmed();
    // Tested before any code is issued, so that nobody has to confirm a code for an address that
    // already has an account.
    if (utilisateurs_essai::parEmail(base, email))
      return refusInscriptionEssai(QStringLiteral("Cet e-mail est déjà utilisé."));
    // Without the setting, or with any value other than "oui", the account is created in this same
    // request.
    if (reglageInscriptionEssai(base, QStringLiteral("exiger_code"), QStringLiteral("non")) !=
        QLatin1String("oui")) {
      try {
        // `false`: no code has been checked on this path, so the address is not recorded as
        // confirmed.
        return ReponseHttp::json(creerCompteEssai(base, champs, false));
      } catch (const std::exception& e) {
        return refusInscriptionEssai(texteErreur(e));
      }
    }
    const int delai =
        reglageInscriptionEssai(base, QStringLiteral("delai_renvoi"), QStringLiteral("60")).toInt();
    const int expire =
        reglageInscriptionEssai(base, QStringLiteral("expire_minutes"), QStringLiteral("15")).toInt();
    // The time in milliseconds followed by a number from 0 to 999 tells sign-ups apart, even most
    // of those made in the same millisecond. The reference is the primary key of the waiting row
    // and the one thing the device must send back with its code.
    const QString ref =
        QStringLiteral("INS%1%2").arg(horloge::epochMs()).arg(QRandomGenerator::system()->bounded(1000));
    const qint64 maintenant = horloge::epochMs();
    const QString code = nouveauCodeInscriptionEssai();
    // The limits are stored as points in time: 15 minutes add 900000 ms and 60 seconds add 60000
    // ms. A later change of the settings thus leaves them as they are. qint64 keeps the products
    // from overflowing an int.
    base.rawInsert(
        QStringLiteral("INSERT INTO inscriptions_attente (ref, email, champs, code, expire_ms, renvoi_ms) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {ref, email, QString::fromUtf8(QJsonDocument(champs).toJson(QJsonDocument::Compact)), code,
         maintenant + qint64(expire) * 60000, maintenant + qint64(delai) * 1000});
    // Announced after the insertion, so a code that is shown has a row to be checked against.
    annoncerCodeInscriptionEssai(email, code);
    return ReponseHttp::json(envoiCodeEssai(QStringLiteral("otp_requis"), ref,
                                            champs.value(QStringLiteral("telephone")).toString(), email,
                                            delai, expire));
  });
}

ReponseHttp otpInscriptionEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString ref = r.valeur(QStringLiteral("ref"));
  return serveur.avecBase([&](ConnexionSqlite& base) -> ReponseHttp {
    const Rows attente =
        base.rawQuery(QStringLiteral("SELECT * FROM inscriptions_attente WHERE ref = ?"), {ref});
    // The row is looked up before the action is considered. A reference already used ends here as
    // well, since its row is deleted once the account is created.
    if (attente.isEmpty())
      return refusInscriptionEssai(
          QStringLiteral("Demande d'inscription introuvable. Recommencez l'inscription."),
          QStringLiteral("invalide"));
    const Row& a = attente.first();
    const QJsonObject champs =
        QJsonDocument::fromJson(a.value(QStringLiteral("champs")).toString().toUtf8()).object();
    const qint64 maintenant = horloge::epochMs();
    if (action == QLatin1String("verifier")) {
      // The expiry is tested before the code, so a late code is reported as expired whether or not
      // it was right. At the exact millisecond of the limit it is still accepted. The row stays,
      // and "renvoyer" can give it a new code.
      if (maintenant > a.value(QStringLiteral("expire_ms")).toLongLong())
        return refusInscriptionEssai(QStringLiteral("Ce code a expiré. Demandez un nouveau code."),
                                     QStringLiteral("invalide"));
      // Compared as text, so "000042" must be sent with its zeros. A wrong code changes nothing in
      // the waiting row.
      if (r.valeur(QStringLiteral("code")) != a.value(QStringLiteral("code")).toString())
        return refusInscriptionEssai(QStringLiteral("Code incorrect."), QStringLiteral("incorrect"));
      try {
        // `true` marks the address as confirmed. The waiting row is deleted after the creation and
        // not before: if the creation throws, the catch answers with the message and the deletion
        // has not been reached.
        const QJsonObject compte = creerCompteEssai(base, champs, true);
        base.rawUpdate(QStringLiteral("DELETE FROM inscriptions_attente WHERE ref = ?"), {ref});
        return ReponseHttp::json(compte);
      } catch (const std::exception& e) {
        return refusInscriptionEssai(texteErreur(e));
      }
    }
    if (action == QLatin1String("renvoyer")) {
      // The time still to wait, in milliseconds; zero or less means that another code may be asked
      // for.
      const qint64 reste = a.value(QStringLiteral("renvoi_ms")).toLongLong() - maintenant;
      if (reste > 0) {
        // Rounded up to whole seconds: 1500 ms gives 2 and 1 ms gives 1. A device that waits the
        // number of seconds announced is therefore not turned away for a fraction.
        QJsonObject o{
            {QStringLiteral("status"), QStringLiteral("error")},
            {QStringLiteral("code"), QStringLiteral("attendre")},
            {QStringLiteral("attendre"), static_cast<int>((reste + 999) / 1000)},
            {QStringLiteral("message"), QStringLiteral("Patientez avant de demander un nouveau code.")}};
        return ReponseHttp::json(o);
      }
      const int delai =
          reglageInscriptionEssai(base, QStringLiteral("delai_renvoi"), QStringLiteral("60")).toInt();
      const int expire =
          reglageInscriptionEssai(base, QStringLiteral("expire_minutes"), QStringLiteral("15")).toInt();
      const QString code = nouveauCodeInscriptionEssai();
      // The new code overwrites the old one, which stops working at once. The reference stays the
      // same, and both limits start again from now with the settings in force.
      base.rawUpdate(
          QStringLiteral(
              "UPDATE inscriptions_attente SET code = ?, expire_ms = ?, renvoi_ms = ? WHERE ref = ?"),
          {code, maintenant + qint64(expire) * 60000, maintenant + qint64(delai) * 1000, ref});
      annoncerCodeInscriptionEssai(a.value(QStringLiteral("email")).toString(), code);
      return ReponseHttp::json(envoiCodeEssai(QStringLiteral("otp_envoye"), ref,
                                              champs.value(QStringLiteral("telephone")).toString(),
                                              a.value(QStringLiteral("email")).toString(), delai, expire));
    }
    // Reached with a known reference only; with an unknown one the answer is "invalide", whatever
    // the action.
    return refusInscriptionEssai(QStringLiteral("Action inconnue."));
  });
}

// Sign-up writes to the users' tables as well as to its own two, so both sets are prepared
// together. Repeating the call is harmless to existing rows of these two.
void creerTablesInscriptionEssai(ConnexionSqlite& base) {
  utilisateurs_essai::creerTables(base);
  base.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS inscription_reglages (cle TEXT PRIMARY KEY, valeur TEXT)"));
  base.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS inscriptions_attente (ref TEXT PRIMARY KEY, email TEXT, "
                     "champs TEXT, code TEXT, "
                     "expire_ms INTEGER, renvoi_ms INTEGER)"));
}

}  // namespace

namespace inscription_essai {

// The settings are stored and read again by each request that needs them, so they take effect from
// the next sign-up without registering the endpoints again. Creating the tables here allows the
// call to come before the registration.
void exigerCode(ServeurEssai& serveur, bool exiger, int delaiRenvoiS, int expireMinutes) {
  serveur.avecBase([&](ConnexionSqlite& base) {
    creerTablesInscriptionEssai(base);
    const QList<QPair<QString, QString>> reglages = {
        {QStringLiteral("exiger_code"), exiger ? QStringLiteral("oui") : QStringLiteral("non")},
        {QStringLiteral("delai_renvoi"), QString::number(delaiRenvoiS)},
        {QStringLiteral("expire_minutes"), QString::number(expireMinutes)}};
    for (const auto& [cle, valeur] : reglages)
      base.execute(QStringLiteral("INSERT OR REPLACE INTO inscription_reglages (cle, valeur) VALUES (?, ?)"),
                   {cle, valeur});
  });
}

std::optional<QString> codeEnAttente(ServeurEssai& serveur, const QString& email) {
  return serveur.avecBase([&](ConnexionSqlite& base) -> std::optional<QString> {
    // Several sign-ups may wait for the same address; the highest rowid is the latest one entered.
    // A resend updates its row in place, so the code returned is the current one. The address must
    // be given as it was stored, without spaces around it.
    const Rows r = base.rawQuery(
        QStringLiteral("SELECT code FROM inscriptions_attente WHERE email = ? ORDER BY rowid DESC LIMIT 1"),
        {email});
    // Nothing is waiting: either no code was required or the sign-up has been confirmed and its
    // row deleted.
    if (r.isEmpty()) return std::nullopt;
    return r.first().value(QStringLiteral("code")).toString();
  });
}

}  // namespace inscription_essai

void enregistrerInscription(ServeurEssai& serveur) {
  // The request handlers take the tables for granted, so they are created before the two paths are
  // opened.
  serveur.avecBase([](ConnexionSqlite& base) { creerTablesInscriptionEssai(base); });
  const QString racine = QStringLiteral("/meruva/mob/");
  serveur.endpoint(racine + QStringLiteral("signup.php"),
                   [&serveur](const RequeteHttp& r) { return signupEssai(serveur, r); });
  serveur.endpoint(racine + QStringLiteral("api_inscription_otp.php"),
                   [&serveur](const RequeteHttp& r) { return otpInscriptionEssai(serveur, r); });
}
