/*
 * Builds the shared pieces of the loyalty screens: icons drawn from strokes, form fields, a
 * waiting stack, a scroll area and the set-up of bottom sheets. Nearly everything is a free
 * function that returns a new widget, and callers place the result in their own layouts. Icons go
 * through one path: icone wraps dessinerPicto in a painter for iconeTheme, and pictogramme puts
 * that icon in a passive button. A sheet needs two calls, preparerFeuille for its window flags and
 * look, and placerEnBas for its size and place. No state is kept between calls.
 */
#include "fidelite/elements_fidelite.h"

#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/montants.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/icone_theme.h"
#include "ui/icones_action.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace formatPoints {}  // namespace formatPoints

namespace elementsFidelite {

QFrame* barre(QWidget* ecran, const QString& titre, QHBoxLayout** droite) {
  return barreTitre(ecran, titre, droite);
}

// A null ecran is accepted and shows nothing, so a caller may pass a pointer that has been cleared
// meanwhile.
void resultat(QWidget* ecran, const QString& texte, bool succes) {
  if (!ecran) return;
  BarreMessage::montrer(ecran, texte, 4000, succes ? kVert700 : kRouge700);
}

// Sizes the sheet from the top-level window that holds contexte, not from contexte itself. Without
// a context the sheet keeps the geometry it had.
void placerEnBas(QDialog* feuille, QWidget* contexte, double fraction) {
  QWidget* fenetre = contexte ? contexte->window() : nullptr;
  if (!fenetre) return;
  // The height has a floor of 200 and the width a ceiling of 680. In a 1000 x 900 window with
  // fraction 0.5 the sheet is 680 x 450; in a window 300 high, half would be 150, so 200 is used.
  const int h = std::max(200, int(fenetre->height() * fraction));
  const int w = std::min(fenetre->width(), 680);
  poserEnBas(feuille, fenetre, QSize(w, h));
}

// Call this before the sheet is shown: setWindowFlags replaces the whole set of flags and hides a
// window that is already visible. The role is a dynamic property for style rules to match, and Qt
// does not evaluate such rules again by itself when a property changes later.
void preparerFeuille(QDialog* feuille, const QString& nom) {
  feuille->setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
  feuille->setObjectName(nom);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  feuille->setModal(true);
}

namespace {
// Draws one named icon with the painter of an area of size t. Coordinates are fractions of that
// area, so one description serves every icon size. The names are compared one after the other, and
// a name that matches none draws nothing: a misspelt name gives a blank icon, not an error.
void dessinerPicto(const QString& nom, QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width(), h = t.height();
  // R and P turn fractions into painter units. For a 24 x 24 icon, P(0.5, 0.2) is the point (12,
  // 4.8) and R(0.1, 0.1, 0.8, 0.8) is a square of side 19.2 starting at 2.4.
  auto R = [&](double x, double y, double l, double ht) { return QRectF(x * w, y * h, l * w, ht * h); };
  auto P = [&](double x, double y) { return QPointF(x * w, y * h); };
  p.setRenderHint(QPainter::Antialiasing);
  // The stroke grows with the icon but stays at least 1.2 wide: 24 gives 2, while 12 would give 1
  // and is raised to 1.2 so that small icons stay readable.
  p.setPen(QPen(c, std::max(1.2, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (nom == QLatin1String("personne")) {
    p.drawEllipse(R(0.34, 0.12, 0.32, 0.32));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so 0
    // to 180 * 16 is the upper half of the ellipse. The rectangle reaches down to 1.12, past the
    // icon, but the drawn half stops at its middle, 0.82.
    p.drawArc(R(0.18, 0.52, 0.64, 0.6), 0, 180 * 16);
  } else if (nom == QLatin1String("plus")) {
    p.drawLine(P(0.5, 0.2), P(0.5, 0.8));
    p.drawLine(P(0.2, 0.5), P(0.8, 0.5));
  } else if (nom == QLatin1String("cadeau")) {
    p.drawRect(R(0.15, 0.38, 0.7, 0.5));
    p.drawRect(R(0.1, 0.26, 0.8, 0.14));
    p.drawLine(P(0.5, 0.26), P(0.5, 0.88));
    // Each loop of the bow leaves out one quarter. The left one runs from 0 to 270 degrees and
    // lacks its lower right; the right one starts at -90 and lacks its lower left, so both gaps
    // face the ribbon at 0.5.
    p.drawArc(R(0.3, 0.08, 0.2, 0.2), 0, 270 * 16);
    p.drawArc(R(0.5, 0.08, 0.2, 0.2), -90 * 16, 270 * 16);
  } else if (nom == QLatin1String("groupe")) {
    p.drawEllipse(R(0.14, 0.2, 0.26, 0.26));
    p.drawEllipse(R(0.56, 0.2, 0.26, 0.26));
    p.drawArc(R(0.04, 0.55, 0.46, 0.5), 0, 180 * 16);
    p.drawArc(R(0.46, 0.55, 0.46, 0.5), 0, 180 * 16);
  } else if (nom == QLatin1String("rapport")) {
    p.drawLine(P(0.15, 0.85), P(0.85, 0.85));
    p.drawLine(P(0.28, 0.8), P(0.28, 0.5));
    p.drawLine(P(0.5, 0.8), P(0.5, 0.2));
    p.drawLine(P(0.72, 0.8), P(0.72, 0.38));
  } else if (nom == QLatin1String("lieu")) {
    QPainterPath chemin(P(0.5, 0.92));
    // The first curve climbs from the tip at the bottom to the top, and the second comes back down
    // with mirrored control points, which closes the outline on its starting point.
    chemin.cubicTo(P(0.05, 0.45), P(0.2, 0.08), P(0.5, 0.08));
    chemin.cubicTo(P(0.8, 0.08), P(0.95, 0.45), P(0.5, 0.92));
    p.drawPath(chemin);
    p.drawEllipse(R(0.4, 0.28, 0.2, 0.2));
  } else if (nom == QLatin1String("carte")) {
    QPolygonF pli{P(0.08, 0.22), P(0.36, 0.12), P(0.64, 0.22), P(0.92, 0.12),
                  P(0.92, 0.78), P(0.64, 0.88), P(0.36, 0.78), P(0.08, 0.88)};
    p.drawPolygon(pli);
    p.drawLine(P(0.36, 0.12), P(0.36, 0.78));
    p.drawLine(P(0.64, 0.22), P(0.64, 0.88));
  } else if (nom == QLatin1String("tirelire")) {
    p.drawEllipse(R(0.12, 0.28, 0.72, 0.52));
    p.drawLine(P(0.3, 0.78), P(0.3, 0.9));
    p.drawLine(P(0.64, 0.78), P(0.64, 0.9));
    p.drawLine(P(0.4, 0.36), P(0.58, 0.36));
    p.drawEllipse(R(0.84, 0.46, 0.08, 0.12));
  } else if (nom == QLatin1String("reglages")) {
    for (int i = 0; i < 3; ++i) {
      // Gives three rails at heights 0.22, 0.50 and 0.78, with the knob at 0.36 on the outer two
      // and at 0.62 on the middle one.
      const double y = 0.22 + i * 0.28, x = i == 1 ? 0.62 : 0.36;
      p.drawLine(P(0.1, y), P(0.9, y));
      p.setBrush(c);
      p.drawEllipse(P(x, y), w * 0.08, h * 0.08);
      p.setBrush(Qt::NoBrush);
    }
  } else if (nom == QLatin1String("historique")) {
    p.drawEllipse(R(0.12, 0.12, 0.76, 0.76));
    p.drawLine(P(0.5, 0.3), P(0.5, 0.5));
    p.drawLine(P(0.5, 0.5), P(0.66, 0.6));
  } else if (nom == QLatin1String("recu")) {
    p.drawRect(R(0.22, 0.1, 0.56, 0.8));
    for (double y : {0.3, 0.46, 0.62}) p.drawLine(P(0.34, y), P(0.66, y));
  } else if (nom == QLatin1String("badge")) {
    p.drawRoundedRect(R(0.08, 0.22, 0.84, 0.56), 2, 2);
    p.drawEllipse(R(0.18, 0.36, 0.2, 0.2));
    p.drawLine(P(0.5, 0.4), P(0.8, 0.4));
    p.drawLine(P(0.5, 0.56), P(0.72, 0.56));
  } else if (nom == QLatin1String("calendrier")) {
    p.drawRoundedRect(R(0.12, 0.2, 0.76, 0.68), 2, 2);
    p.drawLine(P(0.12, 0.4), P(0.88, 0.4));
    p.drawLine(P(0.32, 0.1), P(0.32, 0.28));
    p.drawLine(P(0.68, 0.1), P(0.68, 0.28));
  } else if (nom == QLatin1String("telephone")) {
    p.drawRoundedRect(R(0.3, 0.08, 0.4, 0.84), 3, 3);
    p.drawLine(P(0.44, 0.8), P(0.56, 0.8));
  } else if (nom == QLatin1String("etoile")) {
    QPolygonF e;
    for (int i = 0; i < 10; ++i) {
      // Ten corners, 36 degrees apart, alternate between the outer radius 0.42 and the inner
      // radius 0.18. The first is at 90 degrees, where the cosine is 0 and the sine 1, so it lands
      // at (0.5, 0.12), the upper point.
      const double a = M_PI / 2 + i * M_PI / 5, r = i % 2 ? 0.18 : 0.42;
      // The sine is subtracted because y grows downwards in a painter; adding it would turn the
      // star upside down.
      e << P(0.5 + r * std::cos(a), 0.54 - r * std::sin(a));
    }
    p.setBrush(c);
    p.drawPolygon(e);
  } else if (nom == QLatin1String("corbeille")) {
    dessinerCorbeille(p, t, c);
  } else if (nom == QLatin1String("info")) {
    p.drawEllipse(R(0.1, 0.1, 0.8, 0.8));
    p.drawLine(P(0.5, 0.44), P(0.5, 0.72));
    p.drawPoint(P(0.5, 0.3));
  } else if (nom == QLatin1String("arbre")) {
    p.drawRect(R(0.38, 0.08, 0.24, 0.2));
    p.drawRect(R(0.08, 0.7, 0.24, 0.2));
    p.drawRect(R(0.68, 0.7, 0.24, 0.2));
    p.drawLine(P(0.5, 0.28), P(0.5, 0.5));
    p.drawLine(P(0.2, 0.5), P(0.8, 0.5));
    p.drawLine(P(0.2, 0.5), P(0.2, 0.7));
    p.drawLine(P(0.8, 0.5), P(0.8, 0.7));
  } else if (nom == QLatin1String("sans")) {
    p.drawEllipse(R(0.34, 0.12, 0.3, 0.3));
    p.drawArc(R(0.18, 0.52, 0.62, 0.56), 0, 180 * 16);
    p.drawLine(P(0.12, 0.12), P(0.88, 0.88));
  } else if (nom == QLatin1String("fleche")) {
    p.drawLine(P(0.38, 0.2), P(0.68, 0.5));
    p.drawLine(P(0.68, 0.5), P(0.38, 0.8));
  } else if (nom == QLatin1String("actualiser")) {
    // The arc covers 290 degrees from 40 to 330, which leaves a gap of 70 degrees on the right.
    // The two strokes after it form the arrow head near the 40 degree end.
    p.drawArc(R(0.16, 0.16, 0.68, 0.68), 40 * 16, 290 * 16);
    p.drawLine(P(0.76, 0.12), P(0.78, 0.32));
    p.drawLine(P(0.78, 0.32), P(0.58, 0.3));
  }
}

QIcon cadenasChamp() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setPen(QPen(c, t.width() / 12));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(t.width() * 0.3, t.height() * 0.12, t.width() * 0.4, t.height() * 0.5), 0, 180 * 16);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(t.width() * 0.2, t.height() * 0.42, t.width() * 0.6, t.height() * 0.45), 2, 2);
  });
}
}  // namespace

QIcon icone(const QString& nom, bool accent) {
  std::function<QColor()> couleur;
  // The colour is given as a function, so theme::accent() is asked when the function is called and
  // not frozen here. Without accent the function stays empty and the choice of colour is left to
  // iconeTheme.
  if (accent) couleur = [] { return theme::accent(); };
  // nom is captured by copy because the painter can run long after this call has returned, when
  // the caller's string may be gone.
  return iconeTheme([nom](QPainter& p, const QSizeF& t, const QColor& c) { dessinerPicto(nom, p, t, c); },
                    couleur);
}

// The waiting page has to stay first: callers add their own pages after it and return to it with
// index 0. The stretches above and below keep the ring and its text in the middle.
QStackedWidget* pileAttente(const QString& texte) {
  auto* pile = new QStackedWidget;
  auto* attente = new QWidget;
  auto* col = new QVBoxLayout(attente);
  col->addStretch();
  col->addWidget(new Anneau(32), 0, Qt::AlignHCenter);
  if (!texte.isEmpty()) {
    auto* t = libelle::enveloppe(texte, nullptr, "discret");
    t->setAlignment(Qt::AlignCenter);
    col->addWidget(t);
  }
  col->addStretch();
  pile->addWidget(attente);
  return pile;
}

// col is required and written without a test, while page may be null. The column is laid on the
// page before setWidget, as QScrollArea expects of the widget it takes over; it then owns the
// page.
QScrollArea* defilement(QVBoxLayout** col, const QMargins& marges, int espacement, QWidget** page) {
  auto* defile = defilement::zone(nullptr);
  defile->setProperty("role", "transparent");
  auto* p = surface::fond(nullptr, "transparent");
  *col = new QVBoxLayout(p);
  (*col)->setContentsMargins(marges);
  (*col)->setSpacing(espacement);
  defile->setWidget(p);
  if (page) *page = p;
  return defile;
}

QLineEdit* champRecherche(const QString& nom, const QString& indication) {
  auto* champ = saisie::champ(nullptr, nom, indication);
  champ->setAccessibleName(indication);
  champ->addAction(
      iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setPen(QPen(c, t.width() / 11, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(t.width() * 0.15, t.height() * 0.15, t.width() * 0.5, t.height() * 0.5));
        // The handle starts on the rim of the lens. The circle has its centre at 0.4 and a radius
        // of 0.25, so its lower right point at 45 degrees is at about 0.4 + 0.177 = 0.577, and the
        // line begins at 0.58.
        p.drawLine(QPointF(t.width() * 0.58, t.height() * 0.58),
                   QPointF(t.width() * 0.85, t.height() * 0.85));
      }),
      QLineEdit::LeadingPosition);
  champ->setClearButtonEnabled(true);
  champ->setMinimumHeight(40);
  return champ;
}

// A tool button serves as a plain picture because it paints its icon itself. It takes neither
// focus nor mouse events, so Tab skips it and a click reaches what lies under it. The fixed size
// leaves 3 units around the icon: 20 gives a widget of 26.
QWidget* pictogramme(const QString& nom, int taille, bool accent, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setIcon(icone(nom, accent));
  b->setIconSize(QSize(taille, taille));
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setAttribute(Qt::WA_TransparentForMouseEvents);
  b->setFixedSize(taille + 6, taille + 6);
  return b;
}

// Returns the whole block, label, field and hint, and hands the field back through champ when that
// is not null. The block owns the field, so the pointer is valid only as long as the block lives.
QWidget* champCode(QLineEdit** champ, const QString& texte, const QString& nom, QWidget* parent) {
  auto* bloc = new QWidget(parent);
  auto* col = disposition::colonne(bloc, {}, 4);
  auto* etiquette = libelle::enveloppe(texte, bloc);
  auto* c = new QLineEdit(bloc);
  c->setObjectName(nom);
  c->setEchoMode(QLineEdit::Password);
  c->setMaxLength(8);
  // The pattern also accepts the empty text, so the field can be cleared. The validator has the
  // field as its parent and is destroyed with it.
  c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), c));
  // These hints are for on-screen keyboards: they ask for digits and for the code to be kept out
  // of predictions. They do not restrict what a physical keyboard types, which is the validator's
  // work.
  c->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                         Qt::ImhNoAutoUppercase);
  c->addAction(cadenasChamp(), QLineEdit::LeadingPosition);
  c->setAccessibleName(texte);
  c->setMinimumHeight(40);
  etiquette->setBuddy(c);
  col->addWidget(etiquette);
  col->addWidget(c);
  col->addWidget(libelle::enveloppe(QStringLiteral("4 chiffres au moins"), bloc, "petit"));
  if (champ) *champ = c;
  return bloc;
}

}  // namespace elementsFidelite
