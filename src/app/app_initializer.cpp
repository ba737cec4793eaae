/*
 * Shows the start-up screen and drives the initialisation behind it. The widget stacks three
 * looks, loading, failure and brand, and one refresh method picks among them from the loading flag
 * and the optional error; code that changes this state then calls that method. The start-up
 * coroutine runs from a zero-delay timer, waits for the services, and either records an error or
 * hands the navigator a splash screen. Migration progress arrives through a signal and only
 * changes what the loading look displays. Since the widget can vanish during a wait, the coroutine
 * checks a guarded pointer before it touches members again.
 */
#include "app/app_initializer.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/service_locator.h"
#include "app/splash_screen.h"
#include "app/vue_marque.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/forme_fenetre.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
const QString kTexteAvertissementMigration = QStringLiteral(
    "Ne fermez pas l'application.\nSur une grande base, cette étape peut durer plusieurs minutes. Si vous "
    "fermez maintenant, la mise à jour reprendra où elle s'est arrêtée.");

// At most `lignes` lines of the text in the width, the last one cut with an ellipsis.
QString eliderEnLignes(const QString& texte, const QFont& police, int largeur, int lignes) {
  // A narrow window can make the caller's width zero or negative; the text is then returned uncut,
  // as no line can be laid out in it.
  if (largeur <= 0) return texte;
  QTextLayout mise(texte, police);
  mise.beginLayout();
  QStringList morceaux;
  int debutDerniere = -1;
  while (true) {
    QTextLine l = mise.createLine();
    if (!l.isValid()) break;
    l.setLineWidth(largeur);
    // The last allowed line is not taken from the layout: only its start is kept, and everything
    // from there on is elided as one piece. With `lignes` at 2, the first line is kept whole and
    // the second holds the rest, cut if too long.
    if (morceaux.size() == lignes - 1) {
      debutDerniere = l.textStart();
      break;
    }
    morceaux << texte.mid(l.textStart(), l.textLength()).trimmed();
  }
  mise.endLayout();
  if (debutDerniere >= 0)
    morceaux << QFontMetrics(police).elidedText(texte.mid(debutDerniere).simplified(), Qt::ElideRight,
                                                largeur);
  return morceaux.join(QLatin1Char('\n'));
}

// The red disc with an exclamation mark of the failed look.
class IconeErreurInit : public QWidget {
 public:
  // The drawing below uses fixed coordinates for a 72 by 72 square, centred on x = 36, so the size
  // and the figures change together.
  explicit IconeErreurInit(QWidget* parent) : QWidget(parent) { setFixedSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor halo = theme::kRougeErreur;
    halo.setAlphaF(0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(rect());
    p.setBrush(theme::kRougeErreur);
    p.drawEllipse(QRectF(rect()).adjusted(12, 12, -12, -12));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    // The round caps add half the pen width, 2.5, at each end, so the bar covers y from 23.5 to
    // 42.5 and stays clear of the dot, which starts at 44.5.
    p.drawLine(QPointF(36, 26), QPointF(36, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(36, 47.5), 3, 3);
  }
};
}  // namespace

// Initialisation waits for the next turn of the event loop, so the constructor has returned before
// any service starts.
AppInitializer::AppInitializer(QWidget* parent) : QWidget(parent) {
  construire();
  QPointer<AppInitializer> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) lancerTache(self->_initializeApp(), QStringLiteral("AppInitializer"));
  });
}

// The state is set before construire(), whose closing refresh reads it. No initialisation starts
// here; only the retry button launches one.
AppInitializer::AppInitializer(const QString& erreur, QWidget* parent) : QWidget(parent) {
  _chargement = false;
  _erreur = QStringLiteral("Erreur: ") + erreur;
  construire();
}

void AppInitializer::construire() {
  setObjectName(QStringLiteral("AppInitializer"));
  _looks = new QStackedLayout(this);
  _vueChargement = construireChargement();
  _vueErreur = construireErreur();
  _vueMarque = new VueMarque(false, this);
  _looks->addWidget(_vueChargement);
  _looks->addWidget(_vueErreur);
  _looks->addWidget(_vueMarque);
  // With `this` as the receiver, Qt drops the connection when the widget is destroyed, although
  // the progress object lives on.
  connect(&MigrationService::progres(), &ProgresMigration::modifie, this, &AppInitializer::actualiser);
  actualiser();
}

QWidget* AppInitializer::construireChargement() {
  auto* vue = new QWidget(this);
  auto* col = disposition::colonne(vue, {32, 32, 32, 32});
  col->addStretch(3);
  _logo = new QLabel(vue);
  _logo->setObjectName(QStringLiteral("init_logo"));
  _logo->setAlignment(Qt::AlignCenter);
  col->addWidget(_logo, 0, Qt::AlignHCenter);
  col->addSpacing(36);

  // The spinner zone and the migration zone share the same place in the column; actualiser() shows
  // one and hides the other.
  _zoneAttente = new QWidget(vue);
  auto* attente = disposition::colonne(_zoneAttente, {}, 16);
  auto* anneau = new Anneau(30, _zoneAttente);
  anneau->setObjectName(QStringLiteral("init_anneau"));
  attente->addWidget(anneau, 0, Qt::AlignHCenter);
  _labelStatut = new QLabel(_zoneAttente);
  _labelStatut->setObjectName(QStringLiteral("init_statut"));
  _labelStatut->setAlignment(Qt::AlignCenter);
  attente->addWidget(_labelStatut);
  col->addWidget(_zoneAttente);

  _zoneMigration = new QWidget(vue);
  _zoneMigration->setMaximumWidth(480);
  auto* migration = disposition::colonne(_zoneMigration, {}, 10);
  _barre = new QProgressBar(_zoneMigration);
  _barre->setObjectName(QStringLiteral("init_barre_migration"));
  _barre->setTextVisible(false);
  _barre->setFixedHeight(8);
  // The bar counts in thousandths, whatever the number of migration steps.
  _barre->setRange(0, 1000);
  migration->addWidget(_barre);
  migration->addSpacing(4);
  _labelCompte = new QLabel(_zoneMigration);
  _labelCompte->setObjectName(QStringLiteral("init_compte_migration"));
  _labelCompte->setAlignment(Qt::AlignCenter);
  QFont fc = _labelCompte->font();
  fc.setWeight(QFont::DemiBold);
  fc.setPointSizeF(fc.pointSizeF() * 1.1);
  _labelCompte->setFont(fc);
  migration->addWidget(_labelCompte);
  _labelEtape = new QLabel(_zoneMigration);
  _labelEtape->setObjectName(QStringLiteral("init_etape_migration"));
  _labelEtape->setTextFormat(Qt::PlainText);
  _labelEtape->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Room for two lines is kept from the start, so the layout does not jump when a step's name
  // wraps.
  _labelEtape->setMinimumHeight(2 * QFontMetrics(_labelEtape->font()).lineSpacing() + 2);
  migration->addWidget(_labelEtape);
  migration->addSpacing(8);
  auto* avertissement = libelle::enveloppe(kTexteAvertissementMigration, _zoneMigration, "avertissement",
                                           QStringLiteral("init_avertissement_migration"));
  avertissement->setAlignment(Qt::AlignCenter);
  avertissement->setContentsMargins(16, 12, 16, 12);
  migration->addWidget(avertissement);
  col->addWidget(_zoneMigration, 0, Qt::AlignHCenter);
  col->addStretch(4);
  return vue;
}

QWidget* AppInitializer::construireErreur() {
  auto* vue = new QWidget(this);
  auto* col = disposition::colonne(vue, {32, 32, 32, 32}, 14);
  col->addStretch(1);
  col->addWidget(new IconeErreurInit(vue), 0, Qt::AlignHCenter);
  col->addSpacing(6);
  auto* titre = libelle::simple(QStringLiteral("Erreur d'initialisation"), vue, {},
                                QStringLiteral("init_titre_erreur"));
  titre->setAlignment(Qt::AlignCenter);
  QFont ft = titre->font();
  ft.setPointSizeF(ft.pointSizeF() * 1.6);
  ft.setWeight(QFont::Bold);
  titre->setFont(ft);
  col->addWidget(titre);
  _labelErreur = new QLabel(vue);
  _labelErreur->setObjectName(QStringLiteral("init_texte_erreur"));
  // Plain text keeps an error message holding angle brackets from being read as markup.
  _labelErreur->setTextFormat(Qt::PlainText);
  _labelErreur->setWordWrap(true);
  _labelErreur->setAlignment(Qt::AlignCenter);
  _labelErreur->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(_labelErreur, 0, Qt::AlignHCenter);
  col->addSpacing(12);
  _boutonReessayer =
      bouton::simple(QStringLiteral("Réessayer"), vue, "primaire", QStringLiteral("init_reessayer"));
  _boutonReessayer->setCursor(Qt::PointingHandCursor);
  _boutonReessayer->setMinimumSize(220, 44);
  _boutonReessayer->setProperty("taille", "grand");
  col->addWidget(_boutonReessayer, 0, Qt::AlignHCenter);
  _boutonQuitter =
      bouton::simple(QStringLiteral("Quitter l'application"), vue, "lien", QStringLiteral("init_quitter"));
  _boutonQuitter->setCursor(Qt::PointingHandCursor);
  _boutonQuitter->setMinimumHeight(38);
  col->addWidget(_boutonQuitter, 0, Qt::AlignHCenter);
  col->addStretch(1);
  connect(_boutonReessayer, &QPushButton::clicked, this, &AppInitializer::_retryInitialization);
  clavier::actionPrincipale(this, _boutonReessayer);
  clavier::premierFocus(vue, _boutonReessayer);
  connect(_boutonQuitter, &QPushButton::clicked, this, &AppInitializer::quitterApplication);
  return vue;
}

// Loading wins over an error, and an error over the brand look. A stored error therefore shows
// only once _chargement is false.
void AppInitializer::actualiser() {
  if (_chargement) {
    _looks->setCurrentWidget(_vueChargement);
    const auto progres = MigrationService::progres().valeur();
    _zoneAttente->setVisible(!progres);
    _zoneMigration->setVisible(progres.has_value());
    _labelStatut->setText(_statut);
    if (progres) {
      // A range of 0 to 0 makes Qt draw a busy bar; it also keeps a zero total out of the division
      // below.
      if (progres->total < 1) {
        _barre->setRange(0, 0);
      } else {
        // The range is set again because an earlier update may have left the bar in its busy
        // state. For 3 steps out of 8 the value is 375, and a count beyond the total stops at
        // 1000.
        _barre->setRange(0, 1000);
        _barre->setValue(int(qBound(0.0, double(progres->fait) / progres->total, 1.0) * 1000));
      }
      _labelCompte->setText(
          QStringLiteral("Mise à jour des données  ·  %1 / %2").arg(progres->fait).arg(progres->total));
      // The uncut text is kept so that a later resize elides from the full name, not from one
      // already shortened.
      _etapeComplete = progres->libelle;
      elider();
    }
  } else if (_erreur) {
    _labelErreur->setText(*_erreur);
    // Comes after setText because the label's fixed height is computed from its text.
    ajusterTextes();
    _looks->setCurrentWidget(_vueErreur);
  } else {
    _looks->setCurrentWidget(_vueMarque);
  }
  update();
}

void AppInitializer::elider() {
  // The width matches the migration zone: 480 at most, or the window less the two 32 margins. A
  // window 400 wide gives 336.
  _labelEtape->setText(eliderEnLignes(_etapeComplete, _labelEtape->font(), qMin(480, width() - 64), 2));
}

void AppInitializer::changeEvent(QEvent* e) {
  // The logo has a dark variant of its own.
  if (e->type() == QEvent::PaletteChange) rafraichirLogo();
  QWidget::changeEvent(e);
}

void AppInitializer::resizeEvent(QResizeEvent*) {
  rafraichirLogo();
  // Must come before ajusterTextes(), which reads this zone's width to find the height of the
  // warning.
  _zoneMigration->setFixedWidth(qMin(480, width() - 64));
  ajusterTextes();
  elider();
}

void AppInitializer::ajusterTextes() {
  // Wrapped labels do not take the height their text needs inside a centred column by themselves.
  auto* avertissement = findChild<QLabel*>(QStringLiteral("init_avertissement_migration"));
  // An empty label has no height for a width (-1), which a fixed size must not take.
  avertissement->setFixedHeight(qMax(0, avertissement->heightForWidth(_zoneMigration->width())));
  // The width is held between 200 and 560: a window of 300 gives 236, one of 1000 gives 560. It is
  // set first because the height on the next line depends on it.
  _labelErreur->setFixedWidth(qMax(200, qMin(560, width() - 64)));
  _labelErreur->setFixedHeight(qMax(0, _labelErreur->heightForWidth(_labelErreur->width())));
}

void AppInitializer::rafraichirLogo() {
  // The logo takes 24% of the shorter side, held between 110 and 200: a window of 800 by 600 gives
  // 144, one of 400 by 300 would give 72 and gets 110.
  const int cote = qBound(110, qMin(width(), height()) * 24 / 100, 200);
  const QSize s = images::tailleNaturelle(QStringLiteral("assets/images/logomeruva.png"))
                      .scaled(cote, cote, Qt::KeepAspectRatio)
                      .toSize();
  _logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva.png"), s, devicePixelRatioF()));
}

void AppInitializer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::fondEcran());
}

// A null `echec` means success throughout, and each wait is followed by a check that the widget
// still exists.
QCoro::Task<> AppInitializer::_initializeApp() {
  QPointer<AppInitializer> self(this);
  // Keeps a second run from starting while the first is suspended in a wait.
  if (_enCours) co_return;
  _enCours = true;
  QString echec;
  QString trace = QStringLiteral("AppInitializer._initializeApp > ServiceLocator.init");
  try {
    _statut = QStringLiteral("Initialisation des services...");
    actualiser();
    co_await ServiceLocator::instance().init();
    if (!self) co_return;
    // From here on a failure is logged under this name, which tells it apart from one raised
    // inside the service start-up.
    trace = QStringLiteral("AppInitializer._initializeApp");
    _statut = QStringLiteral("Services initialisés, démarrage...");
    actualiser();
    if (!co_await attendreTantQueVit(this, std::chrono::milliseconds(horloge::delaiMs(500)))) co_return;
  } catch (const std::exception& e) {
    // An exception without text still gets a message, so the failure is neither blank on screen
    // nor mistaken for success.
    echec = texteErreur(e).isEmpty() ? QStringLiteral("erreur inconnue") : texteErreur(e);
  }
  if (!self) co_return;
  // Cleared before the failure look appears, because _retryInitialization() refuses to start while
  // it is set.
  _enCours = false;
  if (!echec.isNull()) {
    qWarning().noquote() << QStringLiteral("❌ Erreur initialisation application: ") + echec;
    qWarning().noquote() << QStringLiteral("Stack trace: ") + trace;
    _erreur = QStringLiteral("Erreur: ") + echec;
    _chargement = false;
    actualiser();
    co_return;
  }
  // With no error stored, leaving the loading state makes actualiser() pick the brand look.
  _chargement = false;
  actualiser();
  // Hand over once the splash look has been drawn.
  QTimer::singleShot(0, this, [this] {
    // Replaces the screen only if this widget is still the current page, so one opened in the
    // meantime is not thrown away.
    auto* nav = Navigateur::de(this);
    if (nav && nav->courant() == this) nav->replace(new SplashScreen);
  });
}

void AppInitializer::_retryInitialization() {
  // _chargement covers the gap between the click and the timer below, when _enCours is not yet
  // set; a quick second click is ignored.
  if (_enCours || _chargement) return;
  _chargement = true;
  // A leftover error would bring the failure look back as soon as a successful retry ended the
  // loading state.
  _erreur.reset();
  _statut = QStringLiteral("Nouvelle tentative...");
  actualiser();
  QPointer<AppInitializer> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) lancerTache(self->_initializeApp(), QStringLiteral("AppInitializer"));
  });
}

// Clears the preferences before going to a login page. If clearing fails, the error is logged and
// the navigation still takes place.
void AppInitializer::quitterApplication() {
  try {
    PreferencesStore::instance().clear();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Préférences non effacées: ") + texteErreur(e);
  }
  // The window's orientation picks the login page; without a navigator nothing more happens.
  if (auto* nav = Navigateur::de(this))
    nav->replace(forme::estPortrait(this) ? QStringLiteral("LoginPage") : QStringLiteral("LoginPageWindows"));
}
