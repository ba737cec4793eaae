/*
 * Keeps named callbacks in one process-wide map and hands each of them the sign-in answer, in the
 * order of their names.
 */
#include "auth/recopies_connexion.h"

#include <QDebug>
#include <QMap>

#include "core/erreur.h"

namespace recopiesConnexion {
namespace {
// A function-local static is built on first use, so registering works even during static
// initialisation.
QMap<QString, recopiesConnexion::Recopie>& recopies() {
  static QMap<QString, recopiesConnexion::Recopie> r;
  return r;
}
}  // namespace
}  // namespace recopiesConnexion

namespace recopiesConnexion {
void enregistrer(const QString& nom, Recopie recopie) { recopies().insert(nom, std::move(recopie)); }

void retirer(const QString& nom) { recopies().remove(nom); }

void appliquer(const QJsonObject& reponse) {
  for (auto it = recopies().cbegin(); it != recopies().cend(); ++it) {
    try {
      it.value()(reponse);
    } catch (const std::exception& e) {
      qWarning().noquote() << it.key() + QStringLiteral(" : réglages de connexion non gardés (") +
                                  texteErreur(e) + QStringLiteral(")");
    }
  }
}
}  // namespace recopiesConnexion
