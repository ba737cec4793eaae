/*
 * Keeps a process-wide map of named callbacks and hands each of them the same server answer.
 */
#include "core/recopies_reglages.h"

#include <QDebug>
#include <QMap>

#include "core/erreur.h"

namespace recopiesReglages {
namespace {
// Created on first use, so a registration made during static initialisation finds it ready.
QMap<QString, recopiesReglages::Recopie>& recopies() {
  static QMap<QString, recopiesReglages::Recopie> r;
  return r;
}
}  // namespace
}  // namespace recopiesReglages

namespace recopiesReglages {
void enregistrer(const QString& nom, Recopie recopie) { recopies().insert(nom, std::move(recopie)); }

void retirer(const QString& nom) { recopies().remove(nom); }

void appliquer(const QJsonObject& reponse) {
  for (auto it = recopies().cbegin(); it != recopies().cend(); ++it) {
    // The try sits inside the loop so that one failure costs only its own copy. Copies run in name
    // order, not in order of registration.
    try {
      it.value()(reponse);
    } catch (const std::exception& e) {
      qWarning().noquote() << it.key() + QStringLiteral(" : réglages de l'entreprise non gardés (") +
                                  texteErreur(e) + QStringLiteral(")");
    }
  }
}
}  // namespace recopiesReglages
