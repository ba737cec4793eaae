/*
 * Lays the introduction pages side by side on one wide strip and slides that strip behind a fixed
 * viewport. The page index _page drives everything: allerA bounds and changes it, animates the
 * strip towards minus _page times the viewport width and refreshes the buttons, while the dots
 * read it by reference. A resize recomputes the geometry and jumps to the current page without
 * animation. Both exit buttons record the onboarding as done, then replace this screen with the
 * login page for the window's shape.
 */
#include "app/onboarding_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/preferences_service.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/forme_fenetre.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// Pointers to UTF-8 literals, which live as long as the program; construirePage decodes them with
// QString::fromUtf8.
struct PageAccueil {
  const char* image;
  const char* titre;
  const char* texte;
};

// The order here is the page order. The number of pages, the strip's width, the dots and the
// last-page test all follow from the array's size, so a new entry needs no other count changed.
const PageAccueil kPagesAccueil[] = {
    {"assets/images/teamwork.jpg", "Toutes vos activités dans une seule application",
     "Centralisez la gestion de vos commerces, pharmacies, écoles, hôpitaux, restaurants, hôtels, pressings, "
     "salons "
     "de beauté et bien plus, depuis un seul compte MERUVA. Et chaque activité avec les options adaptées."},
    {"assets/images/sales_tracking.jpg", "Fonctionne avec ou sans connexion Internet",
     "Travaillez normalement même sans Internet. Vos données se synchronisent automatiquement dès que la "
     "connexion "
     "se retablie. Gagnez en rapidité et maximisez vos entrées."},
    {"assets/images/efficiency.jpg", "Contrôle total de votre activité, même à distance",
     "Suivez vos ventes, vos stocks, vos rapports et vos finances en temps réel, où que vous soyez, avec "
     "votre "
     "téléphone ou ordinateur."},
    {"assets/images/stock_management.jpg", "Sécurité avancée et gestion des utilisateurs",
     "Attribuez des rôles à chaque agent, protégez vos données et gardez une traçabilité complète de toutes "
     "les "
     "opérations."},
};
constexpr int kNombrePagesAccueil = int(std::size(kPagesAccueil));

// The page picture, scaled to cover the full width, with rounded lower corners.
class ImageAccueil : public QWidget {
 public:
  // Takes all the room the layout offers; the picture's proportions are settled when painting, not
  // by the widget's size.
  ImageAccueil(const QString& chemin, QWidget* parent) : QWidget(parent), _chemin(chemin) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card takes the picture's own shape, so its drawing is never cut at the card's edge.
    const QSizeF cible = images::tailleNaturelle(_chemin).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // Centres the card in the widget. A 1600 by 900 picture in an 800 by 600 widget gives a card
    // of 800 by 450, placed 75 below the top.
    const QRectF carte(QPointF((width() - cible.width()) / 2, (height() - cible.height()) / 2), cible);
    QPainterPath forme;
    forme.addRoundedRect(carte, 18, 18);
    p.setClipPath(forme);
    images::peindreCouvrant(p, _chemin, carte);
  }

 private:
  QString _chemin;
};

// The row of page dots; the current one is a longer pill in the brand colour.
class PointsAccueil : public QWidget {
 public:
  // Holds a reference to the owner's index instead of a copy, so there is nothing to keep in step,
  // but the owner must call update() after changing it.
  PointsAccueil(const int& page, QWidget* parent) : QWidget(parent), _page(page) { setFixedSize(120, 16); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int d = 8, actif = 24, ecart = 8;
    // With four pages: 3 * (8 + 8) + 24 = 72, so the row starts at (120 - 72) / 2 = 24. Seven
    // pages would fill the 120 exactly.
    const int total = (kNombrePagesAccueil - 1) * (d + ecart) + actif;
    qreal x = (width() - total) / 2.0;
    for (int i = 0; i < kNombrePagesAccueil; ++i) {
      const int w = i == _page ? actif : d;
      QColor c = theme::accent();
      if (i != _page) c.setAlphaF(0.25);
      p.setBrush(c);
      p.drawRoundedRect(QRectF(x, (height() - d) / 2.0, w, d), d / 2.0, d / 2.0);
      x += w + ecart;
    }
  }

 private:
  const int& _page;
};
}  // namespace

OnboardingScreen::OnboardingScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OnboardingScreen"));
  setFocusPolicy(Qt::StrongFocus);
  auto* col = disposition::colonne(this, {0, 0, 0, 20}, 0);

  _vue = new QWidget(this);
  _vue->setObjectName(QStringLiteral("onboarding_vue"));
  // The strip and its pages sit in no layout; they get their geometry from placerPages, called by
  // resizeEvent.
  _bande = new QWidget(_vue);
  for (int i = 0; i < kNombrePagesAccueil; ++i) _pages << construirePage(i);
  col->addWidget(_vue, 1);

  auto* controles = new QWidget(this);
  _controles = controles;
  auto* ligne = disposition::ligne(controles, {28, 8, 28, 0});
  _passer = bouton::simple(QStringLiteral("Passer"), controles, "lien", QStringLiteral("onboarding_passer"));
  _passer->setCursor(Qt::PointingHandCursor);
  _passer->setMinimumSize(110, 44);
  // Keeps the dots in the middle when "Passer" is hidden on the last page.
  QSizePolicy sp = _passer->sizePolicy();
  sp.setRetainSizeWhenHidden(true);
  _passer->setSizePolicy(sp);
  _points = new PointsAccueil(_page, controles);
  _points->setObjectName(QStringLiteral("onboarding_points"));
  _suivant = bouton::simple(QStringLiteral("→"), controles, "primaire", QStringLiteral("onboarding_suivant"));
  _suivant->setToolTip(QStringLiteral("Suivant"));
  _suivant->setCursor(Qt::PointingHandCursor);
  _suivant->setFixedSize(52, 52);
  _suivant->setProperty("forme", "rond");
  _commencer = bouton::simple(QStringLiteral("Commencer"), controles, "primaire",
                              QStringLiteral("onboarding_commencer"));
  _commencer->setCursor(Qt::PointingHandCursor);
  // As tall as the arrow it replaces on the last page, so the row keeps its height.
  _commencer->setMinimumWidth(150);
  _commencer->setFixedHeight(52);
  _commencer->setProperty("forme", "pilule");
  ligne->addWidget(_passer, 1, Qt::AlignLeft);
  ligne->addWidget(_points, 0, Qt::AlignCenter);
  // The right cell shows either the arrow or the start button. Its stretch equals that of "Passer"
  // on the left, which keeps the dots centred.
  auto* droite = new QHBoxLayout;
  droite->addStretch(1);
  droite->addWidget(_suivant);
  droite->addWidget(_commencer);
  ligne->addLayout(droite, 1);
  col->addWidget(controles, 0, Qt::AlignHCenter);

  // One animation object serves every move, so a new move can stop the one in progress.
  _animation = new QPropertyAnimation(_bande, "pos", this);
  _animation->setDuration(350);
  _animation->setEasingCurve(QEasingCurve::InCubic);

  connect(_passer, &QPushButton::clicked, this, &OnboardingScreen::_goToHome);
  connect(_commencer, &QPushButton::clicked, this, &OnboardingScreen::_goToHome);
  connect(_suivant, &QPushButton::clicked, this, [this] { allerA(_page + 1); });
  // The screen keeps the focus for the arrow keys; Enter moves on, then starts.
  clavier::actionPrincipale(this, {_suivant, _commencer});
  clavier::retour(this);
  // Needed once here: allerA(0) would return early on the first page, and "Commencer" would stay
  // visible beside the arrow.
  actualiserControles();
}

int OnboardingScreen::nombrePages() const { return kNombrePagesAccueil; }

// Builds page i as a child of _bande, which must therefore exist already. Object names count from
// 1, so index 0 is onboarding_page_1. The picture takes five shares of the spare height, the
// filler at the bottom one.
QWidget* OnboardingScreen::construirePage(int i) {
  const PageAccueil& d = kPagesAccueil[i];
  auto* page = new QWidget(_bande);
  page->setObjectName(QStringLiteral("onboarding_page_%1").arg(i + 1));
  auto* col = disposition::colonne(page, {28, 28, 28, 8}, 0);
  auto* image = new ImageAccueil(QString::fromUtf8(d.image), page);
  image->setObjectName(QStringLiteral("onboarding_image_%1").arg(i + 1));
  col->addWidget(image, 5);
  col->addSpacing(28);
  auto* titre = new QLabel(QString::fromUtf8(d.titre), page);
  titre->setObjectName(QStringLiteral("onboarding_titre_%1").arg(i + 1));
  titre->setWordWrap(true);
  titre->setAlignment(Qt::AlignCenter);
  QFont ft = titre->font();
  // Relative to the inherited font: 10 pt becomes 16.5 pt.
  ft.setPointSizeF(ft.pointSizeF() * 1.65);
  ft.setWeight(QFont::Bold);
  titre->setFont(ft);
  col->addWidget(titre);
  col->addSpacing(12);
  auto* texte = new QLabel(QString::fromUtf8(d.texte), page);
  texte->setObjectName(QStringLiteral("onboarding_texte_%1").arg(i + 1));
  texte->setProperty("role", "discret");
  texte->setWordWrap(true);
  texte->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont fx = texte->font();
  fx.setPointSizeF(fx.pointSizeF() * 1.08);
  texte->setFont(fx);
  col->addWidget(texte);
  col->addStretch(1);
  return page;
}

// Each page has a slot as wide as the viewport, with its column centred inside. For a width of
// 1200 the column is 880 and page index 1 starts at 1200 + 160 = 1360; with the strip at -1200 it
// appears at 160.
void OnboardingScreen::placerPages() {
  const int w = _vue->width(), h = _vue->height();
  _bande->resize(w * kNombrePagesAccueil, h);
  // On a wide window the content keeps a readable column in the middle of each page.
  const int colonne = qMin(w, 880);
  _controles->setFixedWidth(qMax(360, colonne));
  for (int i = 0; i < _pages.size(); ++i) _pages[i]->setGeometry(i * w + (w - colonne) / 2, 0, colonne, h);
  // A slide in progress would go on to an offset computed from the old width, so it is stopped
  // before the strip is put in place.
  _animation->stop();
  _bande->move(-_page * w, 0);
}

// Requests out of range are bounded, which is why callers pass _page + 1 or _page - 1 unchecked:
// on the last page, 4 becomes 3 and nothing moves.
void OnboardingScreen::allerA(int page) {
  page = qBound(0, page, kNombrePagesAccueil - 1);
  if (page == _page) return;
  _page = page;
  _animation->stop();
  // Starts from where the strip is now, so a key pressed during a slide causes no jump.
  _animation->setStartValue(_bande->pos());
  _animation->setEndValue(QPoint(-_page * _vue->width(), 0));
  _animation->start();
  actualiserControles();
}

void OnboardingScreen::actualiserControles() {
  const bool derniere = _page == kNombrePagesAccueil - 1;
  _passer->setVisible(!derniere);
  _suivant->setVisible(!derniere);
  _commencer->setVisible(derniere);
  _points->update();
}

// Qt lets the layout handle the resize before this handler runs, so _vue already has its new size.
void OnboardingScreen::resizeEvent(QResizeEvent*) { placerPages(); }

void OnboardingScreen::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Right)
    allerA(_page + 1);
  else if (e->key() == Qt::Key_Left)
    allerA(_page - 1);
  else
    QWidget::keyPressEvent(e);
}

void OnboardingScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::fondEcran());
}

// The flag is stored first, so it is set even if no navigator is found.
void OnboardingScreen::_goToHome() {
  PreferencesService::instance().setOnboardingDone();
  if (auto* nav = Navigateur::de(this))
    nav->replace(forme::estPortrait(this) ? QStringLiteral("LoginPage") : QStringLiteral("LoginPageWindows"));
}
