/*
 * Covers the application with a full-page lock while the anti-theft service asks for it. The
 * service's signal, connected once, drives montrerBlocageAntivol, which puts the page on the root
 * overlay or takes it away. The page's button only asks the service again; the page never removes
 * itself, so an unlock comes back through that same signal. One shared guarded pointer tells
 * whether a page exists.
 */
#include "succursales/antivol_ecran_blocage.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/taches.h"
#include "succursales/antivol_service.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/surcouche.h"
#include "ui/theme.h"

namespace {

// White text of its own size: the red page's style would otherwise force one size on every label.
class TexteBlancEb : public QWidget {
 public:
  TexteBlancEb(const QString& texte, double points, bool gras, QWidget* parent)
      : QWidget(parent), _texte(texte) {
    setObjectName(QStringLiteral("texteBlocage"));
    // The text is painted by hand, so a screen reader would find nothing to read without this
    // name.
    setAccessibleName(texte);
    QFont f = font();
    // The size can be fractional: 15.5 * 0.75 gives 11.625 points, which an integer size would
    // lose.
    f.setPointSizeF(points);
    if (gras) f.setWeight(QFont::ExtraBold);
    setFont(f);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
  }
  QString texte() const { return _texte; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override {
    // Measured with the same flags as paintEvent, so the wrapping computed here is the one drawn.
    // The rectangle is at least 1 wide and tall enough not to limit the text.
    return fontMetrics().boundingRect(QRect(0, 0, std::max(w, 1), 100000), flags(), _texte).height();
  }
  QSize sizeHint() const override {
    // A text 300 pixels wide on one line keeps that width; one of 900 is held to 520 and wraps,
    // its height following from that width.
    const int w = std::min(fontMetrics().horizontalAdvance(_texte), 520);
    return {w, heightForWidth(w)};
  }
  QSize minimumSizeHint() const override { return {80, heightForWidth(width())}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(Qt::white);
    p.drawText(rect(), flags(), _texte);
  }

 private:
  static int flags() { return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap; }
  QString _texte;
};

// The shield is drawn in a fixed 72 pixel square, so its coordinates need no scaling.
class BouclierAlerteEb : public QWidget {
 public:
  explicit BouclierAlerteEb(QWidget* parent) : QWidget(parent) { setFixedSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(10, 4, 52, 64);
    QPainterPath b;
    b.moveTo(r.center().x(), r.top());
    b.lineTo(r.right(), r.top() + 12);
    // The two curves mirror each other around x = 36: one runs from the right shoulder (62, 16) to
    // the tip (36, 68), the other climbs back to the left shoulder (10, 16). A change to one must
    // be made to the other.
    b.cubicTo(r.right(), r.top() + 42, r.center().x() + 10, r.bottom() - 4, r.center().x(), r.bottom());
    b.cubicTo(r.center().x() - 10, r.bottom() - 4, r.left(), r.top() + 42, r.left(), r.top() + 12);
    b.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(b);
    // The exclamation mark in the page's own red, as if cut out of the shield.
    p.setBrush(theme::couleurs().fondErreur);
    p.drawRoundedRect(QRectF(r.center().x() - 3.5, r.top() + 16, 7, 24), 3, 3);
    p.drawEllipse(QPointF(r.center().x(), r.top() + 48), 4.5, 4.5);
  }
};

// An outlined white button on the red page.
class BoutonBlancEb : public QPushButton {
 public:
  BoutonBlancEb(const QString& texte, QWidget* parent) : QPushButton(texte, parent) {
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The base button paints first, so the outline lies on top of its background and text.
    QPushButton::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = Qt::white;
    if (!isEnabled()) c.setAlphaF(0.5);
    p.setPen(QPen(c, hasFocus() ? 3 : 1.5));
    p.setBrush(Qt::NoBrush);
    // The inset of 1.5 is half the focused pen's width of 3, which keeps the thicker outline
    // inside the widget instead of being cut at its edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
  }
};

}  // namespace

EcranBlocage::EcranBlocage(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("EcranBlocage"));
  setProperty("role", QStringLiteral("message"));
  setProperty("genre", QStringLiteral("erreur"));
  setFocusPolicy(Qt::StrongFocus);
  auto* racine = disposition::colonne(this, {});
  auto* zone = defilement::zone(this);
  auto* contenu = new QWidget(zone);
  auto* l = disposition::colonne(contenu, {28, 28, 28, 28}, 16);
  // This stretch and the one after the button centre the content vertically when the window is
  // taller than it; in a shorter one the scroll area takes over.
  l->addStretch();
  l->addWidget(new BouclierAlerteEb(contenu), 0, Qt::AlignHCenter);
  auto* titre = new TexteBlancEb(QStringLiteral("Appareil déclaré volé"), 24 * 0.75, true, contenu);
  titre->setObjectName(QStringLiteral("titreBlocage"));
  l->addWidget(titre);
  l->addWidget(new TexteBlancEb(QStringLiteral("Cet appareil a été déclaré volé par son propriétaire. Il est "
                                               "bloqué et sa position est transmise à son propriétaire et au "
                                               "vendeur."),
                                15.5 * 0.75, false, contenu));
  auto* contact =
      new TexteBlancEb(QStringLiteral("Si vous l'avez trouvé ou acheté, rapportez-le au vendeur ou "
                                      "contactez Groupe VORSA / Quovane (Kinshasa)."),
                       14 * 0.75, false, contenu);
  // TexteBlancEb paints in plain white, so the fainter text comes from an effect on the whole
  // widget, which takes ownership of it.
  auto* opacite = new QGraphicsOpacityEffect(contact);
  opacite->setOpacity(0.7);
  contact->setGraphicsEffect(opacite);
  l->addWidget(contact);
  l->addSpacing(8);
  _bouton = new BoutonBlancEb(QStringLiteral("⟳  Vérifier à nouveau"), contenu);
  _bouton->setObjectName(QStringLiteral("boutonVerifierBlocage"));
  l->addWidget(_bouton, 0, Qt::AlignHCenter);
  l->addStretch();
  zone->setWidget(contenu);
  racine->addWidget(zone);
  // The click handler returns at once; the check goes on as a task that nothing here waits for.
  connect(_bouton, &QPushButton::clicked, this,
          [this] { lancerTache(verifier(), QStringLiteral("[ANTIVOL] ")); });
  clavier::premierFocus(this, _bouton);
}

QCoro::Task<> EcranBlocage::verifier() {
  // A call made while another is still waiting ends here, whether or not it came from the button.
  if (_verification) co_return;
  // Kept in the coroutine's own frame, this pointer can still be read once the page is destroyed.
  // After the wait it must be tested before any member is touched.
  QPointer<EcranBlocage> self(this);
  _verification = true;
  _bouton->setEnabled(false);
  // When the answer lifts the block the service takes this page away meanwhile.
  co_await AntivolService::instance().signaler(QStringLiteral("demande"), true);
  if (!self) co_return;
  _verification = false;
  _bouton->setEnabled(true);
}

namespace {
// Shared by the signal handler and blocageAntivol::vue(). It becomes null by itself when the page
// is destroyed elsewhere, so neither meets a dangling pointer.
QPointer<QWidget>& vueBlocageAntivol() {
  static QPointer<QWidget> v;
  return v;
}

void montrerBlocageAntivol(bool bloquer) {
  Surcouche* couche = Surcouche::racine();
  QPointer<QWidget>& vue = vueBlocageAntivol();
  // A page left out of the layer (a fresh start in tests) goes at once.
  if (!bloquer && vue && !(couche && couche->contient(vue))) {
    delete vue.data();
    return;
  }
  if (!couche) return;
  if (bloquer) {
    // A repeated lock request keeps the page already shown, along with any check it is waiting on.
    if (vue && couche->contient(vue)) return;
    vue = new EcranBlocage;
    couche->inserer(vue, Surcouche::Place::Plein);
  } else if (vue) {
    QWidget* v = vue;
    // Cleared before the removal, so vue() already answers null while the layer takes the page
    // away.
    vue = nullptr;
    couche->retirer(v);
  }
}
}  // namespace

void blocageAntivol::raccorder() {
  // A second call would connect the handler again and run it twice for each signal.
  static bool fait = false;
  if (fait) return;
  fait = true;
  QObject::connect(&AntivolService::instance(), &AntivolService::blocageAMontrer, &montrerBlocageAntivol);
}

// Null when no lock page exists.
QWidget* blocageAntivol::vue() { return vueBlocageAntivol(); }
