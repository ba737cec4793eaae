#include "app/demarrage.h"

#include <QDebug>
#include <QList>
#include <utility>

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
}  // namespace demarrage
