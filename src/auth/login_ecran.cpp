/*
 * Builds the login screen in its portrait and landscape variants and links it to the sign-in
 * service, the page navigator and the local database. Typing in the e-mail field starts a numbered
 * search of stored addresses, and signing in hands ConnexionService a set of callbacks that report
 * back to the screen. Long operations are coroutines that may finish after the screen is gone, so
 * those that touch it again hold a QPointer and test it first. A counter shared by the sign-in and
 * the list refreshes keeps the button busy until the last one ends. The first display also asks
 * for the position, after the camera in portrait.
 */
#include "auth/login_ecran.h"

#include "guide/aide_flottant.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "auth/listes_reference.h"
#include "auth/position_service.h"
#include "core/autorisations.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/fournisseur_theme.h"
#include "ui/icone_theme.h"
#include "ui/images.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/theme.h"

DatabaseHelper& DatabaseHelper::instance() {
  static DatabaseHelper helper;
  return helper;
}

// Takes the text by value, since the coroutine may still need it after the caller's string is
// gone. The database is awaited before the synchronous query runs.
QCoro::Task<QStringList> DatabaseHelper::getEmails(QString texte) {
  auto& db = DatabaseService::instance();
  co_await db.database();
  QString motif = texte;
  // The backslash must be doubled first; done last, it would also double the ones added before %
  // and _. For example "a_b" becomes "a\_b", and the query searches for "%a\_b%".
  motif.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
      .replace(QLatin1Char('%'), QLatin1String("\\%"))
      .replace(QLatin1Char('_'), QLatin1String("\\_"));
  QStringList emails;
  for (const Row& r : db.rawQuery(QStringLiteral("SELECT email FROM login WHERE email LIKE ? ESCAPE '\\'"),
                                  {QStringLiteral("%") + motif + QStringLiteral("%")}))
    emails << r.value(QStringLiteral("email")).toString();
  co_return emails;
}

namespace {
// Returned without a parent: the layout that receives the label gives it one, and with it an
// owner.
QLabel* etiquetteLogin(const QString& texte, qreal echelle, bool gras, bool discret) {
  auto* l = new QLabel(texte);
  QFont f = l->font();
  f.setPointSizeF(f.pointSizeF() * echelle);
  f.setBold(gras);
  l->setFont(f);
  l->setAlignment(Qt::AlignCenter);
  if (discret) l->setProperty("role", "discret");
  return l;
}

// Line icons drawn here: the icon theme is often missing on desktops.
QIcon iconeLogin(const QString& nom) {
  return iconeTheme([nom](QPainter& g, const QSizeF& taille, const QColor& couleur) {
    // The shapes below use a 40 by 40 grid, stretched to whatever size is requested.
    g.scale(taille.width() / 40, taille.height() / 40);
    g.setPen(QPen(couleur, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    if (nom == QLatin1String("mail")) {
      g.drawRoundedRect(QRectF(5, 10, 30, 21), 3, 3);
      g.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(20, 23), QPointF(34, 12)}));
    } else if (nom == QLatin1String("cadenas")) {
      g.drawRoundedRect(QRectF(8, 18, 24, 17), 3, 3);
      // Qt counts arc angles in sixteenths of a degree, from three o'clock and counter-clockwise.
      // This is the upper half of an ellipse centred at y = 16, which is where the two vertical
      // lines take over to reach the body at y = 18.
      g.drawArc(QRectF(12, 6, 16, 20), 0, 180 * 16);
      g.drawLine(QPointF(12, 16), QPointF(12, 18));
      g.drawLine(QPointF(28, 16), QPointF(28, 18));
    } else if (nom == QLatin1String("historique")) {
      // Starts at 30 degrees and covers 300, leaving a 60-degree gap on the right of the clock
      // face.
      g.drawArc(QRectF(7, 7, 26, 26), 30 * 16, 300 * 16);
      g.drawLine(QPointF(20, 13), QPointF(20, 20));
      g.drawLine(QPointF(20, 20), QPointF(25, 23));
    } else {  // oeil, oeil_barre
      g.drawEllipse(QRectF(5, 12, 30, 16));
      g.setBrush(couleur);
      g.drawEllipse(QPointF(20, 20), 4, 4);
      if (nom == QLatin1String("oeil_barre")) g.drawLine(QPointF(8, 33), QPointF(32, 7));
    }
  });
}

QFrame* separateurLogin() {
  auto* f = new QFrame;
  f->setFrameShape(QFrame::HLine);
  f->setProperty("role", "separateur");
  return f;
}
}  // namespace

// Widgets are created without a parent and get one when added to a layout. Event filters and
// signals are connected at the end, once the fields and the list that their handlers read exist.
LoginEcran::LoginEcran(VarianteLogin variante, QWidget* parent) : QWidget(parent), _variante(variante) {
  const bool portrait = variante == VarianteLogin::Portrait;
  setObjectName(portrait ? QStringLiteral("LoginPage") : QStringLiteral("LoginPageWindows"));

  auto* carte = carte::cadre(nullptr, QStringLiteral("carteLogin"));
  if (portrait) {
    carte->setMaximumWidth(420);
    carte->setMinimumWidth(340);
  } else
    carte->setFixedWidth(420);
  auto* col = disposition::colonne(carte, {28, 28, 28, 28}, 12);

  col->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(200, 64)));
  col->addWidget(etiquetteLogin(portrait ? QStringLiteral("Se connecter") : QStringLiteral("Connexion"), 1.6,
                                true, false));
  col->addWidget(etiquetteLogin(portrait ? QStringLiteral("Simplifier, Gérer, Maximiser, Réussir")
                                         : QStringLiteral("Simplifier, gérer, maximiser, réussir"),
                                0.9, false, true));
  col->addSpacing(8);

  _email = saisie::champ(nullptr, QStringLiteral("champEmail"), QStringLiteral("Email"));
  _email->setAccessibleName(QStringLiteral("Email"));
  _email->addAction(iconeLogin(QStringLiteral("mail")), QLineEdit::LeadingPosition);
  _email->setMinimumHeight(48);
  _email->setProperty("taille", "grand");
  col->addWidget(_email);

  _listeSuggestions = new QListWidget;
  _listeSuggestions->setObjectName(QStringLiteral("listeSuggestions"));
  // Off the Tab path: Tab goes from the e-mail to the password; Down enters the list.
  _listeSuggestions->setFocusPolicy(Qt::NoFocus);
  _listeSuggestions->hide();
  col->addWidget(_listeSuggestions);

  _motDePasse = saisie::champ(nullptr, QStringLiteral("champMotDePasse"), QStringLiteral("Mot de passe"));
  _motDePasse->setAccessibleName(QStringLiteral("Mot de passe"));
  _motDePasse->setEchoMode(QLineEdit::Password);
  _motDePasse->addAction(iconeLogin(QStringLiteral("cadenas")), QLineEdit::LeadingPosition);
  // Starts with the barred eye because the password starts masked; basculerMotDePasse changes the
  // icon and the echo mode together.
  _oeil = _motDePasse->addAction(iconeLogin(QStringLiteral("oeil_barre")), QLineEdit::TrailingPosition);
  _oeil->setObjectName(QStringLiteral("actionVoirMotDePasse"));
  _motDePasse->setMinimumHeight(48);
  _motDePasse->setProperty("taille", "grand");
  col->addWidget(_motDePasse);

  auto* oublie = bouton::simple(QStringLiteral("Mot de passe oublié ?"), nullptr, "lien",
                                QStringLiteral("boutonMotDePasseOublie"));
  oublie->setCursor(Qt::PointingHandCursor);
  col->addWidget(oublie, 0, Qt::AlignRight);

  _connexion = new BoutonOccupe(portrait ? QStringLiteral("Connexion") : QStringLiteral("Se connecter"));
  _connexion->setObjectName(QStringLiteral("boutonConnexion"));
  _connexion->setFixedHeight(52);
  _connexion->setProperty("role", "primaire");
  _connexion->setProperty("taille", "grand");
  col->addWidget(_connexion);

  auto* ou = new QHBoxLayout;
  ou->addWidget(separateurLogin(), 1);
  ou->addWidget(etiquetteLogin(QStringLiteral("ou"), 0.9, false, true));
  ou->addWidget(separateurLogin(), 1);
  col->addLayout(ou);

  auto* creer = bouton::simple(QStringLiteral("Créer un compte"), nullptr, "secondaire",
                               QStringLiteral("boutonCreerCompte"));
  creer->setFixedHeight(52);
  creer->setCursor(Qt::PointingHandCursor);
  creer->setProperty("taille", "grand");
  col->addWidget(creer);

  auto* contenu = new QWidget;
  contenu->setAttribute(Qt::WA_TranslucentBackground);
  contenu->setProperty("role", "transparent");
  auto* centre = disposition::colonne(contenu, {16, 24, 16, 24});
  // Equal stretches above and below centre the card vertically while there is room; in a shorter
  // window the scroll area takes over.
  centre->addStretch();
  centre->addWidget(carte, 0, Qt::AlignHCenter);
  centre->addStretch();
  auto* zone = defilement::zone(nullptr, QStringLiteral("zoneLogin"));
  // Leaves the viewport unfilled so that the gradient drawn by paintEvent shows around the card.
  zone->viewport()->setAutoFillBackground(false);
  zone->setWidget(contenu);
  auto* racine = disposition::colonne(this, {});
  racine->addWidget(zone);

  // The floating help button of the login and sign-up screens.
  _aide = new AideFab(this);

  connect(_email, &QLineEdit::textChanged, this, &LoginEcran::_fetchSuggestions);
  // The list has the NoFocus policy, so a click leaves the focus in the e-mail field. No FocusOut
  // hides the list before the click reaches its item.
  connect(_listeSuggestions, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { choisirSuggestion(item); });
  _email->installEventFilter(this);
  _listeSuggestions->installEventFilter(this);
  connect(_oeil, &QAction::triggered, this, &LoginEcran::basculerMotDePasse);
  connect(oublie, &QPushButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("MotDePasseOublieScreen"));
  });
  connect(_connexion, &QPushButton::clicked, this, &LoginEcran::_login);
  connect(creer, &QPushButton::clicked, this, &LoginEcran::_goToRegister);
  clavier::premierFocus(this, _email);
  clavier::actionPrincipale(this, _connexion);
  clavier::retour(this);
  // In landscape the filter covers the whole application, so Enter signs in wherever the focus is,
  // within the conditions set in eventFilter. The destructor removes it under the same test.
  if (variante == VarianteLogin::Paysage) qApp->installEventFilter(this);
}

LoginEcran::~LoginEcran() {
  if (_variante == VarianteLogin::Paysage) qApp->removeEventFilter(this);
}

// isHidden() tells whether the list itself was hidden; isVisible() would also be false whenever a
// parent is not shown.
bool LoginEcran::suggestionsAffichees() const { return !_listeSuggestions->isHidden(); }

void LoginEcran::basculerMotDePasse() {
  _motDePasseAffiche = !_motDePasseAffiche;
  _motDePasse->setEchoMode(_motDePasseAffiche ? QLineEdit::Normal : QLineEdit::Password);
  _oeil->setIcon(iconeLogin(_motDePasseAffiche ? QStringLiteral("oeil") : QStringLiteral("oeil_barre")));
}

// Counts operations instead of storing a flag because they overlap. With both list refreshes
// running the count is 2; the first to finish brings it to 1 and the button stays busy until the
// second does. The floor of 0 absorbs a surplus false.
void LoginEcran::setChargement(bool actif) {
  _chargement = std::max(0, _chargement + (actif ? 1 : -1));
  _connexion->setOccupe(_chargement > 0);
}

// These callbacks can run after the screen has been destroyed, so they capture a QPointer rather
// than this. Toasts need no screen and are shown regardless.
RetoursConnexion LoginEcran::retours() {
  QPointer<LoginEcran> self(this);
  RetoursConnexion r;
  r.chargement = [self](bool actif) {
    if (self) self->setChargement(actif);
  };
  r.barre = [self](const QString& texte, int ms) {
    if (self) BarreMessage::montrer(self, texte, ms);
  };
  r.toast = [](const QString& texte) { Avis::info(texte, 2000); };
  r.listesReference = [self] {
    RetoursListes l;
    l.chargement = [self](bool actif) {
      if (self) self->setChargement(actif);
    };
    l.barre = [self](const QString& texte, int ms) {
      // The refreshes can still be running when reussite has replaced this page with HomeScreen,
      // so their bar appears only while the login screen is visible.
      if (self && self->isVisible()) BarreMessage::montrer(self, texte, ms);
    };
    l.toast = [](const QString& texte) { Avis::info(texte, 2000); };
    // Each task gets its own copy of the callbacks, and neither is awaited here, so the lists
    // refresh independently of each other.
    lancerTache(ListesReference::synchroniserCategories(l), QStringLiteral("Catégories"));
    lancerTache(ListesReference::synchroniserCategoriesLibelles(l), QStringLiteral("Libellés de caisse"));
  };
  r.son = [self] {
    if (self) self->jouerSonClic();
  };
  r.reussite = [self] {
    Avis::succes(QStringLiteral("Connexion réussie"), 3500);
    if (!self) return;
    if (auto* nav = Navigateur::de(self)) nav->replace(QStringLiteral("HomeScreen"));
  };
  return r;
}

// Ignored while an operation is counted as running, which stops a second click or Enter from
// starting another sign-in. The field texts are read at this moment, so later typing does not
// affect the attempt.
void LoginEcran::_login() {
  if (chargement()) return;
  lancerTache(ConnexionService::_login(_email->text(), _motDePasse->text(), _variante, retours()),
              QStringLiteral("Connexion"));
}

void LoginEcran::_fetchSuggestions(const QString& texte) {
  // The number goes up even when the field is emptied. Typing "a" starts search 1 and erasing it
  // moves the counter to 2, so a late answer to search 1 cannot reopen the list.
  const quint64 numero = ++_numeroSuggestion;
  if (texte.isEmpty()) {
    _suggestions.clear();
    _listeSuggestions->clear();
    _listeSuggestions->hide();
    return;
  }
  lancerTache(chercherSuggestions(texte, numero), QStringLiteral("Suggestions d'e-mail"));
}

QCoro::Task<> LoginEcran::chercherSuggestions(QString texte, quint64 numero) {
  // The screen may be destroyed during the wait, so self is tested before _numeroSuggestion or any
  // other member is read.
  QPointer<LoginEcran> self(this);
  const QStringList emails = co_await DatabaseHelper::instance().getEmails(texte);
  // Only the answer to the latest keystroke counts.
  if (!self || numero != _numeroSuggestion) co_return;
  _suggestions = emails;
  _listeSuggestions->clear();
  for (const QString& e : emails) {
    auto* item = new QListWidgetItem(iconeLogin(QStringLiteral("historique")), e);
    _listeSuggestions->addItem(item);
  }
  // As tall as its rows (four at most), not a large empty panel under one address.
  const int lignes = std::min<int>(int(emails.size()), 4);
  // Seven addresses give 4 rows; with a row hint of 20 and a frame of 1 the height is 4 * 24 + 2 +
  // 4 = 102, and the other rows are reached by scrolling. With no address the height is left
  // alone, as the list gets hidden.
  if (lignes > 0)
    _listeSuggestions->setFixedHeight(lignes * std::max(_listeSuggestions->sizeHintForRow(0), 24) +
                                      2 * _listeSuggestions->frameWidth() + 4);
  _listeSuggestions->setVisible(!emails.isEmpty());
}

void LoginEcran::_goToRegister() {
  if (auto* nav = Navigateur::de(this))
    nav->push(_variante == VarianteLogin::Portrait ? QStringLiteral("RegistrationForm")
                                                   : QStringLiteral("RegisterWindows"));
}

void LoginEcran::latitudeEtLongitude() { lancerTache(capturerPosition(), QStringLiteral("Position")); }

// Stores both coordinates as text, with "0.0" standing in for one the service does not supply. If
// no position is obtained, the preferences keep their earlier values. The screen is not touched
// after the wait, so no QPointer is needed.
QCoro::Task<> LoginEcran::capturerPosition() {
  auto& service = LocationService::instance();
  if (co_await service.getCurrentLocation()) {
    const QString lat =
        service.latitude() ? LocationService::texteCoordonnee(service.latitude()) : QStringLiteral("0.0");
    const QString lon =
        service.longitude() ? LocationService::texteCoordonnee(service.longitude()) : QStringLiteral("0.0");
    PreferencesStore::instance().setString(QStringLiteral("latitude"), lat);
    PreferencesStore::instance().setString(QStringLiteral("longitude"), lon);
    qInfo().noquote() << QStringLiteral("Latitude : %1, longitude : %2").arg(lat, lon);
  } else {
    qInfo().noquote() << QStringLiteral("Impossible d'obtenir la position");
  }
}

// Catches a playback error here so that it does not travel up into the sign-in code that calls the
// son callback.
void LoginEcran::jouerSonClic() {
  try {
    LecteurSon::instance().jouer(sons::kClic);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur son : ") + texteErreur(e));
  }
}

void LoginEcran::_requestCameraPermission() {
  if (_demandeCamera) return;
  lancerTache(demanderCamera(), QStringLiteral("Caméra"));
}

QCoro::Task<> LoginEcran::demanderCamera() {
  QPointer<LoginEcran> self(this);
  // Set before the first wait, so a call to _requestCameraPermission during the request returns at
  // once. This also covers the request made by ouvrirPortrait, which calls this coroutine
  // directly.
  _demandeCamera = true;
  try {
    const StatutAutorisation statut = co_await Autorisations::demander(Permission::Camera);
    if (self) update();
    if (statut == StatutAutorisation::RefuseeDefinitivement) Autorisations::ouvrirReglagesApplication();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Connexion : état de la caméra indéterminé (") + texteErreur(e) +
                                QStringLiteral(")");
  }
  // Placed after the catch so that a failed request also frees the flag and another can be made.
  if (self) _demandeCamera = false;
}

// The camera first, then the position; neither holds the screen.
QCoro::Task<> LoginEcran::ouvrirPortrait() {
  QPointer<LoginEcran> self(this);
  // demanderCamera handles standard exceptions itself, so a refused or failed camera request does
  // not prevent the position from being requested.
  co_await demanderCamera();
  if (self) latitudeEtLongitude();
}

void LoginEcran::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the widget reappears, for instance on coming back from another
  // page; the flag limits the permission requests to the first one.
  if (_ouvert) return;
  _ouvert = true;
  if (_variante == VarianteLogin::Portrait)
    lancerTache(ouvrirPortrait(), QStringLiteral("Ouverture de la connexion"));
  else
    latitudeEtLongitude();
}

void LoginEcran::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The help button belongs to no layout, so it is placed by hand 20 pixels from the bottom right
  // corner. In a 1000 by 700 window, a 56-pixel button goes to (924, 624). Raising it keeps it
  // above the scroll area.
  _aide->move(width() - _aide->width() - 20, height() - _aide->height() - 20);
  _aide->raise();
}

void LoginEcran::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  // The theme is read at each paint, so a change of theme shows at the next repaint.
  if (theme::estSombre()) {
    g.setColorAt(0, QColor(0x0B, 0x14, 0x2B));
    g.setColorAt(1, QColor(0x12, 0x12, 0x16));
  } else {
    g.setColorAt(0, QColor(0xE3, 0xEA, 0xF7));
    g.setColorAt(1, QColor(0xFF, 0xFF, 0xFF));
  }
  p.fillRect(rect(), g);
}

void LoginEcran::choisirSuggestion(QListWidgetItem* item) {
  // Signals are blocked so that filling in the address does not fire textChanged, which would
  // start a new search and open the list again.
  _email->blockSignals(true);
  _email->setText(item->text());
  _email->blockSignals(false);
  _listeSuggestions->hide();
  if (_listeSuggestions->hasFocus()) _motDePasse->setFocus(Qt::OtherFocusReason);
}

// Returns true when the key has been used up and must go no further. Keys it does not use, such as
// Down inside the list, return false and get the list's normal handling.
bool LoginEcran::toucheSuggestions(QObject* objet, const QKeyEvent* k) {
  if (_listeSuggestions->isHidden()) return false;
  if (objet == _email && k->key() == Qt::Key_Down && _listeSuggestions->count() > 0) {
    _listeSuggestions->setCurrentRow(0);
    // The NoFocus policy rules out Tab and clicks, but an explicit setFocus still works.
    _listeSuggestions->setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (objet != _listeSuggestions) return false;
  // The current row is -1 when nothing is selected, so <= 0 covers that case as well as the first
  // row. Up from row 2 is left to the list, which moves to row 1.
  const bool enHaut = k->key() == Qt::Key_Up && _listeSuggestions->currentRow() <= 0;
  if (k->key() == Qt::Key_Escape || enHaut) {
    if (k->key() == Qt::Key_Escape) _listeSuggestions->hide();
    _email->setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
    if (QListWidgetItem* item = _listeSuggestions->currentItem()) choisirSuggestion(item);
    // Consumed even without a current item, so Enter inside the list never reaches the landscape
    // sign-in below.
    return true;
  }
  return false;
}

bool LoginEcran::eventFilter(QObject* objet, QEvent* evenement) {
  // Leaving the e-mail for another field closes its suggestions; going down into them does not.
  if (objet == _email && evenement->type() == QEvent::FocusOut &&
      QApplication::focusWidget() != _listeSuggestions)
    _listeSuggestions->hide();
  // The type is checked before the cast, which is valid only for key events. Suggestions come
  // before the sign-in test so that Enter on a highlighted address picks it instead of submitting
  // the form.
  if (evenement->type() == QEvent::KeyPress &&
      toucheSuggestions(objet, static_cast<const QKeyEvent*>(evenement)))
    return true;
  if (evenement->type() == QEvent::KeyPress && _variante == VarianteLogin::Paysage) {
    const auto* k = static_cast<QKeyEvent*>(evenement);
    // Consumed once handled, so the parents on its way up never see it again.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !k->isAutoRepeat() && isVisible() &&
        !chargement() && !QApplication::activeModalWidget()) {
      auto* nav = Navigateur::de(this);
      // The filter hears keys meant for other pages too. When the navigator contains this screen,
      // Enter signs in only if this is its current page; without such a navigator, the checks
      // above are enough.
      if (!nav || nav->courant() == this || !nav->isAncestorOf(this)) {
        _login();
        return true;
      }
    }
  }
  return QWidget::eventFilter(objet, evenement);
}
