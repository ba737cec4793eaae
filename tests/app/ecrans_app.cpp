#include "ecrans_app.h"

#include <QDir>
#include <QThread>

#include "app/my_app.h"
#include "core/horloge.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
class EtapeEssai : public Migration {
 public:
  EtapeEssai(int v, int ms) : _v(v), _ms(ms) {}
  int version() const override { return _v; }
  QString description() const override {
    return QStringLiteral(
               "Étape d'essai %1 : création des tables de ventes, de stock et de caisse, "
               "index d'analyse et reprise des données existantes du commerce")
        .arg(_v);
  }
  void upgrade(Executor&, PreferencesStore&) override { QThread::msleep(_ms); }

 private:
  int _v, _ms;
};
}  // namespace

void EcransApp::SetUp() {
  TestDonnees::SetUp();
  horloge::setFacteurDelais(0.05);
  theme::appliquer(false);
  etapesEssai(2, 0);
}

void EcransApp::TearDown() {
  _app.reset();
  epuiserEvenements();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TestDonnees::TearDown();
  theme::appliquer(false);
}

void EcransApp::etapesEssai(int nombre, int msParEtape) {
  MigrationService::setFabriqueEtapes([nombre, msParEtape] {
    MigrationService::ListeEtapes l;
    for (int v = 1; v <= nombre; ++v) l << std::make_shared<EtapeEssai>(v, msParEtape);
    return l;
  });
}

void EcransApp::ouvrirApp(QSize taille) {
  _app = std::make_unique<MyApp>();
  _app->resize(taille);
  _app->show();
}

Navigateur* EcransApp::nav() const { return _app ? _app->navigateur() : nullptr; }

QString EcransApp::pageCourante() const {
  return nav() && nav()->courant() ? nav()->courant()->objectName() : QString();
}

bool EcransApp::attendrePage(const QString& nom, int msMax) {
  return attendreQue([&] { return pageCourante() == nom; }, msMax);
}

void EcransApp::capturer(const QString& nom) const {
  capturerTelQuel(_app.get(), QStringLiteral("app_") + nom, 30);
}

bool texteVisible(const QWidget* racine, const QString& texte) {
  const auto labels = racine->findChildren<QLabel*>();
  for (auto* l : labels)
    if (l->isVisibleTo(racine->window()) && l->text() == texte) return true;
  const auto boutons = racine->findChildren<QPushButton*>();
  for (auto* b : boutons)
    if (b->isVisibleTo(racine->window()) && b->text() == texte) return true;
  return false;
}
