/*
 * Decides from stored times and one status request whether the e-mail warning goes up and whether
 * the confirmation dialog is due. check() drives this: it asks through demander(), stores the
 * answer with enregistrerVerifie() and hands the warning to the plugged callback through
 * setEmailWarning(). The preferences carry the state from one run to the next: a verified flag,
 * the time of the last request and the time of the last offer. A caller that offers the dialog has
 * to call dialogueOffert() itself, as check() only reads that time.
 */
#include "auth/email_verification_service.h"

#include <QJsonDocument>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

const QString EmailVerificationService::kChemin = QStringLiteral("/meruva/mob/api_email_verification.php");

namespace {
EmailVerificationService::Avertissement& evAvertisseur() {
  static EmailVerificationService::Avertissement a;
  return a;
}
bool evLeve = false;

const QString kEvVerifie = QString::fromUtf8("email_verifie");
const QString kEvStatutMs = QString::fromUtf8("email_status_ms");
const QString kEvModalMs = QString::fromUtf8("email_modal_ms");
}  // namespace

// The current state is not replayed to a callback plugged late.
void EmailVerificationService::setAvertissement(Avertissement a) { evAvertisseur() = std::move(a); }

// The state is written before the call, so a callback that reads avertissementLeve() sees the new
// value; with no callback plugged, only the state changes.
void EmailVerificationService::setEmailWarning(bool leve, const QString& message) {
  evLeve = leve;
  if (evAvertisseur()) evAvertisseur()(leve, message);
}

bool EmailVerificationService::avertissementLeve() { return evLeve; }

QString EmailVerificationService::telephoneSupport() { return QString::fromUtf8("+243 990 000 000"); }
QString EmailVerificationService::emailSupport() { return QString::fromUtf8("support@meruva.app"); }

QString EmailVerificationService::texteAvertissement() {
  return QString::fromUtf8(
             "Confirmez votre adresse email pour sécuriser votre compte et pouvoir récupérer votre mot de "
             "passe en "
             "cas d'oubli. Besoin d'aide ? ") +
         telephoneSupport() + QString::fromUtf8(" · ") + emailSupport();
}

bool EmailVerificationService::estVerifie(const QJsonValue& verifie) {
  if (verifie.isBool()) return verifie.toBool();
  const QString t = serveur::texte(verifie).trimmed().toLower();
  return t == QLatin1String("1") || t == QLatin1String("oui") || t == QLatin1String("true");
}

// An answer without an address leaves the stored one alone, since demander() sends it as
// `username`.
void EmailVerificationService::enregistrerVerifie(bool verifie, const QJsonObject& reponse) {
  auto& prefs = PreferencesStore::instance();
  prefs.setBool(kEvVerifie, verifie);
  const QString email = serveur::texte(reponse.value(QString::fromUtf8("email")));
  if (!email.isEmpty()) prefs.setString(QString::fromUtf8("email"), email);
}

QCoro::Task<QJsonObject> EmailVerificationService::demander(QString action, QString nomChamp, QString valeur,
                                                            int delaiMs) {
  const auto& prefs = PreferencesStore::instance();
  ChampsFormulaire champs{{QString::fromUtf8("action"), action},
                          {QString::fromUtf8("username"), prefs.texte(QString::fromUtf8("email"))},
                          {QString::fromUtf8("idm"), prefs.texte(QString::fromUtf8("idm"))}};
  if (!nomChamp.isEmpty()) champs.append({nomChamp, valeur});
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(delaiMs));
  if (!r.lireJson()) throw ErreurServeur(r.echec, r.texteEchec());
  co_return r.json;
}

QCoro::Task<bool> EmailVerificationService::check() {
  auto& prefs = PreferencesStore::instance();
  if (prefs.getBool(kEvVerifie).value_or(false)) {
    setEmailWarning(false);
    co_return false;
  }
  if (prefs.texte(QString::fromUtf8("email")).isEmpty() && prefs.texte(QString::fromUtf8("idm")).isEmpty())
    co_return false;

  const qint64 maintenant = horloge::epochMs();
  bool verifie = false;
  // An absent time reads as 0, so the first check asks. Asked 10 hours ago (36,000,000 ms),
  // nothing is sent, `verifie` stays false and the warning goes up without a request.
  if (maintenant - prefs.getInt(kEvStatutMs).value_or(0) > kIntervalleStatutMs) {
    // Written before asking: a failed request waits for the next day too.
    prefs.setInt(kEvStatutMs, maintenant);
    try {
      const QJsonObject r = co_await demander(QString::fromUtf8("status"), {}, {}, 15000);
      if (serveur::status(r)) {
        verifie = estVerifie(r.value(QString::fromUtf8("verifie")));
        enregistrerVerifie(verifie, r);
      }
    } catch (const ErreurMeruva&) {
      // The warning stays raised; asked again tomorrow.
    }
  }
  if (verifie) {
    setEmailWarning(false);
    co_return false;
  }
  setEmailWarning(true, texteAvertissement());
  // Offered two days ago, 172,800,000 ms is under the limit and the answer is false; never
  // offered, it is true.
  co_return maintenant - prefs.getInt(kEvModalMs).value_or(0) > kIntervalleDialogueMs;
}

void EmailVerificationService::dialogueOffert() {
  PreferencesStore::instance().setInt(kEvModalMs, horloge::epochMs());
}
