#include "app/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include "app/demarrage.h"
#include "app/my_app.h"
#include "core/journal.h"
#include "sync/auto_sync_service.h"
#include "ui/clavier.h"
#include "ui/langue_qt.h"

// For measuring the start-up: leave as soon as every service is ready.
static void quitterApresDemarrage() {
  journal::observer([](const QString& ligne) {
    if (ligne == QStringLiteral("🎉 Tous les services sont prêts !"))
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  });
}

int lancerApplication(int argc, char** argv) {
  journal::installer();
  // The embedded web pages' engine shares the GUI's OpenGL contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Meruva"));
  QApplication::setOrganizationName(QStringLiteral("Meruva"));
  QApplication::setApplicationDisplayName(QStringLiteral("MERUVA"));
  // What the update check compares with the published builds.
  QApplication::setApplicationVersion(QStringLiteral(MERUVA_VERSION));
  app.setProperty("buildNumber", QStringLiteral(MERUVA_NUMERO_BUILD));
  clavier::installerRegleMolette();
  langueQt::installerFrancais();
  // A second instance on the same data would run the migrations and the sync a second time.
  const demarrage::VerrouDonnees verrou = demarrage::verrouillerDonnees();
  if (!verrou.refus.isEmpty()) {
    QMessageBox::information(nullptr, QApplication::applicationDisplayName(), verrou.refus);
    return 0;
  }
  raccorderDomaines();
  AutoSyncService::instance().start();
  demarrage::lancer(QApplication::arguments());

  MyApp fenetre;
  const QSize souhaitee(1280, 800);
  const QScreen* ecran = QGuiApplication::primaryScreen();
  const QSize disponible = ecran ? ecran->availableGeometry().size() : souhaitee;
  if (disponible.width() < souhaitee.width() || disponible.height() < souhaitee.height()) {
    fenetre.resize(disponible);
    fenetre.showMaximized();
  } else {
    fenetre.resize(souhaitee);
    fenetre.show();
  }
  if (qEnvironmentVariableIntValue("MERUVA_QUITTER_APRES_DEMARRAGE") == 1) quitterApresDemarrage();
  return app.exec();
}
