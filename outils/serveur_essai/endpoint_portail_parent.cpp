#include "serveur_essai/endpoint_portail_parent.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>

#include "core/horloge.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The parents' portal and the schools' announcements:
//   api_parent_mobile.php     check_phone, check_email, request_otp, request_otp_email, verify_otp
//                             (no token); get_situation_globale, get_profil, save_profil,
//                             get_communiques, the child actions and check_phone with a token
//                             given by verify_otp. A parent's credit is the one the SMS purchase
//                             credits ("tel:" + telephone in session_credit_sms).
// Anyone may type a number or an address: before the code the answers say how many children and a masked
// contact, nothing else. A code serves once, for 10 minutes, and every code sent to the line stays good
// until then: neither a new one nor the use of another ends it. The limits fall on whoever asks or guesses
// (its address), so that a stranger who knows the number can neither spend the parent's credit nor lock the
// parent out: a requester gets a code a minute at the soonest and three an hour for a line, twenty an hour in
// all, and five wrong codes in a row close the line to that requester alone for 15 minutes. A line gets at
// most five codes an hour and ten a day by each way; of these, requests from addresses that never proved a
// code of the line (strangers, to the line) get three a day, so that they never use up the parent's. Past
// a cap none is sent nor paid, and the last one sent is good again for 10 minutes, as the parent already
// holds it. Thirty wrong codes on a line within the hour from strangers shut the strangers out of its codes
// for the hour; the codes stay, and the addresses that proved one keep trying them. Every refusal says why.
// The token names the parent for 30 days and no limit applies to it: whatever
// telephone or school a request names, its answers hold that parent's children only. The parent's credit and
// the look-up use one form of the number.
//   api_communiques_ecole.php list_communiques, count_destinataires, create_communique,
//                             delete_communique over portail_communiques; one SMS per guardian.
namespace {
const QString kPrixSmsPortail = QStringLiteral("0.05");
constexpr qint64 kValiditeCodePortailS = 10 * 60;
constexpr int kEssaisCodePortail = 5;
constexpr qint64 kAttenteCodePortailS = 15 * 60;
constexpr int kEssaisLignePortail = 30;
constexpr qint64 kEcartCodesPortailS = 60;
constexpr int kCodesParHeureDemandeur = 3;
constexpr int kCodesParHeureAdresse = 20;
constexpr int kEnvoisParHeureLigne = 5;
constexpr int kEnvoisParJourLigne = 10;
constexpr int kEnvoisParJourInconnus = 3;
constexpr qint64 kHeureS = 3600;
constexpr qint64 kJourS = 24 * kHeureS;
constexpr qint64 kValiditeJetonPortailS = 30 * kJourS;
const QString kTropDEssaisPortail =
    QStringLiteral("Trop d'essais. Demandez un nouveau code dans 15 minutes.");
const QString kTropDeCodesPortail = QStringLiteral("Trop de codes demandés. Réessayez dans une heure.");
const QString kCodeIncorrectPortail = QStringLiteral("Code incorrect.");
const QString kAucunCodePortail = QStringLiteral("Aucun code en cours. Demandez un nouveau code.");
const QString kLigneAssiegeePortail =
    QStringLiteral("Trop d'essais sur ce numéro depuis des appareils inconnus. Réessayez dans une heure.");

qint64 secondesPortail() { return horloge::maintenant().toSecsSinceEpoch(); }

QJsonObject statutPortail(const QString& s, const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), s}};
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return o;
}

// The school writes numbers in many ways; the last nine digits name the line.
QString cleTelPortail(const QString& t) {
  QString chiffres;
  for (QChar c : t)
    if (c.isDigit()) chiffres.append(c);
  return chiffres.right(9);
}

// The requester of codes for a line: the line seen from one address.
QString demandeurPortail(const QString& cleTel, const QString& adresse) {
  return QStringLiteral("tel:%1|ip:%2").arg(cleTel, adresse);
}

// How many of the key's events fell within the last `fenetre` seconds, and the latest.
std::pair<int, qint64> evenementsPortail(ConnexionSqlite& b, const QString& cle, qint64 fenetre) {
  const Row r = b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n, MAX(moment) AS dernier FROM "
                                          "portail_otp_demandes WHERE cle = ? AND moment > ?"),
                           {cle, secondesPortail() - fenetre})
                    .first();
  return {r.value("n").toInt(), r.value("dernier").toLongLong()};
}

bool fermeAuDemandeurPortail(ConnexionSqlite& b, const QString& demandeur) {
  const Rows e =
      b.rawQuery(QStringLiteral("SELECT attente_jusqua FROM portail_echecs WHERE cle = ?"), {demandeur});
  return !e.isEmpty() && e.first().value("attente_jusqua").toLongLong() > secondesPortail();
}

// Whether a code of the line was once proved from this address: the parent's, not a stranger's.
bool adresseSurePortail(ConnexionSqlite& b, const QString& cleTel, const QString& adresse) {
  return !b.rawQuery(QStringLiteral("SELECT 1 FROM portail_adresses_sures WHERE cle_tel = ? AND adresse = ?"),
                     {cleTel, adresse})
              .isEmpty();
}

// Nothing older than a day counts any more: whoever floods from many addresses leaves no trail.
void oublierAnciensPortail(ConnexionSqlite& b) {
  const qint64 veille = secondesPortail() - kJourS;
  b.rawUpdate(QStringLiteral("DELETE FROM portail_adresses_sures WHERE moment <= ?"),
              {secondesPortail() - kValiditeJetonPortailS});
  b.rawUpdate(QStringLiteral("DELETE FROM portail_otp_demandes WHERE moment <= ?"), {veille});
  b.rawUpdate(QStringLiteral("DELETE FROM portail_codes WHERE envoye <= ?"), {veille});
  b.rawUpdate(QStringLiteral("DELETE FROM portail_echecs WHERE dernier <= ? AND attente_jusqua <= ?"),
              {veille, secondesPortail()});
}

// Why this requester may have no code for the line now; empty when it may.
QString refusDemandeurPortail(ConnexionSqlite& b, const QString& cleTel, const QString& adresse) {
  const qint64 maintenant = secondesPortail();
  const QString demandeur = demandeurPortail(cleTel, adresse);
  if (fermeAuDemandeurPortail(b, demandeur)) return kTropDEssaisPortail;
  const auto [n, dernier] = evenementsPortail(b, demandeur, kHeureS);
  if (n > 0 && dernier > maintenant - kEcartCodesPortailS)
    return QStringLiteral("Un code vient d'être envoyé. Attendez une minute avant d'en demander un autre.");
  if (n >= kCodesParHeureDemandeur ||
      evenementsPortail(b, QStringLiteral("ip:") + adresse, kHeureS).first >= kCodesParHeureAdresse)
    return kTropDeCodesPortail;
  return {};
}

QString cleEnvoisPortail(const QString& cleTel, const QString& canal) { return canal + u':' + cleTel; }
QString cleEnvoisInconnusPortail(const QString& cleTel, const QString& canal) {
  return QStringLiteral("inconnu:") + cleEnvoisPortail(cleTel, canal);
}

// Whether the line had every code its way ("sms" or "email") may send for now, to a request from a
// stranger's address (`inconnu`) or from one that proved a code of the line.
bool ligneServiePortail(ConnexionSqlite& b, const QString& cleTel, const QString& canal, bool inconnu) {
  const QString cle = cleEnvoisPortail(cleTel, canal);
  return evenementsPortail(b, cle, kHeureS).first >= kEnvoisParHeureLigne ||
         evenementsPortail(b, cle, kJourS).first >= kEnvoisParJourLigne ||
         (inconnu && evenementsPortail(b, cleEnvoisInconnusPortail(cleTel, canal), kJourS).first >=
                         kEnvoisParJourInconnus);
}

// An answered request counts against its requester and address, and a code sent against the line (and
// against its strangers' share, when a stranger asked).
void compterDemandePortail(ConnexionSqlite& b, const QString& cleTel, const QString& adresse,
                           const QString& canal, bool envoye, bool inconnu) {
  QStringList cles = {demandeurPortail(cleTel, adresse), QStringLiteral("ip:") + adresse};
  if (envoye) cles << cleEnvoisPortail(cleTel, canal);
  if (envoye && inconnu) cles << cleEnvoisInconnusPortail(cleTel, canal);
  for (const QString& cle : cles)
    b.rawUpdate(QStringLiteral("INSERT INTO portail_otp_demandes (cle, moment) VALUES (?, ?)"),
                {cle, secondesPortail()});
}

Rows enfantsPortail(ConnexionSqlite& b, const QString& colonne, const QString& valeur) {
  if (colonne == QLatin1String("email"))
    return b.rawQuery(QStringLiteral("SELECT * FROM portail_enfants WHERE email <> '' AND lower(email) = "
                                     "lower(?) ORDER BY rowid"),
                      {valeur.trimmed()});
  return b.rawQuery(
      QStringLiteral("SELECT * FROM portail_enfants WHERE cle_tel <> '' AND cle_tel = ? ORDER BY rowid"),
      {cleTelPortail(valeur)});
}

int soldePortail(ConnexionSqlite& b, const QString& compte) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT solde FROM session_credit_sms WHERE idm = ?"), {compte});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("solde")).toInt();
}

QJsonObject enfantJsonPortail(const Row& e) {
  QJsonObject o;
  for (const char* c : {"idm", "ecole", "id_suc", "matricule", "nom_complet", "classe_nom", "section_nom",
                        "option_nom", "genre", "photo_url"}) {
    const QString v = e.value(QString::fromLatin1(c)).toString();
    if (!v.isEmpty()) o.insert(QString::fromLatin1(c), v);
  }
  return o;
}

QJsonArray listeEnfantsPortail(const Rows& enfants) {
  QJsonArray a;
  for (const Row& e : enfants) a.append(enfantJsonPortail(e));
  return a;
}

// The parent a token was given to, "" for none.
QString parentDuJetonPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString jeton = r.valeur(QStringLiteral("token"));
  if (jeton.isEmpty()) return {};
  const Rows p =
      b.rawQuery(QStringLiteral("SELECT cle_tel FROM portail_jetons WHERE token = ? AND expire > ?"),
                 {jeton, secondesPortail()});
  return p.isEmpty() ? QString() : p.first().value(QStringLiteral("cle_tel")).toString();
}

// "+243 812 345 678" as "+243 8•• ••• •78": enough for the parent to recognise it.
QString masquerTelPortail(const QString& t) {
  int total = 0;
  for (QChar c : t)
    if (c.isDigit()) ++total;
  QString m;
  int vus = 0;
  for (QChar c : t) {
    if (!c.isDigit()) {
      m.append(c);
      continue;
    }
    ++vus;
    m.append(vus <= 4 || vus > total - 2 ? c : QChar(0x2022));
  }
  return m;
}

// A new one-time code for the line, beside those it already has; an e-mail sign-in names it by a
// reference instead of a telephone.
void nouveauCodePortail(ConnexionSqlite& b, const QString& cleTel, const QString& canal,
                        const QString& reference) {
  const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
  b.rawUpdate(QStringLiteral("INSERT INTO portail_codes (cle_tel, code, canal, envoye, expire, reference) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {cleTel, code, canal, secondesPortail(), secondesPortail() + kValiditeCodePortailS, reference});
}

// The last code the line got by that way, good again for 10 minutes: its reference, none when the
// line has none left.
std::optional<QString> renouvelerCodePortail(ConnexionSqlite& b, const QString& cleTel,
                                             const QString& canal) {
  const Rows c =
      b.rawQuery(QStringLiteral("SELECT rowid AS n, reference FROM portail_codes WHERE cle_tel = ? "
                                "AND canal = ? ORDER BY envoye DESC, rowid DESC LIMIT 1"),
                 {cleTel, canal});
  if (c.isEmpty()) return std::nullopt;
  b.rawUpdate(QStringLiteral("UPDATE portail_codes SET expire = MAX(expire, ?) WHERE rowid = ?"),
              {secondesPortail() + kValiditeCodePortailS, c.first().value("n")});
  return c.first().value("reference").toString();
}

ReponseHttp checkPortail(ConnexionSqlite& b, const RequeteHttp& r, bool parEmail) {
  const bool avecJeton = r.aChamp(QStringLiteral("token"));
  QString cleParent;
  if (avecJeton) {
    cleParent = parentDuJetonPortail(b, r);
    if (cleParent.isEmpty())
      return ReponseHttp::json(statutPortail(QStringLiteral("error"), QStringLiteral("Session expirée.")));
  }
  const Rows enfants =
      avecJeton ? b.rawQuery(QStringLiteral("SELECT * FROM portail_enfants WHERE cle_tel = ? ORDER BY rowid"),
                             {cleParent})
      : parEmail ? enfantsPortail(b, QStringLiteral("email"), r.valeur(QStringLiteral("email")))
                 : enfantsPortail(b, QStringLiteral("tel"), r.valeur(QStringLiteral("telephone")));
  const QString telephone =
      enfants.isEmpty() ? QString() : enfants.first().value(QStringLiteral("telephone")).toString();
  QJsonObject o = statutPortail(QStringLiteral("success"));
  o.insert(QStringLiteral("solde_sms"),
           soldePortail(
               b, compteSmsParent(telephone.isEmpty() ? r.valeur(QStringLiteral("telephone")) : telephone)));
  o.insert(QStringLiteral("prix_sms"), kPrixSmsPortail);
  if (!avecJeton) {
    o.insert(QStringLiteral("nombre_enfants"), int(enfants.size()));
    if (!telephone.isEmpty()) o.insert(QStringLiteral("contact"), masquerTelPortail(telephone));
    return ReponseHttp::json(o);
  }
  o.insert(QStringLiteral("enfants"), listeEnfantsPortail(enfants));
  const Rows p = b.rawQuery(QStringLiteral("SELECT nom FROM portail_parents WHERE cle_tel = ?"), {cleParent});
  if (!p.isEmpty())
    o.insert(QStringLiteral("tuteur"),
             QJsonObject{{QStringLiteral("nom"), p.first().value("nom").toString()}});
  return ReponseHttp::json(o);
}

ReponseHttp codePortail(ConnexionSqlite& b, const RequeteHttp& r, bool parEmail) {
  QString cle, compte;
  if (parEmail) {
    const Rows e = enfantsPortail(b, QStringLiteral("email"), r.valeur(QStringLiteral("email")));
    if (e.isEmpty())
      return ReponseHttp::json(statutPortail(QStringLiteral("error"), QStringLiteral("Email inconnu.")));
    cle = e.first().value(QStringLiteral("cle_tel")).toString();
    if (cle.isEmpty())
      return ReponseHttp::json(
          statutPortail(QStringLiteral("error"), QStringLiteral("Aucun téléphone lié à cet email.")));
  } else {
    const QString telephone = r.valeur(QStringLiteral("telephone"));
    if (enfantsPortail(b, QStringLiteral("tel"), telephone).isEmpty())
      return ReponseHttp::json(
          statutPortail(QStringLiteral("error"), QStringLiteral("Aucun enfant n'est lié à ce numéro.")));
    cle = cleTelPortail(telephone);
    compte = compteSmsParent(telephone);
  }
  const QString canal = parEmail ? QStringLiteral("email") : QStringLiteral("sms");
  oublierAnciensPortail(b);
  if (const QString refus = refusDemandeurPortail(b, cle, r.adresseDistante); !refus.isEmpty())
    return ReponseHttp::json(statutPortail(QStringLiteral("error"), refus));
  const int solde = parEmail ? 0 : soldePortail(b, compte);
  const bool inconnu = !adresseSurePortail(b, cle, r.adresseDistante);
  const bool servie = ligneServiePortail(b, cle, canal, inconnu);
  QString reference;
  if (servie) {
    // The parent holds the codes the line got: the last one serves again, and nothing is paid.
    const std::optional<QString> renouvelee = renouvelerCodePortail(b, cle, canal);
    if (!renouvelee) return ReponseHttp::json(statutPortail(QStringLiteral("error"), kTropDeCodesPortail));
    reference = *renouvelee;
  } else {
    if (!parEmail && solde < 1) return ReponseHttp::json(statutPortail(QStringLiteral("no_credit")));
    if (!parEmail)
      b.rawUpdate(QStringLiteral("UPDATE session_credit_sms SET solde = solde - 1 WHERE idm = ?"), {compte});
    // The telephone waits for the code: whoever knows an address does not learn the number.
    if (parEmail) reference = QString::number(QRandomGenerator::global()->generate64(), 16);
    nouveauCodePortail(b, cle, canal, reference);
  }
  compterDemandePortail(b, cle, r.adresseDistante, canal, !servie, inconnu);
  QJsonObject o = statutPortail(QStringLiteral("success"));
  if (parEmail)
    o.insert(QStringLiteral("reference"), reference);
  else
    o.insert(QStringLiteral("solde"), servie ? solde : solde - 1);
  return ReponseHttp::json(o);
}

int echecsPortail(ConnexionSqlite& b, const QString& cle) {
  const Rows e = b.rawQuery(QStringLiteral("SELECT echecs FROM portail_echecs WHERE cle = ?"), {cle});
  return e.isEmpty() ? 0 : e.first().value("echecs").toInt();
}

void ecrireEchecsPortail(ConnexionSqlite& b, const QString& cle, int echecs, qint64 attenteJusqua) {
  b.rawUpdate(
      QStringLiteral(
          "INSERT OR REPLACE INTO portail_echecs (cle, echecs, attente_jusqua, dernier) VALUES (?, ?, ?, ?)"),
      {cle, echecs, attenteJusqua, secondesPortail()});
}

QString cleEchecsInconnusPortail(const QString& cleTel) { return QStringLiteral("echec:") + cleTel; }

// Whether strangers missed the line's codes so often within the hour that they may try no more.
bool ligneAssiegeePortail(ConnexionSqlite& b, const QString& cleTel) {
  return evenementsPortail(b, cleEchecsInconnusPortail(cleTel), kHeureS).first >= kEssaisLignePortail;
}

// A wrong code closes the line to its requester at the fifth in a row. A stranger's also counts on the
// line, which bounds what many addresses together may guess without touching the parent's codes.
ReponseHttp codeFauxPortail(ConnexionSqlite& b, const QString& cleTel, const QString& demandeur,
                            bool inconnu) {
  if (inconnu)
    b.rawUpdate(QStringLiteral("INSERT INTO portail_otp_demandes (cle, moment) VALUES (?, ?)"),
                {cleEchecsInconnusPortail(cleTel), secondesPortail()});
  const int siens = echecsPortail(b, demandeur) + 1;
  if (siens < kEssaisCodePortail) {
    ecrireEchecsPortail(b, demandeur, siens, 0);
    return ReponseHttp::json(statutPortail(QStringLiteral("error"), kCodeIncorrectPortail));
  }
  ecrireEchecsPortail(b, demandeur, 0, secondesPortail() + kAttenteCodePortailS);
  return ReponseHttp::json(statutPortail(QStringLiteral("error"), kTropDEssaisPortail));
}

ReponseHttp verifierPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString reference = r.valeur(QStringLiteral("reference"));
  QString cle = cleTelPortail(r.valeur(QStringLiteral("telephone")));
  if (!reference.isEmpty()) {
    const Rows c = b.rawQuery(
        QStringLiteral("SELECT cle_tel FROM portail_codes WHERE reference = ? AND reference <> ''"),
        {reference});
    cle = c.isEmpty() ? QString() : c.first().value(QStringLiteral("cle_tel")).toString();
  }
  if (cle.isEmpty()) return ReponseHttp::json(statutPortail(QStringLiteral("error"), kAucunCodePortail));
  oublierAnciensPortail(b);
  const qint64 maintenant = secondesPortail();
  const QString demandeur = demandeurPortail(cle, r.adresseDistante);
  if (fermeAuDemandeurPortail(b, demandeur))
    return ReponseHttp::json(statutPortail(QStringLiteral("error"), kTropDEssaisPortail));
  const bool inconnu = !adresseSurePortail(b, cle, r.adresseDistante);
  if (inconnu && ligneAssiegeePortail(b, cle))
    return ReponseHttp::json(statutPortail(QStringLiteral("error"), kLigneAssiegeePortail));
  const Rows vivants = b.rawQuery(
      QStringLiteral("SELECT code FROM portail_codes WHERE cle_tel = ? AND expire > ?"), {cle, maintenant});
  if (vivants.isEmpty()) {
    if (b.rawQuery(QStringLiteral("SELECT 1 FROM portail_codes WHERE cle_tel = ? LIMIT 1"), {cle}).isEmpty())
      return ReponseHttp::json(statutPortail(QStringLiteral("error"), kAucunCodePortail));
    return ReponseHttp::json(
        statutPortail(QStringLiteral("error"), QStringLiteral("Code expiré. Demandez un nouveau code.")));
  }
  const QString code = r.valeur(QStringLiteral("code"));
  if (std::none_of(vivants.cbegin(), vivants.cend(),
                   [&](const Row& v) { return v.value("code").toString() == code; }))
    return codeFauxPortail(b, cle, demandeur, inconnu);
  const QString jeton = QString::number(QRandomGenerator::global()->generate64(), 16) +
                        QString::number(QRandomGenerator::global()->generate64(), 16);
  b.rawUpdate(QStringLiteral("INSERT INTO portail_jetons (token, cle_tel, expire) VALUES (?, ?, ?)"),
              {jeton, cle, maintenant + kValiditeJetonPortailS});
  // Only the code used dies: another device of the parent may be waiting on its own.
  b.rawUpdate(QStringLiteral("DELETE FROM portail_codes WHERE cle_tel = ? AND code = ?"), {cle, code});
  b.rawUpdate(QStringLiteral("DELETE FROM portail_echecs WHERE cle = ?"), {demandeur});
  b.rawUpdate(
      QStringLiteral("INSERT OR REPLACE INTO portail_adresses_sures (cle_tel, adresse, moment) VALUES "
                     "(?, ?, ?)"),
      {cle, r.adresseDistante, maintenant});
  QJsonObject o = statutPortail(QStringLiteral("success"));
  o.insert(QStringLiteral("token"), jeton);
  // Known now that the code proved the line: the number the school recorded.
  const Rows e = b.rawQuery(
      QStringLiteral("SELECT telephone FROM portail_enfants WHERE cle_tel = ? ORDER BY rowid LIMIT 1"),
      {cle});
  if (!e.isEmpty()) o.insert(QStringLiteral("telephone"), e.first().value("telephone").toString());
  return ReponseHttp::json(o);
}
ReponseHttp situationGlobalePortail(ConnexionSqlite& b, const RequeteHttp& r, const QString& cleParent) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  QString annee = r.valeur(QStringLiteral("annee"));
  const Rows annees =
      b.rawQuery(QStringLiteral("SELECT annee FROM portail_situations_parent WHERE cle_tel = ? "
                                "AND idm = ? AND annee <> '' ORDER BY annee DESC"),
                 {cleParent, idm});
  if (annee.isEmpty() && !annees.isEmpty()) annee = annees.first().value("annee").toString();
  const Rows s = b.rawQuery(
      QStringLiteral(
          "SELECT data FROM portail_situations_parent WHERE cle_tel = ? AND idm = ? AND annee = ?"),
      {cleParent, idm, annee});
  QJsonObject o = statutPortail(QStringLiteral("success"));
  o.insert(QStringLiteral("data"),
           s.isEmpty() ? QJsonArray()
                       : QJsonDocument::fromJson(s.first().value("data").toString().toUtf8()).array());
  QJsonArray liste;
  for (const Row& a : annees) liste.append(a.value("annee").toString());
  o.insert(QStringLiteral("annees"), liste);
  if (!annee.isEmpty()) o.insert(QStringLiteral("annee"), annee);
  return ReponseHttp::json(o);
}

// Whether an announcement reaches a parent with these children at its school.
bool communiqueAtteint(const Row& c, const Rows& enfants) {
  const QString s = c.value("cible_section").toString(), o = c.value("cible_optiona").toString(),
                k = c.value("cible_classe").toString(), m = c.value("cible_matricule").toString();
  for (const Row& e : enfants) {
    if (!m.isEmpty()) {
      if (e.value("matricule").toString() == m) return true;
      continue;
    }
    if ((s.isEmpty() || e.value("section").toString() == s) &&
        (o.isEmpty() || e.value("optiona").toString() == o) &&
        (k.isEmpty() || e.value("classe").toString() == k))
      return true;
  }
  return false;
}

ReponseHttp communiquesParentPortail(ConnexionSqlite& b, const RequeteHttp& r, const QString& cleParent) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const Rows enfants = b.rawQuery(
      QStringLiteral("SELECT * FROM portail_enfants WHERE cle_tel = ? AND idm = ?"), {cleParent, idm});
  QJsonArray data;
  for (const Row& c : b.rawQuery(
           QStringLiteral("SELECT * FROM portail_communiques WHERE idm = ? ORDER BY id DESC"), {idm})) {
    if (!communiqueAtteint(c, enfants)) continue;
    data.append(QJsonObject{{QStringLiteral("titre"), c.value("titre").toString()},
                            {QStringLiteral("message"), c.value("message").toString()},
                            {QStringLiteral("date_creation"), c.value("date_creation").toString()}});
  }
  QJsonObject o = statutPortail(QStringLiteral("success"));
  o.insert(QStringLiteral("data"), data);
  return ReponseHttp::json(o);
}

ReponseHttp parentPortail(ServeurEssai& s, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  return s.avecBase([&](ConnexionSqlite& b) {
    if (action == QLatin1String("check_phone")) return checkPortail(b, r, false);
    if (action == QLatin1String("check_email")) return checkPortail(b, r, true);
    // A request and its counts, a code and its credit: all or nothing.
    const auto enUnBloc = [&](const std::function<ReponseHttp()>& f) {
      ReponseHttp reponse;
      dansTransaction(b, [&] { reponse = f(); });
      return reponse;
    };
    if (action == QLatin1String("request_otp")) return enUnBloc([&] { return codePortail(b, r, false); });
    if (action == QLatin1String("request_otp_email"))
      return enUnBloc([&] { return codePortail(b, r, true); });
    if (action == QLatin1String("verify_otp")) return enUnBloc([&] { return verifierPortail(b, r); });
    const QString cle = parentDuJetonPortail(b, r);
    if (cle.isEmpty())
      return ReponseHttp::json(statutPortail(QStringLiteral("error"), QStringLiteral("Session expirée.")));
    if (action == QLatin1String("get_situation_globale")) return situationGlobalePortail(b, r, cle);
    if (action == QLatin1String("get_communiques")) return communiquesParentPortail(b, r, cle);
    if (auto reponse = actionEnfantPortail(b, r, cle)) return *reponse;
    if (action == QLatin1String("get_profil")) {
      const Rows p =
          b.rawQuery(QStringLiteral("SELECT nom, email FROM portail_parents WHERE cle_tel = ?"), {cle});
      QJsonObject o = statutPortail(QStringLiteral("success"));
      if (!p.isEmpty()) {
        o.insert(QStringLiteral("nom"), p.first().value("nom").toString());
        o.insert(QStringLiteral("email"), p.first().value("email").toString());
      }
      return ReponseHttp::json(o);
    }
    if (action == QLatin1String("save_profil")) {
      b.rawUpdate(
          QStringLiteral("INSERT OR REPLACE INTO portail_parents (cle_tel, nom, email) VALUES (?, ?, ?)"),
          {cle, r.valeur(QStringLiteral("nom")), r.valeur(QStringLiteral("email"))});
      return ReponseHttp::json(statutPortail(QStringLiteral("success")));
    }
    return ReponseHttp::json(statutPortail(QStringLiteral("error"), QStringLiteral("Action inconnue.")));
  });
}

// The distinct guardians a target reaches at the sender's school.
int destinatairesPortail(ConnexionSqlite& b, const QString& idm, const RequeteHttp& r) {
  const QString m = r.valeur(QStringLiteral("cible_matricule"));
  if (!m.isEmpty())
    return b
        .rawQuery(QStringLiteral("SELECT COUNT(DISTINCT cle_tel) AS n FROM portail_enfants WHERE idm = ? AND "
                                 "matricule = ?"),
                  {idm, m})
        .first()
        .value("n")
        .toInt();
  return b
      .rawQuery(QStringLiteral(
                    "SELECT COUNT(DISTINCT cle_tel) AS n FROM portail_enfants WHERE idm = ? "
                    "AND (? = '' OR section = ?) AND (? = '' OR optiona = ?) AND (? = '' OR classe = ?)"),
                {idm, r.valeur("cible_section"), r.valeur("cible_section"), r.valeur("cible_optiona"),
                 r.valeur("cible_optiona"), r.valeur("cible_classe"), r.valeur("cible_classe")})
      .first()
      .value("n")
      .toInt();
}

ReponseHttp communiquesEcole(ServeurEssai& s, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  // The school is the sender's: a request that names none of its own names nobody's announcements, and
  // spends nobody's credit.
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty())
    return ReponseHttp::json(statutPortail(QStringLiteral("error"), QStringLiteral("Compte introuvable.")));
  return s.avecBase([&](ConnexionSqlite& b) {
    if (action == QLatin1String("list_communiques")) {
      QJsonArray data;
      for (const Row& c : b.rawQuery(
               QStringLiteral("SELECT * FROM portail_communiques WHERE idm = ? ORDER BY id DESC"), {idm}))
        data.append(QJsonObject{{QStringLiteral("id"), c.value("id").toLongLong()},
                                {QStringLiteral("titre"), c.value("titre").toString()},
                                {QStringLiteral("message"), c.value("message").toString()},
                                {QStringLiteral("sms_envoye"), c.value("sms_envoye").toString()},
                                {QStringLiteral("nb_destinataires"), c.value("nb_destinataires").toInt()},
                                {QStringLiteral("date_creation"), c.value("date_creation").toString()}});
      QJsonObject o = statutPortail(QStringLiteral("success"));
      o.insert(QStringLiteral("data"), data);
      return ReponseHttp::json(o);
    }
    if (action == QLatin1String("count_destinataires")) {
      const int n = destinatairesPortail(b, idm, r);
      const int solde = soldePortail(b, idm);
      QJsonObject o = statutPortail(QStringLiteral("success"));
      o.insert(QStringLiteral("nb_destinataires"), n);
      o.insert(QStringLiteral("solde"), solde);
      o.insert(QStringLiteral("prix_sms"), kPrixSmsPortail);
      o.insert(QStringLiteral("suffisant"), solde >= n);
      return ReponseHttp::json(o);
    }
    if (action == QLatin1String("create_communique")) {
      if (r.valeur(QStringLiteral("message")).trimmed().isEmpty())
        return ReponseHttp::json(statutPortail(QStringLiteral("error"), QStringLiteral("Message vide.")));
      const int n = destinatairesPortail(b, idm, r);
      const bool sms = r.valeur(QStringLiteral("send_sms")) == QLatin1String("1");
      if (sms && soldePortail(b, idm) < n)
        return ReponseHttp::json(
            statutPortail(QStringLiteral("error"), QStringLiteral("Crédit SMS insuffisant.")));
      if (sms)
        b.rawUpdate(QStringLiteral("UPDATE session_credit_sms SET solde = solde - ? WHERE idm = ?"),
                    {n, idm});
      b.rawUpdate(
          QStringLiteral("INSERT INTO portail_communiques (idm, id_suc, type, titre, message, sms_envoye, "
                         "nb_destinataires, cible_section, cible_optiona, cible_classe, cible_matricule, "
                         "date_creation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {idm, r.valeur("id_suc"), r.valeur("type"), r.valeur("titre"), r.valeur("message"),
           sms ? QStringLiteral("oui") : QStringLiteral("non"), sms ? n : 0, r.valeur("cible_section"),
           r.valeur("cible_optiona"), r.valeur("cible_classe"), r.valeur("cible_matricule"),
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
      QJsonObject o = statutPortail(QStringLiteral("success"));
      o.insert(QStringLiteral("sms"),
               QJsonObject{{QStringLiteral("message"),
                            sms ? QStringLiteral("%1 SMS envoyé(s)").arg(n) : QStringLiteral("aucun SMS")}});
      o.insert(QStringLiteral("push"),
               QJsonObject{{QStringLiteral("message"), QStringLiteral("%1 notification(s)").arg(n)}});
      return ReponseHttp::json(o);
    }
    if (action == QLatin1String("delete_communique")) {
      const int n = b.rawUpdate(QStringLiteral("DELETE FROM portail_communiques WHERE idm = ? AND id = ?"),
                                {idm, r.valeur(QStringLiteral("id"))});
      return ReponseHttp::json(n > 0
                                   ? statutPortail(QStringLiteral("success"))
                                   : statutPortail(QStringLiteral("error"), QStringLiteral("Introuvable.")));
    }
    return ReponseHttp::json(statutPortail(QStringLiteral("error"), QStringLiteral("Action inconnue.")));
  });
}
}  // namespace

void enregistrerPortailParents(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS portail_enfants (telephone TEXT, cle_tel TEXT, email TEXT, idm TEXT, "
        "ecole TEXT, "
        "id_suc TEXT, matricule TEXT, nom_complet TEXT, classe_nom TEXT, section_nom TEXT, option_nom TEXT, "
        "genre TEXT, photo_url TEXT, section TEXT, optiona TEXT, classe TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS portail_parents (cle_tel TEXT PRIMARY KEY, nom TEXT, email TEXT)"));
    // One code a line and misses counted by line were an older file's.
    b.execute(QStringLiteral("DROP TABLE IF EXISTS portail_otp"));
    b.execute(QStringLiteral("DROP TABLE IF EXISTS portail_otp_essais"));
    // So were the portal's own fee payments, which no desk ever saw: they are the school's payment rows.
    b.execute(QStringLiteral("DROP TABLE IF EXISTS portail_paiements_frais"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS portail_codes (cle_tel TEXT, code TEXT, canal TEXT, "
                       "envoye INTEGER, expire INTEGER, reference TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS portail_echecs (cle TEXT PRIMARY KEY, "
                       "echecs INTEGER, attente_jusqua INTEGER, dernier INTEGER)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS portail_jetons (token TEXT PRIMARY KEY, cle_tel TEXT, expire INTEGER)"));
    // Tokens of an older file have no date: they are expired.
    if (b.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('portail_jetons') WHERE name = 'expire'"))
            .isEmpty())
      b.execute(QStringLiteral("ALTER TABLE portail_jetons ADD COLUMN expire INTEGER"));
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS portail_otp_demandes (cle TEXT, moment INTEGER)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS portail_adresses_sures (cle_tel TEXT, adresse TEXT, moment "
        "INTEGER, PRIMARY KEY (cle_tel, adresse))"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS portail_situations_parent (cle_tel TEXT, idm TEXT, annee "
                       "TEXT, data TEXT, "
                       "PRIMARY KEY (cle_tel, idm, annee))"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS portail_communiques (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, "
        "type TEXT, titre TEXT, message TEXT, sms_envoye TEXT, nb_destinataires INTEGER, cible_section TEXT, "
        "cible_optiona TEXT, cible_classe TEXT, cible_matricule TEXT, date_creation TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS session_credit_sms (idm TEXT PRIMARY KEY, solde INTEGER)"));
  });
  ServeurEssai* s = &serveur;
  serveur.endpoint(QStringLiteral("/meruva/mob/api_parent_mobile.php"),
                   [s](const RequeteHttp& r) { return parentPortail(*s, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_communiques_ecole.php"),
                   [s](const RequeteHttp& r) { return communiquesEcole(*s, r); });
}

void ajouterEnfantPortail(ServeurEssai& serveur, const EnfantPortailEssai& e) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(
        QStringLiteral("INSERT INTO portail_enfants (telephone, cle_tel, email, idm, ecole, id_suc, "
                       "matricule, nom_complet, classe_nom, section_nom, option_nom, genre, photo_url, "
                       "section, optiona, classe) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?)"),
        {e.telephone, cleTelPortail(e.telephone), e.email, e.idm, e.ecole, e.idSuc, e.matricule, e.nomComplet,
         e.classe.isEmpty() ? QString() : QStringLiteral("Classe ") + e.classe,
         e.section.isEmpty() ? QString() : QStringLiteral("Section ") + e.section,
         e.option.isEmpty() ? QString() : QStringLiteral("Option ") + e.option, e.genre, e.section, e.option,
         e.classe});
  });
}

QString compteSmsParent(const QString& telephone) {
  return QStringLiteral("tel:") + cleTelPortail(telephone);
}

void creditParentPortail(ServeurEssai& serveur, const QString& telephone, int solde) {
  creditEcolePortail(serveur, compteSmsParent(telephone), solde);
}

int soldeParentPortail(ServeurEssai& serveur, const QString& telephone) {
  return serveur.avecBase([&](ConnexionSqlite& b) { return soldePortail(b, compteSmsParent(telephone)); });
}

QString dernierCodePortail(ServeurEssai& serveur, const QString& telephone) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const Rows r = b.rawQuery(
        QStringLiteral("SELECT code FROM portail_codes WHERE cle_tel = ? ORDER BY envoye DESC, rowid DESC "
                       "LIMIT 1"),
        {cleTelPortail(telephone)});
    return r.isEmpty() ? QString() : r.first().value("code").toString();
  });
}

void situationPortail(ServeurEssai& serveur, const QString& telephone, const QString& idm,
                      const QString& annee, const QString& data) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO portail_situations_parent (cle_tel, idm, annee, data) "
                               "VALUES (?, ?, ?, ?)"),
                {cleTelPortail(telephone), idm, annee, data});
  });
}

void profilPortail(ServeurEssai& serveur, const QString& telephone, const QString& nom,
                   const QString& email) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO portail_parents (cle_tel, nom, email) VALUES (?, ?, ?)"),
        {cleTelPortail(telephone), nom, email});
  });
}

QString emailProfilPortail(ServeurEssai& serveur, const QString& telephone) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const Rows r = b.rawQuery(QStringLiteral("SELECT email FROM portail_parents WHERE cle_tel = ?"),
                              {cleTelPortail(telephone)});
    return r.isEmpty() ? QString() : r.first().value("email").toString();
  });
}

void creditEcolePortail(ServeurEssai& serveur, const QString& idm, int solde) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO session_credit_sms (idm, solde) VALUES (?, ?)"),
                {idm, solde});
  });
}
