#include "core/taches.h"

#include <QDebug>

#include "core/erreur.h"

namespace {
QCoro::Task<> surveillerTache(QCoro::Task<> tache, QString contexte) {
  try {
    co_await std::move(tache);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("❌ ") + contexte + QStringLiteral(" : ") +
                                texteErreurCourante(std::current_exception());
  }
}
}  // namespace

void lancerTache(QCoro::Task<> tache, const QString& contexte) {
  auto t = surveillerTache(std::move(tache), contexte);
  Q_UNUSED(t);
}
