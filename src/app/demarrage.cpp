#include "app/demarrage.h"

#include <QDebug>
#include <QList>
#include <utility>

#include "core/chemins.h"
#include "core/erreur.h"

namespace {
QList<std::pair<QString, demarrage::Crochet>>& crochetsLancement() {
  static QList<std::pair<QString, demarrage::Crochet>> c;
  return c;
}
}  // namespace

namespace demarrage {
void auLancement(const QString& nom, Crochet crochet) {
  crochetsLancement().append({nom, std::move(crochet)});
}

QStringList noms() {
  QStringList n;
  for (const auto& [nom, crochet] : crochetsLancement()) n << nom;
  return n;
}

void lancer(const QStringList& arguments) {
  for (const auto& [nom, crochet] : crochetsLancement()) {
    try {
      crochet(arguments);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("⚠️ ") + nom + QStringLiteral(" : ") + texteErreur(e);
    }
  }
}

VerrouDonnees verrouillerDonnees() {
  const QString dossier = chemins::dossierDonnees();
  chemins::creerDossierPrive(dossier);
  auto verrou = std::make_unique<QLockFile>(dossier + QStringLiteral("/meruva.lock"));
  // A running instance's lock never ages into a stale one; only a dead holder frees it.
  verrou->setStaleLockTime(0);
  if (verrou->tryLock(0)) return {std::move(verrou), {}};
  if (verrou->error() == QLockFile::LockFailedError)
    return {nullptr, QStringLiteral("Meruva est déjà ouvert sur ce poste.")};
  // A folder that cannot be written is told by the database's opening, in its own words.
  qWarning().noquote() << QStringLiteral("⚠️ Verrou du dossier des données impossible : ") + dossier;
  return {};
}
}  // namespace demarrage
