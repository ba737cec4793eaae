/*
 * Assembles a frameless modal sheet and returns it unopened, with the title and the scrolling
 * column for the caller to fill. Placing it is a separate step that needs the final size.
 */
#include "ui/feuille_bas.h"

#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"

FeuilleBas feuilleBas(QWidget* ecran, const QString& nom, const QString& titre, int espacement) {
  auto* d = new QDialog(ecran->window(), Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  d->setWindowTitle(titre);
  d->setModal(true);
  auto* col = disposition::colonne(d, {18, 10, 18, 16}, 10);
  auto* poignee = surface::cadre(d, "poignee");
  poignee->setFixedSize(44, 5);
  col->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* t = libelle::enveloppe(titre, d, "titre");
  t->setObjectName(QStringLiteral("titreFeuille"));
  col->addWidget(t);
  auto* defile = defilement::zone(d);
  // Created without a parent because setWidget below gives it to the scroll area, which then owns
  // it.
  auto* interieur = surface::fond(nullptr, "transparent");
  auto* corps = disposition::colonne(interieur, {0, 0, 4, 0}, espacement);
  defile->setWidget(interieur);
  col->addWidget(defile, 1);
  clavier::retour(d);
  return {d, t, corps};
}

// The corner is computed inside the window, then mapped to the screen, as a top-level sheet needs.
// A 360 by 500 sheet in a 400 by 800 window gets the corner (20, 300) before mapping.
void poserEnBas(QWidget* feuille, const QWidget* fenetre, const QSize& taille) {
  const QPoint coin((fenetre->width() - taille.width()) / 2, fenetre->height() - taille.height());
  feuille->setGeometry(QRect(fenetre->mapToGlobal(coin), taille));
}
