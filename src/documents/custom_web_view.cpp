/*
 * Shows a web page inside the application, with a title bar, a thin progress line and an error
 * page that takes the engine's place when loading fails. EcranWeb provides the engine, its loading
 * state and the navigation; CustomWebView builds the widgets on top and decides what counts as an
 * error. Engine signals change the shared progress, error and title state, then majVue() redraws
 * everything from it. The body must exist before the engine is created, and the engine before its
 * signals are connected.
 */
#include "documents/custom_web_view.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/elements_documents.h"
#include "documents/moteur_web.h"
#include "documents/selecteur_image.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// An engine error the user caused by leaving the page: no error page for it.
constexpr int kChargementInterrompuWeb = 3;
}  // namespace

// Only stores the address; a derived constructor builds the interface by calling creerCorps(),
// creerMoteur() and suivreChargement() in that order.
EcranWeb::EcranWeb(const QString& adresse, QWidget* parent) : QWidget(parent), _adresse(adresse.trimmed()) {}

void EcranWeb::creerMoteur(bool cache) {
  // Connections to the old engine vanish with it, so a caller that replaces the engine must
  // connect its signals again, suivreChargement() included.
  delete _moteur;
  _moteur = new MoteurWeb(cache, _zoneMoteur);
  _zoneMoteur->layout()->addWidget(_moteur);
  // The bar is placed by hand outside the layout; a new engine is stacked above it and would cover
  // it.
  _barreProgression->raise();
}

void EcranWeb::suivreChargement(const std::function<void()>& maj) {
  connect(_moteur, &MoteurWeb::chargementDebute, this, [this, maj] {
    _progression = 0;
    // A new load clears the previous error, which brings the engine back into view as soon as
    // maj() runs.
    _erreur = false;
    maj();
  });
  connect(_moteur, &MoteurWeb::progression, this, [this, maj](int p) {
    // The engine counts from 0 to 100, the state from 0 to 1: 50 is stored as 0.5.
    _progression = p / 100.0;
    maj();
  });
}

void EcranWeb::placerBarreProgression() {
  // A resize may come before creerCorps() has made the bar.
  if (_barreProgression) _barreProgression->setGeometry(0, 0, _zoneMoteur->width(), 3);
}

QVBoxLayout* EcranWeb::creerCorps() {
  _corps = new QStackedWidget(this);
  _zoneMoteur = new QWidget(_corps);
  new QVBoxLayout(_zoneMoteur);
  _zoneMoteur->layout()->setContentsMargins(0, 0, 0, 0);
  _barreProgression = new QProgressBar(_zoneMoteur);
  _barreProgression->setObjectName(QStringLiteral("progressionWeb"));
  _barreProgression->setTextVisible(false);
  _barreProgression->setFixedHeight(3);
  // The engine's area takes index 0. The caller fills the returned layout, then adds its widget to
  // the stack as index 1, the order majVue() relies on.
  _corps->addWidget(_zoneMoteur);
  auto* erreur = new QWidget(_corps);
  erreur->setObjectName(QStringLiteral("erreurWeb"));
  auto* le = new QVBoxLayout(erreur);
  le->setSpacing(0);
  // Pairs with the stretch the caller adds last, keeping the error content vertically centred.
  le->addStretch(1);
  return le;
}

void EcranWeb::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerBarreProgression();
}

void EcranWeb::retour() {
  // Goes back through the pages visited in the engine first; the screen itself is left only when
  // that history is used up.
  if (_moteur && _moteur->peutReculer()) {
    _moteur->reculer();
    return;
  }
  elementsDocuments::retour(this);
}

void EcranWeb::accueil() {
  if (auto* nav = Navigateur::de(this)) nav->replaceAll(QStringLiteral("Dashboard"));
}

namespace {
// The bar, the engine's area with its progress line, and the error page's place.
struct SqueletteWeb {
  elementsDocuments::Barre barre;
  QToolButton* accueil;
};

SqueletteWeb construireEcranWeb(EcranWeb* ecran, QVBoxLayout* racine, const QString& titre, bool bulles,
                                int hauteurLogo) {
  auto barre = elementsDocuments::barre(ecran, titre);
  // Without tooltips the home button gets a larger icon instead.
  if (!bulles) barre.retour->setToolTip(QString());
  auto* accueil = elementsDocuments::bouton(barre.cadre, QStringLiteral("accueilWeb"), IconeDocument::accueil,
                                            bulles ? QStringLiteral("Accueil") : QString());
  if (!bulles) accueil->setIconSize(QSize(30, 30));
  barre.ligne->addWidget(accueil);
  barre.ligne->addWidget(elementsDocuments::logo(barre.cadre, hauteurLogo));
  racine->addWidget(barre.cadre);
  return {barre, accueil};
}
}  // namespace

CustomWebView::CustomWebView(const QString& url, QWidget* parent) : EcranWeb(url, parent) {
  setObjectName(QStringLiteral("CustomWebView"));
  auto* racine = disposition::colonne(this, {}, 0);
  auto s = construireEcranWeb(this, racine, pagesWeb::titreAffiche(QString()), true, 32);
  _titre = s.barre.titre;
  connect(s.barre.retour, &QToolButton::clicked, this, &EcranWeb::retour);
  connect(s.accueil, &QToolButton::clicked, this, &EcranWeb::accueil);

  QVBoxLayout* le = creerCorps();
  le->setContentsMargins(28, 28, 28, 28);
  QWidget* erreur = le->parentWidget();
  _icone = new QLabel(erreur);
  _icone->setAlignment(Qt::AlignCenter);
  le->addWidget(_icone);
  le->addSpacing(20);
  _titreErreur = new QLabel(erreur);
  _titreErreur->setObjectName(QStringLiteral("titreErreurWeb"));
  // Plain text keeps any markup in the error text from being interpreted; the message can carry
  // the engine's own description.
  _titreErreur->setTextFormat(Qt::PlainText);
  _titreErreur->setAlignment(Qt::AlignCenter);
  _titreErreur->setWordWrap(true);
  QFont ft = _titreErreur->font();
  ft.setPointSizeF(14);
  ft.setBold(true);
  _titreErreur->setFont(ft);
  le->addWidget(_titreErreur);
  le->addSpacing(10);
  _messageErreur = new QLabel(erreur);
  _messageErreur->setObjectName(QStringLiteral("messageErreurWeb"));
  _messageErreur->setTextFormat(Qt::PlainText);
  _messageErreur->setAlignment(Qt::AlignCenter);
  _messageErreur->setWordWrap(true);
  _messageErreur->setProperty("role", "discret");
  le->addWidget(_messageErreur);
  le->addSpacing(24);
  auto* actualiser =
      bouton::simple(QStringLiteral("Actualiser"), erreur, "primaire", QStringLiteral("actualiserWeb"));
  actualiser->setIcon(iconeDocumentBlanche(IconeDocument::rafraichir));
  actualiser->setFixedSize(200, 46);
  le->addWidget(actualiser, 0, Qt::AlignHCenter);
  le->addStretch(1);
  _corps->addWidget(erreur);
  racine->addWidget(_corps, 1);
  connect(actualiser, &QPushButton::clicked, this, &CustomWebView::actualiser);

  // Set before the first majVue(), which fills the error labels even while the error page is
  // hidden.
  _page = {IconeDocument::erreur, pagesWeb::kTitreErreurDefaut, pagesWeb::kMessageErreurDefaut};
  creerMoteur(true);
  suivreChargement([this] { majVue(); });
  connect(_moteur, &MoteurWeb::titreChange, this, [this](const QString& t) {
    _titrePage = titreSansAdresse(t);
    majVue();
  });
  connect(_moteur, &MoteurWeb::chargementTermine, this, [this](bool) {
    // Ends the progress on success and failure alike; failures are judged by the echec signal, not
    // by the ignored flag. An empty title keeps the last known one.
    _progression = 1;
    if (const QString t = titreSansAdresse(_moteur->titre()); !t.isEmpty()) _titrePage = t;
    majVue();
  });
  connect(_moteur, &MoteurWeb::echec, this, [this](const MoteurWeb::Echec& e) {
    // A positive status means the server answered. Statuses without an error page of their own
    // leave the server's page on display, and none falls through to the engine codes below.
    if (e.status > 0) {
      if (const auto page = pagesWeb::erreurHttp(e.status)) setErreur(*page);
      return;
    }
    // The sign is dropped, so 3 and -3 both count as an interrupted load.
    if (std::abs(e.code) == kChargementInterrompuWeb) return;
    setErreur(pagesWeb::erreurChargement(pagesWeb::panneDuMoteur(e.code), e.description));
  });
  clavier::retour(this, [this] { retour(); });
  clavier::premierFocus(this, _moteur);
  if (ouvreurLien::estWeb(_adresse)) {
    _moteur->charger(QUrl(_adresse));
  } else {
    setErreur(
        pagesWeb::erreurChargement(pagesWeb::Panne::autre, QStringLiteral("Adresse non prise en charge.")));
  }
  majVue();
}

QString CustomWebView::titreSansAdresse(const QString& titre) const {
  // The engine names an untitled page by its address without the scheme.
  const QString t = titre.trimmed();
  const QUrl a = _moteur->adresse();
  // Removing the scheme leaves two leading slashes, which mid(2) cuts off. An empty result lets
  // titreAffiche() choose what to show instead of an address.
  if (t == a.toString() || t == a.toString(QUrl::RemoveScheme).mid(2)) return {};
  return t;
}

QString CustomWebView::titreBarre() const { return pagesWeb::titreAffiche(_titrePage); }

void CustomWebView::setErreur(const pagesWeb::ErreurPage& e) {
  _erreur = true;
  // A finished progress goes with the error, so no progress line is left running over the error
  // page.
  _progression = 1;
  _page = e;
  majVue();
}

void CustomWebView::actualiser() {
  _erreur = false;
  _progression = 0;
  majVue();
  if (!ouvreurLien::estWeb(_adresse)) return;
  // A page that never loaded has nothing to reload.
  if (_moteur->adresse().isEmpty() || _moteur->adresse().scheme() == QLatin1String("about"))
    _moteur->charger(QUrl(_adresse));
  else
    _moteur->recharger();
}

// Rebuilds the whole display from the state, so it can be called after any change and in any
// order. The signal goes out last, once the widgets match the state.
void CustomWebView::majVue() {
  elementsDocuments::setTitre(_titre, titreBarre());
  _corps->setCurrentIndex(_erreur ? 1 : 0);
  _icone->setPixmap(iconeDocument(_page.icone, [] { return theme::accent(); }).pixmap(84, 84));
  _titreErreur->setText(_page.titre);
  _messageErreur->setText(_page.message);
  _barreProgression->setVisible(_progression < 1 && !_erreur);
  if (_progression <= 0) {
    // An empty range turns the bar into a moving busy indicator until the engine reports a first
    // figure; after that 0.5 shows as 50.
    _barreProgression->setRange(0, 0);
  } else {
    _barreProgression->setRange(0, 100);
    _barreProgression->setValue(int(_progression * 100));
  }
  placerBarreProgression();
  Q_EMIT etatChange();
}
