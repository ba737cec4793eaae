/*
 * Turns page titles, HTTP statuses and engine error codes into the texts and icons of the web
 * screens. A network failure takes two steps, panneDuMoteur to sort the code into a Panne and
 * erreurChargement to word it, while an HTTP status goes straight through erreurHttp. No state is
 * kept.
 */
#include "documents/erreurs_web.h"

#include <cstdlib>

namespace pagesWeb {
QString titreAffiche(const QString& titre) {
  const QString t = titre.trimmed();
  const QString m = t.toLower();
  for (const char* debut : {"http://", "https://", "www.", "about:", "data:"})
    if (m.startsWith(QLatin1String(debut))) return QStringLiteral("Navigation web");
  return t.isEmpty() ? QStringLiteral("Navigation web") : t;
}

std::optional<ErreurPage> erreurHttp(int status) {
  // Everything up to 399 counts as no error, including redirects and a status of 0.
  if (status <= 399) return std::nullopt;
  if (status >= 500)
    return ErreurPage{IconeDocument::serveur, QStringLiteral("Erreur serveur (%1)").arg(status),
                      QStringLiteral("Le serveur a rencontré un problème. Réessayez plus tard.")};
  if (status == 404)
    return ErreurPage{IconeDocument::rechercheBarree, QStringLiteral("Page introuvable (404)"),
                      QStringLiteral("La page demandée n'existe pas ou plus.")};
  if (status == 403)
    return ErreurPage{IconeDocument::cadenas, QStringLiteral("Accès refusé (403)"),
                      QStringLiteral("Vous n'avez pas l'autorisation d'accéder à cette page.")};
  // The remaining 4xx codes end here: 410 gives "Erreur (410)".
  return ErreurPage{IconeDocument::erreur, QStringLiteral("Erreur (%1)").arg(status),
                    QStringLiteral("La page n'a pas pu être chargée.")};
}

ErreurPage erreurChargement(Panne panne, const QString& description) {
  switch (panne) {
    case Panne::pasDeConnexion:
      return {IconeDocument::wifiBarre, QStringLiteral("Pas de connexion Internet"),
              QStringLiteral("Vérifiez votre connexion, puis réessayez.")};
    case Panne::delai:
      return {IconeDocument::chronoBarre, QStringLiteral("Délai dépassé"),
              QStringLiteral("Le serveur met trop de temps à répondre.")};
    case Panne::hoteIntrouvable:
      return {IconeDocument::nuageBarre, QStringLiteral("Serveur introuvable"),
              QStringLiteral("Impossible de joindre le serveur. Vérifiez votre connexion.")};
    case Panne::connexionImpossible:
      return {IconeDocument::nuageBarre, QStringLiteral("Connexion impossible"),
              QStringLiteral("Le serveur est injoignable pour le moment.")};
    // Leaves the switch for the general page below, which shows the engine's description, or a
    // stock sentence when that is blank.
    case Panne::autre:
      break;
  }
  const QString d = description.trimmed();
  return {IconeDocument::erreur, kTitreErreurDefaut,
          d.isEmpty() ? QStringLiteral("Une erreur s'est produite.") : d};
}

Panne panneDuMoteur(int code) {
  // The sign is dropped, so -105 and 105 both mean an unresolved name.
  switch (std::abs(code)) {
    case 106:  // internet disconnected
    case 21:   // network changed
      return Panne::pasDeConnexion;
    case 7:    // timed out
    case 118:  // connection timed out
      return Panne::delai;
    case 105:  // name not resolved
    case 137:  // name resolution failed
      return Panne::hoteIntrouvable;
    case 102:  // connection refused
    case 104:  // connection failed
    case 109:  // address unreachable
    case 101:  // connection reset
    case 100:  // connection closed
      return Panne::connexionImpossible;
    default:
      return Panne::autre;
  }
}
}  // namespace pagesWeb
