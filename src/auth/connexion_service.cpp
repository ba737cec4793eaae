#include "auth/connexion_service.h"

#include <QDebug>

#include "auth/contexte_connexion.h"
#include "auth/mot_de_passe_local.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/fidelite_cles.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/recopies_reglages.h"
#include "core/taches.h"

const QString ConnexionService::kChemin = QStringLiteral("/meruva/mob/signin.php");

namespace {
const QString kTexteSocketConnexion = QStringLiteral(
    "Pas d'accès internet : vérifiez les données mobiles ou le Wi-Fi du téléphone, puis réessayez.");
const QString kTexteTlsConnexion = QStringLiteral(
    "Connexion sécurisée impossible : vérifiez que la DATE et l'HEURE du téléphone sont correctes (réglage "
    "automatique), puis réessayez.");
const QString kTexteDelaiConnexion =
    QStringLiteral("Le serveur met trop de temps à répondre (connexion lente). Réessayez.");
const QString kTexteFormatConnexion =
    QStringLiteral("Réponse du serveur invalide. Réessayez dans un instant ou contactez le support.");

ChampsFormulaire champsConnexion(const QString& email, const QString& motDePasse) {
  auto& prefs = PreferencesStore::instance();
  return {{QStringLiteral("email"), email},
          {QStringLiteral("mdp"), motDePasse},
          {QStringLiteral("latitude"), prefs.texte(QStringLiteral("latitude"))},
          {QStringLiteral("longitude"), prefs.texte(QStringLiteral("longitude"))}};
}

std::function<void()>& crochetApresConnexion() {
  static std::function<void()> f;
  return f;
}

// The password the answer carries; missing or null keeps none rather than the text "null".
QString motDePasseDeReponse(const QVariantMap& r) {
  const QVariant v = r.value(QStringLiteral("mdp"));
  return v.isValid() && !v.isNull() ? contexte::texteValeur(v) : QString();
}
}  // namespace

void ConnexionService::setApresConnexion(std::function<void()> f) { crochetApresConnexion() = std::move(f); }

bool ConnexionService::apresConnexionBranchee() { return bool(crochetApresConnexion()); }

void ConnexionService::apresConnexion() {
  if (crochetApresConnexion()) crochetApresConnexion()();
}

QString messageErreurConnexion(EchecServeur echec, const QString& texte) {
  if (echec == EchecServeur::PasDeConnexion || texte.contains(QLatin1String("SocketException")))
    return kTexteSocketConnexion;
  if (echec == EchecServeur::Tls || texte.contains(QLatin1String("HandshakeException")) ||
      texte.contains(QLatin1String("CERTIFICATE")))
    return kTexteTlsConnexion;
  if (echec == EchecServeur::DelaiDepasse || texte.contains(QStringLiteral("Délai")))
    return kTexteDelaiConnexion;
  if (echec == EchecServeur::ReponseIllisible) return kTexteFormatConnexion;
  return QStringLiteral("Erreur lors de la connexion : ") + texte;
}

QString messageErreurConnexion(const std::exception& erreur) {
  if (const auto* s = dynamic_cast<const ErreurServeur*>(&erreur))
    return messageErreurConnexion(s->echec(), texteErreur(erreur));
  return messageErreurConnexion(EchecServeur::Aucun, texteErreur(erreur));
}

// True when the offline sign-in should follow.
QCoro::Task<bool> ConnexionService::enLigne(QString email, QString motDePasse, VarianteLogin variante,
                                            RetoursConnexion retours) {
  QString erreur;
  try {
    ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        kChemin, champsConnexion(email, motDePasse), horloge::delaiMs(kDelaiRequeteMs));
    if (r.echec == EchecServeur::ErreurHttp || (r.ok() && r.statutHttp != 200)) {
      retours.barre(QStringLiteral("Erreur de connexion au serveur"), 4000);
      co_return false;
    }
    if (!r.ok()) {
      erreur = messageErreurConnexion(r.echec, r.echec == EchecServeur::DelaiDepasse
                                                   ? QStringLiteral("Délai d’attente de la requête dépassé")
                                                   : r.detail);
    } else if (!r.lireJson()) {
      erreur = messageErreurConnexion(EchecServeur::ReponseIllisible, r.detail);
    } else if (!serveur::status(r.json)) {
      const QJsonValue m = r.json.value(QStringLiteral("message"));
      retours.barre(m.isString() && !m.toString().isEmpty()
                        ? m.toString()
                        : QStringLiteral("Email ou mot de passe incorrect."),
                    4000);
      co_return false;
    } else {
      QVariantMap reponse = contexte::depuisJson(r.json);
      if (variante == VarianteLogin::Portrait) {
        contexte::OptionsContexte options;
        options.motDePasse = motDePasseDeReponse(reponse);
        contexte::ecrireContexte(reponse, options);
      } else {
        contexte::ecrireContexteComplet(reponse, motDePasse);
      }
      fideliteCles::appliquerDepuisConnexion(PreferencesStore::instance(),
                                             r.json.value(QStringLiteral("fidelite_reglages")));
      co_await contexte::recopierJourneeReglages(r.json.value(QStringLiteral("journee_reglages")));
      recopiesReglages::appliquer(r.json);
      reponse.insert(QStringLiteral("meruva"), QStringLiteral("oui"));
      co_await contexte::enregistrerUtilisateurLocal(reponse);
      apresConnexion();
      if (retours.son) retours.son();
      if (variante == VarianteLogin::Portrait && retours.listesReference) retours.listesReference();
      retours.reussite();
      co_return false;
    }
  } catch (const std::exception& e) {
    erreur = messageErreurConnexion(e);
  }
  retours.barre(erreur, 6000);
  qInfo().noquote() << QStringLiteral("Erreur de connexion : ") + erreur;
  co_return true;
}

QCoro::Task<std::optional<bool>> ConnexionService::_tenter(QString email, QString motDePasse,
                                                           VarianteLogin variante, RetoursConnexion retours) {
  if (email.isEmpty() || motDePasse.isEmpty()) {
    retours.toast(QStringLiteral("Tous les champs sont requis"));
    co_return std::nullopt;
  }
  retours.chargement(true);
  const bool horsLigne = co_await enLigne(email, motDePasse, variante, retours);
  co_return horsLigne;
}

QCoro::Task<> ConnexionService::_login(QString email, QString motDePasse, VarianteLogin variante,
                                       RetoursConnexion retours) {
  const std::optional<bool> horsLigne = co_await _tenter(email, motDePasse, variante, retours);
  if (!horsLigne) co_return;
  if (*horsLigne)
    lancerTache(
        [](QString e, QString m, VarianteLogin v, RetoursConnexion r) -> QCoro::Task<> {
          co_await loginAndSaveUser(e, m, v, r);
        }(email, motDePasse, variante, retours),
        QStringLiteral("Connexion hors ligne"));
  retours.chargement(false);
}

QCoro::Task<> ConnexionService::connecterEtAttendre(QString email, QString motDePasse, VarianteLogin variante,
                                                    RetoursConnexion retours) {
  const std::optional<bool> horsLigne = co_await _tenter(email, motDePasse, variante, retours);
  if (!horsLigne) co_return;
  retours.chargement(false);
  if (*horsLigne) co_await loginAndSaveUser(email, motDePasse, variante, retours);
}

QCoro::Task<bool> ConnexionService::loginAndSaveUser(QString email, QString motDePasse,
                                                     VarianteLogin variante, RetoursConnexion retours) {
  try {
    auto& db = DatabaseService::instance();
    co_await db.database();
    const Rows lignes =
        db.rawQuery(QStringLiteral("SELECT * FROM login WHERE email = ? ORDER BY rowid"), {email});
    std::optional<Row> ligne;
    for (const Row& l : lignes) {
      const QString stocke = l.value(QStringLiteral("mdp")).toString();
      if (!MotDePasseLocal::verifier(motDePasse, stocke)) continue;
      ligne = l;
      if (!MotDePasseLocal::estHache(stocke))
        db.rawUpdate(QStringLiteral("UPDATE login SET mdp = ? WHERE id = ?"),
                     {MotDePasseLocal::hacher(motDePasse), l.value(QStringLiteral("id"))});
      break;
    }
    if (!ligne) {
      qInfo().noquote() << QStringLiteral("Aucun utilisateur trouvé avec ces identifiants.");
      co_return false;
    }
    contexte::OptionsContexte options;
    options.depuisLigneLocale = true;
    options.motDePasse = motDePasse;
    options.meruvaDuRecord = variante == VarianteLogin::Portrait;
    contexte::ecrireContexte(*ligne, options);
    qInfo().noquote() << QStringLiteral("Connexion réussie et données enregistrées !");
    apresConnexion();
    if (retours.son) retours.son();
    if (variante == VarianteLogin::Paysage && retours.listesReference) retours.listesReference();
    retours.reussite();
    co_return true;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral(
                                "Erreur lors de la connexion et de l'enregistrement des données : ") +
                                texteErreur(e);
    co_return false;
  }
}
