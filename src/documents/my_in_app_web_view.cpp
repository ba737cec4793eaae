/*
 * Shows one web page under a bar with back and home buttons, and swaps it for an error page when
 * the load fails. The constructor builds the error page, then brancher() creates the engine,
 * connects its signals and loads the first address. The handlers here only change _erreur and
 * _progression; majVue() turns that pair into what is visible, so a change to either needs a call
 * to it afterwards. A retry goes through brancher() again.
 */
#include "documents/my_in_app_web_view.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/elements_documents.h"
#include "documents/moteur_web.h"
#include "documents/selecteur_image.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

MyInAppWebView::MyInAppWebView(const QString& url, QWidget* parent) : EcranWeb(url, parent) {
  setObjectName(QStringLiteral("MyInAppWebView"));
  auto* racine = disposition::colonne(this, {}, 0);
  auto barre = elementsDocuments::barre(this, QString());
  barre.retour->setToolTip(QString());
  auto* accueil =
      elementsDocuments::bouton(barre.cadre, QStringLiteral("accueilWeb"), IconeDocument::accueil, QString());
  accueil->setAccessibleName(QStringLiteral("Accueil"));
  accueil->setIconSize(QSize(30, 30));
  barre.ligne->addWidget(accueil);
  barre.ligne->addWidget(elementsDocuments::logo(barre.cadre, 40));
  racine->addWidget(barre.cadre);
  connect(barre.retour, &QToolButton::clicked, this, &EcranWeb::retour);
  connect(accueil, &QToolButton::clicked, this, &EcranWeb::accueil);

  QVBoxLayout* le = creerCorps();
  // An empty range makes this a busy indicator: it tells that a load is running, not how far it
  // is.
  _barreProgression->setRange(0, 0);
  QWidget* erreur = le->parentWidget();
  auto* icone = new QLabel(erreur);
  icone->setPixmap(
      iconeDocument(IconeDocument::erreur, [] { return theme::couleurs().erreur; }).pixmap(80, 80));
  icone->setAlignment(Qt::AlignCenter);
  le->addWidget(icone);
  le->addSpacing(20);
  auto* titre = libelle::simple(QStringLiteral("Erreur de chargement de la page"), erreur, {},
                                QStringLiteral("titreErreurWeb"));
  titre->setAlignment(Qt::AlignCenter);
  QFont f = titre->font();
  f.setPointSizeF(13.5);
  titre->setFont(f);
  le->addWidget(titre);
  le->addSpacing(20);
  auto* reessayer =
      bouton::simple(QStringLiteral("Réessayer"), erreur, "primaire", QStringLiteral("reessayerWeb"));
  le->addWidget(reessayer, 0, Qt::AlignHCenter);
  le->addStretch(1);
  // majVue() shows the error by index 1, so this page has to stay second in _corps.
  _corps->addWidget(erreur);
  racine->addWidget(_corps, 1);
  connect(reessayer, &QPushButton::clicked, this, &MyInAppWebView::reessayer);

  clavier::retour(this, [this] { retour(); });
  brancher();
}

void MyInAppWebView::brancher() {
  creerMoteur(false);
  clavier::premierFocus(this, _moteur);
  suivreChargement([this] { majVue(); });
  // A failed load also ends: only a successful one takes the error page away.
  connect(_moteur, &MoteurWeb::chargementTermine, this, [this](bool ok) {
    _progression = 1;
    if (ok) _erreur = false;
    majVue();
  });
  // HTTP statuses show whatever page the server sent; only a failed load is an error.
  connect(_moteur, &MoteurWeb::echec, this, [this](const MoteurWeb::Echec& e) {
    // A 404 arrives with status 404 and leaves here, so the server's own page stays in view.
    if (e.status > 0 || std::abs(e.code) == 3) return;
    _erreur = true;
    _progression = 0;
    majVue();
  });
  // The signals are connected before charger(), so one sent during that call is not lost. An
  // address that is not http or https never reaches the engine: the error page shows at once, and
  // again after a retry.
  if (ouvreurLien::estWeb(_adresse)) {
    _moteur->charger(QUrl(_adresse));
  } else {
    _erreur = true;
  }
  majVue();
}

void MyInAppWebView::reessayer() {
  // Cleared before brancher(), which sets it again when the address is refused.
  _erreur = false;
  majVue();
  // A new engine on the first address, not the last page visited.
  brancher();
}

void MyInAppWebView::majVue() {
  _corps->setCurrentIndex(_erreur ? 1 : 0);
  _barreProgression->setVisible(_progression < 1 && !_erreur);
  placerBarreProgression();
  Q_EMIT etatChange();
}
