/*
 * Builds the root window around one navigator, makes that navigator the global root and pushes the
 * start-up page on it. When the database service reports a replaced file, a new start-up page
 * carrying the message takes the place of the pages. A theme change is softened by a snapshot of
 * the window that fades out and then deletes itself.
 */
#include "app/my_app.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "app/app_initializer.h"
#include "core/database_service.h"
#include "ui/disposition.h"
#include "ui/fournisseur_theme.h"
#include "ui/images.h"
#include "ui/navigateur.h"

MyApp::MyApp(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MyApp"));
  setWindowTitle(QStringLiteral("MERUVA"));
  setWindowIcon(QIcon(images::pixmap(QStringLiteral("assets/images/logomeruva.png"), QSize(256, 256))));
  _theme = new FournisseurTheme(this);
  auto* l = disposition::colonne(this, {});
  _navigateur = new Navigateur(this);
  Navigateur::setRacine(_navigateur);
  l->addWidget(_navigateur);
  connect(_theme, &FournisseurTheme::modeVaChanger, this, &MyApp::fondreDepuisImage);
  _navigateur->push(new AppInitializer);
  // The file under the open database was replaced: no screen may go on as if it still wrote.
  connect(&DatabaseService::instance(), &DatabaseService::fichierRemplace, this,
          [this](const QString& message) { _navigateur->replaceAll(new AppInitializer(message)); });
}

MyApp::~MyApp() {
  // Cleared only while it still points here, so a root set since then by another window is kept.
  if (Navigateur::racine() == _navigateur) Navigateur::setRacine(nullptr);
}

void MyApp::fondreDepuisImage() {
  if (!isVisible()) return;
  // The old look, frozen on top, fades out over the new one.
  auto* image = new QLabel(this);
  image->setPixmap(grab());
  image->setGeometry(rect());
  image->show();
  image->raise();
  auto* effet = new QGraphicsOpacityEffect(image);
  image->setGraphicsEffect(effet);
  // Effect and animation both belong to the label, so deleting it at the end frees all three.
  auto* a = new QPropertyAnimation(effet, "opacity", image);
  a->setDuration(200);
  a->setStartValue(1.0);
  a->setEndValue(0.0);
  connect(a, &QPropertyAnimation::finished, image, &QObject::deleteLater);
  a->start();
}
