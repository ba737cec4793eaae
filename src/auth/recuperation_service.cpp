/*
 * Posts the recovery form and narrows the reply step by step, from HTTP status to transport result
 * to JSON, throwing at the first failure; the other functions read values out of that answer.
 */
#include "auth/recuperation_service.h"

#include <QJsonDocument>
#include <cmath>

#include "core/horloge.h"
#include "core/lecteur_nombre.h"

namespace recuperation {
QCoro::Task<QJsonObject> poster(ChampsFormulaire champs) {
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(25000));
  // Status 0 is let through so that the next test reports it with its own failure text.
  if (r.statutHttp != 0 && r.statutHttp != 200)
    throw ErreurMeruva(QString::fromUtf8("Exception: Serveur indisponible (HTTP %1).").arg(r.statutHttp));
  if (!r.ok()) throw ErreurServeur(r.echec, r.texteEchec());
  const QByteArray corps = r.corps.trimmed();
  // Turns away a body such as an HTML page before parsing, with a clearer message.
  if (!corps.startsWith('{') && !corps.startsWith('['))
    throw ErreurMeruva(QString::fromUtf8("Exception: Réponse invalide du serveur. Réessayez plus tard."));
  if (!r.lireJson()) throw ErreurServeur(r.echec, r.texteEchec());
  co_return r.json;
}

std::optional<double> lirePrix(const QJsonValue& prix) { return lecteurNombre::valeur(prix); }

int quantiteAnnoncee(double prix) {
  // The negated test also catches NaN, which would fail a plain prix <= 0.
  if (!(prix > 0)) return 30;
  // A hair of tolerance so that 1.5 / 0.05 gives 30, not 29.
  return int(std::floor(kMontantPack / prix + 1e-9));
}

QString champRenseigne(const QJsonObject& reponse, const QString& cle) {
  return serveur::texte(reponse.value(cle)).trimmed();
}

QString messageSolde(const QJsonObject& reponse) {
  const QString solde = champRenseigne(reponse, QStringLiteral("solde"));
  return solde.isEmpty() ? QString() : QStringLiteral(" Il reste ") + solde + QStringLiteral(" SMS.");
}
}  // namespace recuperation
