#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Services that the entry point starts and leaves to run (update service, printing settings...),
// in the order they were added. Nothing waits for them; a failure stays inside its service.
namespace demarrage {
using Crochet = std::function<void(const QStringList& arguments)>;
void auLancement(const QString& nom, Crochet crochet);
QStringList noms();
// Starts every service with the command-line arguments.
void lancer(const QStringList& arguments);

// One running application per data folder: the lock, held while this one runs, or the refusal
// in French when another process holds it. A lock left by a process that died is taken over.
struct VerrouDonnees {
  std::unique_ptr<QLockFile> verrou;
  QString refus;
};
VerrouDonnees verrouillerDonnees();
}  // namespace demarrage

// Where every domain plugs its pages (Pages::enregistrer), its start-up services
// (demarrage::auLancement) and the business-day copy (ServiceLocator::setRecopieJournee).
void raccorderDomaines();
