/*
 * Shows a web page in a stack of two views, the page itself and an error panel with a retry
 * button. The engine's signals only change _progression and _erreur; majVue then derives the
 * visible view and the bar from those two fields, so it has to follow each change of them. A retry
 * resets both and replaces the engine with a new one.
 */
#include "guide/vue_web.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "documents/moteur_web.h"
#include "documents/selecteur_image.h"
#include "guide/guide_widgets.h"
#include "ui/bouton.h"
#include "ui/disposition.h"

_VueWeb::_VueWeb(QString adresse, QWidget* parent) : QWidget(parent), _adresse(std::move(adresse)) {
  setObjectName(QStringLiteral("_VueWeb"));
  auto* racine = disposition::colonne(this, {});
  _pile = new QStackedWidget(this);
  racine->addWidget(_pile);

  _zone = new QWidget(_pile);
  _zone->setObjectName(QStringLiteral("zonePage"));
  disposition::colonne(_zone, {});
  _pile->addWidget(_zone);

  auto* panne = new QWidget(_pile);
  panne->setObjectName(QStringLiteral("erreurPage"));
  auto* lp = disposition::colonne(panne, {24, 24, 24, 24}, 10);
  lp->addStretch();
  auto* icone = new QLabel(panne);
  icone->setPixmap(pixmapGuide(IconeGuide::SansReseau, 44, QColor(0x9E, 0x9E, 0x9E)));
  lp->addWidget(icone, 0, Qt::AlignHCenter);
  auto* titre = texteGuide(panne, QStringLiteral("La page n'a pas pu être chargée"), 16, true);
  titre->setAlignment(Qt::AlignCenter);
  lp->addWidget(titre);
  auto* aide = texteGuide(panne, QStringLiteral("Vérifiez votre connexion, puis réessayez."), 12.5);
  aide->setAlignment(Qt::AlignCenter);
  aide->setStyleSheet(QStringLiteral("color: #757575;"));
  lp->addWidget(aide);
  auto* reessai =
      bouton::simple(QStringLiteral("Réessayer"), panne, "secondaire", QStringLiteral("reessayerPage"));
  reessai->setIcon(iconeGuide(IconeGuide::Actualiser, QColor(0x9E, 0x9E, 0x9E)));
  connect(reessai, &QPushButton::clicked, this, &_VueWeb::reessayer);
  lp->addWidget(reessai, 0, Qt::AlignHCenter);
  lp->addStretch();
  _pile->addWidget(panne);

  // The bar is a child of the zone but not in its layout, so it floats over the page and must be
  // placed by hand. It has to exist before creerMoteur, which raises it.
  _barre = new QProgressBar(_zone);
  _barre->setObjectName(QStringLiteral("barreChargement"));
  _barre->setTextVisible(false);
  _barre->setFixedHeight(2);
  _barre->setRange(0, 1000);
  creerMoteur();
  majVue();
}

void _VueWeb::creerMoteur() {
  // Deleting the old engine also takes it out of the layout and ends its connections, so no late
  // signal from it can alter the new state. On the first call the pointer is null and nothing
  // happens.
  delete _moteur;
  _moteur = new MoteurWeb(true, _zone);
  _moteur->setAttribute(Qt::WA_TranslucentBackground);
  _zone->layout()->addWidget(_moteur);
  // The engine just added lies above its older siblings and would cover the bar.
  _barre->raise();
  connect(_moteur, &MoteurWeb::chargementDebute, this, [this] {
    _progression = 0;
    majVue();
  });
  connect(_moteur, &MoteurWeb::progression, this, [this](int p) {
    _progression = p / 100.0;
    majVue();
  });
  connect(_moteur, &MoteurWeb::echec, this, [this](const MoteurWeb::Echec&) {
    _erreur = true;
    majVue();
  });
  // Loading starts after the connections are made, so that an early signal is not missed.
  if (MoteurWeb::disponible())
    _moteur->charger(QUrl(_adresse));
  else
    ouvreurLien::ouvrir(_adresse);
}

void _VueWeb::reessayer() {
  // The state is reset before the new engine starts, so a failure reported straight away is not
  // wiped out.
  _erreur = false;
  _progression = 0;
  creerMoteur();
  majVue();
}

// isHidden reads the bar's own flag, so the answer holds even while the parent is not on screen.
bool _VueWeb::barreVisible() const { return !_barre->isHidden(); }
bool _VueWeb::barreIndeterminee() const { return _barre->maximum() == 0; }

void _VueWeb::majVue() {
  // The indexes follow the order of insertion in the constructor: 0 the page, 1 the error panel.
  _pile->setCurrentIndex(_erreur ? 1 : 0);
  _barre->setVisible(!_erreur && _progression < 1);
  if (_progression <= 0) {
    _barre->setRange(0, 0);  // moving, until the first report
  } else {
    // The range must be restored before the value, since the busy state left it at 0 to 0. A
    // report of 50 gives 0.5, hence 500 of 1000.
    _barre->setRange(0, 1000);
    _barre->setValue(int(_progression * 1000));
  }
  _barre->setGeometry(0, 0, _zone->width(), 2);
}

void _VueWeb::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _barre->setGeometry(0, 0, _zone->width(), 2);
}
