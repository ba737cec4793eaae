/*
 * Builds the common parts of the notification screens: a top bar with a back button and title, an
 * optional logo in it, a centred scrolling column, and a card that acts as a button. A screen
 * calls barreNotifs first, because it installs the screen's root layout, and then adds its body to
 * the layout handed back. The logo function needs the bar that this first call returns.
 */
#include "notifications/elements_notifications.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/surface.h"

BarreNotifs barreNotifs(QWidget* ecran, const QString& nomBarre, const QString& titre) {
  auto* racine = disposition::colonne(ecran, {}, 0);

  auto* barre = surface::cadre(ecran, "barre", nomBarre);
  barre->setAttribute(Qt::WA_StyledBackground);
  barre->setFixedHeight(56);
  auto* ligne = disposition::ligne(barre, {8, 4, 12, 4});
  auto* retour =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre, QStringLiteral("retour"), "retour");
  retour->setAccessibleName(QStringLiteral("Retour"));
  // The navigator is looked up at the click, not when the bar is built, and a screen without one
  // simply ignores the button.
  QObject::connect(retour, &QToolButton::clicked, ecran, [ecran] {
    if (auto* n = Navigateur::de(ecran)) n->back();
  });
  ligne->addWidget(retour);
  auto* libelle = new QLabel(titre, barre);
  libelle->setObjectName(QStringLiteral("titre"));
  QFont f = libelle->font();
  f.setPointSizeF(13);
  f.setBold(true);
  libelle->setFont(f);
  // The title takes all the spare width, which pushes whatever is added later, such as the logo,
  // to the right edge.
  ligne->addWidget(libelle, 1);
  racine->addWidget(barre);
  return {racine, barre, ligne, retour};
}

void logoBarreNotifs(const BarreNotifs& barre, int hauteur) {
  const QString chemin = QStringLiteral("assets/images/logomeruva.png");
  const QSizeF n = images::tailleNaturelle(chemin);
  // The width follows the image's proportions: a 200x50 image at height 35 gives 140. If the
  // natural height is unknown (0), a square is used, avoiding a division by zero.
  auto* logo = new ImageTheme(
      chemin, QSize(n.height() > 0 ? int(hauteur * n.width() / n.height()) : hauteur, hauteur), barre.barre);
  logo->setObjectName(QStringLiteral("logo"));
  barre.ligne->addWidget(logo);
}

// Adds the scroll area to the stack as its next page and returns the inner layout, which the
// caller fills.
QVBoxLayout* colonneCentreeNotifs(QStackedWidget* corps, const QString& nom, int largeurMax, int espacement) {
  auto* defilement = defilement::zone(corps, nom);
  auto* contenu = surface::fond(defilement, "transparent");
  auto* centre = disposition::ligne(contenu, {16, 16, 16, 16});
  auto* colonne = new QWidget(contenu);
  colonne->setMaximumWidth(largeurMax);
  colonne->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* liste = disposition::colonne(colonne, {}, espacement);
  centre->addStretch();
  // The column takes the width first, up to largeurMax, and the stretches share the rest equally:
  // with 1000 pixels and a maximum of 640, 180 remain on each side, margins included.
  centre->addWidget(colonne, 100);
  centre->addStretch();
  defilement->setWidget(contenu);
  corps->addWidget(defilement);
  return liste;
}

// The action is called without a test, so it must not be empty: an empty std::function throws when
// called. Strong focus lets Tab reach the card, which the keyboard handling needs.
CarteActionNotifs::CarteActionNotifs(std::function<void()> action, QWidget* parent)
    : QFrame(parent), _action(std::move(action)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void CarteActionNotifs::mouseReleaseEvent(QMouseEvent*) { _action(); }

// Other keys go to the base class, which leaves them unaccepted so that the parent can handle
// them.
void CarteActionNotifs::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
    _action();
  else
    QFrame::keyPressEvent(e);
}
