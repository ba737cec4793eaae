#include "core/options_tenant.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

const QString OptionsTenant::kChemin = QStringLiteral("/meruva/mob/api_options_tenant.php");
const QString OptionsTenant::kCleReluLe = QStringLiteral("options_tenant_relu_le");
const QString OptionsTenant::kMessageRefusDefaut = QStringLiteral("Le serveur a refusé le changement.");

// Held in coroutine frames: a named namespace, since GCC warns about frames holding types of an
// anonymous one.
namespace options_tenant_detail {
// What came back from the server, read as JSON whatever the HTTP status.
struct ReponseOptions {
  enum Nature { AucuneReponse, PasJson, Objet, AutreJson } nature = AucuneReponse;
  QJsonObject objet;
};
}  // namespace options_tenant_detail

namespace {
using options_tenant_detail::ReponseOptions;

OptionsTenant::LecteurMotDePasse& lecteurMotDePasseOptions() {
  static OptionsTenant::LecteurMotDePasse lecteur;
  return lecteur;
}

ReponseOptions lireReponseOptions(const ReponseServeur& r) {
  ReponseOptions lue;
  const bool repondu =
      r.statutHttp > 0 && (r.echec == EchecServeur::Aucun || r.echec == EchecServeur::ErreurHttp);
  if (!repondu) return lue;
  // Wrapped in a list, so that a bare value ("non", 0, null) counts as JSON too.
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson("[" + r.corps + "]", &erreur);
  if (erreur.error != QJsonParseError::NoError || doc.array().size() != 1) {
    lue.nature = ReponseOptions::PasJson;
    return lue;
  }
  const QJsonValue v = doc.array().first();
  lue.nature = v.isObject() ? ReponseOptions::Objet : ReponseOptions::AutreJson;
  lue.objet = v.toObject();
  return lue;
}

// A server value of an option: absent, null, "" and "null" change nothing; only "oui" is on.
void appliquerValeurOption(PreferencesStore& prefs, const QString& option, const QJsonValue& valeur) {
  if (valeur.isUndefined() || valeur.isNull()) return;
  const QString texte = serveur::texte(valeur);
  if (texte.isEmpty() || texte == QLatin1String("null")) return;
  prefs.setString(OptionsTenant::prefActive(option),
                  texte == QLatin1String("oui") ? QStringLiteral("oui") : QStringLiteral("non"));
}

QString ouiNonOptions(bool on) { return on ? QStringLiteral("oui") : QStringLiteral("non"); }

// Built outside the coroutines: GCC 12 cannot keep a braced list in a coroutine frame.
ChampsFormulaire champsLectureOptions(const QString& idm) {
  return {{QStringLiteral("action"), QStringLiteral("get")}, {QStringLiteral("idm"), idm}};
}

ChampsFormulaire champsChangementOption(const QString& idm, const QString& email, const QString& motDePasse,
                                        const QString& option, bool on, bool formeDime) {
  ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("activer")},
                          {QStringLiteral("idm"), idm},
                          {QStringLiteral("email"), email},
                          {QStringLiteral("password"), motDePasse}};
  if (formeDime) {
    champs.append({QStringLiteral("dime"), ouiNonOptions(on)});
  } else {
    champs.append({QStringLiteral("cle"), option});
    champs.append({QStringLiteral("valeur"), ouiNonOptions(on)});
  }
  return champs;
}
}  // namespace

const QStringList& OptionsTenant::options() {
  static const QStringList liste{QStringLiteral("dime"), QStringLiteral("fidelite_reseau"),
                                 QStringLiteral("messagerie_financiere"),
                                 QStringLiteral("fidelite_recompense")};
  return liste;
}

QString OptionsTenant::prefActive(const QString& option) { return option + QLatin1String("_active"); }
QString OptionsTenant::cleEnAttente(const QString& option) { return option + QLatin1String("_active_envoi"); }

bool OptionsTenant::active(const QString& option) {
  return PreferencesStore::instance().getString(prefActive(option)) == QLatin1String("oui");
}

bool OptionsTenant::dimeActive() { return active(QStringLiteral("dime")); }

void OptionsTenant::appliquerDepuisConnexion(PreferencesStore& prefs, const QJsonObject& record) {
  for (const QString& option : options())
    appliquerValeurOption(prefs, option, record.value(prefActive(option)));
}

void OptionsTenant::appliquerDepuisConnexion(PreferencesStore& prefs, const QVariantMap& record) {
  appliquerDepuisConnexion(prefs, QJsonObject::fromVariantMap(record));
}

void OptionsTenant::setLecteurMotDePasse(LecteurMotDePasse lecteur) {
  lecteurMotDePasseOptions() = std::move(lecteur);
}

QCoro::Task<bool> OptionsTenant::rafraichir(bool force) {
  try {
    PreferencesStore& prefs = PreferencesStore::instance();
    const QString idm = prefs.texte(QStringLiteral("idm")).trimmed();
    if (idm.isEmpty()) co_return false;
    const qint64 maintenant = horloge::epochMs();
    if (!force) {
      bool nombre = false;
      qint64 reluLe = prefs.texte(kCleReluLe).trimmed().toLongLong(&nombre);
      if (!nombre) reluLe = 0;
      // A moment in the future (clock set back) does not block the refresh.
      if (maintenant >= reluLe && maintenant - reluLe < kIntervalleRelectureMs) co_return false;
    }
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        kChemin, champsLectureOptions(idm), horloge::delaiMs(kDelaiRequeteMs));
    const ReponseOptions lue = lireReponseOptions(r);
    if (lue.nature != ReponseOptions::Objet || !serveur::status(lue.objet)) co_return false;

    prefs.setString(kCleReluLe, QString::number(maintenant));
    for (const QString& option : options()) {
      const std::optional<QString> enAttente = prefs.getString(cleEnAttente(option));
      if (!enAttente) {
        appliquerValeurOption(prefs, option, lue.objet.value(prefActive(option)));
        continue;
      }
      // The device's own change wins until the server has settled it.
      const bool on = *enAttente == QLatin1String("oui");
      if (option == QLatin1String("dime"))
        co_await activerDime(on);
      else
        co_await activer(option, on);
    }
    co_return true;
  } catch (const std::exception& e) {
    qWarning().noquote() << QString::fromUtf8("⚠️ Options de l'entreprise non relues : ") +
                                texteErreur(e);
    co_return false;
  }
}

QCoro::Task<ResultatOption> OptionsTenant::activer(QString option, bool on) {
  return changer(std::move(option), on, false);
}

QCoro::Task<ResultatOption> OptionsTenant::activerDime(bool on) {
  return changer(QStringLiteral("dime"), on, true);
}

QCoro::Task<ResultatOption> OptionsTenant::changer(QString option, bool on, bool formeDime) {
  try {
    PreferencesStore& prefs = PreferencesStore::instance();
    const QVariant precedente = prefs.valeur(prefActive(option));
    prefs.setString(prefActive(option), ouiNonOptions(on));
    prefs.setString(cleEnAttente(option), ouiNonOptions(on));

    QString email =
        prefs.getString(QStringLiteral("username")).value_or(prefs.texte(QStringLiteral("email")));
    QString motDePasse;
    if (lecteurMotDePasseOptions()) motDePasse = lecteurMotDePasseOptions()().value_or(QString());
    const ChampsFormulaire champs =
        champsChangementOption(prefs.texte(QStringLiteral("idm")), email, motDePasse, option, on, formeDime);
    const ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiRequeteMs));
    const ReponseOptions lue = lireReponseOptions(r);
    if (lue.nature == ReponseOptions::AucuneReponse || lue.nature == ReponseOptions::PasJson)
      co_return ResultatOption{};  // stays pending; the next successful refresh resends it
    if (lue.nature == ReponseOptions::Objet && serveur::status(lue.objet)) {
      prefs.remove(cleEnAttente(option));
      co_return ResultatOption{true, false, {}};
    }
    QString message;
    if (lue.nature == ReponseOptions::Objet && lue.objet.contains(QStringLiteral("message")))
      message = serveur::texte(lue.objet.value(QStringLiteral("message")));
    co_return revenirEnArriere(prefs, option, precedente, message);
  } catch (const std::exception& e) {
    qWarning().noquote() << QString::fromUtf8("⚠️ Option %1 non envoyée : ").arg(option) +
                                texteErreur(e);
    co_return ResultatOption{};
  }
}

ResultatOption OptionsTenant::revenirEnArriere(PreferencesStore& prefs, const QString& option,
                                               const QVariant& precedente, const QString& message) {
  prefs.remove(cleEnAttente(option));
  if (precedente.isValid())
    prefs.setValeur(prefActive(option), precedente);
  else
    prefs.remove(prefActive(option));
  const QString texte = message.trimmed();
  return ResultatOption{false, true, texte.isEmpty() ? kMessageRefusDefaut : texte};
}
