#include "auth/recopies_connexion.h"

#include <QDebug>
#include <QMap>

#include "core/erreur.h"

namespace {
QMap<QString, recopiesConnexion::Recopie>& recopiesRC() {
  static QMap<QString, recopiesConnexion::Recopie> r;
  return r;
}
}  // namespace

namespace recopiesConnexion {
void enregistrer(const QString& nom, Recopie recopie) { recopiesRC().insert(nom, std::move(recopie)); }

void retirer(const QString& nom) { recopiesRC().remove(nom); }

void appliquer(const QJsonObject& reponse) {
  for (auto it = recopiesRC().cbegin(); it != recopiesRC().cend(); ++it) {
    try {
      it.value()(reponse);
    } catch (const std::exception& e) {
      qInfo().noquote() << it.key() + QStringLiteral(" : réglages de connexion non gardés (") +
                               texteErreur(e) + QStringLiteral(")");
    }
  }
}
}  // namespace recopiesConnexion
