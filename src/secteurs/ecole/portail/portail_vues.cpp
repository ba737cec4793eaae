/*
 * Builds the bars, bodies, labels, scrolling columns and reload buttons of the portal's screens as
 * Qt widgets, and paints the children's round avatars. Two helpers react to a screen's own events
 * through a filter that is a child of that screen, so the reaction ends with the screen it serves.
 * The avatar shows an initial from the start and changes to the photo when its download comes
 * back, which may be after the widget is gone.
 */
#include "secteurs/ecole/portail/portail_vues.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/serveur_client.h"
#include "core/taches.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace portailVues {
namespace {
// Reacts to one kind of event of the screen it belongs to.
class Guetteur : public QObject {
 public:
  // The screen is the parent, so the filter is deleted with it and nobody has to keep the pointer
  // that `new` gives.
  Guetteur(QWidget* ecran, QEvent::Type type, std::function<void()> reaction)
      : QObject(ecran), _type(type), _reaction(std::move(reaction)) {
    ecran->installEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parent() && e->type() == _type) _reaction();
    // False lets the event go on to the screen, which still handles it after the reaction.
    return false;
  }

 private:
  QEvent::Type _type;
  std::function<void()> _reaction;
};
}  // namespace
}  // namespace portailVues

namespace portailVues {
void auPremierAffichage(QWidget* ecran, std::function<void()> action) {
  // Shared on the heap because std::function copies its lambda: every copy must see the same flag.
  auto fait = std::make_shared<bool>(false);
  new Guetteur(ecran, QEvent::Show, [fait, action = std::move(action)] {
    // Qt sends Show again each time a hidden screen comes back. The flag is set before `action`
    // runs, so a show caused by the action itself does not start it twice.
    if (*fait) return;
    *fait = true;
    action();
  });
}

void suivreTheme(QWidget* ecran, std::function<void()> redessiner) {
  auto prevu = std::make_shared<bool>(false);
  new Guetteur(ecran, QEvent::PaletteChange, [ecran, prevu, redessiner = std::move(redessiner)] {
    // The first change books one redraw; those that follow before it runs find `prevu` set and
    // return. Three palette changes in a row give one redraw.
    if (*prevu) return;
    *prevu = true;
    // `ecran` as context cancels the redraw if the screen is destroyed first. The flag is cleared
    // before `redessiner`, so a palette change during the redraw books another one.
    QTimer::singleShot(0, ecran, [prevu, redessiner] {
      *prevu = false;
      redessiner();
    });
  });
}

QColor couleur(Ton ton) {
  switch (ton) {
    case Ton::Succes:
      return theme::kVertSucces;
    case Ton::Attention:
      return theme::kOrangeAvertissement;
    case Ton::Erreur:
      break;
  }
  return theme::kRougeErreur;
}

void snack(QWidget* ecran, const QString& texte, Ton ton) {
  if (!ecran) return;
  BarreMessage::montrer(ecran, texte, 4000, couleur(ton), BarreMessage::Forme::Flottante);
}

QFrame* barre(QWidget* ecran, const QString& titre, int hauteurLogo, QHBoxLayout** droite) {
  const QString logo = QStringLiteral("assets/images/logomeruva.png");
  QSize taille(hauteurLogo, hauteurLogo);
  if (images::existe(logo)) {
    const QSizeF n = images::tailleNaturelle(logo);
    // The width follows the image's proportions, up to 120: with a height of 40, a 200 x 100 image
    // gives 80 and a 400 x 100 one gives 160, cut to 120. Without an image or a natural height the
    // size stays square.
    if (n.height() > 0) taille.setWidth(std::min(qRound(hauteurLogo * n.width() / n.height()), 120));
  }
  return barreTitre(ecran, titre, droite, taille);
}

QWidget* page(QWidget* ecran, const QString& titre, int hauteurLogo, QHBoxLayout** droite) {
  auto* racine = disposition::colonne(ecran, {}, 0);
  racine->addWidget(barre(ecran, titre, hauteurLogo, droite));
  auto* corps = new QWidget;
  disposition::colonne(corps, {});
  // Stretch 1 against the bar's 0: the body takes all the height the bar leaves.
  racine->addWidget(corps, 1);
  return corps;
}

QWidget* chargement(const char* nom) {
  auto* b = new QProgressBar;
  b->setObjectName(QString::fromLatin1(nom));
  // A minimum and maximum both 0 put the bar in its busy state, moving without a percentage.
  b->setRange(0, 0);
  b->setMaximumWidth(240);
  return b;
}

QLabel* grandSigne(const QString& signe) {
  QLabel* l = libelle::enveloppe(signe, nullptr, "discret");
  QFont f = l->font();
  f.setPixelSize(56);
  l->setFont(f);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QLabel* texte(const QString& t, const char* nom, const char* role) {
  QLabel* l = libelle::enveloppe(t, nullptr, role);
  if (nom) l->setObjectName(QString::fromLatin1(nom));
  return l;
}

QScrollArea* colonneDefilante(const char* nom, QVBoxLayout** col, int largeur, int espace) {
  auto* zone = new QScrollArea;
  if (nom) zone->setObjectName(QString::fromLatin1(nom));
  zone->setWidgetResizable(true);
  zone->setFrameShape(QFrame::NoFrame);
  auto* fond = surface::fond(nullptr, "transparent");
  auto* centre = new QHBoxLayout(fond);
  auto* colonne = new QWidget;
  colonne->setMaximumWidth(largeur);
  *col = new QVBoxLayout(colonne);
  (*col)->setSpacing(espace);
  centre->addStretch();
  // Factor 100 against the spacers' 0 serves the column first; once it has reached `largeur`, the
  // spacers share the rest. Margins aside, 1000 available and a `largeur` of 760 leave 120 on each
  // side.
  centre->addWidget(colonne, 100);
  centre->addStretch();
  // The zone now owns `fond` and the column in it, so the layout given in `col` lives no longer
  // than the zone.
  zone->setWidget(fond);
  return zone;
}

QAbstractButton* boutonRafraichir(QWidget* ecran, QHBoxLayout* droite) {
  auto* b = bouton::simple(QStringLiteral("Rafraîchir"), nullptr, "secondaire", QStringLiteral("rafraichir"));
  b->setToolTip(QStringLiteral("Rafraîchir (F5)"));
  // In a dialog, an auto-default button would take the Enter key typed in a field and reload the
  // list.
  b->setAutoDefault(false);
  auto* f5 = new QAction(ecran);
  f5->setShortcut(Qt::Key_F5);
  f5->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  ecran->addAction(f5);
  // Only where the list that reloads is shown.
  QObject::connect(f5, &QAction::triggered, b, [b, ecran] {
    // isVisibleTo asks whether the button would show if the screen did, so one on a hidden inner
    // page is left alone.
    if (b->isVisibleTo(ecran)) b->click();
  });
  // Without a layout the button has no parent yet, and the caller must place it.
  if (droite) droite->addWidget(b);
  return b;
}
}  // namespace portailVues

AvatarEnfant::AvatarEnfant(const QJsonObject& enfant, int rayon, QWidget* parent)
    : QLabel(parent), _rayon(rayon) {
  setFixedSize(2 * rayon, 2 * rayon);
  const QString nom = portail::texte(enfant, QStringLiteral("nom_complet")).trimmed();
  _initiale = nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper();
  const QString photo = portail::texte(enfant, QStringLiteral("photo_url")).trimmed();
  if (!photo.isEmpty()) charger(photo);
}

void AvatarEnfant::charger(const QString& adresse) {
  QPointer<AvatarEnfant> self(this);
  // The lambda captures nothing: captures would live in `tache`, which goes when this method
  // returns, while parameters are kept in the coroutine's frame across the wait.
  auto tache = [](QPointer<AvatarEnfant> self, QString adresse) -> QCoro::Task<> {
    const ReponseServeur r = co_await ServeurClient::instance().get(adresse, ChampsFormulaire(), 20'000);
    // The avatar may have gone during the wait, so `self` is tested before it is touched. A failed
    // download keeps the initial, as do bytes that are no readable image.
    if (!self || !r.ok()) co_return;
    QPixmap p;
    if (p.loadFromData(r.corps)) {
      self->_photo = p;
      self->update();
    }
  };
  lancerTache(tache(self, adresse), QStringLiteral("photo d'un enfant"));
}

// Replaces QLabel's painting entirely: a text or pixmap set on the label itself would not show.
void AvatarEnfant::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0, 0, 2 * _rayon, 2 * _rayon);
  QPainterPath cercle;
  cercle.addEllipse(r);
  if (!_photo.isNull()) {
    p.setClipPath(cercle);
    p.drawPixmap(r.toRect(),
                 _photo.scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return;
  }
  p.fillPath(cercle, QColor(0xE8, 0xEE, 0xFB));
  QFont f = font();
  f.setBold(true);
  f.setPixelSize(_rayon);
  p.setFont(f);
  p.setPen(theme::kBleuMarque);
  p.drawText(r, Qt::AlignCenter, _initiale);
}
