/*
 * Opens the application's services in a fixed order and runs the start-up work that depends on
 * them. The preference store comes first, then the database; the optional copy step receives the
 * executor that opening the database returned, and the queued tasks run after it, one at a time. A
 * failed opening is logged and rethrown, while a standard exception from the copy or a queued task
 * costs one log line. Both kinds of hook have to be registered before init() reaches them.
 */
#include "app/service_locator.h"

#include <QDebug>
#include <QElapsedTimer>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_service.h"

ServiceLocator& ServiceLocator::instance() {
  static ServiceLocator s;
  return s;
}

DatabaseService& ServiceLocator::database() { return DatabaseService::instance(); }
PreferencesService& ServiceLocator::preferences() { return PreferencesService::instance(); }

void ServiceLocator::setRecopieJournee(RecopieJournee f) { _recopieJournee = std::move(f); }

void ServiceLocator::ajouterReprise(Reprise f) { _reprises.append(std::move(f)); }

QCoro::Task<> ServiceLocator::init() {
  qInfo().noquote() << QStringLiteral("🔄 Initialisation des services...");
  QElapsedTimer chrono;
  chrono.start();
  // Names the step in progress for the error log, so it must change before each opening call, not
  // after it.
  QString trace = QStringLiteral("ServiceLocator.init > PreferencesService.init");
  try {
    preferences().init();
    qInfo().noquote() << QStringLiteral("✅ Préférences initialisées (%1 ms)").arg(chrono.elapsed());
    chrono.restart();
    trace = QStringLiteral("ServiceLocator.init > DatabaseService.init");
    Executor* db = co_await database().init();
    qInfo().noquote() << QStringLiteral("✅ Base de données initialisée (%1 ms)").arg(chrono.elapsed());
    if (_recopieJournee) {
      // Stays null unless the hook throws, which is how the code after the catch tells failure
      // from success.
      QString echec;
      try {
        co_await _recopieJournee(*db);
      } catch (const std::exception& e) {
        echec = texteErreur(e);
      }
      if (!echec.isNull())
        qInfo().noquote() << QStringLiteral("ℹ️ Journée d'exploitation : réglages non recopiés (") +
                                 echec + QStringLiteral(")");
    }
    // The try block sits inside the loop, so one failing task does not stop the next ones.
    for (const Reprise& reprise : std::as_const(_reprises)) {
      QString echec;
      try {
        co_await reprise();
      } catch (const std::exception& e) {
        echec = texteErreur(e);
      }
      if (!echec.isNull())
        qInfo().noquote() << QStringLiteral("ℹ️ Reprise au démarrage différée (") + echec +
                                 QStringLiteral(")");
    }
    qInfo().noquote() << QStringLiteral("🎉 Tous les services sont prêts !");
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur initialisation services: ") + texteErreur(e);
    qWarning().noquote() << QStringLiteral("Stack trace: ") + trace;
    throw;
  }
}
